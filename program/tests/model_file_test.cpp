// The model document's files: a save writes the model file with the drawing
// tools beside it and opens again with nothing lost, undo and redo restore
// the model from their snapshots, and a save or an open that fails says so
// and changes nothing.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/quarvel_doc.h"
#include "program/tests/model_doc_fixture.h"
#include "model/file/model_file_service.h"
#include "model/file/tests/model_file_context_fixture.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/core/zip_archive.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/meshes/tests/mesh_compare.h"
#include "model/meshes/tests/model_mesh_fixture.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/loads/traction_group_placement.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/line_tools.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/busy_cursor.h"
#include "plat/text.h"
#include "platform/testing/file_call_faults.h"

namespace fs = std::filesystem;

namespace {

constexpr double kX = 500000.0, kY = 4500000.0;  // where real models sit

std::string ModelFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteModelFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> ModelFolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Points = std::vector<std::pair<double, double>>;

Points PolyPoints(const CPolyLine& line) {
    Points points;
    for (int i = 0; i < line.get_vertex_count(); ++i) points.emplace_back(line.get_vertex(i).x, line.get_vertex(i).y);
    return points;
}

Points PointsOf(const std::vector<DPoint>& list) {
    Points points;
    for (const DPoint& p : list) points.emplace_back(p.x, p.y);
    return points;
}

template <class Entity>
std::vector<Entity*> ModelEntitiesOf(GKT_EntityManager& manager) {
    std::vector<Entity*> found;
    for (CEntity* entity : manager.entities())
        if (auto* e = dynamic_cast<Entity*>(entity)) found.push_back(e);
    return found;
}

// The model's boundaries as the vertex rows of a file before the version 6
// sections: per vertex its kind, the end mark on a boundary's last row, the
// point and the discretization points of the segment that ends at it.
std::string GeometryRows(GKT_EntityManager& manager) {
    std::string rows = "geometry info:\r\n";
    for (CEntity* entity : manager.entities()) {
        const int type = entity->get_type_code();
        const int kind = type == kTypeExternal ? 0 : type == kTypeExcavation ? 1 : type == kTypeMaterial ? 3 : -1;
        if (kind < 0) continue;
        const auto& boundary = static_cast<const CPolyLine&>(*entity);
        for (int k = 0; k < boundary.get_vertex_count(); ++k) {
            const CPointList& points = boundary.get_segment_points(k);
            const DPoint p = boundary.get_vertex_point(k);
            rows += plat::format_c("%d %d %.17g,%.17g %d 0 0\r\n", kind, k + 1 == boundary.get_vertex_count() ? 1 : 0,
                                   p.x, p.y, int(points.get_count()));
            for (std::size_t i = 0; i < points.get_count(); ++i)
                rows += plat::format_c("%.17g,%.17g\r\n", points[i].x, points[i].y);
        }
    }
    return rows;
}

class ModelFileTest : public ModelDocFixture {
protected:
    ModelFileTest() : ModelDocFixture("model-file") { fs::create_directories(models); }

    // A piezometric line at real-world coordinates, committed as an edit.
    CPiezometricLineEntity& add_piezo(int number, const std::vector<DPoint>& points) {
        auto line = std::make_unique<CPiezometricLineEntity>();
        line->SetNumber(number);
        for (const DPoint& p : points) {
            CPolyVertex vertex;
            vertex.x = p.x;
            vertex.y = p.y;
            line->append_vertex(vertex);
        }
        line->recalc_extents();
        CPiezometricLineEntity* added = line.get();
        manager().add_entity(line.release(), false);
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().piezoNumbers = 1;
        EXPECT_TRUE(doc().CommitEdit("Add Piezometric Line"));
        return *added;
    }
    CMeasure_Line& add_tool() {
        auto* line = new CMeasure_Line;
        line->SetFirstPoint(kX + 0.05, kY + 0.05);
        line->SetSecondPoint(kX + 12.35, kY + 7.15);
        manager().add_entity(line);
        doc().save_undo_state("Line", true);
        return *line;
    }
    // The model of the tests: three stages, a title, an external boundary
    // (unless a hand-made mesh, which it would not fit, comes instead), a
    // piezometric line with vertices 5 cm apart and a measured line.
    void make_model(bool with_boundary = true) {
        CAnalysisSettings& analysis = doc().GetSettings()->analysis();
        analysis.SetNumStages(3);
        analysis.SetTitle("Tunnel at the quarry");
        doc().GetChangeFlags().Clear();
        ASSERT_TRUE(doc().CommitEdit("Project Settings"));
        if (with_boundary) {
            std::vector<DPoint> clicks;
            for (const auto& [x, y] : boundary_points) clicks.push_back({x, y});
            EnterBoundary(manager(), std::make_unique<CBound_External>(), clicks);
            doc().GetChangeFlags().Clear();
            doc().GetChangeFlags().MarkGeometryEdited();
            ASSERT_TRUE(doc().CommitEdit("Add External Boundary"));
        }
        add_piezo(4, piezo_points);
        add_tool();
    }

