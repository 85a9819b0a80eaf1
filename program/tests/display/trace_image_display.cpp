// The trace image and the property import on the display, as main()
// composes the program, on a model of two regions opened from the command
// line in a fresh home. Import Image Wizard from the menu bar: a picture's
// path typed into page 1 shows its preview and size; Scale Image asks for
// two points on the picture, each answered in the point entry (a second
// point the wrong way round is refused and asked again); the wizard comes
// back on page 3, where Behind Geometry and Turn Off Materials Fill take the
// materials' colours off the view; Finish keeps the file and the choice.
// Image Properties shows page 3 alone; No Transparency puts the picture over
// the model, Cancel changes nothing. F11 hides and shows it, Delete Image
// takes it away. Import Properties with only the materials ticked takes the
// names of another model's materials in one step, which Save As writes;
// Escape on its dialog asks for no file.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/image_tool.h"
#include "plat/image_export.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/image_wizard_dialog.h"
#include "ui/analysis/point_entry_dialog.h"
#include "ui/analysis/properties_import_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using W = CImageWizardDialog;
using P = CPointEntryDialog;
using I = CPropertiesImportDialog;

// TraceImageApp's constructor and properties_file() read model_file, so it needs its value before
// either is used.
fs::path scratch;
fs::path model_file;

// The picture: amber with a dark frame, 640 by 480.
constexpr plat::Colour kAmber = plat::rgb(255, 170, 0);
// The picture is made at this size, and the expected corners are later worked out from it, so the
// two cannot drift apart.
constexpr int kPictureWidth = 640, kPictureHeight = 480;

// The other model's property file, beside the model.
fs::path properties_file() { return model_file.parent_path() / "other properties.fea"; }

// Two regions from (0, -75) to (100, -15), and a model file whose materials
// and first bolt have other names.
void MakeModel(CQuarvelDoc& doc) {
    // One document yields two files. The tables are copied, renamed, written out as the other
    // model's properties and then put back, so the model to be opened keeps its built-in names.
    // Writing after the restore would leave nothing different to import.
    check(shell_script::EnterTwoRegions(doc, {0, -75}), "the model has its regions");
    CModelData& tables = doc.GetSettings()->model_data();
    const CModelData built_in = tables;
    tables.materials[0].SetName("Imported granite");
    tables.materials[1].SetName("Imported shale");
    // The bolt is renamed although its group will be unticked: without a different name in the
    // file, the check that bolts stay could not fail.
    tables.bolts[0].SetName("Imported bolt");
    check(doc.WriteModelFile(properties_file(), false), "the other model's properties are written");
    tables = built_in;
}

class TraceImageApp : public shell_script::RecordedApp {
public:
    explicit TraceImageApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void import_with_the_wizard();
    void image_properties();
    void hide_and_delete();
    void import_properties();

