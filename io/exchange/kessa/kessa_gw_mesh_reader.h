#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "mesh/generator/groundwater_lists.h"
#include "mesh/generator/imported_node_record.h"

class QXMesh;

// Reads a Kessa groundwater mesh file (*.kgw, also the program's own
// groundwater input) into a mesh: nodes, groundwater elements, nodal
// conditions, element-side infiltrations and mapped regions; ApplyToMesh
// then puts the conditions on the mesh. One reader serves one read. Read
// tells the user why it failed; what it added before a failure stays in the
// mesh, which the caller then discards.
class CKessaGwMeshReader {
public:
    // A longer line fails the read.
    static constexpr std::size_t kMaxLineLength = 1 << 20;

    // The mesh is borrowed. add_midside_nodes: a linear mesh read gets
    // midside nodes in ApplyToMesh.
    CKessaGwMeshReader(QXMesh* mesh, bool add_midside_nodes);
    virtual ~CKessaGwMeshReader();
    CKessaGwMeshReader(const CKessaGwMeshReader&) = delete;
    CKessaGwMeshReader& operator=(const CKessaGwMeshReader&) = delete;

    bool Read(const std::filesystem::path& path);
    // Only after a successful Read.
    void ApplyToMesh();

    // What the read collected, in file order; nodes are mesh indices.
    const std::vector<CImportedNodeRecord>& GetNodalConditions() const { return nodal_; }
    const std::vector<CEdgeGroundwaterEntry>& GetEdgeConditions() const { return edges_; }
    bool HasQuadraticElements() const { return quadratic_ != 0; }

private:
    struct Failure;

    bool CheckHeader();
    bool FindHeader(std::string_view name);
    // The 1-based section number, 0 at the end of the file, -1 at the stop marker.
    int ReadSectionName();
    // The next line, line end removed; false at the end of the file.
    bool NextLine(std::string_view& line);
    bool ReadNodes();
    bool ReadElements();
    bool ReadRestraints();
    bool ReadTractions();
    bool ReadForces();
    bool ReadHeadsAtP0();
    bool ReadMappedRegions();
    // The mesh index of a node number of the file; fails the read when the
    // file defines no such node.
    int NodeIndex(int number) const;
    // True at a line that ends the section (put back for the reading of
    // sections when it heads one); any other line fails the read, with the
    // kind of line the section holds.
    bool EndOfSection(std::string_view line, const char* kind);
    void AddCondition(int node, int type, double value, bool seep);

    bool add_midside_nodes_;
    int quadratic_ = 0;
    QXMesh* mesh_;
    std::vector<CImportedNodeRecord> nodal_;
    std::vector<CEdgeGroundwaterEntry> edges_;

    // The file's lines; next_ is the count handed out, the 1-based number of
    // the last line read.
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    // Mesh index per node number of a section whose node lines are all
    // numbered; empty when the numbers are the mesh indices themselves.
    std::unordered_map<int, int> node_by_number_;
    int elements_read_ = 0;
    // What a whole groundwater mesh file holds, met.
    bool nodes_read_ = false;
    bool elements_section_read_ = false;
    bool closed_ = false;
    bool mapped_regions_read_ = false;
    // What a restraint line with "f:" takes.
    double last_restraint_value_ = 0.0;
};
