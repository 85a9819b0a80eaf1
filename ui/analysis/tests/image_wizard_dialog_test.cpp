#include "ui/analysis/image_wizard_dialog.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/image_button.h"
#include "model/objects/tools/image_tool.h"
#include "plat/image_export.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "platform/testing/temp_folder.h"
#include "ui/analysis/analysis_resources.h"

namespace {

namespace fs = std::filesystem;
using Wizard = CImageWizardDialog;
using plat::fake::CommonDialogRecorder;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

constexpr plat::Colour kPaper = plat::rgb(250, 244, 232);
constexpr plat::Colour kInk = plat::rgb(20, 30, 90);

// A plan of width by height: pale paper with a dark left quarter.
plat::Image plan(int width, int height) {
    plat::Image image(width, height, kPaper);
    image.fill_rect({0, 0, width / 4, height}, kInk);
    return image;
}

void write_picture(const fs::path& path, const plat::Image& image, bool jpeg) {
    std::optional<plat::PackedDib> dib = plat::DdbToDib(image, plat::BI_RGB);
    ASSERT_TRUE(dib);
    std::string error;
    ASSERT_TRUE(jpeg ? plat::WriteDibToJpeg(*dib, 95, path, &error) : plat::WriteDibToBmpFile(path, *dib, &error))
        << error;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A BITMAPFILEHEADER and BITMAPINFOHEADER of 24 bits claiming the size, no pixels.
std::string bmp_header(std::int32_t width, std::int32_t height) {
    std::string b = "BM";
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(54 + 16, 4), put(0, 4), put(54, 4);
    put(40, 4), put(std::uint32_t(width), 4), put(std::uint32_t(height), 4), put(1, 2), put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    return b + std::string(16, '\0');
}

// The preview's picture: fitted, centred, each pixel the mean of those it
// covers, so that a plan's one-pixel line stays as grey.
TEST(ScalePictureToFit, FitsCentresAndAverages) {
    plat::Image halves(8, 4, plat::rgb(255, 255, 255));
    halves.fill_rect({0, 0, 4, 4}, plat::rgb(0, 0, 0));
    plat::Image line(10, 10, plat::rgb(255, 255, 255));
    line.fill_rect({0, 4, 10, 5}, plat::rgb(0, 0, 0));
    struct Case {
        const char* name;
        const plat::Image* picture;
        plat::Size box;
        plat::Size size;
        plat::Point offset;
        std::vector<std::pair<plat::Point, plat::Colour>> pixels;
    };
    const plat::Colour black = plat::rgb(0, 0, 0), white = plat::rgb(255, 255, 255), grey = plat::rgb(127, 127, 127);
    const Case cases[] = {
        {"wide into a square", &halves, {4, 4}, {4, 2}, {0, 1}, {{{0, 0}, black}, {{1, 1}, black}, {{2, 0}, white}}},
        {"a line halved", &line, {5, 5}, {5, 5}, {0, 0}, {{{2, 2}, grey}, {{2, 0}, white}, {{2, 4}, white}}},
        {"enlarged", &halves, {16, 16}, {16, 8}, {0, 4}, {{{7, 7}, black}, {{8, 0}, white}}},
        {"tall box", &halves, {2, 9}, {2, 1}, {0, 4}, {{{0, 0}, black}, {{1, 0}, white}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Point offset{-1, -1};
        const plat::Image out = ScalePictureToFit(*c.picture, c.box, offset);
        EXPECT_EQ(out.width(), c.size.cx);
        EXPECT_EQ(out.height(), c.size.cy);
        EXPECT_EQ(offset, c.offset);
        for (const auto& [at, colour] : c.pixels) EXPECT_EQ(out.pixel(at.x, at.y), colour) << at.x << "," << at.y;
    }
    plat::Point offset;
    EXPECT_TRUE(ScalePictureToFit(halves, {0, 5}, offset).empty());
    EXPECT_TRUE(ScalePictureToFit(plat::Image(), {5, 5}, offset).empty());
}

const std::array<std::string, 6> kTexts = {"Select Image File", "Pick a file.",   "Scale Image",
                                           "Pick two points.",  "Image Drawing Options", "Choose."};

class ImageWizardTest : public ::testing::Test {
protected:
    ImageWizardTest() {
        RegisterAnalysisResources(resources);
        write_picture(folder / "plan.bmp", plan(640, 480), false);
        write_picture(folder / "Plan.bmp", plan(320, 240), false);
        write_picture(folder / "site.JPG", plan(300, 600), true);
        image.SetBitmap(std::make_unique<plat::Image>(plan(200, 100)));
        image.SetFirstPoint(500000.0, 4500100.0);
        image.SetSecondPoint(500200.0, 4500000.0);
        image.SetAboveGeometry(false);
        image.SetAlpha(true);
        image.SetTransparent(false);
        image.SetTransparentColor(plat::rgb(255, 255, 255));
    }

    // The wizard over the test's image, recording what it asks of the view.
    std::unique_ptr<Wizard> make(int start_page = 1, bool single = false, std::string path = {}) {
        auto w = std::make_unique<Wizard>(&resources);
        w->SetPageTexts(kTexts);
        w->m_start_page = start_page;
        w->m_single_page = single;
        w->m_image = &image;
        w->m_file_path = std::move(path);
        w->m_fit_to_view = [this](CMeasure_Image& placed) {
            ++fits;
            placed.SetFirstPoint(0, 480);
            placed.SetSecondPoint(640, 0);
            return true;
        };
        w->m_set_materials_fill = [this](bool fill) { fills.push_back(fill); };
        return w;
    }
    // Types the path into the file edit and leaves it.
    static void type_path(DialogDriver& d, const fs::path& path) {
        EXPECT_TRUE(d.type(Wizard::IDC_FILE, path.string()));
        EXPECT_TRUE(d.focus(Wizard::IDC_BROWSE));
    }
    static bool shown(DialogDriver& d, int id) { return d.item(id) && d.item(id)->IsWindowVisible(); }
    static bool enabled(DialogDriver& d, int id) { return d.item(id) && d.item(id)->IsWindowEnabled(); }
    std::string last_box() const { return boxes.boxes().empty() ? std::string() : boxes.boxes().back().text; }

    plat::ResourceChain resources;
    TempFolder folder{"image_wizard"};
    CMeasure_Image image;
    MessageBoxRecorder boxes;
    CommonDialogRecorder files;
    int fits = 0;
    std::vector<bool> fills;
};

// Each opener's page: Image Properties is page 3 alone with Finish and no
// Back; a wizard-started scaling comes back to page 3 with Back; its Escape
// to page 2. Only the page's controls show, each page at the same place,
// under its banner.
TEST_F(ImageWizardTest, OpensOnTheOpenersPageWithItsBanner) {
    struct Case {
        const char* name;
        int start;
        bool single;
        bool back;
        const char* forward;
    };
    const Case cases[] = {
        {"Import Image Wizard", 1, false, false, "&Next >>"},
        {"back from the scaling's Escape", 2, false, true, "&Next >>"},
        {"back from a scaling", 3, false, true, "&Finish"},
        {"Image Properties", 3, true, false, "&Finish"},
    };
    const int first_of_page[] = {Wizard::IDC_FILE_LABEL, Wizard::IDC_SCALE, Wizard::IDC_ABOVE};
    const unsigned bitmaps[] = {Wizard::IDB_PAGE1, Wizard::IDB_PAGE2, Wizard::IDB_PAGE3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = make(c.start, c.single);
        ScriptedDialogRunner runner;
        runner.expect(Wizard::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Import Image Wizard");
            EXPECT_EQ(w->page(), c.start);
            EXPECT_EQ(enabled(d, Wizard::IDC_BACK), c.back);
            EXPECT_EQ(d.dialog().GetDlgItemText(Wizard::IDC_NEXT), c.forward);
            for (int p = 1; p <= 3; ++p) EXPECT_EQ(shown(d, first_of_page[p - 1]), p == c.start) << p;
            for (const int hidden : {Wizard::IDC_ANCHOR, Wizard::IDC_END, Wizard::IDC_PAGE1, Wizard::IDC_PAGE2,
                                     Wizard::IDC_PAGE3})
                EXPECT_FALSE(shown(d, hidden)) << hidden;
            EXPECT_EQ(w->banner().bitmap_id(), bitmaps[c.start - 1]);
            EXPECT_NE(w->banner().bitmap(), nullptr);
            EXPECT_EQ(w->banner().title(), kTexts[std::size_t(2 * (c.start - 1))]);
            EXPECT_EQ(w->banner().subtitle(), kTexts[std::size_t(2 * (c.start - 1) + 1)]);
            // The banner runs across the dialog, which ends at its marker.
            EXPECT_EQ(d.item(Wizard::IDC_BANNER)->rect().left, 0);
            EXPECT_EQ(d.item(Wizard::IDC_BANNER)->rect().width(), d.dialog().client_size().cx);
            const plat::Rect end = d.item(Wizard::IDC_END)->rect();
            EXPECT_EQ(d.dialog().client_size(), (plat::Size{end.right, end.bottom}));
            // The shown page's marker sits on the anchor.
            const int markers[] = {Wizard::IDC_PAGE1, Wizard::IDC_PAGE2, Wizard::IDC_PAGE3};
            EXPECT_EQ(d.item(markers[c.start - 1])->rect().left, d.item(Wizard::IDC_ANCHOR)->rect().left);
            EXPECT_EQ(d.item(markers[c.start - 1])->rect().top, d.item(Wizard::IDC_ANCHOR)->rect().top);
            // The program's image buttons, the colour picker its own.
            EXPECT_NE(dynamic_cast<CImageButton*>(d.item(Wizard::IDC_NEXT)->subclass()), nullptr);
            EXPECT_NE(dynamic_cast<CImageButton*>(d.item(Wizard::IDC_BROWSE)->subclass()), nullptr);
            EXPECT_EQ(d.item(Wizard::IDC_COLOUR)->subclass(), &w->colour_picker());
            EXPECT_EQ(w->colour_picker().GetDefaultText(), "Automatic");
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(w->DoModal(), plat::IDCANCEL);
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
}

// Next and Back walk the pages; Finish (and Enter) closes with OK; the
// Scale Image button closes with its own answer. Each step forward and the
// button apply the page's choices to the image.
TEST_F(ImageWizardTest, WalksThePagesAndClosesByFinishOrScaleImage) {
    write_picture(folder / "a.bmp", plan(40, 30), false);
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> steps;
        int result;
    };
    const Case cases[] = {
        {"Next, Next, Finish",
         [](DialogDriver& d) {
             d.click(Wizard::IDC_NEXT);
             d.click(Wizard::IDC_NEXT);
             EXPECT_EQ(d.dialog().GetDlgItemText(Wizard::IDC_NEXT), "&Finish");
             d.enter();
         },
         plat::IDOK},
        {"Next, Back, Next, Scale Image",
         [](DialogDriver& d) {
             d.enter();
             d.click(Wizard::IDC_BACK);
             EXPECT_FALSE(d.item(Wizard::IDC_BACK)->IsWindowEnabled());
             d.click(Wizard::IDC_NEXT);
             d.click(Wizard::IDC_SCALE);
         },
         Wizard::IDC_SCALE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fills.clear();
        auto w = make(1, false, (folder / "a.bmp").string());
        ScriptedDialogRunner runner;
        runner.expect(Wizard::IDD, [&](DialogDriver& d) { c.steps(d); });
        EXPECT_EQ(w->DoModal(), c.result);
        EXPECT_FALSE(fills.empty());
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// Page 1 goes on only with a picture: it names what is wrong, stays, and
// leaves the image as it was; Cancel afterwards gives back the image.
TEST_F(ImageWizardTest, PageOneRefusesAPathWithoutAPicture) {
    write_bytes(folder / "empty.bmp", "");
    std::string jpeg;
    {
        write_picture(folder / "whole.jpg", plan(64, 48), true);
        std::ifstream in(folder / "whole.jpg", std::ios::binary);
        jpeg.assign(std::istreambuf_iterator<char>(in), {});
    }
    write_bytes(folder / "truncated.jpg", jpeg.substr(0, jpeg.size() / 3));
    write_bytes(folder / "notes.jpg", "These are notes, not pixels.\n");
    // A GIF header, its screen, and the trailer at once.
    write_bytes(folder / "blank.gif", std::string("GIF89a\x10\x00\x10\x00\x00\x00\x00\x3B", 14));
    write_bytes(folder / "header.bmp", "BM not a header");
    write_bytes(folder / "huge.bmp", bmp_header(40000, 40000));
    fs::create_directory(folder / "folder.bmp");
    {
        std::ofstream(folder / "giant.bmp") << "BM";
        fs::resize_file(folder / "giant.bmp", (std::uintmax_t(1) << 30) + 1);
    }
    struct Case {
        const char* name;
        fs::path path;
        const char* message;  // its beginning
    };
    const Case cases[] = {
        {"no path", "", "Please use \"Browse\" button to pick a file"},
        {"a missing file", folder / "missing.bmp", "File does not exist"},
        {"an empty file", folder / "empty.bmp", "Unable to load picture file\n"},
        {"a truncated JPEG", folder / "truncated.jpg", "Unable to load picture file\n"},
        {"a text named .jpg", folder / "notes.jpg", "Unable to load picture file\n"},
        {"a GIF without an image", folder / "blank.gif", "Unable to load picture file\n"},
        {"a BMP with a bad header", folder / "header.bmp", "Unable to load picture file\n"},
        {"40,000 by 40,000 pixels", folder / "huge.bmp", "Unable to load picture file\n"},
        {"a file above 1 GiB", folder / "giant.bmp", "Unable to load picture file\n"},
        {"a folder", folder / "folder.bmp", "Unable to load picture file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const plat::Image* bitmap = image.GetBitmap();
        auto w = make();
        ScriptedDialogRunner runner;
        runner.expect(Wizard::IDD, [&](DialogDriver& d) {
            type_path(d, c.path);
            EXPECT_FALSE(w->preview().loaded());
            d.click(Wizard::IDC_NEXT);
            EXPECT_EQ(w->page(), 1);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(last_box().rfind(c.message, 0), 0u) << last_box();
            EXPECT_EQ(d.dialog().GetFocus()->GetDlgCtrlID(), Wizard::IDC_FILE);
            EXPECT_EQ(image.GetBitmap(), bitmap);
            EXPECT_EQ(d.dialog().GetDlgItemText(Wizard::IDC_WIDTH), "200");
            d.escape();
        });
        EXPECT_EQ(w->DoModal(), plat::IDCANCEL);
        EXPECT_EQ(image.GetBitmap(), bitmap);
        EXPECT_EQ(image.GetFirstPoint().x, 500000.0);
        EXPECT_EQ(fits, 0);
    }
}

// A picture loaded from the edit or from Browse: the preview fits the static
// with the picture's aspect, centred; the size shows; the image takes the
// picture, its automatic transparent colour, and its place in the view.
// A path that differs only in case is another file and is loaded.
TEST_F(ImageWizardTest, LoadsThePictureOfATypedOrBrowsedPath) {
    struct Case {
        const char* name;
        std::string start;  // the opener's path
        fs::path path;
        bool browse;
        const char* width;
        const char* height;
        int loads;
    };
    const Case cases[] = {
        {"typed", "", folder / "plan.bmp", false, "640", "480", 1},
        {"browsed, an upper-case JPEG", "", folder / "site.JPG", true, "300", "600", 1},
        {"the same path again", (folder / "Plan.bmp").string(), folder / "Plan.bmp", false, "320", "240", 0},
        {"the path in another case", (folder / "Plan.bmp").string(), folder / "plan.bmp", false, "640", "480", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fits = 0;
        image.SetBitmap(std::make_unique<plat::Image>(plan(200, 100)));
        image.SetTransparentColor(plat::rgb(255, 255, 255));
        if (!c.start.empty()) ASSERT_TRUE(image.LoadImageFile(true, c.start));
        if (c.browse) files.answer_files({c.path});
        auto w = make(1, false, c.start);
        const std::size_t asked = files.file_requests().size();
        ScriptedDialogRunner runner;
        runner.expect(Wizard::IDD, [&](DialogDriver& d) {
            if (c.browse)
                d.click(Wizard::IDC_BROWSE);
            else
                type_path(d, c.path);
            EXPECT_EQ(d.dialog().GetDlgItemText(Wizard::IDC_FILE), c.path.string());
            EXPECT_EQ(d.dialog().GetDlgItemText(Wizard::IDC_WIDTH), c.width);
            EXPECT_EQ(d.dialog().GetDlgItemText(Wizard::IDC_HEIGHT), c.height);
            ASSERT_TRUE(w->preview().loaded());
            // Fitted: one side fills the static, the other keeps the aspect; centred.
            const plat::Rect box = d.item(Wizard::IDC_PREVIEW)->rect();
            const plat::Image& shown = w->preview().shown();
            const double aspect = std::stod(c.width) / std::stod(c.height);
            EXPECT_TRUE(shown.width() == box.width() || shown.height() == box.height());
            EXPECT_NEAR(double(shown.width()) / shown.height(), aspect, 0.02);
            EXPECT_NEAR(w->preview().offset().x, (box.width() - shown.width()) / 2, 1);
            EXPECT_NEAR(w->preview().offset().y, (box.height() - shown.height()) / 2, 1);
            d.click(Wizard::IDC_NEXT);
            EXPECT_EQ(w->page(), 2);
            d.click(Wizard::IDC_SCALE);
        });
        EXPECT_EQ(w->DoModal(), Wizard::IDC_SCALE);
        EXPECT_EQ(w->m_file_path, c.path.string());
        EXPECT_EQ(fits, c.loads);
        EXPECT_EQ(image.GetBitmapSize().cx, std::stoi(c.width));
        // JPEG turns the paper's colour a shade off; the bitmap keeps it.
        if (c.loads && !c.browse) EXPECT_EQ(image.GetTransparentColor(), image.GetDominantLightColour());
        if (c.browse) {
            ASSERT_EQ(files.file_requests().size(), asked + 1);
            EXPECT_EQ(files.file_requests().back().filter, Wizard::kFilter);
        }
        EXPECT_TRUE(boxes.boxes().empty()) << last_box();
    }
}

// Page 3: Behind greys the transparency choices and offers the fill box;
// Above the reverse. Every click goes to the image and the view's fill at
// once: the materials are filled while the image is above them, and behind
// them exactly while the box is not ticked.
TEST_F(ImageWizardTest, TheDrawingOptionsApplyAtEachClick) {
    struct Step {
        int click;
        bool above, alpha, transparent;
        bool fill;  // the view's material fill afterwards
    };
    const Step steps[] = {
        {Wizard::IDC_FILL_OFF, false, true, false, false},
        {Wizard::IDC_ABOVE, true, true, false, true},
        {Wizard::IDC_NONE, true, false, false, true},
        {Wizard::IDC_TRANSPARENT, true, false, true, true},
        {Wizard::IDC_BEHIND, false, false, true, false},
        {Wizard::IDC_FILL_OFF, false, false, true, true},
    };
    auto w = make(3, true);
    ScriptedDialogRunner runner;
    runner.expect(Wizard::IDD, [&](DialogDriver& d) {
        // The model's image starts behind, with pseudo transparency.
        EXPECT_TRUE(d.dialog().IsDlgButtonChecked(Wizard::IDC_BEHIND));
        EXPECT_TRUE(d.dialog().IsDlgButtonChecked(Wizard::IDC_PSEUDO));
        for (const Step& s : steps) {
            SCOPED_TRACE(s.click);
            fills.clear();
            EXPECT_TRUE(d.click(s.click));
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Wizard::IDC_ABOVE) != 0, s.above);
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Wizard::IDC_BEHIND) != 0, !s.above);
            for (const int id : {Wizard::IDC_PSEUDO, Wizard::IDC_TRANSPARENT, Wizard::IDC_NONE, Wizard::IDC_COLOUR})
                EXPECT_EQ(enabled(d, id), s.above) << id;
            EXPECT_EQ(enabled(d, Wizard::IDC_FILL_OFF), !s.above);
            EXPECT_EQ(image.IsAboveGeometry(), s.above);
            EXPECT_EQ(image.GetAlpha(), s.alpha);
            EXPECT_EQ(image.GetTransparent(), s.transparent);
            EXPECT_EQ(fills, std::vector<bool>{s.fill});
        }
        d.click(Wizard::IDC_NEXT);
    });
    EXPECT_EQ(w->DoModal(), plat::IDOK);
    EXPECT_FALSE(w->m_turn_off_materials_fill);
}

// The colour picker offers the image's automatic transparent colour first,
// as "Automatic"; a chosen colour goes to the image at once.
TEST_F(ImageWizardTest, TheTransparentColourComesFromThePicker) {
    ASSERT_TRUE(image.LoadImageFile(true, (folder / "plan.bmp").string()));
    image.SetAboveGeometry(true);
    image.SetAlpha(false);
    image.SetTransparent(true);
    image.SetTransparentColor(plat::rgb(0, 0, 0));
    auto w = make(3, true);
    ScriptedDialogRunner runner;
    runner.expect(Wizard::IDD, [&](DialogDriver& d) {
        EXPECT_TRUE(d.dialog().IsDlgButtonChecked(Wizard::IDC_TRANSPARENT));
        EXPECT_EQ(w->colour_picker().GetColour(), plat::rgb(0, 0, 0));
        EXPECT_EQ(w->colour_picker().GetDefaultColour(), kPaper);
        fills.clear();
        d.click(Wizard::IDC_COLOUR);
        EXPECT_EQ(image.GetTransparentColor(), kPaper);
        EXPECT_EQ(fills.size(), 1u);
        d.click(plat::IDCANCEL);
    });
    runner.expect(CColourPaletteDialog::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(CColourPaletteDialog::IDC_DEFAULT), "Automatic");
        d.click(CColourPaletteDialog::IDC_DEFAULT);
    });
    EXPECT_EQ(w->DoModal(), plat::IDCANCEL);
    EXPECT_EQ(runner.pending_scripts(), 0u);
    // Cancel puts the colour back.
    EXPECT_EQ(image.GetTransparentColor(), plat::rgb(0, 0, 0));
}

// Cancel, however reached, brings back the image as it was when the wizard
// opened: its bitmap (the very one), its place, how it was drawn, the path
// and the fill choice; the view's fill follows.
TEST_F(ImageWizardTest, CancelPutsEverythingBack) {
    const std::string before_path = (folder / "Plan.bmp").string();
    ASSERT_TRUE(image.LoadImageFile(true, before_path));
    image.SetFirstPoint(512345.678, 4500000.25);
    image.SetSecondPoint(512745.678, 4499700.25);
    const plat::Image* bitmap = image.GetBitmap();
    const std::function<void(DialogDriver&)> closes[] = {
        [](DialogDriver& d) { d.click(plat::IDCANCEL); },
        [](DialogDriver& d) { d.escape(); },
        [](DialogDriver& d) { d.close(); },
    };
    for (const auto& close : closes) {
        fills.clear();
        auto w = make(1, false, before_path);
        w->m_turn_off_materials_fill = true;
        ScriptedDialogRunner runner;
        runner.expect(Wizard::IDD, [&](DialogDriver& d) {
            type_path(d, folder / "plan.bmp");
            EXPECT_EQ(image.GetBitmapSize().cx, 640);
            EXPECT_EQ(image.GetFirstPoint().x, 0.0);
            d.click(Wizard::IDC_NEXT);
            d.click(Wizard::IDC_NEXT);
            d.click(Wizard::IDC_ABOVE);
            d.click(Wizard::IDC_NONE);
            close(d);
        });
        EXPECT_EQ(w->DoModal(), plat::IDCANCEL);
        EXPECT_EQ(image.GetBitmap(), bitmap);
        EXPECT_EQ(image.GetFirstPoint().x, 512345.678);
        EXPECT_EQ(image.GetFirstPoint().y, 4500000.25);
        EXPECT_EQ(image.GetSecondPoint().x, 512745.678);
        EXPECT_EQ(image.GetSecondPoint().y, 4499700.25);
        EXPECT_FALSE(image.IsAboveGeometry());
        EXPECT_TRUE(image.GetAlpha());
        EXPECT_EQ(w->m_file_path, before_path);
        EXPECT_TRUE(w->m_turn_off_materials_fill);
        ASSERT_FALSE(fills.empty());
        EXPECT_FALSE(fills.back());
    }
}

// Opened on a path whose file is there but with no bitmap in the image yet,
// the wizard loads it at once; the opener gets the path and the fill choice
// only from Finish or Scale Image.
TEST_F(ImageWizardTest, RunsAsTheViewOpensIt) {
    image.FreeBitmap();
    for (const int answer : {int(plat::IDOK), int(Wizard::IDC_SCALE), int(plat::IDCANCEL)}) {
        SCOPED_TRACE(answer);
        image.FreeBitmap();
        CAnalysisDialogs::ImageWizard request;
        request.page_texts = kTexts;
        request.image = &image;
        request.image_path = (folder / "plan.bmp").string();
        request.fit_to_view = [this](CMeasure_Image&) { return ++fits, true; };
        request.set_materials_fill = [this](bool fill) { fills.push_back(fill); };
        ScriptedDialogRunner runner;
        runner.expect(Wizard::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(image.GetBitmapSize().cx, 640);
            EXPECT_EQ(d.dialog().GetDlgItemText(Wizard::IDC_WIDTH), "640");
            type_path(d, folder / "Plan.bmp");
            d.click(Wizard::IDC_NEXT);
            d.click(Wizard::IDC_NEXT);
            d.click(Wizard::IDC_FILL_OFF);
            if (answer == plat::IDOK) d.click(Wizard::IDC_NEXT);
            if (answer == Wizard::IDC_SCALE) {
                d.click(Wizard::IDC_BACK);
                d.click(Wizard::IDC_SCALE);
            }
            if (answer == plat::IDCANCEL) d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(RunImageWizardDialog(request, &resources, nullptr), answer);
        const bool kept = answer != plat::IDCANCEL;
        EXPECT_EQ(request.image_path, (folder / (kept ? "Plan.bmp" : "plan.bmp")).string());
        EXPECT_EQ(request.turn_off_materials_fill, kept);
        // Cancel takes back even the picture loaded on opening.
        EXPECT_EQ(image.GetBitmap() != nullptr, kept);
    }
}

}  // namespace
