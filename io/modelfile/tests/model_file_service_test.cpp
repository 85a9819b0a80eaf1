#include "io/modelfile/model_file_service.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "io/modelfile/tests/model_file_context_fixture.h"
#include "mesh/model/mesh_files.h"
#include "mesh/model/tests/mesh_compare.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "platform/testing/child_process.h"
#include "platform/testing/file_call_faults.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace model_file_test;
using plat::fake::FileCall;

namespace {

const char* CallName(FileCall call) {
    switch (call) {
    case FileCall::write: return "write";
    case FileCall::sync: return "sync";
    case FileCall::link: return "link";
    case FileCall::rename: return "rename";
    }
    return "?";
}

// The file a recorded call was made for: the model file, its groundwater
// input, or (for the new files) by the inode that became the file.
fs::path FileOfCall(const plat::fake::FileCallRecord& call, const fs::path& model, const fs::path& groundwater,
                    std::uint64_t model_inode, std::uint64_t groundwater_inode) {
    if (call.call == FileCall::write || call.call == FileCall::sync)
        return call.inode == model_inode ? model : call.inode == groundwater_inode ? groundwater : fs::path();
    const std::string name = call.path.filename().string();
    if (name.starts_with(model.filename().string())) return model;
    if (name.starts_with(groundwater.filename().string())) return groundwater;
    return {};
}

std::uint64_t InodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

}  // namespace

// A user's save writes the project file and, for finite-element groundwater,
// its input beside it; without that analysis an input left by an earlier
// save goes, and only the one beside the model.
TEST(ModelFileService, UserSaveWritesTheModelWithItsGroundwaterInput) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext context(model);
    TempFolder folder;
    plat::fake::MessageBoxRecorder boxes;
    CModelFileService service(context);
    ASSERT_TRUE(service.WriteModelFile(folder / "tunnel.fea", false)) << service.GetErrorText();
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"tunnel.fea", "tunnel.kgw"}));
    EXPECT_TRUE(FileText(folder / "tunnel.fea").starts_with("model description:\r\n"));
    EXPECT_NE(FileText(folder / "tunnel.kgw").find("\r\nquit"), std::string::npos);

    // A path without a three-letter extension keeps its whole text as the base.
    ASSERT_TRUE(service.WriteModelFile(folder / "tunnel.v2", false)) << service.GetErrorText();
    EXPECT_TRUE(fs::exists(folder / "tunnel.v2.kgw"));

    WriteFileText(folder / "other.kgw", "another model's input");
    model.settings->groundwater().method = CGroundwaterSettings::kPiezometricLines;
    ASSERT_TRUE(service.WriteModelFile(folder / "tunnel.fea", false)) << service.GetErrorText();
    EXPECT_EQ(FolderNames(folder.path()),
              (std::vector<std::string>{"other.kgw", "tunnel.fea", "tunnel.v2", "tunnel.v2.kgw"}));
    // A model saved under the name its input would have is not taken for it.
    ASSERT_TRUE(service.WriteModelFile(folder / "tunnel.v2.kgw", false)) << service.GetErrorText();
    EXPECT_TRUE(FileText(folder / "tunnel.v2.kgw").starts_with("model description:"));
    EXPECT_TRUE(boxes.boxes().empty());
}

