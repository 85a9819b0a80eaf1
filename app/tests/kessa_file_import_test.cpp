// A Kessa slope file opened through the program as main() composes it,
// with the import options scripted: what the model becomes, the warning it
// ends with, and the one step it is committed as.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/quarvel_doc.h"
#include "app/tests/model_doc_fixture.h"
#include "framework/core/units.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/kessa_import_dialog.h"
#include "ui/analysis/load_split_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

constexpr int kOptionsDialog = 10062;
constexpr int kLoadsExistDialog = 10067;
constexpr int kKeepMesh = CLoadsExistDialog::IDC_KEEP_MESH;
// The closing warning of the slope: its third material's strength model.
const std::string kSlopeWarning =
    "Warning, Kessa model contains functionality\nnot found in Quarvel.\n\nKessa file uses the following\n"
    "material models not found in Quarvel:\n    Anisotropic Strength\n";
// What its import without a mesh says waits for one.
const std::string kWaitingForAMesh =
    "\nThe model was imported without a mesh. Once it is meshed:\n"
    "    restrain the exterior below the ground surface\n    add a nodal force of 0, -50 at (38, 10)\n";

class KessaFileImportTest : public ModelDocFixture {
protected:
    KessaFileImportTest() : ModelDocFixture("kessa-file-import") {
        fs::create_directories(models);
        fs::copy_file(fs::path(QUARVEL_SOURCE_DIR) / "io/exchange/tests/data/slope.kes", models / "slope.kes");
    }
    CQuarvelDoc* open(const fs::path& path) {
        return dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(path.string()));
    }

    // The slope as a finite-element groundwater model, its mesh file
    // beside it cut after the given number of lines (0: whole); its folder.
    fs::path groundwater_slope(int kept_mesh_lines = 0,
                               const std::function<std::string(const std::string&)>& damage = nullptr) {
        const fs::path fe = models / "fe";
        fs::create_directories(fe);
        std::ifstream in(models / "slope.kes");
        std::ostringstream text;
        for (std::string line; std::getline(in, line);) text << (line == "water: hu" ? "water: groundwater" : line) << "\n";
        std::ofstream(fe / "slope.kes") << text.str();
        std::ifstream mesh(fs::path(QUARVEL_SOURCE_DIR) / "io/exchange/tests/data/slope.kgw");
        std::string kept;
        int n = 0;
        for (std::string line; std::getline(mesh, line) && (kept_mesh_lines == 0 || n < kept_mesh_lines); ++n)
            kept += line + "\n";
        std::ofstream(fe / "slope.kgw") << (damage ? damage(kept) : kept);
        return fe;
    }

    const fs::path models = folder / "models";
};