    // Dereferences without a test; play() ends the run first if the document has no trace image.
    CMeasure_Image& image() const { return *doc_->GetTraceImage(); }
    // A reference to the live tables. Callers that want a state to compare with later copy it into
    // a CModelData value.
    const CModelData& tables() const { return doc_->GetSettings()->model_data(); }
    std::vector<std::string> undo_names() const { return shell_script::undo_names(*doc_); }
    std::string prompt() const {
        GKT_PromptBarView* controls = frame_->get_prompt_bar().get_view();
        return controls ? controls->get_control_text(frame_->get_prompt_bar().get_prompt_id()) : std::string();
    }
    // The state tells the steps of a mode apart: in ScaleImageFromDialog, 10 waits for the first
    // point and 11 for the second.
    bool in_mode(InteractiveMode mode, int state) const {
        return doc_->mode == static_cast<int>(mode) && doc_->mode_state == state;
    }
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // A positive inset moves all four sides inwards by that many pixels, which keeps lines drawn
    // along the edge out of a colour count.
    plat::Rect screen_box(const DPoint& a, const DPoint& b, int inset = 0) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x) + inset, std::min(p.y, q.y) + inset, std::max(p.x, q.x) - inset,
                std::max(p.y, q.y) - inset};
    }
    // The model's box on the screen, its boundary lines left out.
    plat::Rect model_box() const { return screen_box({0, -75}, {100, -15}, 5); }
    // Pixels of the screen rectangle in the materials' colours, and in the picture's.
    int material_pixels(const plat::Rect& r) const {
        // One capture serves both colours, so the two counts belong to the same moment.
        const plat::Image shown = shell_script::settled_screen(r);
        int n = 0;
        // The mask keeps the low 24 bits, the colour itself, and drops whatever the top byte
        // holds. The model has two regions, hence the first two materials.
        for (std::size_t m = 0; m < 2; ++m)
            n += shell_script::count_colour(shown, shown.bounds(), tables().materials[m].colour & 0xFFFFFF);
        return n;
    }
    static int amber_pixels(const plat::Rect& r) {
        const plat::Image shown = shell_script::settled_screen(r);
        return shell_script::count_colour(shown, shown.bounds(), kAmber);
    }
    // Negative sides count as 0; otherwise a rectangle turned inside out both ways would get a
    // positive area.
    static int area(const plat::Rect& r) { return std::max(0, r.width()) * std::max(0, r.height()); }
    // What the screen shows once the views have drawn (done answers true), or when the time is up.
    static bool drawn(const std::function<bool()>& done) { return pump_until(done, 3000); }
    // The largest part of r that the dialog leaves uncovered.
    static plat::Rect uncovered(const plat::Rect& r, const plat::Rect& dialog) {
        // The strips above, below, left and right of the dialog, cut to r; they may overlap at the
        // corners. For r of 100 by 100 with a dialog over x 30 to 100 and y 20 to 100, the strip
        // above has 2000 pixels and the left one 3000, so the left one is chosen. A dialog that
        // misses r leaves one strip equal to r, and one that covers it leaves an empty rectangle.
        const plat::Rect parts[] = {{r.left, r.top, r.right, std::min(r.bottom, dialog.top)},
                                    {r.left, std::max(r.top, dialog.bottom), r.right, r.bottom},
                                    {r.left, r.top, std::min(r.right, dialog.left), r.bottom},
                                    {std::max(r.left, dialog.right), r.top, r.right, r.bottom}};
        plat::Rect best{};
        for (const plat::Rect& p : parts)
            if (area(p) > area(best) && p.width() > 0 && p.height() > 0) best = p;
        return best;
    }

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
    fs::path picture_;
};

void TraceImageApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetTraceImage() != nullptr, "the model opened from the command line shows");
    // The scenarios go through image(), which needs both of these.
    if (!doc_ || !doc_->GetTraceImage()) return close_all();
    // The picture the user brings: amber in a dark frame.
    picture_ = scratch / "site plan.bmp";
    // Filled with amber first, then framed by four bars 4 pixels wide, so 632 by 472 pixels stay
    // amber.
    plat::Image made(kPictureWidth, kPictureHeight, kAmber);
    for (const plat::Rect& edge : {plat::Rect{0, 0, kPictureWidth, 4}, plat::Rect{0, kPictureHeight - 4, kPictureWidth, kPictureHeight},
                                   plat::Rect{0, 0, 4, kPictureHeight}, plat::Rect{kPictureWidth - 4, 0, kPictureWidth, kPictureHeight}})
        made.fill_rect(edge, plat::rgb(30, 30, 30));
    // The conversion may give nothing, so dib is tested before it is dereferenced for writing.
    std::optional<plat::PackedDib> dib = plat::DdbToDib(made, plat::BI_RGB);
    check(dib && plat::WriteDibToBmpFile(picture_, *dib), "the picture file is written");
    view_->SetFocus();
    move_mouse(view_->ClientToScreen({5, 5}));
    // Each step starts from the state the one before leaves: Image Properties needs the wizard's
    // picture, and hiding expects that picture opaque above the model. Importing properties
    // follows once the picture is gone and the materials are filled again.
    import_with_the_wizard();
    image_properties();
    hide_and_delete();
    import_properties();
    close_all();
}

