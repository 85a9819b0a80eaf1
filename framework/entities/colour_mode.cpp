// Colour modes, label style and printer scaling of the view mapper.
#include "framework/entities/view_mapper.h"

#include <algorithm>

#include "framework/core/registry.h"
#include "plat/registry_store.h"

namespace {

constexpr plat::Colour kWhite = 0xFFFFFF;
constexpr double kFadedLightness = 0.85;

// Bounds of what a stored label style may hold; anything else keeps the current value.
constexpr int kMaxDecimals = 15;
// Stored sizes are accepted from 1 to this limit, and decimals from 0 to theirs.
constexpr int kMaxFontSize = 200;

// Truncates rather than rounds: 0.5 becomes 127, and only a full 1.0 reaches 255.
int channel(double v) { return int(v * 255.0); }

}  // namespace

void GKT_ViewMapper::set_colour_mode(int mode) {
    // The range test relies on the modes being consecutive from normal to faded; a mode outside it
    // leaves the current one in force.
    if (mode >= GKT_COLOUR_NORMAL && mode <= GKT_COLOUR_FADED) colour_mode_ = mode;
}

plat::Colour GKT_ViewMapper::map_colour(plat::Colour colour, bool force_white) const {
    switch (colour_mode_) {
        case GKT_COLOUR_BLACK_AND_WHITE:
            // White survives in either case. Every other colour turns black, or white when
            // force_white is set.
            if (colour == kWhite) return kWhite;
            return force_white ? kWhite : 0;
        case GKT_COLOUR_GREY: return GreyOfColour(colour);
        case GKT_COLOUR_FADED: return LightenColourTo(colour, kFadedLightness);
        default: return colour;
    }
}

plat::Colour GKT_ViewMapper::GreyOfColour(plat::Colour colour) {
    // The weights add up to 1, so the result stays within a byte. Pure red gives 76.5, cut to 76,
    // and the multiplication below repeats that byte in all three channels as 0x4C4C4C.
    const double g = 0.30 * plat::red_of(colour) + 0.59 * plat::green_of(colour) + 0.11 * plat::blue_of(colour);
    const unsigned v = unsigned(int(g) % 256);
    return v * 0x010101u;
}

plat::Colour GKT_ViewMapper::BlendColours(plat::Colour first, plat::Colour second, int percent) {
    // Percent 0 yields the first colour and 100 the second. The integer division drops the
    // fraction: from 10 to 20 at 25 percent gives 12. The mask keeps a channel in its byte when
    // percent lies outside 0 to 100.
    auto blend = [percent](int a, int b) { return unsigned(a + (b - a) * percent / 100) & 0xFFu; };
    return plat::rgb(blend(int(plat::red_of(first)), int(plat::red_of(second))),
                     blend(int(plat::green_of(first)), int(plat::green_of(second))),
                     blend(int(plat::blue_of(first)), int(plat::blue_of(second))));
}

// Hue comes back as a fraction of a full turn. Black sets only the lightness, and a grey leaves
// hue untouched because it has none, so callers must initialise all three outputs, as
// LightenColour does.
void GKT_ViewMapper::ColourToHsl(plat::Colour colour, double& hue, double& saturation, double& lightness) {
    constexpr double k = 0.00392156862745098;
    const double r = plat::red_of(colour) * k, g = plat::green_of(colour) * k, b = plat::blue_of(colour) * k;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    lightness = (mx + mn) / 2.0;
    if (lightness <= 0.0) return;
    const double delta = mx - mn;
    saturation = delta;
    if (delta <= 0.0) return;
    // Delta is above zero here, so neither divisor can be zero: the first needs some light, the
    // second a channel below full.
    saturation = lightness <= 0.5 ? delta / (mx + mn) : delta / (2.0 - mx - mn);
    // Each value is a channel's distance from the largest one, 0 at the maximum and 1 at the
    // minimum.
    const double rd = (mx - r) / delta, gd = (mx - g) / delta, bd = (mx - b) / delta;
    double h;
    // The largest channel picks a third of the colour wheel and the smallest a half of that,
    // counted in sixths of a turn. Green gives 1 + 1 = 2, a hue of one third. Pure red gives 5 + 1
    // = 6, a full turn, which is folded to 0 below.
    if (r == mx)
        h = g == mn ? 5.0 + bd : 1.0 - gd;
    else if (g == mx)
        h = b == mn ? 1.0 + rd : 3.0 - bd;
    else
        h = r == mn ? 3.0 + gd : 5.0 - rd;
    h *= 0.16666666666666666;
    hue = h == 1.0 ? 0.0 : h;
}

plat::Colour GKT_ViewMapper::HslToColour(double hue, double saturation, double lightness) {
    if (hue == 1.0) hue = 0.0;
    // m2 becomes the largest channel and m1 the smallest. For hue 0, saturation 1 and lightness
    // 0.85 they are 1.0 and 0.7, so pure red in faded mode turns into 255, 178, 178.
    const double m2 =
        lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
    if (m2 <= 0.0) return 0;
    const double m1 = 2.0 * lightness - m2;
    const double sv = (m2 - m1) / m2;
    const double h6 = hue * 6.0;
    const int sextant = int(h6);
    const double fraction = h6 - sextant;
    const double v = m2 * sv * fraction;
    const double mid1 = m1 + v, mid2 = m2 - v;
    double r, g, b;
    // Within each sixth of the wheel one channel is at m2, one at m1, and the third slides between
    // them by the fraction. A hue above 1 matches no case and gives black.
    switch (sextant) {
        case 0: r = m2, g = mid1, b = m1; break;
        case 1: r = mid2, g = m2, b = m1; break;
        case 2: r = m1, g = m2, b = mid1; break;
        case 3: r = m1, g = mid2, b = m2; break;
        case 4: r = mid1, g = m1, b = m2; break;
        case 5: r = m2, g = m1, b = mid2; break;
        default: return 0;
    }
    return plat::rgb(unsigned(channel(r)), unsigned(channel(g)), unsigned(channel(b)));
}

