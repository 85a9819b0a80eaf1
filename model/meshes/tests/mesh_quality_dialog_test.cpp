/*
 * Plays the mesh quality dialog from scripts and checks what reaches the mesh, the document's
 * views and the user's stored defaults. A test queues a script with runner.expect, then calls
 * DefineMeshQuality, which opens the dialog and runs the script before it returns, so the script
 * has to be queued first. Inside the script the checks see the mesh while the dialog is still
 * open; after the call they see what OK or Cancel left behind. The fixture's mesh, document and
 * settings key are shared by the steps of one test.
 */
#include "model/meshes/mesh_quality_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cad/controls/do_modal.h"
#include "framework/core/registry.h"
#include "model/meshes/fe_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "platform/testing/temp_folder.h"

namespace {

using Dlg = CMeshQualityDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// The defaults dialog's two choices.
constexpr int kSaveCurrent = 1060;
constexpr int kRestoreProgram = 1061;

class CountingDocument : public plat::Document {
public:
    // Counts the calls and redraws nothing, so a test can tell exactly which dialog actions
    // refreshed the views.
    void UpdateAllViews(plat::Wnd*, long, plat::Object*) override { ++updates; }
    int updates = 0;
};

}  // namespace

namespace quality_dialog_test {
// What the dialog edits of a triangle mesh.
struct Limits {
    double ratio, low, high;
    int divisions;
    bool highlight;
    // Compares the doubles exactly. That works here because the expected numbers are the same
    // decimals that were set in code or typed into the dialog.
    friend bool operator==(const Limits&, const Limits&) = default;
};
}  // namespace quality_dialog_test

namespace {

using quality_dialog_test::Limits;

// Divisions and highlight go straight into the braces; the three limits start at 0 and are filled
// through the reference arguments of the getter.
Limits TriangleLimits(const QXMesh& mesh) {
    Limits l{0, 0, 0, mesh.GetQualityStatDivisions(), mesh.GetQualityHighlight()};
    mesh.GetTriangleQualityLimits(l.ratio, l.low, l.high);
    return l;
}

class MeshQualityDialogTest : public ::testing::Test {
protected:
    // Gives the mesh values that all differ from the program's defaults (10, 20, 120, 10
    // divisions, highlight on), so a test can tell a value that was kept from one that was reset.
    MeshQualityDialogTest() {
        model_mesh_test::AddLooseTriangle(mesh, {0, 0}, {1, 0}, {0, 1});
        mesh.SetTriangleQualityLimits(4.5, 15, 150);
        mesh.SetQualityStatDivisions(25);
        mesh.SetQualityHighlight(false);
    }

    std::string text(DialogDriver& d, int id) { return d.item(id)->GetWindowText(); }

    CFEMesh mesh;
    CountingDocument document;
    TempFolder folder{"mesh-quality-dialog"};
    // Members are built in the order declared: the store needs the folder's path, and the settings
    // key keeps a pointer to the store. Moving them would use a member before it is built.
    plat::RegistryStore store{folder.path()};
    CUserSettingsKey user{&store, "Software\\Orvexa\\Quarvel 6.0\\Model\\"};
    ScriptedDialogRunner runner;
};

TEST_F(MeshQualityDialogTest, OpensOnTheLimitsOfTheMeshesKind) {
    // Divisions and highlight are left alone on this mesh, so the dialog has to show the defaults
    // for them: 10 and checked.
    CFEMesh quads;
    model_mesh_test::AddQuadGrid(quads, {0, 0}, 1, 1);
    quads.SetQuadQualityLimits(3, 40, 140);
    for (CFEMesh* m : {&mesh, &quads}) {
        const bool triangles = m == &mesh;
        SCOPED_TRACE(triangles ? "triangles" : "quadrilaterals");
        // The lambda holds references to the loop's locals, which is fine because it runs within
        // the DefineMeshQuality call of the same pass.
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Define Mesh Quality");
            EXPECT_EQ(text(d, Dlg::IDC_SIDE_RATIO), triangles ? "4.5" : "3");
            EXPECT_EQ(text(d, Dlg::IDC_MIN_ANGLE), triangles ? "15" : "40");
            EXPECT_EQ(text(d, Dlg::IDC_MAX_ANGLE), triangles ? "150" : "140");
            EXPECT_EQ(text(d, Dlg::IDC_DIVISIONS), triangles ? "25" : "10");
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_HILIGHT), triangles ? 0 : 1);
            // The arrows move in whole degrees from 1 to 179; typed angles have a wider range,
            // from 1e-07 to 179.9999999.
            for (int spin : {Dlg::IDC_MIN_ANGLE_SPIN, Dlg::IDC_MAX_ANGLE_SPIN}) {
                int low = 0, high = 0;
                d.item(spin)->GetRange32(low, high);
                EXPECT_EQ(low, 1);
                EXPECT_EQ(high, 179);
            }
            // The window text is the raw markup, so the tags are part of the expected string.
            EXPECT_EQ(text(d, Dlg::IDC_RED_LABEL), "<color=red>Red</color>");
            EXPECT_EQ(text(d, Dlg::IDC_ORANGE_LABEL), "<color=orange>Orange</color>");
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(DefineMeshQuality(*m, &document, user), plat::IDCANCEL);
    }
    // Cancelling without having applied anything must neither change the limits nor switch the
    // quality display on.
    EXPECT_EQ(TriangleLimits(mesh), (Limits{4.5, 15, 150, 25, false}));
    EXPECT_FALSE(mesh.IsQualityShown());
}

