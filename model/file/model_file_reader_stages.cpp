// The stage blocks of the solver input read back into the mesh and the
// model data: one keyword loop per stage, each block read row by row until
// its first row that does not fit.

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/core/progress.h"
#include "model/file/model_file_reader.h"
#include "model/file/text_scan.h"
#include "mesh/generator/joint_element.h"
#include "model/meshes/stage_mesh.h"
#include "plat/text.h"

namespace {

// The order must match FirstStageKey: a keyword's place in this list, counted from 1, is the key
// the stage loop receives.
constexpr const char* kFirstStageKeywords[] = {
    "anchored bolts", "bonded bolts", "queens bolts", "shear bolts", "joints",   "beams",
    "delete",         "tractions",    "restraints",   "forces",      "nodes",    "infinites",
    "springs",        "load curve",   "piezos",       "gwgrids",     "pore pressure", "tieback bolts",
};
// Guards the length only; two swapped entries would still compile and send blocks to the wrong
// reader.
static_assert(std::size(kFirstStageKeywords) == 18);

// Starts at 1 because 0 and negative results of the keyword search have meanings of their own in
// ReadStageLines.
enum FirstStageKey : int {
    kFirstAnchoredBolts = 1, kFirstBondedBolts, kFirstQueensBolts, kFirstShearBolts, kFirstJoints, kFirstBeams, kFirstDelete, kFirstTractions, kFirstRestraints, kFirstForces, kFirstNodes,
    kFirstInfinites, kFirstSprings, kFirstLoadCurve, kFirstPiezos, kFirstGroundwaterGrids, kFirstPorePressure,
    kFirstTiebackBolts,
};

// The later stages have their own numbering, matched by LaterStageKey: "delete" is 7 in the first
// list but 4 here, so a key makes sense only together with its stage.
constexpr const char* kLaterStageKeywords[] = {
    "forces", "tractions",    "set",         "delete",      "elements",      "beams",  "anchored bolts",
    "bonded bolts", "queens bolts", "shear bolts", "springs", "pore pressure", "joints", "tieback bolts",
};
static_assert(std::size(kLaterStageKeywords) == 14);

enum LaterStageKey : int {
    kLaterForces = 1, kLaterTractions, kLaterSet, kLaterDelete, kLaterElements, kLaterBeams,
    kLaterAnchoredBolts, kLaterBondedBolts, kLaterQueensBolts, kLaterShearBolts, kLaterSprings, kLaterPorePressure,
    kLaterJoints, kLaterTiebackBolts,
};

// The text before the first blank: a row's leading number.
std::string_view FirstToken(std::string_view line) {
    // A blank line gives an empty view. The result points into the given line, so one taken from
    // line_ must be used before the next row is read.
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    return line.substr(start, end - start);
}

// The number after the prefix of a material name ("rock3", "joint2").
bool NumberAfterPrefix(std::string_view token, std::string_view prefix, int& number) {
    // "joint2" with the prefix "joint" gives 2. A token without the prefix leaves the number
    // untouched.
    return token.starts_with(prefix) && ParseWholeInt(token.substr(prefix.size()), number);
}

}  // namespace

// Values.

bool CModelFileReader::StageNumber(const char* key, double& value) const { return NumberIn(line_, key, value); }

// False means the key is missing, has no value or says "free", and the caller's value is not to be
// relied on beyond its preset; that is why callers start from 0. Any other text that is no number
// stops the reading.
bool CModelFileReader::NumberIn(std::string_view text, const char* key, double& value) const {
    std::string_view token;
    if (!GetValueAfterKey(key, text, token) || token.empty()) return false;
    if (ParseWholeDouble(token, value)) return true;
    // "free" (a direction a restraint leaves free) is no number; a number
    // the solver could not take ("nan", "inf", "1e999") and any other word
    // are refused, as a value read as none would be lost.
    if (token == "free") return false;
    Fail(std::string("a finite number after \"") + key + "\"", token);
}

// Unlike StageNumber this refuses nothing: a missing key and a malformed number both come back as
// false, so callers that need the value must test the result.
bool CModelFileReader::StageInteger(const char* key, int& value) const {
    std::string_view token;
    return GetValueAfterKey(key, line_, token) && ParseWholeInt(token, value);
}

// Replaces line_, which leaves string views taken from the row before pointing at changed text.
bool CModelFileReader::NextStageRow() {
    if (lines_.Next(line_)) return true;
    // The end of the file inside a stage ends all stage reading.
    stages_ended_ = true;
    return false;
}

// A block's rows run to the blank line before the next keyword: a line
// that is neither would drop the rows after it without a word.
void CModelFileReader::EndOfRows(const char* block) const {
    // Each block reader calls this on its first row that does not fit. It returns only for a blank
    // line, so a misspelt row cannot pass as the end of a block.
    if (line_.find_first_not_of(" \t") == std::string::npos) return;
    Fail(std::string("a row of \"") + block + ":\" or the blank line after its rows", line_);
}

// The frame.

bool CModelFileReader::ReadStages(QXMesh& mesh, GKT_ReadProgress* progress) {
    // Fail may be called at many depths below; Guard turns the outcome of the whole run into the
    // one bool given to the caller.
    return Guard([&] { ReadStageLines(mesh, progress); });
}

