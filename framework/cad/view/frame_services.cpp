#include "framework/cad/view/frame_services.h"

GKT_FrameServices::~GKT_FrameServices() = default;
