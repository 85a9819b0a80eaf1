// The finite-element hydraulic dialog on the display, as main() composes the
// program, on a model of two regions of two materials with the
// finite-element groundwater method, far from the origin: Define Hydraulic
// from the Properties menu; "van Genuchten" chosen, the sample soils picked
// from and "Loam" taken; Plot Function shows the chart; New opens the
// function editor, where a name and three points are typed by keys and the
// graph follows each row, a point is dragged on the graph into its row and
// the window follows a resize; on the second tab, staged in three stages,
// the chart of the stages and then the new function chosen; OK leaves one
// undo step "Define hydraulic properties" that Ctrl+Z takes back whole. The
// sample dialog of each model, the charts and the graph look as reviewed;
// Ctrl+C puts the chart on the desktop's clipboard. A run with a new
// function ended with Cancel changes nothing. The new function exported to
// a file reads back into another new function; a damaged file says why.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/property_display_app.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/controls/chart_2d.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/system_clipboard.h"
#include "plat/ui_thread.h"
#include "platform/src/wx/wx_clipboard.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/fe_hydraulic_dialog.h"
#include "ui/properties/hydraulic_sample_dialog.h"
#include "ui/properties/user_function_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using namespace property_display;
using D = CFEHydraulicPropertiesDialog;
using P = CPickHydraulicSampleDialog;
using U = CUserFunctionDialog;
using H = CHydraulicProperty;

// The constructor of FEHydraulicApp reads both paths, so they must have their values before the
// lambda in main builds the app.
fs::path scratch;
fs::path model_file;

// The checks reach materials 0 and 1 with at(), which throws on a shorter list, so the model made
// here needs at least two materials.
void MakeModel(CQuarvelDoc& doc) { shell_script::MakeMeshedRegions(doc, {kX0, kY0}); }

// play() sets up the document and runs two scenarios in a fixed order. The first ends by undoing
// its own step, so the second starts from the same settings. Both work by scripts: a lambda is
// handed over before the command or click that opens its dialog, fills locals captured by
// reference, and the method checks those locals once the dialog has closed.
class FEHydraulicApp : public PropertyDialogApp {
public:
    explicit FEHydraulicApp(const plat::RegistryStore* store) : PropertyDialogApp(store, scratch, model_file) {}

private:
    void play() override;
    void define_with_a_sample_and_a_function();
    void cancel_changes_nothing();

    // Gives the document's live settings, which change under the caller on OK and on undo. A value
    // needed for a later comparison has to be copied out first, as the "before" locals do.
    CProjectSettings& settings() const { return *doc_->GetSettings(); }

