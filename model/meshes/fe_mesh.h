#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/annotation_painter.h"
#include "mesh/generator/mesh.h"
#include "model/meshes/centroid_index.h"
#include "plat/gdi.h"
#include "plat/types.h"

class CTokenFile;
class GKT_ViewMapper;

// What the view copies into a mesh from its display options before the
// document draws. A material mesh reads only the fill, and the shrink, the
// numbers and the outlines.
struct CMeshDisplaySwitches {
    bool boundary_condition_values = true;
    bool shrink_elements = false;
    bool node_numbers = false;
    bool element_numbers = false;
    bool restraints = false;
    bool distributed_loads = true;
    bool relative_load_sizes = true;
    bool line_loads_and_springs = false;
    bool liners = true;
    int midside_nodes = 0;
    bool material_fill = false;
    bool element_outlines = true;
    // Restraints, loads and springs give way to the groundwater conditions.
    bool groundwater_conditions = false;
    double load_scale_factor = 1.0;
    // "Floating Boundaries" of the display options (a box the user never
    // sees): carried with the switches, which no drawing of the mesh reads.
    bool floating_boundaries = true;
};

// A material from a stage on, up to the next run's stage.
struct CMaterialRun {
    int first_stage;
    int material;
};
// The runs of a material per stage, from stage 0.
std::vector<CMaterialRun> MaterialRuns(const std::array<int, kStageCount>& materials);

// The layer that turns the generator's mesh into a mesh the model can show,
// save and select in: the selected nodes, the fills of the materials, the
// copy of per-stage materials from another mesh by element centroid, the
// label margins of the redraw rectangle, and the token-file sections a mesh
// is saved in. The analysis mesh and the material meshes derive from it.
class CFEMesh : public QXMesh {
public:
    static constexpr int kDefaultFillCount = 20;
    // The hatch code of a solid fill; any other code is a hatch style.
    static constexpr int kSolidFill = 0x7FFFFFFF;
    // The per-stage material ids that the mesh layer's own save writes.
    static constexpr int kSavedStageCount = kStageCount;

    CFEMesh();
    ~CFEMesh() override;

    // The draw order of every mesh's second pass.
    static void SetOverlayDrawOrder(int order);
    static int GetOverlayDrawOrder();

    bool add_to_extents(GKT_ExtentsQuery& query) const override;
    int get_draw_pass_count() const override { return 2; }
    int get_pass_draw_order(int pass) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;

