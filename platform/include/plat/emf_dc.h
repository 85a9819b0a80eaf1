#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/metafile_dc.h"

namespace plat {

// A Dc that records an enhanced metafile. Coordinates are device pixels of a
// 96-dpi reference device of 1024 x 768 pixels; text is measured as the cairo
// Dc measures it and written with explicit character advances, so a player
// lays it out as the screen does. ROP2 modes, clipping, chords, pies and
// bitmaps are recorded as EMF records of their own.
class EmfDc : public MetafileDc {
public:
    // frame: the picture's extent in 0.01 mm. The description holds the
    // application and the title, stored in UTF-16. Null, with the reason in
    // error, when no metafile could be started.
    static std::unique_ptr<EmfDc> create(const Rect& frame, std::string_view application, std::string_view title,
                                         std::string* error = nullptr);
    // The frame in 0.01 mm of a picture of `pixels` device pixels at 96 dpi.
    static Rect frame_of(Size pixels);

    ~EmfDc() override;
    EmfDc(const EmfDc&) = delete;
    EmfDc& operator=(const EmfDc&) = delete;

    // Ends the metafile and answers its bytes; nothing, with the reason in
    // error, when it could not be written. Later drawing records nothing.
    std::optional<std::vector<std::uint8_t>> close(std::string* error = nullptr);
    // close(), saved to path through a temporary file beside it: a failed
    // write leaves an existing file as it was.
    bool close_to_file(const std::filesystem::path& path, std::string* error = nullptr);
    bool is_closed() const;

    bool FillPolygonRgn(const Point* points, int count, int fill_mode, const Brush& brush) override;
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
    void record_rop(int mode) override;
    void record_poly_fill_mode(int mode) override;
    struct Impl;
    EmfDc();
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