    // A table cell clicked, the text typed by keys, Return.
    static void type_in_cell(plat::WxDialogUser& user, U& editor, int row, int col, const std::string& text) {
        // Point i of the function sits in row i + 1, with x in column 1 and y in column 2. The
        // click goes to the middle of the cell, well away from the borders with its neighbours.
        const plat::Rect cell = editor.table().CellRect(row, col);
        user.click_at(U::IDC_TABLE, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        wait_for_frames();
        type_text(text);
        // Return ends the typing in the cell; the frames waited for afterwards let the table and
        // the graph catch up before the caller looks at them.
        press_key(plat::VK_RETURN);
        wait_for_frames();
    }

    // The dialog's client area once it has settled, against its reviewed picture.
    static void looks_as_reviewed(plat::WxDialogUser& user, const std::string& file, const std::string& what) {
        const plat::Size size = user.window_client_size();
        shell_script::check_as_reviewed(settled_client(user, {0, 0, size.cx, size.cy}), fs::path(FE_HYDRAULIC_PICTURES) / file,
                                        file, what);
    }
    static plat::Image settled_client(plat::WxDialogUser& user, const plat::Rect& part) {
        // The pointer is parked in the corner of the screen first, so that no hover effect under
        // it gets into the compared picture.
        move_mouse({1, 1});
        wait_for_frames();
        return shell_script::settled_screen(shell_script::client_on_screen(user, part));
    }
    void show_samples_of_each_model(plat::WxDialogUser& user);
    void plot_with_ctrl_c(plat::WxDialogUser& plot);
    void drag_and_resize(plat::WxDialogUser& edit, U& editor);
    void import_into_a_new_function(plat::WxDialogUser& user, const CUserDefinedFunction& exported);
};

void FEHydraulicApp::play() {
    if (!open_model()) return;
    // The fixture's groundwater method, as Project Settings would set it.
    settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
    // The second material's permeability changes in three stages.
    CMaterialProperties& staged = settings().model_data().materials.at(1);
    // The factors become 1, 0.1 and 0.01 for k = 0, 1, 2. Three different permeabilities give the
    // staged chart three separate curves, one for each active stage.
    staged.hydraulic_stage_factors_on = 1;
    for (int k = 0; k < 3; ++k) {
        staged.hydraulic_stage_factors[std::size_t(k)].active = 1;
        staged.hydraulic_stage_factors[std::size_t(k)].factors[CHydraulicStageFactors::kKs] = std::pow(0.1, k);
    }
    // Committed before the scenarios take their count of undo steps, so this preparation is not
    // counted among the steps they measure.
    check(doc_->CommitEdit("Project Settings"), "the method is the document's");
    define_with_a_sample_and_a_function();
    cancel_changes_nothing();
    close_all();
}

void FEHydraulicApp::define_with_a_sample_and_a_function() {
    std::fprintf(stderr, "-- Define Hydraulic: a sample soil, the plot and a new function\n");
    // These are copies, not references: after Ctrl+Z they are what the restored settings are
    // compared with.
    const auto materials_before = settings().model_data().materials;
    const auto functions_before = settings().groundwater().user_functions;
    const std::size_t steps = undo_names().size();
    // The counters show that a script really ran. Without them a dialog that never opened would
    // skip the checks inside its script unnoticed.
    int shown = 0, samples = 0, plots = 0, editors = 0;
    std::vector<std::string> edits;
    std::vector<std::size_t> drawn;
    std::size_t chart_series = 0;
    std::string model_after_new;
    std::size_t stage_series = 0;
    std::vector<std::string> stage_labels;
    CUserDefinedFunction exported;
    // This outer script drives the hydraulic dialog from opening to OK. Inside it, the script for
    // a child dialog is set just before the click that opens that child, and the wait after the
    // click lets things settle before the hydraulic dialog is used again.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        // This leaves "Gardner" as the chosen model, so van Genuchten has to be chosen after it
        // for the first material to end up with that model.
        show_samples_of_each_model(user);
        check(user.choose(D::IDC_MODEL, "van Genuchten"), "van Genuchten chosen from the list");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& pick) {
            ++samples;
            looks_as_reviewed(pick, "fe_sample_van_genuchten.png", "the van Genuchten samples");
            // The soil is picked by its index, so the order of the list matters. The texts 3.6,
            // 1.56 and 2.9e-6 compared further down confirm that index 3 was Loam.
            check(pick.select(P::IDC_LIST, 3), "Loam clicked in the list");
            pick.click(plat::IDOK);
        });
        check(user.click(D::IDC_PICK), "the pick button");
        wait_for_frames();
        // Read while the dialog is still open, in the order alpha, n, ks that the later comparison
        // expects.
        for (int id : {D::IDC_ALPHA, D::IDC_N, D::IDC_KS}) edits.push_back(user.widget_text(id));
        plat::set_wx_dialog_script([&](plat::WxDialogUser& plot) {
            ++plots;
            // The cast to a reference throws std::bad_cast if the click opened some other kind of
            // dialog, so a wrong window cannot pass for the chart.
            chart_series = dynamic_cast<CFunctionPlotDialog&>(plot.dialog()).chart().series.size();
            looks_as_reviewed(plot, "fe_chart_one_curve.png", "the chart of one curve");
            plot_with_ctrl_c(plot);
            plot.click(plat::IDOK);
        });
        check(user.click(D::IDC_PLOT), "Plot Function...");
        wait_for_frames();
        // From here on the dialog works on the second material, and the tab is not changed again
        // before OK. That is why New gives its function to material 1 while material 0 keeps van
        // Genuchten.
        check(user.select(D::IDC_TABS, 1), "the second tab");
        plat::set_wx_dialog_script([&](plat::WxDialogUser& plot) {
            for (const CChart2D::Series& series : dynamic_cast<CFunctionPlotDialog&>(plot.dialog()).chart().series)
                stage_labels.push_back(series.label);
            stage_series = stage_labels.size();
            looks_as_reviewed(plot, "fe_chart_three_stages.png", "the chart of three stages with its legend");
            plot.click(plat::IDOK);
        });
        check(user.click(D::IDC_PLOT), "Plot Function... of the staged material");
        wait_for_frames();
        plat::set_wx_dialog_script([&](plat::WxDialogUser& edit) {
            ++editors;
            U& editor = dynamic_cast<U&>(edit.dialog());
            edit.type(U::IDC_NAME, "Silt curve");
            // x rises from row to row while y falls over several decades, from 3e-6 to 1e-9, which
            // gives the log axis of the graph something to show.
            const char* rows[3][2] = {{"0", "3e-6"}, {"50", "1e-7"}, {"200", "1e-9"}};
            for (int r = 0; r < 3; ++r) {
                type_in_cell(edit, editor, r + 1, 1, rows[r][0]);
                type_in_cell(edit, editor, r + 1, 2, rows[r][1]);
                // Noted after both cells of a row are in, so the sizes collected should be 1, 2
                // and 3. A graph that caught up only at the end would give a different list.
                drawn.push_back(editor.graph().points.size());
            }
            // Done before the export, so the file carries the dragged point. Its coordinates are
            // not short typed numbers, which makes the later comparison with the imported points a
            // stricter one.
            drag_and_resize(edit, editor);
            // The answer is laid ready before the click, since the file request comes up while
            // Export is being handled.
            dialogs_.answer_files({scratch / "Silt curve.fn5"});
            check(edit.click(U::IDC_EXPORT), "Export...");
            wait_for_frames();
            // Copied while the editor still exists; the import compares its own result with this
            // copy and expects three points in it.
            exported = editor.m_function;
            edit.click(plat::IDOK);
        });
        check(user.click(D::IDC_NEW), "New...");
        wait_for_frames();
        // Opens a second new function and leaves it by Cancel, so the document must still gain
        // just one function from this dialog.
        import_into_a_new_function(user, exported);
        // A negative index means that nothing is selected. It becomes an empty text, which fails
        // the comparison with "Silt curve" instead of asking the list for entry -1.
        const plat::DlgItem* combo = user.dialog().GetDlgItem(D::IDC_MODEL);
        model_after_new = combo->GetCurSel() < 0 ? std::string() : combo->GetLBText(combo->GetCurSel());
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_HYDRAULIC);
    // The script raises shown at its very start, so that alone does not tell that OK was handled.
    // The longer undo list does.
    check(pump_until([&] { return shown == 1 && undo_names().size() > steps; }, 10000),
          "Define Hydraulic from the Properties menu, then OK");
    check(samples == 1, "the pick button shows the sample soils");
    // The size is tested before indexing, so the line still prints blanks if the script stopped
    // before it collected three texts.
    std::fprintf(stderr, "edits: %s %s %s\n", edits.size() > 2 ? edits[0].c_str() : "", edits.size() > 2 ? edits[1].c_str() : "",
                 edits.size() > 2 ? edits[2].c_str() : "");
    check(edits == std::vector<std::string>{"3.6", "1.56", "2.9e-6"}, "Loam puts 3.6, 1.56 and 2.9e-6 in the edits");
    check(plots == 1 && chart_series == 1, "Plot Function shows the chart of one curve");
    check(stage_series == 3 && stage_labels == std::vector<std::string>{"Stage 1", "Stage 2", "Stage 3"},
          "the staged material's chart has a curve per stage");
    check(editors == 1, "New opens the function editor");
    check(drawn == std::vector<std::size_t>{1, 2, 3}, "the graph follows each typed row");
    check(model_after_new == "Silt curve", "the combo holds the new function, selected");
    const auto& materials = settings().model_data().materials;
    const auto& functions = settings().groundwater().user_functions;
    check(functions.size() == functions_before.size() + 1 && functions.back().name == "Silt curve" &&
              functions.back().points.size() == 3,
          "the document holds the function");
    // The doubles are compared exactly: reading the text "3.6" gives the same value as the literal
    // 3.6. Any conversion that rounds between the edit and the document would make this fail.
    check(materials.at(0).GetHydraulic().model == H::kVanGenuchten &&
              materials.at(0).GetHydraulic().van_genuchten_alpha == 3.6 && materials.at(0).GetHydraulic().ks == 2.9e-6,
          "the first material is van Genuchten with Loam's values");
    // The index counts from zero and the new function is the last in the list, so with no
    // functions before, the expected index is 0.
    check(materials.at(1).GetHydraulic().model == H::kCustom &&
              materials.at(1).GetHydraulic().function_index == int(functions.size()) - 1,
          "the second material uses the function (code 4)");
    // The newest step stands at the front of the list, and the length shows that the function and
    // the changes to both materials went into one step.
    const std::vector<std::string> names = undo_names();
    check(names.size() == steps + 1 && names.front() == "Define hydraulic properties",
          "exactly one new undo step \"Define hydraulic properties\"");
    undo_by_keys();
    // Every parameter back, those of the models not chosen too.
    const auto same_choice = [&](std::size_t i) {
        // now refers to the live settings and is looked up afresh on each call, so polling sees
        // the undo as soon as it has happened; was comes from the copy made at the start.
        const CMaterialProperties& now = settings().model_data().materials.at(i);
        const CMaterialProperties& was = materials_before.at(i);
        return now.GetHydraulic() == was.GetHydraulic() &&
               now.hydraulic_stage_factors_on == was.hydraulic_stage_factors_on;
    };
    // The keys are handled by the event loop, so the state is polled for up to three seconds
    // instead of being read at once.
    const bool undone = pump_until(
        [&] {
            return settings().groundwater().user_functions == functions_before && same_choice(0) && same_choice(1);
        },
        3000);
    std::fprintf(stderr, "after Ctrl+Z: %zu functions (%zu before), %zu steps (%zu before), second model %d\n",
                 settings().groundwater().user_functions.size(), functions_before.size(), undo_names().size(), steps,
                 settings().model_data().materials.at(1).GetHydraulic().model);
    // Printed as now/before with 17 significant digits, enough to tell any two different doubles
    // apart when the comparison fails over a last digit.
    for (std::size_t i = 0; i < 2; ++i) {
        const H& now = settings().model_data().materials.at(i).GetHydraulic();
        const H& was = materials_before.at(i).GetHydraulic();
        std::fprintf(stderr, "material %zu: model %d/%d index %d/%d ks %.17g/%.17g alpha %.17g/%.17g n %.17g/%.17g\n", i,
                     now.model, was.model, now.function_index, was.function_index, now.ks, was.ks,
                     now.van_genuchten_alpha, was.van_genuchten_alpha, now.van_genuchten_n, was.van_genuchten_n);
    }
    // The list must also be back at its old length: an undone step no longer counts in
    // undo_names().
    check(undone && undo_names().size() == steps, "Ctrl+Z gives both tables back");
}