TEST_F(KessaFileImportTest, TheSlopeBecomesAMeshedModel) {
    start();
    ScriptedDialogRunner runner;
    runner.expect(kOptionsDialog, [](DialogDriver& d) { d.click(plat::IDOK); });
    CQuarvelDoc* d = open(models / "slope.kes");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(runner.pending_scripts(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{kSlopeWarning});
    EXPECT_EQ(d->GetTitle(), "slope.fez");
    EXPECT_TRUE(d->IsModified());
    ASSERT_EQ(d->get_undo_manager().entry_count(), 1);
    EXPECT_EQ(d->get_undo_manager().entry(0).action_name, "Open Document");
    EXPECT_EQ(d->get_units().get_system(), kUnitsMetricKPa);

    const CProjectSettings& settings = *d->GetSettings();
    EXPECT_EQ(settings.analysis().GetTitle(), "Toe slope");
    EXPECT_TRUE(settings.analysis().IsStrengthReduction());
    double h = 0.0, v = 0.0;
    settings.loading().GetSeismicCoefficients(h, v);
    EXPECT_EQ(h, -0.1);

    // The exterior with the water table's crossing of the slope and the
    // load ends as vertices; the two material boundaries.
    const auto external = all<CBound_External>(*d, kTypeExternal);
    ASSERT_EQ(external.size(), 1u);
    EXPECT_EQ(external[0]->get_vertex_count(), 14);
    EXPECT_EQ(all<CPolyLine>(*d, kTypeMaterial).size(), 2u);

    const CModelData& data = settings.model_data();
    EXPECT_EQ(data.materials[0].name, "Topsoil");
    EXPECT_EQ(data.materials[0].tensile_strength, 10);
    EXPECT_EQ(data.materials[0].GetStagePiezoNumber(0), 1);
    EXPECT_EQ(data.materials[1].GetStagePiezoNumber(0), 2);
    EXPECT_EQ(data.materials[2].peak_friction, 25);
    EXPECT_EQ(data.materials[2].unit_weight, 21);

    // Four bolts of the types' records and one structural interface.
    std::multiset<int> properties;
    for (const CSupport_Bolts* bolt : all<CSupport_Bolts>(*d, kTypeBolt)) properties.insert(bolt->GetPropertyIndex());
    EXPECT_EQ(properties, (std::multiset<int>{0, 1, 2, 4}));
    EXPECT_EQ(data.bolts[0].bolt_type, kBoltEndAnchored);
    EXPECT_EQ(data.bolts[1].bolt_type, kBoltTieback);
    EXPECT_EQ(data.bolts[1].tensile_capacity, 150);
    EXPECT_EQ(data.bolts[1].bond_length_percentage, 62);
    EXPECT_EQ(data.bolts[2].bolt_type, kBoltFullyBonded);
    EXPECT_EQ(data.bolts[2].residual_fully_bonded, 90);
    EXPECT_EQ(data.bolts[4].bond_length, 6);
    EXPECT_EQ(data.joints[3].slip_criterion, CJointProperties::kMohrCoulomb);
    const auto interfaces = all<CEnt_StructuralInterface>(*d, kTypeStructuralInterface);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0]->GetEndCondition(), 1);

    // The distributed load and the water ponding at the toe, on two
    // segments; both piezometric lines stay for the Hu method.
    EXPECT_EQ(all<CEntity>(*d, kTypeTractionGroup).size(), 3u);
    EXPECT_EQ(all<CPiezometricLineEntity>(*d, kTypePiezometricLine).size(), 2u);

    // The mesh: the point load on its node; the ground surface free, the
    // rest of the exterior restrained.
    CStageMesh* mesh = d->GetStageMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->GetElementCount(), 400);
    const int loaded = mesh->FindNodeAt(38, 10, 4, -1.0);
    ASSERT_GT(loaded, 3);
    double fx = 1.0, fy = 0.0;
    ASSERT_TRUE(mesh->GetNodalForce(loaded, 0, fx, fy));
    EXPECT_EQ(fx, 0.0);
    EXPECT_EQ(fy, -50.0);
    std::set<int> surface, base;
    for (int i = 4; i < mesh->GetNodeCount(); ++i) {
        const CMeshNode* node = mesh->GetNode(i);
        if (node->y() == 0.0) base.insert(node->GetRestraintType());
        if (node->y() == 10.0 && node->x() > 25.0 && node->x() < 40.0) surface.insert(node->GetRestraintType());
    }
    EXPECT_EQ(surface, std::set<int>{0});
    EXPECT_EQ(base, std::set<int>{3});
    d->SetModifiedFlag(false);
}

// Without "Automatically Generate Mesh" the slope comes in all the same:
// the distributed load and the ponded water lie on its boundaries ready for
// a mesh, and the closing message gives the warning and says what waits.
TEST_F(KessaFileImportTest, WithoutAMeshTheLoadsAndThePondedWaterComeInAndTheRestIsSaid) {
    start();
    ScriptedDialogRunner runner;
    runner.expect(kOptionsDialog, [](DialogDriver& d) {
        ASSERT_EQ(d.dialog().IsDlgButtonChecked(CKessaImportDialog::IDC_GENERATE_MESH), plat::BST_CHECKED);
        d.click(CKessaImportDialog::IDC_GENERATE_MESH);
        d.click(plat::IDOK);
    });
    CQuarvelDoc* d = open(models / "slope.kes");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(runner.pending_scripts(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{kSlopeWarning + kWaitingForAMesh});
    EXPECT_TRUE(!d->GetStageMesh() || d->GetStageMesh()->GetElementCount() == 0);
    EXPECT_EQ(all<CEntity>(*d, kTypeTractionGroup).size(), 3u);
    // The load ends and the water's crossing are vertices, as with a mesh.
    const auto external = all<CBound_External>(*d, kTypeExternal);
    ASSERT_EQ(external.size(), 1u);
    EXPECT_EQ(external[0]->get_vertex_count(), 14);
    ASSERT_EQ(d->get_undo_manager().entry_count(), 1);

    // Meshed afterwards, the loads are on the mesh.
    ASSERT_TRUE(d->Discretize());
    ASSERT_TRUE(d->CreateMesh());
    ASSERT_NE(d->GetStageMesh(), nullptr);
    EXPECT_EQ(all<CEntity>(*d, kTypeTractionGroup).size(), 3u);
    EXPECT_TRUE(d->GetStageMesh()->HasEdgeLoads());
    d->SetModifiedFlag(false);
}

// A finite-element groundwater slope with its mesh file beside it: its
// loads would cost the mesh read, so the import asks; keeping the mesh adds
// no load vertex, re-meshing adds them and meshes afresh.
TEST_F(KessaFileImportTest, LoadsOnAGroundwaterMeshAskFirst) {
    start();
    const fs::path fe = groundwater_slope();
    struct Case {
        const char* name;
        bool keep_mesh;
        int vertices;
        int groups;  // the ponded water's, and the distributed load's when added
        int elements;
    };
    for (const Case c : {Case{"keep the mesh", true, 10, 1, 8}, Case{"re-mesh", false, 13, 2, 0}}) {
        SCOPED_TRACE(c.name);
        ScriptedDialogRunner runner;
        runner.expect(kOptionsDialog, [](DialogDriver& d) {
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(16705), plat::BST_CHECKED) << "the groundwater mesh is offered";
            d.click(plat::IDOK);
        });
        runner.expect(kLoadsExistDialog, [&c](DialogDriver& d) {
            if (c.keep_mesh) d.click(kKeepMesh);
            d.click(plat::IDOK);
        });
        CQuarvelDoc* d = open(fe / "slope.kes");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        box_texts();
        EXPECT_EQ(d->GetSettings()->groundwater().method, CGroundwaterSettings::kFiniteElement);
        const auto external = all<CBound_External>(*d, kTypeExternal);
        ASSERT_EQ(external.size(), 1u);
        EXPECT_EQ(external[0]->get_vertex_count(), c.vertices);
        EXPECT_EQ(all<CEntity>(*d, kTypeTractionGroup).size(), std::size_t(c.groups));
        EXPECT_TRUE(all<CEntity>(*d, kTypePiezometricLine).empty());
        ASSERT_NE(d->GetStageMesh(), nullptr);
        if (c.elements) EXPECT_EQ(d->GetStageMesh()->GetElementCount(), c.elements);
        else EXPECT_GT(d->GetStageMesh()->GetElementCount(), 100);
        d->SetModifiedFlag(false);
        d->OnCloseDocument();
    }
}