// Goes through the stages in order and, within each, hands one block after another to its reader
// until the keyword search reports the end of the stage. The order matters: later stages change
// joints, liners, forces and elements that earlier ones have set up.
void CModelFileReader::ReadStageLines(QXMesh& mesh, GKT_ReadProgress* progress) {
    // With a binary mesh, the blocks marked by this switch in the two dispatchers are not read;
    // their rows are left for the next keyword search to pass over.
    snapshot_ = !binary_mesh_path_.empty();
    stages_ended_ = false;
    const int stages = analysis_.stage_count;
    for (int stage = 1; stage <= stages && !stages_ended_; ++stage) {
        bool other_found = false;
        for (;;) {
            UpdateProgress(progress);
            // A positive key is a block to read. Zero ends all stages, while a negative key ends
            // only this one and the loop goes on with the next.
            const int key = stage == 1 ? lines_.FindKeyword(kFirstStageKeywords, int(std::size(kFirstStageKeywords)),
                                                            line_, "solve")
                                       : lines_.FindKeyword(kLaterStageKeywords, int(std::size(kLaterStageKeywords)),
                                                            line_, "solve");
            if (key == 0) stages_ended_ = true;
            if (key <= 0) break;
            // The joints move element corners onto the joint nodes, which
            // makes the element array stale; the elements and their order
            // stay, so the numbers of the blocks after them still hold.
            if (mesh.GetElementArrayCount() == 0) mesh.BuildElementArray();
            if (stage == 1) {
                ReadFirstStageBlock(key, other_found, mesh);
                // Set after the block is read, so a "delete" that opens the first stage finds it
                // false and is left out.
                if (key != kFirstDelete) other_found = true;
            } else {
                ReadLaterStageBlock(key, stage, mesh);
            }
        }
    }
    // The nodes each stage's elements stand on follow the joints' stages.
    if (mesh.GetJointElementCount() > 0) mesh.UpdateJointStageNodes();
}

// The block readers return with line_ on the line that ended them, or with stages_ended_ set at
// the end of the file.
void CModelFileReader::ReadFirstStageBlock(int key, bool other_found, QXMesh& mesh) {
    switch (key) {
    case kFirstJoints:
        ReadJointElements(1, mesh);
        // The links between joints, edges and nodes are built once, after all rows are in. Joint
        // blocks of later stages only change the stages of existing joints, so they do not repeat
        // these steps.
        mesh.LinkJointElementsToEdges();
        mesh.FindJointEndNodes();
        mesh.LinkJointNeighbours();
        mesh.RebuildJointNodeGroups();
        break;
    case kFirstBeams: ReadBeamElements(1, mesh); break;
    case kFirstDelete:
        // Files of this writer always have "springs:" before it.
        if (other_found) ReadDeletions(1, mesh);
        break;
    case kFirstTractions: ReadTractions(1, mesh); break;
    case kFirstRestraints:
        if (!snapshot_) ReadRestraints(mesh);
        break;
    case kFirstForces: ReadNodalForces(1, mesh); break;
    case kFirstNodes:
        if (!snapshot_) ReadInfiniteNodes(mesh);
        break;
    case kFirstInfinites:
        if (!snapshot_) ReadInfiniteElements(mesh);
        break;
    case kFirstSprings: ReadSprings(mesh, 1); break;
    case kFirstLoadCurve: ReadLoadCurve(); break;
    case kFirstPiezos: ReadPiezoLines(); break;
    case kFirstGroundwaterGrids: ReadGroundwaterGridLines(); break;
    case kFirstPorePressure:
        // Pore pressures are taken over only when import_ is set; otherwise the rows are passed
        // over.
        if (import_) ReadPorePressure(1, mesh);
        break;
    case kFirstAnchoredBolts:
        if (!snapshot_) ReadAnchoredBolts(1);
        break;
    case kFirstBondedBolts:
        if (!snapshot_) ReadBondedBolts(1);
        break;
    case kFirstQueensBolts:
        if (!snapshot_) ReadQueensBolts(1);
        break;
    case kFirstShearBolts:
        if (!snapshot_) ReadShearBolts(1);
        break;
    case kFirstTiebackBolts: ReadTiebackBolts(1); break;
    default: break;
    }
}

// The same readers serve all stages and receive the stage counted from 1; they subtract one where
// the mesh counts from 0.
void CModelFileReader::ReadLaterStageBlock(int key, int stage, QXMesh& mesh) {
    switch (key) {
    case kLaterForces: ReadNodalForces(stage, mesh); break;
    case kLaterTractions: ReadTractions(stage, mesh); break;
    case kLaterSet:
        if (!snapshot_) ReadMaterialSets(stage, mesh);
        break;
    case kLaterDelete: ReadDeletions(stage, mesh); break;
    case kLaterElements:
        if (!snapshot_) ReadStageElements(stage, mesh);
        break;
    case kLaterBeams: ReadBeamElements(stage, mesh); break;
    case kLaterSprings: ReadSprings(mesh, stage); break;
    case kLaterPorePressure:
        if (import_) ReadPorePressure(stage, mesh);
        break;
    case kLaterJoints: ReadJointElements(stage, mesh); break;
    case kLaterAnchoredBolts:
        if (!snapshot_) ReadAnchoredBolts(stage);
        break;
    case kLaterBondedBolts:
        if (!snapshot_) ReadBondedBolts(stage);
        break;
    case kLaterQueensBolts:
        if (!snapshot_) ReadQueensBolts(stage);
        break;
    case kLaterShearBolts:
        if (!snapshot_) ReadShearBolts(stage);
        break;
    case kLaterTiebackBolts: ReadTiebackBolts(stage); break;
    default: break;
    }
}