// A failure forced at each write, sync, link and rename of either file in
// turn: the save says so once and names the file, and the two files before
// it stay byte for byte, with nothing left beside them.
TEST(ModelFileService, AFailureAtAnyStepOfASaveLeavesBothOldFiles) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext context(model);
    TempFolder folder;
    const fs::path fea = folder / "tunnel.fea", kgw = folder / "tunnel.kgw";
    CModelFileService service(context);
    model.settings->analysis().SetTitle("before");
    ASSERT_TRUE(service.WriteModelFile(fea, false)) << service.GetErrorText();
    const std::string old_fea = FileText(fea), old_kgw = FileText(kgw);
    model.settings->analysis().SetTitle("after");
    model.settings->groundwater().unit_weight_of_water = 10.0;

    std::vector<plat::fake::FileCallRecord> calls;
    std::uint64_t fea_inode = 0, kgw_inode = 0;
    {
        plat::fake::FileCallFaults faults(folder.path());
        ASSERT_TRUE(service.WriteModelFile(fea, false)) << service.GetErrorText();
        calls = faults.calls();
        fea_inode = InodeOf(fea);
        kgw_inode = InodeOf(kgw);
    }
    const std::string new_fea = FileText(fea), new_kgw = FileText(kgw);
    ASSERT_NE(new_fea, old_fea);
    ASSERT_NE(new_kgw, old_kgw);
    EXPECT_GE(calls.size(), 8u);
    // Every kind of step is there for both files.
    for (const FileCall call : {FileCall::write, FileCall::sync, FileCall::link, FileCall::rename}) {
        for (const fs::path& file : {fea, kgw}) {
            EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
                return c.call == call && FileOfCall(c, fea, kgw, fea_inode, kgw_inode) == file;
            })) << CallName(call) << " " << file;
        }
    }

    std::vector<int> seen(4, 0);
    for (const plat::fake::FileCallRecord& call : calls) {
        const int n = seen[std::size_t(call.call)]++;
        const fs::path named = FileOfCall(call, fea, kgw, fea_inode, kgw_inode);
        SCOPED_TRACE(std::string(CallName(call.call)) + " " + std::to_string(n) + " of " + named.string());
        WriteFileText(fea, old_fea);
        WriteFileText(kgw, old_kgw);
        plat::fake::MessageBoxRecorder boxes;
        {
            plat::fake::FileCallFaults faults(folder.path());
            faults.fail(call.call, n, EIO);
            EXPECT_FALSE(service.WriteModelFile(fea, false));
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, SaveErrorText(EIO) + "\n" + named.string());
        EXPECT_EQ(service.GetErrorText(), boxes.boxes()[0].text);
        EXPECT_EQ(FileText(fea), old_fea);
        EXPECT_EQ(FileText(kgw), old_kgw);
        EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"tunnel.fea", "tunnel.kgw"}));
    }

    // Where there was no input before, a failed model file leaves none.
    fs::remove(kgw);
    {
        plat::fake::MessageBoxRecorder boxes;
        plat::fake::FileCallFaults faults(folder.path());
        faults.fail(FileCall::rename, 1, ENOSPC);
        EXPECT_FALSE(service.WriteModelFile(fea, false));
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"tunnel.fea"});
    EXPECT_EQ(FileText(fea), old_fea);

    // A folder the user may not write to.
    WriteFileText(kgw, old_kgw);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const int code = ExitCodeOfChild([&] {
        // Permissions do not hold for the superuser: save as nobody.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 12;
        plat::fake::MessageBoxRecorder boxes;
        if (service.WriteModelFile(fea, false)) return 10;
        if (boxes.boxes().size() != 1) return 11;
        return boxes.boxes()[0].text == SaveErrorText(EACCES) + "\n" + fea.string() ? 0 : 13;
    });
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FileText(fea), old_fea);
    EXPECT_EQ(FileText(kgw), old_kgw);
}

// A child saving a large model is killed at random moments: the model file
// is always the old one or the new one whole, so is the groundwater input,
// and the two differ only when the kill fell between their renames. The
// next save clears what a killed one left.
TEST(ModelFileService, ASaveKilledAtAnyMomentLeavesWholeFiles) {
    constexpr int kKills = 24;
    GroundwaterTunnel model(6000);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    TestContext context(model);
    TempFolder folder, expected;
    const fs::path fea = folder / "tunnel.fea", kgw = folder / "tunnel.kgw";
    CModelFileService service(context);
    model.settings->analysis().SetTitle("old");
    ASSERT_TRUE(service.WriteModelFile(fea, false)) << service.GetErrorText();
    const std::string old_fea = FileText(fea), old_kgw = FileText(kgw);
    model.settings->analysis().SetTitle("new");
    model.settings->groundwater().unit_weight_of_water = 10.0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(service.WriteModelFile(expected / "tunnel.fea", false)) << service.GetErrorText();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string new_fea = FileText(expected / "tunnel.fea"), new_kgw = FileText(expected / "tunnel.kgw");

    std::mt19937 random(20240611);
    // Most moments fall late in the save, where its files are put in place.
    std::uniform_int_distribution<long> moment(long(seconds * 0.3e6), long(seconds * 1.6e6));
    int mixed = 0, completed = 0;
    for (int k = 0; k < kKills; ++k) {
        WriteFileText(fea, old_fea);
        WriteFileText(kgw, old_kgw);
        const pid_t child = ::fork();
        if (child == 0) ::_exit(service.WriteModelFile(fea, false) ? 0 : 1);
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now_fea = FileText(fea), now_kgw = FileText(kgw);
        ASSERT_TRUE(now_fea == old_fea || now_fea == new_fea) << "kill " << k;
        ASSERT_TRUE(now_kgw == old_kgw || now_kgw == new_kgw) << "kill " << k;
        mixed += (now_fea == new_fea) != (now_kgw == new_kgw);
        completed += now_fea == new_fea && now_kgw == new_kgw;
    }
    RecordProperty("mixed_pairs", mixed);
    RecordProperty("completed_saves", completed);
    std::printf("[          ] %d kills: %d saves completed, %d mixed pairs\n", kKills, completed, mixed);
    // The renames follow each other, so few kills fall between them; on a
    // loaded machine the gap between them stretches, hence a few, not one.
    EXPECT_LE(mixed, kKills / 6);
    ASSERT_TRUE(service.WriteModelFile(fea, false)) << service.GetErrorText();
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"tunnel.fea", "tunnel.kgw"}));
}