// Each model's sample dialog as reviewed, left by Cancel.
void FEHydraulicApp::show_samples_of_each_model(plat::WxDialogUser& user) {
    const std::pair<const char*, const char*> models[] = {
        {"Fredlund and Xing", "fe_sample_fredlund_xing.png"},
        {"Brooks and Corey", "fe_sample_brooks_corey.png"},
        {"Gardner", "fe_sample_gardner.png"},
    };
    for (const auto& [model, picture] : models) {
        check(user.choose(D::IDC_MODEL, model), (std::string(model) + " chosen").c_str());
        // Counted afresh for each model, so one that opens no dialog, or two, is reported under
        // its own name.
        int shown = 0;
        // model and picture are structured bindings, which a C++17 lambda may not capture
        // directly, so the capture list makes named copies of them.
        plat::set_wx_dialog_script([&, picture = picture, model = model](plat::WxDialogUser& pick) {
            ++shown;
            looks_as_reviewed(pick, picture, std::string("the ") + model + " samples");
            pick.click(plat::IDCANCEL);
        });
        check(user.click(D::IDC_PICK), "the pick button");
        wait_for_frames();
        check(shown == 1, (std::string("the ") + model + " samples show").c_str());
    }
}

// Ctrl+C puts the chart on the desktop's clipboard; C alone leaves it.
void FEHydraulicApp::plot_with_ctrl_c(plat::WxDialogUser& plot) {
    // A known text goes on the clipboard first. If a plain C copied the chart, the text would be
    // gone and the check below would fail.
    plat::system_clipboard()->put_text("before");
    wait_for_frames();
    press_key('C');
    wait_for_frames();
    std::string text;
    check(plat::wx::wx_clipboard_text(text) && text == "before", "C alone leaves the clipboard");
    press_key('C', plat::AccelEntry::FCONTROL);
    plat::Image copied;
    // The image may arrive a little after the key, hence the polling. The width test keeps an
    // empty or tiny picture from passing.
    check(pump_until([&] { return plat::wx::wx_clipboard_image(copied); }, 3000) && copied.width() > 100,
          "Ctrl+C puts the chart on the clipboard");
    // The chart takes the room a resize gives; Done keeps to its corner.
    const plat::Rect frame = plot.widget_rect(CFunctionPlotDialog::IDC_FRAME);
    const plat::Rect done = plot.widget_rect(plat::IDOK);
    const plat::Size size = plot.window_client_size();
    check(plot.resize({size.cx + 100, size.cy + 60}), "the plot window resizes");
    // The result is not used: this merely gives the window time to reach its new size, and the
    // comparison of the rectangles decides.
    pump_until([&] { return plot.window_client_size().cx > size.cx; }, 500);
    wait_for_frames();
    const plat::Rect grown = plot.widget_rect(CFunctionPlotDialog::IDC_FRAME);
    const plat::Rect moved = plot.widget_rect(plat::IDOK);
    std::fprintf(stderr, "chart frame %d x %d -> %d x %d; Done at %d,%d -> %d,%d\n", frame.width(), frame.height(),
                 grown.width(), grown.height(), done.left, done.top, moved.left, moved.top);
    // With the window 100 wider and 60 higher, the frame grows by just that much, while Done moves
    // by it and so keeps its distance from the lower right corner.
    check(grown.width() == frame.width() + 100 && grown.height() == frame.height() + 60 &&
              moved.left == done.left + 100 && moved.top == done.top + 60,
          "the chart and Done follow the resize");
}

