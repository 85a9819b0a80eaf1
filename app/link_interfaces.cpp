#include "app/model_importers.h"
#include "app/model_interfaces.h"
#include "app/rollup_window.h"

CRollupWindow::~CRollupWindow() = default;
CQuarvelDocLink::~CQuarvelDocLink() = default;
CQuarvelViewLink::~CQuarvelViewLink() = default;
CKessaImporterLink::~CKessaImporterLink() = default;
CKessaGwMeshReaderLink::~CKessaGwMeshReaderLink() = default;
CKessaImportLink::~CKessaImportLink() = default;
CVantleImporterLink::~CVantleImporterLink() = default;
CVantleImportLink::~CVantleImportLink() = default;
CDxfExchangeLink::~CDxfExchangeLink() = default;