plat::Colour GKT_ViewMapper::LightenColour(plat::Colour colour, double minimum_lightness) {
    double h = 0.0, s = 0.0, l = 0.0;
    ColourToHsl(colour, h, s, l);
    // Only the lightness is raised; hue and saturation are kept. Black has saturation 0, so with a
    // minimum of 0.85 it becomes a grey of 216 in each channel.
    if (l < minimum_lightness) l = minimum_lightness;
    return HslToColour(h, s, l);
}

plat::Colour GKT_ViewMapper::LightenColourTo(plat::Colour colour, double minimum_lightness) {
    return LightenColour(colour, minimum_lightness);
}

void GKT_ViewMapper::set_label_style(int decimals, plat::Colour text_colour, plat::Colour background,
                                     int transparent) {
    label_style_.decimals = decimals;
    label_style_.text_colour = text_colour;
    label_style_.background = background;
    label_style_.transparent = transparent;
}

void GKT_ViewMapper::get_label_style(int& decimals, plat::Colour& text_colour, plat::Colour& background,
                                     int& transparent) const {
    decimals = label_style_.decimals;
    text_colour = label_style_.text_colour;
    background = label_style_.background;
    transparent = label_style_.transparent;
}

void GKT_ViewMapper::get_label_font(std::string& face, int& size) const {
    face = label_style_.face;
    size = label_style_.size;
}

bool GKT_ViewMapper::save_label_style(const plat::RegistryStore& store, std::string_view key_path) const {
    GKT_Registry reg(store);
    if (!reg.open_key(key_path, true, plat::KEY_ALL_ACCESS)) return false;
    // The value names and types here must match those in load_label_style, or a saved style would
    // not be found again.
    const LabelStyle& s = label_style_;
    reg.write_string("fontface", s.face);
    reg.write_long("fontsize", s.size);
    reg.write_long("num decimals", s.decimals);
    reg.write_dword("fgcolor", s.text_colour);
    reg.write_dword("bkcolor", s.background);
    reg.write_int("transparent", s.transparent);
    reg.write_int("show", vertex_label_flag_ ? 1 : 0);
    reg.write_int("show vertex", show_vertex_labels_ ? 1 : 0);
    return true;
}

bool GKT_ViewMapper::load_label_style(const plat::RegistryStore& store, std::string_view key_path) {
    GKT_Registry reg(store);
    // A missing or unreadable key returns false before any field has changed.
    if (!reg.key_exists(key_path) || !reg.open_key(key_path, false, plat::KEY_READ)) return false;
    LabelStyle& s = label_style_;
    // Each read is handed the current value, and each result is checked on its own, so one bad
    // entry does not stop the others from being taken. An empty face name is passed over.
    std::string face = reg.read_string("fontface", s.face);
    if (!face.empty()) s.face = std::move(face);
    const long size = reg.read_long("fontsize", s.size);
    // The range is checked while the value is still a long, so narrowing to int cannot change it.
    if (size >= 1 && size <= kMaxFontSize) s.size = int(size);
    const long decimals = reg.read_long("num decimals", s.decimals);
    if (decimals >= 0 && decimals <= kMaxDecimals) s.decimals = int(decimals);
    const std::uint32_t fg = reg.read_dword("fgcolor", s.text_colour);
    // A value with bits above the three colour bytes is refused.
    if (fg <= kWhite) s.text_colour = fg;
    const std::uint32_t bk = reg.read_dword("bkcolor", s.background);
    if (bk <= kWhite) s.background = bk;
    // Flags are reduced to 0 or 1: positive numbers count as set, zero and negative ones as clear.
    s.transparent = reg.read_int("transparent", s.transparent) > 0 ? 1 : 0;
    vertex_label_flag_ = reg.read_int("show", vertex_label_flag_ ? 1 : 0) > 0;
    show_vertex_labels_ = reg.read_int("show vertex", show_vertex_labels_ ? 1 : 0) > 0;
    return true;
}

double GKT_ViewMapper::printer_scale(const plat::Dc& dc) const {
    if (!dc.IsPrinting() || screen_dpi_ <= 0) return 1.0;
    // A 600 dpi printer with a 96 dpi screen gives 6.25. Off the printer, or with no screen
    // density known, the factor is 1.
    return double(dc.GetDeviceCaps(plat::LOGPIXELSX)) / screen_dpi_;
}

int GKT_ViewMapper::scale_to_device(const plat::Dc& dc, int width) const {
    if (!dc.IsPrinting() || screen_dpi_ <= 0) return width;
    // Rounds to the nearest pixel: at 600 against 96 dpi, width 1 becomes 6 and width 2, at 12.5,
    // becomes 13. Width 0 stays 0.
    return int(double(dc.GetDeviceCaps(plat::LOGPIXELSX)) * width / screen_dpi_ + 0.5);
}

int GKT_ViewMapper::scale_width(int width) const { return dc_ ? scale_to_device(*dc_, width) : width; }

// The decision is taken once, from the mapper's state at construction; later changes to the mapper
// do not alter it.
GKT_PrintDCGuard::GKT_PrintDCGuard(GKT_ViewMapper& mapper)
    : active_(mapper.is_metafile_output() && mapper.get_dc() != nullptr) {}
