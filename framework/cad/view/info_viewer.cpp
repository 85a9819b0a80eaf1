#include "framework/cad/view/info_viewer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/print/print_settings.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_report_writer.h"
#include "framework/cad/view/rtf_print_report.h"
#include "framework/cad/view/view.h"
#include "framework/core/info_document.h"
#include "framework/core/replacing_file.h"
#include "framework/entities/hook_table.h"
#include "plat/command.h"
#include "plat/gdi.h"
#include "plat/message_box.h"
#include "plat/resources.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kFixedPitchStart[] =
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fcourier Courier New;}}\n{\\colortbl\\red0\\green0\\blue0;}\n"
    "\\deflang1033";
constexpr const char kProportionalStart[] =
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\farial Arial;}}\n{\\colortbl\\red0\\green0\\blue0;}\n"
    "\\deflang1033";
constexpr const char kRtfFilter[] = "Rich Text File (*.rtf)|*.rtf|All Files (*.*)|*.*||";
constexpr const char kTextFilter[] = "Text File (*.txt)|*.txt|All Files (*.*)|*.*||";
constexpr const char kProposedNameTail[] = " (Quarvel Project Information)";
constexpr int kPageLines = 10;
// The margins of the pages the view lays out itself, in millimetres.
constexpr double kOwnMargin = 20.0;

// The whole of bytes written to the file; false with errno set.
bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

std::string SaveFailureText(const fs::path& path, const std::string& reason) {
    return "Could not save the file:\n\n" + path.string() + "\n\n" + reason;
}

