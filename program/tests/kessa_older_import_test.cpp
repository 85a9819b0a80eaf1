// The older Kessa formats opened through the program as main() composes it,
// the import options scripted: the boundaries, materials, loads and mesh
// each file gives, and a file that cannot be read saying why.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "framework/core/units.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

constexpr int kOptionsDialog = 10062;

class KessaOlderImportTest : public ModelDocFixture {
protected:
    KessaOlderImportTest() : ModelDocFixture("kessa-older-import") {
        fs::create_directories(models);
        for (const char* name : {"plain.ked", "section.kep", "slope.ipt"})
            fs::copy_file(fs::path(QUARVEL_SOURCE_DIR) / "exchange/tests/data" / name, models / name);
    }
    CQuarvelDoc* open(const fs::path& path) {
        ScriptedDialogRunner runner;
        runner.expect(kOptionsDialog, [](DialogDriver& d) { d.click(plat::IDOK); });
        auto* d = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(path.string()));
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return d;
    }
    int material_at(CQuarvelDoc& d, double x, double y) {
        std::vector<int> materials(kStageCount);
        return d.GetMaterialMesh() && d.GetMaterialMesh()->GetMaterialsAtPoint(x, y, materials.data()) ? materials[0]
                                                                                                       : -1;
    }

    const fs::path models = folder / "models";
};

// Each format's fixture: the exterior (the cells' outline of the plain file
// with the load ends on its surface, the section file's first and last
// lines, the slope input's surface over a bottom 40 below its lowest
// point), the material boundaries, the materials and their regions, the
// loads, the mesh, all in the one step of the opening.
TEST_F(KessaOlderImportTest, EachFormatBecomesAMeshedModel) {
    start();
    struct Region {
        double x, y;
        int material;
    };
    struct Case {
        const char* file;
        int external_vertices;
        int material_boundaries;
        int traction_groups;
        int bolts;
        std::vector<std::string> names;
        std::vector<double> unit_weights;
        std::vector<Region> regions;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"plain.ked", 10, 2, 1, 0, {"Sand", "Clay", "Reinforced1"}, {18, 20, 22.5}, {{5, 2, 1}, {15, 2, 2}, {25, 2, 3}}, 0},
        {"section.kep", 7, 1, 0, 1, {"Sand", "Clay"}, {18, 20}, {{10, 7, 1}, {5, 2, 2}, {15, 2, 2}}, 1},
        {"slope.ipt", 10, 2, 1, 0, {"Material 1", "Material 2"}, {18, 20}, {{5, 0, 1}, {15, -30, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CQuarvelDoc* d = open(models / c.file);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(box_texts().size(), c.boxes);
        EXPECT_EQ(d->GetTitle(), fs::path(c.file).stem().string() + ".fez");
        ASSERT_EQ(d->get_undo_manager().entry_count(), 1);
        EXPECT_EQ(d->get_undo_manager().entry(0).action_name, "Open Document");
        EXPECT_EQ(d->get_units().get_system(), kUnitsMetricKPa);
        const auto external = all<CBound_External>(*d, kTypeExternal);
        ASSERT_EQ(external.size(), 1u);
        EXPECT_EQ(external[0]->get_vertex_count(), c.external_vertices);
        EXPECT_EQ(all<CPolyLine>(*d, kTypeMaterial).size(), std::size_t(c.material_boundaries));
        EXPECT_EQ(all<CEntity>(*d, kTypeTractionGroup).size(), std::size_t(c.traction_groups));
        EXPECT_EQ(all<CEntity>(*d, kTypeBolt).size(), std::size_t(c.bolts));
        const CModelData& data = d->GetSettings()->model_data();
        for (std::size_t m = 0; m < c.names.size(); ++m) {
            EXPECT_EQ(data.materials[m].name, c.names[m]);
            EXPECT_EQ(data.materials[m].unit_weight, c.unit_weights[m]);
        }
        ASSERT_NE(d->GetStageMesh(), nullptr);
        EXPECT_GT(d->GetStageMesh()->GetElementCount(), 400);
        for (const Region& r : c.regions) EXPECT_EQ(material_at(*d, r.x, r.y), r.material) << r.x << ", " << r.y;
        d->SetModifiedFlag(false);
        d->OnCloseDocument();
    }
}

// The section file's point load, downwards, lands on the crest's node.
TEST_F(KessaOlderImportTest, TheSectionFilesPointLoadIsANodalForce) {
    start();
    CQuarvelDoc* d = open(models / "section.kep");
    ASSERT_NE(d, nullptr);
    box_texts();
    CStageMesh* mesh = d->GetStageMesh();
    ASSERT_NE(mesh, nullptr);
    const int node = mesh->FindNodeAt(10, 10, 4, -1.0);
    ASSERT_GT(node, 3);
    double fx = 1.0, fy = 0.0;
    ASSERT_TRUE(mesh->GetNodalForce(node, 0, fx, fy));
    EXPECT_NEAR(fx, 0.0, 1e-9);
    EXPECT_NEAR(fy, -50.0, 1e-9);
    d->SetModifiedFlag(false);
}

// A file the reader refuses opens nothing and says why, once.
TEST_F(KessaOlderImportTest, AFileThatCannotBeReadSaysWhy) {
    start();
    struct Case {
        const char* file;
        std::string text;
        std::string reason;
    } cases[] = {
        {"undefined.kep", "ANALYSIS\n1 2 0 9.81 0 0\nLINE       001\n1 1\n4\n", "line 5: point 4 is not defined"},
        {"aniso.ipt", "PROFIL  m\ntitle\n1 1\n0 10 20 10 1\nANISO\n", "line 5: ANISO sections are not supported"},
        {"short.ked", "1.0\ntitle\n0 0 0\n", "line 3: expected 17 or 11 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(models / c.file) << c.text;
        ScriptedDialogRunner runner;
        runner.expect(kOptionsDialog, [](DialogDriver& d) { d.click(plat::IDOK); });
        EXPECT_EQ(app->OpenDocumentFile((models / c.file).string()), nullptr);
        EXPECT_EQ(box_texts(), std::vector<std::string>{"Could not read the Kessa file \"" + (models / c.file).string() +
                                                        "\":\n\n" + c.reason});
        EXPECT_EQ(documents(), 1);
    }
}

}  // namespace
