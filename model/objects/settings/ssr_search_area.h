#pragma once

#include <string>

#include "framework/entities/poly_line.h"

class CProjectSettings;
class GKT_EntityManager;

// The drawn search area of a shear-strength-reduction analysis: an
// axis-parallel rectangle whose corners the user drags one at a time.
class CEnt_SSRzone : public CPolyLine {
    PLAT_DECLARE_DYNCREATE(CEnt_SSRzone, CPolyLine)

public:
    CEnt_SSRzone();
    ~CEnt_SSRzone() override;

    std::string get_type_name(bool plural) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    // Only near the rectangle: the pick window around the mapper's last mouse point.
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    // Selects at most one corner: the first in the window other than the one
    // selected before.
    bool select_vertices_in_window(int operation, double top, double left, double bottom, double right) override;
    // Moves the selected corner and rebuilds the rectangle, counter-clockwise
    // from its lower-left corner, against the opposite corner.
    bool move_selected_vertices(double dx, double dy) override;

    // The label's font size in tenths of a point at a symbol scale; no label
    // below 50.
    static int LabelFontSize(double symbol_scale) { return int(90 * symbol_scale + 0.5); }
};

// Replaces the manager's search areas by the one the settings define, if they
// use strength reduction with a search area of x1 < x2 and y1 < y2.
void RebuildSSRSearchArea(GKT_EntityManager& manager, const CProjectSettings* settings);