// Restraints, tractions, forces and springs.

void CModelFileReader::ReadRestraints(QXMesh& mesh) {
    const int last = mesh.GetNodeCount() - 1;
    while (NextStageRow()) {
        int node = 0;
        std::string_view token;
        if (!GetValueAfterKey("n:", line_, token)) return EndOfRows("restraints");
        // A row for a node outside the mesh is skipped without a message, unlike tractions and
        // joints, where it stops the reading.
        if (!ParseWholeInt(token, node) || node < kFirstMeshNode || node > last) continue;
        double dx = 0.0, dy = 0.0;
        // The result tells whether the direction is held, not whether it moves: "tx:" with 0 and
        // "ty:" with "free" gives kRestraintX with dx 0.
        const bool x = StageNumber("tx:", dx);
        const bool y = StageNumber("ty:", dy);
        if (!x && !y) continue;
        mesh.SetNodeRestraint(node, x && y ? kRestraintXY : x ? kRestraintX : kRestraintY, dx, dy, 255, false);
    }
}

void CModelFileReader::ReadTractions(int stage, QXMesh& mesh) {
    const bool quadratic = mesh.IsQuadratic();
    const int elements = mesh.GetElementArrayCount();
    // A solid analysis numbers the sides one higher and gives the values on
    // the row after the element's, followed by rows this model has no use for.
    const bool solid = analysis_.option == CFileAnalysisValues::kSolid;
    const int solid_rows = quadratic ? 6 : 2;
    while (NextStageRow()) {
        std::string_view token;
        if (!GetValueAfterKey("e:", line_, token)) return EndOfRows("tractions");
        int element = -1, side = 0, water = 0, reversed = 0;
        // Kept as -1 so that the range check below refuses it, after the rows belonging to the
        // element have been used up.
        if (!ParseWholeInt(token, element)) element = -1;
        StageInteger("side:", side);
        if (solid) {
            // Brings the solid numbering back to the sides 1 to 4 that the check below expects.
            --side;
            if (!NextStageRow()) return;
        }
        const bool beyond = element > elements;
        double qx1 = 0.0, qy1 = 0.0, qx2 = 0.0, qy2 = 0.0;
        StageNumber("qx1:", qx1);
        StageNumber("qy1:", qy1);
        // The second end of the side is point 3 in a quadratic mesh and point 2 in a linear one.
        StageNumber(quadratic ? "qx3:" : "qx2:", qx2);
        StageNumber(quadratic ? "qy3:" : "qy2:", qy2);
        StageInteger("flag_water:", water);
        StageInteger("r_flag:", reversed);
        // Skipped before the checks and before the zero test, so that the loop always continues at
        // the row of the next element.
        if (solid) {
            for (int k = 0; k < solid_rows; ++k) {
                if (!NextStageRow()) return;
            }
        }
        // A load on a side the mesh does not have would be lost.
        if (beyond || element < 1) Fail(plat::format_c("an element number from 1 to %d", elements), token);
        if (side < 1 || side > 4) Fail("a side number from 1 to 4 after \"side:\"", line_);
        // Comes after the checks: a wrong element or side number is refused even when its load is
        // zero.
        if (qx1 == 0.0 && qy1 == 0.0 && qx2 == 0.0 && qy2 == 0.0) continue;
        // The values belong to the side run the other way: 10 at the first end and 20 at the
        // second are stored as 20 and 10.
        if (reversed != 0) {
            std::swap(qx1, qx2);
            std::swap(qy1, qy2);
        }
        // Element and stage are counted from 0 in the mesh, but the side stays counted from 1.
        mesh.SetElementSideTraction(element - 1, side, stage - 1, qx1, qy1, qx2, qy2, water != 0);
    }
}

void CModelFileReader::ReadNodalForces(int stage, QXMesh& mesh) {
    const int last = mesh.GetNodeCount() - 1;
    while (NextStageRow()) {
        std::string_view token;
        int node = 0;
        if (!GetValueAfterKey("n:", line_, token)) return EndOfRows("forces");
        if (!ParseWholeInt(token, node) || node < kFirstMeshNode || node > last) continue;
        double fx = 0.0, fy = 0.0;
        StageNumber("fx:", fx);
        StageNumber("fy:", fy);
        // No increment means the totals carried over from the earlier stage stand, so nothing is
        // written.
        if (fx == 0.0 && fy == 0.0) continue;
        // The file holds the increments; the mesh keeps the totals.
        double before_x = 0.0, before_y = 0.0;
        // Index stage - 2 is the stage before, counted from 0.
        if (stage > 1 && mesh.GetNodalForce(node, stage - 2, before_x, before_y)) {
            fx += before_x;
            fy += before_y;
        }
        // Written to all stages that follow, so a stage without a row for this node keeps the
        // total. With three stages, fx 10 in the first and 5 in the second give 10, 15, 15.
        for (int s = stage - 1; s < analysis_.stage_count; ++s) mesh.SetNodalForce(node, s, fx, fy);
    }
}

