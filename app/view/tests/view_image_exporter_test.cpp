// Copy and Export Image File of the model view: the size arithmetic, the
// dialog's answers, the remembered choices, the files written and what a
// failed export leaves.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "app/view/view_image_exporter.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "plat/image.h"
#include "plat/image_save_dialog.h"
#include "plat/picture_loader.h"
#include "plat/registry_store.h"
#include "platform/testing/image_save_dialog_script.h"
#include "platform/testing/recording_clipboard.h"
#include "plat/system_clipboard.h"

namespace {

namespace fs = std::filesystem;
using Script = plat::fake::ImageSaveDialogScript;
using D = plat::QXImageSaveDialog;
using E = CViewImageExporter;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
std::int32_t i32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::int32_t(std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
                        (std::uint32_t(b[at + 3]) << 24));
}

class ViewImageExporterTest : public ModelViewFixture {
protected:
    ViewImageExporterTest() : ModelViewFixture("image_export") {
        mapper().set_world_origin(kX0 - 50, kY0 + 100);
        mapper().set_world_size(200.0, 144.0);
        CPointList box;
        for (const DPoint& p : std::vector<DPoint>{{0, 0}, {100, 0}, {100, 60}, {0, 60}})
            box.append({kX0 + p.x, kY0 + p.y});
        Add<CBound_External>(manager(), box);
        doc().GetChangeFlags().Clear();
        doc().GetChangeFlags().MarkGeometryEdited();
        EXPECT_TRUE(doc().CommitEdit("Add box"));
    }
    plat::Size client() const { return {view().GetClientRect().width(), view().GetClientRect().height()}; }
    void set_setting(const char* name, const std::string& text) {
        ASSERT_TRUE(store.create_key(plat::HKEY_CURRENT_USER, E::kSettingsKey));
        ASSERT_TRUE(store.set_value(plat::HKEY_CURRENT_USER, E::kSettingsKey, name, plat::REG_SZ, text));
    }
    std::string setting(const char* name) const {
        plat::RegistryValue value;
        return store.get_value(plat::HKEY_CURRENT_USER, E::kSettingsKey, name, value) ? value.data : "missing";
    }
    // The dialog's answer: the panel's acts, then the file in a filter.
    void answer(std::function<void(D&)> acts, const fs::path& path, int filter) {
        script.answer([acts = std::move(acts), path, filter](D& d) {
            acts(d);
            Script::choose(d, path, filter);
            return true;
        });
    }

    Script script;
};

TEST(ViewImageExporterSize, TruncatedClientSizeTimesTheFactors) {
    struct Case {
        plat::Size client;
        double x, y;
        plat::Size out;
    };
    const Case cases[] = {
        {{800, 600}, 2.0, 2.0, {1600, 1200}},
        {{640, 480}, (1280 + 0.5) / 640, (960 + 0.5) / 480, {1280, 960}},
        {{333, 217}, (1000 + 0.5) / 333, (999 + 0.5) / 217, {1000, 999}},
        {{800, 600}, 1.0, 1.0, {800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out.cx) + " x " + std::to_string(c.out.cy));
        EXPECT_EQ(E::OutputSize(c.client, c.x, c.y), c.out);
    }
}

