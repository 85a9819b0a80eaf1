/*
 * Saves the mesh to a sectioned token file and loads it back. Both directions go through the
 * sections in the same order: nodes, elements, restraints, infinite nodes, infinite elements and
 * pore pressures. The order carries meaning, because infinite nodes refer to mesh nodes, and
 * infinite elements refer to both and touch restraints that were read earlier. Each reader here
 * checks what it reads and reports a bad record with its index. Pore pressures are gathered aside
 * and moved into the mesh once their whole section has been read.
 */
#include "model/meshes/stage_mesh.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/token_file.h"
#include "mesh/generator/infinite_element.h"
#include "model/meshes/section_reader.h"

namespace {

// Each name serves both to begin a section and to read it back, so changing one would no longer
// match files already saved.
constexpr const char* kInfiniteNodesSection = "Infinite Nodes";
constexpr const char* kInfiniteElementsSection = "Infinite Elements";
constexpr const char* kPorePressuresSection = "Pore Pressure Arrays";

// Node id, key and the point, as the mesh holds an infinite node.
constexpr std::size_t kInfiniteNodeBytes = 24;
// ReadInfiniteNodes copies stored bytes straight into the struct, so its size must equal the
// stored record: two 4-byte integers and two 8-byte doubles, 8 + 16 = 24. A field added to the
// struct stops the build here.
static_assert(sizeof(CMeshInfiniteNode) == kInfiniteNodeBytes);
// The node count and six node slots.
constexpr std::size_t kInfiniteElementBytes = 7 * 4;

// What an infinite element's nodes take from a node's restraint, kept to be
// put back as it was stored.
struct HeldRestraint {
    int node;
    std::uint16_t word;
    double dx, dy;
    // Null when the node had no staging at the time it was held.
    std::unique_ptr<CStagedRestraint> staging;
};

}  // namespace

bool CStageMesh::SaveMesh(const std::filesystem::path& path) {
    return SaveSections(path, [this](CTokenFile& file) {
        WriteNodes(file);
        WriteElements(file, GetModelStageCount());
        WriteRestraints(file);
        WriteInfiniteNodes(file);
        WriteInfiniteElements(file);
        WritePorePressureArrays(file);
    });
}

bool CStageMesh::LoadMesh(const std::filesystem::path& path) {
    // Stages the file does not hold keep their pressures; a failed read
    // puts back all of them.
    const auto pressures = nodal_pore_pressures_;
    const bool read = LoadSections(path, [this](CTokenFile& file) {
        // The chain stops at the first section that fails, so later readers can count on the nodes
        // and restraints before them having been read.
        return ReadNodes(file) && ReadElements(file) && ReadRestraints(file) && ReadInfiniteNodes(file) &&
               ReadInfiniteElements(file) && ReadPorePressureArrays(file);
    });
    if (!read) nodal_pore_pressures_ = pressures;
    return read;
}

void CStageMesh::WriteInfiniteNodes(CTokenFile& file) const {
    file.begin_section(kInfiniteNodesSection);
    file.write_int(GetInfiniteNodeCount());
    for (int i = 0; i < GetInfiniteNodeCount(); ++i) {
        const CMeshInfiniteNode* n = GetInfiniteNodeRecord(i);
        // The fields go out one at a time, in the order in which the reader takes them back as a
        // single 24-byte record.
        file.write_int(n->mesh_node);
        file.write_int(n->id);
        file.write_double(n->x);
        file.write_double(n->y);
    }
}

bool CStageMesh::ReadInfiniteNodes(CTokenFile& file) {
    const bool read = ReadSection([&] {
        CMeshSectionReader in(file, kInfiniteNodesSection);
        in.Seek(true);
        const std::int32_t count = in.Count("the infinite node count", kInfiniteNodeBytes);
        for (std::int32_t i = 0; i < count; ++i) {
            CMeshInfiniteNode n;
            in.Bytes(&n, kInfiniteNodeBytes, "an infinite node");
            // Adding the node is also its check: a duplicate or negative key, or a point that
            // isn't finite, is refused and ends the section with a message.
            if (!AddInfiniteNode(n.id, n.x, n.y)) {
                in.Fail(plat::format_c("infinite node %d: key %d at %g, %g; expected a new key of 0 or more and a "
                                       "finite point",
                                       i, n.id, n.x, n.y));
            }
            // A mesh_node of -1 means that no mesh node is tied to this one. Otherwise the mesh
            // node must already exist, which is why the nodes section is read earlier.
            if (n.mesh_node != -1 && !SetInfiniteNodeId(n.mesh_node, n.id)) {
                in.Fail(plat::format_c("infinite node %d: node %d; expected -1 or a node read", i, n.mesh_node));
            }
        }
    });
    return read;
}