namespace {

// The settings entity's records of two contexts, record by record so that a
// difference says where it is.
void ExpectSameSettings(CProjectSettings& a, CProjectSettings& b) {
    EXPECT_TRUE(a.analysis() == b.analysis());
    EXPECT_TRUE(a.loading() == b.loading());
    EXPECT_TRUE(a.groundwater() == b.groundwater());
    const CModelData &p = a.model_data(), &q = b.model_data();
    for (std::size_t i = 0; i < p.materials.size(); ++i) EXPECT_TRUE(p.materials[i] == q.materials[i]) << "material " << i;
    EXPECT_TRUE(p.bolts == q.bolts);
    EXPECT_TRUE(p.liners == q.liners);
    EXPECT_TRUE(p.joints == q.joints);
    EXPECT_TRUE(p == q);
    EXPECT_TRUE(a.DistributedLoadTable() == b.DistributedLoadTable());
}

// The text from the first `from` to the `to` after it; empty when either is missing.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t begin = text.find(from);
    const std::size_t end = begin == std::string::npos ? begin : text.find(to, begin);
    return end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

// How many entities of each type a manager holds.
std::map<int, int> EntityCounts(GKT_EntityManager& manager) {
    std::map<int, int> counts;
    for (CEntity* entity : manager.entities()) ++counts[entity->get_type_code()];
    return counts;
}

}  // namespace

// A saved model opens into a new document with what the file carries (the
// settings block, the stages, the analysis mesh with its materials); opened
// again it is the same, and saved again it gives the same file byte for byte.
TEST(ModelFileService, ASavedModelOpensAgainWithNothingLost) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    model.settings->analysis().SetTitle("round trip");
    TestContext saved(model);
    saved.units.set_system(kUnitsMetricKPa);
    TempFolder first, second;
    plat::fake::MessageBoxRecorder boxes;
    ASSERT_TRUE(CModelFileService(saved).WriteModelFile(first / "tunnel.fea", false));

    TestContext opened, again;
    CModelFileService opening(opened), opening_again(again);
    ASSERT_TRUE(opening.ReadModelFile(first / "tunnel.fea", false)) << opening.GetErrorText();
    ASSERT_TRUE(opening_again.ReadModelFile(first / "tunnel.fea", false)) << opening_again.GetErrorText();
    EXPECT_EQ(opened.selected_units, std::vector<int>{kUnitsMetricKPa});
    EXPECT_EQ(opened.units.get_system(), kUnitsMetricKPa);
    EXPECT_EQ(opened.meshes_taken, 1);
    const CProjectSettings& settings = opened.GetProjectSettings();
    EXPECT_EQ(settings.analysis().GetTitle(), "round trip");
    EXPECT_EQ(settings.analysis().GetStageCount(), 3);
    ASSERT_NE(opened.GetAnalysisMesh(), nullptr);
    EXPECT_EQ(opened.GetAnalysisMesh()->GetNodeCount(), model.mesh->GetNodeCount());
    // Later stages' materials travel in the stage blocks.
    mesh_compare::ExpectSameElements(*opened.GetAnalysisMesh(), *model.mesh, 1);

    ExpectSameSettings(opened.GetProjectSettings(), again.GetProjectSettings());
    EXPECT_EQ(EntityCounts(opened.GetEntityManager()), EntityCounts(again.GetEntityManager()));
    mesh_compare::ExpectSameMesh(*opened.GetAnalysisMesh(), *again.GetAnalysisMesh(), 3);

    // The mesh writes again as it was saved; both opens write the same file.
    TempFolder third;
    ASSERT_TRUE(CModelFileService(opened).WriteModelFile(second / "tunnel.fea", false));
    ASSERT_TRUE(CModelFileService(again).WriteModelFile(third / "tunnel.fea", false));
    const std::string saved_text = FileText(first / "tunnel.fea"), opened_text = FileText(second / "tunnel.fea");
    EXPECT_TRUE(Between(saved_text, "\r\nnodes:\r\n", "\r\nquit\r\n") ==
                Between(opened_text, "\r\nnodes:\r\n", "\r\nquit\r\n"));
    EXPECT_FALSE(Between(opened_text, "\r\nnodes:\r\n", "\r\nquit\r\n").empty());
    EXPECT_TRUE(opened_text == FileText(third / "tunnel.fea"));
    EXPECT_TRUE(boxes.boxes().empty());
}

