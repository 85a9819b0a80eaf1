// The Liner Designer on the display, as main() composes the program, on a
// fresh start: without the developer setting Define Liners shows no
// "Designer..."; with it the button opens the designer on its default
// section (ten bars on two rows in the preview's pixels), "Add Layer" with
// "#8 (U.S. standard)" picked by clicks adds a third layer halfway to the
// top, "Add Section" with "W360x134" draws the outline centred, the preview
// and the section picker look as their reviewed pictures, "Copy Image" puts
// a picture on the clipboard, and OK and the liner dialog's Cancel leave the
// liner table and the undo list as they were.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "model/objects/settings/project_settings.h"
#include "plat/clipboard.h"
#include "plat/frame_host.h"
#include "plat/system_clipboard.h"
#include "plat/ui_thread.h"
#include "platform/src/wx/wx_clipboard.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/liner_designer_dialog.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/pick_standard_dialogs.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using L = CLinerPropertiesDialog;
using D = CLinerDesignerDialog;

// Handed to run_scripted() in main() and read by the constructor.
fs::path scratch;

// Both the bars and the concrete's outline are found by this colour; size tells them apart, small
// patches being bars in Circles() and the largest being the concrete in add_section().
constexpr plat::Colour kToolColour = plat::rgb(0, 0, 128);
constexpr plat::Colour kSectionColour = plat::rgb(128, 0, 0);

// The connected patches of pixels near a colour: their boxes.
std::vector<plat::Rect> Patches(const plat::Image& image, plat::Colour colour) {
    // A flood fill with an explicit stack: the scan looks for the next unseen pixel near the
    // colour, then spreads from it to its neighbours while widening one box. The patches come out
    // in the order of their first pixel, row by row from the top.
    const int w = image.width(), h = image.height();
    std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
    std::vector<plat::Rect> patches;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            const std::size_t start = std::size_t(y0) * std::size_t(w) + std::size_t(x0);
            if (seen[start] || !shell_script::near_colour(image.pixel(x0, y0), colour)) continue;
            // Right and bottom lie one past the last pixel, so a lone pixel at (5, 7) has the box
            // 5,7 to 6,8 and a width of 1.
            plat::Rect box{x0, y0, x0 + 1, y0 + 1};
            std::vector<plat::Point> stack{{x0, y0}};
            // Marked when pushed, not when popped, so that no pixel goes on the stack twice.
            seen[start] = 1;
            while (!stack.empty()) {
                const plat::Point p = stack.back();
                stack.pop_back();
                box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1),
                       std::max(box.bottom, p.y + 1)};
                // Diagonal neighbours count as connected; otherwise the thin line of a circle
                // would break into several patches and the count of bars would be wrong.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x + dx, y = p.y + dy;
                        // Has to come before the index is computed: an x of -1 would otherwise
                        // land on the last pixel of the row above.
                        if (x < 0 || y < 0 || x >= w || y >= h) continue;
                        const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                        if (seen[i] || !shell_script::near_colour(image.pixel(x, y), colour)) continue;
                        seen[i] = 1;
                        stack.push_back({x, y});
                    }
            }
            patches.push_back(box);
        }
    return patches;
}

// The bar circles: small round patches of the tools' colour.
std::vector<plat::Rect> Circles(const plat::Image& preview) {
    // The limits of 2 to 16 pixels drop single specks and long strokes. A circle drawn as a ring
    // still counts once, since its pixels form one connected patch.
    std::vector<plat::Rect> circles;
    for (const plat::Rect& r : Patches(preview, kToolColour))
        if (r.width() >= 2 && r.width() <= 16 && r.height() >= 2 && r.height() <= 16) circles.push_back(r);
    return circles;
}