    // The oldest form's fixture with its rows from replaced by to, opened
    // through File Open; null when it did not open.
    CQuarvelDoc* open_old_file(const std::string& from, const std::string& to) {
        std::string text =
            ModelFileBytes(fs::path(QUARVEL_SOURCE_DIR) / "model/file/tests/data/version_1_0_model.fea");
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) return nullptr;
        text.replace(at, from.size(), to);
        const fs::path old = models / "old.fea";
        WriteModelFileBytes(old, text);
        return dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(old.string()));
    }

    const std::vector<DPoint> piezo_points{
        {kX, kY + 40.0}, {kX + 0.05, kY + 40.05}, {kX + 33.333333333333336, kY + 41.1}, {kX + 100.0, kY + 38.7}};
    const Points boundary_points{{kX, kY}, {kX + 100.0, kY}, {kX + 100.0, kY + 60.05}, {kX + 0.05, kY + 60.0}};
    const fs::path models = folder / "models";
    const fs::path model = models / "tunnel.fea";
    const fs::path tools = models / "tunnel.gkt";
};

TEST_F(ModelFileTest, ASavedModelOpensAgainWithNothingLost) {
    start();
    make_model();
    ASSERT_TRUE(doc().DoSave(model, true));
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(ModelFolderNames(models), (std::vector<std::string>{"tunnel.fea", "tunnel.gkt"}));
    EXPECT_TRUE(boxes.boxes().empty());

    // File Open and the recent files open through the template; the copy's
    // tools go by its own name.
    fs::copy_file(model, models / "copy.fea");
    fs::copy_file(tools, models / "copy.gkt");
    auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile((models / "copy.fea").string()));
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, &doc());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(opened->IsModified());
    EXPECT_EQ(opened->get_undo_manager().next_action_name(true), "");
    ASSERT_NE(opened->GetSettings(), nullptr);
    EXPECT_EQ(opened->GetSettings()->analysis().GetStageCount(), 3);
    EXPECT_EQ(opened->GetSettings()->analysis().GetTitle(), "Tunnel at the quarry");
    EXPECT_EQ(opened->get_units().get_system(), doc().get_units().get_system());

    GKT_EntityManager& manager = opened->get_entity_manager();
    const std::vector<CPiezometricLineEntity*> lines = ModelEntitiesOf<CPiezometricLineEntity>(manager);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetNumber(), 4);
    EXPECT_EQ(PolyPoints(*lines[0]), PointsOf(piezo_points));
    EXPECT_TRUE(opened->GetSettings()->groundwater().IsUsed(4));
    const auto* boundary = dynamic_cast<const CPolyLine*>(opened->GetExternalBoundary());
    ASSERT_NE(boundary, nullptr);
    EXPECT_EQ(PolyPoints(*boundary), boundary_points);
    EXPECT_NE(opened->GetMaterialMesh(), nullptr);

    const std::vector<CMeasure_Line*> tools_read = ModelEntitiesOf<CMeasure_Line>(manager);
    ASSERT_EQ(tools_read.size(), 1u);
    EXPECT_EQ(manager.filter_list_count(GKT_DrawingToolList::kToolSlot), 1);
    EXPECT_EQ(PolyPoints(*tools_read[0]), (Points{{kX + 0.05, kY + 0.05}, {kX + 12.35, kY + 7.15}}));
    // The model's own entities come once: the defaults, the line, the tool.
    EXPECT_EQ(manager.get_entity_count(), doc().get_entity_manager().get_entity_count());
    EXPECT_NE(opened->GetTraceImage(), nullptr);
}