// Values the model keeps for another method or switch come back as they
// were saved: the two gravity switches each in its place, the hydraulic
// record of a model whose groundwater is not by finite elements (the
// parameters of the models a material does not use too), a material's own
// field stress while its option is off, a title with double quotes.
TEST(ModelFileService, ValuesForOtherMethodsAndSwitchesComeBack) {
    struct Case {
        bool effective, actual_ground;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.effective << c.actual_ground);
        TestContext saved;
        CProjectSettings& settings = saved.GetProjectSettings();
        settings.analysis().SetTitle("The \"North\" portal");
        settings.analysis().SetNumStages(2);
        settings.loading().field_stress_type = CLoadingSettings::kGravityFieldStress;
        settings.loading().gravity.effective_ratios = c.effective;
        settings.loading().gravity.use_actual_ground_surface = c.actual_ground;
        settings.groundwater().method = CGroundwaterSettings::kPiezometricLines;
        CMaterialProperties& m = settings.model_data().materials[2];
        CHydraulicProperty& h = m.GetHydraulic();
        h.model = CHydraulicProperty::kVanGenuchten;
        h.ks = 1.23456789e-7;
        h.fredlund_a = 12.3456789;
        h.gardner_n = 2.71828183;
        m.SetCustomFieldStress(false);
        m.own_constant.sigma1 = 12.3456789;
        m.own_gravity.ground_elevation = 4500123.456789;
        m.hydraulic_stage_factors[1].factors[0] = 1.0 / 3.0;
        TempFolder folder;
        ASSERT_TRUE(CModelFileService(saved).WriteModelFile(folder / "model.fea", false));
        TestContext opened;
        ASSERT_TRUE(CModelFileService(opened).ReadModelFile(folder / "model.fea", false));
        const CProjectSettings& read = opened.GetProjectSettings();
        EXPECT_EQ(read.analysis().GetTitle(), "The \"North\" portal");
        EXPECT_EQ(read.loading().gravity.effective_ratios, c.effective);
        EXPECT_EQ(read.loading().gravity.use_actual_ground_surface, c.actual_ground);
        const CMaterialProperties& back = read.model_data().materials[2];
        EXPECT_TRUE(back.GetHydraulic() == h);
        EXPECT_EQ(back.HasCustomFieldStress(), false);
        EXPECT_EQ(back.own_constant.sigma1, 12.3456789);
        EXPECT_EQ(back.own_gravity.ground_elevation, 4500123.456789);
        EXPECT_EQ(back.hydraulic_stage_factors[1].factors[0], 1.0 / 3.0);
    }
}

