/*
 * Fills a mesh from the nodes and elements blocks of a model file and stops at the first line that
 * does not fit. Nodes come first, because elements name them by number; AddElement then checks
 * each element against the mesh before adding it. For a solid analysis only the first layer is
 * kept: ReadNodeLines leaves its last node in last_node_, and ReadElementLines stops adding at the
 * first element that goes beyond it. node_roles_ carries what earlier elements used each node for.
 */
#include <algorithm>
#include <array>

#include "io/modelfile/model_file_reader.h"
#include "mesh/generator/mesh.h"
#include "model/objects/settings/property_tables.h"
#include "plat/text.h"

namespace {

enum ElementKind : int { kT3 = 0, kT6, kQ4, kQ8 };

// Ties an element word of the file to a kind and to the positions of its nodes in the bracketed
// list.
struct KindWord {
    const char* word;
    int kind;
    // The numbers of the node word, and where the corners and midside
    // nodes stand among them (-1: none).
    int numbers;
    // For lst_element the list runs round the outline, so [a,b,c,d,e,f] has the corners a, c, e
    // and the midside nodes b, d, f.
    std::array<int, 4> corners;
    // Midside node i lies on the side from corner i to the next corner; AddElement relies on this
    // order.
    std::array<int, 4> midsides;
};

// The search in ReadElementLines runs over four entries, so this table and the layered one must
// both keep that size.
constexpr KindWord kPlainKinds[] = {
    {"cst_element", kT3, 3, {0, 1, 2, -1}, {-1, -1, -1, -1}},
    {"lst_element", kT6, 6, {0, 2, 4, -1}, {1, 3, 5, -1}},
    {"lsq_element", kQ4, 4, {0, 1, 2, 3}, {-1, -1, -1, -1}},
    {"qsq_element", kQ8, 8, {0, 2, 4, 6}, {1, 3, 5, 7}},
};
// A layered mesh's elements: the first face's corners and midside nodes.
constexpr KindWord kLayeredKinds[] = {
    {"element_6c", kT3, 6, {0, 1, 2, -1}, {-1, -1, -1, -1}},
    {"element_6q", kT6, 12, {0, 1, 2, -1}, {6, 7, 8, -1}},
    {"element_8c", kQ4, 8, {0, 1, 2, 3}, {-1, -1, -1, -1}},
    {"element_8q", kQ8, 20, {0, 1, 2, 3}, {8, 9, 10, 11}},
};

// The longest node list in the tables above, that of element_8q. The number buffer is sized by it,
// so a longer kind has to raise it.
constexpr int kMostNumbers = 20;

int CornerCount(int kind) { return kind == kQ4 || kind == kQ8 ? 4 : 3; }
bool IsQuadratic(int kind) { return kind == kT6 || kind == kQ8; }

// A line without a blank is returned whole, since substr takes a length of npos as the rest of the
// text.
std::string_view FirstField(std::string_view line) { return line.substr(0, line.find(' ')); }

}  // namespace

bool CModelFileReader::ReadMesh(QXMesh& mesh, GKT_ReadProgress* progress) {
    return Guard([&] { ReadMeshLines(mesh, progress); });
}

void CModelFileReader::ReadMeshLines(QXMesh& mesh, GKT_ReadProgress* progress) {
    const bool layered = analysis_.option == CFileAnalysisValues::kSolid;
    // The nodes block must come before the elements block, as the search only goes forward from
    // the current line.
    if (!lines_.FindLine("nodes", line_)) FailAtEnd("the line \"nodes:\"");
    ReadNodeLines(mesh, progress, layered);
    if (!lines_.FindLine("elements", line_)) FailAtEnd("the line \"elements:\"");
    ReadElementLines(mesh, progress, layered);
}