// What the dialog answers becomes the file type, the path and the factors;
// metafiles keep the window's size, bitmaps take the one chosen.
TEST_F(ViewImageExporterTest, TheDialogsAnswerGivesTheTypeThePathAndTheFactors) {
    const plat::Size c = client();
    const fs::path dir = folder.path();
    struct Case {
        const char* name;
        std::function<void(D&)> acts;
        fs::path chosen;
        int filter;
        int type;
        fs::path written;
        plat::Size size;
        int factor;
    };
    const auto factor_two = [](D& d) { d.OnFactorChosen(1); };
    const auto pixels = [](D& d) {
        d.OnPixelSizeClicked();
        d.SetEditText(D::IDC_WIDTH, "1280");
        d.SetEditText(D::IDC_HEIGHT, "960");
        d.OnControlLeft();
    };
    const auto nothing = [](D&) {};
    const Case cases[] = {
        {"factor 2, JPEG", factor_two, dir / "a.jpg", 1, E::kJpeg, dir / "a.jpg", {2 * c.cx, 2 * c.cy}, 2},
        {"pixel size, BMP", pixels, dir / "b.bmp", 2, E::kBitmap, dir / "b.bmp", {1280, 960}, 1},
        {"upper-case extension", factor_two, dir / "c.JPG", 2, E::kJpeg, dir / "c.JPG", {2 * c.cx, 2 * c.cy}, 2},
        {"no extension: the filter's", nothing, dir / "d", 2, E::kBitmap, dir / "d.bmp", c, 1},
        {"another extension: the filter's added", nothing, dir / "e.png", 1, E::kJpeg, dir / "e.png.jpg", c, 1},
        {"metafile at the window's size", factor_two, dir / "f.emf", 3, E::kEnhMetafile, dir / "f.emf", c, 1},
        {"Windows metafile", pixels, dir / "g", 4, E::kWinMetafile, dir / "g.wmf", c, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        E exporter(view());
        answer(k.acts, k.chosen, k.filter);
        ASSERT_EQ(exporter.AskFile(), k.type);
        EXPECT_EQ(exporter.file_type(), k.type);
        EXPECT_EQ(exporter.path(), k.written);
        EXPECT_EQ(E::OutputSize(c, exporter.x_factor(), exporter.y_factor()), k.size);
        EXPECT_EQ(exporter.width(), k.size.cx) << "the size remembered";
        EXPECT_EQ(exporter.factor(), k.factor);
    }
    E exporter(view());
    EXPECT_EQ(exporter.AskFile(), E::kNone) << "cancelled";
    // The dialog opens on the window's size, the stored factor and the last type's filter.
    ASSERT_FALSE(script.shown().empty());
    const Script::Shown& first = script.shown().front();
    EXPECT_EQ(first.base_width, c.cx);
    EXPECT_EQ(first.base_height, c.cy);
    EXPECT_EQ(first.request.filter, E::kFilter);
    EXPECT_EQ(first.request.default_extension, "jpg");
    EXPECT_EQ(first.request.flags, unsigned(plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY |
                                            plat::OFN_PATHMUSTEXIST));
}

TEST_F(ViewImageExporterTest, RememberedChoicesAreReadOnlyWhenTheyMakeSense) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> values;
        int mode, factor, width, height, type;
    };
    const Case cases[] = {
        {"none", {}, 0, 1, 640, 480, 0},
        {"all good", {{"itype", "1"}, {"ifactor", "3"}, {"iwidth", "1024"}, {"iheight", "768"}, {"filetype", "2"}},
         1, 3, 1024, 768, 2},
        {"text, negative, too large",
         {{"itype", "abc"}, {"ifactor", "-5"}, {"iwidth", "99999999999"}, {"iheight", "9"}, {"filetype", "5"}},
         0, 1, 640, 480, 0},
        {"beyond the caps", {{"iwidth", "30001"}, {"iheight", "30000"}, {"ifactor", "7"}}, 0, 1, 640, 30000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.delete_key(plat::HKEY_CURRENT_USER, E::kSettingsKey);
        for (const auto& [name, text] : c.values) set_setting(name, text);
        E exporter(view());
        exporter.ReadSettings(store);
        EXPECT_EQ(exporter.size_mode(), c.mode);
        EXPECT_EQ(exporter.factor(), c.factor);
        EXPECT_EQ(exporter.width(), c.width);
        EXPECT_EQ(exporter.height(), c.height);
        EXPECT_EQ(exporter.file_type(), c.type);
    }
}

// Export Image File at factor 2: the view drawn at twice its size, the
// choices remembered, the mapper's view as it was.
TEST_F(ViewImageExporterTest, ExportDrawsTheViewAtTheChosenSizeAndRestoresTheView) {
    const plat::Size c = client();
    const DPoint origin = mapper().get_world_origin(), size = mapper().get_world_size();
    const plat::Size device = mapper().get_device_size();
    const fs::path jpeg = folder / "twice.jpg";
    answer([](D& d) { d.OnFactorChosen(1); }, jpeg, 1);
    run(QV_CMD_EXPORT_IMAGE);
    EXPECT_TRUE(boxes_shown().empty());
    std::string error;
    const std::optional<plat::Picture> picture = plat::load_picture(jpeg, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 2 * c.cx);
    EXPECT_EQ(picture->height(), 2 * c.cy);
    EXPECT_EQ(mapper().get_world_origin().x, origin.x);
    EXPECT_EQ(mapper().get_world_size().y, size.y);
    EXPECT_EQ(mapper().get_device_size(), device);
    EXPECT_FALSE(view().IsExportDrawing());
    for (const auto& [name, text] : std::vector<std::pair<const char*, std::string>>{
             {"itype", "0"}, {"ifactor", "2"}, {"iwidth", std::to_string(2 * c.cx)}, {"filetype", "1"}})
        EXPECT_EQ(setting(name), text) << name;
    // The model's box is drawn where the window shows it, at twice the scale.
    const plat::Point corner = mapper().world_to_device({kX0 + 100, kY0 + 30});
    int dark = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const plat::Colour p = picture->image().pixel(2 * corner.x - 1, 2 * corner.y + dy);
        dark += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 600;
    }
    EXPECT_GT(dark, 0) << "the right side of the box";

    // The next export opens on the remembered factor; a pixel size gives a
    // bitmap of exactly that size.
    const fs::path bmp = folder / "exact.bmp";
    answer(
        [](D& d) {
            d.OnPixelSizeClicked();
            d.SetEditText(D::IDC_WIDTH, "1280");
            d.SetEditText(D::IDC_HEIGHT, "960");
            d.OnControlLeft();
        },
        bmp, 2);
    run(QV_CMD_EXPORT_IMAGE);
    EXPECT_EQ(script.shown().back().factor, 2);
    EXPECT_EQ(script.shown().back().request.filter_index, 1);
    const std::optional<plat::Image> bitmap = plat::load_bitmap_file(bmp, &error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(bitmap->width(), 1280);
    EXPECT_EQ(bitmap->height(), 960);
}