void TraceImageApp::import_with_the_wizard() {
    std::fprintf(stderr, "-- Import Image Wizard: the file, its preview, Scale Image\n");
    // The script runs while the wizard is open and only notes what it sees here; the checks come
    // after the command, when the prompt and mode can be read too.
    int shown = 0;
    bool banner = false, sized = false, page2 = false;
    int preview_amber = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        const plat::Rect band = shell_script::client_on_screen(user, user.widget_rect(W::IDC_BANNER));
        banner = user.widget_shown(W::IDC_BANNER) && band.width() > 300 && shell_script::ink(band) > 100;
        // The path goes in by real keys, and Tab then leaves the field, which is what makes the
        // wizard read the file. Size and preview are looked at only after the frames that follow.
        shell_script::click_widget(user, W::IDC_FILE);
        type_text(picture_.string());
        press_key(plat::VK_TAB);
        wait_for_frames();
        sized = user.widget_text(W::IDC_WIDTH) == "640" && user.widget_text(W::IDC_HEIGHT) == "480";
        preview_amber = amber_pixels(shell_script::client_on_screen(user, user.widget_rect(W::IDC_PREVIEW)));
        user.click(W::IDC_NEXT);
        page2 = user.widget_shown(W::IDC_SCALE) && !user.widget_shown(W::IDC_FILE);
        user.click(W::IDC_SCALE);
    });
    shell_script::command(*host_, QV_CMD_IMPORT_IMAGE_WIZARD);
    // The wait covers the mode as well as the script, since the scaling starts after the wizard
    // has been answered.
    check(pump_until([&] { return shown == 1 && in_mode(InteractiveMode::ScaleImageFromDialog, 10); }, 5000),
          "the wizard's Scale Image starts the scaling");
    std::fprintf(stderr, "preview pixels of the picture: %d; prompt: %s\n", preview_amber, prompt().c_str());
    check(banner, "page 1 shows its banner across the wizard");
    check(sized, "the typed path, once left, shows the picture's size 640 x 480");
    check(preview_amber > 2000, "and its preview");
    check(page2, "Next goes to the page of Scale Image");
    check(prompt().rfind("Pick 1st point on the image", 0) == 0, "the prompt asks for the first point");

    // The picture lies at 90 % of the view: the picks are a tenth in from
    // its top-left corner and at four fifths across, nine tenths down.
    const plat::Rect placed = screen_box(image().GetFirstPoint(), image().GetSecondPoint());
    // Multiplying before dividing keeps the whole-number fractions from collapsing to 0. With the
    // picture 600 pixels wide from x = 100, the first pick is at 160 and the second at 100 + 600 *
    // 4 / 5 = 580.
    const plat::Point a{placed.left + placed.width() / 10, placed.top + placed.height() / 10};
    const plat::Point b{placed.left + placed.width() * 4 / 5, placed.top + placed.height() * 9 / 10};
    int entries = 0;
    // Makes a script that types one pair of coordinates. It refers to entries, so that counter
    // must outlive the script; x and y are string literals and stay valid.
    const auto answer = [&](const char* x, const char* y) {
        return [&entries, x, y](plat::WxDialogUser& user) {
            ++entries;
            user.type(P::IDC_X, x);
            user.type(P::IDC_Y, y);
            user.click(plat::IDOK);
        };
    };
    plat::set_wx_dialog_script(answer("0", "0"));
    shell_script::click(a);
    check(pump_until([&] { return entries == 1 && in_mode(InteractiveMode::ScaleImageFromDialog, 11); }, 5000),
          "a click on the picture and (0, 0) typed take the first point");
    check(prompt().rfind("Pick 2nd point on the image", 0) == 0, "the prompt asks for the second point");

    // Emptied so that the last message box found below can only come from the point entered next.
    boxes_.clear();
    // The first point was given x = 0, so -50 lies to its left and breaks the rule that X2 is
    // greater than X1. The y is already the right one, which leaves x as the sole reason for the
    // refusal.
    plat::set_wx_dialog_script(answer("-50", "-75"));
    shell_script::click(b);
    check(pump_until([&] { return entries == 2; }, 5000), "a second click asks for its point");
    pump_pending();
    const bool refused = !boxes_.boxes().empty() &&
                         boxes_.boxes().back().text ==
                             "The X coordinate of the second point must be greater than X coordinate of the first "
                             "point (X2 > 0)";
    check(refused, "X2 less than X1 is refused with its message");
    // Still state 11: the refusal keeps the first point and does not start the scaling over.
    check(in_mode(InteractiveMode::ScaleImageFromDialog, 11), "and the second point is asked again");

    // The second point again, right; the wizard comes back on page 3.
    int col_a = 0, row_a = 0, col_b = 0, row_b = 0;
    int again = 0;
    bool back_works = false, page3 = false, fill_off_at_once = false;
    int materials_before = -1, materials_after = -1;
    // Two dialogs follow one click, so this script installs the wizard's script before it presses
    // OK; the wizard that then comes back must find its own answers waiting.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++entries;
        // Read while the second entry is open, when both picks have been noted. Index 0 is the
        // first pick and 1 the second, in pixels of the picture, not of the screen.
        col_a = image().GetImagePointColumn(0), row_a = image().GetImagePointRow(0);
        col_b = image().GetImagePointColumn(1), row_b = image().GetImagePointRow(1);
        user.type(P::IDC_X, "100");
        user.type(P::IDC_Y, "-75");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& wizard) {
            ++again;
            page3 = wizard.widget_shown(W::IDC_ABOVE) && wizard.widget_text(W::IDC_NEXT) == "&Finish";
            // Goes back to page 2 and forward again, so the rest of the script works on page 3 as
            // it would have without the detour.
            back_works = wizard.click(W::IDC_BACK) && wizard.widget_shown(W::IDC_SCALE);
            wizard.click(W::IDC_NEXT);
            page3 = page3 && wizard.widget_shown(W::IDC_BEHIND);
            // The capture is of the screen, so the wizard would hide part of the model; the
            // colours are counted in the largest part beside it. With 100 pixels or fewer left, -1
            // marks the count as not taken and the colour check further down is skipped.
            const plat::Rect open = uncovered(model_box(), wizard.screen_rect());
            materials_before = area(open) > 100 ? material_pixels(open) : -1;
            shell_script::click_widget(wizard, W::IDC_BEHIND);
            wizard.click(W::IDC_FILL_OFF);
            // Read before Finish is pressed: the choice has to act on the view while the wizard is
            // still open.
            fill_off_at_once = !view_->options().materials;
            // Once the view has drawn again.
            if (area(open) > 100)
                pump_until([&] { return (materials_after = material_pixels(open)) < 5; }, 3000);
            wizard.click(W::IDC_NEXT);
        });
        user.click(plat::IDOK);
    });
    shell_script::click(b);
    check(pump_until([&] { return again == 1 && doc_->mode == 0; }, 8000),
          "(100, -75) for the second point scales the picture and the wizard comes back");
    pump_pending();
    std::fprintf(stderr, "picked pixels (%d, %d) and (%d, %d)\n", col_a, row_a, col_b, row_b);
    // Where the picked pixels put the picture's corners.
    const double fax = double(col_a) / kPictureWidth, fay = double(row_a) / kPictureHeight;
    // The picks as fractions of the picture's width and height, the second point's here.
    const double fbx = double(col_b) / kPictureWidth, fby = double(row_b) / kPictureHeight;
    // The fractions between the picks span 100 units in x and -75 in y, which gives the whole
    // picture's size. Picks at pixels (64, 48) and (512, 432) are the fractions (0.1, 0.1) and
    // (0.8, 0.9), so w = 100 / 0.7 = 142.857 and h = -75 / 0.8 = -93.75; h is negative because
    // rows run down while y runs up.
    const double w = 100.0 / (fbx - fax), h = -75.0 / (fby - fay);
    // Stepping back from the first pick, which is the origin, gives the first corner: (-14.286,
    // 9.375) in the same example. Adding w and h gives the second, (128.571, -84.375).
    const DPoint first{-fax * w, -fay * h}, second{first.x + w, first.y + h};
    const DPoint got1 = image().GetFirstPoint(), got2 = image().GetSecondPoint();
    std::fprintf(stderr, "corners (%.9g, %.9g) (%.9g, %.9g), expected (%.9g, %.9g) (%.9g, %.9g)\n", got1.x, got1.y,
                 got2.x, got2.y, first.x, first.y, second.x, second.y);
    // The tolerance is relative for large values and absolute below 1, so an expected value near 0
    // does not demand an exact match.
    const auto near = [](double p, double q) { return std::abs(p - q) <= 1e-9 * std::max(1.0, std::abs(q)); };
    check(near(got1.x, first.x) && near(got1.y, first.y) && near(got2.x, second.x) && near(got2.y, second.y),
          "the picture spans the box that puts the picked pixels on the typed points");
    // One pixel of slack on each side allows for rounding when the corners are turned into screen
    // points.
    const plat::Rect client = shell_script::screen_rect(*view_);
    const plat::Rect spans = screen_box(got1, got2);
    check(spans.left >= client.left - 1 && spans.top >= client.top - 1 && spans.right <= client.right + 1 &&
              spans.bottom <= client.bottom + 1,
          "the view shows all of it");
    check(page3 && back_works, "the wizard is back on page 3, with Back to page 2");
    std::fprintf(stderr, "material pixels beside the wizard: %d -> %d\n", materials_before, materials_after);
    check(fill_off_at_once, "Turn Off Materials Fill switches the view's fill at once");
    if (materials_before >= 0) check(materials_before > 100 && materials_after < 5, "and its colours leave the view");
    check(view_->GetImagePath() == picture_.string() && view_->GetTurnOffMaterialsFill(),
          "Finish keeps the file and the choice");
    int materials = 0, amber = 0;
    const int whole = area(model_box());
    // The wait's own answer is dropped: the last counts are kept in the variables, printed and
    // checked below, so a failure shows its numbers. The amber count is taken only once the
    // material colours are gone, and stays 0 if they never go.
    drawn([&] { return (materials = material_pixels(model_box())) < 5 && (amber = amber_pixels(model_box())) > whole / 2; });
    std::fprintf(stderr, "over the model: material pixels %d, picture pixels %d of %d\n", materials, amber,
                 area(model_box()));
    check(materials < 5 && amber > area(model_box()) / 2, "the picture shows under the model, unfilled");
}

