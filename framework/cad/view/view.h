#pragma once

#include <string>

#include "framework/cad/print/print_settings.h"
#include "plat/docview.h"
#include "plat/object.h"
#include "plat/print.h"

namespace plat {
class Dc;
}

// The framework's base view: a band of the page layout and a printable of
// the print loop, which prints what the view draws. Its command map sends the
// print commands and print preview to the operations below, which a printing
// view fills; until a view can print, those commands stay disabled.
class GKT_View : public plat::View, public GKT_PrintBand, public plat::Printable {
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

    // What the view shows, on screen and on paper; the base draws nothing.
    virtual void OnDraw(plat::Dc& dc);
    // The class library's: the page is what the view draws.
    void OnPrint(plat::Dc& dc, plat::PrintInfo& info) override;

    // Whether the print commands can run; the base cannot print.
    virtual bool can_print() const;
    // Print and print directly.
    virtual void OnFilePrint();
    // The application's print settings start the preview with the view as
    // its band; without them the command fails with the class library's message.
    virtual void OnFilePrintPreview();
    // The print preview of the view was closed.
    virtual void OnEndPrintPreview();

private:
    // The paper of print jobs while the application has no printer of its own.
    plat::PageSetup own_printer_;
};

// The print command of a view that prints through the application's print
// settings with its band: the settings set the printer up for the band's
// page, then the print dialog and the job run; a job that fails says why.
// own_printer: the paper while the application has no printer of its own.
void RunPrintCommand(plat::View& view, plat::Printable& printable, GKT_PrintBand* band, plat::PageSetup& own_printer);
// Print preview of the view with its band; without the application's print
// settings the command fails with the class library's message.
void RunPrintPreviewCommand(plat::View& view, GKT_PrintBand* band);