// Follows one session through every way of applying. An apply takes all the fields at once, so the
// typed 12 divisions reach the mesh together with the spun angle: 30 typed plus one click gives
// 31.
TEST_F(MeshQualityDialogTest, ASpinClickAppliesAtOnceTypingWaitsForApplyOrOk) {
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.type(Dlg::IDC_MIN_ANGLE, "30");
        d.type(Dlg::IDC_DIVISIONS, "12");
        EXPECT_EQ(TriangleLimits(mesh), (Limits{4.5, 15, 150, 25, false}));
        EXPECT_EQ(document.updates, 0);
        // The spin counts on from what was typed and applies everything shown.
        d.spin(Dlg::IDC_MIN_ANGLE_SPIN, 1);
        EXPECT_EQ(text(d, Dlg::IDC_MIN_ANGLE), "31");
        EXPECT_EQ(TriangleLimits(mesh), (Limits{4.5, 31, 150, 12, false}));
        EXPECT_TRUE(mesh.IsQualityShown());
        EXPECT_EQ(document.updates, 1);
        d.spin(Dlg::IDC_MAX_ANGLE_SPIN, -1);
        EXPECT_EQ(TriangleLimits(mesh), (Limits{4.5, 31, 149, 12, false}));
        // Typing after the click waits again.
        d.type(Dlg::IDC_MAX_ANGLE, "130");
        EXPECT_EQ(TriangleLimits(mesh).high, 149);
        d.click(Dlg::IDC_APPLY);
        EXPECT_EQ(TriangleLimits(mesh).high, 130);
        // The highlight box applies when clicked.
        d.type(Dlg::IDC_SIDE_RATIO, "6");
        d.click(Dlg::IDC_HILIGHT);
        EXPECT_EQ(TriangleLimits(mesh), (Limits{6, 31, 130, 12, true}));
        // Two spin clicks, Apply and the highlight box make four updates; typing adds none.
        EXPECT_EQ(document.updates, 4);
        d.type(Dlg::IDC_SIDE_RATIO, "7.25");
        d.click(plat::IDOK);
    });
    // Runs before the script, which waits for the call below. With the display off at the start,
    // the check after the first spin click shows that applying turns it on.
    mesh.SetShowQuality(false);
    EXPECT_EQ(DefineMeshQuality(mesh, &document, user), plat::IDOK);
    EXPECT_EQ(TriangleLimits(mesh), (Limits{7.25, 31, 130, 12, true}));
    EXPECT_TRUE(mesh.IsQualityShown());
    // OK applies the typed 7.25 and brings the fifth update.
    EXPECT_EQ(document.updates, 5);
}

// The highlight click applies the three typed values as well, so Cancel has five settings to put
// back. The two updates are that click's and the one that follows the restoring.
TEST_F(MeshQualityDialogTest, CancelAfterApplyPutsBackWhatTheMeshHad) {
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.type(Dlg::IDC_SIDE_RATIO, "2");
        d.type(Dlg::IDC_MIN_ANGLE, "5");
        d.type(Dlg::IDC_DIVISIONS, "3");
        d.click(Dlg::IDC_HILIGHT);
        EXPECT_EQ(TriangleLimits(mesh), (Limits{2, 5, 150, 3, true}));
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(DefineMeshQuality(mesh, &document, user), plat::IDCANCEL);
    EXPECT_EQ(TriangleLimits(mesh), (Limits{4.5, 15, 150, 25, false}));
    EXPECT_EQ(document.updates, 2);
}