    // Saves the whole mesh into a token file (nodes, elements with 305
    // stages of materials, mapped regions, restraints). False with the
    // reason in GetFileError() when the file cannot be written.
    virtual bool SaveMesh(const std::filesystem::path& path);
    // SaveMesh for an undo snapshot's new file, which nothing reads before it
    // is whole: written at its name, without a temporary beside it; a failed
    // write leaves no half file.
    bool SaveSnapshotMesh(const std::filesystem::path& path);
    // Rebuilds an empty mesh from such a file through the generator's own
    // adders. A file that cannot be read, or holds what this mesh would not
    // have written, leaves the mesh empty: false with the file, the section
    // and what was expected in GetFileError().
    virtual bool LoadMesh(const std::filesystem::path& path);
    // Every element takes the per-stage materials of the source element that
    // holds its centroid (for a quadrilateral, that of the half written
    // second), then the automatic liner removal runs. Elements that no
    // source element holds keep their materials.
    virtual void CopyMaterialsFrom(QXMesh* source);
    // The same with the source elements found by the grid or by the plain
    // scan, which the grid answers alike.
    void CopyMaterialsFrom(QXMesh* source, CTriangleSearch search);
    // The two draw passes at the displayed stage: the mesh's own draws the
    // elements, the poor elements and the boxes of separate regions; the
    // overlay draws the node numbers and the selected nodes over everything.
    virtual void DrawMeshLayer(plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void DrawOverlayLayer(plat::Dc& dc, GKT_ViewMapper* mapper);

    // The pieces of the passes, each on the DC's current font and background
    // mode unless it makes its own. Numbers count every element inside the
    // model from 1, drawn or not; an element excavated at the displayed
    // stage is not drawn.
    enum : int { kLabelPlain = 0, kLabelTemporary = 1, kLabelPositive = 2, kLabelNegative = 3 };
    void DrawNodeNumbers(plat::Dc& dc, GKT_ViewMapper* mapper);
    // Outlines or fills (shrunk by the switch), midside markers of the radii
    // and element numbers, or with numbers_only the node numbers alone.
    void DrawElements(plat::Dc& dc, GKT_ViewMapper* mapper, int marker_rx, int marker_ry, plat::Colour node_colour,
                      plat::Colour element_colour, bool numbers_only);
    // The node slots (up to 8, -1 when empty) of the element that the
    // triangle with the number (1-based) is drawn as, at the displayed stage,
    // from the element array when it is current; the slot count (3, 4, 6 or
    // 8), 0 for a triangle that is not drawn as an element.
    int GetElementPoints(const CMeshElement* triangle, int number, int* slots) const;
    void DrawElementNodeNumbers(plat::Dc& dc, const CMeshElement* triangle, const plat::Point* points,
                                int count) const;
    // Centred on x, its top 3 pixels below y (15 on paper).
    static void DrawLabelBelowPoint(plat::Dc& dc, int x, int y, std::string_view text);
    // Centred on the mean of the first 4 (quadrilateral) or 3 points.
    static void DrawElementLabel(plat::Dc& dc, int number, const plat::Point* points, bool quadrilateral, int kind);
    static void DrawMidsideMarkers(plat::Dc& dc, int rx, int ry, plat::Point a, plat::Point b, plat::Point c,
                                   plat::Point d, bool fourth);
    void DrawSelectedNodes(plat::Dc& dc, GKT_ViewMapper* mapper);
    // Hatched; with the highlight each boxed and the worst three in red,
    // yellow and green wherever they are. The developer's found lists make
    // it mark only the found elements.
    void DrawPoorElements(plat::Dc& dc, GKT_ViewMapper* mapper);
    // Orange boxes round the regions of the displayed stage when it has more
    // than one.
    void DrawMeshRegions(plat::Dc& dc, GKT_ViewMapper* mapper);
    // Whether the box of the 3 or 4 corners meets the box of the two world
    // corners (bounds included).
    static bool IsElementVisible(const DPoint& corner1, const DPoint& corner2, const DPoint* corners,
                                 bool quadrilateral);
    // Liners and joints after the elements: the end nodes of interface
    // liners, the joints' numbers from base + 1 and the liners' after them.
    void DrawLinerNodeNumbers(plat::Dc& dc, GKT_ViewMapper* mapper, plat::Colour colour);
    void DrawJointNumbers(plat::Dc& dc, GKT_ViewMapper* mapper, int base);
    // The liner count.
    int DrawLinerNumbers(plat::Dc& dc, GKT_ViewMapper* mapper, int base);

    // The quality of the finished elements, each tested with the limits of
    // its kind: the counts, and per measure its values at the fractions
    // i / divisions of the elements from the worst. Without divisions or
    // elements the lists stay as they were.
    void ComputeQualityStatistics(CMeshQualityStatistics* statistics) override;
    // The corners of the finished element the triangle belongs to, the
    // fourth of a quadrilateral from its other half; 3 or 4, and 0 for a
    // triangle outside the model or the half a quadrilateral is not kept by.
    int GetElementCorners(const CMeshElement* triangle, DPoint* corners) const;

    // The token-file sections. Each reader sets GetFileError() to the section
    // and what was expected before it answers false.
    using QXMesh::ReadMappedRegions;
    using QXMesh::WriteMappedRegions;
    virtual void WriteNodes(CTokenFile& file) const;
    // stage_count: the material ids stored per element, 1 to 305.
    virtual void WriteElements(CTokenFile& file, int stage_count) const;
    virtual void WriteMappedRegions(CTokenFile& file) const;
    virtual void WriteRestraints(CTokenFile& file) const;
    virtual bool ReadNodes(CTokenFile& file);
    virtual bool ReadElements(CTokenFile& file);
    virtual bool ReadMappedRegions(CTokenFile& file);
    virtual bool ReadRestraints(CTokenFile& file);
    const std::string& GetFileError() const { return file_error_; }

    // Node selection: sorted ascending, each node once, real nodes only.
    void ClearNodeSelection() { selected_nodes_.clear(); }
    bool HasSelectedNodes() const { return !selected_nodes_.empty(); }
    const std::vector<int>& GetSelectedNodes() const { return selected_nodes_; }
    bool IsNodeSelected(int node) const;
    // Drops the selected nodes for which drop(node) is true; the number dropped.
    template <class Drop>
    int DeselectNodesIf(Drop drop) {
        const auto kept = std::remove_if(selected_nodes_.begin(), selected_nodes_.end(), drop);
        const int dropped = int(selected_nodes_.end() - kept);
        selected_nodes_.erase(kept, selected_nodes_.end());
        return dropped;
    }
    // Toggles the nodes in the box (bounds included; only boundary nodes when
    // asked): those selected leave the selection, the others join it. The
    // number of nodes in the box.
    int SelectNodesInRect(double left, double top, double right, double bottom, bool boundary_only);
    // The node at the point with every node coincident with it; false when no
    // real node is there.
    bool SelectNodeAt(const DPoint& point);
    // The boundary nodes from the node at a to the node at b along a stored
    // boundary; their number, 0 when a node or the path is missing.
    int SelectNodesAlongBoundary(const DPoint& a, const DPoint& b);
    // What SelectNodeAt does at each point and SelectNodesAlongBoundary
    // along each pair, joined to the selection in one merge: a run of many
    // picks costs the picks and one sort, not a sort per pick. The number
    // of points and pairs that found their nodes.
    int SelectNodes(const std::vector<DPoint>& points, const std::vector<std::pair<DPoint, DPoint>>& runs);

    // The developer's lists: elements (1-based as drawn) and nodes; -1 empties.
    void AddFoundElement(int number);
    void AddFoundNode(int node);
    const std::vector<int>& GetFoundElements() const { return found_elements_; }
    const std::vector<int>& GetFoundNodes() const { return found_nodes_; }

    // Material fills. Fill 0 is black, 1 to 20 a fixed palette; colours keep
    // the palette-relative high byte, which drawing ignores.
    int GetHighestFillIndex() const { return int(fill_colours_.size()) - 1; }
    plat::Colour GetFillColour(int index) const;
    int GetFillHatch(int index) const;
    // Fills above the highest index are made first, each new one in between
    // with the colour of entry (index mod the old highest index) and the
    // hatch given. Negative indices and indices above the material ids are
    // ignored.
    void SetMaterialFill(int index, plat::Colour colour, int hatch);
    // The brushes again under the mapper's colour mode, when it changed.
    void UpdateMaterialBrushes(const GKT_ViewMapper* mapper);
    // The brush of a material id: fill (id mod (highest index + 1)).
    const plat::Brush& GetMaterialBrush(int material) const;

    CMeshDisplaySwitches& display() { return display_; }
    const CMeshDisplaySwitches& display() const { return display_; }
    CAnnotationPainter& painter() { return painter_; }
    const CAnnotationPainter& painter() const { return painter_; }

    // The device pixels by which labels and symbols reach beyond the mesh:
    // measured once with the 8-point label font on a 96-dpi device.
    static void ComputeLabelMargins(int& horizontal, int& vertical);

protected:
    void SetFileError(std::string error) { file_error_ = std::move(error); }
    // Creates the file and writes the sections into it; false with the file
    // and the reason in GetFileError() when it cannot be written.
    bool SaveSections(const std::filesystem::path& path, const std::function<void(CTokenFile&)>& write);
    // Reads the sections of the file into this empty mesh; a file that
    // cannot be opened or read leaves the mesh empty, with the file and the
    // readers' reason in GetFileError().
    bool LoadSections(const std::filesystem::path& path, const std::function<bool(CTokenFile&)>& read);
    // Runs one section's reader: false, with what it found in GetFileError(),
    // when the section did not hold what this mesh would have written.
    bool ReadSection(const std::function<void()>& read);
    // The mesh's box as the extents query and the redraw rectangle take it;
    // false while the mesh has no node.
    bool GetMeshBox(double& left, double& top, double& right, double& bottom) const;
    // The mesh's box on the mapper's device, grown by the margins; false
    // without a mapper or a node.
    bool GetDeviceBox(const GKT_ViewMapper* mapper, int grow_x, int grow_y, plat::Rect& box) const;

private:
    plat::Brush MakeBrush(int index, const GKT_ViewMapper* mapper) const;

    // The nodes joined to the selection, whose first sorted_count entries
    // are the sorted selection so far.
    void JoinSelection(const std::vector<int>& nodes, std::size_t sorted_count);
    // The boundary path's nodes from the node at a to the node at b; their
    // number, 0 when a node or the path is missing.
    int BoundaryPathNodes(const DPoint& a, const DPoint& b, std::vector<int>& path);
    std::vector<int> selected_nodes_;
    std::vector<int> found_elements_;
    std::vector<int> found_nodes_;
    CAnnotationPainter painter_;
    std::vector<plat::Colour> fill_colours_;
    std::vector<int> fill_hatches_;
    std::vector<plat::Brush> brushes_;
    int brush_colour_mode_ = -1;
    CMeshDisplaySwitches display_;
    std::string file_error_;
    bool saving_snapshot_ = false;  // SaveSections writes in place (SaveSnapshotMesh)
};