void CModelFileReader::ReadSprings(QXMesh& mesh, int stage) {
    const int last = mesh.GetNodeCount() - 1;
    while (NextStageRow()) {
        int number = 0;
        int node = 0;
        std::string_view token;
        // The node list is read as exactly one node; a row without a leading number or a readable
        // list ends the block.
        if (!ParseWholeInt(FirstToken(line_), number) || !GetValueAfterKey("nodes:", line_, token) ||
            !ParseNodeList(token, 1, &node))
            return EndOfRows("springs");
        if (node < kFirstMeshNode || node > last) continue;
        double kx = 0.0, ky = 0.0, fx = 0.0, fy = 0.0;
        StageNumber("Kx:", kx);
        StageNumber("Ky:", ky);
        StageNumber("Fx:", fx);
        StageNumber("Fy:", fy);
        // The spring lasts from this stage to the stage count, that is to the end, unless a
        // "delete" row later names its number.
        mesh.SetNodalSpring(node, kx, ky, fx, fy, stage - 1, analysis_.stage_count, number);
    }
}

// Joints and liners.

void CModelFileReader::ReadJointElements(int stage, QXMesh& mesh) {
    const int last = mesh.GetNodeCount() - 1;
    while (NextStageRow()) {
        int number = 0;
        std::string_view kind, material, list;
        if (!ParseWholeInt(FirstToken(line_), number) || !GetValueAfterKey("nodes:", line_, list))
            return EndOfRows("joints");
        GetValueAfterKey("type:", line_, kind);
        GetValueAfterKey("material:", line_, material);
        // A row without a type, or with another type, is taken as a joint of four nodes.
        const int count = kind == "ljoint_element" ? 6 : 4;
        std::array<int, 6> n{-1, -1, -1, -1, -1, -1};
        if (!ParseNodeList(list, count, n.data()))
            Fail(plat::format_c("%d node numbers \"[n,...]\" of the joint", count), list);
        // A joint on nodes the mesh does not have would split nothing the
        // solver knows: the file is refused.
        for (int i = 0; i < count; ++i) {
            if (n[std::size_t(i)] < kFirstMeshNode || n[std::size_t(i)] > last)
                Fail(plat::format_c("joint nodes from %d to %d", kFirstMeshNode, last),
                     plat::format_c("%d", n[std::size_t(i)]));
        }
        if (!material.starts_with("joint")) {
            // An interface liner's joint: the nodes of its second side that
            // are copies join the joint node list.
            const std::array<std::pair<int, int>, 3> partners{{{2, 1}, {3, 0}, {5, 4}}};
            // The pairs are opposite nodes of the two sides: 2 faces 1, 3 faces 0, and the midside
            // node 5 faces 4. The last pair exists only with six nodes.
            for (int p = 0; p < (count == 6 ? 3 : 2); ++p) {
                const int node = n[std::size_t(partners[std::size_t(p)].first)];
                // The same number on both sides means that the joint is not split at this point,
                // so there is no copy to record.
                if (node == n[std::size_t(partners[std::size_t(p)].second)]) continue;
                if (!mesh.GetNode(node)->duplicate) AddJointNode(node);
            }
            continue;
        }
        // A plain "joint" means property 1, and so does a number that cannot be read.
        int property = 1;
        if (material.size() > 5 && !NumberAfterPrefix(material, "joint", property)) property = 1;
        if (stage == 1) {
            // The joint is kept twice: in the reader's own records, with the property counted from
            // 1, and in the mesh, with it counted from 0. Both use the same number, by which later
            // stages find it.
            const std::array<int, 4> corners{n[0], n[1], n[2], n[3]};
            const int added = count == 6 ? AddJointElement6(number, corners, n[4], n[5], property)
                                         : AddJointElement4(number, corners, property);
            if (added > 0) {
                if (count == 6) {
                    mesh.MarkMidsideNode(n[4]);
                    mesh.MarkMidsideNode(n[5]);
                }
                for (int i = 0; i < count; ++i) mesh.SetBoundaryFlag(n[std::size_t(i)]);
            }
            mesh.AddJointElement(number, property - 1, n[0], n[1], n[2], n[3], n[4], n[5]);
        } else if (SetJointElementInstallStage(number, stage - 1, &mesh)) {
            // Installed again after the first stage's deletion: present from
            // here on.
            const CJointElementRecord* record = FindJointRecord(number);
            // Holds only for a joint already taken out by this stage. One removed in stage 1 has
            // remove_stage 0, so a row in stage 3 finds 0 <= 2 and puts the removal off to the
            // end.
            if (record != nullptr && record->remove_stage <= stage - 1) {
                // The record and the mesh mark "not removed" differently, by the stage count and
                // by kJointNeverRemoved, so the mesh is left out of this call and set on its own.
                SetJointElementRemoveStage(number, analysis_.stage_count, nullptr);
                mesh.SetJointRemoveStage(number, kJointNeverRemoved);
            }
        }
    }
}