void CStageMesh::WriteInfiniteElements(CTokenFile& file) const {
    file.begin_section(kInfiniteElementsSection);
    file.write_int(GetInfiniteElementCount());
    std::array<int, 6> nodes{};
    for (int i = 0; i < GetInfiniteElementCount(); ++i) {
        // The call fills nodes before the loop below writes them, and its result is the node
        // count. All six slots are written even for four nodes, so each record keeps its fixed 28
        // bytes.
        file.write_int(GetInfiniteElementNodes(i, nodes.data()));
        for (const int n : nodes) file.write_int(n);
    }
    // The state is stored beside the count because a mesh can have the state set and yet hold no
    // infinite elements; the count alone would lose that.
    const std::int32_t created = HasInfiniteElements() ? 1 : 0;
    file.write_bytes(&created, sizeof created);
}

bool CStageMesh::ReadInfiniteElements(CTokenFile& file) {
    std::vector<HeldRestraint> held;
    const bool read = ReadSection([&] {
        CMeshSectionReader in(file, kInfiniteElementsSection);
        in.Seek(true);
        const std::int32_t count = in.Count("the infinite element count", kInfiniteElementBytes);
        // The restraints were read as stored: adding an element must not
        // change those of its mesh nodes.
        const auto hold = [&](int node) {
            // Must run before the element is added, while the node still has the restraint that
            // was read. A missing node is passed over here and left for the add call to refuse.
            CMeshNode* n = GetNode(node);
            if (n == nullptr) return;
            held.push_back({node, n->restraint, n->dx, n->dy,
                            n->HasStaging() ? std::make_unique<CStagedRestraint>(n->GetStaging()) : nullptr});
        };
        std::array<std::int32_t, 6> slots{};
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t node_count = in.Int("an infinite element's node count");
            in.Bytes(slots.data(), sizeof slots, "an infinite element's nodes");
            // A four-node record counts only with -1 in both spare slots. With node_count 4 and
            // slot 5 holding 9, four is false, the six-node branch is refused too, and the record
            // fails below.
            const bool four = node_count == 4 && slots[4] == -1 && slots[5] == -1;
            if (node_count != 4 && node_count != 6) {
                in.Fail(plat::format_c("infinite element %d: %d nodes; expected 4 or 6", i, node_count));
            }
            // The mesh nodes come first in the slots: two in a four-node element, three in a
            // six-node one. The infinite nodes after them have no restraint to hold.
            for (int k = 0; k < (four ? 2 : 3); ++k) hold(slots[std::size_t(k)]);
            if (!(four ? AddInfiniteElement4(slots.data()) : node_count == 6 && AddInfiniteElement6(slots.data()))) {
                in.Fail(plat::format_c("infinite element %d: nodes %d %d %d %d %d %d; expected mesh nodes read, then "
                                       "infinite nodes read, unused slots -1",
                                       i, slots[0], slots[1], slots[2], slots[3], slots[4], slots[5]));
            }
        }
        std::int32_t created = 0;
        in.Bytes(&created, sizeof created, "the infinite elements' state");
        if (created != 0 && created != 1) {
            in.Fail(plat::format_c("the infinite elements' state is %d; expected 0 or 1", created));
        }
        if (created == 0 && count > 0) in.Fail("infinite elements are stored, but their state says none were made");
        // With elements present, adding them has to set the state; with none, it is set here from
        // the stored flag.
        if (created == 1 && count == 0) SetInfiniteElements(1);
    });
    // Last held first: a node held twice gets its stored state back.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        CMeshNode* n = GetNode(it->node);
        n->restraint = it->word;
        n->dx = it->dx;
        n->dy = it->dy;
        if (it->staging) {
            n->EditStaging().Copy(*it->staging);
        }
    }
    return read;
}

void CStageMesh::WritePorePressureArrays(CTokenFile& file) const {
    // The clamp keeps the loop inside the per-stage arrays, and the clamped number is the one
    // written, so count and data agree.
    const int stages = std::clamp(GetModelStageCount(), 0, kStageCount);
    file.begin_section(kPorePressuresSection);
    file.write_int(stages);
    for (int s = 0; s < stages; ++s) {
        const std::vector<double>& values = nodal_pore_pressures_[std::size_t(s)];
        file.write_int(std::int32_t(values.size()));
        file.write_bytes(values.data(), values.size() * sizeof(double));
    }
}

bool CStageMesh::ReadPorePressureArrays(CTokenFile& file) {
    std::vector<std::vector<double>> read_values;
    const bool read = ReadSection([&] {
        CMeshSectionReader in(file, kPorePressuresSection);
        in.Seek(true);
        const std::int32_t stages = in.Int("the stage count");
        // This check must precede the resize: -1 converted to size_t would ask for an enormous
        // list.
        if (stages < 0 || stages > kStageCount) {
            in.Fail(plat::format_c("the stage count is %d; expected 0 to %d", stages, kStageCount));
        }
        read_values.resize(std::size_t(stages));
        for (std::vector<double>& values : read_values) {
            values.resize(std::size_t(in.Count("a stage's value count", sizeof(double))));
            in.Bytes(values.data(), values.size() * sizeof(double), "a stage's values");
        }
    });
    if (!read) return false;
    // A file with two stages replaces stages 0 and 1 and leaves the rest as they were.
    for (std::size_t s = 0; s < read_values.size(); ++s) nodal_pore_pressures_[s] = std::move(read_values[s]);
    return true;
}