// A groundwater mesh file cut short, or whose first element line is
// damaged, is refused with the reader's message naming the file and the
// line: no mesh of nodes without elements is taken. The rest of the model
// is taken without a mesh, and the closing message says what waits.
TEST_F(KessaFileImportTest, ADamagedGroundwaterMeshLeavesTheRestStanding) {
    start();
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
        std::string said;
    };
    const auto replaced = [](const char* from, const char* to) {
        return [from, to](const std::string& text) {
            std::string out = text;
            out.replace(out.find(from), std::string(from).size(), to);
            return out;
        };
    };
    const std::string failed = "Could not read \"slope.kgw\" file:\n\nFailed at \"groundwaters:\" header";
    const Case cases[] = {
        {"cut after its element heading",
         [](const std::string& text) { return text.substr(0, text.find("groundwaters:\n") + 14); }, failed},
        {"\"nodes;\" in its first element line", replaced("1 type: cst_elementw nodes:", "1 type: cst_elementw nodes;"),
         failed + "\n\nLine 17 is not an element line; a blank line ends the section."},
        {"no element line", replaced("1 type: cst_elementw", "\n1 type: cst_elementw"),
         "Could not read \"slope.kgw\" file:\n\nThe file's \"groundwaters:\" section holds no element."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path fe = groundwater_slope(0, c.damage);
        ScriptedDialogRunner runner;
        runner.expect(kOptionsDialog, [](DialogDriver& d) { d.click(plat::IDOK); });
        CQuarvelDoc* d = open(fe / "slope.kes");
        ASSERT_NE(d, nullptr);
        const std::vector<std::string> texts = box_texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], c.said);
        EXPECT_NE(texts[1].find(kWaitingForAMesh), std::string::npos) << texts[1];
        const auto external = all<CBound_External>(*d, kTypeExternal);
        ASSERT_EQ(external.size(), 1u);
        // Without a mesh read the loads' ends become vertices unasked.
        EXPECT_EQ(external[0]->get_vertex_count(), 13);
        EXPECT_EQ(d->GetSettings()->model_data().materials[0].name, "Topsoil");
        EXPECT_TRUE(!d->GetStageMesh() || d->GetStageMesh()->GetElementCount() == 0);
        // The distributed load and the ponded water wait on the boundaries.
        EXPECT_EQ(all<CEntity>(*d, kTypeTractionGroup).size(), 2u);
        d->SetModifiedFlag(false);
        d->OnCloseDocument();
    }
}

// A file whose exterior never closes is refused with the exterior message,
// and no half-filled document stays open.
TEST_F(KessaFileImportTest, AnOpenExteriorOpensNothing) {
    start();
    // The exterior's item cut to its first row.
    std::ifstream in(models / "slope.kes");
    std::ostringstream text;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("0 ", 0) != 0) text << line << "\n";
        else if (line == "0 0 0,0 0 0 1") text << "0 1 0,0 0 0 1\n";
    std::ofstream(models / "open.kes") << text.str();
    ScriptedDialogRunner runner;
    runner.expect(kOptionsDialog, [](DialogDriver& d) { d.click(plat::IDOK); });
    EXPECT_EQ(open(models / "open.kes"), nullptr);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Error - Kessa file does not contain\nan exterior boundary. "
                                                    "File will not\nbe loaded."});
    EXPECT_EQ(documents(), 1);
    EXPECT_TRUE(all<CBound_External>(doc(), kTypeExternal).empty());
}

}  // namespace