void CModelFileReader::ReadBeamElements(int stage, QXMesh& mesh) {
    const int last = mesh.GetNodeCount() - 1;
    while (NextStageRow()) {
        int number = 0;
        std::string_view kind, material, list;
        if (!ParseWholeInt(FirstToken(line_), number) || !GetValueAfterKey("type:", line_, kind) ||
            !GetValueAfterKey("material:", line_, material) || !GetValueAfterKey("nodes:", line_, list))
            return EndOfRows("beams");
        int property = 0;
        // A row whose material is not "beam" with a number is skipped, but the block goes on.
        if (!NumberAfterPrefix(material, "beam", property)) continue;
        std::array<int, 3> n{};
        const bool three = kind.substr(0, 9) == "l_beam2c3";
        if (!ParseNodeList(list, three ? 3 : 2, n.data()))
            Fail(three ? "3 node numbers \"[n,...]\" of the liner" : "2 node numbers \"[n,...]\" of the liner", list);
        // With three nodes the ends are the first and the last; the middle one is read but not
        // passed on.
        const int first = n[0], second = three ? n[2] : n[1];
        if (first < kFirstMeshNode || first > last || second < kFirstMeshNode || second > last) continue;
        // A liner removed in an earlier stage and installed again is the
        // same liner, present again under its new number.
        const int index = stage > 1 ? mesh.FindLinerOnNodes(first, second) : -1;
        const CMeshLinerElement* removed = mesh.GetLinerElement(index);
        // Needs the liner to be absent in the stage before, index stage - 2. If it is still
        // present there, the row adds a liner of its own below.
        if (removed != nullptr && !removed->IsPresentAt(stage - 2) && mesh.SetLinerNumber(index, number)) {
            mesh.SetLinerPresence(number, stage - 1, true, true);
            continue;
        }
        mesh.SetLinerElement(first, second, property, stage - 1, number, true);
    }
}

// Deletions and material changes.

void CModelFileReader::ReadDeletions(int stage, QXMesh& mesh) {
    const int elements = mesh.GetElementArrayCount();
    while (NextStageRow()) {
        int number = 0;
        if (!StageInteger("element:", number)) return EndOfRows("delete");
        if (number < 1) Fail("an element number from 1 after \"element:\"", line_);
        // An element is deleted by giving it material 0 from this stage on. With a binary mesh
        // neither elements nor bolts are tried.
        if (!snapshot_ && number <= elements && mesh.SetElementMaterialFromStage(number - 1, 0, stage - 1)) continue;
        if (!snapshot_ && SetBoltRemoveStageByElement(number, stage - 1)) continue;
        if (SetJointElementRemoveStage(number, stage - 1, &mesh)) continue;
        if (RemoveSpringAt(number, stage, mesh)) continue;
        // Liners come last and the result is not tested, so a number that nothing else accepted
        // ends here without a message.
        mesh.SetLinerPresence(number, stage - 1, false, true);
    }
}

// Both "rock3" and "elasticSSR_rock3" give 3.
bool CModelFileReader::StageMaterial(int& material) const {
    std::string_view token;
    if (!GetValueAfterKey("material:", line_, token)) return false;
    if (token.starts_with("elasticSSR_")) return NumberAfterPrefix(token, "elasticSSR_rock", material);
    return NumberAfterPrefix(token, "rock", material);
}

void CModelFileReader::ReadMaterialSets(int stage, QXMesh& mesh) {
    while (NextStageRow()) {
        int number = 0, material = 0;
        if (!StageInteger("element:", number)) return EndOfRows("set");
        // A row with an element but no readable rock material is skipped; in ReadStageElements
        // such a row ends the block.
        if (!StageMaterial(material)) continue;
        if (number < 1 || number > mesh.GetElementArrayCount())
            Fail(plat::format_c("an element number from 1 to %d after \"element:\"", mesh.GetElementArrayCount()),
                 line_);
        // The change holds from this stage on, so only the stages in which a material changes need
        // a row.
        mesh.SetElementMaterialFromStage(number - 1, material, stage - 1);
    }
}

void CModelFileReader::ReadStageElements(int stage, QXMesh& mesh) {
    while (NextStageRow()) {
        int number = 0, material = 0;
        if (!ParseWholeInt(FirstToken(line_), number) || !StageMaterial(material)) return EndOfRows("elements");
        if (number < 1 || number > mesh.GetElementArrayCount())
            Fail(plat::format_c("an element number from 1 to %d", mesh.GetElementArrayCount()), FirstToken(line_));
        mesh.SetElementMaterialFromStage(number - 1, material, stage - 1);
    }
}

// Bolts.

bool CModelFileReader::BoltPoint(std::string_view text, DPoint& point) const {
    // Needs both coordinates. If only x is found, point.x is already changed although the result
    // is false.
    return NumberIn(text, "x:", point.x) && NumberIn(text, "y:", point.y);
}

