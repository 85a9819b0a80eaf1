#pragma once

#include <functional>
#include <string>

#include "framework/entities/hook_table.h"
#include "plat/types.h"

namespace plat {
struct PageSetup;
}

namespace plat {
class Wnd;
}

// The framework's small modal dialogs. Each edits only its reference
// arguments, and only when the user chooses OK; each answers the dialog's
// result, 1 (IDOK) for OK.
class CDoModal {
public:
    // Template ids; the grid, snap and limits dialogs have help topics.
    enum : int {
        IDD_ABOUT = 22010,
        IDD_TECH_SUPPORT = 22011,
        IDD_SCALE = 22012,
        IDD_RULER = 22013,
        IDD_DEFAULTS = 22014,
        IDD_LIMITS = 22015,
        IDD_SELECTION_FILTER = 22016,
        IDD_GRID = 22017,
        IDD_SNAP = 22018,
        IDD_PRINT_SETUP = 22019,
    };

    // The program icon (icon_id) with the version, build and copyright lines.
    static int about_dialog(const std::string& title, const std::string& version_label,
                            const std::string& build_date_time, const std::string& copyright, int icon_id);
    static int tech_support_dialog(const std::string& product_title, const std::string& version_label);

    // Grid display, node spacing in world units, style (8 lines, 9 dots,
    // 10 crosses) and colour.
    static int grid_dialog(bool& shown, double& spacing_x, double& spacing_y, long& style, unsigned long& colour);
    // Snap to objects and grid, object-snap tracking and ortho; above 0 is on.
    static int snap_dialog(int& snap, int& tracking, int& ortho);
    // The drawing scale 1 : value (world length of one paper unit: a metre,
    // or a foot when not metric); current is shown for comparison. fixed
    // above 0 keeps the scale while zooming.
    static int scale_dialog(bool metric, double& value, double& current, int& fixed);
    // The ruler's settings; the callers apply nothing.
    static int ruler_dialog(bool metric, int divisions, int decimals, double spacing, bool labels);
    // The visible world window; each smallest value must lie below its largest.
    static int limits_dialog(double& min_x, double& min_y, double& max_x, double& max_y);
    // Whether to keep the current settings as the defaults or to restore the
    // program's; restore tells which was chosen.
    static int defaults_dialog(const std::string& title, bool& restore);
    static int defaults_dialog(plat::Wnd* parent, bool& restore);
    // A check box per item of the list; OK writes the checks back.
    static int selection_filter(CGKT_ListDataArray& list, const std::string& title, const std::string& prompt,
                                const std::string& list_caption);

    // The paper and orientation of print jobs; OK writes them back. The
    // dialog opens over parent (the main window when null).
    static int print_setup_dialog(plat::PageSetup& setup, plat::Wnd* parent = nullptr);

    // Chooses a colour for the grid dialog's colour button (the common
    // colour dialog); false when cancelled. Without one the button is disabled.
    using ColourChooser = std::function<bool(plat::Colour& colour)>;
    static ColourChooser SetColourChooser(ColourChooser chooser);
};
