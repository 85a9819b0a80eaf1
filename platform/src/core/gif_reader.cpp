#include "picture_readers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <gif_lib.h>

namespace plat::picture_detail {
namespace {

struct Source {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

int read_input(GifFileType* gif, GifByteType* buffer, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    const std::size_t n = std::min(std::size_t(std::max(length, 0)), s->data.size() - s->pos);
    std::memcpy(buffer, s->data.data() + s->pos, n);
    s->pos += n;
    return int(n);
}

struct GifCloser {
    GifFileType* gif = nullptr;
    ~GifCloser() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

std::string reason(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "error " + std::to_string(code);
}

}  // namespace

// The first image of the file, placed on its logical screen; what the image
// does not cover is transparent, as is its transparent colour.
Picture read_gif(std::span<const std::uint8_t> data) {
    Source source{data, 0};
    int error = 0;
    GifCloser file{DGifOpen(&source, read_input, &error)};
    auto where = [&] { return " at byte " + std::to_string(source.pos); };
    if (!file.gif) throw PictureError("the GIF header is damaged" + where() + ": " + reason(error));
    GifFileType* gif = file.gif;
    auto failure = [&](const std::string& what) { return PictureError(what + where() + ": " + reason(gif->Error)); };

    int transparent_index = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) throw failure("the GIF data is damaged");
        if (type == TERMINATE_RECORD_TYPE) throw PictureError("the GIF file holds no image" + where());
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) throw failure("a GIF extension is damaged");
            // The graphic control block before the image carries its transparent colour.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent_index = (block[1] & 1) ? block[4] : -1;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throw failure("a GIF extension is damaged");
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        throw PictureError("unexpected GIF record" + where());
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) throw failure("the GIF image descriptor is damaged");

    const GifImageDesc& frame = gif->Image;
    check_picture_size(frame.Width, frame.Height, "GIF");
    const std::int64_t w = std::max<std::int64_t>(gif->SWidth, std::int64_t(frame.Left) + frame.Width);
    const std::int64_t h = std::max<std::int64_t>(gif->SHeight, std::int64_t(frame.Top) + frame.Height);
    check_picture_size(w, h, "GIF");
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount < 1) throw PictureError("the GIF image has no colour table" + where());

    // Indices beyond the table show black.
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        palette[std::size_t(i)] = native_rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    const std::uint32_t white = native_rgb(255, 255, 255);

    const bool covers = frame.Left == 0 && frame.Top == 0 && frame.Width == w && frame.Height == h;
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h), covers ? 0 : 1);
    bool any_transparent = !covers;
    Image image(static_cast<int>(w), static_cast<int>(h));
    {
        PixelRows out(image);
        std::vector<GifPixelType> line(std::size_t(frame.Width));
        static const int pass_start[4] = {0, 4, 2, 1}, pass_step[4] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        int rows_read = 0;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = frame.Interlace ? pass_start[pass] : 0;
            const int step = frame.Interlace ? pass_step[pass] : 1;
            for (int fy = start; fy < frame.Height; fy += step) {
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
                    throw failure("the GIF image data is damaged or truncated in row " + std::to_string(rows_read + 1) +
                                  " of " + std::to_string(frame.Height));
                }
                ++rows_read;
                const int y = frame.Top + fy;
                std::uint32_t* px = out.row(y) + frame.Left;
                std::uint8_t* m = mask.data() + std::size_t(y) * std::size_t(w) + std::size_t(frame.Left);
                for (int x = 0; x < frame.Width; ++x) {
                    const int index = line[std::size_t(x)];
                    if (index == transparent_index) {
                        px[x] = white;
                        m[x] = 1;
                        any_transparent = true;
                    } else {
                        px[x] = palette[std::size_t(index)];
                        m[x] = 0;
                    }
                }
            }
        }
    }
    if (!any_transparent) mask.clear();
    return Picture(PictureFormat::gif, std::move(image), std::move(mask));
}

}  // namespace plat::picture_detail
