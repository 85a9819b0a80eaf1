/*
 * Loads a picture from disk, places it in a world rectangle and paints it, optionally without one
 * colour or with a simulated alpha. LoadImageFile replaces the bitmap and proposes a transparent
 * colour; settings, file reading and copying call it and then put their own colour back. draw
 * derives a masked copy from the bitmap and keeps it until the bitmap or the left-out colour
 * changes. Under the first scale style drawing resizes the box to the image's pixels; under the
 * second the two corners rule. SetImagePoint must supply two pixels before SetWorldPoints can fit
 * the box to known coordinates.
 */
#include "model/objects/tools/image_tool.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/formatting.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/line_tools.h"
#include "plat/common_dialogs.h"
#include "plat/gdi.h"
#include "plat/image_picture.h"
#include "plat/message_box.h"
#include "plat/picture_loader.h"
#include "plat/text.h"

namespace {

constexpr int kRedrawMargin = 38;
constexpr int kHandleMarkerHalf = 3;
constexpr plat::Colour kReferenceRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);

// The folder part is cut off first, so a dot in a folder name does not count: "pics.v2/scan" gives
// an empty string, "pics/Scan.JPG" gives "jpg".
std::string lower_extension(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return plat::lower_ascii(std::string(name.substr(dot + 1)));
}

// Puts two opposite corners in rising order, so the result has left <= right and top <= bottom
// even when the box was dragged backwards.
plat::Rect normalised(plat::Point a, plat::Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The Dc has no stretch with a raster operation nor an alpha blend, so the
// bitmap goes through the picture renderer with a mask of the pixels left
// out: the transparent colour, white for SRCAND (white ANDed shows what lies
// below) and, for a constant alpha, a screen-door pattern of the covered share.
std::vector<std::uint8_t> make_mask(const plat::Image& image, bool transparent, plat::Colour key, bool and_white,
                                    int alpha_percent, int origin_x = 0, int origin_y = 0) {
    const int w = image.width(), h = image.height();
    // One byte per pixel, row by row: 1 leaves the pixel out, 0 draws it.
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h), 0);
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The share is rounded down to sixteenths: 50 percent gives 8, so the pattern cells 0 to 7,
    // half of each 4 by 4 tile, are drawn. Anything below 7 percent gives 0 and leaves out every
    // pixel.
    const int covered = std::clamp(alpha_percent, 0, 100) * 16 / 100;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool out;
            if (transparent) out = image.pixel(x, y) == key;
            else if (and_white) out = image.pixel(x, y) == kWhite;
            else out = kBayer[(y + origin_y) & 3][(x + origin_x) & 3] >= covered;
            mask[std::size_t(y) * std::size_t(w) + std::size_t(x)] = out ? 1 : 0;
        }
    return mask;
}

}  // namespace

// Chooses the loader by extension alone; a path with another extension, or none, goes to the
// bitmap loader in LoadImageFile.
bool IsPictureLoaderPath(const std::string& path) {
    const std::string ext = lower_extension(path);
    return ext == "jpg" || ext == "jpeg" || ext == "gif";
}

// Counts how often each exact colour occurs among the pixels whose three channels are all 224 or
// more, and returns the most frequent one. An image without such a pixel gives white.
plat::Colour DominantLightColour(const plat::Image& image) {
    constexpr int kLow = 224;
    constexpr int kSide = 32;
    std::vector<std::uint32_t> counts(std::size_t(kSide) * kSide * kSide, 0);
    bool any = false;
    std::vector<plat::Colour> row(std::size_t(std::max(image.width(), 0)));
    for (int y = 0; y < image.height(); ++y) {
        image.read_row(y, row.data());
        for (const plat::Colour c : row) {
            const int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
            if (r < kLow || g < kLow || b < kLow) continue;
            // The index packs blue, red and green as base-32 digits: rgb(255, 250, 240) has the
            // offsets r 31, g 26, b 16 and lands at (16 * 32 + 31) * 32 + 26 = 17402. The decoding
            // below must keep the same digit order.
            ++counts[(std::size_t(b - kLow) * kSide + std::size_t(r - kLow)) * kSide + std::size_t(g - kLow)];
            any = true;
        }
    }
    if (!any) return kWhite;
    // Ties go to the first entry in the order blue, red, green, each rising.
    std::size_t best = 0;
    // The strict comparison keeps the lowest index on equal counts, which is what gives the tie
    // order stated above.
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[best]) best = i;
    const int g = int(best % kSide) + kLow;
    const int r = int(best / kSide % kSide) + kLow;
    const int b = int(best / (kSide * kSide)) + kLow;
    return plat::rgb(r, g, b);
}