// A crossing has two points under the same keys, so the row is cut at " and:" and each half
// searched alone; on the whole row the second x and y could not be told from the first. When the
// result is false the record may be partly filled.
bool CModelFileReader::BoltCrossingRow(CBoltElementRecord& record) const {
    const std::size_t and_at = line_.find(" and:");
    if (!ParseWholeInt(FirstToken(line_), record.number) || !StageInteger("element:", record.element) ||
        and_at == std::string::npos)
        return false;
    const std::string_view text(line_);
    return BoltPoint(text.substr(0, and_at), record.entry) && BoltPoint(text.substr(and_at + 1), record.exit);
}

bool CModelFileReader::BoltMaterial(const char* prefix, int& property) const {
    std::string_view token;
    int number = 0;
    if (!GetValueAfterKey("material:", line_, token) || !NumberAfterPrefix(token, prefix, number)) return false;
    // Rows count properties from 1 and records from 0: "bolt3" becomes property 2.
    property = number - 1;
    return true;
}

// The condition below depends on its order: the number, element and first point come from the
// current row, then NextStageRow replaces it, and the second point and the material come from the
// new one. On failure line_ may therefore already be the second row.
bool CModelFileReader::ReadTwoLineBolt(const char* prefix, CBoltRow& row) {
    CBoltElementRecord record;
    if (!ParseWholeInt(FirstToken(line_), record.number) || !StageInteger("element:", record.element) ||
        !BoltPoint(line_, record.entry) || !NextStageRow() || !BoltPoint(line_, record.exit) ||
        !BoltMaterial(prefix, row.property))
        return false;
    // Taken from the second row; without a "group:" the row keeps the group it came with.
    StageInteger("group:", row.group);
    row.first = record.entry;
    row.second = record.exit;
    row.elements.push_back(record.number);
    row.records.push_back(record);
    return true;
}

void CModelFileReader::ReadBolts(int kind, int stage) {
    // Indexed by the bolt kind and used for messages only, so the order follows the CBoltRow
    // kinds.
    static constexpr const char* kBlocks[] = {"anchored bolts", "bonded bolts", "queens bolts", "shear bolts"};
    const char* block = kind >= 0 && kind < 4 ? kBlocks[kind] : "bolts";
    bool started = false;
    // Rows with "type:" open a bolt, and the rows without it are crossings of the bolt opened
    // last.
    while (NextStageRow()) {
        std::string_view token;
        if (GetValueAfterKey("type:", line_, token)) {
            CBoltRow row;
            row.kind = kind;
            row.install_stage = stage - 1;
            row.remove_stage = analysis_.stage_count;
            if (kind == CBoltRow::kAnchored || kind == CBoltRow::kBonded) {
                if (!ReadTwoLineBolt("bolt", row))
                    Fail("a bolt's two rows \"element: at: x: y: and:\" and \"x: y: material:\"", line_);
            } else {
                // These kinds give no points of their own in the opening row; AddBoltCrossing
                // fills in the ends from the crossings.
                int number = 0;
                if (!ParseWholeInt(FirstToken(line_), number) || !BoltMaterial("bolt", row.property))
                    Fail("a bolt row with its number and \"material: bolt\"", line_);
                StageInteger("group:", row.group);
                row.elements.push_back(number);
            }
            AddBoltRow(std::move(row));
            started = true;
            continue;
        }
        CBoltElementRecord record;
        // Crossings need an open bolt, and anchored bolts have none, so such a row can only be the
        // end of the block.
        if (!started || kind == CBoltRow::kAnchored || !BoltCrossingRow(record)) return EndOfRows(block);
        AddBoltCrossing(record, kind == CBoltRow::kBonded);
    }
}

// The number is the one ReadSprings stored with the spring.
bool CModelFileReader::RemoveSpringAt(int number, int stage, QXMesh& mesh) {
    return mesh.SetSpringRemoveStageById(number, stage - 1);
}

// Bolts by kind: one reader serves the four.

void CModelFileReader::ReadAnchoredBolts(int stage) { ReadBolts(CBoltRow::kAnchored, stage); }
void CModelFileReader::ReadBondedBolts(int stage) { ReadBolts(CBoltRow::kBonded, stage); }
void CModelFileReader::ReadQueensBolts(int stage) { ReadBolts(CBoltRow::kQueens, stage); }
void CModelFileReader::ReadShearBolts(int stage) { ReadBolts(CBoltRow::kShear, stage); }

// Extends the last bolt row, so it must be called after AddBoltRow and before another bolt is
// added. Each crossing moves the bolt's end to its exit point. A bonded bolt already holds the
// record of its two rows, so its start stays.
void CModelFileReader::AddBoltCrossing(const CBoltElementRecord& record, bool numbered) {
    const CBoltRow* row = GetBoltRow(GetBoltRowCount() - 1);
    if (row == nullptr) return;
    // The first crossing of a bolt without its own first point gives it.
    if (row->records.empty()) EditLastBoltRowEnds(&record.entry, &record.exit);
    else EditLastBoltRowEnds(nullptr, &record.exit);
    // Only bonded bolts pass on an element number; -1 stands for a crossing without one.
    AddToLastBoltRow(record, numbered ? record.number : -1);
}

