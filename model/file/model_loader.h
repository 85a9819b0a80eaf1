#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CModelFileReader;
class CProjectSettings;
class CStageMesh;
class GKT_EntityManager;
class GKT_ReadProgress;
class GKT_Units;

// Turns what a project-file reader read into the document: the property
// tables and settings of the manager's settings entity, the boundaries,
// bolts, traction groups, discharge sections, piezometric lines, water
// pressure grid and discretization regions as entities of the manager, and
// the analysis mesh. One loader serves one load or one import.
//
// Nothing of the document changes until the reader has read the whole file:
// the mesh it reads into is a new one, and a failed read leaves the
// manager, the settings and the unit system as they were.
class CModelLoader {
public:
    // The manager's first settings entity (type 1017) is the one filled.
    explicit CModelLoader(GKT_EntityManager& manager);
    virtual ~CModelLoader();
    CModelLoader(const CModelLoader&) = delete;
    CModelLoader& operator=(const CModelLoader&) = delete;

    // A snapshot's analysis mesh comes from this side file; empty for none.
    void SetBinaryMeshFile(const std::filesystem::path& path) { binary_mesh_path_ = path; }

    // The full load into a new analysis mesh: ReadModel, then TakeModel.
    bool LoadModel(CStageMesh& mesh, CModelFileReader& reader, GKT_ReadProgress* progress, GKT_Units* units,
                   bool import);
    // The file into the reader's model data and the mesh; false (the reader
    // has the message) when it does not read. Nothing else changes.
    bool ReadModel(CStageMesh& mesh, CModelFileReader& reader, GKT_ReadProgress* progress, bool import);
    // The read model into the document; units (may be null) takes the
    // file's system. True when the mesh, holding elements, went into the
    // manager, which then owns it; false leaves the mesh with the caller.
    bool TakeModel(CStageMesh& mesh, CModelFileReader& reader, GKT_Units* units);

    // The chosen property groups of the file: its materials with the
    // user-defined functions, joints, bolts, and liners with the composite
    // liners and structural interfaces; nothing else of the document
    // changes. False (the reader has the message) when the file does not
    // read.
    bool ImportProperties(CModelFileReader& reader, bool materials, bool joints, bool bolts, bool liners);

    // What the last load or import leaves for the caller to tell the user.
    const std::vector<std::string>& GetNotes() const { return notes_; }
    CProjectSettings* GetSettings() const { return settings_; }

    // The joint boundary of an older file whose mesh joint id is the number
    // takes its segments' properties from the joint line read for it.
    void AssignJointSegmentProperties(const CModelFileReader& reader, int joint_number);

private:
    void LoadMaterials(const CModelFileReader& reader);
    void LoadBoltProperties(const CModelFileReader& reader);
    void LoadLoading(const CModelFileReader& reader);
    void LoadAnalysisSettings(const CModelFileReader& reader, GKT_Units* units);
    void LoadLiners(const CModelFileReader& reader);
    void LoadJoints(const CModelFileReader& reader);
    void LoadGroundwater(const CModelFileReader& reader);
    void LoadMeshSetup(const CModelFileReader& reader, const CStageMesh& mesh);
    void LoadDiscretizationRegions(CModelFileReader& reader);
    void LoadBoundaries(CModelFileReader& reader, const CStageMesh& mesh);
    void LoadBolts(CModelFileReader& reader);
    // Stage records exist in both the file and the document below this.
    int SharedStageCount(const CModelFileReader& reader) const;
    // line: the reader's joint line of the joint.
    void AssignJointSegmentProperties(const CModelFileReader& reader, int joint_number, int line);

    GKT_EntityManager& manager_;
    CProjectSettings* settings_ = nullptr;
    std::filesystem::path binary_mesh_path_;
    std::vector<std::string> notes_;
};