// A point dragged by the mouse on the graph goes into its row; the window
// follows a resize.
void FEHydraulicApp::drag_and_resize(plat::WxDialogUser& edit, U& editor) {
    wait_for_frames();
    // Serves twice: as the part of the window to compare with the picture, and as the starting
    // size for the resize check at the end.
    const plat::Rect graph_area = edit.widget_rect(U::IDC_GRAPH);
    check(graph_area.width() > 0, "the graph shows");
    // Compared before the drag, while the curve still has the three typed points; afterwards the
    // second one lies elsewhere.
    shell_script::check_as_reviewed(settled_client(edit, graph_area),
                                    fs::path(FE_HYDRAULIC_PICTURES) / "fe_function_graph.png", "fe_function_graph.png",
                                    "the graph with its log axis and markers");
    CGridLinkedGraph& graph = editor.graph();
    const plat::Rect client = graph.item()->GetClientRect();
    plat::Point at;
    // Point 1 is the second typed row, (50, 1e-7). ToClient turns its values into a pixel of the
    // graph's client area, and ClientToScreen then gives the screen position the mouse needs.
    check(graph.ToClient(graph.points.at(1), {client.width(), client.height()}, at), "the second point is drawn");
    const plat::Point start = graph.item()->ClientToScreen(at);
    // Copied as numbers because the drag changes the point in place.
    const double x_before = graph.points[1].x, y_before = graph.points[1].y;
    move_mouse(start);
    press_left();
    // The mouse goes in two steps, so the graph gets movement with the button held down and not
    // just a press and a release. Screen y runs downwards, so subtracting from it moves the point
    // up, to a larger value.
    move_mouse({start.x + 5, start.y - 5});
    move_mouse({start.x + 10, start.y - 10});
    release_left();
    wait_for_frames();
    const double x = graph.points[1].x, y = graph.points[1].y;
    std::fprintf(stderr, "dragged: (%.17g, %.17g) -> (%.17g, %.17g); row %s %s\n", x_before, y_before, x, y,
                 editor.table().GetItemText(2, 1).c_str(), editor.table().GetItemText(2, 2).c_str());
    // The point must also stay left of its right neighbour, whose x is 200, so that the rows
    // remain in order of x.
    check(x > x_before && y > y_before && x < graph.points[2].x, "the dragged point follows the mouse");
    // Row 2 holds points[1]. Both cells are compared with the round-trip text of the value, so a
    // cell shown with fewer digits than the graph holds would fail.
    check(editor.table().GetItemText(2, 1) == FormatRoundTrip(x) && editor.table().GetItemText(2, 2) == FormatRoundTrip(y),
          "the dragged point is in its row");
    const plat::Size size = edit.window_client_size();
    check(edit.resize({size.cx + 120, size.cy + 80}), "the editor resizes");
    pump_until([&] { return edit.window_client_size().cx > size.cx; }, 500);
    wait_for_frames();
    const plat::Rect grown = edit.widget_rect(U::IDC_GRAPH);
    check(grown.width() == graph_area.width() + 120 && grown.height() == graph_area.height() + 80,
          "the graph takes the room a resize gives");
}

