#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/metafile_dc.h"

namespace plat {

// A Dc that records a Windows metafile (WMF): the standard 16-bit records,
// behind an Aldus placeable header whose box is the picture in device
// pixels at 96 per inch. Coordinates are those pixels, clamped to 16 bits.
// Text is written in Windows-1252 (characters outside it as "?") and
// measured as the cairo Dc measures it; clipping, ROP2 modes and bitmaps
// are recorded as records of their own. Pens, brushes and fonts are made
// once per value and selected as the drawing needs them.
class WmfDc : public MetafileDc {
public:
    // size: the picture in pixels (each side at least 1).
    explicit WmfDc(Size size);
    ~WmfDc() override;
    WmfDc(const WmfDc&) = delete;
    WmfDc& operator=(const WmfDc&) = delete;

    // Ends the metafile and answers its bytes; later drawing records nothing.
    std::vector<std::uint8_t> close();
    // close(), saved to path through a temporary file beside it: a failed
    // write leaves an existing file as it was.
    bool close_to_file(const std::filesystem::path& path, std::string* error = nullptr);
    bool is_closed() const;

    bool FillPolygonRgn(const Point* points, int count, int fill_mode, const Brush& brush) override;
    // Trackers draw nothing into a metafile.
    void DrawDragRect(const Rect& rect, Size size, const Rect* last, Size last_size) override;
    void BitBlt(int x, int y, int w, int h, const Image& src, int sx, int sy) override;

    bool TextOut(int x, int y, std::string_view text) override;
    int DrawText(std::string_view text, Rect& rect, unsigned format) override;

    int SaveDC() override;
    bool RestoreDC(int level) override;

    int GetDeviceCaps(int index) const override;

private:
    void record_text_colour(Colour colour) override;
    void record_bk_colour(Colour colour) override;
    void record_bk_mode(int mode) override;
    void record_text_align(unsigned flags) override;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