// A file that does not read is refused with one message naming it, and the
// document keeps its model, settings, meshes and unit system.
TEST(ModelFileService, AFileThatDoesNotReadLeavesTheDocumentAsItWas) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    model.settings->analysis().SetTitle("kept");
    TestContext saved(model);
    saved.units.set_system(kUnitsImperialPsf);
    TempFolder folder;
    const fs::path good = folder / "good.fea";
    ASSERT_TRUE(CModelFileService(saved).WriteModelFile(good, false));
    const std::string text = FileText(good);
    const std::size_t nodes = text.find("\r\nnodes:\r\n");
    ASSERT_NE(nodes, std::string::npos);
    std::string random(4000, '\0');
    std::mt19937 generator(7);
    for (char& c : random) c = char(generator());
    std::string not_a_number = text, too_large = text;
    not_a_number.replace(text.find(" x: ", nodes) + 4, 3, "nan");
    too_large.replace(text.find(" y: ", nodes) + 4, 7, "1e999  ");

    struct Case {
        const char* name;
        std::string text;  // empty: no such file
        const char* expected;  // a piece of the message
    };
    const std::vector<Case> cases = {
        {"cut inside the nodes", text.substr(0, nodes + 400), "line"},
        {"random bytes", random, "bad.fea"},
        {"nan coordinate", not_a_number, "nan"},
        {"coordinate out of range", too_large, "1e999"},
        {"no such file", std::string(), "bad.fea"},
    };
    TestContext context;
    CModelFileService service(context);
    ASSERT_TRUE(service.ReadModelFile(good, false)) << service.GetErrorText();
    const std::map<int, int> counts = EntityCounts(context.GetEntityManager());
    CStageMesh* const mesh = context.GetAnalysisMesh();
    const int nodes_before = mesh->GetNodeCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = folder / "bad.fea";
        fs::remove(bad);
        if (!c.text.empty()) WriteFileText(bad, c.text);
        plat::fake::MessageBoxRecorder boxes;
        EXPECT_FALSE(service.ReadModelFile(bad, false));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, service.GetErrorText());
        EXPECT_NE(service.GetErrorText().find(c.expected), std::string::npos) << service.GetErrorText();
        EXPECT_EQ(context.units.get_system(), kUnitsImperialPsf);
        EXPECT_EQ(context.selected_units, std::vector<int>{kUnitsImperialPsf});
        EXPECT_EQ(context.meshes_taken, 1);
        EXPECT_EQ(context.GetAnalysisMesh(), mesh);
        EXPECT_EQ(mesh->GetNodeCount(), nodes_before);
        EXPECT_EQ(EntityCounts(context.GetEntityManager()), counts);
        EXPECT_EQ(context.GetProjectSettings().analysis().GetTitle(), "kept");
        EXPECT_EQ(context.GetProjectSettings().analysis().GetStageCount(), 3);
    }
}

namespace {

// A material mesh as its own token file gives it.
std::string MeshFileText(CMaterialMesh& mesh, const fs::path& path) {
    EXPECT_TRUE(mesh.SaveMesh(path)) << mesh.GetFileError();
    return FileText(path);
}

}  // namespace

