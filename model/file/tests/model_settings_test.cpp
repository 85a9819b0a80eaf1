/*
 * Runs one project from its settings to a finished copy in a single test. The settings object is
 * filled with stages, gravity loading and mesh choices, two boundaries join it in the entity
 * manager, and a mesh is generated from those choices. The settings are then looked up through the
 * manager, given materials and joints from a properties file and copied. Later steps work on what
 * earlier ones left, so the steps they depend on use ASSERT and stop the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "model/file/properties_file.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A model where real ones sit.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

// The reference is taken before release(), which leaves the pointer null and ends its ownership;
// from then on the entity is reached through the manager or the returned reference.
CQuarvelMeshablePoly& AddBoundary(GKT_EntityManager& manager, std::unique_ptr<CQuarvelMeshablePoly> boundary,
                                  const CPointList& vertices) {
    boundary->set_vertex_list(vertices);
    CQuarvelMeshablePoly& b = *boundary;
    manager.add_entity(boundary.release(), false);
    return b;
}

}  // namespace

// The first link of the chain from a model's settings to its file: settings
// set, a model meshed through them, the settings found again, properties
// imported and the whole copied.
TEST(ModelSettings, SetMeshedFoundImportedAndCopied) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    auto* settings = new CProjectSettings;
    manager.add_entity(settings, false);

    CAnalysisSettings& analysis = settings->analysis();
    analysis.SetNumStages(3);
    analysis.SetStageNames({"Excavate", "Support", "Surcharge"});
    CLoadingSettings& loading = settings->loading();
    loading.field_stress_type = CLoadingSettings::kGravityFieldStress;
    // Level with the top edge of the external boundary added below.
    loading.gravity.ground_elevation = kY0 + 60;
    loading.gravity.unit_weight = 0.025;
    loading.gravity.ratio_in_plane = 0.5;
    loading.SetLoadSplit(true);
    // Factors 0.5, 0.35 and 0.2 for stages 0 to 2; together they make the 1.05 expected below.
    for (int stage = 0; stage < 3; ++stage) loading.SetLoadSplitFactor(stage, 0.5 - 0.15 * stage);
    settings->model_data().mesh_type = kSettingsMeshGraded;
    settings->model_data().element_type = kSettingsElementT6;

    AddBoundary(manager, std::make_unique<CBound_External>(),
                {{kX0, kY0}, {kX0 + 100, kY0}, {kX0 + 100, kY0 + 60}, {kX0, kY0 + 60}});
    // Twenty-four corners 15 degrees apart on a radius of 6; k stops at 23 because k = 24 would
    // repeat the first corner.
    CPointList circle;
    for (int k = 0; k < 24; ++k)
        circle.append({kX0 + 50 + 6 * std::cos(2 * kPi * k / 24), kY0 + 30 + 6 * std::sin(2 * kPi * k / 24)});
    AddBoundary(manager, std::make_unique<CBound_Excavation>(), circle);

    // Discretized and meshed as the settings ask: six-noded triangles.
    std::string message;
    ASSERT_TRUE(ValidateBoundaries(manager, settings, true, message)) << message;
    CEnt_Discretization entity(&manager);
    CEnt_Discretization store(&manager);
    ASSERT_TRUE(Discretize(manager, entity, store, settings->model_data(), message)) << message;
    QXMesh mesh;
    AddBoundariesToMesh(manager, mesh, true);
    CMeshGenerationOptions options;
    ASSERT_TRUE(
        MeshOptionsFromSettings(settings->model_data().mesh_type, settings->model_data().element_type, options));
    ASSERT_TRUE(mesh.GenerateMesh(options.mesh_type, options.quadrilateral, settings->model_data().expansion_factor,
                                  options.midside))
        << mesh.GetErrorText();
    EXPECT_EQ(mesh.GetElementType(), kMeshElementT6);
    int elements = 0;
    const CMeshElement* first = mesh.GetFirstElement();
    // The elements form a ring, so the walk ends when the next one is the first again; a null
    // first element gives no turn at all.
    for (const CMeshElement* e = first; e; e = e->next == first ? nullptr : e->next) {
        if (e->outside) continue;
        ++elements;
        // Node numbers start at kFirstMeshNode, so a smaller one would mean a side without its
        // middle node.
        for (int m : e->midsides) ASSERT_GE(m, kFirstMeshNode);
    }
    EXPECT_GT(elements, 100);

    // Found again through the manager, with what was set.
    CProjectSettings* found = CProjectSettings::Find(manager);
    // The same object, not just an equal one; the checks below dereference found, so a null has to
    // stop the test here.
    ASSERT_EQ(found, settings);
    EXPECT_EQ(found->analysis().GetStageNames(), (std::vector<std::string>{"Excavate", "Support", "Surcharge"}));
    EXPECT_EQ(found->loading().field_stress_type, CLoadingSettings::kGravityFieldStress);
    EXPECT_EQ(found->loading().gravity.ground_elevation, kY0 + 60);
    EXPECT_TRUE(found->loading().IsLoadSplit());
    EXPECT_DOUBLE_EQ(found->loading().GetCumulativeLoadSplit(2), 1.05);
    // Stage 3 lies past the three factors set and reads as zero.
    EXPECT_EQ(found->loading().GetLoadSplitFactor(3), 0.0);
    EXPECT_EQ(found->model_data().element_type, kSettingsElementT6);

    // Properties of the earlier version's file go into its tables.
    CPropertiesFile file(found->model_data());
    ASSERT_TRUE(file.Open(std::filesystem::path(QUARVEL_TEST_DATA) / "old_properties_v1_1.prp"));
    ASSERT_TRUE(file.ReadProperties(true, true, true, true)) << file.GetErrorText();
    EXPECT_EQ(found->model_data().materials[1].name, "Schist");
    EXPECT_EQ(found->model_data().materials[1].e1, 25000);
    EXPECT_EQ(found->model_data().joints[0].GetName(), "Bedding");

    // A copy, as the dialogs and the commit make it, equals the original.
    CProjectSettings copy;
    copy.copy_from(found);
    EXPECT_TRUE(copy.SameSettings(*found));
    // Single values are read as well, so that the check does not rest on SameSettings alone.
    EXPECT_EQ(copy.model_data().materials[1].name, "Schist");
    EXPECT_EQ(copy.analysis().GetStageName(2), "Surcharge");
}
