#pragma once

#include <array>
#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"

class CBound_External;
class CBound_Material;
class CKessaModel;
class CPiezometricLineEntity;
class CProjectSettings;
class CQuarvelDoc;
class GKT_EntityManager;
class GKT_Units;
class QXMesh;
struct CPolyVertex;

// Turns one read Kessa model into the document's settings, boundaries,
// water data, materials, supports and loads. What has no counterpart is
// collected into flags and named in one warning at the end. Every entity
// made goes to the entity manager at once and is not the importer's.
class CKessaImporter {
public:
    // Strength type codes 0 to 19 have a flag each; the last flag stands for
    // every other code.
    enum : int { kStrengthFlagCount = 21, kOtherStrengthFlag = 20 };
    enum : int { kWaterTableNumber = 1, kFiniteElementWater = 5 };

    // The document may be null: its field-stress symbol is then not
    // refreshed.
    CKessaImporter(GKT_EntityManager& manager, CKessaModel* model, GKT_Units& units, CQuarvelDoc* document);
    virtual ~CKessaImporter();
    CKessaImporter(const CKessaImporter&) = delete;
    CKessaImporter& operator=(const CKessaImporter&) = delete;

    // Reads the model (its mesh sections into the mesh, which may be null)
    // and converts it. False after a message when the model cannot be read
    // or has no exterior.
    bool Import(QXMesh* mesh);
    // The conversion of a model already read, for the readers of the older
    // formats.
    bool ImportRead();

    bool GetGroundSurfacePoints(CPointList& points) const;
    bool GetLowerBoundaryPoints(CPointList& points) const;
    bool HasLoads() const;
    // The load end points made boundary vertices; the vertex-inserted flag.
    bool AddLoadVertices(bool groundwater_mesh_read);
    // The loads and the ponded water, on the mesh when there is one (else
    // on the boundaries: a point load, which needs a node, then waits).
    void ApplyLoads(QXMesh* mesh);
    // The closing message: the warning, then what waits for a mesh;
    // restraints_wait: the restraints asked for could not be made.
    void ShowUnsupportedWarning(bool restraints_wait = false);
    // The text of the warning; empty when there is nothing to warn about.
    std::string UnsupportedWarningText() const;
    // What ApplyLoads could not place for want of a mesh or of a node, with
    // the restraints when they wait; empty when nothing waits.
    std::string MeshWaitText(bool restraints_wait) const;

    // The Loads Exist question: true to re-mesh and add the loads. Without
    // one the loads are added.
    void SetLoadsExistQuestion(std::function<bool()> ask) { ask_loads_exist_ = std::move(ask); }

    // The steps, each over the importer's model.
    void ConvertSettings();
    void ConvertBoundaries();
    void ConvertMaterials();
    void ConvertSupportTypes();
    void ConvertSeismic();
    void ConvertMeshSetup();
    void ConvertPressureGrid();
    void SetGravityFieldStress();
    void ConvertPiezometricLines();
    void AddWaterTableCrossings();
    void ConvertSupports();
    void ConvertDischargeSections();
    void AddPondedWaterLoads(QXMesh* mesh);
    void DeletePiezometricLines();

    bool IsGridWaterMethod() const;
    bool IsSupportTypeUsed(int number) const;
    // P made a vertex (the nearest point on them) of every boundary through
    // it; true when one was inserted.
    bool InsertBoundaryVertex(const DPoint& point, bool external_only);
    // The grid points along the water table, each spaced at most 2 % of its
    // length, with the last point.
    static void MakeWaterTableGridPoints(const DPoint* points, int count, CPointList& out);
    double ZeroPressureValue(double y, double pressure) const;
    // The water's depth above (x, y) under the line through the points:
    // interpolated along x within it, or the nearer end's level beyond it
    // when extrapolating. False when the line gives no level there.
    static bool WaterDepthAt(double x, double y, const CPointList& points, double& depth, bool extrapolate);

    bool ExteriorFound() const { return exterior_found_; }
    double GetTolerance() const { return tolerance_; }
    double GetNormalStressRange() const { return normal_stress_range_; }
    bool HasWarning() const { return any_warning_; }

private:
    void AddExternalVertex(const CPolyVertex& vertex, const CPointList& points, int position, int number);
    void AddMaterialVertex(const CPolyVertex& vertex, const CPointList& points, int position, int kind, int number);
    CPiezometricLineEntity* FindWaterTableLine() const;
    // A text of the file as the document keeps it: UTF-8, or converted
    // from Windows-1252 when it is not (files made on Windows).
    static std::string Text(const std::string& bytes);
    // The line numbers of the Kessa piezometric lines, once per import: the
    // Kessa id plus one where that number is free, else the lowest free
    // one (said in the warning); number 1 is the water table's.
    void NumberPiezometricLines();
    // The line a material's Kessa piezometric id refers to; 0 for none.
    int PiezoLineNumber(int id);
    void SetStrengthFlag(int code);
    int WaterMethod() const;

    GKT_Units* units_;
    CKessaModel* model_;
    GKT_EntityManager* manager_;
    CQuarvelDoc* document_;
    std::unique_ptr<CBound_External> external_;
    std::unique_ptr<CBound_Material> material_;
    CProjectSettings* settings_ = nullptr;
    bool exterior_found_ = false;
    CPointList ground_surface_;
    CPointList lower_boundary_;
    bool ground_surface_found_ = false;
    bool lower_boundary_found_ = false;
    double tolerance_ = 1e-9;
    bool vertex_inserted_ = false;
    // The user kept the groundwater mesh and with it declined the loads.
    bool loads_declined_ = false;
    // ApplyLoads had a mesh.
    bool meshed_ = false;
    struct PointLoad {
        DPoint at;
        double fx, fy;
    };
    std::vector<PointLoad> unplaced_point_loads_;
    double normal_stress_range_ = 100.0;
    double lowest_y_ = DBL_MAX;
    double highest_y_ = -DBL_MAX;
    bool any_warning_ = false;
    bool material_warning_ = false;
    std::array<bool, kStrengthFlagCount> strength_flags_{};
    std::set<int> other_strength_codes_;
    bool fitted_models_note_ = false;
    bool support_note_ = false;
    // What was dropped, for the warning: the file's material count when
    // the table could not take them all, and the supports skipped.
    int material_count_cut_ = 0;
    int supports_skipped_ = 0;
    // Per Kessa piezometric line its number here (0: not imported), the
    // number of the first line of each Kessa id, the lines renumbered as
    // the warning lists them and the count left out for want of a number.
    bool piezos_numbered_ = false;
    std::vector<int> piezo_numbers_;
    std::map<int, int> piezo_by_id_;
    std::string piezos_renumbered_;
    int piezos_dropped_ = 0;
    std::function<bool()> ask_loads_exist_;
};
