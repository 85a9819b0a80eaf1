#include "plat/image_picture.h"

#include <istream>
#include <vector>

#include "plat/archive.h"
#include "plat/gdi.h"

namespace plat {

bool CImagePicture::load(std::span<const std::uint8_t> bytes, const std::string& source) {
    picture_ = load_picture(bytes, &error_, source);
    if (picture_) error_.clear();
    return picture_.has_value();
}

bool CImagePicture::LoadFromFile(const std::filesystem::path& path) {
    Release();
    const auto bytes = read_picture_file(path, &error_);
    if (!bytes) return false;
    return load(*bytes, path.string());
}

bool CImagePicture::LoadFromStream(std::istream& stream) {
    Release();
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    while (stream) {
        stream.read(buffer, sizeof buffer);
        const auto n = static_cast<std::size_t>(stream.gcount());
        if (bytes.size() + n > max_picture_file_bytes) {
            error_ = "stream: the picture is larger than " + std::to_string(max_picture_file_bytes) + " bytes";
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (stream.bad()) {
        error_ = "stream: cannot read the picture";
        return false;
    }
    return load(bytes, "stream");
}

bool CImagePicture::LoadFromArchive(Archive& archive) {
    Release();
    if (!archive.IsLoading()) {
        error_ = "archive: not open for loading";
        return false;
    }
    const std::uint64_t left = archive.remaining();
    if (left > max_picture_file_bytes) {
        error_ = "archive: the picture is larger than " + std::to_string(max_picture_file_bytes) + " bytes";
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
    try {
        archive.Read(bytes.data(), bytes.size());
    } catch (const ArchiveException& e) {
        error_ = std::string("archive: ") + e.what();
        return false;
    }
    return load(bytes, "archive");
}

bool CImagePicture::Render(Dc& dc, const Rect& dest) const {
    if (!picture_) return false;
    Rect r = dest;
    if (r == Rect{}) {
        const Size size = GetSizeInPixels(&dc);
        r = {0, 0, size.cx, size.cy};
    }
    picture_->render(dc, r);
    return true;
}

Size CImagePicture::GetSizeInPixels(const Dc* dc) const {
    if (!picture_) return {0, 0};
    if (!dc) return picture_->size_on_device(96);
    const Size x = picture_->size_on_device(dc->GetDeviceCaps(LOGPIXELSX));
    const Size y = picture_->size_on_device(dc->GetDeviceCaps(LOGPIXELSY));
    return {x.cx, y.cy};
}

void CImagePicture::Release() {
    picture_.reset();
    error_.clear();
}

}  // namespace plat
