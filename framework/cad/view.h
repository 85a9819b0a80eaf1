#pragma once

#include <string>

#include "plat/docview.h"
#include "plat/object.h"

// The framework's base view. Its command map sends the print commands and
// print preview to the operations below, which the printing work fills; until
// a view can print, those commands stay disabled.
class GKT_View : public plat::View {
    PLAT_DECLARE_DYNCREATE(GKT_View, plat::View)

public:
    GKT_View();
    ~GKT_View() override;

    // A settings dialog of the view (scale 3, ruler 4, limits 5): the dialog's
    // result, -1 for a kind the view has no dialog for.
    virtual int settings_dialog(int kind);
    // The child frame's tab window activated one of its tabs.
    virtual void on_tab_activated(int value);
    // The name the view gives its mapper.
    virtual std::string default_title() const;

    // Whether the print commands can run; the base cannot print.
    virtual bool can_print() const;
    // Print and print directly.
    virtual void OnFilePrint();
    virtual void OnFilePrintPreview();
};