// An undo snapshot writes the project file with the analysis mesh in its
// binary side file and both material meshes beside it; it opens with the
// same analysis mesh, pore pressures bit for bit, and its side files hold
// the same material meshes. A before-edit mesh that an
// older snapshot left at the path never comes back; a missing or damaged
// analysis mesh file refuses the snapshot.
TEST(ModelFileService, ASnapshotComesBackWithItsMeshes) {
    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    // Pore pressures from a piezometric line under the lower material.
    model.settings->groundwater().method = CGroundwaterSettings::kPiezometricLines;
    model.settings->model_data().materials[0].SetStagePiezoNumber(0, 1);
    model.settings->model_data().materials[0].hu_type = 1;
    auto* line = new CPiezometricLineEntity;
    line->SetNumber(1);
    line->set_vertex_list(CPointList{model.At(0, 40), model.At(100, 30)});
    model.manager.add_entity(line, false);
    TestContext context(model);
    ASSERT_TRUE(context.ComputePorePressures(false, error)) << error;
    ASSERT_FALSE(model.mesh->GetNodalPorePressures(0).empty());
    CMaterialMesh before_edit;
    before_edit.SetEntityManager(&model.manager);
    ASSERT_TRUE(BuildBoundaryMesh(model.manager, before_edit, error)) << error;
    context.SetBeforeEditMaterialMesh(&before_edit);
    TempFolder folder, meshes;
    const fs::path path = folder / "undo.fea";
    plat::fake::MessageBoxRecorder boxes;
    CModelFileService service(context);
    ASSERT_TRUE(service.WriteModelFile(path, true)) << service.GetErrorText();
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"undo.bin", "undo.bmm", "undo.fea", "undo.mmm"}));

    TestContext restored;
    CModelFileService reading(restored);
    ASSERT_TRUE(reading.ReadModelFile(path, true)) << reading.GetErrorText();
    ASSERT_NE(restored.GetAnalysisMesh(), nullptr);
    mesh_compare::ExpectSameMesh(*restored.GetAnalysisMesh(), *model.mesh, 3);
    mesh_compare::ExpectSamePorePressures(*restored.GetAnalysisMesh(), *model.mesh, 3);
    // The material meshes' files hold the two meshes.
    for (const auto& [file, mesh] : {std::pair{"undo.mmm", model.materials.get()}, std::pair{"undo.bmm", &before_edit}}) {
        CMaterialMesh loaded;
        loaded.SetEntityManager(&model.manager);
        ASSERT_TRUE(loaded.LoadMesh(folder / file)) << loaded.GetFileError();
        EXPECT_TRUE(MeshFileText(loaded, meshes / "loaded") == MeshFileText(*mesh, meshes / "saved")) << file;
    }
    EXPECT_TRUE(ReadMeshExists(folder / "undo.bmm"));

    // Without a before-edit mesh the old one at the path goes.
    context.SetBeforeEditMaterialMesh(nullptr);
    ASSERT_TRUE(service.WriteModelFile(path, true)) << service.GetErrorText();
    EXPECT_FALSE(fs::exists(folder / "undo.bmm"));
    TestContext without;
    ASSERT_TRUE(CModelFileService(without).ReadModelFile(path, true));
    EXPECT_EQ(without.GetBeforeEditMaterialMesh(), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());

    const std::string bin = FileText(folder / "undo.bin");
    for (const char* damage : {"missing", "cut", "random"}) {
        SCOPED_TRACE(damage);
        fs::remove(folder / "undo.bin");
        if (damage == std::string("cut")) WriteFileText(folder / "undo.bin", bin.substr(0, bin.size() / 3));
        if (damage == std::string("random")) WriteFileText(folder / "undo.bin", std::string(bin.size(), '\x5a'));
        TestContext refused;
        plat::fake::MessageBoxRecorder refusal;
        CModelFileService refusing(refused);
        EXPECT_FALSE(refusing.ReadModelFile(path, true));
        EXPECT_EQ(refusal.boxes().size(), 1u);
        EXPECT_EQ(refused.meshes_taken, 0);
        EXPECT_EQ(refused.GetEntityManager().entities().size(), TestContext().GetEntityManager().entities().size());
    }
}

namespace {

// Two sets of property tables, record by record so that a difference says
// where it is.
void ExpectSameTables(const CPropertyTables& got, const CPropertyTables& want) {
    const auto same = [](const char* table, const auto& a, const auto& b) {
        ASSERT_EQ(a.size(), b.size()) << table;
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]) << table << " " << i + 1;
    };
    same("material", got.materials, want.materials);
    same("bolt", got.bolts, want.bolts);
    same("liner", got.liners, want.liners);
    same("joint", got.joints, want.joints);
    same("composite", got.composite_properties, want.composite_properties);
    same("structural", got.structural_properties, want.structural_properties);
    EXPECT_TRUE(got == want);
}

// A new model's records in the unit system.
CModelData NewModelTables(int system) {
    CProjectSettings settings;
    settings.ApplyUnitSystemDefaults(GKT_Units(system));
    return settings.model_data();
}

}  // namespace

