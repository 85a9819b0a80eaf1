#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "model/meshes/fe_mesh.h"

class CProgressDialog;
class CProjectSettings;
class CTokenFile;
class GKT_EntityManager;

// The model's analysis mesh, the one the solver input is written from: the
// mesh layer with the nodal and element pore pressures of every stage, the
// link to the model's project settings (stage count and property tables),
// stage-aware data tips of elements and liners, and the progress and cancel
// of its generation and contiguity check under a progress window.
class CStageMesh : public CFEMesh {
public:
    // The base of the progress texts grows by a point per step until it is
    // longer than this, then starts again.
    static constexpr std::size_t kLongestProgressText = 99;

    // The project settings are the manager's settings entity, when it has
    // one (the manager may be null: the data tips then stay empty).
    explicit CStageMesh(GKT_EntityManager* manager);
    ~CStageMesh() override;

    bool add_to_extents(GKT_ExtentsQuery& query) const override;
    int get_pass_draw_order(int pass) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    bool uses_draw_passes() const override { return true; }
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    // The window is not looked at: a liner under the mapper's last mouse
    // point in the developer, minimum and maximum data-tip modes.
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;

    // The progress of the generation and of the contiguity check: without a
    // progress window only the text is kept. A cancel from the window raises
    // CMeshException with kMeshCancelled.
    void ContiguityProgress(int done, int total, int stage_number, int stage_count) override;
    void ProgressText(const std::string& text) override;
    void ProgressStep(int done, int total) override;
    // The text kept even without a progress window, and its base length.
    void SetProgressText(const std::string& text);
    void StepProgress(int done, int total);
    void CheckCancel() override;
    const std::string& GetStepText() const { return step_text_; }

    // The ".bin" form: nodes, elements with the model's stages, restraints,
    // infinite nodes and elements and the nodal pore pressures.
    bool SaveMesh(const std::filesystem::path& path) override;
    bool LoadMesh(const std::filesystem::path& path) override;

    // Two values a derived mesh may give at the data-tip point for the
    // material description; both stay as given (the largest double) here.
    virtual void GetPointValues(GKT_ViewMapper* mapper, double* value1, double* value2) const;
    // Around the liner pick; nothing here.
    virtual void BeginPickTest() const;
    virtual void EndPickTest() const;
    // Drawing and picking skip the nodes for which it is false; true here.
    virtual bool IsNodeDrawn(int node) const;

    virtual void WriteInfiniteNodes(CTokenFile& file) const;
    virtual bool ReadInfiniteNodes(CTokenFile& file);
    virtual void WriteInfiniteElements(CTokenFile& file) const;
    virtual bool ReadInfiniteElements(CTokenFile& file);
    virtual void WritePorePressureArrays(CTokenFile& file) const;
    virtual bool ReadPorePressureArrays(CTokenFile& file);

    // The writer's element number of spring i; -1 for an index past the springs.
    int GetSpringNumber(int index) const;
    // Numbers below 1 and indices past the springs are ignored.
    void SetSpringNumber(int index, int number);
    // The output number of liner element i alone (the joint keeps its link);
    // numbers below 1 and indices past the liners are ignored.
    void SetLinerElementNumber(int index, int number);
    bool HasNodalForces() const;
    bool HasSprings() const { return GetSpringCount() > 0; }

    // Pore pressures by stage (0-based): nodal ones by node index (the
    // bounding nodes included), element ones by element array entry. An
    // empty array outside the stages; a set outside them is refused.
    const std::vector<double>& GetNodalPorePressures(int stage) const;
    bool SetNodalPorePressures(int stage, std::vector<double> values);
    const std::vector<double>& GetElementPorePressures(int stage) const;
    bool SetElementPorePressures(int stage, std::vector<double> values);