// How many rows the patches' centres lie on (within two pixels).
int Rows(const std::vector<plat::Rect>& patches) {
    // The first centre met on a row stands for that row. With centres at 100, 102 and 103, the
    // second joins the row at 100, but the third is 3 away from it and opens a row of its own.
    std::vector<int> rows;
    for (const plat::Rect& r : patches) {
        const int y = (r.top + r.bottom) / 2;
        bool found = false;
        for (const int row : rows) found = found || std::abs(row - y) <= 2;
        if (!found) rows.push_back(y);
    }
    return int(rows.size());
}

// The pointer is parked away from the dialog's widgets and frames are let through first, so the
// picture does not catch a hover effect or a half-finished redraw from the click before.
plat::Image PreviewShot(plat::WxDialogUser& user) {
    move_mouse({1, 1});
    wait_for_frames();
    return shell_script::settled_screen(shell_script::client_on_screen(user, user.widget_rect(D::IDC_PREVIEW)));
}

// Like PreviewShot(), but over the dialog's whole client area, from its corner to its full size.
plat::Image ClientShot(plat::WxDialogUser& user) {
    move_mouse({1, 1});
    wait_for_frames();
    const plat::Size size = user.window_client_size();
    return shell_script::settled_screen(shell_script::client_on_screen(user, {0, 0, size.cx, size.cy}));
}

// A click on the row of the picker's grid whose second column reads text.
bool ClickRowOf(plat::WxDialogUser& user, CGridCtrl& grid, int grid_id, const std::string& text) {
    // Starts at 1, so row 0 is never matched; the first row with exactly this text is taken and
    // later duplicates are not looked at.
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        if (grid.GetItemText(r, 1) != text) continue;
        // Scrolling moves the cell, so its rectangle is asked for only after the row is in view
        // and the frames have passed.
        grid.EnsureVisible(r, 1);
        wait_for_frames();
        const plat::Rect cell = grid.CellRect(r, 1);
        const bool clicked = user.click_at(grid_id, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        wait_for_frames();
        // A delivered click is not enough: the grid's focus must also have moved to the row, which
        // shows that the click landed where it was aimed.
        return clicked && grid.GetFocusCell().row == r;
    }
    return false;
}

class LinerDesignerApp : public shell_script::RecordedApp {
public:
    explicit LinerDesignerApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {}

private:
    void play() override;
    bool designer_shown();
    void design();
    void add_layer(plat::WxDialogUser& user, D& designer);
    void add_section(plat::WxDialogUser& user, D& designer);

    // A reference into the live document, so a caller that wants to compare before and after has
    // to copy. It needs doc_ set, which play() makes sure of before any step runs.
    const CModelData& tables() const { return doc_->GetSettings()->model_data(); }
    std::vector<std::string> undo_names() const { return shell_script::undo_names(*doc_); }

    // Points into the view's document, which this class does not own; null until play() has found
    // it.
    CQuarvelDoc* doc_ = nullptr;
};

void LinerDesignerApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    doc_ = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc_ != nullptr, "the start shows a model");
    if (!doc_) return close_all();
    std::fprintf(stderr, "-- without the developer setting\n");
    check(!is_developer(), "a fresh home has the developer setting off");
    check(!designer_shown(), "Define Liners shows no \"Designer...\"");
    // This flips the setting instead of setting it, so it relies on the check above that the
    // setting starts off.
    toggle_developer_menu();
    check(is_developer(), "the developer setting is on");
    design();
    close_all();
}

// Opens Define Liners, notes whether the button is visible and cancels. A dialog that never came
// up also returns false, which is why the count of showings is checked separately.
bool LinerDesignerApp::designer_shown() {
    int shown = 0;
    bool button = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        button = user.widget_shown(L::IDC_DESIGNER);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_LINERS);
    check(pump_until([&] { return shown == 1; }, 8000), "Define Liners shows its dialog");
    pump_pending();
    return button;
}

