#pragma once

#include <cstdint>

#include "framework/entities/hook_table.h"
#include "model/objects/settings/mesh_display_options.h"

class GKT_ViewMapper;
class QXMesh;

// What the model objects read of the view's display options, reached through
// hook 0 of the view mapper, with the meshes' part as its base. The view's own
// options record derives from it and sets the per-pass fields (stage, mesh
// flags) before every drawing pass.
class CModelDisplayOptions : public GKT_ViewOptionsBase, public CMeshDisplayOptions {
public:
    // The record in hook 0 of the mapper; null without one.
    static CModelDisplayOptions* Of(const GKT_ViewMapper* mapper);

    // Set by the view before drawing.
    int current_stage = 0;  // 0-based
    bool model_has_mesh = false;
    bool model_has_no_mesh = false;
    bool material_region_mesh = true;
    bool show_seismic = false;
    // The document's stage mesh, when it has one: structural interfaces are
    // drawn in pieces along its boundary nodes. Not owned.
    QXMesh* stage_mesh = nullptr;

    int boundary_line_width = 3;  // width index
    // A tieback's bond is drawn with width index 2 w + 1.
    int line_thickness = 1;

    bool boundary_conditions_shown = false;
    bool boundary_condition_values = true;  // "Display BC values"
    bool distributed_loads = true;          // "Distributed Loads"
    double largest_load_magnitude = 0.0;    // from the document
    // Draws boundaries as if no stage applied: no lightened or hidden
    // inactive segments, no removed-end symbols.
    bool stage_drawing_disabled = false;

    // The base's "Ponded Water" chooses which of the two switches below
    // decides whether the ponded-water overlay is drawn.
    bool ponded_water_shown_when_on = true;
    bool ponded_water_shown_when_off = false;
};
