#include "framework/cad/view/view.h"

#include "framework/cad/view/app_services.h"
#include "plat/command.h"
#include "plat/message_box.h"

GKT_View::GKT_View() {
    for (unsigned id : {plat::ID_FILE_PRINT, plat::ID_FILE_PRINT_DIRECT}) {
        on_command(id, [this] { OnFilePrint(); });
        on_update(id, [this](plat::CmdUI& ui) { ui.Enable(can_print()); });
    }
    on_command(plat::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    on_update(plat::ID_FILE_PRINT_PREVIEW, [this](plat::CmdUI& ui) { ui.Enable(can_print()); });
}

GKT_View::~GKT_View() = default;

int GKT_View::settings_dialog(int) { return -1; }

void GKT_View::on_tab_activated(int) {}

std::string GKT_View::default_title() const { return std::string(); }

void GKT_View::OnDraw(plat::Dc&) {}

void GKT_View::OnPrint(plat::Dc& dc, plat::PrintInfo&) { OnDraw(dc); }

bool GKT_View::can_print() const { return false; }

void GKT_View::OnFilePrint() { RunPrintCommand(*this, *this, this, own_printer_); }

void GKT_View::OnFilePrintPreview() { RunPrintPreviewCommand(*this, this); }

void GKT_View::OnEndPrintPreview() {}

void RunPrintCommand(plat::View& view, plat::Printable& printable, GKT_PrintBand* band, plat::PageSetup& own_printer) {
    plat::FrameWnd* frame = view.GetParentFrame();
    GKT_AppServices* services = frame ? AppServicesOf(frame->app()) : nullptr;
    if (!services) {
        plat::message_box("Command failed.", std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    GKT_PrintSettings& settings = services->get_print_settings();
    // Without a printer of the application's, the page set-up of this view.
    if (!settings.get_printer()) settings.set_printer(&own_printer);
    settings.before_print_command(band);
    const plat::PrintJobResult result = plat::run_interactive_print_job(printable, *settings.get_printer());
    // A job the user cancelled in the dialog needs no message.
    if (!result.ok && !result.cancelled && !result.error.empty() && result.error != "The print job was cancelled.")
        plat::message_box(result.error, std::string(), plat::MB_OK | plat::MB_ICONERROR);
}

void RunPrintPreviewCommand(plat::View& view, GKT_PrintBand* band) {
    plat::FrameWnd* frame = view.GetParentFrame();
    if (GKT_AppServices* services = frame ? AppServicesOf(frame->app()) : nullptr) {
        services->get_print_settings().print_preview(&view, band);
        return;
    }
    plat::message_box("Command failed.", std::string(), plat::MB_OK | plat::MB_ICONERROR);
}