void LinerDesignerApp::design() {
    std::fprintf(stderr, "-- the designer from \"Designer...\"\n");
    // Copied, not referenced, because the comparison at the end would otherwise hold the live
    // table against itself.
    const std::vector<CLinerProperties> liners = tables().liners;
    const std::vector<std::string> steps = undo_names();
    int liner_shown = 0, designer_shown = 0;
    // Scripts nest as the dialogs do: this one answers the liner dialog, the next the designer,
    // and add_layer() and add_section() install theirs for the pickers. Each is installed just
    // before the click that opens its dialog.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& liner) {
        ++liner_shown;
        check(liner.widget_shown(L::IDC_DESIGNER), "\"Designer...\" shows");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
            ++designer_shown;
            // A cast to a reference throws if another dialog came up, so a wrong dialog cannot
            // pass unnoticed.
            auto& designer = dynamic_cast<D&>(user.dialog());
            check(user.widget_text(D::IDC_DEPTH) == "400" && user.widget_text(D::IDC_WIDTH) == "1500",
                  "depth 400 and width 1500");
            check(designer.layers().size() == 2, "two layers");
            // Counted before add_layer(), whose third layer would bring more circles into the
            // preview.
            const std::vector<plat::Rect> circles = Circles(PreviewShot(user));
            std::fprintf(stderr, "%zu circles on %d rows\n", circles.size(), Rows(circles));
            check(circles.size() == 10 && Rows(circles) == 2, "the preview shows ten circles on two rows");
            // The reviewed picture below holds the added layer and the section, so both steps come
            // before it, and a change to either needs a new picture.
            add_layer(user, designer);
            add_section(user, designer);
            shell_script::check_as_reviewed(PreviewShot(user), fs::path(DESIGNER_PICTURES) / "liner_designer.png",
                                            "liner_designer.png", "the preview with bars, dimensions and a section");
            // Known text goes on first, so that the later check can tell a replaced clipboard from
            // one that was left alone.
            check(plat::system_clipboard() && plat::system_clipboard()->put_text("before"), "text on the clipboard");
            check(user.click(D::IDC_COPY_IMAGE), "Copy Image");
            // The drawing goes as a picture or as a metafile, in place of the text.
            plat::Image copied;
            std::vector<std::uint8_t> metafile;
            check(pump_until(
                      [&] {
                          // The metafile is asked for only when no image with a width is found;
                          // either form is enough.
                          return (wx_clipboard_image(copied) && copied.width() > 0) ||
                                 (wx_clipboard_bytes(std::string(plat::kClipboardEmf), metafile) && !metafile.empty());
                      },
                      3000),
                  "Copy Image puts a picture on the clipboard");
            std::string text;
            // Holds when no text is left and also when the text is something other than the one
            // put there.
            check(!wx_clipboard_text(text) || text != "before", "in place of the text");
            user.click(plat::IDOK);
        });
        check(liner.click(L::IDC_DESIGNER), "\"Designer...\" clicked");
        wait_for_frames();
        // The designer ended with OK but the dialog around it is cancelled, and the checks after
        // the command expect neither a changed table nor a new undo step.
        liner.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_LINERS);
    check(pump_until([&] { return liner_shown == 1; }, 8000), "Define Liners shows its dialog");
    pump_pending();
    check(designer_shown == 1, "the designer opened");
    check(tables().liners == liners, "the liner table is unchanged");
    check(undo_names() == steps, "and so is the undo list");
}