// Starts with the second scale style, in which the two world corners set the size of the picture
// and it zooms with the view.
CMeasure_Image::CMeasure_Image() {
    m_tool_code = kToolImage;
    m_short_type_name = "Image";
    m_is_filled = true;
    m_is_exterior_line = false;
    m_image_scale_style = kImageScaleSecond;
}

CMeasure_Image::~CMeasure_Image() = default;

void CMeasure_Image::SetBitmap(std::unique_ptr<plat::Image> bitmap) {
    // The masked copy is made from the old pixels, so it has to go whenever the bitmap changes;
    // otherwise draw could reuse it, as its cache test looks only at mode and colour.
    m_masked.reset();
    m_bitmap.reset();
    if (bitmap && !bitmap->empty())
        m_bitmap = std::make_shared<const plat::Picture>(plat::PictureFormat::bmp, std::move(*bitmap));
}

// Shares an existing picture instead of building a new one as SetBitmap does. Null is accepted and
// leaves the tool without a bitmap.
void CMeasure_Image::RestoreBitmap(std::shared_ptr<const plat::Picture> bitmap) {
    m_masked.reset();
    m_bitmap = std::move(bitmap);
}

void CMeasure_Image::FreeBitmap() {
    m_masked.reset();
    m_bitmap.reset();
}

// Width and height in image pixels, or 0 by 0 without a bitmap. Code that divides by this size has
// to check for a bitmap first.
plat::Size CMeasure_Image::GetBitmapSize() const {
    if (!m_bitmap) return {0, 0};
    return {m_bitmap->width(), m_bitmap->height()};
}

bool CMeasure_Image::IsImageReady() const { return m_bitmap != nullptr; }

void CMeasure_Image::ComputeDominantLightColour() {
    // Without a bitmap the flag stays clear, so a call made once a picture has arrived can still
    // do the count.
    if (m_dominant_computed || !m_bitmap) return;
    m_dominant_light = DominantLightColour(m_bitmap->image());
    m_dominant_computed = true;
}

namespace {

// A function-local static is built on first use, so it can be set from other static initialisers.
// It starts empty, and LoadImageFile then fails quietly for an empty path.
CImageFileChooser& default_chooser() {
    static CImageFileChooser chooser;
    return chooser;
}

}  // namespace

// Hands back the previous chooser, so a caller can install its own for a while and restore the old
// one afterwards.
CImageFileChooser CMeasure_Image::SetDefaultFileChooser(CImageFileChooser chooser) {
    return std::exchange(default_chooser(), std::move(chooser));
}

const CImageFileChooser& CMeasure_Image::GetDefaultFileChooser() { return default_chooser(); }

std::optional<std::filesystem::path> ChooseImageFile() {
    plat::FileDialogRequest request;
    // The loaders read ".jpeg" too; the text is the one users know.
    request.filter = "Image Files (*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.jpeg;*.gif|All Files (*.*)|*.*||";
    request.file_name = "*.bmp;*.jpg;*.gif";
    request.default_extension = "bmp";
    request.flags = plat::OFN_FILEMUSTEXIST | plat::OFN_HIDEREADONLY;
    const plat::FileDialogResult result = plat::show_file_dialog(request);
    // A cancelled dialog gives no path, which LoadImageFile takes as a reason to stop without
    // touching the present picture.
    if (!result.ok || result.paths.empty()) return std::nullopt;
    return result.paths.front();
}