CInfoViewer::CInfoViewer() {
    edit_.set_band_number(kPrintoutKind);
    edit_.set_multi_page(true);
    edit_.SetBackgroundColor(plat::rgb(255, 255, 255));
    edit_.SetReadOnly(true);

    on_command(GKT_CMD_EDIT_COPY, [this] { OnEditCopy(); });
    on_command(GKT_CMD_SAVE_AS_RTF, [this] { OnSaveAsRtf(); });
    on_command(GKT_CMD_SAVE_AS_TXT, [this] { OnSaveAsTxt(); });
    for (const unsigned id : {plat::ID_FILE_PRINT, plat::ID_FILE_PRINT_DIRECT})
        on_command(id, [this] { OnFilePrint(); });
    on_command(plat::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    for (const unsigned id : {unsigned(GKT_CMD_EDIT_COPY), unsigned(GKT_CMD_SAVE_AS_RTF), unsigned(GKT_CMD_SAVE_AS_TXT),
                              unsigned(plat::ID_FILE_PRINT), unsigned(plat::ID_FILE_PRINT_DIRECT),
                              unsigned(plat::ID_FILE_PRINT_PREVIEW)})
        on_update(id, [](plat::CmdUI& ui) { ui.Enable(true); });
}

CInfoViewer::~CInfoViewer() { edit_.attach_host(nullptr); }

void CInfoViewer::attach_control() {
    if (edit_.host() != host()) edit_.attach_host(host());
}

void CInfoViewer::SelectAllText() { edit_.SetSel(0, -1); }

void CInfoViewer::BeginRtf(bool fixed_pitch) { rtf_ = fixed_pitch ? kFixedPitchStart : kProportionalStart; }

void CInfoViewer::AddLine(const std::string& text, int points, bool new_paragraph, bool bold, bool italic,
                          bool underline) {
    rtf_ += '\n';
    if (new_paragraph) rtf_ += "\\par     ";
    AppendRtfRun(rtf_, text, points, bold, italic, underline);
}

void CInfoViewer::AddIndentedLine(const std::string& text, int points, int indent_level, bool bold, bool italic,
                                  bool underline) {
    rtf_ += '\n';
    AppendRtfIndentedParagraph(rtf_, indent_level);
    AppendRtfRun(rtf_, text, points, bold, italic, underline);
}

void CInfoViewer::EndRtf() {
    rtf_ += "\n\\par }";
    attach_control();
    edit_.SetContent(rtf_);
    edit_.Invalidate();
}

void CInfoViewer::OnInitialUpdate() {
    attach_control();
    plat::View::OnInitialUpdate();
}

void CInfoViewer::OnUpdate(plat::Wnd*, long, plat::Object*) {
    if (!first_update_) return;
    first_update_ = false;
    attach_control();
    edit_.ShowWindow(false);
    if (auto* document = dynamic_cast<GKT_Doc*>(GetDocument())) document->write_info_report(this);
    edit_.ShowWindow(true);
}

bool CInfoViewer::PreTranslateKey(const plat::KeyInput& key, plat::KeyModifiers modifiers) {
    if (!key.down) return false;
    const bool ctrl = (modifiers & plat::AccelEntry::FCONTROL) != 0;
    switch (key.vk) {
        case plat::VK_PRIOR: edit_.LineScroll(-kPageLines); return true;
        case plat::VK_NEXT: edit_.LineScroll(kPageLines); return true;
        case plat::VK_UP: edit_.LineScroll(-1); return true;
        case plat::VK_DOWN: edit_.LineScroll(1); return true;
        case plat::VK_HOME:
            if (ctrl) edit_.LineScroll(-edit_.GetFirstVisibleLine());
            return true;
        case plat::VK_END:
            if (ctrl) edit_.LineScroll(edit_.GetLineCount() - edit_.GetFirstVisibleLine());
            return true;
        default: return false;
    }
}

void CInfoViewer::on_paint(plat::Dc& dc) {
    attach_control();
    // The control covers the view; while it is hidden the view is blank.
    if (!edit_.IsWindowVisible()) dc.FillSolidRect(GetClientRect(), plat::rgb(255, 255, 255));
    edit_.paint(dc);
}

void CInfoViewer::on_size(plat::Size size) {
    attach_control();
    edit_.on_size(size);
}

void CInfoViewer::on_mouse(const plat::MouseInput& input) {
    attach_control();
    edit_.on_mouse(input);
}

void CInfoViewer::on_key(const plat::KeyInput& key) { edit_.on_key(key); }

void CInfoViewer::on_wheel(const plat::WheelInput& wheel) { edit_.on_wheel(wheel); }

void CInfoViewer::on_scroll(plat::ScrollBar bar, int position) { edit_.on_scroll(bar, position); }

void CInfoViewer::on_set_focus(bool by_click) { edit_.on_set_focus(by_click); }

void CInfoViewer::on_kill_focus() { edit_.on_kill_focus(); }

void CInfoViewer::on_capture_lost() { edit_.on_capture_lost(); }

void CInfoViewer::on_context_menu(plat::Point screen) {
    const plat::ResourceChain* chain = QXMenu::GetResourceChain();
    plat::FrameWnd* frame = GetParentFrame();
    QXMenu menu;
    if (!chain || !frame || !menu.LoadMenu(GKT_IDR_WINDOW_POPUPS, *chain)) return;
    menu.AddToolbarImages(GKT_IDR_INFO_VIEWER_IMAGES);
    QXMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    UpdateMenuItems(*popup, *frame);
    const int command = TrackPopupMenu(popup->ToMenu(), screen);
    menu.DestroyMenu();
    if (command > 0) plat::execute_command(*frame, unsigned(command));
}

std::string CInfoViewer::selected_or_whole_text() {
    int start = 0, end = 0;
    edit_.GetSel(start, end);
    if (start != end) return edit_.GetSelText();
    edit_.HideSelection(true);
    SelectAllText();
    std::string text = edit_.GetSelText();
    edit_.SetSel(0, 0);
    edit_.HideSelection(false);
    return text;
}

void CInfoViewer::OnEditCopy() {
    int start = 0, end = 0;
    edit_.GetSel(start, end);
    std::string error;
    bool copied = true;
    if (start == end) {
        edit_.HideSelection(true);
        SelectAllText();
        copied = edit_.GetTextLength() == 0 || edit_.Copy(&error);
        edit_.SetSel(0, 0);
        edit_.HideSelection(false);
    } else {
        copied = edit_.Copy(&error);
    }
    if (!copied)
        plat::message_box("Could not copy the text to the clipboard:\n\n" + error, std::string(),
                          plat::MB_OK | plat::MB_ICONWARNING);
}

void CInfoViewer::save_as(const std::string& filter, const std::string& extension, const std::string& bytes) {
    const plat::Document* document = GetDocument();
    fs::path path = (document ? document->GetTitle() : std::string()) + kProposedNameTail;
    const fs::path folder = document ? document->GetPathName().parent_path() : fs::path();
    if (!GetSaveFilePath(path, filter, extension, folder)) return;
    // Written beside the file and put in its place only when whole.
    GKT_ReplacingFile file;
    int error = 0;
    if (file.create(path, error) && write_all(file.fd(), bytes) && file.commit(true, error)) return;
    if (error == 0) error = errno;
    file.discard();
    plat::message_box(SaveFailureText(path, std::strerror(error)), std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

void CInfoViewer::OnSaveAsRtf() {
    // The string the control was given: the same text and styles.
    save_as(kRtfFilter, "rtf", rtf_.empty() ? std::string(kProportionalStart) + "\n\\par }" : rtf_);
}

void CInfoViewer::OnSaveAsTxt() {
    const std::string text = selected_or_whole_text();
    save_as(kTextFilter, "txt", text);
}

GKT_PrintSettings* CInfoViewer::print_settings() const {
    plat::FrameWnd* frame = GetParentFrame();
    GKT_AppServices* services = frame ? AppServicesOf(frame->app()) : nullptr;
    return services ? &services->get_print_settings() : nullptr;
}

bool CInfoViewer::prints_own_page() const {
    GKT_PrintSettings* settings = print_settings();
    if (!settings || !settings->has_current_profile()) return true;
    GKT_PageLayout layout;
    settings->get_profile(settings->get_current_profile(), layout);
    return !layout.shows_band(kPrintoutKind);
}

plat::Rect CInfoViewer::own_page_rect(const plat::Dc& dc) const {
    return GKT_PrintSettings::page_rect({kOwnMargin, kOwnMargin, kOwnMargin, kOwnMargin}, false, DeviceMetricsOf(dc));
}

void CInfoViewer::OnFilePrint() { RunPrintCommand(*this, *this, &edit_, own_printer_); }

void CInfoViewer::OnFilePrintPreview() { RunPrintPreviewCommand(*this, &edit_); }

bool CInfoViewer::OnPreparePrinting(plat::PrintInfo& info) {
    if (GKT_PrintSettings* settings = print_settings()) return settings->prepare_printing(this, &edit_, info);
    return info.DoPreparePrinting();
}

void CInfoViewer::OnBeginPrinting(plat::Dc& dc, plat::PrintInfo& info) {
    GKT_PrintSettings* settings = print_settings();
    if (!settings) return;
    settings->begin_printing(dc, info, &edit_);
    if (prints_own_page() && !info.preview) {
        settings->set_page_count_started(false);
        edit_.measure(dc, own_page_rect(dc), info, *settings);
    }
}

void CInfoViewer::OnPrepareDC(plat::Dc& dc, plat::PrintInfo* info) {
    GKT_PrintSettings* settings = print_settings();
    if (!settings || !info) return;
    if (!prints_own_page()) {
        settings->measure_page(dc, *info);
    } else if (dc.IsPrinting()) {
        settings->set_page_count_started(false);
        edit_.measure(dc, own_page_rect(dc), *info, *settings);
    }
}

void CInfoViewer::OnPrint(plat::Dc& dc, plat::PrintInfo& info) {
    GKT_PrintSettings* settings = print_settings();
    if (!settings) return;
    if (!prints_own_page()) {
        settings->print_page(dc, info);
        return;
    }
    if (info.max_page == plat::PrintInfo::open_page_count && !info.preview) {
        info.continue_printing = false;
        return;
    }
    edit_.draw(dc, own_page_rect(dc), info, *settings);
}

void CInfoViewer::OnEndPrinting(plat::Dc&, plat::PrintInfo&) {
    if (GKT_PrintSettings* settings = print_settings()) settings->end_printing(&edit_);
}

void WriteUnitSystemsSummary(GKT_Doc& document, CInfoViewer& viewer) {
    viewer.SelectAllText();
    viewer.BeginRtf(true);
    GKT_InfoDocument report(document.get_units(), document.get_number_formats());
    document.fill_info_report(report);
    CInfoReportWriter writer;
    writer.SetViewer(&viewer);
    writer.SetEntityManager(&document.get_entity_manager());
    writer.SetDocument(&document);
    writer.SetUnits(&document.get_units());
    const CGKT_ListDataArray every_section;
    writer.WriteEntityInfo(&report, &every_section);
    viewer.EndRtf();
}
