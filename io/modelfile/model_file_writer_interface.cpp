/*
 * Writes the interface part of a model file: a version header, then a long run of sections in a
 * fixed order that ends at the first one reported as failed. The later sections are keyed blocks.
 * Each of their methods collects its data from the settings, the mesh or the document's drawing
 * entities, fills a GKT_FileSection and hands it to WriteBlock, which puts it in the file behind
 * any text still pending. A separate pass at the end records on the bolts which mesh elements they
 * cross.
 */
#include "io/modelfile/model_file_writer.h"

#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/version.h"
#include "io/modelfile/model_file_document.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/lists/boundary_list.h"
#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/lists/traction_group_list.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"

// Each section has run by the time Step sees its result, and the || and && chains keep the ones
// after a failure from starting. The sections called without Step have no result checked here. The
// order of the calls is the order of the sections in the file.
bool CModelFileWriter::WriteInterface() {
    Out("\ninterface:\n");
    // This version is a fixed text, apart from the program version below. The line is left open;
    // the line breaks at the start of the next text end it.
    Out("Version 2.0");
    // The document's own version text goes first, and the running program's version only fills in
    // when the document has none.
    std::string version = document_.GetVersionText();
    if (version.empty()) version = GetProgramVersionText();
    Out("\n\nprogram version:\n" + version + "\n");
    Out(settings_.IsDiscretized() ? "\ndiscretized: 1\n" : "\ndiscretized: 0\n");
    // Written only when the second count is larger: counts of 120 and 150 give the line "120 150",
    // while equal counts leave the whole section out.
    if (nodes_after_layers_ > nodes_before_layers_)
        Out(plat::format_c("\ncomposite_node_range:\n%d %d\n", nodes_before_layers_, nodes_after_layers_));

    if (!Step("the material indexing", WriteMaterialIndexing()) ||
        !Step("the material properties", WriteMaterialProperties()))
        return false;
    // Whatever the groundwater method: a model set up for one method keeps
    // what the user gave for another.
    WriteGroundwaterMaterialProperties();
    if (!Step("the bolt properties", WriteBoltProperties()) || !Step("the joint properties", WriteJointProperties()) ||
        !Step("the liner properties", WriteLinerProperties()))
        return false;
    WriteColors();
    if (!Step("the joint stage factors", WriteJointStageFactors()) ||
        !Step("the liner stage factors", WriteLinerStageFactors()) ||
        !Step("the structural properties", WriteStructuralProperties()) ||
        !Step("the structural joints", WriteStructuralJoints()) ||
        !Step("the composite liner properties", WriteCompositeLinerProperties()) ||
        !Step("the composite beams", WriteCompositeBeams()) ||
        !Step("the loading", WriteLoadingSections()) || !Step("the strength reduction zone", WriteSSRZone()) ||
        !Step("the changed beam nodes", WriteChangedBeamNodes()) || !Step("the stage names", WriteStageNames()) ||
        !Step("the mesh setup", WriteMeshSetup()) ||
        !Step("the default exterior boundary condition", WriteDefaultExteriorBC()))
        return false;
    WriteDiscRegions();
    if (!Step("the groundwater setup", WriteGroundwaterSetup()) || !Step("the piezometric lines", WritePiezos()) ||
        !Step("the water pressure grid", WriteGroundwaterGrids()))
        return false;
    WriteMappedMeshingRegions();
    // From here on, apart from what the section methods skip for themselves, the data go out as
    // keyed blocks. The result of this chain is the result of the whole interface part.
    return Step("the materials mesh block", WriteMaterialsMesh()) && Step("the geometry block", WriteV6Geometry()) &&
           Step("the bolts block", WriteBolts()) &&
           Step("the user defined groundwater functions", WriteUserDefinedGroundwaterFunctions()) &&
           Step("the project summary", WriteProjectSummary()) &&
           Step("the traction groups block", WriteTractionGroups()) &&
           Step("the groundwater boundary conditions", WriteGroundwaterBoundaryConditions()) &&
           Step("the discharge sections block", WriteDischargeSections()) &&
           Step("the staged displacements", WriteStagedDisplacements()) &&
           Step("the liner moments", WriteLinerMomentBcs()) && Step("the liner hinges", WriteLinerHingeBcs());
}

// Keyed blocks.