// An empty path asks the tool's own chooser, or the shared default if it has none. quiet
// suppresses only the message box; the text still goes to m_load_error. A success overwrites
// m_transparent_colour, so callers with a colour of their own must save it and restore it.
bool CMeasure_Image::LoadImageFile(bool quiet, const std::string& path_in) {
    std::string path = path_in;
    bool chosen = false;
    if (path.empty()) {
        const CImageFileChooser& chooser = m_chooser ? m_chooser : GetDefaultFileChooser();
        if (!chooser) return false;
        const std::optional<std::filesystem::path> picked = chooser();
        if (!picked) return false;
        path = picked->string();
        chosen = true;
    }
    // From here on the old picture is gone even if the new one fails to load. The early returns
    // above come before this line, so cancelling the choice keeps it.
    FreeBitmap();
    m_load_error.clear();
    std::string reason;
    if (IsPictureLoaderPath(path)) {
        plat::CImagePicture picture;
        if (picture.LoadFromFile(path) && picture.GetPicture())
            SetBitmap(std::make_unique<plat::Image>(picture.GetPicture()->image()));
        else
            reason = picture.LastError();
    } else if (std::optional<plat::Image> image = plat::load_bitmap_file(path, &reason)) {
        SetBitmap(std::make_unique<plat::Image>(std::move(*image)));
    }
    if (!m_bitmap) {
        m_load_error = plat::format_c("Unable to load image file: %s", path.c_str());
        if (!reason.empty()) m_load_error += "\n" + reason;
        if (!quiet) plat::message_box(m_load_error);
        return false;
    }
    // Only a chosen file updates the stored names; callers that pass a path manage those names
    // themselves. The flag makes the next draw size the box to one device pixel per image pixel,
    // once.
    if (chosen) {
        m_file_name = std::filesystem::path(path).filename().string();
        m_path_name = path;
        if (m_image_scale_style == kImageScaleSecond) m_natural_size_once = true;
    }
    m_picture_missing = false;
    ComputeDominantLightColour();
    m_transparent_colour = m_dominant_light;
    return true;
}

// Tries the path, then the alternative path. Both loads are quiet, so a double failure brings up
// one message naming both places instead of one box per attempt.
void CMeasure_Image::ApplyImageSettings(const CMeasureImageSettings& s) {
    CMeasure::ApplyImageSettings(s);
    SetImageScaleStyle(s.scale_style);
    m_move_locked = s.move_locked;
    m_transparent = s.transparent;
    m_alpha = s.alpha;
    m_alpha_percent = s.alpha_percent;
    m_image_behind_geometry = s.behind_geometry;
    bool loaded = !s.path.empty() && LoadImageFile(true, s.path);
    if (!loaded && !s.alternative_path.empty()) loaded = LoadImageFile(true, s.alternative_path);
    if (!loaded) {
        m_load_error = plat::format_c(
            "Unable to load image file: %s\nTried to load from same location as the tools file\nand from: %s",
            s.path.c_str(), s.alternative_path.c_str());
        plat::message_box(m_load_error);
    }
    // The settings' colour is the user's choice; a load proposes the dominant one.
    m_transparent_colour = s.transparent_colour;
    // LoadImageFile does not store names for a path it was given, so they are recorded here, even
    // after a failed load, and a later reload can try again.
    m_file_name = s.path;
    m_path_name = s.alternative_path;
}

bool CMeasure_Image::exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context* context) {
    if (!CMeasure_Rectangle::exchange_file_section(reading, section, context)) return false;
    // The picture is loaded again from its path once the base class has read the fields. A picture
    // that cannot be found does not fail the read; it only sets m_picture_missing, which
    // get_read_notice reports.
    if (reading) ReloadPicture();
    return true;
}

// The full path is preferred and the file name is the fallback. With neither, the tool has no
// bitmap but does not count as missing one, so nothing is drawn or reported.
void CMeasure_Image::ReloadPicture() {
    FreeBitmap();
    m_picture_missing = false;
    // Cleared so that the next draw does not replace the box's second corner with the natural
    // size.
    m_natural_size_once = false;
    const std::string& path = !m_path_name.empty() ? m_path_name : m_file_name;
    if (path.empty()) return;
    // Saved around the load, which would replace it with the dominant light colour.
    const plat::Colour colour = m_transparent_colour;
    m_picture_missing = !LoadImageFile(true, path);
    m_transparent_colour = colour;
}