void LinerDesignerApp::add_layer(plat::WxDialogUser& user, D& designer) {
    std::fprintf(stderr, "-- Add Layer with #8\n");
    std::string label;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& pick) {
        auto& picker = dynamic_cast<CPickRebarDialog&>(pick.dialog());
        check(ClickRowOf(pick, picker.grid(), CPickRebarDialog::IDC_GRID, "#8 (U.S. standard)"),
              "a click on the row of #8");
        // Read before OK closes the picker, and checked once the click on Add Layer has returned.
        label = pick.widget_text(CPickRebarDialog::IDC_SELECTION);
        pick.click(plat::IDOK);
    });
    check(user.click(D::IDC_ADD_LAYER), "Add Layer");
    wait_for_frames();
    std::fprintf(stderr, "picker label \"%s\"\n", label.c_str());
    check(label == "Selection:   #8 (U.S. standard)", "the picker names the bar");
    const std::vector<CLinerRebarLayer>& layers = designer.layers();
    check(layers.size() == 3, "a third layer");
    // The checks below index the third layer, which must exist.
    if (layers.size() != 3) return;
    std::fprintf(stderr, "third layer: %d bars of %g at %g\n", layers[2].quantity, layers[2].diameter,
                 layers[2].height);
    // A U.S. bar number counts eighths of an inch, so #8 is 8/8 inch, which is 25.4 mm.
    check(layers[2].diameter == 25.4, "of diameter 25.4");
    // With the second layer at 301 and the top at 400 the middle is 301 + 99 / 2 = 350.5; the half
    // unit of tolerance also admits a height rounded to 350 or 351.
    check(std::abs(layers[2].height - (301 + (400 - 301) / 2.0)) <= 0.5, "halfway between the second and the top");
}

void LinerDesignerApp::add_section(plat::WxDialogUser& user, D& designer) {
    std::fprintf(stderr, "-- Add Section with W360x134\n");
    plat::set_wx_dialog_script([&](plat::WxDialogUser& pick) {
        auto& picker = dynamic_cast<CPickSteelSectionDialog&>(pick.dialog());
        check(pick.widget_text(CPickSteelSectionDialog::IDC_SELECTION) ==
                  "Selection:    W1100x499 (metric) W44x335 (imperial)",
              "the picker opens on W1100x499");
        // Taken before the row click, since the reviewed picture has W1100x499 selected.
        shell_script::check_as_reviewed(ClientShot(pick), fs::path(DESIGNER_PICTURES) / "pick_steel_section.png",
                                        "pick_steel_section.png", "the section picker on W1100x499");
        check(ClickRowOf(pick, picker.grid(), CPickSteelSectionDialog::IDC_GRID, "W360x134"),
              "a click on the row of W360x134");
        pick.click(plat::IDOK);
    });
    check(user.click(D::IDC_ADD_SECTION), "Add Section");
    wait_for_frames();
    check(designer.sections().size() == 1, "a section");
    const plat::Image shot = PreviewShot(user);
    const std::vector<plat::Rect> outline = Patches(shot, kSectionColour);
    plat::Rect concrete;
    // The concrete is the patch of the tools' colour whose box has the largest area; bars and
    // dimension strokes have smaller boxes.
    for (const plat::Rect& r : Patches(shot, kToolColour))
        if (long(r.width()) * r.height() > long(concrete.width()) * concrete.height()) concrete = r;
    check(!outline.empty(), "the outline shows");
    // Without a patch there is no first box to start the union from.
    if (outline.empty()) return;
    // The boxes of all patches in the section's colour are joined, so an outline broken up by
    // other lines still gives one extent.
    plat::Rect box = outline.front();
    for (const plat::Rect& r : outline)
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    // Each sum of two edges is twice a centre, so dx and dy are twice the offset and the limit of
    // 4 allows 2 pixels. An outline from 100 to 200 in concrete from 50 to 254 gives 300 - 304 =
    // -4, which just passes.
    const int dx = (box.left + box.right) - (concrete.left + concrete.right);
    const int dy = (box.top + box.bottom) - (concrete.top + concrete.bottom);
    std::fprintf(stderr, "outline %d,%d-%d,%d in concrete %d,%d-%d,%d\n", box.left, box.top, box.right, box.bottom,
                 concrete.left, concrete.top, concrete.right, concrete.bottom);
    check(std::abs(dx) <= 4 && std::abs(dy) <= 4, "the outline is centred in the concrete");
}

}  // namespace

int main(int, char** argv) {
    // The application is built inside the lambda, once a registry store is there to give it.
    return shell_script::run_scripted(argv[0], "liner designer", scratch, 90, [](const plat::RegistryStore& store) {
        return std::make_unique<LinerDesignerApp>(&store);
    });
}