bool CModelFileWriter::WriteBlock(GKT_FileSection& section, bool filled) {
    // An unfilled section leaves the file and the pending text untouched. The false then means
    // that no block was written; it sets no error message here.
    if (!filled) return false;
    // A block's lines go straight to the file: no piece of a line may wait.
    if (!pending_.empty()) OutLine("");
    section.exchange_with_file(file_);
    return true;
}

bool CModelFileWriter::WriteDefaultExteriorBC() {
    GKT_FileSection section(false, "default exterior boundary condition", "");
    // The setting is reduced to a yes or no: 0 is pinned, and any other value is written as not
    // pinned.
    bool pinned = settings_.model_data().default_exterior_condition == 0;
    section.exchange_bool("pinned", pinned, true);
    return WriteBlock(section, true);
}

bool CModelFileWriter::WriteMaterialsMesh() {
    // An undo snapshot keeps the materials in its mesh side file.
    if (material_mesh_ == nullptr || IsSnapshotWrite()) return true;
    // The stage count goes both into the collecting of the triangles and, by address, into their
    // serialization, so the two work with the same number. What SerializeMaterials returns decides
    // whether the block is written.
    int stages = settings_.analysis().GetStageCount();
    std::vector<CElementTriangle> triangles;
    material_mesh_->GetElementTriangles(triangles, stages);
    GKT_FileSection section(false, "materials mesh");
    return WriteBlock(section, CMaterialMesh::SerializeMaterials(section, triangles, &stages));
}

// The list is built afresh from the drawing entities on each call, so it holds the geometry as it
// is at the moment of the save. The stage count has to be set before the transfer, which takes no
// count of its own.
bool CModelFileWriter::WriteV6Geometry() {
    CBoundaryList boundaries;
    boundaries.CollectFromEntityManager(document_.GetEntityManager());
    boundaries.SetStageCount(settings_.analysis().GetStageCount());
    GKT_FileSection section(false, "v6 geometry");
    std::string error;
    // A failed transfer returns before WriteBlock, so a partly filled section never reaches the
    // file. The bolts, traction groups and discharge sections below keep the same order.
    if (!boundaries.TransferKeyed(section, &error)) return Fail("the geometry block", error);
    return WriteBlock(section, true);
}

bool CModelFileWriter::WriteBolts() {
    CBoltList bolts;
    bolts.CollectFromEntityManager(document_.GetEntityManager());
    GKT_FileSection section(false, "bolts");
    std::string error;
    if (!bolts.TransferKeyed(section, &error)) return Fail("the bolts block", error);
    return WriteBlock(section, true);
}

// Writes one block per function, all under the same section name, and none when the list is empty.
// Three functions give three blocks with function_index 0, 1 and 2, which keeps each one's place
// in the list.
bool CModelFileWriter::WriteUserDefinedGroundwaterFunctions() {
    const std::vector<CUserDefinedFunction>& functions = settings_.groundwater().user_functions;
    for (int i = 0; i < int(functions.size()); ++i) {
        const CUserDefinedFunction& function = functions[std::size_t(i)];
        GKT_FileSection section(false, "user defined groundwater function");
        std::string name = function.name;
        int index = i;
        std::vector<DPoint> points;
        points.reserve(function.points.size());
        // The points are copied into DPoint, the type the array is handed over in.
        for (const CUserDefinedFunction::Point& p : function.points) points.push_back({p.x, p.y});
        section.exchange_quoted_string("function_name", name, true);
        section.exchange_int("function_index", index, true);
        section.exchange_point_array("function_points", points, true);
        // The block is always filled, so the result has nothing to tell.
        WriteBlock(section, true);
    }
    return true;
}

bool CModelFileWriter::WriteProjectSummary() {
    // The texts are copied into locals and written even when they are empty, so the block is there
    // in every file that gets this far.
    const CAnalysisSettings& a = settings_.analysis();
    std::string analysis = a.GetAnalysisText(), author = a.GetAuthor(), comments = a.GetComments(),
                company = a.GetCompany(), title = a.GetTitle();
    GKT_FileSection section(false, "project summary text");
    section.exchange_quoted_string("analysis", analysis, true);
    section.exchange_quoted_string("author", author, true);
    section.exchange_quoted_string("comments", comments, true);
    section.exchange_quoted_string("company", company, true);
    // The solver's title line cannot hold a double quote: the title as the
    // user typed it is kept here.
    section.exchange_quoted_string("title", title, true);
    return WriteBlock(section, true);
}

