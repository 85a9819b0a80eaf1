#include "ui/analysis/dxf_options_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/view/tests/view_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using D = CDXFOptionsDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

class DxfOptionsDialogTest : public ModelViewFixture {
protected:
    DxfOptionsDialogTest() : ModelViewFixture("dxf_options") {}

    CProjectSettings& settings() { return *doc().GetSettings(); }
    void add_external() { Add<CBound_External>(manager(), square(kX0, kY0, 100)); }
    void add_excavation() { Add<CBound_Excavation>(manager(), square(kX0 + 40, kY0 + 40, 10)); }

    // The rows' checks and enabled states as the dialog opens, "1" checked
    // and "-" disabled, row by row.
    std::string rows_shown(bool export_mode) {
        D dialog;
        dialog.SetDocument(&doc(), export_mode);
        std::string rows;
        ScriptedDialogRunner runner;
        runner.expect(D::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetDlgItemText(plat::IDOK), export_mode ? "Export" : "Import");
            EXPECT_EQ(d.dialog().help_id(), unsigned(export_mode ? D::kExportHelp : D::kImportHelp));
            const CClickCheckListBox& list = dialog.GetList();
            EXPECT_EQ(list.GetCount(), D::kRows);
            for (int row = 0; row < list.GetCount(); ++row) {
                EXPECT_EQ(list.GetText(row), D::kRowTexts[std::size_t(row)]);
                rows += !list.IsEnabled(row) ? '-' : list.GetCheck(row) == plat::BST_CHECKED ? '1' : '0';
            }
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
        return rows;
    }
    // A click on the row's text.
    static void click_row(DialogDriver& d, int row) {
        const plat::Rect r = d.item(D::IDC_KINDS)->rect();
        const plat::Point p{r.left + 60, r.top + row * 16 + 8};
        d.mouse(plat::MouseInput::Kind::left_down, p);
        d.mouse(plat::MouseInput::Kind::left_up, p);
    }
};

// Rows: excavations, external, materials, stages, joints, structural
// interfaces, piezometric lines, bolts.
TEST_F(DxfOptionsDialogTest, ImportOffersWhatTheModelCanTakeNow) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* rows;
    };
    const Case cases[] = {
        // Bolts need a boundary to stand on.
        {"a new model", [] {}, "0000000-"},
        {"an external boundary", [&] { add_external(); }, "0-000000"},
        // Only the external boundary, when there is none yet, and the lines
        // and bolts that need no new mesh.
        {"discretized", [&] { settings().SetDiscretized(true); }, "-0----0-"},
        {"discretized with an external", [&] {
             add_external();
             settings().SetDiscretized(true);
         },
         "------00"},
        {"axisymmetric", [&] {
             add_excavation();
             settings().analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
         },
         "0000----"},
        {"a radial mesh", [&] { settings().model_data().mesh_type = kSettingsMeshRadial; }, "0-----0-"},
        {"finite-element groundwater", [&] {
             add_excavation();
             settings().groundwater().method = CGroundwaterSettings::kFiniteElement;
         },
         "000000-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().ResetEntities();
        settings() = CProjectSettings();
        c.make();
        EXPECT_EQ(rows_shown(false), c.rows);
    }
}

TEST_F(DxfOptionsDialogTest, ExportOffersTheKindsTheModelHoldsChecked) {
    add_external();
    add_excavation();
    EXPECT_EQ(rows_shown(true), "11------");
}

TEST_F(DxfOptionsDialogTest, OkReadsTheRowsAndStaysOpenWithoutOne) {
    struct Case {
        const char* name;
        std::vector<int> rows;
        bool single;
    };
    const Case cases[] = {
        {"one row", {D::kMaterials}, true},
        {"two rows", {D::kExcavations, D::kPiezoLines}, false},
        {"the last row only", {D::kJoints}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D dialog;
        dialog.SetDocument(&doc(), false);
        ScriptedDialogRunner runner;
        runner.expect(D::IDD, [&](DialogDriver& d) {
            // OK with nothing chosen says so and leaves the dialog open.
            d.click(plat::IDOK);
            EXPECT_FALSE(d.host().ended());
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "Please select at least one boundary to import");
            for (int row : c.rows) click_row(d, row);
            d.click(plat::IDOK);
            EXPECT_TRUE(d.host().ended());
        });
        boxes.clear();
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.IsSingleKind(), c.single);
        const CDxfKinds kinds = dialog.GetKinds();
        const bool chosen[] = {kinds.excavations, kinds.external,   kinds.materials,         kinds.stages,
                               kinds.joints,      kinds.structural_interfaces, kinds.piezometric_lines, kinds.bolts};
        for (int row = 0; row < D::kRows; ++row)
            EXPECT_EQ(chosen[row], std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end()) << row;
    }
    // An export says what it could not write.
    D dialog;
    add_external();
    dialog.SetDocument(&doc(), true);
    ScriptedDialogRunner runner;
    runner.expect(D::IDD, [&](DialogDriver& d) {
        click_row(d, D::kExternal);
        d.click(plat::IDOK);
        EXPECT_FALSE(d.host().ended());
        d.click(plat::IDCANCEL);
    });
    boxes.clear();
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please select at least one boundary to export");
}

}  // namespace
