#include "model/file/groundwater_input_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/point_list.h"
#include "framework/core/version.h"
#include "model/file/tests/kgw_reader.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/child_process.h"
#include "platform/testing/temp_folder.h"

namespace {

const std::filesystem::path kData = QUARVEL_TEST_DATA;

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Two unit squares side by side at (500000, 4500000), each of two six-noded
// triangles, with an open joint between them along x = 500001: the right
// square's nodes on it (8, 11 and the midside node 21) duplicate 5, 6 and 13.
// Four stages: the left square's upper triangle (element 2) is dug out in
// the second stage and refilled with material 3 in the fourth; the right
// square's lower one (3) turns from material 3 to 1 in the third; its upper
// one (4) is absent in the first. Material 1 is simple with its hydraulic
// values staged in the second stage, material 3 custom; material 2 is in the
// table but not in the model. Node 4 has a total head, node 7 an elevation
// head, node 9 a flow, node 10 an unknown condition from the third stage,
// and the top side of element 2 a normal infiltration. A discharge section
// of two segments runs across both squares at mid-height.
struct SmallModel {
    static constexpr double kX = 500000.0, kY = 4500000.0;

    explicit SmallModel(bool section_crosses = true) {
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(4);
        settings->analysis().SetTitle("Tunnel 'A' \"west\"");
        CGroundwaterSettings& groundwater = settings->groundwater();
        groundwater.method = CGroundwaterSettings::kFiniteElement;
        groundwater.unit_weight_of_water = 10.0;
        CUserDefinedFunction function;
        function.name = "clay";
        function.points = {{0.0, 1e-5}, {50.0, 1e-6}};
        groundwater.user_functions.push_back(function);

        CMaterialProperties& first = settings->model_data().materials[0];
        CHydraulicProperty simple;
        simple.ratio = 0.5;
        simple.angle = 30.0;
        simple.ks = 1e-5;
        first.SetHydraulic(simple);
        first.hydraulic_stage_factors_on = 1;
        CHydraulicStageFactors& second_stage = first.hydraulic_stage_factors[1];
        second_stage.active = 1;
        second_stage.factors[CHydraulicStageFactors::kRatio] = 2.0;
        second_stage.factors[CHydraulicStageFactors::kKs] = 0.1;
        CMaterialProperties& third = settings->model_data().materials[2];
        CHydraulicProperty custom;
        custom.model = CHydraulicProperty::kCustom;
        custom.function_index = 0;
        third.SetHydraulic(custom);
        // A custom model is never restaged.
        third.hydraulic_stage_factors_on = 1;
        third.hydraulic_stage_factors[2].active = 1;

        mesh = std::make_unique<CStageMesh>(&manager);
        const auto node = [this](double x, double y, bool midside) {
            return mesh->AddNode(kX + x, kY + y, true, midside);
        };
        node(0, 0, false);  // 4
        node(1, 0, false);
        node(1, 1, false);
        node(0, 1, false);
        node(1, 0, false);  // 8
        node(2, 0, false);
        node(2, 1, false);
        node(1, 1, false);  // 11
        for (const auto& [x, y] : {std::pair{0.5, 0.0}, {1.0, 0.5}, {0.5, 0.5}, {0.5, 1.0}, {0.0, 0.5}, {1.5, 0.0},
                                   {2.0, 0.5}, {1.5, 0.5}, {1.5, 1.0}, {1.0, 0.5}}) {
            node(x, y, true);  // 12 to 21
        }
        mesh->AddTriangle6(4, 5, 6, 12, 13, 14, 1, false);
        mesh->AddTriangle6(4, 6, 7, 14, 15, 16, 1, false);
        mesh->AddTriangle6(8, 9, 10, 17, 18, 19, 3, false);
        mesh->AddTriangle6(8, 10, 11, 19, 20, 21, 3, false);
        mesh->AddJointElement(0, 0, 5, 6, 11, 8, 13, 21);
        mesh->AddToCoincidentGroup(5, 8, -1);
        mesh->AddToCoincidentGroup(6, 11, -1);
        mesh->AddToCoincidentGroup(13, 21, -1);

        materials = std::make_unique<CMaterialMesh>();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {2.0, 0.0}, {2.0, 1.0}}) {
            materials->AddNode(kX + x, kY + y, true, false);
        }
        materials->AddTriangle3(4, 5, 6, 1, false);
        materials->AddTriangle3(4, 6, 7, 1, false);
        materials->AddTriangle3(5, 8, 9, 3, false);
        materials->AddTriangle3(5, 9, 6, 3, false);
        for (QXMesh* m : {static_cast<QXMesh*>(mesh.get()), static_cast<QXMesh*>(materials.get())}) {
            m->SetTriangleMaterialFromStage(1, 0, 1);
            m->SetTriangleMaterialFromStage(1, 3, 3);
            m->SetTriangleMaterialFromStage(2, 1, 2);
            m->SetTriangleMaterialFromStage(3, 0, 0);
            m->SetTriangleMaterialFromStage(3, 3, 1);
        }

