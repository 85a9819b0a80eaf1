#pragma once

#include <memory>

#include "app/model_importers.h"

// The Vantle2D import as the program installs it for the document.
std::unique_ptr<CVantleImportLink> MakeVantleImport();
