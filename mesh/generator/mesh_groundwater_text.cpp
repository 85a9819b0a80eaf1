/*
 * Saves and loads groundwater conditions as text, in one section for nodes and one for edges, each
 * split into stages. A stage lists only the conditions that differ from the stage before, so a
 * reader has to carry earlier ones forward. Loading first gathers the records of both sections
 * into one list and edits the mesh only when all of them have been accepted, so a refused text
 * leaves the conditions as they were. Errors travel as exceptions up to SerializeGroundwaterBCs,
 * which shows them and returns false.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/core/file_section.h"
#include "framework/core/name_code_table.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/section_blocks.h"
#include "plat/text.h"

namespace {

constexpr const char* kNodalSection = "nodal GWBCs";
constexpr const char* kEdgeSection = "edge GWBCs";
constexpr const char* kStageFormat = "stage #%d";

// A condition as the text gives it, with its node indices as read.
struct ReadChange {
    // Counted from 0, whereas the text counts from 1: "stage #1" is stored as 0.
    int stage = 0;
    int node = -1;              // nodal records
    // Stays null for nodal records; the loop that applies the changes uses this to tell the two
    // kinds apart.
    CMeshEdge* edge = nullptr;  // edge records
    CGroundwaterBC bc;
};

// The value comes separately from bc because an edge may be written against its own direction,
// with the sign turned.
void WriteCondition(GKT_FileSection& block, const CGroundwaterBC& bc, double value, bool with_interpolation) {
    // The exchange calls take variables they can also read into, so the fields of the const bc go
    // through local copies.
    int type = bc.type;
    bool seep = bc.seep != 0;
    block.exchange_keyword("type", type, CGroundwaterBC::TypeKeywords(), true);
    block.exchange_double("val", value, true);
    block.exchange_bool("seep", seep, true);
    if (with_interpolation) {
        int interpolation = bc.interpolation;
        block.exchange_keyword("vth", interpolation, CGroundwaterBC::InterpolationKeywords(), true);
    }
}

// The code of a keyword the table knows; anything else is refused.
int ReadKeyword(GKT_FileSection& block, const char* name, const GKT_NameCodeTable& table, const char* what) {
    std::string text;
    block.exchange_quoted_string(name, text, true);
    // Only a starting value: a failed lookup raises an error before the default could be returned.
    int code = table.default_code();
    if (!table.code_of(text, true, code)) {
        block.throw_error(plat::format_c("\"%s\" \"%s\" is not %s", name, text.c_str(), what));
    }
    return code;
}

// Reads the fields in the order WriteCondition puts them. Without interpolation, as for edges,
// that field keeps the value a new CGroundwaterBC has.
CGroundwaterBC ReadCondition(GKT_FileSection& block, bool with_interpolation) {
    CGroundwaterBC bc;
    bc.type = ReadKeyword(block, "type", CGroundwaterBC::TypeKeywords(), "a groundwater condition");
    block.exchange_double("val", bc.value, true);
    if (!std::isfinite(bc.value)) block.throw_error("\"val\" is not a finite number");
    block.exchange_bool("seep", bc.seep, true);
    if (with_interpolation) {
        bc.interpolation = ReadKeyword(block, "vth", CGroundwaterBC::InterpolationKeywords(), "a head interpolation");
    }
    return bc;
}

int ReadNodeIndex(GKT_FileSection& block, const char* name, int node_count) {
    int node = -1;
    block.exchange_int(name, node, true);
    // Passing this check is what makes the index usable on nodes_ later. The upper end is
    // exclusive: with 50 nodes, 49 is accepted and 50 refused.
    if (node < kFirstMeshNode || node >= node_count) {
        block.throw_error(plat::format_c("\"%s\" %d is not a node of the mesh (%d to %d)", name, node, kFirstMeshNode,
                                         node_count - 1));
    }
    return node;
}

// Reads the blocks of every stage section of the group that is there:
// read_one(block, stage) for each block named block_prefix plus a number
// below the stage's count_name. Missing stage sections and blocks are
// skipped; a section or block that starts and never ends is refused.
template <class ReadOne>
void ReadStageSections(GKT_FileSection& parent, const char* name, const char* count_name, const char* block_prefix,
                       int stage_count, ReadOne&& read_one) {
    GKT_FileSubSection group(parent, name);
    if (!group.begin()) {
        // A failed begin can mean that the section is absent, which is fine, or that it starts
        // without an end, which is an error; HasBlock tells them apart.
        if (section_blocks::HasBlock(parent, name)) parent.throw_error(plat::format_c("\"%s\" has no end", name));
        return;
    }
    const std::string block_format = std::string(block_prefix) + "%d";
    try {
        // The limit is exclusive and stages count from 1, hence the extra one: with 3 stages the
        // limit is 4, which lets "stage #1" to "stage #3" through. A "stage #0" is below the limit
        // too and is skipped in the loop.
        for (const int k : section_blocks::NumberedBlocks(group, "stage #", stage_count + 1)) {
            if (k < 1) continue;
            GKT_FileSubSection stage(group, kStageFormat, k);
            if (!stage.begin()) group.throw_error(plat::format_c("\"stage #%d\" has no end", k));
            try {
                int count = 0;
                stage.exchange_int(count_name, count, true);
                if (count < 0) {
                    stage.throw_error(plat::format_c("\"%s\" is %d; it cannot be negative", count_name, count));
                }
                // Blocks count from 0, unlike stages, so a count of 2 covers the numbers 0 and 1.
                for (const int j : section_blocks::NumberedBlocks(stage, block_prefix, count)) {
                    GKT_FileSubSection block(stage, block_format, j);
                    if (!block.begin()) stage.throw_error(plat::format_c("\"%s%d\" has no end", block_prefix, j));
                    try {
                        read_one(block, k - 1);
                    } catch (const GKT_FileSectionException& error) {
                        // On its way out an error passes through Nested once for each open level:
                        // block, stage, group and finally parent. A new level added here needs its
                        // own step in that chain.
                        throw section_blocks::Nested(error, block);
                    }
                }
            } catch (const GKT_FileSectionException& error) {
                throw section_blocks::Nested(error, stage);
            }
        }
    } catch (const GKT_FileSectionException& error) {
        throw section_blocks::Nested(section_blocks::Nested(error, group), parent);
    }
}

}  // namespace

bool QXMesh::SerializeGroundwaterBCs(GKT_FileSection& parent, int stage_count) {
    const bool reading = parent.is_reading();
    try {
        if (reading) {
            ReadGroundwaterBCs(parent, stage_count);
        } else {
            WriteGroundwaterBCs(parent, stage_count);
        }
        return true;
    } catch (const GKT_FileSectionException& error) {
        section_blocks::ShowError(error, reading);
        return false;
    }
}

void QXMesh::WriteGroundwaterBCs(GKT_FileSection& parent, int stage_count) {
    // An unusable stage count gives two sections without stages instead of an error;
    // ReadGroundwaterBCs refuses the same count.
    const int stages = stage_count >= 1 && stage_count <= kStageCount ? stage_count : 0;
    // The first stage is compared with a default condition, later ones with their predecessor. For
    // a node with default, default, 5, 5 only s = 2 counts as changed, so its condition appears
    // once, under "stage #3". A return to the default is a change as well and gets written.
    auto changed_at = [](const auto& record, int s) {
        return !record.GetGroundwater(s).IsSame(s == 0 ? CGroundwaterBC{} : record.GetGroundwater(s - 1));
    };

    // Only boundary nodes and group masters carry conditions into the file;
    // a node or edge without a list has none in any stage.
    std::vector<int> nodes;
    for (int i = kFirstMeshNode; i < GetNodeCount(); ++i) {
        const CMeshNode& n = nodes_[std::size_t(i)];
        if (n.boundary && !n.duplicate && n.GetGroundwaterList() != nullptr) nodes.push_back(i);
    }
    GKT_FileSubSection nodal(parent, kNodalSection);
    nodal.begin();
    std::vector<int> changed;
    for (int k = 1; k <= stages; ++k) {
        // The changes are gathered before anything is written, because the count goes ahead of the
        // blocks and the reader takes it as the limit for block numbers. A stage without changes
        // still gets its section, with a count of 0.
        changed.clear();
        for (const int node : nodes) {
            if (changed_at(nodes_[std::size_t(node)], k - 1)) changed.push_back(node);
        }
        GKT_FileSubSection stage(nodal, kStageFormat, k);
        stage.begin();
        int count = int(changed.size());
        stage.exchange_int("num nodes changed", count, true);
        for (int j = 0; j < count; ++j) {
            int id = changed[std::size_t(j)];
            const CGroundwaterBC bc = nodes_[std::size_t(id)].GetGroundwater(k - 1);
            GKT_FileSubSection block(stage, "node %d", j);
            block.begin();
            block.exchange_int("id", id, true);
            WriteCondition(block, bc, bc.value, true);
            block.end();
        }
        stage.end();
    }
    nodal.end();

    // Edges by their masters' indices, the lower as the head; the value is
    // signed for the direction from head to tail.
    struct EdgeRecord {
        const CMeshEdge* edge;
        int head, tail;
        bool negate;
    };
    std::vector<EdgeRecord> edges;
    std::vector<CMeshEdge*> ring;
    CollectRingEdges(ring);
    for (const CMeshEdge* edge : ring) {
        if (edge->GetGroundwaterList() == nullptr) continue;
        const int a = GetGroupMaster(edge->tail), b = GetGroupMaster(edge->head);
        // An edge between copies of one node could not be found again.
        if (a == b) continue;
        // The lower index becomes the written head, so the sign turns when that node is the edge's
        // tail. An edge from tail 4 to head 9 with value 2.5 is written as head 4, tail 9, value
        // -2.5, and the reader turns it back because the edge's head is not 4.
        edges.push_back({edge, std::min(a, b), std::max(a, b), a < b});
    }
    // Orders by head, then tail: (3,8), (3,5), (2,9) become (2,9), (3,5), (3,8). Edges with the
    // same pair of masters keep their ring order.
    std::stable_sort(edges.begin(), edges.end(), [](const EdgeRecord& x, const EdgeRecord& y) {
        return x.head != y.head ? x.head < y.head : x.tail < y.tail;
    });
    GKT_FileSubSection edge_group(parent, kEdgeSection);
    edge_group.begin();
    // Points into edges, which must not grow or be sorted again from here on.
    std::vector<const EdgeRecord*> changed_edges;
    for (int k = 1; k <= stages; ++k) {
        changed_edges.clear();
        for (const EdgeRecord& record : edges) {
            if (changed_at(*record.edge, k - 1)) changed_edges.push_back(&record);
        }
        GKT_FileSubSection stage(edge_group, kStageFormat, k);
        stage.begin();
        int count = int(changed_edges.size());
        stage.exchange_int("num edges changed", count, true);
        for (int j = 0; j < count; ++j) {
            const EdgeRecord& record = *changed_edges[std::size_t(j)];
            const CGroundwaterBC bc = record.edge->GetGroundwater(k - 1);
            int head = record.head, tail = record.tail;
            GKT_FileSubSection block(stage, "edge %d", j);
            block.begin();
            block.exchange_int("node head", head, true);
            block.exchange_int("node tail", tail, true);
            WriteCondition(block, bc, record.negate ? -bc.value : bc.value, false);
            block.end();
        }
        stage.end();
    }
    edge_group.end();
}

void QXMesh::ReadGroundwaterBCs(GKT_FileSection& parent, int stage_count) {
    // Checked before any parsing, so that each stored stage lies between 0 and stage_count - 1.
    if (stage_count < 1 || stage_count > kStageCount) {
        parent.throw_error(plat::format_c("the model's %d stages are not 1 to %d", stage_count, kStageCount));
    }
    const int node_count = GetNodeCount();
    std::vector<ReadChange> changes;
    ReadStageSections(parent, kNodalSection, "num nodes changed", "node ", stage_count,
                      [&](GKT_FileSection& block, int stage) {
                          ReadChange change;
                          change.stage = stage;
                          change.node = ReadNodeIndex(block, "id", node_count);
                          // The writer gives the conditions of boundary nodes, and of joint
                          // copies through their masters: nothing else would be saved again.
                          const CMeshNode& node = nodes_[std::size_t(change.node)];
                          if (!node.boundary) {
                              block.throw_error(plat::format_c("\"id\" %d is not a boundary node", change.node));
                          }
                          if (node.duplicate) {
                              block.throw_error(plat::format_c("\"id\" %d is a copy of a joint node", change.node));
                          }
                          change.bc = ReadCondition(block, true);
                          changes.push_back(change);
                      });
    ReadStageSections(parent, kEdgeSection, "num edges changed", "edge ", stage_count,
                      [&](GKT_FileSection& block, int stage) {
                          int head = ReadNodeIndex(block, "node head", node_count);
                          int tail = ReadNodeIndex(block, "node tail", node_count);
                          ReadChange change;
                          change.stage = stage;
                          change.bc = ReadCondition(block, false);
                          // Kept for the error message, since head itself is handed to the search
                          // and then used for the direction test.
                          const int written_head = head;
                          if (!FindEdgeBetweenNodes(head, tail, &change.edge)) {
                              block.throw_error(plat::format_c("no edge of the mesh joins nodes %d and %d",
                                                               written_head, tail));
                          }
                          // The text signs the value from node head to node tail.
                          if (change.edge->head != head) change.bc.value = -change.bc.value;
                          changes.push_back(change);
                      });

    // Everything was read: only now does the mesh change, stage by stage.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const ReadChange& a, const ReadChange& b) { return a.stage < b.stage; });
    // A record stands for its stage and the following ones until the next change, so stages must
    // be applied in ascending order or an earlier condition could replace a later one. The sort is
    // stable, so records of the same stage are applied in the order they were read, nodes before
    // edges. Nodes and edges without a record are not touched here.
    for (const ReadChange& change : changes) {
        CGroundwaterBCList& list = change.edge != nullptr ? change.edge->EditGroundwater()
                                                          : nodes_[std::size_t(change.node)].EditGroundwater();
        list.Set(change.stage, true, change.bc);
    }
}
