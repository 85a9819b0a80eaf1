#include "framework/core/product.h"

const char ProductTitle[] = "Quarvel 6.0";

// Never change the GUID: a running older build would no longer be found.
const char ProductInstanceName[] = "Quarvel 6.0 - {6B1E3F52-9C4A-4D7E-A2B8-3F05C9D1E7A4}";