// Two scripts are queued for each case, in the order the dialogs open. The click on IDC_DEFAULTS
// runs the second script to its end before it returns, so the checks after it already see the
// outcome of the choice.
TEST_F(MeshQualityDialogTest, DefaultsRestoresTheProgramsOrKeepsTheShownAsTheUsers) {
    struct Case {
        const char* name;
        int choice;
        Limits mesh_after;
        std::string ratio_shown;
    };
    const Case cases[] = {
        {"restore the program's", kRestoreProgram, {10, 20, 120, 10, true}, "10"},
        {"save the current", kSaveCurrent, {8, 15, 150, 25, false}, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mesh for each case, since the one before has been changed; the stored defaults do
        // carry over from case to case.
        CFEMesh m;
        model_mesh_test::AddLooseTriangle(m, {0, 0}, {1, 0}, {0, 1});
        m.SetTriangleQualityLimits(4.5, 15, 150);
        m.SetQualityStatDivisions(25);
        m.SetQualityHighlight(false);
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            d.type(Dlg::IDC_SIDE_RATIO, "8");
            d.click(Dlg::IDC_DEFAULTS);
            EXPECT_EQ(TriangleLimits(m), c.mesh_after);
            EXPECT_EQ(text(d, Dlg::IDC_SIDE_RATIO), c.ratio_shown);
            EXPECT_TRUE(m.IsQualityShown());
            d.click(plat::IDOK);
        });
        runner.expect(CDoModal::IDD_DEFAULTS, [&](DialogDriver& d) {
            d.click(c.choice);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(DefineMeshQuality(m, &document, user), plat::IDOK);
        EXPECT_EQ(TriangleLimits(m), c.mesh_after);
        // What the mesh then held became the user's defaults.
        CFEMesh fresh;
        // False reads the stored defaults into the mesh. An empty mesh counts as a triangle mesh
        // here, so they arrive as its triangle limits.
        ASSERT_TRUE(ExchangeMeshQualityDefaults(false, fresh, user));
        EXPECT_EQ(TriangleLimits(fresh), c.mesh_after);
    }
    // A cancelled defaults dialog changes nothing.
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.type(Dlg::IDC_SIDE_RATIO, "9");
        d.click(Dlg::IDC_DEFAULTS);
        // The typed 9 has not reached the mesh either: opening the defaults dialog does not apply
        // the fields by itself.
        EXPECT_EQ(TriangleLimits(mesh).ratio, 4.5);
        d.click(plat::IDCANCEL);
    });
    runner.expect(CDoModal::IDD_DEFAULTS, [](DialogDriver& d) { d.click(plat::IDCANCEL); });
    EXPECT_EQ(DefineMeshQuality(mesh, &document, user), plat::IDCANCEL);
    // Shows that both dialogs of each pass really opened; a script left waiting would mean its
    // checks never ran.
    EXPECT_EQ(runner.pending_scripts(), 0u);
}

// The bad values lie just outside the limits, such as 0.99 for a ratio that starts at 1. Apply and
// OK each run the exchange, so each case gives two message boxes, and the first one is compared.
TEST_F(MeshQualityDialogTest, AValueOutOfItsRangeStopsTheExchangeWithTheRangeMessage) {
    const std::string ratio_range = plat::format_prompt(plat::AFX_IDP_PARSE_REAL_RANGE, "1", "100000000");
    const std::string angle_range = plat::format_prompt(plat::AFX_IDP_PARSE_REAL_RANGE, "1e-07", "179.9999999");
    const std::string divisions_range = plat::format_prompt(plat::AFX_IDP_PARSE_INT_RANGE, "2", "1000000");
    struct Case {
        int id;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {Dlg::IDC_SIDE_RATIO, "0.99", ratio_range},
        {Dlg::IDC_MIN_ANGLE, "0", angle_range},
        {Dlg::IDC_MAX_ANGLE, "180", angle_range},
        {Dlg::IDC_DIVISIONS, "1", divisions_range},
        // Text that is no number names its field by the caption beside it.
        {Dlg::IDC_MIN_ANGLE, "inf", "\"Minimum interior angle <\" needs a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MessageBoxRecorder boxes;
        // The document is shared by the cases, so the count starts again at 0.
        document.updates = 0;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            d.type(c.id, c.text);
            d.click(Dlg::IDC_APPLY);
            // The focus moves to the field that was refused, ready for correction.
            EXPECT_EQ(d.dialog().GetFocus(), d.item(c.id));
            d.click(plat::IDOK);
            // A refused OK must leave the dialog open; the Cancel after it is what ends the
            // script.
            EXPECT_FALSE(d.dialog().ended());
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(DefineMeshQuality(mesh, &document, user), plat::IDCANCEL);
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(TriangleLimits(mesh), (Limits{4.5, 15, 150, 25, false}));
        EXPECT_FALSE(mesh.IsQualityShown());
        EXPECT_EQ(document.updates, 1);  // the one after the dialog
    }
}

}  // namespace