std::string CMeasure_Image::get_read_notice() const {
    if (!m_picture_missing) return std::string();
    const std::string& path = !m_path_name.empty() ? m_path_name : m_file_name;
    return "The picture \"" + path + "\" cannot be loaded: its image is drawn as an outlined box.";
}

void CMeasure_Image::copy_from(const CEntity* source) {
    CMeasure_Rectangle::copy_from(source);
    // Taken after the base copy and put back at the end, since each LoadImageFile below may
    // overwrite it.
    const plat::Colour colour = m_transparent_colour;
    if (const auto* image = dynamic_cast<const CMeasure_Image*>(source)) {
        m_above_geometry = image->m_above_geometry;
        m_second_draw_order = image->m_second_draw_order;
        if (!m_path_name.empty()) LoadImageFile(true, m_path_name);
        // If the file can no longer be read, the copy takes the source's pixels, so it still shows
        // the picture.
        if (!m_bitmap && image->m_bitmap) SetBitmap(std::make_unique<plat::Image>(image->m_bitmap->image()));
        m_picture_missing = !m_bitmap && image->m_picture_missing;
    } else if (!m_path_name.empty()) {
        LoadImageFile(true, m_path_name);
    }
    m_transparent_colour = colour;
}

// Turns a world point into an image pixel by its share of the box. With a 400 by 200 image in a
// box from (900, 2050) to (1300, 1850), the point (1000, 2000) lies a quarter along both sides and
// gives column 100, row 50. Points outside the box are accepted and give pixels outside the image.
bool CMeasure_Image::SetImagePoint(int index, const DPoint& p) {
    if ((index != 0 && index != 1) || !m_bitmap || get_vertex_count() < 2) return false;
    const DPoint a = GetFirstPoint();
    const DPoint b = GetSecondPoint();
    // A box without width or height would divide by zero below.
    if (b.x == a.x || b.y == a.y) return false;
    const plat::Size size = GetBitmapSize();
    const double fx = (p.x - a.x) / (b.x - a.x) * size.cx;
    const double fy = (p.y - a.y) / (b.y - a.y) * size.cy;
    // Converting a double beyond the int range is undefined, so huge or non-finite values are
    // refused first.
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e9 || std::fabs(fy) > 1e9) return false;
    const int col = int(fx);
    const int row = int(fy);
    if (index == 0) {
        m_a_col = col;
        m_a_row = row;
        return true;
    }
    // SetWorldPoints divides by the distance between the two pixels in each direction, so neither
    // may be 0. The refusal clears only the second point; the first one stays.
    if (col == m_a_col || row == m_a_row) {
        plat::message_box("Image points cannot be on the same horizontal or vertical line");
        ClearPickedPixel();
        return false;
    }
    m_b_col = col;
    m_b_row = row;
    return true;
}

