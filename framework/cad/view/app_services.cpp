#include "framework/cad/view/app_services.h"

#include "plat/docview.h"

GKT_AppServices::~GKT_AppServices() = default;

GKT_AppServices* AppServicesOf(plat::WinApp* app) { return dynamic_cast<GKT_AppServices*>(app); }
