#include "app/model_interfaces.h"
#include "app/rollup_window.h"

CRollupWindow::~CRollupWindow() = default;
CQuarvelDocLink::~CQuarvelDocLink() = default;
CQuarvelViewLink::~CQuarvelViewLink() = default;
