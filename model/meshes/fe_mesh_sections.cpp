/*
 * Saves a mesh to a binary token file and loads it back, as four sections: nodes, elements, mapped
 * regions and restraints. Each section has a writer and a reader that must agree on the order and
 * width of every value, since nothing in the data names its fields. Nodes are read first because
 * the other sections refer to them by number and are checked against the node count. A reader that
 * meets bad data stops its section with a message, and the load then adds the path and clears the
 * mesh, so a caller gets a whole mesh or an empty one.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/core/token_file.h"
#include "model/meshes/element_nodes_check.h"
#include "model/meshes/fe_mesh.h"
#include "model/meshes/section_reader.h"

// The raw arrays of the sections are written as the host holds them.
static_assert(std::endian::native == std::endian::little, "the mesh files are little-endian");

namespace {

constexpr const char* kNodesSection = "Nodes";
constexpr const char* kElementsSection = "Elements";
constexpr const char* kMappedRegionsSection = "MappedRegions";
constexpr const char* kRestraintsSection = "Restraints";

// One mark can end both lists: element ordinals start at 0 and restrained nodes at kFirstMeshNode,
// so neither can be -1.
constexpr std::int32_t kEndMark = -1;
constexpr std::int32_t kTriangleKind = 0;
// The same number as kEndMark, but without a clash: the reader looks for the end mark only where
// an ordinal stands, and the kind comes after it.
constexpr std::int32_t kQuadrilateralKind = -1;
// x, y, midside flag, boundary flag, value.
constexpr std::size_t kNodeRecordBytes = 26;
// Per stage: two factors and two free flags.
constexpr std::size_t kStagedRestraintBytes = kStageCount * 18;
// The staging byte of a restraint record: none, staging of a restraint in
// both directions with each its own factors, or staging with one set.
constexpr std::uint8_t kNoStaging = 0;
constexpr std::uint8_t kStagingUsesBoth = 1;
constexpr std::uint8_t kStagingOneSet = 2;
// A region's counts, corner nodes, status, counts and flags, all lists empty.
constexpr std::size_t kRegionRecordBytes = 4 + 4 * 4 + 4 * 4 + 4 * 4 + 3 * 4 + 4;

// The partner of a quadrilateral's -1 half: the +1 half before it.
const CMeshElement* QuadPartner(const CMeshElement* e) {
    // The same pairing rule as in GetElementCorners. The test against e itself covers a ring of
    // one element, whose prev is the element.
    return e->pairing == -1 && e->prev != nullptr && e->prev != e && e->prev->pairing == 1 ? e->prev : nullptr;
}

// Signed: positive when a, b, c run counter-clockwise. For (0,0), (2,0), (0,1) it gives 2 * 1 - 0
// * 0 = 2, and with the last two swapped -2. The nodes are used without a null test, so callers
// check the numbers first.
double TwiceArea(const QXMesh& mesh, int a, int b, int c) {
    const CMeshNode* p = mesh.GetNode(a);
    const CMeshNode* q = mesh.GetNode(b);
    const CMeshNode* r = mesh.GetNode(c);
    return (q->x() - p->x()) * (r->y() - p->y()) - (q->y() - p->y()) * (r->x() - p->x());
}

}  // namespace

// Opens the file, lets the callback write the sections and closes it. The outcome is left in the
// file error: a message with the path on failure, an empty text on success.
bool CFEMesh::SaveSections(const std::filesystem::path& path, const std::function<void(CTokenFile&)>& write) {
    CTokenFile file;
    std::string error;
    const unsigned flags = CTokenFile::mode_create | (saving_snapshot_ ? CTokenFile::write_in_place : 0u);
    if (!file.open(path, flags, &error)) {
        SetFileError("Cannot write mesh file \"" + path.string() + "\": " + error);
        return false;
    }
    write(file);
    // The callback returns nothing, so closing is the one place after the open where a failed
    // write can be noticed.
    if (!file.close(&error)) {
        SetFileError("Cannot write mesh file \"" + path.string() + "\": " + error);
        return false;
    }
    SetFileError({});
    return true;
}

bool CFEMesh::LoadSections(const std::filesystem::path& path, const std::function<bool(CTokenFile&)>& read) {
    CTokenFile file;
    std::string error;
    if (!file.open(path, CTokenFile::mode_read, &error)) {
        SetFileError("Cannot read mesh file \"" + path.string() + "\": " + error);
        return false;
    }
    // The readers rely on an empty mesh, because nodes must get the same numbers they had when
    // saved. This refusal returns before ClearMesh below, so a mesh that is already there is kept.
    if (GetNodeCount() != 0 || GetFirstElement() != nullptr) {
        SetFileError("Cannot read mesh file \"" + path.string() + "\": the mesh to read it into is not empty");
        return false;
    }
    if (read(file)) {
        SetFileError({});
        return true;
    }
    // GetFileError still holds the message that ReadSection stored; it is read while the new text
    // is built, before being replaced.
    SetFileError("Cannot read mesh file \"" + path.string() + "\": " + GetFileError());
    // Nodes and elements go into the mesh record by record, so a failure late in the file would
    // otherwise leave part of a mesh behind.
    ClearMesh();
    return false;
}

// Runs the body of one section reader. On failure it keeps the bare message, to which LoadSections
// adds the path.
bool CFEMesh::ReadSection(const std::function<void()>& read) {
    std::string error;
    if (ReadMeshSection(error, read)) return true;
    SetFileError(error);
    return false;
}

bool CFEMesh::SaveMesh(const std::filesystem::path& path) {
    // The readers are called in this same order by LoadMesh. Elements carry kSavedStageCount
    // materials each, a count that is itself stored, so the reader does not depend on that
    // constant.
    return SaveSections(path, [this](CTokenFile& file) {
        WriteNodes(file);
        WriteElements(file, kSavedStageCount);
        WriteMappedRegions(file);
        WriteRestraints(file);
    });
}

bool CFEMesh::SaveSnapshotMesh(const std::filesystem::path& path) {
    // Reset however SaveMesh ends, so that a later save is never in place.
    struct InPlace {
        // A reference to the member, so that the destructor resets the flag itself and not a copy.
        bool& on;
        explicit InPlace(bool& flag) : on(flag) { on = true; }
        ~InPlace() { on = false; }
    } in_place(saving_snapshot_);
    return SaveMesh(path);
}

bool CFEMesh::LoadMesh(const std::filesystem::path& path) {
    return LoadSections(path, [this](CTokenFile& file) {
        // The chain stops at the first section that fails, so the later readers can count on valid
        // nodes and the message of the failed section is not overwritten.
        return ReadNodes(file) && ReadElements(file) && ReadMappedRegions(file) && ReadRestraints(file);
    });
}

void CFEMesh::WriteNodes(CTokenFile& file) const {
    file.begin_section(kNodesSection);
    // The count includes the bounding nodes below kFirstMeshNode, though no records are written
    // for them: a mesh of 10 nodes stores the number 10 and 6 records.
    file.write_int(GetNodeCount());
    for (int i = kFirstMeshNode; i < GetNodeCount(); ++i) {
        const CMeshNode* n = GetNode(i);
        file.write_double(n->x());
        file.write_double(n->y());
        // Two flag bytes between the doubles make a record of 8 + 8 + 1 + 1 + 8 = 26 bytes, which
        // is kNodeRecordBytes. A new field has to be added to that constant and to the reader as
        // well.
        file.write_byte(char(n->midside ? 1 : 0));
        file.write_byte(char(n->boundary ? 1 : 0));
        file.write_double(n->value);
    }
}

bool CFEMesh::ReadNodes(CTokenFile& file) {
    const bool read = ReadSection([&] {
        CMeshSectionReader in(file, kNodesSection);
        in.Seek(true);
        const std::int32_t count = in.Int("the node count");
        // A mesh without nodes is valid: this leaves the section body early, and the section
        // counts as read.
        if (count == 0) return;
        if (count < kFirstMeshNode) {
            in.Fail(plat::format_c("the node count is %d; expected 0, or 4 bounding nodes and the nodes after them",
                                   count));
        }
        // A damaged count is caught before any node is made. Dividing the bytes left, instead of
        // multiplying the count, cannot overflow, and the test above has made sure that the
        // difference is not negative.
        if (std::size_t(count - kFirstMeshNode) > file.remaining_bytes() / kNodeRecordBytes) {
            in.Fail(plat::format_c("the node count is %d, but the section holds %zu node records", count,
                                   file.remaining_bytes() / kNodeRecordBytes));
        }
        for (int i = kFirstMeshNode; i < count; ++i) {
            const double x = in.Double("a node's x");
            const double y = in.Double("a node's y");
            const bool midside = in.Byte("a node's midside flag") != 0;
            const bool boundary = in.Byte("a node's boundary flag") != 0;
            const double value = in.Double("a node's value");
            // The number given must equal the position in the file, because elements, regions and
            // restraints name nodes by it. One node that is refused or merged would shift every
            // reference after it.
            if (AddNode(x, y, boundary, midside) != i) {
                in.Fail(plat::format_c("node %d: expected finite coordinates, found %g, %g", i, x, y));
            }
            GetNode(i)->value = value;
        }
    });
    return read;
}

void CFEMesh::WriteElements(CTokenFile& file, int stage_count) const {
    // The clamped count is the one written, so it always matches the number of materials in each
    // record.
    const int stages = std::clamp(stage_count, 0, kStageCount);
    file.begin_section(kElementsSection);
    file.write_int(stages);
    // One record: ordinal, kind, eight node slots at most, the materials.
    std::vector<std::int32_t> record(10 + std::size_t(stages));
    // Counts the records written, not the triangles in the ring: a quadrilateral takes one ordinal
    // for its two halves.
    std::int32_t ordinal = 0;
    if (const CMeshElement* const head = GetFirstElement()) {
        const CMeshElement* e = head;
        do {
            // Quadrilaterals are written when the walk reaches their -1 half, from which
            // QuadPartner finds the other one. The +1 half is passed over here, or the shape would
            // be stored twice.
            if (!e->outside && e->pairing != 1) {
                std::size_t at = 0;
                record[at++] = ordinal++;
                const CMeshElement* partner = QuadPartner(e);
                record[at++] = partner ? kQuadrilateralKind : kTriangleKind;
                for (const int c : e->corners) record[at++] = c;
                if (partner) {
                    // The -1 half holds a, b, c and its partner c, d, a, so the partner's middle
                    // corner is d. The midside nodes follow in the order a-b, b-c, c-d, d-a. The
                    // third midside slot of each half belongs to the shared diagonal and is not
                    // stored.
                    record[at++] = partner->corners[1];
                    record[at++] = e->midsides[0];
                    record[at++] = e->midsides[1];
                    record[at++] = partner->midsides[0];
                    record[at++] = partner->midsides[1];
                } else {
                    for (const int m : e->midsides) record[at++] = m;
                }
                e->materials.ForEachRun([&](int first, int last, int material) {
                    // Runs are cut at the number of stages written. With 5 stages, a run from 3 to
                    // 9 fills 3 and 4, and one from 6 to 9 fills nothing. The record is reused
                    // between elements, so the runs have to cover all the stages written, or a
                    // material of the element before would remain.
                    const int end = std::min(last + 1, stages);
                    if (first < end) std::fill_n(record.begin() + std::ptrdiff_t(at) + first, end - first, material);
                });
                at += std::size_t(stages);
                // Records differ in length: with 2 stages a triangle takes 2 + 6 + 2 = 10 numbers
                // and a quadrilateral 2 + 8 + 2 = 12. The kind, second in the record, tells the
                // reader which.
                file.write_bytes(record.data(), at * sizeof(std::int32_t));
            }
            e = e->next;
        } while (e != head);
    }
    file.write_int(kEndMark);
}

bool CFEMesh::ReadElements(CTokenFile& file) {
    const bool read = ReadSection([&] {
        CMeshSectionReader in(file, kElementsSection);
        in.Seek(true);
        const std::int32_t stages = in.Int("the stage count");
        if (stages < 0 || stages > kStageCount) {
            in.Fail(plat::format_c("the stage count is %d; expected 0 to %d", stages, kStageCount));
        }
        const int node_count = GetNodeCount();
        std::array<std::int32_t, 8> slots{};
        std::vector<std::int32_t> stored(static_cast<std::size_t>(stages));
        std::vector<int> materials(kStageCount);
        for (int record = 0;; ++record) {
            // The ordinal is compared with the end mark only. Messages use the loop's own count,
            // which also starts at 0.
            const std::int32_t ordinal = in.Int("its end mark");
            if (ordinal == kEndMark) break;
            const std::int32_t kind = in.Int("an element's kind");
            if (kind != kTriangleKind && kind != kQuadrilateralKind) {
                in.Fail(plat::format_c("element record %d: kind %d; expected 0 (a triangle) or -1 (a quadrilateral)",
                                       record, kind));
            }
            const bool quad = kind == kQuadrilateralKind;
            const int corner_count = quad ? 4 : 3;
            const int midside_count = quad ? 4 : 3;
            // Reads 6 numbers for a triangle and 8 for a quadrilateral, the size of slots. Entries
            // past those read may be left from an earlier record.
            in.Bytes(slots.data(), std::size_t(corner_count + midside_count) * sizeof(std::int32_t),
                     "an element's nodes");
            in.Bytes(stored.data(), stored.size() * sizeof(std::int32_t), "an element's materials");
            // Bounding nodes are refused too, since numbering for elements starts at
            // kFirstMeshNode. This test has to come before TwiceArea, which uses the nodes
            // directly.
            const auto is_node = [&](int n) { return n >= kFirstMeshNode && n < node_count; };
            for (int k = 0; k < corner_count; ++k) {
                if (!is_node(slots[std::size_t(k)])) {
                    in.Fail(plat::format_c("element record %d: corner %d is %d; expected a node read (4 to %d)", record,
                                           k + 1, slots[std::size_t(k)], node_count - 1));
                }
            }
            // Midside nodes: all of them, or none.
            const int first_midside = slots[std::size_t(corner_count)];
            for (int k = corner_count; k < corner_count + midside_count; ++k) {
                const int m = slots[std::size_t(k)];
                // The first midside decides what the rest must be. After a first of -1 another -1
                // is required; after a valid node, a later -1 fails because it is not a node.
                if (first_midside == -1 ? m != -1 : !is_node(m)) {
                    in.Fail(plat::format_c("element record %d: midside node %d is %d; expected %s", record,
                                           k - corner_count + 1, m,
                                           first_midside == -1 ? "-1 like the first" : "a node read"));
                }
            }
            // Nodes that would tangle the rings of edges (a midside node as a
            // corner, or one side's midside on another) are refused here: the
            // mesh takes them as they are.
            const std::string conflict = ElementNodesConflict(
                *this, slots.data(), corner_count, first_midside == -1 ? nullptr : slots.data() + corner_count);
            if (!conflict.empty()) in.Fail(plat::format_c("element record %d: %s", record, conflict.c_str()));
            // For a triangle the fourth slot is the first midside, so d has a meaning only when
            // quad is set.
            const int a = slots[0], b = slots[1], c = slots[2], d = slots[3];
            // The halves as the adders make them, counter-clockwise, without
            // a side that an element read before already has.
            std::vector<std::array<int, 3>> halves{{a, b, c}};
            // Both halves must run counter-clockwise. For the square (0,0), (2,0), (2,2), (0,2)
            // each half gives a TwiceArea of 4; a corner d on the wrong side of the diagonal makes
            // the first half negative.
            if (quad) halves.insert(halves.begin(), {c, d, a});
            for (const auto& h : halves) {
                // Written as not greater than zero, so that a result that is not a number, from
                // coordinates large enough to overflow, is refused along with flat and clockwise
                // corners.
                if (h[0] == h[1] || h[1] == h[2] || h[2] == h[0] || !(TwiceArea(*this, h[0], h[1], h[2]) > 0.0)) {
                    in.Fail(plat::format_c("element record %d: corners %d, %d, %d do not run counter-clockwise",
                                           record, h[0], h[1], h[2]));
                }
                for (int s = 0; s < 3; ++s) {
                    const int from = h[std::size_t(s)], to = h[std::size_t((s + 1) % 3)];
                    const CMeshEdge* edge = FindEdge(from, to);
                    // An edge is stored once, in either direction, with an element on its left and
                    // one on its right. A counter-clockwise element lies to the left of its own
                    // direction, so that is the left slot when the tail is from and the right slot
                    // otherwise. Neighbours run along a shared side in opposite directions and so
                    // use different slots.
                    if (edge != nullptr && (edge->tail == from ? edge->left : edge->right) != nullptr) {
                        in.Fail(plat::format_c("element record %d overlaps an element read before on side %d-%d",
                                               record, from, to));
                    }
                }
            }
            for (const std::int32_t m : stored) {
                if (m < 0 || m > kMaterialCount) {
                    in.Fail(plat::format_c("element record %d: material %d; expected 0 to %d", record, m,
                                           kMaterialCount));
                }
            }
            // Without stored stages an element takes the id elements are made with.
            const int material = stored.empty() ? 1 : stored[0];
            CMeshElement* made = nullptr;
            if (!quad) {
                made = first_midside == -1 ? AddTriangle3(a, b, c, material, true)
                                           : AddTriangle6(a, b, c, slots[3], slots[4], slots[5], material, true);
            } else if (first_midside == -1) {
                made = AddQuad4(a, b, c, d, material);
            } else {
                // The midsides of a quadrilateral start at slot 4, after its four corners; those
                // of a triangle start at slot 3.
                made = AddQuad8(a, b, c, d, slots[4], slots[5], slots[6], slots[7], material);
            }
            if (made == nullptr) in.Fail(plat::format_c("element record %d made no element", record));
            // Stages past the stored ones keep the first stage's material.
            if (std::any_of(stored.begin(), stored.end(), [&](int m) { return m != material; })) {
                // The buffer is shared by all records, so it is filled first to remove the
                // previous element's materials. Stored materials 2, 2, 5 become 2, 2, 5, 2, 2 and
                // so on up to kStageCount.
                std::fill(materials.begin(), materials.end(), material);
                std::copy(stored.begin(), stored.end(), materials.begin());
                made->materials.SetFromArray(materials.data(), kStageCount);
                // The adder returns the -1 half, whose partner stands just before it. Both get the
                // same materials, as WriteElements stores only those of the -1 half.
                if (quad) made->prev->materials.SetFromArray(materials.data(), kStageCount);
            }
        }
        MarkMaterialTableStale();
    });
    return read;
}

void CFEMesh::WriteMappedRegions(CTokenFile& file) const {
    file.begin_section(kMappedRegionsSection);
    file.write_int(GetMappedRegionCount());
    // A list is its length and then its points, so an empty one is a single 0. The minimum region
    // size in kRegionRecordBytes is built on that.
    const auto write_points = [&](const std::vector<DPoint>& points) {
        file.write_int(std::int32_t(points.size()));
        for (const DPoint& p : points) {
            file.write_double(p.x);
            file.write_double(p.y);
        }
    };
    for (int i = 0; i < GetMappedRegionCount(); ++i) {
        const CMappedRegion& r = *GetMappedRegion(i);
        write_points(r.corner_points);
        for (const std::vector<DPoint>& side : r.side_points) write_points(side);
        for (const std::vector<int>& side : r.side_nodes) {
            file.write_int(std::int32_t(side.size()));
            for (const int n : side) file.write_int(n);
        }
        for (const int n : r.corner_nodes) file.write_int(n);
        file.write_int(r.status);
        file.write_int(r.internal_boundary_count);
        file.write_int(r.first_generated_node);
        for (const bool generated : r.side_generated) file.write_byte(char(generated ? 1 : 0));
    }
}

bool CFEMesh::ReadMappedRegions(CTokenFile& file) {
    // Regions are gathered here and handed to the mesh only after the whole section has been read,
    // so a failure halfway does not change the mesh's own list.
    std::vector<CMappedRegion> regions;
    const bool read = ReadSection([&] {
        CMeshSectionReader in(file, kMappedRegionsSection);
        in.Seek(false);
        const int node_count = GetNodeCount();
        const std::int32_t count = in.Count("the region count", kRegionRecordBytes);
        const auto read_points = [&](std::vector<DPoint>& points, const char* what) {
            // A point is two doubles, 16 bytes.
            const std::int32_t n = in.Count(what, 16);
            for (std::int32_t k = 0; k < n; ++k) {
                const double x = in.Double(what);
                const double y = in.Double(what);
                if (!std::isfinite(x) || !std::isfinite(y)) in.Fail(std::string(what) + ": a point is not finite");
                points.push_back({x, y});
            }
        };
        // Returns the number it was given, so that it can wrap a read. The lambda has no return
        // after Fail and relies on Fail not coming back.
        const auto check_node = [&](int n, const char* what, bool none_allowed) {
            if ((n == -1 && none_allowed) || (n >= kFirstMeshNode && n < node_count)) return n;
            in.Fail(plat::format_c("%s %d is not a node of the mesh (4 to %d)", what, n, node_count - 1));
        };
        for (std::int32_t i = 0; i < count; ++i) {
            CMappedRegion r;
            read_points(r.corner_points, "a region's corner points");
            if (r.corner_points.size() > 5) in.Fail("a region has more than four corner points");
            for (std::vector<DPoint>& side : r.side_points) read_points(side, "a region's side points");
            for (std::vector<int>& side : r.side_nodes) {
                const std::int32_t n = in.Count("a region's side nodes", 4);
                for (std::int32_t k = 0; k < n; ++k) side.push_back(check_node(in.Int("a side node"), "side node", false));
            }
            for (int c = 0; c < 4; ++c) {
                // Only the fourth corner may be -1; the first three must be nodes of the mesh.
                r.corner_nodes[std::size_t(c)] = check_node(in.Int("a corner node"), "corner node", c == 3);
            }
            r.status = in.Int("a region's status");
            if (r.status != kMappedRegionRefused && r.status != kMappedRegionDefined &&
                r.status != kMappedRegionGenerated) {
                in.Fail(plat::format_c("region %d: status %d; expected 0, 4 or 5", i, r.status));
            }
            r.internal_boundary_count = in.Int("a region's internal boundary count");
            if (r.internal_boundary_count < 0) in.Fail("a region's internal boundary count is negative");
            r.first_generated_node = in.Int("a region's first generated node");
            // Either -1 or a number from kFirstMeshNode to node_count. The upper end is included,
            // so the value may stand one past the last node.
            if (r.first_generated_node != -1 &&
                (r.first_generated_node < kFirstMeshNode || r.first_generated_node > node_count)) {
                in.Fail(plat::format_c("region %d: first generated node %d is not a node of the mesh", i,
                                       r.first_generated_node));
            }
            for (bool& generated : r.side_generated) generated = in.Byte("a region's side flags") != 0;
            regions.push_back(std::move(r));
        }
    });
    if (!read) return false;
    SetMappedRegions(std::move(regions));
    return true;
}

void CFEMesh::WriteRestraints(CTokenFile& file) const {
    file.begin_section(kRestraintsSection);
    std::vector<char> stages(kStagedRestraintBytes);
    for (int i = kFirstMeshNode; i < GetNodeCount(); ++i) {
        const CMeshNode* n = GetNode(i);
        // The low byte is the restraint type. Nodes with type 0 get no record, whatever the high
        // byte holds.
        if ((n->restraint & 0xFF) == 0) continue;
        file.write_int(i);
        // The word may turn negative here: 0xFF01 is written as -255. The reader converts it back
        // to unsigned before taking the bytes apart.
        file.write_short(std::int16_t(n->restraint));
        file.write_double(n->dx);
        file.write_double(n->dy);
        if (!n->HasStaging()) {
            file.write_byte(char(kNoStaging));
            continue;
        }
        const CStagedRestraint& staging = n->GetStaging();
        file.write_byte(char(staging.use_both ? kStagingUsesBoth : kStagingOneSet));
        file.write_byte(char(staging.staged));
        // Each stage is packed by hand into 18 bytes, with no padding. The second stage starts at
        // byte 18, which is not a multiple of 8, so the doubles are copied with memcpy and not
        // through a pointer.
        char* at = stages.data();
        for (int s = 0; s < kStageCount; ++s) {
            const double f1 = *staging.factor1.GetAt(s), f2 = *staging.factor2.GetAt(s);
            std::memcpy(at, &f1, 8);
            std::memcpy(at + 8, &f2, 8);
            at[16] = char(*staging.free1.GetAt(s));
            at[17] = char(*staging.free2.GetAt(s));
            at += 18;
        }
        file.write_bytes(stages.data(), stages.size());
    }
    file.write_int(kEndMark);
}

bool CFEMesh::ReadRestraints(CTokenFile& file) {
    const bool read = ReadSection([&] {
        CMeshSectionReader in(file, kRestraintsSection);
        in.Seek(false);
        std::vector<char> stages(kStagedRestraintBytes);
        std::vector<double> factor1(kStageCount), factor2(kStageCount);
        std::vector<std::uint8_t> free1(kStageCount), free2(kStageCount);
        // Starting one below the first mesh node lets a single comparison refuse bounding nodes,
        // repeated nodes and nodes out of order. After node 7, a 7 or a 5 fails and an 8 passes.
        int last = kFirstMeshNode - 1;
        for (;;) {
            const std::int32_t node = in.Int("its end mark");
            if (node == kEndMark) break;
            if (node <= last || node >= GetNodeCount()) {
                in.Fail(plat::format_c("restraint of node %d; expected a node read after node %d", node, last));
            }
            last = node;
            const std::uint16_t word = std::uint16_t(in.ShortInt("a restraint word"));
            const double dx = in.Double("a prescribed displacement");
            const double dy = in.Double("a prescribed displacement");
            const int type = word & 0xFF;
            if (type < kRestraintX || type > kRestraintInfinite || !std::isfinite(dx) || !std::isfinite(dy)) {
                in.Fail(plat::format_c("node %d: restraint type %d with %g, %g; expected a type of 1 to 4 and finite "
                                       "displacements",
                                       node, type, dx, dy));
            }
            // The high byte is the side and the low byte the type: 0x0201 is type 1 on side 2.
            const int side = word >> 8;
            // Must come before the word is stored below. For 0x0503 the call gets type 3 with side
            // 0, because 5 is above 3, and the assignment then puts the full word back. In the
            // other order the call could overwrite the stored side.
            SetNodeRestraint(node, type, dx, dy, side <= 3 ? side : 0, false);
            // The side as stored, also the code that the infinite elements give.
            GetNode(node)->restraint = word;
            const std::uint8_t staging = in.Byte("a restraint's staging byte");
            // Without staging the record ends at this byte, and the next number read is a node or
            // the end mark.
            if (staging == kNoStaging) continue;
            if (staging != kStagingUsesBoth && staging != kStagingOneSet) {
                in.Fail(plat::format_c("node %d: staging byte %d; expected 0, 1 or 2", node, staging));
            }
            const std::uint8_t staged = in.Byte("a restraint's staged byte");
            in.Bytes(stages.data(), stages.size(), "a restraint's stages");
            const char* at = stages.data();
            for (std::size_t s = 0; s < std::size_t(kStageCount); ++s, at += 18) {
                std::memcpy(&factor1[s], at, 8);
                std::memcpy(&factor2[s], at + 8, 8);
                free1[s] = std::uint8_t(at[16]);
                free2[s] = std::uint8_t(at[17]);
                if (!std::isfinite(factor1[s]) || !std::isfinite(factor2[s])) {
                    in.Fail(plat::format_c("node %d: a stage factor of stage %zu is not finite", node, s + 1));
                }
            }
            // Reached only once the factors of all stages have been found finite, so the node's
            // staging is not touched by a bad record.
            CStagedRestraint& restraint = GetNode(node)->EditStaging();
            restraint.factor1.SetFromArray(factor1);
            restraint.factor2.SetFromArray(factor2);
            restraint.free1.SetFromArray(free1);
            restraint.free2.SetFromArray(free2);
            restraint.use_both = staging == kStagingUsesBoth ? 1 : 0;
            restraint.staged = staged;
        }
    });
    return read;
}
