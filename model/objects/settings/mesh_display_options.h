#pragma once

#include "plat/types.h"

// The mesh part of the view's display options: what the "Display Options"
// roll-up edits for the meshes and the options the mesh drawing reads through
// the view mapper's hook 0. The view's record derives from it; the view copies
// some of these into the meshes before every drawing.
class CMeshDisplayOptions {
public:
    static constexpr plat::Colour kDefaultMeshLineColour = plat::rgb(160, 160, 164);

    virtual ~CMeshDisplayOptions();

    bool relative_load_sizes = true;         // "Relative sizes"
    double load_scale_factor = 1.0;          // "Scale factor:"
    // Set only for a finite-element groundwater analysis that is not
    // axisymmetric: the groundwater conditions replace loads and supports.
    bool groundwater_conditions = false;
    bool discretizations_with_mesh = false;  // "Discretizations with mesh"
    // The pen of the element outlines and midside markers.
    plat::Colour mesh_line_colour = kDefaultMeshLineColour;
    bool ponded_water = true;                 // "Ponded Water"
    bool water_pressure_grid = true;          // "Water Pressure Grid"
    bool show_grid_values = false;            // "Show Grid Values"
    bool piezometric_lines = true;            // "Piezometric Lines"
    bool liner_moments_and_hinges = true;     // "Liner Moments / Hinges"
    bool ssr_search_area = true;              // "SSR Search Area"
    bool joint_end_conditions = true;         // "Joint End Conditions"
    bool structural_orientations = false;     // "Structural Int. Orientations"
    bool expand_structural_interface = false; // "Expand Structural Interface"
    int liner_line_width = 7;                 // width index of the liner elements

    // View options without a control in the roll-up.
    bool show_liner_numbers = false;
    // Liners drawn, picked and loaded to their end nodes, not pulled in.
    bool unshortened_liners = false;
    bool liner_end_conditions = false;
};
