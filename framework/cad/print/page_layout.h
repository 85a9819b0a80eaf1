#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/types.h"

class GKT_PrintSettings;
namespace plat {
class Dc;
class PrintInfo;
class RegistryStore;
}  // namespace plat

// A node of a page layout: a leaf shows one print band, a split cell divides
// its rectangle among its children side by side or stacked. Sizes and inner
// margins are in the cell's unit, inches or millimetres.
class GKT_LayoutCell {
public:
    enum : int { size_absolute = 0, size_percent = 1, size_share = 2 };

    // A leaf without a band taking an equal share.
    GKT_LayoutCell();
    GKT_LayoutCell(int band, int size_mode, double size);
    virtual ~GKT_LayoutCell();
    GKT_LayoutCell(const GKT_LayoutCell&) = default;
    GKT_LayoutCell& operator=(const GKT_LayoutCell&) = default;

    // convert: sizes of absolute cells and inner margins follow the new unit.
    virtual void set_units(bool inches, bool recurse, bool convert);
    virtual void reset();

    // direction 0: children side by side; otherwise stacked.
    void make_split(int direction, int size_mode, double size);
    // A deep copy of the cell in this cell's unit flag.
    void add_child(const GKT_LayoutCell& cell);
    void remove_children();

    bool is_split() const { return split_ != 0; }
    int get_direction() const { return direction_; }
    int get_band() const { return band_; }
    void set_band(int band) { band_ = band; }
    int get_size_mode() const { return size_mode_; }
    double get_size() const { return size_; }
    void set_size(int size_mode, double size) {
        size_mode_ = size_mode;
        size_ = size;
    }
    bool get_border() const { return border_ != 0; }
    void set_border(bool border) { border_ = border ? 1 : 0; }
    double get_inner_margin() const { return inner_margin_; }
    void set_inner_margin(double margin) { inner_margin_ = margin; }
    bool is_inches() const { return inches_ != 0; }
    const std::vector<GKT_LayoutCell>& children() const { return children_; }
    // Whether the cell or a cell below it shows the band.
    bool shows_band(int band) const;
    GKT_LayoutCell& child(std::size_t index) { return children_.at(index); }

    // The rectangle less the inner margin at the device's resolution (pixels
    // per inch); empty when nothing is left.
    plat::Rect inner_rect(const plat::Rect& rect, int dpi_x, int dpi_y) const;
    // A split cell's share of its extent for each child, in device pixels.
    std::vector<int> child_sizes(const plat::Rect& rect, int dpi_x, int dpi_y) const;
    // Where each child goes: consecutive children lie one pixel apart.
    std::vector<plat::Rect> child_rects(const plat::Rect& rect, int dpi_x, int dpi_y) const;

    // The measuring or the drawing pass of the cell's tree in rect.
    void render(plat::Dc& dc, bool measuring, const plat::Rect& rect, plat::PrintInfo& info,
                GKT_PrintSettings& settings) const;

protected:
    std::int32_t split_ = 0;
    std::int32_t direction_ = 0;
    std::int32_t band_ = -1;
    std::int32_t size_mode_ = size_share;
    double size_ = -1.0;
    std::int32_t border_ = 0;
    double inner_margin_ = 0.0;
    std::int32_t inches_ = 1;
    std::vector<GKT_LayoutCell> children_;
};

// A cell's frame: a solid black line of one pixel along its four edges.
void GKT_DrawCellFrame(plat::Dc& dc, const plat::Rect& rect);

struct GKT_PageMargins {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    friend bool operator==(const GKT_PageMargins&, const GKT_PageMargins&) = default;
};

// A page-layout profile: a named root cell with margins from the paper's
// edges, an orientation and a unit. The registry keeps everything but the
// cell tree.
class GKT_PageLayout : public GKT_LayoutCell {
public:
    GKT_PageLayout();
    GKT_PageLayout(int direction, const std::string& name);
    ~GKT_PageLayout() override;
    GKT_PageLayout(const GKT_PageLayout&) = default;
    GKT_PageLayout& operator=(const GKT_PageLayout&) = default;

    void set_units(bool inches, bool recurse, bool convert) override;
    void reset() override;

    const std::string& get_name() const { return name_; }
    int get_kind() const { return kind_; }
    void set_name(const std::string& name, int kind) {
        name_ = name;
        kind_ = kind;
    }
    GKT_PageMargins get_margins() const { return margins_; }
    void set_margins(double left, double top, double right, double bottom) { margins_ = {left, top, right, bottom}; }
    bool is_portrait() const { return portrait_ != 0; }
    void set_portrait(bool portrait) { portrait_ = portrait ? 1 : 0; }

    // The profile under parent_key + "\\" + its name (current user); writing
    // creates the key. Values missing when reading keep the profile's own.
    // False when the key cannot be opened.
    bool serialize_registry(const plat::RegistryStore& store, bool write, const std::string& parent_key);

private:
    std::int32_t kind_ = 0;
    std::string name_;
    GKT_PageMargins margins_;
    std::int32_t portrait_ = 0;
};