    // Not owned; set while the document generates the mesh or checks its
    // contiguity.
    void SetProgressDialog(CProgressDialog* dialog) { progress_ = dialog; }
    CProgressDialog* GetProgressDialog() const { return progress_; }
    // Not owned; null when the model has none.
    CProjectSettings* GetProjectSettings() const { return settings_; }
    void SetProjectSettings(CProjectSettings* settings) { settings_ = settings; }
    // The stages the model has: the settings' count, all 305 without settings.
    int GetModelStageCount() const;

    // The two passes at the displayed stage: the mesh layer's and the
    // restraints; then over everything the liners, the loads and springs or,
    // in the groundwater conditions mode, the groundwater conditions
    // instead, the liner moments and hinges and the numbers.
    void DrawMeshLayer(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void DrawOverlayLayer(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    // The pieces. Selected nodes get no restraint, load, spring or
    // groundwater symbol; symbols far off the DC's clip box are not drawn.
    void DrawRestraints(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawNodeRestraint(plat::Dc& dc, GKT_ViewMapper* mapper, int node, plat::Colour colour);
    void DrawNodalForces(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawEdgeLoads(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawSprings(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawSpringLabels(plat::Dc& dc, GKT_ViewMapper* mapper, int node, double fx, double fy, double kx,
                          double ky);
    void DrawNodalGroundwaterBCs(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawEdgeGroundwaterBCs(plat::Dc& dc, GKT_ViewMapper* mapper);
    // Liners as thick lines in their property's colour beside their edges,
    // lightened while absent; a composite liner once.
    void DrawLiners(plat::Dc& dc, GKT_ViewMapper* mapper);
    // The liners of DrawLiners; no stage is highlighted.
    void DrawLinerElements(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawLinerMoments(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawLinerHinges(plat::Dc& dc, GKT_ViewMapper* mapper);
    void DrawJointAndLinerNumbers(plat::Dc& dc, GKT_ViewMapper* mapper);
    // The names the symbol styles are registered under in the draw context.
    static constexpr const char* kEdgeLoadStyle = "analysis mesh: edge loads";
    static constexpr const char* kWaterEdgeLoadStyle = "analysis mesh: groundwater edge loads";
    static constexpr const char* kNodalForceStyle = "analysis mesh: nodal forces";
    static constexpr const char* kNodalGroundwaterStyle = "analysis mesh: nodal groundwater conditions";
    static constexpr const char* kEdgeGroundwaterStyle = "analysis mesh: edge groundwater conditions";
    static constexpr const char* kLinerMomentStyle = "analysis mesh: liner moments";
    static constexpr const char* kLinerHingeStyle = "analysis mesh: liner hinges";

    // Switches the view copies in before drawing.
    bool liner_orientation = false;
    // Liners are picked and drawn to their end nodes, not shortened.
    bool unshortened_liners = false;

    // The liner as drawn: both ends pulled toward each other by 0.2 of its
    // length unless unshortened; false for a bad index.
    bool GetLinerDrawSegment(int liner, DPoint& first, DPoint& last) const;
    // The first liner in index order whose drawn segment meets the device
    // pick box around the point; -1 when none.
    int PickLiner(const DPoint& point, GKT_ViewMapper* mapper) const;
    // The data tip of liner element e at the mesh's displayed stage in the
    // mapper's data-tip mode.
    void GetLinerTipText(int liner, GKT_ViewMapper* mapper, std::string& text) const;

private:
    // The developer's lines of one liner: its joint, its nodes, its results.
    void AppendLinerElementLines(int liner, int number, const char* prefix, bool interface, int stage,
                                 std::string& text) const;
    void AppendInterfaceLines(int liner, int stage, std::string& text) const;
    // The display number of liner i after the elements and joints.
    int LinerDisplayNumber(int liner) const;

    std::array<std::vector<double>, kStageCount> nodal_pore_pressures_;
    std::array<std::vector<double>, kStageCount> element_pore_pressures_;
    CProgressDialog* progress_ = nullptr;
    CProjectSettings* settings_ = nullptr;
    std::string step_text_;
    std::size_t step_base_length_ = 0;
};