        mesh->GetNode(4)->EditGroundwater().SetAll({kGroundwaterTotalHead, kY + 2.5, 0, 0});
        mesh->GetNode(7)->EditGroundwater().SetAll({kGroundwaterZeroPressure, 0.0, 0, 0});
        mesh->GetNode(9)->EditGroundwater().SetAll({kGroundwaterNodalFlow, 0.001, 1, 0});
        mesh->GetNode(10)->EditGroundwater().Set(2, true, {kGroundwaterUnknown, 0.0, 0, 0});
        // A duplicate is not written, nor its condition.
        mesh->GetNode(8)->EditGroundwater().SetAll({kGroundwaterTotalHead, 7.0, 0, 0});
        mesh->FindEdge(6, 7)->EditGroundwater().SetAll({kGroundwaterNormalInfiltration, 0.002, 0, 0});

        auto* section = new CDischargeSection;
        const double y = section_crosses ? 0.5 : 3.0;
        section->set_vertex_list(CPointList{{kX - 0.5, kY + y}, {kX + 1.25, kY + y}, {kX + 2.5, kY + y}});
        section->SetInterpreterId(0);
        manager.add_entity(section, false);
    }

    void Prepare(CGroundwaterInputWriter& writer) {
        writer.SetMeshes(mesh.get(), materials.get());
        writer.SetProjectSettings(settings);
        writer.SetEntityManager(&manager);
    }

    std::string Text() {
        GKT_TextFile file;
        file.open_memory_write();
        CGroundwaterInputWriter writer;
        Prepare(writer);
        EXPECT_TRUE(writer.WriteTo(file)) << writer.GetErrorText();
        return file.written_text();
    }

    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    std::unique_ptr<CStageMesh> mesh;
    std::unique_ptr<CMaterialMesh> materials;
};

// The golden file as the running program writes its version.
std::string Golden() {
    std::string text = ReadBytes(kData / "two_materials_staged.kgw");
    const std::string line = "  version: 6.001\r\n";
    const std::size_t at = text.find(line);
    if (at != std::string::npos) text.replace(at, line.size(), "  version: " + GetProgramVersionText() + "\r\n");
    return text;
}

TEST(GroundwaterInputWriter, SmallStagedModelGivesTheHandWrittenFile) {
    SmallModel model;
    const std::string golden = Golden();
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(model.Text(), golden);
    // The joint's copies are not written: the nodes are numbered from 4
    // without gaps, so that a reader that numbers them by their order
    // agrees, and the elements name those numbers.
    kgw_test::Model read;
    std::string error;
    ASSERT_TRUE(kgw_test::Read(golden, read, error)) << error;
    int expected = kFirstMeshNode;
    for (const auto& [number, at] : read.nodes) EXPECT_EQ(number, expected++);
    EXPECT_EQ(read.nodes.size(), 15u);
    for (const auto& [number, element] : read.elements)
        for (const int node : element.nodes) EXPECT_EQ(read.nodes.count(node), 1u) << number;
    // The element array is left as it was found: none.
    EXPECT_EQ(model.mesh->GetElementArrayCount(), 0);

    // Written to its path, byte for byte the same.
    TempFolder folder;
    CGroundwaterInputWriter writer;
    model.Prepare(writer);
    ASSERT_TRUE(writer.Write(folder / "model.kgw")) << writer.GetErrorText();
    EXPECT_EQ(ReadBytes(folder / "model.kgw"), golden);
}