// A compressed project is a zip archive, not a text file under another
// name, and opens again with nothing lost; ".zip" is taken as ".fez".
TEST_F(ModelFileTest, ACompressedProjectIsAnArchiveAndOpensAgain) {
    start();
    make_model();
    for (const char* name : {"tunnel.fez", "MODEL.ZIP"}) {
        SCOPED_TRACE(name);
        const fs::path archive = models / name;
        boxes.clear();
        ASSERT_TRUE(doc().OnSaveDocument(archive));
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_FALSE(doc().IsModified());
        EXPECT_EQ(ModelFileBytes(archive).substr(0, 4), std::string("PK\x03\x04", 4));
        // The drawing tools travel inside the archive.
        EXPECT_FALSE(fs::exists(CQuarvelDoc::ToolsFileBeside(archive)));

        auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(archive.string()));
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_FALSE(opened->IsModified());
        EXPECT_EQ(opened->GetSettings()->analysis().GetStageCount(), 3);
        EXPECT_EQ(opened->GetSettings()->analysis().GetTitle(), "Tunnel at the quarry");
        GKT_EntityManager& manager = opened->get_entity_manager();
        const std::vector<CPiezometricLineEntity*> lines = ModelEntitiesOf<CPiezometricLineEntity>(manager);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(PolyPoints(*lines[0]), PointsOf(piezo_points));
        const auto* boundary = dynamic_cast<const CPolyLine*>(opened->GetExternalBoundary());
        ASSERT_NE(boundary, nullptr);
        EXPECT_EQ(PolyPoints(*boundary), boundary_points);
        EXPECT_EQ(ModelEntitiesOf<CMeasure_Line>(manager).size(), 1u);
        EXPECT_EQ(manager.get_entity_count(), doc().get_entity_manager().get_entity_count());
    }
    // A model file under the archive's name is refused, with one message.
    ASSERT_TRUE(doc().OnSaveDocument(models / "plain.fea"));
    fs::rename(models / "plain.fea", models / "plain.fez");
    const int open = documents();
    boxes.clear();
    EXPECT_EQ(app->OpenDocumentFile((models / "plain.fez").string()), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Error:\nCannot read file (.fez format)\n" + (models / "plain.fez").string() +
                                         ":\nnot a zip archive, or truncated (no valid central directory)");
    EXPECT_EQ(documents(), open);
}

// An archive made before the drawing tools went into it opens with the
// tools file beside it; its next save takes them in.
TEST_F(ModelFileTest, AnOlderArchiveOpensWithTheToolsBesideIt) {
    start();
    make_model();
    ASSERT_TRUE(doc().OnSaveDocument(model));
    const fs::path archive = models / "tunnel.fez";
    {
        // The older form: the model file alone in the archive.
        const fs::path scratch = folder / "scratch";
        fs::create_directories(scratch);
        GKT_ZipArchive older(scratch);
        ASSERT_TRUE(older.open(archive, GKT_ZipArchive::write_mode));
        ASSERT_TRUE(older.add_file(model, "tunnel.fea"));
        ASSERT_TRUE(older.close());
    }
    ASSERT_TRUE(fs::exists(tools));
    auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(archive.string()));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(ModelEntitiesOf<CMeasure_Line>(opened->get_entity_manager()).size(), 1u);
    // Its tools file beside it no longer counts once the archive holds them.
    ASSERT_TRUE(opened->OnSaveDocument(archive));
    fs::remove(tools);
    fs::copy_file(archive, models / "copy.fez");
    auto* again = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile((models / "copy.fez").string()));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(ModelEntitiesOf<CMeasure_Line>(again->get_entity_manager()).size(), 1u);
}

// A new model takes the property tables of the default properties file in
// the program folder; without the file it keeps the built-in ones quietly,
// and a file that does not read is said once and changes nothing.
TEST_F(ModelFileTest, ANewModelTakesTheDefaultProperties) {
    const fs::path properties = folder / "program";
    fs::create_directories(properties);
    app->set_properties_folder(properties);
    start();
    EXPECT_TRUE(boxes.boxes().empty());
    const CModelData built_in = doc().GetSettings()->model_data();
    const auto newest = [this] {
        return dynamic_cast<CQuarvelDoc*>(app->model_template()->GetDocuments().back());
    };

    doc().GetSettings()->model_data().materials[0].unit_weight = 0.0265;
    doc().GetSettings()->analysis().SetTitle("Defaults of the office");
    ASSERT_TRUE(doc().WriteModelFile(properties / CModelFileService::kDefaultPropertiesFile, false));
    app->OnFileNew();
    CQuarvelDoc* fresh = newest();
    ASSERT_NE(fresh, &doc());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_DOUBLE_EQ(fresh->GetSettings()->model_data().materials[0].unit_weight, 0.0265);
    EXPECT_NE(fresh->GetSettings()->analysis().GetTitle(), "Defaults of the office");
    EXPECT_FALSE(fresh->IsModified());
    EXPECT_EQ(fresh->get_undo_manager().next_action_name(true), "");

    WriteModelFileBytes(properties / CModelFileService::kDefaultPropertiesFile, "model description:\r\nstages: x\r\n");
    app->OnFileNew();
    fresh = newest();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(CModelFileService::kDefaultPropertiesFile), std::string::npos);
    EXPECT_TRUE(fresh->GetSettings()->model_data() == built_in);
}

