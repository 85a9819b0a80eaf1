#pragma once

#include <optional>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/types.h"

// A static control of a dialog showing a bitmap with one colour left out,
// so that the dialog's background shows through it (pictures on property
// dialogs). Without a bitmap the static paints the default way.
class CTransparentBitmapStatic : public plat::ControlWnd {
public:
    CTransparentBitmapStatic() = default;

    // The static's bitmap, drawn from the control's top-left corner.
    void SetBitmap(plat::Image bitmap);
    // Null without one.
    const plat::Image* GetBitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }
    plat::Colour transparent_colour() const { return transparent_colour_; }

    void on_paint(plat::Dc& dc) override;

private:
    std::optional<plat::Image> bitmap_;
    plat::Colour transparent_colour_ = plat::rgb(255, 0, 255);
};
