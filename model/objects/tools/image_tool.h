#pragma once

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/dpoint.h"
#include "model/objects/tools/box_tools.h"
#include "plat/image.h"
#include "plat/picture_loader.h"
#include "plat/types.h"

class GKT_ViewMapper;

// Asks the user for an image file (the open-file dialog); nullopt on Cancel.
using CImageFileChooser = std::function<std::optional<std::filesystem::path>()>;

// The open-file dialog of the image tool, for the pictures the picture
// loader and the bitmap reader read; nullopt on Cancel.
std::optional<std::filesystem::path> ChooseImageFile();

// Whether a path names a JPEG or GIF picture by its extension (any case:
// "jpg", "jpeg", "gif"); every other file is read as a bitmap file.
bool IsPictureLoaderPath(const std::string& path);

// The most frequent colour among the pixels whose red, green and blue are all
// at least 224; white when there is none.
plat::Colour DominantLightColour(const plat::Image& image);

// A bitmap shown in world coordinates between its two corners (upper-left and
// lower-right), for tracing a scanned plan: at its natural pixel size from the
// first corner (scale style 12201) or stretched over the box (12202), scaled
// to the model by two reference points, behind or above the model's geometry.
class CMeasure_Image : public CMeasure_Rectangle {
    MEASURE_DECLARE_TOOL(CMeasure_Image, "Bitmap")

public:
    static constexpr int kUnsetPixel = INT_MAX;

    CMeasure_Image();
    ~CMeasure_Image() override;

    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    int get_draw_pass_count() const override;
    int get_pass_draw_order(int pass) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    // The base copy, then the image loaded again, quietly, from "path_name".
    void copy_from(const CEntity* source) override;
    // The record holds no pixels: reading loads the picture again from its
    // file, quietly; a picture whose file is gone keeps its box and is drawn
    // as an outlined box with its file name.
    bool exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context* context) override;
    std::string get_read_notice() const override;
    // The tool names a picture file that could not be loaded.
    bool IsPictureMissing() const { return m_picture_missing; }
    void ApplyImageSettings(const CMeasureImageSettings& settings) override;
    bool IsImageReady() const override;

    // An empty path asks the file chooser (false without one or on Cancel).
    // Whether a bitmap is held afterwards; a failure is in GetLoadError() and,
    // unless quiet, shown in a message box.
    bool LoadImageFile(bool quiet, const std::string& path);
    const std::string& GetLoadError() const { return m_load_error; }
    void SetFileChooser(CImageFileChooser chooser) { m_chooser = std::move(chooser); }
    // What tools without a chooser of their own ask; the application installs
    // ChooseImageFile. Returns the previous one.
    static CImageFileChooser SetDefaultFileChooser(CImageFileChooser chooser);
    static const CImageFileChooser& GetDefaultFileChooser();
    // Placing a new image starts with the user's choice of its picture.
    bool ChooseContent() override { return LoadImageFile(false, std::string()); }
    plat::Size GetContentPixelSize() const override { return GetBitmapSize(); }

    // Index 0 picks image point A, 1 image point B, from a world point on the
    // drawn image.
    bool SetImagePoint(int index, const DPoint& world);
    // Moves the corners so that image points A and B land on these world points.
    bool SetWorldPoints(const DPoint& a_world, const DPoint& b_world);
    void ResetReferencePoints();
    void ClearPickedPixel();
    // Pixel column and row of image point A (index 0) or B (1); kUnsetPixel when unset.
    int GetImagePointColumn(int index) const { return index == 0 ? m_a_col : m_b_col; }
    int GetImagePointRow(int index) const { return index == 0 ? m_a_row : m_b_row; }

    void SetShowReferencePoints(bool on) { m_show_reference_points = on; }
    bool GetShowReferencePoints() const { return m_show_reference_points; }
    void SetAboveGeometry(bool on) { m_above_geometry = on; }
    bool IsAboveGeometry() const { return m_above_geometry; }
    void SetSecondDrawOrder(int order) { m_second_draw_order = order; }
    int GetSecondDrawOrder() const { return m_second_draw_order; }

    // Null without a bitmap.
    const plat::Image* GetBitmap() const { return m_bitmap ? &m_bitmap->image() : nullptr; }
    // Takes the bitmap in place of the current one.
    void SetBitmap(std::unique_ptr<plat::Image> bitmap);
    // The bitmap without a copy of its pixels, for putting it back later:
    // a load or a free replaces the image's bitmap, never the shared one.
    std::shared_ptr<const plat::Picture> ShareBitmap() const { return m_bitmap; }
    // A shared bitmap back in place of the current one (null: none).
    void RestoreBitmap(std::shared_ptr<const plat::Picture> bitmap);
    void FreeBitmap();
    plat::Size GetBitmapSize() const;

    // Computed at the first load and kept for later loads into the same tool.
    plat::Colour GetDominantLightColour() const { return m_dominant_light; }
    bool GetNaturalSizeOnce() const { return m_natural_size_once; }

    // The device rectangle the bitmap covers at its natural size from the first corner.
    plat::Rect GetNaturalDeviceRect(const GKT_ViewMapper& mapper) const;

private:
    void ComputeDominantLightColour();
    // The picture of "path_name" (or, as the image settings store it,
    // "file_name") loaded again, keeping the stored transparent colour.
    void ReloadPicture();
    void DrawMissingPicture(plat::Dc& dc, GKT_ViewMapper& mapper) const;

    // The bitmap is kept as a picture so that drawing renders it without a copy,
    // shared so that a backup of it costs no copy either; a masked copy is kept
    // for the transparent modes while their key holds.
    std::shared_ptr<const plat::Picture> m_bitmap;
    std::unique_ptr<plat::Picture> m_masked;
    int m_masked_mode = 0;
    plat::Colour m_masked_key = 0;
    int m_a_col = kUnsetPixel;
    int m_a_row = kUnsetPixel;
    int m_b_col = kUnsetPixel;
    int m_b_row = kUnsetPixel;
    bool m_show_reference_points = false;
    bool m_natural_size_once = false;
    bool m_above_geometry = true;
    int m_second_draw_order = 0;
    plat::Colour m_dominant_light = plat::rgb(255, 255, 255);
    bool m_dominant_computed = false;
    std::string m_load_error;
    bool m_picture_missing = false;
    CImageFileChooser m_chooser;
};