// Works as the geometry block does, but the transfer also takes the distributed load table from
// the settings, since the groups alone do not hold all it works with.
bool CModelFileWriter::WriteTractionGroups() {
    CTractionGroupList groups;
    groups.CollectFromEntityManager(document_.GetEntityManager());
    groups.SetStageCount(settings_.analysis().GetStageCount());
    GKT_FileSection section(false, "traction groups");
    std::string error;
    if (!groups.TransferKeyed(section, settings_.DistributedLoadTable(), &error))
        return Fail("the traction groups block", error);
    return WriteBlock(section, true);
}

// The mesh fills the section itself and tells whether the block is to be written. Without a mesh
// there is nothing to write, and that counts as success. The staged displacements, liner moments
// and liner hinges below follow the same pattern.
bool CModelFileWriter::WriteGroundwaterBoundaryConditions() {
    if (mesh_ == nullptr) return true;
    GKT_FileSection section(false, "groundwater boundary conditions start", "groundwater boundary conditions end");
    return WriteBlock(section, mesh_->SerializeGroundwaterBCs(section, settings_.analysis().GetStageCount()));
}

// These come from the drawing entities and not from the mesh, so the block is written for a model
// that has no mesh as well.
bool CModelFileWriter::WriteDischargeSections() {
    CDischargeSectionList sections;
    sections.CollectFromEntityManager(document_.GetEntityManager());
    GKT_FileSection section(false, "discharge sections start", "discharge sections end");
    std::string error;
    if (!sections.TransferKeyed(section, &error)) return Fail("the discharge sections block", error);
    return WriteBlock(section, true);
}

bool CModelFileWriter::WriteStagedDisplacements() {
    if (mesh_ == nullptr) return true;
    GKT_FileSection section(false, "staged displacements start", "staged displacements end");
    return WriteBlock(section, mesh_->SerializeStagedRestraints(section, settings_.analysis().GetStageCount()));
}

bool CModelFileWriter::WriteLinerMomentBcs() {
    if (mesh_ == nullptr) return true;
    GKT_FileSection section(false, "liner moment bcs start", "liner moment bcs end");
    return WriteBlock(section, mesh_->SerializeLinerMoments(section, settings_.analysis().GetStageCount()));
}

bool CModelFileWriter::WriteLinerHingeBcs() {
    if (mesh_ == nullptr) return true;
    GKT_FileSection section(false, "liner hinge bcs start", "liner hinge bcs end");
    return WriteBlock(section, mesh_->SerializeLinerHinges(section, settings_.analysis().GetStageCount()));
}

// The bolts on the mesh.

bool CModelFileWriter::ComputeBoltCrossings(bool clear) {
    // Both vectors are reused from bolt to bolt; each bolt gets its own copy of the results.
    std::vector<int> elements;
    std::vector<DPoint> points;
    for (CSupport_Bolts* bolt : ModelBolts()) {
        // The old results go before the test below, so a bolt that is skipped, for want of a mesh
        // or of a second vertex, does not keep crossings found on an earlier mesh. With clear set,
        // this is all the call does.
        bolt->crossed_elements.clear();
        bolt->crossing_points.clear();
        bolt->crossing_count = 0;
        if (clear || mesh_ == nullptr || bolt->get_vertex_count() < 2) continue;
        DPoint first, second;
        // The search runs between the first two vertices after scaling about their midpoint, not
        // between the exact end points. For a bolt from x = 0 to x = 10 a scale of 1.02 would
        // search from -0.1 to 10.1. The crossing points kept below belong to that scaled segment.
        CSupport_Bolts::ScaleAboutMidpoint(bolt->get_vertex_point(0), bolt->get_vertex_point(1), kBoltCrossingScale,
                                           first, second);
        const int count = mesh_->FindElementsAlongSegment(first.x, first.y, second.x, second.y, elements, points);
        bolt->crossed_elements.assign(elements.begin(), elements.end());
        bolt->crossing_points = points;
        // The count is the one the search returned, not the size of either list.
        bolt->crossing_count = count;
    }
    return true;
}