// Each tieback is a group row, two rows for the free length, a header for the bonded part and then
// that part's crossings. A first row without "group:" ends the block.
void CModelFileReader::ReadTiebackBolts(int stage) {
    while (NextStageRow()) {
        CBoltRow row;
        row.kind = CBoltRow::kTieback;
        row.install_stage = stage - 1;
        row.remove_stage = analysis_.stage_count;
        if (!StageInteger("group:", row.group)) return EndOfRows("tieback bolts");
        if (!NextStageRow()) return;
        ReadTiebackFreeLength(std::move(row));
        // The bonded part's header, then its crossings one row at a time:
        // the count in the header sizes nothing.
        int count = 0, number = 0, property = 0;
        if (!NextStageRow()) return;
        // The property is read only to check the header; the bolt keeps the one from its free
        // length.
        if (!ParseWholeInt(FirstToken(line_), number) || !StageInteger("numofsbolts:", count) ||
            !BoltMaterial("tieback", property))
            Fail("a tieback's bonded part \"numofsbolts:\" with its \"material: tieback\"", line_);
        // The bonded part's number enters the row through a record with element 0, ahead of the
        // crossings, which carry no number.
        AddToLastBoltRow(CBoltElementRecord{number, 0, {}, {}}, number);
        if (!ReadTiebackBondedRows(count)) return;
    }
}

void CModelFileReader::ReadTiebackFreeLength(CBoltRow row) {
    std::string_view token;
    // Kept aside because ReadTwoLineBolt looks for a "group:" of its own and could overwrite the
    // one from the group row.
    const int group = row.group;
    if (!GetValueAfterKey("type:", line_, token) || !ReadTwoLineBolt("tieback", row))
        Fail("a tieback's two rows \"type: element: at: x: y: and:\" and \"x: y: material:\"", line_);
    row.group = group;
    AddBoltRow(std::move(row));
}

bool CModelFileReader::ReadTiebackBondedRows(int count) {
    for (int i = 0; i < count; ++i) {
        CBoltElementRecord record;
        if (!NextStageRow()) return false;
        // Its rows may end before the count.
        if (!BoltCrossingRow(record)) {
            // Returns only on a blank line, in which case the false result ends the tieback block
            // as well.
            EndOfRows("tieback bolts");
            return false;
        }
        // The crossing's own leading number was needed to recognise the row but is not kept.
        record.number = 0;
        EditLastBoltRowEnds(nullptr, &record.exit);
        AddToLastBoltRow(record, -1);
    }
    return true;
}

bool CModelFileReader::ReadBoltBulges() {
    return Guard([&] { ReadBoltBulgeLines(); });
}

void CModelFileReader::ReadBoltBulgeLines() {
    // A missing line is an error here, whereas in the stage blocks the end of the file merely ends
    // the reading.
    const auto next = [&](const char* what) {
        if (!lines_.Next(line_)) FailAtEnd(what);
    };
    int bolts = 0;
    next("the line \"num_bolts:\"");
    if (!StageInteger("num_bolts:", bolts) || bolts < 0) Fail("the line \"num_bolts:\" with a count", line_);
    for (int b = 0; b < bolts; ++b) {
        next("a bolt's bulge line \"num_bulges:\"");
        // The defaults matter: property 0 matches no bolt, so a header without "bolt_property:"
        // has its lines read and dropped.
        int count = 0, property = 0, kind = kBulgeGarfordBulb;
        if (!StageInteger("num_bulges:", count) || count < 0) Fail("a line \"num_bulges:\" with a count", line_);
        StageInteger("bolt_property:", property);
        StageInteger("bulge_type:", kind);
        // A bolt that is not in the table takes its bulge lines with it.
        const bool known = property >= 1 && property <= int(bolts_.size());
        std::vector<double> bulges;
        for (int k = 0; k < count; ++k) {
            next("a line \"bulge:\"");
            // The line has been taken from the file already, which keeps the next bolt's header in
            // place.
            if (!known) continue;
            double value = 0.0;
            if (!StageNumber("bulge:", value)) Fail("a bulge location after \"bulge:\"", line_);
            // The largest double stands for an entry without a location and is left out of the
            // list.
            if (value != std::numeric_limits<double>::max()) bulges.push_back(value);
        }
        if (!known) continue;
        CBoltProperties& p = bolts_[std::size_t(property - 1)];
        p.bulge_kind = kind;
        // Without a single location bulges_on stays as it was; for a plain strand cable
        // ReadBoltRows has set it to 0.
        if (!bulges.empty()) {
            p.SetBulges(bulges);
            p.bulges_on = 1;
        }
    }
}

// Pore pressures, infinite elements, the load curve and the groundwater grid.

