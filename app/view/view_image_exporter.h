#pragma once

#include <filesystem>
#include <string>

#include "plat/types.h"

class CQuarvelView;
namespace plat {
class RegistryStore;
}

// One export of the model view as an image file: asks for the file and the
// size in the image save dialog, remembers the choices in the registry and
// writes the file by letting the view draw itself into a bitmap of the
// chosen size (JPEG, BMP) or into a metafile at the window's size (EMF, WMF).
class CViewImageExporter {
public:
    // File types, as the filter lists them; 0: none chosen yet.
    enum : int { kNone = 0, kJpeg = 1, kBitmap = 2, kEnhMetafile = 3, kWinMetafile = 4 };
    enum : int { kSizeByFactor = 0, kSizeInPixels = 1 };
    static constexpr const char kSettingsKey[] = "Software\\Orvexa\\Settings";
    static constexpr const char kFilter[] =
        "JPEG (*.jpg)|*.jpg|Windows Bitmap (*.bmp)|*.bmp|Windows Enhanced Metafile (*.emf)|*.emf|Windows Metafile "
        "(*.wmf)|*.wmf||";
    static constexpr int kJpegQuality = 100;

    explicit CViewImageExporter(CQuarvelView& view) : view_(view) {}

    // The five values under the settings key of the current user: each taken
    // when it is a whole decimal number in its range ("itype" 0 or 1,
    // "ifactor" 1 to 6, "iwidth" and "iheight" 10 to the export's largest
    // side, "filetype" 1 to 4), else the default kept.
    void ReadSettings(const plat::RegistryStore& store);
    // Writes them back as decimal texts, "itype" first; when that fails the
    // others are not written. False when nothing could be written.
    bool WriteSettings(const plat::RegistryStore& store) const;

    // The dialog over the view: the file type to write (1 to 4), or 0 when
    // the user cancelled. A name without one of the four extensions gets the
    // extension of the filter it was chosen in; the type follows.
    int AskFile();
    // The file of the chosen type from the view's drawing, under the busy
    // cursor; false, with the reason shown, when it was not written (an old
    // file then stays as it was).
    bool Write();
    bool WriteBitmapFile();
    bool WriteEnhMetafile();
    bool WriteWinMetafile();

    // The size the bitmap is drawn at: the client size times the factors,
    // truncated.
    static plat::Size OutputSize(plat::Size client, double x_factor, double y_factor);

    const std::filesystem::path& path() const { return path_; }
    int file_type() const { return file_type_; }
    double x_factor() const { return x_factor_; }
    double y_factor() const { return y_factor_; }
    int size_mode() const { return size_mode_; }
    int factor() const { return factor_; }
    int width() const { return width_; }
    int height() const { return height_; }
    plat::Colour background() const { return background_; }

private:
    // The view's client size, at least a pixel each way.
    plat::Size client_size() const;
    bool write_bitmap(bool jpeg);

    CQuarvelView& view_;
    plat::Colour background_ = plat::rgb(255, 255, 255);
    std::filesystem::path path_;
    int file_type_ = kNone;
    double x_factor_ = 1.0;
    double y_factor_ = 1.0;
    int size_mode_ = kSizeByFactor;
    int factor_ = 1;
    int width_ = 640;
    int height_ = 480;
};
