#pragma once

#include <string>

#include "plat/dialog.h"

// A dialog's message text wrapped at spaces to the control's width, as the
// system's statics wrap: the notices show texts their callers give, whose
// lines are far longer than the dialog is wide.
class CWrappedText : public plat::ControlWnd {
public:
    static constexpr const char* class_name = "CWrappedText";

    // The control in a dialog template, in dialog units.
    static plat::ControlTemplate& add_to(plat::DialogTemplate& tmpl, int id, int x, int y, int cx, int cy);

    void on_paint(plat::Dc& dc) override;
};
