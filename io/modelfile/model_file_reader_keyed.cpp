/*
 * Takes named text blocks of a model file and turns each into model data. A block reader notes the
 * current line number, has ReadBlockLines move the block's text from lines_ into a section, and
 * then lets the section, a list or the mesh parse that text. Mesh blocks go one of two ways:
 * ReadMeshBlock parses at once, while DeferMeshBlock stores the section in deferred_blocks_ until
 * ApplyDeferredMeshBlocks is called. Content that does not parse gives false with error_text_ set
 * by BlockFailed, whereas a missing end line or an empty mesh goes through FailAtEnd or Fail.
 */
#include "io/modelfile/model_file_reader.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "mesh/generator/mesh.h"
#include "mesh/model/material_mesh.h"
#include "model/objects/lists/boundary_list.h"
#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/lists/traction_group_list.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

// Files this program writes number their functions 0, 1, 2, ...; a larger
// index would only grow the table with empty functions.
constexpr int kMaxFunctionIndex = 10000;

}  // namespace

// The block's lines after its first one, which the dispatcher took, up to
// its last line (an empty line when it has no end text): the file stands
// after the block, the section holds what it read.
void CModelFileReader::ReadBlockLines(GKT_FileSection& section) {
    // An empty end text selects the other rule below: the first blank line ends the block.
    const std::string& end = section.end_text();
    // The end line as the section itself would take it.
    const GKT_FileSection end_probe(true, end, std::string());
    // The end text is given as the probe's start text above, so matches_start can judge an end
    // line by the rules that hold for a start line.
    std::string text;
    for (;;) {
        if (!lines_.Next(line_)) {
            // A block without end text may end with the file.
            if (end.empty()) break;
            FailAtEnd("the line \"" + end + ":\"");
        }
        // The line is added before the test for the end, so the closing line is part of the text
        // that the section gets.
        text += line_;
        text += '\n';
        if (end.empty() ? line_.empty() : end_probe.matches_start(line_)) break;
    }
    GKT_TextFile file;
    file.open_text(std::move(text));
    section.exchange_with_file(file);
}

bool CModelFileReader::BlockFailed(int first_line, const std::string& why) {
    error_text_ = plat::format_c("%s, line %d: ", lines_.GetName().c_str(), first_line) + why;
    return false;
}

namespace {

// The message a block's own reader (a list, the mesh) would show while the
// block is read: kept instead, for the reader's one message, which names the
// file and the block's line.
class BlockMessages {
public:
    // The handler captures this object's address, so the object must stay where it is while
    // installed; that is why copying is deleted below. The handler that was active before is kept
    // in previous_.
    BlockMessages()
        : previous_(plat::set_message_box_handler([this](const std::string& text, const std::string&, unsigned flags) {
              // The first message that has text is kept, and later ones do not replace it. The
              // caller still gets the default answer for its flags, so code that asks a question
              // can go on.
              if (text_.empty()) text_ = text;
              return plat::default_message_box_answer(flags);
          })) {}
    // Puts the earlier handler back on each way out of the scope, also when an exception passes
    // through.
    ~BlockMessages() { plat::set_message_box_handler(std::move(previous_)); }
    BlockMessages(const BlockMessages&) = delete;
    BlockMessages& operator=(const BlockMessages&) = delete;

    // The kept message, else the given one.
    std::string Or(const std::string& fallback) const { return text_.empty() ? fallback : text_; }

private:
    // Must stay declared before previous_: members are initialised in this order, and the handler
    // that writes to text_ is installed while previous_ is being initialised.
    std::string text_;
    plat::MessageBoxHandler previous_;
};

}  // namespace

bool CModelFileReader::ReadDefaultExteriorBC(QXMesh& mesh) {
    // Taken before ReadBlockLines moves on, since afterwards the reader stands behind the block
    // and a failure would name the wrong line.
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "default exterior boundary condition", "");
    ReadBlockLines(section);
    bool pinned = !mesh.HasInfiniteElements();
    try {
        section.exchange_bool("pinned", pinned, true);
    } catch (const GKT_FileSectionException& error) {
        return BlockFailed(first, BlockErrorText(error, true));
    }
    // Set only after the value was read without an exception, so a failed block leaves the model's
    // setting as it was.
    model_.exterior_pinned = pinned;
    return true;
}