// Undo and redo of model edits restore the model from the snapshots; the
// trace image and the tool settings are the document's, untouched by both.
TEST_F(ModelFileTest, UndoAndRedoRestoreTheModel) {
    start();
    CQuarvelDoc& d = doc();
    make_model();
    const CMeasure_Image* trace = d.GetTraceImage();
    d.GetToolSettings().spring.kx = 5000.0;
    const int with_one = manager().get_entity_count();
    add_piezo(5, {{kX, kY}, {kX + 10.0, kY + 0.05}});
    d.GetSettings()->analysis().SetNumStages(7);
    d.GetChangeFlags().Clear();
    ASSERT_TRUE(d.CommitEdit("Project Settings"));

    const auto expect_model = [&](int stages, std::size_t lines, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_NE(d.GetSettings(), nullptr);
        EXPECT_EQ(d.GetSettings()->analysis().GetStageCount(), stages);
        const std::vector<CPiezometricLineEntity*> found = ModelEntitiesOf<CPiezometricLineEntity>(manager());
        ASSERT_EQ(found.size(), lines);
        EXPECT_EQ(PolyPoints(*found[0]), PointsOf(piezo_points));
        EXPECT_EQ(manager().filter_list_count(GKT_DrawingToolList::kToolSlot), 1);
        EXPECT_EQ(d.GetTraceImage(), trace);
        int registered = 0;
        for (const CEntity* e : manager().entities()) registered += e == trace ? 1 : 0;
        EXPECT_EQ(registered, 1);
        EXPECT_EQ(d.GetToolSettings().spring.kx, 5000.0);
        EXPECT_EQ(d.GetSettings()->analysis().GetTitle(), "Tunnel at the quarry");
        const auto* boundary = dynamic_cast<const CPolyLine*>(d.GetExternalBoundary());
        ASSERT_NE(boundary, nullptr);
        EXPECT_EQ(PolyPoints(*boundary), boundary_points);
        EXPECT_NE(d.GetMaterialMesh(), nullptr);
    };
    expect_model(7, 2, "after the edits");
    d.undo_redo(1, true);
    expect_model(3, 2, "the stage count undone");
    d.undo_redo(1, true);
    expect_model(3, 1, "the second line undone");
    EXPECT_EQ(manager().get_entity_count(), with_one);
    d.undo_redo(2, false);
    expect_model(7, 2, "both redone");
    EXPECT_TRUE(boxes.boxes().empty());

    // A snapshot whose tools cannot be read refuses the undo whole: the model
    // and the undo position stay.
    GKT_UndoManager& undo = d.get_undo_manager();
    const fs::path target = undo.entry(undo.current_index() - 1).snapshot_path;
    const fs::path snapshot_tools = CQuarvelDoc::ToolsFileBeside(fs::path(target.string() + ".fea"));
    const std::string tools_bytes = ModelFileBytes(snapshot_tools);
    WriteModelFileBytes(snapshot_tools, "not a drawing\n");
    d.undo_redo(1, true);
    expect_model(7, 2, "a damaged snapshot");
    EXPECT_EQ(undo.next_action_name(true), "Project Settings");
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_NE(boxes.boxes().back().text.find("Undo \"Project Settings\" failed"), std::string::npos)
        << boxes.boxes().back().text;

    // So does one whose model file cannot be read: one message, with the
    // reader's reason in it.
    WriteModelFileBytes(snapshot_tools, tools_bytes);
    const fs::path snapshot_model = fs::path(target.string() + ".fea");
    WriteModelFileBytes(snapshot_model, "model description:\r\nstages: x\r\n");
    boxes.clear();
    d.undo_redo(1, true);
    expect_model(7, 2, "a damaged model snapshot");
    EXPECT_EQ(undo.next_action_name(true), "Project Settings");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Undo \"Project Settings\" failed"), std::string::npos);
    EXPECT_NE(boxes.boxes()[0].text.find("\n\n"), std::string::npos) << boxes.boxes()[0].text;
}

