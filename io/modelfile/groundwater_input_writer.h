#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CMaterialMesh;
class CProjectSettings;
class CStageMesh;
class GKT_EntityManager;
class GKT_TextFile;

// The groundwater input of the finite-element groundwater analysis (*.kgw),
// written from the analysis mesh, the material mesh, the project settings
// and the model's discharge sections. Nodes keep the analysis mesh's
// indices (from 4; a coincident duplicate is never written and elements use
// the node it duplicates), elements are numbered from 1 in the mesh's
// element array, materials are "water" and their 1-based number. The writer
// owns nothing; it shows no message.
class CGroundwaterInputWriter {
public:
    CGroundwaterInputWriter();
    ~CGroundwaterInputWriter();
    CGroundwaterInputWriter(const CGroundwaterInputWriter&) = delete;
    CGroundwaterInputWriter& operator=(const CGroundwaterInputWriter&) = delete;

    // The meshes change only by the element array, which a write builds
    // when it has to and leaves as it found it, and the material mesh's
    // usage table.
    void SetMeshes(CStageMesh* analysis_mesh, CMaterialMesh* material_mesh);
    void SetProjectSettings(const CProjectSettings* settings) { settings_ = settings; }
    // Of the discharge sections; none without a manager.
    void SetEntityManager(GKT_EntityManager* manager) { manager_ = manager; }

    // Writes the whole input into a file opened for writing, which the
    // caller commits (so that it can put this file and the project file in
    // place together). False, with the reason as the error text, when the
    // model cannot be written; the file must then be discarded.
    bool WriteTo(GKT_TextFile& file);
    // Opens the path, writes and puts the file in place of the old one.
    // False with the reason (the system's text when the file cannot be
    // made or written); the old file stays as it was.
    bool Write(const std::filesystem::path& path);

    const std::string& GetErrorText() const { return error_; }

private:
    class Output;

    bool Check();
    // Every custom permeability model of a material written has its function.
    bool CheckFunctions();
    void WriteModelDescription(Output& out) const;
    void WriteMaterials(Output& out, int stage) const;
    void WriteElementTypes(Output& out) const;
    void WriteSuction(Output& out) const;
    void WriteNodes(Output& out) const;
    void WriteDischargeSections(Output& out) const;
    void WriteGroundwaters(Output& out, int stage) const;
    void WriteDeletedElements(Output& out, int stage) const;
    void WriteMaterialChanges(Output& out) const;
    void WriteRestraints(Output& out, int stage) const;
    void WriteNodalFlows(Output& out, int stage) const;
    void WriteInfiltration(Output& out, int stage) const;
    void WriteLoadCurve(Output& out) const;
    void WriteStageEnd(Output& out, bool last) const;
    bool IsNodeWritten(int node) const;
    // The number a mesh node has in the file: the written nodes are numbered
    // from 4 without gaps, so that a reader that numbers them by their order
    // agrees; a node not written has its master's.
    int FileNodeNumber(int node) const;

    CStageMesh* mesh_ = nullptr;
    CMaterialMesh* materials_ = nullptr;
    const CProjectSettings* settings_ = nullptr;
    GKT_EntityManager* manager_ = nullptr;
    int element_count_ = 0;
    int node_count_ = 0;
    int stage_count_ = 0;
    // Per material number (0 unused): a definition is written.
    std::vector<unsigned char> used_;
    // Per mesh node, its number in the file (-1 for a node not written).
    std::vector<int> file_numbers_;
    // Per element of the array, its material in the stage before the one
    // being written and in that one.
    std::vector<int> previous_, current_;
    std::string error_;
};
