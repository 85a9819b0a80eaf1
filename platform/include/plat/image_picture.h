#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "plat/picture_loader.h"
#include "plat/types.h"

namespace plat {

class Archive;
class Dc;

// Holds one loaded picture (BMP, JPEG or GIF, recognised by content) for the
// image wizard's preview and the trace image, which copies its bitmap.
class CImagePicture {
public:
    CImagePicture() = default;
    CImagePicture(const CImagePicture&) = delete;
    CImagePicture& operator=(const CImagePicture&) = delete;
    CImagePicture(CImagePicture&&) = default;
    CImagePicture& operator=(CImagePicture&&) = default;

    // Each load first releases the held picture. False when the source cannot
    // be read or holds no loadable picture; LastError() then says why.
    bool LoadFromFile(const std::filesystem::path& path);
    // Reads the stream to its end.
    bool LoadFromStream(std::istream& stream);
    // Reads what is left of a loading archive.
    bool LoadFromArchive(Archive& archive);

    // Stretches the picture over dest; a dest of four zeros means the picture's
    // own size on dc at the origin. False without a picture.
    bool Render(Dc& dc, const Rect& dest) const;
    // The picture's size in device pixels of dc (the screen, 96 dpi, when
    // null); (0, 0) without a picture.
    Size GetSizeInPixels(const Dc* dc = nullptr) const;

    // Drops the picture; the object may load another one afterwards.
    void Release();

    // The held picture and its bitmap; null without one.
    const Picture* GetPicture() const { return picture_ ? &*picture_ : nullptr; }
    const std::string& LastError() const { return error_; }

private:
    bool load(std::span<const std::uint8_t> bytes, const std::string& source);

    std::optional<Picture> picture_;
    std::string error_;
};

}  // namespace plat