TEST(GroundwaterInputWriter, SectionsThatCrossNoElementWriteNoBlock) {
    SmallModel model(false);
    const std::string text = model.Text();
    EXPECT_EQ(text.find("dischargeSections:"), std::string::npos);
    // Otherwise the same file.
    std::string golden = Golden();
    const std::size_t from = golden.find("\r\ndischargeSections:");
    const std::size_t to = golden.find("\r\ngroundwaters:");
    ASSERT_NE(from, std::string::npos);
    golden.erase(from, to - from);
    EXPECT_EQ(text, golden);
}

TEST(GroundwaterInputWriter, ModelThatCannotBeWrittenSaysWhy) {
    struct Case {
        const char* name;
        void (*spoil)(SmallModel&);
        const char* error;
    };
    const Case cases[] = {
        {"missing permeability function", [](SmallModel& m) { m.settings->groundwater().user_functions.clear(); },
         "The groundwater input could not be written: material 3 uses permeability function 1, which the model "
         "does not have."},
        {"no unit weight of water", [](SmallModel& m) { m.settings->groundwater().unit_weight_of_water = 0.0; },
         "The groundwater input could not be written: the permeability function of material 3 needs a unit weight "
         "of water above 0."},
        {"no material mesh", [](SmallModel& m) { m.materials.reset(); },
         "The groundwater input could not be written: the model has no material mesh."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallModel model;
        c.spoil(model);
        CGroundwaterInputWriter writer;
        model.Prepare(writer);
        GKT_TextFile file;
        file.open_memory_write();
        EXPECT_FALSE(writer.WriteTo(file));
        EXPECT_EQ(writer.GetErrorText(), c.error);
        EXPECT_TRUE(file.written_text().empty());
    }
    // A custom material that the model does not use needs no function.
    SmallModel model;
    model.settings->groundwater().user_functions.clear();
    CHydraulicProperty custom;
    custom.model = CHydraulicProperty::kCustom;
    custom.function_index = 0;
    model.settings->model_data().materials[2].SetHydraulic(CHydraulicProperty{});
    model.settings->model_data().materials[1].SetHydraulic(custom);
    EXPECT_NE(model.Text().find("conductivity: Simple"), std::string::npos);
}

// 0 when the model's write to the path fails with the system's text for the error.
int WriteFailsWith(const std::filesystem::path& path, int error, const char* reason) {
    SmallModel model;
    CGroundwaterInputWriter writer;
    model.Prepare(writer);
    if (writer.Write(path)) return 10;
    const std::string expected = "The system returned the following error while trying to save file:\n\n" +
                                 std::string(reason) + "\n\nSystem Error Code:  " + std::to_string(error) + "\n";
    return writer.GetErrorText() == expected ? 0 : 11;
}

// A save that fails leaves the old file as it was and reports the system's
// text: a folder the user may not write to, and a disk that fills up while
// the file is written.
TEST(GroundwaterInputWriter, FailedWriteKeepsTheOldFile) {
    const std::string old = "the previous groundwater input\r\n";
    struct Case {
        const char* name;
        bool read_only_folder;
    };
    for (const Case c : {Case{"read-only folder", true}, Case{"full disk", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path path = folder / "model.kgw";
        WriteBytes(path, old);
        int code = -1;
        if (c.read_only_folder) {
            ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
            code = ExitCodeOfChild([&] {
                // Permissions do not hold for the superuser: write as nobody.
                if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 12;
                return WriteFailsWith(path, EACCES, "Permission denied");
            });
            ::chmod(folder.path().c_str(), 0700);
        } else {
            code = ExitCodeOfChild([&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{512, 512};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                return WriteFailsWith(path, EFBIG, "File too large");
            });
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no file left behind";
    }
}

}  // namespace