// The exported file read back into a new function gives its name and
// points; a damaged file says why and changes nothing. Left by Cancel.
void FEHydraulicApp::import_into_a_new_function(plat::WxDialogUser& user, const CUserDefinedFunction& exported) {
    // Looked at before the imports below make file requests of their own; until then the last one
    // is that of the export.
    check(!dialogs_.file_requests().empty() && dialogs_.file_requests().back().file_name == "Silt curve.fn5",
          "Export proposes the function's name as the file name");
    const fs::path damaged = scratch / "damaged.fn5";
    std::FILE* file = std::fopen(damaged.c_str(), "wb");
    if (file) {
        std::fputs("not a function file\n", file);
        std::fclose(file);
    }
    // Filled inside the script and compared after it, when the editor is gone.
    CUserDefinedFunction imported, after_damaged;
    std::size_t boxes_before = 0, boxes_after = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& edit) {
        U& editor = dynamic_cast<U&>(edit.dialog());
        dialogs_.answer_files({scratch / "Silt curve.fn5"});
        check(edit.click(U::IDC_IMPORT), "Import...");
        wait_for_frames();
        // ReadFunction brings the table into m_function, so it has to come before the copy on the
        // next line.
        check(editor.ReadFunction(), "the imported table reads");
        imported = editor.m_function;
        // Taken just before the damaged file is offered, so that the difference counts the
        // messages of that import alone.
        boxes_before = boxes_.boxes().size();
        dialogs_.answer_files({damaged});
        edit.click(U::IDC_IMPORT);
        wait_for_frames();
        boxes_after = boxes_.boxes().size();
        // The table is read once more, so that after_damaged shows what the cells hold after the
        // failed import and not what m_function kept from the first reading.
        check(editor.ReadFunction(), "the table still reads");
        after_damaged = editor.m_function;
        edit.click(plat::IDCANCEL);
    });
    check(user.click(D::IDC_NEW), "New... for the import");
    wait_for_frames();
    std::fprintf(stderr, "exported \"%s\" (%zu points), imported \"%s\" (%zu points), after the damaged file \"%s\"; %zu file requests, file %s\n",
                 exported.name.c_str(), exported.points.size(), imported.name.c_str(), imported.points.size(),
                 after_damaged.name.c_str(), dialogs_.file_requests().size(),
                 fs::exists(scratch / "Silt curve.fn5") ? "there" : "missing");
    // Names and points must be equal, not merely close, so the file has to keep the dragged
    // coordinates without loss.
    check(exported.points.size() == 3 && imported.name == exported.name && imported.points == exported.points,
          "Import gives back the exported name and points");
    check(boxes_after == boxes_before + 1 && !boxes_.boxes().empty() && !boxes_.boxes().back().text.empty(),
          "a damaged file shows its message");
    check(after_damaged.name == exported.name && after_damaged.points == exported.points,
          "and leaves name and points as they were");
}