// The rows hold, by type and by version, only some of a record's values (a
// Swellex bolt's row has no borehole diameter, a cable's no tributary area)
// and some sections only when a switch is on: an undo reads its snapshot
// over the document's records and gives back every record as it was saved,
// palette marks and all, whatever the edit it takes back changed.
TEST(ModelFileService, AnUndoGivesBackEveryPropertyRecordAsSaved) {
    struct Case {
        const char* edit;
        std::function<void(CModelData&)> apply;
    };
    const Case cases[] = {
        {"a liner's name", [](CModelData& d) { d.liners[0].SetName("renamed"); }},
        {"a bolt's type", [](CModelData& d) { d.bolts[3].bolt_type = kBoltEndAnchored; }},
        {"a material's load split", [](CModelData& d) { d.materials[1].load_split_on = 1; }},
        {"a material's datum", [](CModelData& d) { d.materials[2].datum_on = d.materials[2].datum_cohesion.on = 1; }},
        {"a material's own field stress", [](CModelData& d) { d.materials[3].SetCustomFieldStress(true); }},
        {"a liner's stage factors", [](CModelData& d) { d.liners[2].staged = 1; }},
        {"a joint's stage factors", [](CModelData& d) { d.joints[1].staged_slip = 1; }},
        {"a cable's bulges", [](CModelData& d) { d.bolts[2].bulges_on = 1; }},
        {"a material's colour", [](CModelData& d) { d.materials[0].colour = plat::rgb(1, 2, 3); }},
        // The file holds only the chosen model's parameters.
        {"the parameters of models a material does not use",
         [](CModelData& d) {
             CHydraulicProperty& h = d.materials[4].GetHydraulic();
             h.gardner_a = 0.7;
             h.van_genuchten_m = 0.1234567890123457;
             h.user_m = true;
             h.function_index = 2;
         }},
        {"a material's hydraulic factors, not staged",
         [](CModelData& d) { d.materials[2].hydraulic_stage_factors[0].factors[2] = 1.0 / 3.0; }},
    };
    // The hydraulic properties are in the file for finite-element groundwater only.
    const std::pair<int, bool> models[] = {
        {kUnitsMetricMPa, false}, {kUnitsMetricKPa, true}, {kUnitsImperialKsi, false}};
    for (const auto& [system, finite_element] : models) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(system) + (finite_element ? " finite-element, " : ", ") + c.edit);
            TestContext context;
            context.SelectUnitSystem(system);
            if (finite_element) context.GetProjectSettings().groundwater().method = CGroundwaterSettings::kFiniteElement;
            CModelData& data = context.GetProjectSettings().model_data();
            // Each type's record with values that only the other types' rows hold.
            const int types[] = {kBoltEndAnchored, kBoltFullyBonded, kBoltPlainStrandCable, kBoltSwellex,
                                 kBoltTieback};
            for (std::size_t i = 0; i < std::size(types); ++i) {
                CBoltProperties& b = data.bolts[i];
                b.bolt_type = types[i];
                b.residual_fully_bonded = 0.5;
                b.residual_end_anchored = 0.25;
                b.residual_swellex = 0.125;
                b.borehole_diameter = 50;
                b.tributary_area = 300;
                b.shear_stiffness = 150;
                b.cable_shear_stiffness = 140;
                b.swellex_pretension = 5;
                b.pull_force = 6;
            }
            // A simple model's conductivity, and a value of another model.
            data.materials[4].GetHydraulic().ks *= 3;
            data.materials[4].GetHydraulic().fredlund_a *= 2;
            data.liners[1].liner_type = CLinerProperties::kGeosynthetic;
            data.composite_properties[0].SetCompositeType(2);
            const CModelData saved = data;
            TempFolder folder;
            plat::fake::MessageBoxRecorder boxes;
            CModelFileService service(context);
            ASSERT_TRUE(service.WriteModelFile(folder / "undo.fea", true)) << service.GetErrorText();
            c.apply(data);
            ASSERT_FALSE(static_cast<const CPropertyTables&>(data) == saved);
            ASSERT_TRUE(service.ReadModelFile(folder / "undo.fea", true)) << service.GetErrorText();
            ExpectSameTables(context.GetProjectSettings().model_data(), saved);
            EXPECT_TRUE(boxes.boxes().empty());
        }
    }
}