// An undo snapshot cut short refuses the undo with one message naming what
// the reader missed; the model and the undo position stay.
TEST_F(ModelFileTest, AnUndoSnapshotCutShortRefusesTheUndo) {
    start();
    CQuarvelDoc& d = doc();
    make_model();
    add_piezo(5, {{kX, kY}, {kX + 10.0, kY + 0.05}});
    GKT_UndoManager& undo = d.get_undo_manager();
    const fs::path snapshot = fs::path(undo.entry(undo.current_index() - 1).snapshot_path.string() + ".fea");
    const std::string whole = ModelFileBytes(snapshot);
    const std::size_t head = whole.find("\ndiscretized: ");
    ASSERT_NE(head, std::string::npos);
    const std::size_t head_end = whole.find('\n', head + 1) + 1;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"after the interface part's head", whole.substr(0, head_end)},
        {"to half its length", whole.substr(0, whole.size() / 2)},
        {"before its last block", whole.substr(0, whole.rfind("discharge sections start:"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteModelFileBytes(snapshot, c.bytes);
        boxes.clear();
        d.undo_redo(1, true);
        EXPECT_EQ(ModelEntitiesOf<CPiezometricLineEntity>(manager()).size(), 2u);
        EXPECT_EQ(d.GetSettings()->analysis().GetStageCount(), 3);
        EXPECT_EQ(undo.next_action_name(true), "Add Piezometric Line");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string& text = boxes.boxes()[0].text;
        EXPECT_NE(text.find("Undo \"Add Piezometric Line\" failed"), std::string::npos) << text;
        EXPECT_NE(text.find("found the end of the file"), std::string::npos) << text;
    }
    WriteModelFileBytes(snapshot, whole);
    d.undo_redo(1, true);
    EXPECT_EQ(ModelEntitiesOf<CPiezometricLineEntity>(manager()).size(), 1u);
}

// The analysis mesh, elements of 5 cm at real-world coordinates, comes back
// node for node through a save and an open (its text) and through undo and
// redo (its binary side file).
TEST_F(ModelFileTest, TheMeshComesBackThroughOpenUndoAndRedo) {
    start();
    make_model(false);
    const auto grid = [](CStageMesh& mesh) { model_mesh_test::AddQuadGrid(mesh, {kX, kY}, 40, 20, 0.05); };
    GKT_EntityManager aside;
    CStageMesh reference(&aside);
    grid(reference);
    auto made = std::make_unique<CStageMesh>(&manager());
    grid(*made);
    CStageMesh* mesh = made.get();
    manager().add_entity(made.release(), false);
    doc().TakeMeshes(mesh, nullptr, nullptr);
    doc().GetChangeFlags().Clear();
    ASSERT_TRUE(doc().CommitEdit("Mesh"));
    add_piezo(5, {{kX, kY}, {kX + 10.0, kY + 0.05}});

    doc().undo_redo(1, true);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_NE(doc().GetStageMesh(), mesh);
    {
        SCOPED_TRACE("undone");
        mesh_compare::ExpectSameMesh(reference, *doc().GetStageMesh(), 3);
    }
    doc().undo_redo(1, false);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    {
        SCOPED_TRACE("redone");
        mesh_compare::ExpectSameMesh(reference, *doc().GetStageMesh(), 3);
    }
    EXPECT_EQ(ModelEntitiesOf<CStageMesh>(manager()).size(), 1u);
    EXPECT_TRUE(boxes.boxes().empty());

    ASSERT_TRUE(doc().DoSave(model, false));
    auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(model.string()));
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened->GetStageMesh(), nullptr);
    // The project file's node list has no boundary flags: positions and
    // elements are compared.
    const CStageMesh& read = *opened->GetStageMesh();
    ASSERT_EQ(read.GetNodeCount(), reference.GetNodeCount());
    for (int i = kFirstMeshNode; i < read.GetNodeCount(); ++i) {
        EXPECT_EQ(read.GetNode(i)->x(), reference.GetNode(i)->x()) << i;
        EXPECT_EQ(read.GetNode(i)->y(), reference.GetNode(i)->y()) << i;
    }
    mesh_compare::ExpectSameElements(reference, *opened->GetStageMesh(), 3);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ModelFileTest, AFailedSaveSaysSoAndKeepsTheOldFiles) {
    using plat::fake::FileCall;
    struct Case {
        const char* what;
        FileCall call;
        int n;
        int error;
        const char* names;  // the file the message names
    };
    // The tools file is written first, then the model file; the old tools
    // are kept by a hard link until the model file has taken its place.
    const Case cases[] = {
        {"the old tools cannot be kept", FileCall::link, 0, EMLINK, "tunnel.fea"},
        {"the tools file does not sync", FileCall::sync, 0, EIO, "tunnel.fea"},
        {"the tools file does not take its place", FileCall::rename, 0, EIO, "tunnel.fea"},
        {"the model file does not sync", FileCall::sync, 1, EIO, "tunnel.fea"},
        {"the model file does not take its place", FileCall::rename, 1, ENOSPC, "tunnel.fea"},
    };
    start();
    make_model();
    ASSERT_TRUE(doc().DoSave(model, true));
    const std::string old_model = ModelFileBytes(model), old_tools = ModelFileBytes(tools);
    const std::vector<std::string> old_files = ModelFolderNames(models);
    add_piezo(6, {{kX, kY}, {kX + 1.0, kY + 1.0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        {
            plat::fake::FileCallFaults faults(models);
            faults.fail(c.call, c.n, c.error);
            EXPECT_FALSE(doc().DoSave(model, true));
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string& text = boxes.boxes()[0].text;
        EXPECT_EQ(text.rfind("The system returned the following error while trying to save file:\n\n", 0), 0u) << text;
        EXPECT_NE(text.find(std::string("System Error Code:  ") + std::to_string(c.error)), std::string::npos) << text;
        EXPECT_NE(text.find(c.names), std::string::npos) << text;
        EXPECT_EQ(text.find(".gkt"), std::string::npos) << "the side file is the save's own business: " << text;
        EXPECT_TRUE(doc().IsModified());
        EXPECT_EQ(ModelFileBytes(model), old_model);
        EXPECT_EQ(ModelFileBytes(tools), old_tools);
        EXPECT_EQ(ModelFolderNames(models), old_files);
    }

    // A folder that is not there: nothing is written anywhere.
    boxes.clear();
    EXPECT_FALSE(doc().DoSave(models / "gone" / "tunnel.fea", true));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("No such file or directory"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_FALSE(fs::exists(models / "gone"));
    EXPECT_TRUE(doc().IsModified());
    EXPECT_EQ(doc().GetPathName(), model);

    // The save that works after them all.
    boxes.clear();
    ASSERT_TRUE(doc().DoSave(model, true));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(doc().IsModified());
    EXPECT_NE(ModelFileBytes(model), old_model);
}

TEST_F(ModelFileTest, AFileThatDoesNotOpenLeavesTheDocumentAsItWas) {
    start();
    make_model();
    ASSERT_TRUE(doc().DoSave(model, true));
    const std::string whole = ModelFileBytes(model);
    // The document under the failed opens holds a further, unsaved line.
    CPiezometricLineEntity& unsaved = add_piezo(6, {{kX, kY}, {kX + 1.0, kY + 1.0}});
    const int entities = manager().get_entity_count();

    struct Case {
        const char* what;
        std::string bytes;  // empty: no file
    };
    const Case cases[] = {
        {"a missing file", {}},
        {"random bytes", std::string("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe", 10)},
        {"a file cut in half", whole.substr(0, whole.size() / 2)},
        {"an empty file", std::string()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bad = models / ("bad" + std::to_string(n++) + ".fea");
        if (std::string(c.what) != "a missing file") WriteModelFileBytes(bad, c.bytes);
        boxes.clear();
        EXPECT_FALSE(doc().read_from_path(bad, false));
        EXPECT_EQ(boxes.boxes().size(), 1u);
        if (!boxes.boxes().empty()) {
            const std::string& text = boxes.boxes()[0].text;
            EXPECT_NE(text.find("\"" + bad.string() + "\":\n"), std::string::npos) << text;
        }
        EXPECT_EQ(manager().get_entity_count(), entities);
        EXPECT_EQ(ModelEntitiesOf<CPiezometricLineEntity>(manager()).back(), &unsaved);
        EXPECT_EQ(doc().GetSettings()->analysis().GetStageCount(), 3);
        EXPECT_TRUE(doc().IsModified());
        EXPECT_EQ(manager().filter_list_count(GKT_DrawingToolList::kToolSlot), 1);

        // Through File Open no document is left for it.
        boxes.clear();
        EXPECT_EQ(app->OpenDocumentFile(bad.string()), nullptr);
        EXPECT_FALSE(boxes.boxes().empty());
        EXPECT_EQ(documents(), 1);
    }
}

// Whether the model has nodal forces and nodal springs is what its mesh
// holds after a read, whatever the settings said when it was saved.
TEST_F(ModelFileTest, TheNodalLoadFlagsFollowTheMeshThatWasRead) {
    start();
    make_model(false);
    auto made = std::make_unique<CStageMesh>(&manager());
    model_mesh_test::AddQuadGrid(*made, {kX, kY}, 4, 2, 0.05);
    ASSERT_TRUE(made->SetNodalForce(kFirstMeshNode, 0, 1.5, -2.0));
    CStageMesh* mesh = made.get();
    manager().add_entity(made.release(), false);
    doc().TakeMeshes(mesh, nullptr, nullptr);
    CProjectSettings& settings = *doc().GetSettings();
    settings.SetHasNodalForces(false);
    settings.SetHasNodalSprings(true);
    doc().GetChangeFlags().Clear();
    ASSERT_TRUE(doc().CommitEdit("Mesh"));
    ASSERT_TRUE(doc().DoSave(model, false));
    add_piezo(5, {{kX, kY}, {kX + 10.0, kY + 0.05}});

    doc().undo_redo(1, true);
    ASSERT_NE(doc().GetStageMesh(), nullptr);
    EXPECT_TRUE(doc().GetSettings()->HasNodalForces());
    EXPECT_FALSE(doc().GetSettings()->HasNodalSprings());

    auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(model.string()));
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened->GetStageMesh(), nullptr);
    EXPECT_TRUE(opened->GetSettings()->HasNodalForces());
    EXPECT_FALSE(opened->GetSettings()->HasNodalSprings());
    EXPECT_TRUE(boxes.boxes().empty());
}

// A file of the oldest form has its boundaries put right by today's rules
// before the material regions are built from them: an external boundary
// listed clockwise opens counter-clockwise, with its division point kept
// (such a file is discretized).
TEST_F(ModelFileTest, AnOldFileOpensWithItsBoundariesPutRight) {
    start();
    CQuarvelDoc* opened = open_old_file("5 4 8 5 6 7 4\n4 4 5 6 7 4\n4 2 0 1 0 1 0 1 0\n",
                                        "5 4 7 6 5 8 4\n4 4 7 6 5 4\n4 1 0 1 0 1 0 2 0\n");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_LT(opened->GetProgramVersion(), 5.9);
    const auto* external = dynamic_cast<const CPolyLine*>(opened->GetExternalBoundary());
    ASSERT_NE(external, nullptr);
    Points points = PolyPoints(*external);
    ASSERT_EQ(points.size(), 4u);
    double area = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& [x0, y0] = points[i];
        const auto& [x1, y1] = points[(i + 1) % points.size()];
        area += (x0 - kX) * (y1 - kY) - (x1 - kX) * (y0 - kY);
    }
    EXPECT_GT(area, 0.0);
    std::size_t division_points = 0;
    for (int i = 0; i <= external->get_last_index(); ++i) division_points += external->get_segment_points(i).get_count();
    EXPECT_EQ(division_points, 1u);
    EXPECT_NE(opened->GetMaterialMesh(), nullptr);
}

// What an open could not take as it stood is said once, and the model still
// opens: an old file whose external boundary has collapsed to a line opens
// with that boundary as read and no material regions.
TEST_F(ModelFileTest, AnOldFileThatCannotBeTakenWholeOpensWithOneWarning) {
    start();
    // The external boundary's corners 6 and 7 become corner 5 again.
    CQuarvelDoc* opened = open_old_file("5 4 8 5 6 7 4\n4 4 5 6 7 4\n", "5 4 8 5 5 5 4\n4 4 5 5 5 4\n");
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("The material regions could not be rebuilt"), std::string::npos)
        << boxes.boxes()[0].text;
    const auto* external = dynamic_cast<const CPolyLine*>(opened->GetExternalBoundary());
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->get_vertex_count(), 2);
    EXPECT_EQ(opened->GetMaterialMesh(), nullptr);
}

