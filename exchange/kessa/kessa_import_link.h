#pragma once

#include <functional>
#include <memory>

#include "app/model_importers.h"

// The Kessa import as the program installs it for the document. The
// question asks whether loads may cost an imported groundwater mesh (true:
// re-mesh and add them); without one they are added.
std::unique_ptr<CKessaImportLink> MakeKessaImport(std::function<bool()> loads_exist_question);