void TraceImageApp::image_properties() {
    std::fprintf(stderr, "-- Image Properties\n");
    // Counts the dialogs of both commands here, so the second wait looks for 2.
    int shown = 0;
    bool page3_alone = false, no_back = false, path_kept = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        page3_alone = user.widget_shown(W::IDC_ABOVE) && !user.widget_shown(W::IDC_FILE) &&
                      !user.widget_shown(W::IDC_SCALE) && user.widget_text(W::IDC_NEXT) == "&Finish";
        // The press on Back must be refused and page 3 must still be showing; either one alone
        // could hide a Back that works.
        no_back = !user.click(W::IDC_BACK) && user.widget_shown(W::IDC_ABOVE);
        path_kept = user.widget_text(W::IDC_FILE) == picture_.string();
        shell_script::click_widget(user, W::IDC_ABOVE);
        shell_script::click_widget(user, W::IDC_NONE);
        user.click(W::IDC_NEXT);
    });
    shell_script::command(*host_, QV_CMD_IMAGE_PROPERTIES);
    check(pump_until([&] { return shown == 1; }, 5000), "Image Properties shows the wizard");
    check(page3_alone && no_back, "on page 3 alone, with Finish and no Back");
    check(path_kept, "on the file kept");
    check(image().IsAboveGeometry() && !image().GetAlpha() && !image().GetTransparent(),
          "No Transparency above the geometry");
    int over = 0;
    // Nine tenths instead of the half asked for earlier, as an opaque picture on top also covers
    // the model's lines.
    drawn([&] { return (over = amber_pixels(model_box())) > area(model_box()) * 9 / 10; });
    std::fprintf(stderr, "picture pixels over the model: %d of %d\n", over, area(model_box()));
    check(over > area(model_box()) * 9 / 10, "the picture covers the model");

    // Changes the same settings the other way and then cancels. Turn Off Materials Fill acts at
    // once, so Cancel has something to undo in the view and not just in the dialog.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        shell_script::click_widget(user, W::IDC_BEHIND);
        user.click(W::IDC_FILL_OFF);
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_IMAGE_PROPERTIES);
    check(pump_until([&] { return shown == 2; }, 5000), "Image Properties again");
    check(image().IsAboveGeometry() && !image().GetAlpha() && !image().GetTransparent() &&
              view_->options().materials,
          "Cancel leaves the image and the view as they were");
    // The screen is looked at as well, since restored settings alone would not show that the view
    // was drawn again.
    check(drawn([&] { return amber_pixels(model_box()) > area(model_box()) * 9 / 10; }),
          "the picture still covers the model");
}