bool CModelFileReader::ReadMaterialsMesh() {
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "materials mesh");
    ReadBlockLines(section);
    // A copy, because SerializeMaterials takes a pointer and the analysis settings should not
    // change through it.
    int stages = analysis_.stage_count;
    // Must live across the call in the return statement: a message shown during the call ends up
    // here, and Or is evaluated only after the call has returned false.
    const BlockMessages messages;
    return CMaterialMesh::SerializeMaterials(section, element_materials(), &stages) ||
           BlockFailed(first, messages.Or("the block \"materials mesh\" could not be read"));
}

bool CModelFileReader::ReadV6Geometry() {
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "v6 geometry");
    ReadBlockLines(section);
    CBoundaryList& boundaries = boundary_list();
    // The old boundaries go only after the whole block was taken from the file. A failure in the
    // transfer that follows does not bring them back.
    boundaries.Clear();
    boundaries.SetStageCount(analysis_.stage_count);
    std::string why;
    // Here it only keeps message boxes from showing; the reported reason comes from why.
    const BlockMessages messages;
    return boundaries.TransferKeyed(section, &why) || BlockFailed(first, why);
}

bool CModelFileReader::ReadBolts() {
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "bolts");
    ReadBlockLines(section);
    bolt_list().Clear();
    std::string why;
    const BlockMessages messages;
    return bolt_list().TransferKeyed(section, &why) || BlockFailed(first, why);
}

bool CModelFileReader::ReadUserDefinedGroundwaterFunctions() {
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "user defined groundwater function");
    ReadBlockLines(section);
    CUserDefinedFunction function;
    // Stays -1 when the file gives no index, which is tested after the block was read.
    int index = -1;
    try {
        std::vector<DPoint> points;
        section.exchange_quoted_string("function_name", function.name, true);
        section.exchange_int("function_index", index, false);
        section.exchange_point_array("function_points", points, true);
        // Thrown inside the try so that it is reported like any other error of the section, and
        // before the index can size the table.
        if (index > kMaxFunctionIndex)
            section.throw_error(plat::format_c("\"function_index\" is %d, above the largest index %d", index,
                                               kMaxFunctionIndex));
        function.points.reserve(points.size());
        for (const DPoint& p : points) function.points.push_back({p.x, p.y, {0, 0, 0}});
    } catch (const GKT_FileSectionException& error) {
        return BlockFailed(first, BlockErrorText(error, true));
    }
    // A function without its place in the table is dropped.
    if (index < 0) return true;
    std::vector<CUserDefinedFunction>& functions = groundwater_.user_functions;
    // Only an index past the end grows the table. With 2 functions and index 5, empty ones fill
    // places 2 to 4 and the insert puts this one at 5; with index 2 it is simply appended.
    if (index > int(functions.size())) functions.resize(std::size_t(index));
    functions.insert(functions.begin() + index, std::move(function));
    return true;
}

bool CModelFileReader::ReadProjectSummary() {
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "project summary text");
    ReadBlockLines(section);
    // Read into locals first, so a block that fails halfway leaves the whole summary in the model
    // unchanged.
    std::string analysis, author, comments, company, title;
    bool titled = false;
    try {
        section.exchange_quoted_string("analysis", analysis, true);
        section.exchange_quoted_string("author", author, true);
        section.exchange_quoted_string("comments", comments, true);
        section.exchange_quoted_string("company", company, true);
        // Older files give the title only on the solver's line.
        titled = section.exchange_quoted_string("title", title, false);
    } catch (const GKT_FileSectionException& error) {
        return BlockFailed(first, BlockErrorText(error, true));
    }
    // Without a title in the block, the one already in analysis_ stays.
    if (titled) analysis_.title = std::move(title);
    model_.summary_analysis = std::move(analysis);
    model_.summary_author = std::move(author);
    model_.summary_comments = std::move(comments);
    model_.summary_company = std::move(company);
    return true;
}