// A new model saved and opened again has a new model's records in its unit
// system, whatever system the document that opens it was in.
TEST(ModelFileService, ANewModelOpensAgainWithTheRecordsOfANewModel) {
    for (const int system : {kUnitsMetricMPa, kUnitsMetricKPa, kUnitsImperialKsi}) {
        SCOPED_TRACE(system);
        TestContext saved;
        saved.SelectUnitSystem(system);
        ExpectSameTables(saved.GetProjectSettings().model_data(), NewModelTables(system));
        TempFolder folder;
        plat::fake::MessageBoxRecorder boxes;
        ASSERT_TRUE(CModelFileService(saved).WriteModelFile(folder / "new.fea", false));
        TestContext opened;
        CModelFileService opening(opened);
        ASSERT_TRUE(opening.ReadModelFile(folder / "new.fea", false)) << opening.GetErrorText();
        EXPECT_EQ(opened.units.get_system(), system);
        ExpectSameTables(opened.GetProjectSettings().model_data(), NewModelTables(system));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// The default property tables come from the file in the program's folder
// when there is one; without it nothing changes and nothing is said.
TEST(ModelFileService, LoadsTheDefaultPropertiesWhenTheFileIsThere) {
    TempFolder folder;
    TestContext context;
    CModelFileService service(context);
    plat::fake::MessageBoxRecorder boxes;
    const CModelData before = context.GetProjectSettings().model_data();
    EXPECT_TRUE(service.LoadDefaultProperties(folder.path()));
    EXPECT_TRUE(context.GetProjectSettings().model_data() == before);

    GroundwaterTunnel model;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    model.settings->model_data().materials[0].unit_weight = 0.0265;
    model.settings->model_data().bolts[2].bolt_type = kBoltSwellex;
    TestContext saved(model);
    ASSERT_TRUE(CModelFileService(saved).WriteModelFile(folder / CModelFileService::kDefaultPropertiesFile, false));
    context.GetProjectSettings().analysis().SetTitle("new model");
    EXPECT_TRUE(service.LoadDefaultProperties(folder.path())) << service.GetErrorText();
    EXPECT_EQ(context.GetProjectSettings().analysis().GetTitle(), "new model");
    EXPECT_EQ(context.meshes_taken, 0);

    // A file that does not read is reported to the caller, not shown.
    WriteFileText(folder / CModelFileService::kDefaultPropertiesFile, "model description:\r\nstages: x\r\n");
    EXPECT_FALSE(service.LoadDefaultProperties(folder.path()));
    EXPECT_FALSE(service.GetErrorText().empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

// A file whose head names no unit system is a Metric MPa model, as the
// oldest files were; one that names a system nobody knows is refused with
// its line, the document's system kept.
TEST(ModelFileService, TakesTheUnitSystemTheFileNames) {
    struct Case {
        const char* name;
        const char* line;  // in place of the fixture's
        bool opens;
        int system;
    };
    const Case cases[] = {
        {"no unit line", "", true, kUnitsMetricMPa},
        {"unknown name", "GKTunits: Imperial furlongs\r\n", false, kUnitsMetricKPa},
        {"known name", "GKTunits: Imperial psf\r\n", true, kUnitsImperialPsf},
    };
    const std::string fixture = FileText(fs::path(QUARVEL_TEST_DATA) / "unmeshed_model.fea");
    const std::string known = "GKTunits: Imperial psi\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string text = fixture;
        text.replace(text.find(known), known.size(), c.line);
        WriteFileText(folder / "model.fea", text);
        TestContext context;
        context.units.set_system(kUnitsMetricKPa);
        CModelFileService service(context);
        plat::fake::MessageBoxRecorder boxes;
        EXPECT_EQ(service.ReadModelFile(folder / "model.fea", false), c.opens) << service.GetErrorText();
        EXPECT_EQ(context.units.get_system(), c.system);
        EXPECT_EQ(boxes.boxes().size(), c.opens ? 0u : 1u);
        if (!c.opens) EXPECT_NE(service.GetErrorText().find("line 18"), std::string::npos) << service.GetErrorText();
    }
}

// A file older than the version 6 sections has its boundaries repaired by
// the document; what the repairs leave is one of the read's notes.
TEST(ModelFileService, AsksForTheRepairsOfAnOlderFileAndNotesWhatTheyLeave) {
    struct Case {
        const char* fixture;
        const char* unrepaired;
        int repairs;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"version_1_0_model.fea", "", 1, {}},
        {"version_1_0_model.fea", "left as read", 1, {"left as read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.unrepaired);
        TestContext context;
        context.unrepaired = c.unrepaired;
        CModelFileService service(context);
        ASSERT_TRUE(service.ReadModelFile(fs::path(QUARVEL_TEST_DATA) / c.fixture, false)) << service.GetErrorText();
        EXPECT_EQ(context.repairs, c.repairs);
        EXPECT_EQ(service.GetNotes(), c.notes);
    }
}