void TraceImageApp::hide_and_delete() {
    std::fprintf(stderr, "-- Hide Image (F11) and Delete Image\n");
    view_->SetFocus();
    pump_pending();
    // The function keys' codes are consecutive, so F1 + 10 is F11.
    press_key(plat::VK_F1 + 10);
    check(pump_until([&] { return !image().is_visible(); }, 3000), "F11 hides the picture");
    int hidden = 0, filled = 0;
    drawn([&] {
        // The materials are counted only after the amber has gone, so both numbers describe the
        // view without the picture.
        return (hidden = amber_pixels(model_box())) == 0 && (filled = material_pixels(model_box())) > area(model_box()) / 2;
    });
    std::fprintf(stderr, "hidden: picture pixels %d, material pixels %d\n", hidden, filled);
    check(hidden == 0 && filled > area(model_box()) / 2, "and the model's materials show in its place");
    press_key(plat::VK_F1 + 10);
    check(pump_until([&] { return image().is_visible(); }, 3000), "F11 again shows it");
    check(drawn([&] { return amber_pixels(model_box()) > area(model_box()) * 9 / 10; }), "over the model again");

    shell_script::command(*host_, QV_CMD_DELETE_IMAGE);
    // Checked with no wait: the bitmap has to be gone by the time the command returns.
    check(image().GetBitmap() == nullptr, "Delete Image frees the picture");
    int gone = 0, back = 0;
    drawn([&] {
        // The same two conditions as for a hidden picture, but now with the bitmap itself gone.
        return (gone = amber_pixels(model_box())) == 0 && (back = material_pixels(model_box())) > area(model_box()) / 2;
    });
    std::fprintf(stderr, "deleted: picture pixels %d, material pixels %d\n", gone, back);
    check(gone == 0 && back > area(model_box()) / 2, "the materials are filled again");
    check(!open_menu_item(*host_, QV_CMD_IMAGE_PROPERTIES).enabled, "Image Properties waits for a picture");
    close_menu(*host_);
}