// Reads up to the blank line after the nodes or the end of the file. Once a layered mesh has its
// first layer, further node lines are still taken but neither checked nor added.
void CModelFileReader::ReadNodeLines(QXMesh& mesh, GKT_ReadProgress* progress, bool layered) {
    std::string_view xs, ys;
    int lines = 0;
    bool adding = true;
    while (lines_.Next(line_)) {
        if (!GetValueAfterKey("x:", line_, xs) || !GetValueAfterKey("y:", line_, ys)) {
            // A damaged node line would end the nodes there.
            if (line_.find_first_not_of(" \t") != std::string::npos)
                Fail("a node line \"n x: y:\" or the blank line after the nodes", line_);
            // The blank line is given back, so the next search starts from it.
            lines_.PutBack(line_);
            break;
        }
        if (++lines % 201 == 0) UpdateProgress(progress);
        if (!adding) continue;
        // Elements and stage blocks name nodes by these numbers.
        const int expected = std::max(mesh.GetNodeCount(), int(kFirstMeshNode));
        int number = 0;
        const std::string_view field = FirstField(line_);
        if (!ParseWholeInt(field, number) || number != expected)
            Fail(plat::format_c("the node number %d (the nodes in order)", expected), field);
        double x = 0.0, y = 0.0;
        if (!ParseWholeDouble(xs, x)) Fail("a finite x coordinate", xs);
        if (!ParseWholeDouble(ys, y)) Fail("a finite y coordinate", ys);
        // A layered mesh: its first layer ends at the first node that repeats a place.
        if (layered && mesh.GetNodeCount() > kFirstMeshNode && mesh.FindNodeAt(x, y, kFirstMeshNode, -1.0) >= 0) {
            // The line that repeats a place already belongs to the second layer, so it is not
            // added.
            adding = false;
            continue;
        }
        mesh.AddNode(x, y, false, false);
    }
    // The last node of the first layer in a layered mesh, else simply the last node.
    last_node_ = mesh.GetNodeCount() - 1;
}

void CModelFileReader::ReadElementLines(QXMesh& mesh, GKT_ReadProgress* progress, bool layered) {
    // One entry for each node, 0 until an element uses it. AddElement indexes this table, so it
    // must be sized after the nodes are in.
    node_roles_.assign(std::size_t(mesh.GetNodeCount()), 0);
    const KindWord* kinds = layered ? kLayeredKinds : kPlainKinds;
    // Carried from line to line, so a type word is needed only where the kind changes. It is null
    // until the first known word.
    const KindWord* kind = nullptr;
    int lines = 0;
    bool adding = true;
    std::string_view word, type, material_word;
    std::array<int, kMostNumbers> numbers{};
    for (;;) {
        // Unlike the nodes, the elements must be closed by a blank line; a file that ends here
        // counts as cut off.
        if (!lines_.Next(line_)) FailAtEnd("an element line or the end of the elements block");
        if (!GetValueAfterKey("nodes:", line_, word)) {
            // A damaged element line would end the elements there.
            if (line_.find_first_not_of(" \t") != std::string::npos)
                Fail("an element line or the blank line after the elements", line_);
            lines_.PutBack(line_);
            break;
        }
        if (++lines % 101 == 0) UpdateProgress(progress);
        if (GetValueAfterKey("type:", line_, type)) {
            // Another word keeps the kind of the line before.
            for (int k = 0; k < 4; ++k) {
                if (type == kinds[k].word) kind = &kinds[k];
            }
        }
        if (kind == nullptr) Fail(layered ? "a layered element type" : "an element type", line_);
        // Used when the line has no material word.
        int material = 1;
        if (GetValueAfterKey("material:", line_, material_word)) {
            std::string_view name = material_word;
            // The prefix is 11 characters long: "elasticSSR_rock3" becomes "rock3", which is
            // material 3.
            if (name.starts_with("elasticSSR_")) name.remove_prefix(11);
            if (!name.starts_with("rock") || !ParseWholeInt(name.substr(4), material) || material < 1 ||
                material > CPropertyTables::kMaterialCount) {
                Fail("a material from rock1 to rock40", material_word);
            }
        }
        if (!ParseNodeList(word, kind->numbers, numbers.data()))
            Fail(plat::format_c("%d node numbers \"[n,...]\" of the %s", kind->numbers, kind->word), word);
        // Lines of later layers are still parsed, so a damaged one is reported, but they add
        // nothing.
        if (!adding) continue;
        // Corners come first and midside nodes from index corners on. The lst_element list
        // [10,11,12,13,14,15] becomes 10, 12, 14, 11, 13, 15.
        std::array<int, 8> nodes{};
        const int corners = CornerCount(kind->kind);
        for (int c = 0; c < corners; ++c) {
            nodes[std::size_t(c)] = numbers[std::size_t(kind->corners[std::size_t(c)])];
            const int m = kind->midsides[std::size_t(c)];
            nodes[std::size_t(corners + c)] = m >= 0 ? numbers[std::size_t(m)] : -1;
        }
        if (layered) {
            // The first element past the first layer's nodes ends the layer.
            if (std::any_of(nodes.begin(), nodes.begin() + (IsQuadratic(kind->kind) ? 2 * corners : corners),
                            [&](int n) { return n > last_node_; })) {
                adding = false;
                continue;
            }
            int number = 0;
            // Ends up as the number of the last element of the first layer.
            if (ParseWholeInt(FirstField(line_), number)) last_element_ = number;
        }
        AddElement(mesh, kind->kind, nodes.data(), material);
    }
}

