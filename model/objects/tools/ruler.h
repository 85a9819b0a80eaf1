#pragma once

#include <cstdint>

#include <memory>

#include "framework/cad/controls/preview_ctrl.h"
#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"
#include "plat/gdi.h"
#include "plat/types.h"

namespace plat {
class Wnd;
}
class GKT_ViewMapper;
class CLabelPainter;

// The view's rulers: a vertical scale along the left edge and a horizontal one
// along the bottom, with ticks and world coordinates. Also draws one labelled
// scale along a side for the axes annotation.
class CEnt_Ruler : public CEntity {
public:
    enum : int { kStyleFixedPitch96 = 96, kStyleFixedPitch97 = 97, kStyleNice = 98 };
    // Side codes of DrawScale; 12105..12108 compute their interval count.
    enum : int {
        kScaleHorizontal = 12101,
        kScaleVertical = 12102,
        kScaleHorizontalAuto = 12105,
        kScaleVerticalAuto = 12106,
        kScaleHorizontalAuto2 = 12107,
        kScaleVerticalAuto2 = 12108,
    };

    // Start, step and number of labelled values of both axes.
    struct Intervals {
        bool valid = false;
        int wanted_x = 0;
        int wanted_y = 0;
        double x_start = 0.0, x_step = 0.0;
        int x_count = 0;
        double y_start = 0.0, y_step = 0.0;
        int y_count = 0;
    };

    CEnt_Ruler();
    ~CEnt_Ruler() override;

    // 96, 97 and 98 only; other values are ignored.
    void SetStyle(int style);
    int GetStyle() const { return style_; }
    void SetDecimalTicks(std::uint8_t on) { decimal_ticks_ = on; }
    std::uint8_t GetDecimalTicks() const { return decimal_ticks_; }
    void SetShowFrame(std::uint8_t on) { show_frame_ = on; }
    std::uint8_t GetShowFrame() const { return show_frame_; }
    // A nonzero switch puts the style-98 values at multiples of the interval.
    void SetFixedInterval(int on, double interval) {
        fixed_interval_on_ = on;
        fixed_interval_ = interval;
    }
    int GetFixedIntervalSwitch() const { return fixed_interval_on_; }
    double GetFixedInterval() const { return fixed_interval_; }
    // Inches.
    double GetHorizontalRulerHeight() const { return horizontal_height_; }
    double GetVerticalRulerWidth() const { return vertical_width_; }

    // Vertical ruler width and horizontal ruler height in the window's device
    // pixels (its paint context, else the 96 dpi screen); 0, 0 without a window.
    void GetPixelSize(plat::Size& size, const plat::Wnd* window) const;
    void GetPixelSize(plat::Size& size, const plat::Dc& dc) const;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;

    Intervals ComputeRulerIntervals(const plat::Dc& dc, const GKT_ViewMapper& mapper) const;

    // One scale from a to b (world). Ticks leave the side towards device +y
    // (horizontal) or +x (vertical); the flips reverse them. Values are written
    // minus the start with relative_labels; placement puts them on the other
    // side.
    void DrawScale(plat::Dc& dc, GKT_ViewMapper& mapper, int count, double x_start, double y_start,
                   double x_step, double y_step, const DPoint& a, const DPoint& b, int style_code,
                   CLabelPainter& painter, bool flip_horizontal, bool flip_vertical, bool relative_labels,
                   bool placement, plat::Colour text_colour) const;

    // Minor tick length on screen for the tick's position in its interval.
    static int TickLength(bool decimal, int position);

private:
    std::int32_t fixed_interval_on_ = 0;
    double fixed_interval_ = 1.7976931348623157e308;
    std::uint8_t decimal_ticks_ = 0;
    std::uint8_t show_frame_ = 1;
    std::int32_t style_ = kStyleNice;
    [[maybe_unused]] std::int32_t reserved_ = 0;  // the record's reserved field, unused
    double horizontal_height_ = 0.19;
    double vertical_width_ = 0.19;
};

// The dialog preview's scale ruler is this class.
inline const GKT_PreviewRulerRegistrar kPreviewRulerRegistrar{
    {[] { return std::unique_ptr<CEntity>(new CEnt_Ruler()); },
     [](const CEntity& ruler, const plat::Wnd& window) {
         plat::Size size;
         static_cast<const CEnt_Ruler&>(ruler).GetPixelSize(size, &window);
         return size;
     }}};