// Fits the box so that the two picked pixels land on the given world points. The corners change
// only after all checks have passed; a refusal leaves the box as it was.
bool CMeasure_Image::SetWorldPoints(const DPoint& aw, const DPoint& bw) {
    if (!m_bitmap || get_vertex_count() < 2) return false;
    if (m_a_col == kUnsetPixel || m_a_row == kUnsetPixel || m_b_col == kUnsetPixel || m_b_row == kUnsetPixel)
        return false;
    // The first point's coordinate reads back exactly: "%g" would show
    // 512345.678 as 512346.
    static constexpr const char* kOrder =
        "The %s coordinate of the second point must be %s than %s coordinate of the first point (%s %s %s)";
    // Columns grow with world x, so the point further right in the image needs the larger x.
    // Writing the test as a negated comparison also refuses NaN.
    if (m_a_col < m_b_col ? !(bw.x > aw.x) : !(bw.x < aw.x)) {
        const bool greater = m_a_col < m_b_col;
        plat::message_box(plat::format_c(kOrder, "X", greater ? "greater" : "less", "X", "X2", greater ? ">" : "<",
                                         FormatRoundTrip(aw.x, kShownDigits).c_str()));
        return false;
    }
    // Rows grow downwards while world y grows upwards, so the point with the larger row needs the
    // smaller y.
    if (m_a_row < m_b_row ? !(bw.y < aw.y) : !(bw.y > aw.y)) {
        const bool less = m_a_row < m_b_row;
        plat::message_box(plat::format_c(kOrder, "Y", less ? "less" : "greater", "Y", "Y2", less ? "<" : ">",
                                         FormatRoundTrip(aw.y, kShownDigits).c_str()));
        return false;
    }
    const plat::Size size = GetBitmapSize();
    const DPoint fa{double(m_a_col) / size.cx, double(m_a_row) / size.cy};
    const DPoint fb{double(m_b_col) / size.cx, double(m_b_row) / size.cy};
    // Each world distance is divided by the share of the image it spans. In a 400 by 200 image,
    // pixels (100, 50) and (300, 150) span half of each side; the world points (1000, 2000) and
    // (1200, 1900) give w = 400 and h = -200, so the corners become (900, 2050) and (1300, 1850).
    const double w = (bw.x - aw.x) / (fb.x - fa.x);
    const double h = (bw.y - aw.y) / (fb.y - fa.y);
    // This also catches a first pixel moved after the second was picked, which SetImagePoint does
    // not compare: a shared column or row divides by zero and gives a non-finite size.
    if (!(std::fabs(w) >= 1e-9) || !(std::fabs(h) >= 1e-9) || !std::isfinite(w) || !std::isfinite(h)) {
        plat::message_box("The two world coordinates are on the same horizontal or vertical line");
        return false;
    }
    const DPoint first{aw.x - fa.x * w, aw.y - fa.y * h};
    SetFirstPoint(first.x, first.y);
    SetSecondPoint(first.x + w, first.y + h);
    recalc_extents();
    return true;
}

void CMeasure_Image::ResetReferencePoints() {
    m_a_col = m_a_row = kUnsetPixel;
    ClearPickedPixel();
}

void CMeasure_Image::ClearPickedPixel() { m_b_col = m_b_row = kUnsetPixel; }

// The image offers two places in the drawing order, and draw paints in the one that
// m_above_geometry selects, returning early for other layers.
int CMeasure_Image::get_draw_pass_count() const { return 2; }

int CMeasure_Image::get_pass_draw_order(int pass) const {
    return pass == 1 ? m_second_draw_order : get_draw_order();
}

// The first corner is the top left and each image pixel takes one device pixel, whatever the zoom.
// Without a bitmap the rectangle is empty.
plat::Rect CMeasure_Image::GetNaturalDeviceRect(const GKT_ViewMapper& mapper) const {
    const plat::Point a = mapper.world_to_device(GetFirstPoint());
    const plat::Size size = GetBitmapSize();
    return {a.x, a.y, a.x + size.cx, a.y + size.cy};
}

// Under the first scale style the whole picture is a move handle. There is no resizing, because
// draw sets the second corner anew each time.
int CMeasure_Image::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point p) const {
    if (m_image_scale_style != kImageScaleFirst) return CMeasure_Rectangle::get_grip_cursor(mapper, p);
    if (!mapper || !m_bitmap || get_vertex_count() < 2) return kArrowCursor;
    const plat::Rect r = GetNaturalDeviceRect(*mapper);
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom ? plat::IDC_SIZEALL : kArrowCursor;
}

bool CMeasure_Image::hit_grip(GKT_ViewMapper* mapper, plat::Point p) {
    if (m_image_scale_style != kImageScaleFirst) return CMeasure_Rectangle::hit_grip(mapper, p);
    // Asks the cursor test, so that a click grabs the picture exactly where the move cursor shows.
    if (get_grip_cursor(mapper, p) != plat::IDC_SIZEALL) return false;
    m_picked_handle = kBoxWholeHandle;
    return true;
}