bool CModelFileReader::ReadTractionGroups() {
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "traction groups");
    ReadBlockLines(section);
    CTractionGroupList& groups = traction_groups();
    groups.Clear();
    // The stage count is set before the transfer, which fills the groups and is also handed the
    // distributed loads.
    groups.SetStageCount(analysis_.stage_count);
    std::string why;
    const BlockMessages messages;
    return groups.TransferKeyed(section, distributed_loads(), &why) || BlockFailed(first, why);
}

bool CModelFileReader::ReadDischargeSections() {
    const int first = lines_.GetLineNumber();
    GKT_FileSection section(true, "discharge sections start", "discharge sections end");
    ReadBlockLines(section);
    discharge_sections().Clear();
    std::string why;
    const BlockMessages messages;
    return discharge_sections().TransferKeyed(section, &why) || BlockFailed(first, why);
}

bool CModelFileReader::ReadMeshBlock(QXMesh& mesh, const char* name,
                                     bool (QXMesh::*exchange)(GKT_FileSection&, int)) {
    // The data hangs on the nodes and elements of the mesh read before it.
    if (mesh.GetNodeCount() == 0) Fail(std::string("a meshed model for the block \"") + name + "\"", line_);
    const int first = lines_.GetLineNumber();
    // The name "staged displacements" gives the start line "staged displacements start" and the
    // end line "staged displacements end".
    const std::string start = std::string(name) + " start", end = std::string(name) + " end";
    GKT_FileSection section(true, start, end);
    ReadBlockLines(section);
    const BlockMessages messages;
    return (mesh.*exchange)(section, analysis_.stage_count) ||
           BlockFailed(first, messages.Or(std::string("the block \"") + name + "\" could not be read"));
}

// Takes the block's lines now, because the file is read once from front to back, but leaves
// parsing to ApplyDeferredMeshBlocks. True therefore says only that the block was complete, not
// that its content is good.
bool CModelFileReader::DeferMeshBlock(QXMesh& mesh, const char* name,
                                      bool (QXMesh::*exchange)(GKT_FileSection&, int)) {
    if (mesh.GetNodeCount() == 0) Fail(std::string("a meshed model for the block \"") + name + "\"", line_);
    CDeferredBlock block;
    block.first_line = lines_.GetLineNumber();
    block.name = name;
    block.exchange = exchange;
    // Held by pointer, so moving the block into the vector does not move the section itself.
    block.section = std::make_unique<GKT_FileSection>(true, std::string(name) + " start", std::string(name) + " end");
    ReadBlockLines(*block.section);
    deferred_blocks_.push_back(std::move(block));
    return true;
}

bool CModelFileReader::ApplyDeferredMeshBlocks(QXMesh& mesh) {
    // The list is emptied before the first block is applied, so a failure midway leaves nothing
    // behind that a second call would apply again. Blocks are applied in file order.
    std::vector<CDeferredBlock> blocks = std::move(deferred_blocks_);
    deferred_blocks_.clear();
    for (CDeferredBlock& block : blocks) {
        // A new one for each block, so that a message from an earlier block is not reported for
        // this one.
        const BlockMessages messages;
        if (!(mesh.*block.exchange)(*block.section, analysis_.stage_count))
            return BlockFailed(block.first_line,
                               messages.Or("the block \"" + block.name + "\" could not be read"));
    }
    return true;
}

// The conditions that hang on the boundary nodes and liner ends are read
// once the mesh knows its boundaries, joints and liners.
bool CModelFileReader::ReadGroundwaterBoundaryConditions(QXMesh& mesh) {
    return DeferMeshBlock(mesh, "groundwater boundary conditions", &QXMesh::SerializeGroundwaterBCs);
}

bool CModelFileReader::ReadStagedDisplacements(QXMesh& mesh) {
    // Read at once, unlike the three conditions around it, so it needs only the nodes and elements
    // that are already there.
    return ReadMeshBlock(mesh, "staged displacements", &QXMesh::SerializeStagedRestraints);
}

bool CModelFileReader::ReadLinerMomentBcs(QXMesh& mesh) {
    return DeferMeshBlock(mesh, "liner moment bcs", &QXMesh::SerializeLinerMoments);
}

bool CModelFileReader::ReadLinerHingeBcs(QXMesh& mesh) {
    return DeferMeshBlock(mesh, "liner hinge bcs", &QXMesh::SerializeLinerHinges);
}
