#pragma once

#include "framework/core/point_list.h"

class CProjectSettings;
class CQuarvelDoc;
class CVantleFile;
class GKT_EntityManager;
class GKT_Units;

// A read Vantle2D file into the model of the current document: title and
// unit system, field stress, the first material, the excavations, an
// external boundary around them or below the ground surface, a mesh,
// restraints and the loads of the boundary pressures. Lives for one Import.
class CVantleImporter {
public:
    CVantleImporter(CVantleFile& file, CQuarvelDoc* document);
    ~CVantleImporter();
    CVantleImporter(const CVantleImporter&) = delete;
    CVantleImporter& operator=(const CVantleImporter&) = delete;

    // True when every excavation was taken (or the user went on after each
    // refused one) and the boundary, mesh, restraint and load steps ran.
    bool Import();

    // The four corners of an external boundary built below a ground surface:
    // its last point, the two bottom corners, its first point.
    const CPointList& GetCorners() const { return corners_; }

private:
    void ImportFieldStress();
    void ImportMaterial();
    // False when the user chose to stop.
    bool ImportExcavations();
    void BuildExternalBoundary();
    void MeshModel();
    void ApplyRestraints();
    void ApplyLoads();
    void ShowWarnings();

    CVantleFile& file_;
    CQuarvelDoc* document_;
    GKT_Units* units_ = nullptr;
    GKT_EntityManager* manager_ = nullptr;
    CProjectSettings* settings_ = nullptr;
    bool unsupported_ = false;
    bool complete_plane_strain_ = false;
    bool invalid_hoek_brown_ = false;
    CPointList corners_;
};
