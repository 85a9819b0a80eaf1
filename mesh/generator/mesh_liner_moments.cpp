/*
 * Keeps the moments and hinges that sit on liner nodes, and reads and writes them as text
 * sections. Two lists hold them, and two maps from node to list place are built on first use and
 * dropped when an erase or a read changes the places. Adding a moment removes the hinge on that
 * node and the reverse, so a node holds one or the other. Reading builds a separate list, checks
 * every entry, and replaces the held list only when all of them pass.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "framework/core/geometry.h"
#include "mesh/generator/coincident_point_index.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/section_blocks.h"
#include "plat/text.h"

namespace {

// These names are used for both writing and reading, so changing one makes sections already
// written unreadable by this code.
constexpr const char* kMomentCount = "num beam moments";
constexpr const char* kHingeCount = "num beam hinges";
// Has to agree with the "node " prefix that ReadNodeBlocks searches for.
constexpr const char* kNodeBlock = "node %d";

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }

// Liners on the faces of a joint carry no moments of their own.
bool OnJointFace(const CMeshLinerElement& liner) { return liner.joint_attached != 0 || liner.joint_side != 0; }

bool FiniteMoment(const CLinerMoment& moment) {
    // All factors are tested, even for a moment that is not staged, so one infinite or NaN factor
    // refuses it.
    return std::isfinite(moment.moment) &&
           std::all_of(moment.factors.begin(), moment.factors.end(), [](double f) { return std::isfinite(f); });
}

bool ValidHingeStages(const CLinerHinge& hinge) {
    // The remove stage must lie in -1 to kLastStage even when the hinge is not removed. Its order
    // matters only for a removed one: install 3 with remove 2 is refused if is_removed is set and
    // accepted if not, while install 3 with remove 3 passes both ways.
    if (!ValidStage(hinge.install_stage) || hinge.remove_stage < -1 || hinge.remove_stage > kLastStage) return false;
    return !hinge.is_removed || hinge.remove_stage >= hinge.install_stage;
}

// A node read for a moment or a hinge must be a boundary node that may carry
// one, and a node carries one moment or one hinge at most.
template <class HeldByOther>
void TakeConditionNode(GKT_FileSection& sub, int node, bool condition_node, std::vector<std::uint8_t>& taken,
                       HeldByOther held_by_other, const char* kind, const char* other) {
    // This test comes first because the node number indexes taken below; a number read from text
    // could otherwise fall outside it.
    if (!condition_node) {
        sub.throw_error(plat::format_c("\"id\" %d is not a boundary node of the mesh that may carry a %s", node, kind));
    }
    // taken catches a node repeated within the section being read, and held_by_other catches one
    // that has the other kind of condition in the mesh.
    if (taken[std::size_t(node)] || held_by_other()) {
        sub.throw_error(plat::format_c("node %d holds a %s or a %s already", node, kind, other));
    }
    taken[std::size_t(node)] = 1;
}

void CheckStageCount(GKT_FileSection& section, int stage_count) {
    if (stage_count < 1 || stage_count > kStageCount) {
        section.throw_error(plat::format_c("the model's %d stages are not 1 to %d", stage_count, kStageCount));
    }
}

// The count of the block; negative counts are refused, and the count only
// bounds which numbered blocks are looked for.
int ReadCount(GKT_FileSection& section, const char* name) {
    int count = 0;
    section.exchange_int(name, count, true);
    if (count < 0) section.throw_error(plat::format_c("\"%s\" is %d; it cannot be negative", name, count));
    return count;
}

// Reads each numbered block that is present: read_one(block).
template <class ReadOne>
void ReadNodeBlocks(GKT_FileSection& section, int count, ReadOne&& read_one) {
    for (const int v : section_blocks::NumberedBlocks(section, "node ", count)) {
        GKT_FileSubSection sub(section, kNodeBlock, v);
        // A block that was listed but cannot be opened is an error for the enclosing section, not
        // something to skip.
        if (!sub.begin()) section.throw_error(plat::format_c("\"node %d\" has no end", v));
        try {
            read_one(sub);
        } catch (const GKT_FileSectionException& error) {
            // Wrapped from the inside out, first with the numbered block and then with its parent,
            // before it goes on to the caller.
            throw section_blocks::Nested(section_blocks::Nested(error, sub), section);
        }
    }
}

// Runs the exchange; a failure is shown once and answers false.
template <class Exchange>
bool ExchangeShowingErrors(GKT_FileSection& section, Exchange&& exchange) {
    // Only section errors are turned into false; other exceptions pass through to the caller.
    try {
        exchange();
        return true;
    } catch (const GKT_FileSectionException& error) {
        section_blocks::ShowError(error, section.is_reading());
        return false;
    }
}

}  // namespace

// Liner ends.

void QXMesh::CollectLinerEnds(CCoincidentPointIndex& ends, bool without_slip) const {
    ends.Clear();
    for (const CMeshLinerElement& liner : liners_) {
        // Slip liners are left out only on request, while liners on joint faces are left out in
        // both cases.
        if (OnJointFace(liner) || (without_slip && IsSlipLiner(liner))) continue;
        for (const int node : {liner.first_node, liner.last_node}) {
            // Ends whose node does not exist are skipped, which also guards the coordinate lookup.
            // A node shared by two liners is passed to Add once for each.
            if (GetNode(node) != nullptr) ends.Add(xy_[std::size_t(node)], node);
        }
    }
}

// Matches by position, so the end found may be a different node from the one asked about. The
// first match in liner order wins, and end_node is untouched when there is none. Each call scans
// the liners until it finds a match.
bool QXMesh::FindLinerEndNode(int node, int& end_node) const {
    if (GetNode(node) == nullptr) return false;
    const DPoint& p = xy_[std::size_t(node)];
    for (const CMeshLinerElement& liner : liners_) {
        if (OnJointFace(liner)) continue;
        for (const int end : {liner.first_node, liner.last_node}) {
            if (GetNode(end) == nullptr) continue;
            const DPoint& q = xy_[std::size_t(end)];
            if (CoordsCoincide(q.x, q.y, p.x, p.y, -1.0)) {
                end_node = end;
                return true;
            }
        }
    }
    return false;
}

// Moments and hinges.

bool QXMesh::IsLinerConditionNode(int node) const {
    const CMeshNode* n = GetNode(node);
    // The node must exist, be numbered from kFirstMeshNode up, lie on a boundary and not be a
    // duplicate. Both the add methods and the readers rely on this one test.
    return n != nullptr && node >= kFirstMeshNode && n->boundary && !n->duplicate;
}

int QXMesh::FindLinerMomentPlace(int node) const {
    // Both maps are built together under one flag, even though only a moment is asked for here;
    // FindLinerHingePlace depends on that.
    if (!liner_condition_places_built_) {
        liner_moment_places_.clear();
        liner_hinge_places_.clear();
        MeshGuardAllocation([&] {
            for (int i = 0; i < int(liner_moments_.size()); ++i)
                liner_moment_places_.emplace(liner_moments_[std::size_t(i)].node, i);
            for (int i = 0; i < int(liner_hinges_.size()); ++i)
                liner_hinge_places_.emplace(liner_hinges_[std::size_t(i)].node, i);
            return 0;
        });
        // Set last, so if filling the maps is cut short by an exception, the next call clears them
        // and starts again.
        liner_condition_places_built_ = true;
    }
    const auto it = liner_moment_places_.find(node);
    return it == liner_moment_places_.end() ? -1 : it->second;
}

int QXMesh::FindLinerHingePlace(int node) const {
    // Called for its side effect of building the hinge map when needed; the moment place it
    // returns is not used.
    FindLinerMomentPlace(node);
    const auto it = liner_hinge_places_.find(node);
    return it == liner_hinge_places_.end() ? -1 : it->second;
}

bool QXMesh::AddLinerMoment(const CLinerMoment& moment, bool only_at_liner_end) {
    int end = -1;
    // All checks come before any change, so a refused moment leaves both the old moment and any
    // hinge on the node in place.
    if (!IsLinerConditionNode(moment.node) || !FiniteMoment(moment)) return false;
    // Only asks whether a liner ends at this position. The moment stays on its own node and is not
    // moved to the end found.
    if (only_at_liner_end && !FindLinerEndNode(moment.node, end)) return false;
    const int place = FindLinerMomentPlace(moment.node);
    if (place >= 0) {
        // Replacing in place keeps the list order, so the stored places remain correct.
        liner_moments_[std::size_t(place)] = moment;
    } else {
        MeshGuardAllocation([&] {
            liner_moments_.push_back(moment);
            // The lookup above has already built the maps, so adding this one entry keeps them in
            // step without a rebuild.
            liner_moment_places_.emplace(moment.node, int(liner_moments_.size()) - 1);
            return 0;
        });
    }
    // Done after the moment is stored. With a hinge on node 12, adding a moment there leaves node
    // 12 with the moment alone; if a hinge was removed, the maps are rebuilt at the next lookup.
    RemoveLinerHinge(moment.node);
    return true;
}

bool QXMesh::AddLinerHinge(const CLinerHinge& hinge, bool only_at_liner_end) {
    int end = -1;
    // Follows the same course as AddLinerMoment, with the stage rules in place of the finite
    // number test.
    if (!IsLinerConditionNode(hinge.node) || !ValidHingeStages(hinge)) return false;
    if (only_at_liner_end && !FindLinerEndNode(hinge.node, end)) return false;
    const int place = FindLinerHingePlace(hinge.node);
    if (place >= 0) {
        liner_hinges_[std::size_t(place)] = hinge;
    } else {
        MeshGuardAllocation([&] {
            liner_hinges_.push_back(hinge);
            liner_hinge_places_.emplace(hinge.node, int(liner_hinges_.size()) - 1);
            return 0;
        });
    }
    RemoveLinerMoment(hinge.node);
    return true;
}

bool QXMesh::AddLinerMomentAtPoint(const DPoint& point, const CLinerMoment& moment, bool only_at_liner_end) {
    CLinerMoment at = moment;
    // The node number in the caller's moment is ignored and replaced by the node found at the
    // point. A negative number means none was found, and nothing is added.
    at.node = FindNodeAt(point.x, point.y, kFirstMeshNode, -1.0);
    return at.node >= 0 && AddLinerMoment(at, only_at_liner_end);
}

bool QXMesh::AddLinerHingeAtPoint(const DPoint& point, const CLinerHinge& hinge, bool only_at_liner_end) {
    CLinerHinge at = hinge;
    at.node = FindNodeAt(point.x, point.y, kFirstMeshNode, -1.0);
    return at.node >= 0 && AddLinerHinge(at, only_at_liner_end);
}

bool QXMesh::RemoveLinerMoment(int node) {
    const int place = FindLinerMomentPlace(node);
    if (place < 0) return false;
    liner_moments_.erase(liner_moments_.begin() + place);
    // Erasing moves later entries down, so their stored places no longer hold. With nodes 5, 8 and
    // 9 at places 0, 1 and 2, removing 8 puts 9 at place 1.
    ForgetLinerConditionPlaces();
    return true;
}

bool QXMesh::RemoveLinerHinge(int node) {
    const int place = FindLinerHingePlace(node);
    if (place < 0) return false;
    liner_hinges_.erase(liner_hinges_.begin() + place);
    ForgetLinerConditionPlaces();
    return true;
}

int QXMesh::CopyLinerMoments(std::vector<CLinerMoment>& moments) const {
    moments = liner_moments_;
    return int(moments.size());
}

int QXMesh::CopyLinerHinges(std::vector<CLinerHinge>& hinges) const {
    hinges = liner_hinges_;
    return int(hinges.size());
}

// Text form.

bool QXMesh::SerializeLinerMoments(GKT_FileSection& parent, int stage_count) {
    return ExchangeShowingErrors(parent, [&] {
        // Runs before both writing and reading, since stage_count is later used as an offset into
        // the factors.
        CheckStageCount(parent, stage_count);
        if (!parent.is_reading()) {
            int count = int(liner_moments_.size());
            parent.exchange_int(kMomentCount, count, true);
            for (int i = 0; i < count; ++i) {
                CLinerMoment& m = liner_moments_[std::size_t(i)];
                // The block number is the place in the list, not the node number; the node is
                // written as "id" inside.
                GKT_FileSubSection sub(parent, kNodeBlock, i);
                sub.begin();
                bool staged = m.staged != 0;
                sub.exchange_int("id", m.node, true);
                sub.exchange_double("moment", m.moment, true);
                sub.exchange_bool("staged", staged, true);
                if (staged) {
                    // Only the model's own stages are written: with a stage_count of 3, factors 0
                    // to 2 go out.
                    std::vector<double> factors(m.factors.begin(), m.factors.begin() + stage_count);
                    sub.exchange_double_array("factors", factors, true);
                }
                sub.end();
            }
            return;
        }
        // Collected apart from the held moments, so an error in a later block leaves the mesh with
        // the list it had.
        std::vector<CLinerMoment> read;
        std::vector<std::uint8_t> taken(nodes_.size(), 0);
        ReadNodeBlocks(parent, ReadCount(parent, kMomentCount), [&](GKT_FileSection& sub) {
            CLinerMoment m;
            sub.exchange_int("id", m.node, true);
            // The hinge test looks at the hinges the mesh holds at this moment, so the order in
            // which moments and hinges are read matters.
            TakeConditionNode(sub, m.node, IsLinerConditionNode(m.node), taken,
                              [&] { return FindLinerHingePlace(m.node) >= 0; }, "moment", "hinge");
            sub.exchange_double("moment", m.moment, true);
            if (!std::isfinite(m.moment)) sub.throw_error("\"moment\" is not a finite number");
            sub.exchange_bool("staged", m.staged, true);
            // Without staging no factors are looked for, and they keep the values a new
            // CLinerMoment starts with.
            if (m.staged) {
                std::vector<double> factors;
                if (!sub.exchange_double_array("factors", factors, true)) sub.throw_error("\"factors\" is missing");
                if (factors.size() > std::size_t(kStageCount)) {
                    sub.throw_error(plat::format_c("\"factors\" has %d values, more than the %d stages",
                                                   int(factors.size()), kStageCount));
                }
                if (!std::all_of(factors.begin(), factors.end(), [](double f) { return std::isfinite(f); }))
                    sub.throw_error("a factor is not a finite number");
                // Stages past those read keep the last factor of the model's stages.
                const std::size_t copied = std::min(factors.size(), std::size_t(stage_count));
                std::copy(factors.begin(), factors.begin() + std::ptrdiff_t(copied), m.factors.begin());
                // An empty array copies nothing and has no last factor to repeat, so the starting
                // values stay.
                if (copied > 0)
                    std::fill(m.factors.begin() + std::ptrdiff_t(copied), m.factors.end(), factors[copied - 1]);
            }
            read.push_back(m);
        });
        liner_moments_ = std::move(read);
        // The places in the maps refer to the list just replaced, so they must be rebuilt before
        // the next lookup.
        ForgetLinerConditionPlaces();
    });
}

// Works like SerializeLinerMoments, with the roles of the two lists swapped: a node that holds a
// moment is refused here.
bool QXMesh::SerializeLinerHinges(GKT_FileSection& parent, int stage_count) {
    return ExchangeShowingErrors(parent, [&] {
        CheckStageCount(parent, stage_count);
        if (!parent.is_reading()) {
            int count = int(liner_hinges_.size());
            parent.exchange_int(kHingeCount, count, true);
            for (int i = 0; i < count; ++i) {
                CLinerHinge& h = liner_hinges_[std::size_t(i)];
                GKT_FileSubSection sub(parent, kNodeBlock, i);
                sub.begin();
                sub.exchange_int("id", h.node, true);
                sub.exchange_int("install stage", h.install_stage, true);
                sub.exchange_bool("is removed", h.is_removed, true);
                // Written even when the hinge is not removed, because the reader asks for this
                // value and checks its range either way.
                sub.exchange_int("remove stage", h.remove_stage, true);
                sub.end();
            }
            return;
        }
        std::vector<CLinerHinge> read;
        std::vector<std::uint8_t> taken(nodes_.size(), 0);
        ReadNodeBlocks(parent, ReadCount(parent, kHingeCount), [&](GKT_FileSection& sub) {
            CLinerHinge h;
            sub.exchange_int("id", h.node, true);
            TakeConditionNode(sub, h.node, IsLinerConditionNode(h.node), taken,
                              [&] { return FindLinerMomentPlace(h.node) >= 0; }, "hinge", "moment");
            sub.exchange_int("install stage", h.install_stage, true);
            sub.exchange_bool("is removed", h.is_removed, true);
            sub.exchange_int("remove stage", h.remove_stage, true);
            // Tested only after all three stage values are read, because the rule ties them
            // together.
            if (!ValidHingeStages(h)) {
                sub.throw_error(
                    plat::format_c("the stages %d to %d are not stages of the model", h.install_stage, h.remove_stage));
            }
            read.push_back(h);
        });
        // Reached only if every block passed; an error thrown earlier skips this and the held
        // hinges stay.
        liner_hinges_ = std::move(read);
        ForgetLinerConditionPlaces();
    });
}