void CModelFileReader::ReadPorePressure(int stage, QXMesh& mesh) {
    std::vector<std::vector<double>>& arrays = groundwater_.stage_pore_pressures;
    const std::size_t size = std::size_t(mesh.GetNodeCount());
    // Done once, by the first block that finds no data: one array per stage, with a zero for each
    // node. Blocks of later stages then add to the same arrays.
    if (arrays.empty() || arrays[0].empty()) arrays.assign(std::size_t(analysis_.stage_count), std::vector<double>(size));
    while (NextStageRow()) {
        std::string_view token;
        int node = 0;
        if (!GetValueAfterKey("n:", line_, token)) return EndOfRows("pore pressure");
        // Node numbers index the array directly, from 0 to the node count less one.
        if (!ParseWholeInt(token, node) || node < 0 || std::size_t(node) >= size) continue;
        double u = 0.0;
        StageNumber("u:", u);
        if (u != 0.0 && stage - 1 < int(arrays.size())) arrays[std::size_t(stage - 1)][std::size_t(node)] = u;
    }
}

void CModelFileReader::ReadInfiniteNodes(QXMesh& mesh) {
    // The block replaces whatever infinite elements the mesh had.
    mesh.RemoveInfiniteElementsAtNode(-1, 0);
    while (NextStageRow()) {
        int key = 0;
        double x = 0.0, y = 0.0;
        // The leading number is the key under which the node is added to the mesh.
        if (!ParseWholeInt(FirstToken(line_), key) || !StageNumber("x:", x) || !StageNumber("y:", y))
            return EndOfRows("nodes");
        mesh.AddInfiniteNode(key, x, y);
    }
}

void CModelFileReader::ReadInfiniteElements(QXMesh& mesh) {
    // Stays set for the rest of the block: after one "inq_element" row the following rows are read
    // with six nodes too.
    bool six = false;
    while (NextStageRow()) {
        std::string_view kind, list;
        if (!GetValueAfterKey("type:", line_, kind) || !GetValueAfterKey("nodes:", line_, list))
            return EndOfRows("infinites");
        if (kind == "inq_element") six = true;
        std::array<int, 6> n{};
        if (!ParseNodeList(list, six ? 6 : 4, n.data()))
            Fail(six ? "6 node numbers \"[n,...]\" of the infinite element"
                     : "4 node numbers \"[n,...]\" of the infinite element",
                 list);
        // The infinite nodes, last first, belong to the mesh nodes in order.
        if (six) {
            // A row the mesh does not accept is dropped before its nodes are tied together.
            if (!mesh.AddInfiniteElement6(n.data())) continue;
            // For the list 10, 11, 12, 20, 21, 22 this pairs 10 with 22, 11 with 21 and 12 with
            // 20.
            mesh.SetInfiniteNodeId(n[0], n[5]);
            mesh.SetInfiniteNodeId(n[1], n[4]);
            mesh.SetInfiniteNodeId(n[2], n[3]);
        } else {
            if (!mesh.AddInfiniteElement4(n.data())) continue;
            mesh.SetInfiniteNodeId(n[0], n[3]);
            mesh.SetInfiniteNodeId(n[1], n[2]);
        }
    }
}

// Takes one row only and leaves the rest of the block to the next keyword search. Without "steps:"
// the load step count is unchanged.
bool CModelFileReader::ReadLoadCurve() {
    if (!NextStageRow()) return false;
    int steps = 0;
    if (StageInteger("steps:", steps)) analysis_.load_steps = steps;
    return true;
}

// The entry for callers outside the stage loop. ReadFirstStageBlock calls ReadGroundwaterGridLines
// directly, since ReadStages has its own Guard around it.
bool CModelFileReader::ReadGroundwaterGrids() {
    return Guard([&] { ReadGroundwaterGridLines(); });
}

void CModelFileReader::ReadGroundwaterGridLines() {
    CFileGroundwaterValues& g = groundwater_;
    g.grid_x.clear();
    g.grid_y.clear();
    g.grid_values.clear();
    // Empties the grid before failing, so that a half-read grid is not left in the model. The flag
    // set by NextStageRow tells the end of the file from a bad line.
    const auto fail = [&](const char* what) {
        g.grid_x.clear();
        g.grid_y.clear();
        g.grid_values.clear();
        if (stages_ended_) FailAtEnd(what);
        Fail(what, line_);
    };
    const auto count = [&](const char* what) {
        int v = 0;
        if (!NextStageRow() || !ParseWholeInt(FirstToken(line_), v) || v < 0) fail(what);
        return v;
    };
    // This number is checked but not used; the point count on the next line governs the loop.
    count("the water pressure grid count");
    const int points = count("the water pressure grid's point count");
    // The count sizes nothing: the rows are read one by one.
    for (int i = 0; i < points; ++i) {
        int index = 0;
        double x = 0.0, y = 0.0, value = 0.0;
        if (!NextStageRow()) fail("a water pressure grid row \"i x y value\"");
        CTextScan scan(line_);
        // The leading index only has to be a number, as points are kept in row order. Infinite and
        // undefined values are refused.
        if (!scan.Integer(index) || !scan.Number(x) || !scan.Number(y) || !scan.Number(value) || !std::isfinite(x) ||
            !std::isfinite(y) || !std::isfinite(value))
            fail("a water pressure grid row \"i x y value\"");
        // The three arrays grow together, so entry k of each describes the same point.
        g.grid_x.push_back(x);
        g.grid_y.push_back(y);
        g.grid_values.push_back(value);
    }
}
