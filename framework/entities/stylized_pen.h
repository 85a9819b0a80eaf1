#pragma once

#include <stdexcept>
#include <string>

#include "plat/gdi.h"
#include "plat/object.h"
#include "plat/types.h"

// Raised when a pen, brush or font cannot be made.
class GKT_ResourceException : public std::runtime_error {
public:
    explicit GKT_ResourceException(const std::string& what) : std::runtime_error(what) {}
};

// The pen entities draw their wide styled lines with: a dashed or dotted pen
// wider than one pixel becomes a geometric pen with square ends, so that it keeps
// its pattern instead of turning solid.
class GKT_StylizedPen : public plat::Pen, public plat::Object {
    PLAT_DECLARE_DYNCREATE(GKT_StylizedPen, plat::Object)

public:
    // A solid one-pixel black pen, as a default pen of the device.
    GKT_StylizedPen() = default;
    // Throws GKT_ResourceException when the pen cannot be made.
    GKT_StylizedPen(int style, int width, plat::Colour colour);

    // style: PS_SOLID .. PS_INSIDEFRAME; width in device pixels. False (and the
    // pen unchanged) for a style outside that range or a negative width.
    bool create(int style, int width, plat::Colour colour);

    const plat::Pen& pen() const { return *this; }
};