bool CMeasure_Image::contains_point(GKT_Context* context, double x, double y, bool edge_counts) const {
    if (m_image_scale_style != kImageScaleFirst) return CMeasure_Rectangle::contains_point(context, x, y, edge_counts);
    if ((!m_bitmap && !m_picture_missing) || get_vertex_count() < 2) return false;
    // The natural size is in pixels: the point is tested in the device frame of
    // the view being drawn, which a world query does not carry; the box as last
    // drawn (the second corner moved to one image size) stands for it.
    const DPoint a = GetFirstPoint(), b = GetSecondPoint();
    return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y);
}

void CMeasure_Image::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    if (m_image_scale_style != kImageScaleFirst || !mapper || get_vertex_count() < 2) {
        CMeasure_Rectangle::get_redraw_rect(rect, mapper, window);
        return;
    }
    const plat::Rect r = GetNaturalDeviceRect(*mapper);
    // The base class would go by the stored second corner, which lags behind a zoom until the next
    // draw; the natural rectangle is right at once.
    rect = {r.left - kRedrawMargin, r.top - kRedrawMargin, r.right + kRedrawMargin, r.bottom + kRedrawMargin};
}

void CMeasure_Image::DrawMissingPicture(plat::Dc& dc, GKT_ViewMapper& mapper) const {
    const plat::Rect box = normalised(mapper.world_to_device(GetFirstPoint()), mapper.world_to_device(GetSecondPoint()));
    const plat::Colour colour = mapper.map_colour(test_state_flag(kStateSelected) ? get_highlight_colour() : get_line_colour());
    const plat::Pen old_pen = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, colour});
    const plat::Brush old_brush = dc.SelectObject(plat::Brush::null());
    dc.Rectangle(box);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    // The same preference as in ReloadPicture, so the box names the file that was tried.
    const std::string& path = !m_path_name.empty() ? m_path_name : m_file_name;
    const std::string name = std::filesystem::path(path).filename().string();
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const plat::Colour old_text = dc.SetTextColor(colour);
    plat::Rect inside{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
    // DT_NOPREFIX shows an ampersand in a file name as it is instead of underlining the next
    // letter.
    dc.DrawText(name, inside, plat::DT_LEFT | plat::DT_TOP | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
    dc.SetTextColor(old_text);
    dc.SetBkMode(old_mode);
}

void CMeasure_Image::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || IsHidden() || get_vertex_count() < 2) return;
    const int pass_order = m_above_geometry ? m_second_draw_order : get_draw_order();
    if (mapper->get_draw_layer() != pass_order) return;
    if (!m_bitmap) {
        if (m_picture_missing) DrawMissingPicture(dc, *mapper);
        return;
    }

    plat::Rect dest;
    // The natural size depends on the zoom, so drawing writes the matching world corner back into
    // the tool. Under the first style this happens at each draw; the one-time flag does it once,
    // and afterwards the box keeps its world size.
    if (m_image_scale_style == kImageScaleFirst || m_natural_size_once) {
        m_natural_size_once = false;
        dest = GetNaturalDeviceRect(*mapper);
        const DPoint corner = mapper->device_to_world(dest.right, dest.bottom);
        SetSecondPoint(corner.x, corner.y);
        recalc_extents();
    } else {
        dest = normalised(mapper->world_to_device(GetFirstPoint()), mapper->world_to_device(GetSecondPoint()));
    }

    // Which pixels are left out: the transparent colour, white under SRCAND,
    // or the uncovered share of a constant alpha.
    const bool printing = dc.IsPrinting();
    bool transparent = false, and_white = false, alpha = false;
    if (printing) {
        // On a printer neither the transparent colour nor the alpha share applies: an alpha image
        // only drops its white pixels, and one with a transparent colour is drawn in full.
        and_white = m_alpha && !m_transparent;
    } else if (m_transparent) {
        transparent = true;
    } else if (m_alpha) {
        // At 0 percent the screen door would leave out every pixel, so this value selects dropping
        // white instead.
        if (m_alpha_percent == 0) and_white = true;
        else alpha = int(m_alpha_percent * 2.55) < 255;
    }
    if (alpha) {
        // The screen door works in device pixels so that it stays fine at any zoom.
        plat::Rect clip;
        dc.GetClipBox(clip);
        // Only the part inside the clip box is built, so at a high zoom the temporary image stays
        // within the visible area.
        const plat::Rect area{std::max(dest.left, clip.left), std::max(dest.top, clip.top),
                              std::min(dest.right, clip.right), std::min(dest.bottom, clip.bottom)};
        if (area.right > area.left && area.bottom > area.top && dest.right > dest.left && dest.bottom > dest.top) {
            const int w = area.right - area.left, h = area.bottom - area.top;
            const plat::Size size = GetBitmapSize();
            plat::Image stretched(w, h);
            for (int y = 0; y < h; ++y) {
                // Nearest-pixel sampling: with 400 image columns over 200 device pixels, device
                // column 50 reads image column 50 * 400 / 200 = 100. The product is formed in long
                // long because it can exceed an int at high zoom.
                const int sy = int((long long)(area.top + y - dest.top) * size.cy / (dest.bottom - dest.top));
                for (int x = 0; x < w; ++x) {
                    const int sx = int((long long)(area.left + x - dest.left) * size.cx / (dest.right - dest.left));
                    stretched.set_pixel(x, y, m_bitmap->image().pixel(sx, sy));
                }
            }
            // The pattern is fixed to the device, not to the clipped corner.
            std::vector<std::uint8_t> mask =
                make_mask(stretched, false, 0, false, m_alpha_percent, area.left, area.top);
            // The mask has to be finished before this statement, which moves the pixels out of
            // stretched.
            plat::Picture(plat::PictureFormat::bmp, std::move(stretched), std::move(mask)).render(dc, area);
        }
    } else if (transparent || and_white) {
        const int mode = transparent ? 1 : 2;
        const plat::Colour key = transparent ? m_transparent_colour : kWhite;
        // Building the mask visits every pixel, so the result is kept between draws. Mode and
        // colour are the key; a new bitmap drops the copy through the reset in its setter.
        if (!m_masked || m_masked_mode != mode || m_masked_key != key) {
            m_masked = std::make_unique<plat::Picture>(
                plat::PictureFormat::bmp, m_bitmap->image(),
                make_mask(m_bitmap->image(), transparent, m_transparent_colour, and_white, m_alpha_percent));
            m_masked_mode = mode;
            m_masked_key = key;
        }
        m_masked->render(dc, dest);
    } else {
        m_bitmap->render(dc, dest);
    }

    if (test_state_flag(kStateSelected)) {
        // With a transparent background the picture stays visible between the hatch lines.
        const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
        dc.FillRect(dest, plat::Brush::hatched(plat::HS_FDIAGONAL, mapper->map_colour(get_highlight_colour())));
        dc.SetBkMode(old_mode);
    }

    if (m_show_reference_points) {
        const DPoint a = GetFirstPoint(), b = GetSecondPoint();
        const plat::Size size = GetBitmapSize();
        const auto mark = [&](int col, int row) {
            if (col == kUnsetPixel || row == kUnsetPixel) return;
            // The reverse of SetImagePoint: column 100 of 400 in a box from x 900 to 1300 is
            // marked at x 1000. The corners are read again here because the natural-size step
            // above may have moved the second one.
            const DPoint p{a.x + double(col) / size.cx * (b.x - a.x), a.y + double(row) / size.cy * (b.y - a.y)};
            mapper->draw_symbol(p, mapper->map_colour(kReferenceRed), 1);
        };
        mark(m_a_col, m_a_row);
        mark(m_b_col, m_b_row);
    }

    if (get_grip_edit()) {
        // Under the first scale style only the first corner is marked, as the second merely
        // follows from the image size.
        if (m_image_scale_style == kImageScaleFirst) {
            const plat::Point p = mapper->world_to_device(GetFirstPoint());
            draw_square_marker(dc, p.x, p.y, kHandleMarkerHalf);
        } else {
            DrawHandleMarkers(dc, *mapper);
        }
    }
}