// Makes all its own checks before the mesh is changed, so an element refused by them leaves no
// half-built edges behind.
void CModelFileReader::AddElement(QXMesh& mesh, int kind, const int* nodes, int material) {
    const int corners = CornerCount(kind);
    const int count = IsQuadratic(kind) ? 2 * corners : corners;
    const int node_count = mesh.GetNodeCount();
    for (int i = 0; i < count; ++i) {
        // Has to come before the role lookup, which uses the node number as an index.
        if (nodes[i] < kFirstMeshNode || nodes[i] >= node_count)
            Fail(plat::format_c("node numbers from 4 to %d", node_count - 1), plat::format_c("%d", nodes[i]));
        for (int j = 0; j < i; ++j) {
            if (nodes[j] == nodes[i]) Fail("distinct nodes in an element", plat::format_c("%d", nodes[i]));
        }
        // A node is an element corner or a midside node, never both.
        const std::uint8_t role = i < corners ? 1 : 2;
        const std::uint8_t had = node_roles_[std::size_t(nodes[i])];
        if (had != 0 && had != role) {
            Fail(role == 1 ? "a corner node that is no midside node" : "a midside node that is no corner",
                 plat::format_c("%d", nodes[i]));
        }
    }
    // The triangles the element becomes, as the mesh's adders make them.
    struct Triangle {
        int c[3];
        int m[3];
    };
    Triangle triangles[2];
    int triangle_count = 1;
    const auto midside = [&](int side) { return IsQuadratic(kind) ? nodes[corners + side] : -1; };
    if (corners == 3) {
        triangles[0] = {{nodes[0], nodes[1], nodes[2]}, {midside(0), midside(1), midside(2)}};
    } else {
        // A quad is cut along the diagonal between its corners 0 and 2. The file has no midside
        // node for that inner side, so its entry is -1.
        triangles[0] = {{nodes[2], nodes[3], nodes[0]}, {midside(2), midside(3), -1}};
        triangles[1] = {{nodes[0], nodes[1], nodes[2]}, {midside(0), midside(1), -1}};
        triangle_count = 2;
    }
    for (int t = 0; t < triangle_count; ++t) {
        const Triangle& tri = triangles[t];
        const CMeshNode* a = mesh.GetNode(tri.c[0]);
        const CMeshNode* b = mesh.GetNode(tri.c[1]);
        const CMeshNode* c = mesh.GetNode(tri.c[2]);
        // Twice the signed area: corners (0,0), (1,0), (0,1) give 1, and swapping two of them
        // gives -1. The negated test below also refuses a flat triangle.
        const double twice_area = (b->x() - a->x()) * (c->y() - a->y()) - (b->y() - a->y()) * (c->x() - a->x());
        if (!(twice_area > 0.0)) Fail("corners in counter-clockwise order", plat::format_c("%d,%d,%d", tri.c[0], tri.c[1], tri.c[2]));
        for (int s = 0; s < 3; ++s) {
            const int tail = tri.c[s];
            const int head = tri.c[(s + 1) % 3];
            const int m = tri.m[s];
            const std::string side = plat::format_c("%d,%d", tail, head);
            // An edge is stored in one direction. An element that runs along it from tail to head
            // lies on its left, and its neighbour, also counter-clockwise, runs the other way and
            // lies on its right.
            if (const CMeshEdge* edge = mesh.FindEdge(tail, head)) {
                // Each side of an edge holds one element.
                if ((edge->tail == tail ? edge->left : edge->right) != nullptr)
                    Fail("a side that no earlier element has on the same side", side);
                if (edge->midside != m) Fail(plat::format_c("the midside node %d of the side", edge->midside), side);
            } else if (m >= 0 && node_roles_[std::size_t(m)] == 2) {
                // The side is new but its midside node already serves another side.
                Fail("a midside node that no other side has", plat::format_c("%d", m));
            }
        }
    }
    CMeshElement* added = nullptr;
    switch (kind) {
    case kT3: added = mesh.AddTriangle3(nodes[0], nodes[1], nodes[2], material, false); break;
    case kT6:
        added = mesh.AddTriangle6(nodes[0], nodes[1], nodes[2], nodes[3], nodes[4], nodes[5], material, false);
        break;
    case kQ4: added = mesh.AddQuad4(nodes[0], nodes[1], nodes[2], nodes[3], material); break;
    default:
        added = mesh.AddQuad8(nodes[0], nodes[1], nodes[2], nodes[3], nodes[4], nodes[5], nodes[6], nodes[7], material);
        break;
    }
    if (added == nullptr) Fail("an element the mesh accepts", line_);
    // Roles are recorded only after the element is in. Set any earlier, its own midside nodes
    // would look like those of another side in the check above.
    for (int i = 0; i < count; ++i) node_roles_[std::size_t(nodes[i])] = i < corners ? 1 : 2;
}
