// Compute and Interpret: which results count, the strength-reduction
// warning, the questions before the solver starts and what it is given.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/core/file_names.h"
#include "framework/core/zip_archive.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/objects/settings/analysis_settings.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/material_properties.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "platform/testing/process_recorder.h"
#include "plat/system.h"
#include "plat/types.h"

namespace {

namespace fs = std::filesystem;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

void write_file(const fs::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class ComputeTest : public ModelViewFixture {
protected:
    ComputeTest() : ModelViewFixture("compute") {}

    void mesh() {
        auto made = std::make_unique<CStageMesh>(&manager());
        model_mesh_test::AddQuadGrid(*made, {kX0, kY0}, 2, 2, 0.05);
        CStageMesh* mesh = made.get();
        manager().add_entity(made.release(), false);
        doc().TakeMeshes(mesh, nullptr, nullptr);
    }
    // The model as saved at path: named, not modified.
    void saved_as(const fs::path& path) {
        doc().SetPathName(path, false);
        doc().SetModifiedFlag(false);
    }
    void archive(const fs::path& path, const std::vector<std::string>& entries) {
        const fs::path source = folder / "entry";
        write_file(source, "x");
        GKT_ZipArchive zip(folder / "zip-temp");
        ASSERT_TRUE(zip.open(path, GKT_ZipArchive::write_mode));
        for (const std::string& entry : entries) ASSERT_TRUE(zip.add_file(source, entry));
        ASSERT_TRUE(zip.close());
    }
    bool enabled(unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(view(), ui);
        return ui.enabled();
    }
    CProjectSettings& settings() const { return *doc().GetSettings(); }
    std::string program(const char* name) const { return app->GetProgramPath(name); }

    plat::fake::ProcessRecorder recorder;
    std::vector<std::vector<std::string>>& starts = recorder.starts;
};

TEST_F(ComputeTest, ResultsAreFilesBesideAProjectOrEntriesOfAnArchive) {
    write_file(folder / "TUNNEL.FEA", "");
    write_file(folder / "TUNNEL.w01", "");
    write_file(folder / "slope.fea", "");
    write_file(folder / "dam.fea", "");
    write_file(folder / "DAM.R01", "");
    write_file(folder / "wall.kes", "");
    write_file(folder / "wall.r01", "");
    write_file(folder / "broken.fez", "PK not an archive");
    archive(folder / "pit.fez", {"pit.fea", "other name.r01"});
    archive(folder / "plain.zip", {"plain.fea", "plain.log"});
    struct Case {
        const char* name;
        fs::path path;
        bool results;
    };
    const Case cases[] = {
        {"capital FEA with a w01 beside", folder / "TUNNEL.FEA", true},
        {"a result file in other case", folder / "dam.fea", true},
        {"a project without results", folder / "slope.fea", false},
        {"an imported file", folder / "wall.kes", false},
        {"an archive with an r01 entry", folder / "pit.fez", true},
        {"an archive without result entries", folder / "plain.zip", false},
        {"a damaged archive", folder / "broken.fez", false},
        {"no path", fs::path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saved_as(c.path);
        EXPECT_EQ(view().HasResults(), c.results);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ComputeTest, StrengthReductionWarnsOnlyWhenEveryUsedMaterialIsElastic) {
    mesh();
    std::vector<CMaterialProperties>& materials = settings().model_data().materials;
    materials.at(0).SetName("Clay fill");
    const std::string expected =
        "Warning:\n\nYour model has Strength Reduction turned on but\nall the following materials being used are "
        "elastic:\n\nClay fill\n\nThe results may not be meaningful. For more information\nsee the Help Topic on "
        "Strength Reduction\n\n Are you sure you want to compute this file?";

    EXPECT_TRUE(view().ConfirmSSRMaterials());  // strength reduction off
    settings().analysis().SetStrengthReduction(true);
    boxes.answer_next(plat::IDNO);
    EXPECT_FALSE(view().ConfirmSSRMaterials());
    boxes.answer_next(plat::IDYES);
    EXPECT_TRUE(view().ConfirmSSRMaterials());
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, expected);
    EXPECT_EQ(CQuarvelView::SSRMaterialsMessage({"Clay fill"}), expected);

    materials.at(0).material_type = CMaterialProperties::kPlastic;
    EXPECT_TRUE(view().ConfirmSSRMaterials());
    EXPECT_EQ(boxes.boxes().size(), 2u);

    // Every elastic material in use is named, in the table's order, each on
    // its line; a plastic material that no element uses does not count.
    materials.at(0).material_type = CMaterialProperties::kElastic;
    materials.at(1).SetName("Sand");
    materials.at(2).material_type = CMaterialProperties::kPlastic;
    ASSERT_TRUE(doc().GetStageMesh()->SetElementMaterialFromStage(0, 2, 0));
    boxes.answer_next(plat::IDNO);
    EXPECT_FALSE(view().ConfirmSSRMaterials());
    ASSERT_EQ(boxes.boxes().size(), 3u);
    const std::string both = boxes.boxes()[2].text;
    EXPECT_NE(both.find("elastic:\n\nClay fill\nSand\n\nThe results"), std::string::npos) << both;
    EXPECT_EQ(both, CQuarvelView::SSRMaterialsMessage({"Clay fill", "Sand"}));
}

TEST_F(ComputeTest, EnableRulesFollowTheMeshAndTheGroundwaterAnalysis) {
    struct Case {
        const char* name;
        bool meshed;
        int method;
        int stress;
        int analysis;
        bool compute, groundwater, interpret;
    };
    const int fe = CGroundwaterSettings::kFiniteElement, lines = CGroundwaterSettings::kPiezometricLines;
    const int plane = CAnalysisSettings::kPlaneStrain, axi = CAnalysisSettings::kAxisymmetric;
    const Case cases[] = {
        {"no mesh", false, fe, 1, plane, false, false, false},
        {"piezometric lines", true, lines, 1, plane, true, false, true},
        {"finite elements with stress", true, fe, 1, plane, true, true, true},
        {"finite elements alone", true, fe, 0, plane, false, true, true},
        {"axisymmetric", true, fe, 1, axi, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.meshed && !doc().GetStageMesh()) mesh();
        settings().groundwater().method = c.method;
        settings().groundwater().stress_with_groundwater = c.stress;
        settings().analysis().SetAnalysisType(c.analysis);
        EXPECT_EQ(enabled(QV_CMD_COMPUTE), c.compute);
        EXPECT_EQ(enabled(QV_CMD_COMPUTE_GROUNDWATER), c.groundwater);
        EXPECT_EQ(enabled(QV_CMD_INTERPRET), c.interpret);
    }
}

TEST_F(ComputeTest, ComputeStartsTheSolverOnlyOnTheSavedFile) {
    mesh();
    // A modified model whose save the user declines: nothing starts, nothing more is asked.
    doc().SetModifiedFlag(true);
    boxes.answer_next(plat::IDNO);
    view().OnCompute();
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(boxes.boxes().size(), 1u);

    boxes.clear();
    const fs::path model = folder / "a b \"c\" $(rm -rf x).fea";
    write_file(model, "");
    saved_as(model);
    view().OnCompute();
    view().OnComputeGroundwater();
    const std::string solver = program("vorfex");
    EXPECT_EQ(solver, CQuarvelApp::GetProgramFolder() + "vorfex");
    EXPECT_EQ(starts, (std::vector<std::vector<std::string>>{{solver, model.string()},
                                                             {solver, model.string(), "-GWonly"}}));
    EXPECT_TRUE(boxes.boxes().empty());

    // With results beside it the user is asked first.
    write_file(ChangeFileExtension(model.string(), "r01"), "");
    starts.clear();
    boxes.answer_next(plat::IDNO);
    view().OnCompute();
    EXPECT_TRUE(starts.empty());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "This computation will replace previous results, continue?");
    boxes.answer_next(plat::IDYES);
    view().OnCompute();
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(ComputeTest, InterpretOpensResultsOrOffersCompute) {
    mesh();
    const fs::path project = folder / "pit.fez";
    archive(project, {"pit.fea"});
    saved_as(project);
    boxes.answer_next(plat::IDYES);
    view().OnInterpret();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Results were not found in the file.\nYou must compute this file.\n\nWould you like to run Compute?");
    EXPECT_EQ(starts, (std::vector<std::vector<std::string>>{{program("vorfex"), project.string()}}));

    archive(project, {"pit.fea", "pit.r01"});
    starts.clear();
    view().OnInterpret();
    EXPECT_EQ(starts, (std::vector<std::vector<std::string>>{{program("Interpret"), project.string()}}));
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

}  // namespace