// Files before the version 6 sections kept their distributed loads only on
// the mesh edges: opening one makes them traction groups again. A later file
// keeps its groups in their own block and gets none from the mesh.
TEST_F(ModelFileTest, AnOldFilesLoadsOnTheMeshBecomeTractionGroups) {
    start();
    model_mesh_test::TunnelModel tunnel({kX, kY}, 2);
    tunnel.settings->model_data().approximate_element_count = 150;
    std::string error;
    ASSERT_TRUE(tunnel.Build(error)) << error;
    ASSERT_TRUE(AddLoadBetweenPoints(tunnel.At(0, 60), tunnel.At(100, 60), 270.0, 5.0, 5.0, *tunnel.settings,
                                     tunnel.manager, tunnel.mesh.get()));
    model_file_test::TestContext context(tunnel);
    const fs::path written = models / "written.fea";
    ASSERT_TRUE(CModelFileService(context).WriteModelFile(written, false));
    std::string text = ModelFileBytes(written);
    // The old form: no traction groups block, the loads on the mesh alone.
    const std::string end = "traction groups end:\r\n";
    const std::size_t block = text.find("traction groups start:");
    ASSERT_NE(block, std::string::npos);
    text.erase(block, text.find(end, block) + end.size() - block);
    // Nor are today's liner rows of that form.
    const std::size_t liners = text.find("\r\nliner properties:\r\n");
    ASSERT_NE(liners, std::string::npos);
    text.erase(liners, text.find("\r\n\r\n", liners + 2) - liners);
    const std::string version = "program version:\r\n6.001";
    const std::size_t at = text.find(version);
    ASSERT_NE(at, std::string::npos);

    // Its boundaries as rows at the end, not as the geometry block.
    std::string older = text;
    const std::string geometry_end = "v6 geometry end:\r\n";
    const std::size_t geometry = older.find("v6 geometry start:");
    ASSERT_NE(geometry, std::string::npos);
    older.erase(geometry, older.find(geometry_end, geometry) + geometry_end.size() - geometry);
    older.replace(at, version.size(), "program version:\r\n5.8");
    older += GeometryRows(tunnel.manager);

    const struct {
        const char* version;
        const std::string& text;
        std::size_t groups;
    } cases[] = {{"5.8", older, 1}, {"6.001", text, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const fs::path old = models / (std::string("loads ") + c.version + ".fea");
        WriteModelFileBytes(old, c.text);
        boxes.clear();
        auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(old.string()));
        ASSERT_NE(opened, nullptr) << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
        EXPECT_TRUE(boxes.boxes().empty());
        ASSERT_NE(opened->GetStageMesh(), nullptr);
        const std::vector<CQuarvel_TractionGroup*> groups =
            ModelEntitiesOf<CQuarvel_TractionGroup>(opened->get_entity_manager());
        ASSERT_EQ(groups.size(), c.groups);
        if (groups.empty()) continue;
        const CDistributedLoad* load = opened->GetSettings()->FindDistributedLoad(groups[0]->GetGroupId());
        ASSERT_NE(load, nullptr);
        EXPECT_DOUBLE_EQ(load->magnitude1, 5.0);
        EXPECT_DOUBLE_EQ(load->magnitude2, 5.0);
        Points path = PolyPoints(groups[0]->GetPath());
        std::sort(path.begin(), path.end());
        EXPECT_EQ(path, (Points{{kX, kY + 60.0}, {kX + 100.0, kY + 60.0}}));
    }
}

