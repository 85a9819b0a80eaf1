#pragma once

#include <filesystem>
#include <string>

#include "framework/cad/print/printable_rich_edit.h"
#include "plat/docview.h"
#include "plat/object.h"
#include "plat/print.h"

class GKT_Doc;
class GKT_PrintSettings;

// The second kind of window of a document: a read-only rich-text report of
// it. The report is built as one RTF string, line by line, and streamed into
// the view's rich-text control once, at the view's first update; later
// changes of the document leave it as it is. The text can be copied, saved
// as RTF or plain text, printed and previewed.
//
// The control fills the view: it shares the view's window, which hands it
// its painting, mouse, keys and scroll bars.
class CInfoViewer : public plat::View, public plat::Printable {
    PLAT_DECLARE_DYNCREATE(CInfoViewer, plat::View)

public:
    // The printout the text is: the body cell of the "Info Viewer" page layout.
    static constexpr int kPrintoutKind = 2;

    CInfoViewer();
    ~CInfoViewer() override;

    // Building the text: SelectAllText, BeginRtf, the lines, EndRtf.
    void SelectAllText();
    // Courier New with fixed_pitch, else Arial.
    void BeginRtf(bool fixed_pitch);
    // A run in points: continuing the current paragraph, or starting one.
    void AddLine(const std::string& text, int points, bool new_paragraph, bool bold, bool italic, bool underline);
    // A paragraph of its own at an indent level (-1: none, each level five
    // blanks more).
    void AddIndentedLine(const std::string& text, int points, int indent_level, bool bold, bool italic,
                         bool underline);
    // Closes the string and streams it into the control, replacing its text.
    void EndRtf();
    // The string as built; what Save as .rtf writes once it is closed.
    const std::string& GetRtf() const { return rtf_; }

    // "InfoViewer": what the frame's title shows after the document's.
    const std::string& GetWindowText() const { return window_text_; }
    GKT_PrintableRichEdit& rich_edit() { return edit_; }

    void OnInitialUpdate() override;
    // Only the first call writes the text: the document fills the view.
    void OnUpdate(plat::Wnd* sender, long hint, plat::Object* hint_object) override;
    // Page Up and Down scroll ten lines, the arrows up and down one,
    // Ctrl+Home and Ctrl+End to the top and the end; Home and End alone do
    // nothing. Each of these keys is used up.
    bool PreTranslateKey(const plat::KeyInput& key, plat::KeyModifiers modifiers) override;

    void on_paint(plat::Dc& dc) override;
    void on_size(plat::Size size) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_key(const plat::KeyInput& key) override;
    void on_wheel(const plat::WheelInput& wheel) override;
    void on_scroll(plat::ScrollBar bar, int position) override;
    void on_context_menu(plat::Point screen) override;
    void on_set_focus(bool by_click) override;
    void on_kill_focus() override;
    void on_capture_lost() override;
    bool has_scroll_bars() const override { return true; }

    // Printing goes through the application's print settings with the
    // control as the printout's band. While the page layout has no cell for
    // it, the view lays its pages out itself, inside margins of its own.
    bool OnPreparePrinting(plat::PrintInfo& info) override;
    void OnBeginPrinting(plat::Dc& dc, plat::PrintInfo& info) override;
    void OnPrepareDC(plat::Dc& dc, plat::PrintInfo* info) override;
    void OnPrint(plat::Dc& dc, plat::PrintInfo& info) override;
    void OnEndPrinting(plat::Dc& dc, plat::PrintInfo& info) override;

    // The selection, or the whole text when nothing is selected.
    void OnEditCopy();
    void OnSaveAsRtf();
    void OnSaveAsTxt();
    void OnFilePrint();
    void OnFilePrintPreview();

private:
    void attach_control();
    // Runs with the whole text selected, the selection not shown, when
    // nothing is selected; the caret goes to the start afterwards.
    std::string selected_or_whole_text();
    void save_as(const std::string& filter, const std::string& extension, const std::string& bytes);
    GKT_PrintSettings* print_settings() const;
    // Whether the view lays its pages out itself.
    bool prints_own_page() const;
    plat::Rect own_page_rect(const plat::Dc& dc) const;

    GKT_PrintableRichEdit edit_;
    std::string rtf_;
    std::string window_text_ = "InfoViewer";
    bool first_update_ = true;
    plat::PageSetup own_printer_;
};

// The framework document's report in an Info Viewer: the document's info
// report (fill_info_report, the unit-systems summary) in fixed pitch.
void WriteUnitSystemsSummary(GKT_Doc& document, CInfoViewer& viewer);

// What a failed save of the viewer's text says.
std::string SaveFailureText(const std::filesystem::path& path, const std::string& reason);