// The editor is left by OK but the hydraulic dialog by Cancel, so the new function has been
// accepted in the inner dialog and must still not reach the document.
void FEHydraulicApp::cancel_changes_nothing() {
    std::fprintf(stderr, "-- a new function ended with Cancel\n");
    const auto functions = settings().groundwater().user_functions;
    const auto materials = settings().model_data().materials;
    const std::vector<std::string> steps = undo_names();
    int shown = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        plat::set_wx_dialog_script([&](plat::WxDialogUser& edit) {
            U& editor = dynamic_cast<U&>(edit.dialog());
            // Two points are enough here, and no name is typed.
            type_in_cell(edit, editor, 1, 1, "0");
            type_in_cell(edit, editor, 1, 2, "1e-5");
            type_in_cell(edit, editor, 2, 1, "10");
            type_in_cell(edit, editor, 2, 2, "1e-7");
            edit.click(plat::IDOK);
        });
        user.click(D::IDC_NEW);
        wait_for_frames();
        // A second pending change, the model of the material, so that Cancel has to drop both a
        // function and a material edit.
        user.choose(D::IDC_MODEL, "Gardner");
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_DEFINE_HYDRAULIC);
    check(pump_until([&] { return shown == 1; }, 8000), "Define Hydraulic shows the dialog again");
    // shown is raised at the start of the script, so what is still waiting in the event loop is
    // let through before the document is compared.
    pump_pending();
    check(settings().groundwater().user_functions == functions, "Cancel leaves the functions as they were");
    // The sizes are compared first, which keeps the index inside both lists; the loop stops at the
    // first material that differs.
    bool same = materials.size() == settings().model_data().materials.size();
    for (std::size_t i = 0; same && i < materials.size(); ++i)
        same = materials[i].GetHydraulic() == settings().model_data().materials[i].GetHydraulic();
    check(same, "and the materials");
    // The whole list of names is compared, not just its length, so a step replaced by another one
    // would show too.
    check(undo_names() == steps, "and the undo list");
}

}  // namespace

int main(int argc, char** argv) {
    // The app is built by the last lambda when made_then_opened calls it, not here, because its
    // constructor reads the scratch folder and the model path.
    return shell_script::made_then_opened(argc, argv, "fe hydraulic", scratch, model_file, "fe hydraulic.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<FEHydraulicApp>(&store);
                                          });
}
