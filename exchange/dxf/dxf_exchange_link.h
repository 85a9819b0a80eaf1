#pragma once

#include <memory>

#include "app/model_importers.h"

// The DXF exchange as the program installs it for the model view.
std::unique_ptr<CDxfExchangeLink> MakeDxfExchange();
