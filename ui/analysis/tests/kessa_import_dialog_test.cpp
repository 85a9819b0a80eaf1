#include "ui/analysis/kessa_import_dialog.h"

#include <gtest/gtest.h>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CKessaImportDialog;
using Options = CAnalysisDialogs::KessaImportOptions;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

bool checked(DialogDriver& d, int id) { return d.dialog().IsDlgButtonChecked(id) == plat::BST_CHECKED; }
bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }

Options offered(bool groundwater_mesh) {
    Options o;
    o.groundwater_mesh_available = o.import_groundwater_mesh = groundwater_mesh;
    return o;
}

// Its texts, as the import opens it for a model without a groundwater mesh.
TEST(KessaImportDialog, WithoutGroundwaterMeshOffersAGeneratedMesh) {
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Kessa Import Options");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_ADD_MIDSIDE_NODES), "Add Midside Nodes ");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_IMPORT_GROUNDWATER_MESH), "Import &Groundwater Mesh");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_GENERATE_MESH), "Automatically Generate &Mesh");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_BOUNDARY_CONDITIONS), "Automatically Generate &Boundary Conditions");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_STRENGTH_REDUCTION), "&Turn on Strength Reduction Analysis");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_ELEMENT_COUNT_LABEL),
                  "Approximate Number of 6 Noded Triangular Elements in Mesh:");
        for (const int id : {Dlg::IDC_IMPORT_GROUNDWATER_MESH, Dlg::IDC_ADD_MIDSIDE_NODES})
            EXPECT_FALSE(enabled(d, id)) << id;
        for (const int id : {Dlg::IDC_GENERATE_MESH, Dlg::IDC_STRENGTH_REDUCTION, Dlg::IDC_BOUNDARY_CONDITIONS})
            EXPECT_TRUE(checked(d, id)) << id;
        EXPECT_TRUE(enabled(d, Dlg::IDC_ELEMENT_COUNT));
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_ELEMENT_COUNT), "800");
        d.type(Dlg::IDC_ELEMENT_COUNT, "1200");
        d.click(Dlg::IDC_STRENGTH_REDUCTION);
        d.click(plat::IDOK);
    });
    Options o = offered(false);
    ASSERT_TRUE(RunKessaImportDialog(o, nullptr));
    EXPECT_EQ(o.element_count, 1200);
    EXPECT_FALSE(o.strength_reduction);
    EXPECT_TRUE(o.generate_mesh);
    EXPECT_EQ(runner.pending_scripts(), 0u);
}

// With a groundwater mesh beside the model the two meshes exclude each
// other, whichever box is checked last; the mesh box alone enables the
// element number and the boundary conditions.
TEST(KessaImportDialog, GroundwaterMeshAndGeneratedMeshExcludeEachOther) {
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        EXPECT_TRUE(checked(d, Dlg::IDC_IMPORT_GROUNDWATER_MESH));
        EXPECT_TRUE(enabled(d, Dlg::IDC_ADD_MIDSIDE_NODES));
        EXPECT_FALSE(checked(d, Dlg::IDC_GENERATE_MESH));
        for (const int id : {Dlg::IDC_ELEMENT_COUNT, Dlg::IDC_ELEMENT_COUNT_LABEL, Dlg::IDC_BOUNDARY_CONDITIONS})
            EXPECT_FALSE(enabled(d, id)) << id;
        d.click(Dlg::IDC_GENERATE_MESH);
        EXPECT_FALSE(checked(d, Dlg::IDC_IMPORT_GROUNDWATER_MESH));
        for (const int id : {Dlg::IDC_ELEMENT_COUNT, Dlg::IDC_ELEMENT_COUNT_LABEL, Dlg::IDC_BOUNDARY_CONDITIONS})
            EXPECT_TRUE(enabled(d, id)) << id;
        d.click(Dlg::IDC_IMPORT_GROUNDWATER_MESH);
        EXPECT_FALSE(checked(d, Dlg::IDC_GENERATE_MESH));
        EXPECT_FALSE(enabled(d, Dlg::IDC_ELEMENT_COUNT));
        d.click(plat::IDOK);
    });
    Options o = offered(true);
    ASSERT_TRUE(RunKessaImportDialog(o, nullptr));
    EXPECT_TRUE(o.import_groundwater_mesh);
    EXPECT_FALSE(o.generate_mesh);
}

// Unchecking the mesh disables what belongs to it; Cancel gives false and
// leaves the choices as they were.
TEST(KessaImportDialog, UncheckingTheMeshDisablesItsControls) {
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        d.click(Dlg::IDC_GENERATE_MESH);
        for (const int id : {Dlg::IDC_ELEMENT_COUNT, Dlg::IDC_ELEMENT_COUNT_LABEL, Dlg::IDC_BOUNDARY_CONDITIONS})
            EXPECT_FALSE(enabled(d, id)) << id;
        d.click(plat::IDCANCEL);
    });
    Options o = offered(false);
    EXPECT_FALSE(RunKessaImportDialog(o, nullptr));
    EXPECT_TRUE(o.generate_mesh);
}

// The element number must be a whole number from 1 to ten million: a
// refused one keeps the dialog open with the library's message.
TEST(KessaImportDialog, RefusesElementNumbersOutsideTheRange) {
    struct Case {
        const char* text;
        bool accepted;
    };
    for (const Case c : {Case{"0", false}, Case{"10000001", false}, Case{"2.5", false}, Case{"1", true},
                         Case{"10000000", true}}) {
        SCOPED_TRACE(c.text);
        MessageBoxRecorder boxes;
        ScriptedDialogRunner runner;
        bool closed = false;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            d.type(Dlg::IDC_ELEMENT_COUNT, c.text);
            d.click(plat::IDOK);
            closed = c.accepted;
            if (!c.accepted) d.click(plat::IDCANCEL);
        });
        Options o = offered(false);
        EXPECT_EQ(RunKessaImportDialog(o, nullptr), c.accepted);
        EXPECT_EQ(boxes.boxes().size(), c.accepted ? 0u : 1u);
        if (closed) EXPECT_EQ(o.element_count, std::stoi(c.text));
    }
}

}  // namespace