TEST_F(ViewImageExporterTest, MetafilesAreFramedByTheWindow) {
    const plat::Size c = client();
    const fs::path emf = folder / "view.emf", wmf = folder / "view.wmf";
    answer([](D& d) { d.OnFactorChosen(2); }, emf, 3);
    run(QV_CMD_EXPORT_IMAGE);
    answer([](D&) {}, wmf, 4);
    run(QV_CMD_EXPORT_IMAGE);
    EXPECT_TRUE(boxes_shown().empty());
    const std::vector<std::uint8_t> e = read_file(emf);
    ASSERT_GT(e.size(), 88u);
    EXPECT_EQ(i32(e, 0), 1) << "an EMF header";
    // The frame in 0.01 mm of the window's pixels at 96 per inch.
    EXPECT_EQ(i32(e, 32), int(std::lround(c.cx * 2540.0 / 96)));
    EXPECT_EQ(i32(e, 36), int(std::lround(c.cy * 2540.0 / 96)));
    const std::vector<std::uint8_t> w = read_file(wmf);
    ASSERT_GT(w.size(), 40u);
    EXPECT_EQ(std::uint32_t(i32(w, 0)), 0x9AC6CDD7u);
    EXPECT_EQ(w[10] | (w[11] << 8), c.cx);
    EXPECT_EQ(w[12] | (w[13] << 8), c.cy);
    EXPECT_GT(w.size(), 400u) << "the boundary's records";
}

// A failed export says why, and an old file stays as it was.
TEST_F(ViewImageExporterTest, AFailedExportSaysWhyAndKeepsTheOldFile) {
    const fs::path old = folder / "old.jpg";
    std::ofstream(old) << "old";
    fs::create_symlink("/dev/full", folder / "full.bmp");
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* name;
        std::function<void(D&)> acts;
        fs::path path;
        int filter;
        std::string message;  // its start
        bool root_writes = false;
    };
    const auto unwritten = [](const fs::path& path) {
        return "Could not write the image file:\n\n" + path.string() + "\n\n";
    };
    const auto huge = [](D& d) {
        d.OnPixelSizeClicked();
        d.SetEditText(D::IDC_WIDTH, "100000");
        d.SetEditText(D::IDC_HEIGHT, "100000");
        d.OnControlLeft();
    };
    const Case cases[] = {
        {"a missing folder", [](D&) {}, folder / "missing" / "x.jpg", 1,
         unwritten(folder / "missing" / "x.jpg") + "Cannot open " + (folder / "missing" / "x.jpg").string() +
             ": No such file or directory"},
        {"a read-only folder", [](D&) {}, folder / "locked" / "x.bmp", 2,
         unwritten(folder / "locked" / "x.bmp") + "Cannot open " + (folder / "locked" / "x.bmp").string() +
             ": Permission denied",
         true},
        // A name with the export's extension for the device that is always full.
        {"a device", [](D&) {}, folder / "full.bmp", 2,
         unwritten(folder / "full.bmp") + "Cannot open " + (folder / "full.bmp").string() +
             ": it is not a regular file"},
        {"beyond the caps", huge, old, 1,
         "An image of 100000 x 100000 pixels cannot be exported: at most 30000 pixels a side and 120,000,000 "
         "pixels in all."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.root_writes && ::geteuid() == 0) continue;
        boxes.clear();
        answer(c.acts, c.path, c.filter);
        run(QV_CMD_EXPORT_IMAGE);
        ASSERT_EQ(boxes_shown().size(), 1u);
        EXPECT_EQ(boxes_shown()[0].substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(read_file(old), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(folder / "missing"));
    fs::permissions(folder / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

TEST_F(ViewImageExporterTest, CopyPutsTheViewOnTheClipboardAtItsSize) {
    plat::RecordingClipboard clipboard;
    plat::Clipboard* previous = plat::set_system_clipboard(&clipboard);
    doc().mode = int(InteractiveMode::DeleteBoundaries);
    ASSERT_TRUE(enabled(QV_CMD_EDIT_COPY));
    run(QV_CMD_EDIT_COPY);
    EXPECT_EQ(doc().mode, 0) << "the running operation ends first";
    const plat::RecordingClipboard::Item* item = clipboard.content();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->format, plat::kClipboardPng);
    EXPECT_EQ(item->image.width(), client().cx);
    EXPECT_EQ(item->image.height(), client().cy);
    EXPECT_TRUE(boxes_shown().empty());
    clipboard.set_failing(true);
    run(QV_CMD_EDIT_COPY);
    EXPECT_EQ(boxes_shown(), std::vector<std::string>{"The view could not be copied to the clipboard."});
    plat::set_system_clipboard(previous);
}

}  // namespace
