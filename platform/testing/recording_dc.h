#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plat/gdi.h"
#include "plat/types.h"

// A device context that draws nothing and logs every drawing call, for tests
// that check what was drawn and in which order. It keeps the selection and
// attribute state so that code which saves and restores it behaves as on a
// real device. Text is measured at a fixed 7 x 14 pixels per character.
class RecordingDc : public plat::Dc {
public:
    struct Call {
        std::string name;        // "LineTo", "SelectPen", "TextOut", ...
        std::vector<int> args;   // coordinates, in call order
        std::string text;        // TextOut and DrawText
        plat::Colour colour = 0; // the pen, brush or fill colour of the call
    };

    // The device's size (HORZRES x VERTRES) is also the initial clip box.
    explicit RecordingDc(plat::Size size = {800, 600}, int dpi = 96);

    void set_printing(bool on) { printing_ = on; }
    void set_metafile(bool on) { metafile_ = on; }
    // The clip box that GetClipBox answers before any IntersectClipRect.
    void set_clip_box(const plat::Rect& box);
    void set_device_size(plat::Size size) { size_ = size; }

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Indices into calls() of the calls with this name.
    std::vector<std::size_t> find(std::string_view name) const;
    // The texts of all TextOut and DrawText calls, in order.
    std::vector<std::string> texts() const;
    // Index of the first call of the name at or after from; calls().size() when none.
    std::size_t index_of(std::string_view name, std::size_t from = 0) const;

    using Dc::Ellipse;
    using Dc::IntersectClipRect;
    using Dc::LineTo;
    using Dc::MoveTo;
    using Dc::Polygon;
    using Dc::Polyline;
    using Dc::Rectangle;

    plat::Pen SelectObject(const plat::Pen& pen) override;
    plat::Brush SelectObject(const plat::Brush& brush) override;
    plat::Font SelectObject(const plat::Font& font) override;
    plat::Pen GetPen() const override { return state_.pen; }
    plat::Brush GetBrush() const override { return state_.brush; }
    plat::Font GetFont() const override { return state_.font; }
    int SetROP2(int mode) override;
    int GetROP2() const override { return state_.rop2; }
    plat::Colour SetTextColor(plat::Colour colour) override;
    plat::Colour GetTextColor() const override { return state_.text_colour; }
    plat::Colour SetBkColor(plat::Colour colour) override;
    plat::Colour GetBkColor() const override { return state_.bk_colour; }
    int SetBkMode(int mode) override;
    int GetBkMode() const override { return state_.bk_mode; }
    unsigned SetTextAlign(unsigned flags) override;
    unsigned GetTextAlign() const override { return state_.text_align; }
    int SetPolyFillMode(int mode) override;
    int GetPolyFillMode() const override { return state_.fill_mode; }

    plat::Point MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    plat::Point GetCurrentPosition() const override { return state_.position; }
    bool Polyline(const plat::Point* points, int count) override;
    bool Polygon(const plat::Point* points, int count) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    bool Arc(const plat::Rect& box, plat::Point start, plat::Point end) override;
    bool Chord(const plat::Rect& box, plat::Point start, plat::Point end) override;
    bool Pie(const plat::Rect& box, plat::Point start, plat::Point end) override;
    void FillRect(const plat::Rect& rect, const plat::Brush& brush) override;
    void FillSolidRect(const plat::Rect& rect, plat::Colour colour) override;
    bool FillPolygonRgn(const plat::Point* points, int count, int fill_mode, const plat::Brush& brush) override;
    void InvertRect(const plat::Rect& rect) override;
    void DrawDragRect(const plat::Rect& rect, plat::Size size, const plat::Rect* last, plat::Size last_size) override;
    void BitBlt(int x, int y, int w, int h, const plat::Image& src, int sx, int sy) override;

    bool TextOut(int x, int y, std::string_view text) override;
    int DrawText(std::string_view text, plat::Rect& rect, unsigned format) override;
    plat::Size GetTextExtent(std::string_view text) const override;
    plat::TextMetrics GetTextMetrics() const override;

    int SaveDC() override;
    bool RestoreDC(int level) override;
    int IntersectClipRect(int left, int top, int right, int bottom) override;
    int GetClipBox(plat::Rect& box) const override;

    int GetDeviceCaps(int index) const override;
    bool IsPrinting() const override { return printing_; }
    bool IsMetafile() const override { return metafile_; }

private:
    struct State {
        plat::Pen pen;
        plat::Brush brush;
        plat::Font font;
        int rop2 = plat::R2_COPYPEN;
        plat::Colour text_colour = 0;
        plat::Colour bk_colour = 0xFFFFFF;
        int bk_mode = plat::OPAQUE;
        unsigned text_align = 0;
        int fill_mode = plat::ALTERNATE;
        plat::Point position;
        plat::Rect clip;
    };

    void log(std::string name, std::vector<int> args, plat::Colour colour = 0, std::string text = {});

    plat::Size size_;
    int dpi_;
    bool printing_ = false;
    bool metafile_ = false;
    State state_;
    std::vector<State> saved_;
    std::vector<Call> calls_;
};