void TraceImageApp::import_properties() {
    std::fprintf(stderr, "-- Import Properties: the materials of another model\n");
    // A copy, not a reference, so it still holds the old names after the import has changed the
    // live tables.
    const CModelData before = tables();
    // The step is judged by how far the list grows, so steps already in it do not matter.
    const std::size_t steps = undo_names().size();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        const plat::Rect list = shell_script::client_on_screen(user, user.widget_rect(I::IDC_GROUPS));
        // Bolt, Liner and Composites, Joint unticked by clicks on their texts.
        for (int row = 1; row <= 3; ++row) {
            // Rows are taken as 16 pixels high and 8 more reaches the middle, so rows 1 to 3 are
            // clicked 24, 40 and 56 pixels down. Row 0, the materials, is left ticked. A list with
            // other row heights needs other numbers here.
            shell_script::click({list.left + 60, list.top + row * 16 + 8});
            wait_for_frames();
        }
        user.click(plat::IDOK);
    });
    // The answer is lined up before the command, because the file is asked for while the command
    // runs.
    dialogs_.answer_files({properties_file()});
    const std::size_t asked = dialogs_.file_requests().size();
    shell_script::command(*host_, QV_CMD_IMPORT_PROPERTIES);
    // Waiting for the undo list to grow covers the import itself, which comes after the dialog has
    // been answered.
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 8000),
          "Import Properties asks for the groups, then the file");
    check(dialogs_.file_requests().size() == asked + 1, "one file asked for");
    std::fprintf(stderr, "materials now '%s', '%s'; bolt '%s'\n", tables().materials[0].name.c_str(),
                 tables().materials[1].name.c_str(), tables().bolts[0].GetName().c_str());
    check(tables().materials[0].name == "Imported granite" && tables().materials[1].name == "Imported shale",
          "the materials take the other model's names");
    // These must match the copy taken before the import, even though the file read holds a bolt
    // with another name.
    check(tables().bolts[0].GetName() == before.bolts[0].GetName() && tables().liners == before.liners &&
              tables().joints == before.joints,
          "the bolts, liners and joints stay");
    check(undo_names().size() == steps + 1 && undo_names().front() == "Import properties",
          "as one undo step \"Import properties\"");

    const fs::path saved = scratch / "with imported materials.fea";
    dialogs_.answer_files({saved});
    shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
    check(pump_until([&] { return fs::exists(saved); }, 5000), "Save As writes the project file");
    // Opened as binary so that line ends arrive as they were written; section() below copes with
    // both kinds.
    std::ifstream in(saved, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A section runs from its header line to the next empty line.
    const auto section = [&text](const std::string& header) {
        // The newline before the header ties the match to the start of a line, and it stays as the
        // first character of the text returned. The search for the end starts one further on.
        const std::size_t at = text.find("\n" + header);
        if (at == std::string::npos) return std::string();
        std::size_t end = text.find("\n\n", at + 1);
        // npos is the largest value there is, so the minimum picks whichever empty line was found,
        // or the nearer of two. With the header at 100, one kind at 900 and the other missing, the
        // section is 800 characters long; with neither, it runs to the end of the file.
        end = std::min(end, text.find("\n\r\n", at + 1));
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    const std::string materials = section("material properties:"), bolts = section("bolt properties:");
    std::fprintf(stderr, "the file's material section begins: %s\n", materials.substr(0, 80).c_str());
    check(materials.find("\nImported granite") != std::string::npos &&
              materials.find("\nImported shale") != std::string::npos,
          "the file's material section holds the imported names");
    // The section must be there first, as an empty one would pass the test for the missing name
    // without proving a thing.
    check(!bolts.empty() && bolts.find("Imported bolt") == std::string::npos &&
              bolts.find("\n" + before.bolts[0].GetName()) != std::string::npos,
          "and its bolts are the model's own");

    std::fprintf(stderr, "-- Import Properties ended by Escape\n");
    // A second copy, now of the state after the import, which Escape has to leave as it is.
    const CModelData imported = tables();
    // Save As has asked for a file since the earlier count, so a new one is taken.
    const std::size_t files_asked = dialogs_.file_requests().size();
    plat::set_wx_dialog_script([&](plat::WxDialogUser&) {
        ++shown;
        press_key(plat::VK_ESCAPE);
    });
    shell_script::command(*host_, QV_CMD_IMPORT_PROPERTIES);
    check(pump_until([&] { return shown == 2; }, 5000), "the dialog shows again");
    // Lets whatever the command left waiting be handled, so a file request that came late would be
    // counted too.
    pump_pending();
    check(dialogs_.file_requests().size() == files_asked, "Escape asks for no file");
    // The undo list still being one longer than at the start shows that no empty step was recorded
    // either.
    check(tables().materials == imported.materials && tables().bolts == imported.bolts &&
              undo_names().size() == steps + 1,
          "and changes nothing");
}

}  // namespace

int main(int argc, char** argv) {
    // MakeModel also writes the property file beside the model, so both are on disk before the app
    // made by the factory opens the model.
    return shell_script::made_then_opened(argc, argv, "trace image", scratch, model_file, "two regions.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<TraceImageApp>(&store);
                                          });
}