// Saving, opening, a failed open and an undo each show the busy cursor and
// take it down again, whichever way they end.
TEST_F(ModelFileTest, ReadingAndWritingShowTheBusyCursor) {
    start();
    make_model();
    std::vector<bool> shown;
    const plat::BusyCursorShower previous = plat::set_busy_cursor_shower([&](bool busy) { shown.push_back(busy); });
    const fs::path bad = models / "bad.fea";
    WriteModelFileBytes(bad, "model description:\r\n");
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a save", [&] { EXPECT_TRUE(doc().DoSave(model, true)); }},
        {"an open",
         [&] {
             // Another path: the model's own would only bring its window up.
             fs::copy_file(model, models / "copy.fea");
             EXPECT_NE(app->OpenDocumentFile((models / "copy.fea").string()), nullptr);
         }},
        {"a failed open", [&] { EXPECT_EQ(app->OpenDocumentFile(bad.string()), nullptr); }},
        {"an undo", [&] { doc().undo_redo(1, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        c.run();
        ASSERT_FALSE(shown.empty());
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i % 2 == 0) << i;
        EXPECT_EQ(shown.size() % 2, 0u);
        EXPECT_EQ(plat::busy_cursor_depth(), 0);
    }
    plat::set_busy_cursor_shower(previous);
}

// A model whose tools file is damaged still opens, without its tools, and
// says why; a model without a tools file (written by another program) opens
// quietly.
TEST_F(ModelFileTest, AModelOpensWithoutItsToolsWhenTheyCannotBeRead) {
    start();
    make_model();
    ASSERT_TRUE(doc().DoSave(model, true));
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "a damaged tools file" : "no tools file");
        const fs::path copy = models / (damaged ? "damaged.fea" : "alone.fea");
        fs::copy_file(model, copy);
        if (damaged) WriteModelFileBytes(CQuarvelDoc::ToolsFileBeside(copy), "not a drawing\n");
        boxes.clear();
        auto* opened = dynamic_cast<CQuarvelDoc*>(app->OpenDocumentFile(copy.string()));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(boxes.boxes().size(), damaged ? 1u : 0u);
        if (damaged && !boxes.boxes().empty())
            EXPECT_NE(boxes.boxes()[0].text.find("damaged.gkt"), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_EQ(opened->get_entity_manager().filter_list_count(GKT_DrawingToolList::kToolSlot), 0);
        EXPECT_EQ(ModelEntitiesOf<CPiezometricLineEntity>(opened->get_entity_manager()).size(), 1u);
    }
}

}  // namespace
