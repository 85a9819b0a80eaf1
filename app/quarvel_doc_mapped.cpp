// Mapped meshing of three- and four-sided regions, the contiguity check of
// the stages and the element-quality display of the analysis mesh.
#include "app/quarvel_doc.h"

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/dialog_providers.h"
#include "app/doc_boundary_walk.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "framework/core/temp_names.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/mapped_region.h"
#include "mesh/generator/mesh_exception.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/mesh_quality_dialog.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/busy_cursor.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace fs = std::filesystem;

namespace {

using doc_boundary_walk::for_each_segment;
using doc_boundary_walk::segment_start;

constexpr char kRegionAdvice[] =
    "\n\nOnly 3-sided or (convex) 4-sided regions can be map meshed, and the boundaries must be appropriately "
    "discretized.";
constexpr char kNoRegionText[] = "Could not find any region suitable for mapped meshing.";
constexpr char kAllMappedText[] = "All possible regions are already mapped";
constexpr char kRegionNotMappedText[] = "Could not map mesh selected region";
constexpr char kAlreadyMappedText[] = "Selected region is already mapped meshed";
constexpr char kContainsSegmentsText[] = "Selected region cannot contain other boundary segments";
constexpr char kContiguousText[] = "The mesh is contiguous";
constexpr char kContiguousStagesText[] = "The mesh is contiguous in all stages";
// The generation mode the mapped regions record as the mesh's type.
constexpr int kMappedMode = 1;
constexpr int kBoundaryKinds[] = {kTypeExternal, kTypeExcavation, kTypeStage, kTypeMaterial,
                                  kTypeStructuralInterface, kTypeJoint};

// A region of the material mesh whose 3 or 4 corners are all mesh nodes;
// the fourth corner is -1 for three sides.
struct Candidate {
    std::array<int, 4> corners{-1, -1, -1, -1};
    std::vector<DPoint> outline;
};

// region_count, when given, gets the number of regions of every shape.
std::vector<Candidate> candidate_regions(const CMaterialMesh* material_mesh, QXMesh& mesh,
                                         std::size_t* region_count = nullptr) {
    std::vector<Candidate> out;
    if (region_count) *region_count = 0;
    if (!material_mesh) return out;
    std::vector<CMeshRegion> regions;
    material_mesh->FindRegions(regions);
    if (region_count) *region_count = regions.size();
    for (CMeshRegion& region : regions) {
        const std::size_t n = region.outline.size();
        if (n != 3 && n != 4) continue;
        Candidate candidate;
        bool all_nodes = true;
        for (std::size_t i = 0; i < n && all_nodes; ++i) {
            candidate.corners[i] = mesh.FindNodeAt(region.outline[i].x, region.outline[i].y, kFirstMeshNode, -1.0);
            all_nodes = candidate.corners[i] >= 0;
        }
        if (!all_nodes) continue;
        candidate.outline = std::move(region.outline);
        out.push_back(std::move(candidate));
    }
    return out;
}

bool already_mapped(const QXMesh& mesh, const Candidate& c) {
    return mesh.GetMappedRegionCount() > 0 &&
           mesh.FindMappedRegion(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
}

// The quiet trial: the region joins the mesh's list without a rebuild.
bool try_region(QXMesh& mesh, const Candidate& c) {
    int side1 = 0, side2 = 0;
    return mesh.AddMappedRegion(side1, side2, c.corners[0], c.corners[1], c.corners[2], c.corners[3], false) ==
               kMappedRegionDefined &&
           mesh.GenerateMappedMesh(kMappedMode, side1, side2, false);
}

// Takes the trial's region out and adds it again with the mesh's messages.
bool readd_with_messages(QXMesh& mesh, const Candidate& c) {
    mesh.RemoveLastMappedRegion();
    int side1 = 0, side2 = 0;
    return mesh.AddMappedRegion(side1, side2, c.corners[0], c.corners[1], c.corners[2], c.corners[3], true) ==
           kMappedRegionDefined;
}

std::vector<CMappedRegion> mapped_regions_of(const QXMesh& mesh) {
    std::vector<CMappedRegion> regions;
    mesh.CopyMappedRegions(regions);
    return regions;
}

bool contains(const std::vector<DPoint>& outline, const DPoint& point) {
    return PointInPolygonRaw(point.x, point.y, outline.size(), outline.data(), 1, 0.0);
}

// Twice the shared point tolerance of the two points.
bool same_point(const DPoint& a, const DPoint& b) {
    return CoordsCoincide(a.x, a.y, b.x, b.y, 2.0 * RelativeTolerance4(a.x, a.y, b.x, b.y));
}

struct Segment {
    DPoint a, b;
};

// A private folder for the document's copy, removed with everything in it.
class CopyFolder {
public:
    CopyFolder() {
        const fs::path base = GetUndoTempFolder();
        if (base.empty()) return;
        std::string pattern = (base / "mappedXXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~CopyFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

bool CQuarvelDoc::BuildMappedRegion(const std::vector<CMappedRegion>& regions_before, const std::string& undo_name) {
    CStageMesh* mesh = stage_mesh_;
    // The rebuild replaces every element: the document as it stands is kept
    // aside so that a failure can put back the mesh with all its data.
    CopyFolder folder;
    const fs::path copy = folder.path().empty() ? fs::path() : folder.path() / "before.qvl";
    // The copy holds the mapped regions of before the step, not the trials'.
    const std::vector<CMappedRegion> trials = mapped_regions_of(*mesh);
    mesh->SetMappedRegions(regions_before);
    const bool kept = !copy.empty() && WriteModelFile(copy, true);
    mesh->SetMappedRegions(trials);
    if (!kept) {
        mesh->SetMappedRegions(regions_before);
        if (copy.empty())
            plat::message_box("The model could not be kept aside for mapped meshing: no private temporary folder.",
                              std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    CMeshDataTransfer data;
    data.Capture(*mesh, stages);
    bool built = false;
    std::string error;
    try {
        plat::BusyCursor busy;
        const CMappedRegion* last = mesh->GetMappedRegion(mesh->GetMappedRegionCount() - 1);
        const int side1 = last ? int(last->side_nodes[0].size()) - 1 : 0;
        const int side2 = last ? int(last->side_nodes[1].size()) - 1 : 0;
        built = mesh->GenerateMappedMesh(kMappedMode, side1, side2, true) && mesh->GetErrorText().empty() &&
                mesh->GetElementCount() > 0;
    } catch (const CMeshException& e) {
        error = e.what();
    }
    if (!built) {
        if (error.empty()) error = mesh->GetErrorText();
        if (error.empty()) error = "The mapped mesh could not be generated.";
        ReadModelFile(copy, true);
        plat::message_box(error, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    if (material_mesh_) mesh->CopyMaterialsFrom(material_mesh_);
    data.Apply(*mesh, stages);
    ApplyTractionsToMesh(false);
    ApplyJointInstallStagesToMesh(get_entity_manager(), settings_, mesh);
    ApplyJointPropertiesToMesh();
    change_flags_.loads = 1;
    CommitEdit(undo_name);
    return true;
}

void CQuarvelDoc::AutomaticMappedMesh() {
    if (!stage_mesh_) return;
    CStageMesh& mesh = *stage_mesh_;
    const std::vector<CMappedRegion> before = mapped_regions_of(mesh);
    std::size_t regions = 0;
    const std::vector<Candidate> candidates = candidate_regions(material_mesh_, mesh, &regions);
    bool test_mapped = mesh.GetMappedRegionCount() > 0;
    int failed = 0;
    const Candidate* good = nullptr;
    for (const Candidate& c : candidates) {
        if (test_mapped && already_mapped(mesh, c)) continue;
        if (try_region(mesh, c)) {
            good = &c;
        } else {
            ++failed;
            test_mapped = false;
        }
    }
    if (good) {
        if (!readd_with_messages(mesh, *good)) {
            mesh.SetMappedRegions(before);
            return;
        }
        if (!BuildMappedRegion(before, "Automatic Mapped Mesh")) return;
    } else if (!candidates.empty() && test_mapped) {
        // Regions that are no candidates are named below all the same.
        plat::message_box(kAllMappedText, std::string(), plat::MB_OK);
    }
    if (candidates.empty() || failed > 0 || candidates.size() < regions) {
        const int mapped = int(candidates.size()) - failed;
        const std::string done =
            mapped != 0
                ? plat::format_c("Mapped meshing was applied to %d region(s). Some regions could not be map meshed.",
                                 mapped)
                : std::string(kNoRegionText);
        const std::string text = done + kRegionAdvice;
        if (app_ && app_->dialogs().analysis.auto_map_mesh)
            app_->dialogs().analysis.auto_map_mesh(text);
        else
            plat::message_box(text, std::string(), plat::MB_OK);
    }
}

bool CQuarvelDoc::OnManualMappedMesh() {
    if (!stage_mesh_) return false;
    const bool four = mode == static_cast<int>(InteractiveMode::MapFourSided);
    const std::size_t sides = four ? 4 : 3;
    GKT_EntityManager& manager = get_entity_manager();
    std::vector<CPolyLine*> boundaries;
    int marked = 0;
    for (CEntity* e : manager.entities()) {
        const int type = e->get_type_code();
        for (const int kind : kBoundaryKinds)
            if (type == kind)
                if (auto* line = dynamic_cast<CPolyLine*>(e)) {
                    boundaries.push_back(line);
                    for_each_segment(*line, [&](int i) { marked += line->is_segment_marked(i) ? 1 : 0; });
                }
    }
    if (std::size_t(marked) < sides) {
        plat::message_box(four ? "Four segments forming a closed region must be selected to complete map meshing!"
                               : "Three segments forming a closed region must be selected to complete map meshing!",
                          std::string(), plat::MB_OK);
        return false;
    }
    // The marked segments, each once whatever its direction, and the midpoints
    // of every other segment for the containment test.
    std::vector<Segment> taken;
    std::vector<DPoint> others;
    for (CPolyLine* line : boundaries) {
        for_each_segment(*line, [&](int i) {
            const DPoint a = line->get_vertex_point(segment_start(*line, i)), b = line->get_vertex_point(i);
            if (!line->is_segment_marked(i)) {
                others.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
                return;
            }
            if (taken.size() == sides) return;
            bool twice = false;
            for (const Segment& s : taken)
                twice = twice || (same_point(s.a, a) && same_point(s.b, b)) ||
                        (same_point(s.a, b) && same_point(s.b, a));
            if (!twice) taken.push_back({a, b});
        });
    }
    // The chain from the first segment on, each next one attached at the last point.
    std::vector<DPoint> chain;
    std::vector<bool> used(taken.size(), false);
    if (!taken.empty()) {
        chain = {taken[0].a, taken[0].b};
        used[0] = true;
        for (bool attached = true; attached;) {
            attached = false;
            for (std::size_t i = 0; i < taken.size() && !attached; ++i) {
                if (used[i]) continue;
                if (same_point(taken[i].a, chain.back())) {
                    chain.push_back(taken[i].b);
                } else if (same_point(taken[i].b, chain.back())) {
                    chain.push_back(taken[i].a);
                } else {
                    continue;
                }
                used[i] = attached = true;
            }
        }
    }
    // Each segment attached adds a point: all were used when the chain has one more.
    if (taken.size() != sides || chain.size() != sides + 1 || !same_point(chain.back(), chain.front())) {
        plat::message_box(four ? "The four selected segments must form a closed region"
                               : "The three selected segments must form a closed region",
                          std::string(), plat::MB_OK);
        return false;
    }
    chain.pop_back();
    for (const DPoint& m : others)
        if (PointInPolygonRaw(m.x, m.y, chain.size(), chain.data(), 0, 0.0)) {
            plat::message_box(kContainsSegmentsText, std::string(), plat::MB_OK);
            return false;
        }
    CStageMesh& mesh = *stage_mesh_;
    std::array<int, 4> corners{-1, -1, -1, -1};
    for (std::size_t i = 0; i < sides; ++i) {
        corners[i] = mesh.FindNodeAt(chain[i].x, chain[i].y, kFirstMeshNode, -1.0);
        if (corners[i] < 0) return false;
    }
    const std::vector<CMappedRegion> before = mapped_regions_of(mesh);
    // The rebuild reports its steps in the status bar. A failed rebuild reads
    // the model back into a new mesh: the guard asks for the current one.
    struct StatusBarLent {
        CQuarvelDoc& doc;
        ~StatusBarLent() {
            if (CStageMesh* current = doc.GetStageMesh()) current->SetStatusBar(nullptr);
        }
    } lent{*this};
    if (CMainFrame* frame = main_frame()) mesh.SetStatusBar(&frame->get_status_bar());
    int side1 = 0, side2 = 0;
    // The mesh's own message explains a refusal.
    if (mesh.AddMappedRegion(side1, side2, corners[0], corners[1], corners[2], corners[3], true) !=
        kMappedRegionDefined)
        return false;
    return BuildMappedRegion(before, four ? "Map mesh rectangular region" : "Map mesh triangular region");
}

bool CQuarvelDoc::MappedMeshAtPoint(const DPoint& point) {
    if (!stage_mesh_ || !material_mesh_) return false;
    std::vector<DPoint> outline;
    if (!material_mesh_->FindRegionAt(point, outline)) return false;
    CStageMesh& mesh = *stage_mesh_;
    const std::vector<CMappedRegion> before = mapped_regions_of(mesh);
    const std::vector<Candidate> candidates = candidate_regions(material_mesh_, mesh);
    const Candidate* hit = nullptr;
    for (const Candidate& c : candidates)
        if (contains(c.outline, point)) hit = &c;
    if (hit && already_mapped(mesh, *hit)) {
        plat::message_box(kAlreadyMappedText, std::string(), plat::MB_OK);
        return false;
    }
    if (hit && try_region(mesh, *hit)) {
        if (!readd_with_messages(mesh, *hit)) {
            mesh.SetMappedRegions(before);
            return false;
        }
        return BuildMappedRegion(before, "Manual Mapped Mesh");
    }
    const std::string text = std::string(kRegionNotMappedText) + kRegionAdvice;
    if (app_ && app_->dialogs().analysis.auto_map_mesh)
        app_->dialogs().analysis.auto_map_mesh(text);
    else
        plat::message_box(text, std::string(), plat::MB_OK);
    return false;
}

namespace {

// The contiguity check's window: Cancel sets the mesh's cancel flag, which
// the check reads.
class CancelBridge : public CProgressDialog {
public:
    explicit CancelBridge(CStageMesh& mesh)
        : CProgressDialog("Contiguous mesh check ...", &cancel_, true, false, false), mesh_(mesh) {}
    int PumpMessages() override {
        const int going_on = CProgressDialog::PumpMessages();
        if (cancel_ != 0) mesh_.SetCancelRequested(true);
        return going_on;
    }

private:
    int cancel_ = 0;
    CStageMesh& mesh_;
};

}  // namespace

void CQuarvelDoc::OnContiguousMeshCheck() {
    if (!stage_mesh_) return;
    CStageMesh& mesh = *stage_mesh_;
    if (mesh.HasDisconnectedStages()) {
        mesh.FreeContiguityResults();
        UpdateAllViews(nullptr, 0, nullptr);
        return;
    }
    const int stages = settings_ ? settings_->analysis().GetStageCount() : 1;
    std::string text;
    bool cancelled = false;
    {
        plat::BusyCursor busy;
        mesh.SetCancelRequested(false);
        // The window stays away for short checks; its Cancel reaches the
        // check through the mesh's own flag at the next pump.
        CancelBridge progress(mesh);
        mesh.SetProgressDialog(&progress);
        try {
            mesh.ContiguityCheck(stages, false, text);
        } catch (const CMeshException&) {
            cancelled = true;
        } catch (int) {
            cancelled = true;
        }
        mesh.SetProgressDialog(nullptr);
    }
    if (!cancelled && !mesh.IsCancelRequested()) {
        if (text.empty())
            plat::message_box(stages == 1 ? kContiguousText : kContiguousStagesText, std::string(),
                              plat::MB_OK | plat::MB_ICONINFORMATION);
        else
            plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR);
    }
    mesh.SetCancelRequested(false);
    UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelDoc::OnShowMeshQuality() {
    if (!stage_mesh_) return;
    stage_mesh_->SetShowQuality(!stage_mesh_->IsQualityShown());
    UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelDoc::OnDefineMeshQuality() {
    if (!stage_mesh_) return;
    CUserSettingsKey user{services().store, app_ ? app_->get_registry_key(GKT_KEY_ROOT) : std::string()};
    DefineMeshQuality(*stage_mesh_, this, user);
}

bool CQuarvelDoc::CanResetCustomDiscretization() const {
    return !stage_mesh_ && settings_ && settings_->IsDiscretized() && custom_divisions_ &&
           custom_divisions_->HasCustomDivisions();
}

void CQuarvelDoc::ResetCustomDiscretization() {
    if (!custom_divisions_) return;
    custom_divisions_->ClearCustomDivisions();
    if (!settings_ || !settings_->IsDiscretized()) return;
    // Discretize removes the old divisions first and says why it refused.
    Discretize();
    CommitEdit("Reset custom discretizations");
}
