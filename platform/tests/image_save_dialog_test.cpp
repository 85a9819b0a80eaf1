#include "plat/image_save_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/image_save_dialog_script.h"
#include "platform/testing/message_box_recorder.h"

namespace plat {
namespace {

using D = QXImageSaveDialog;
constexpr const char kFilter[] = "JPEG (*.jpg)|*.jpg|Windows Bitmap (*.bmp)|*.bmp||";

D make() { return D(false, "jpg", "", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, kFilter); }

struct Size4 {
    bool differs;
    int mode, factor, width, height;
    friend bool operator==(const Size4&, const Size4&) = default;
};
Size4 size_of(const D& d) {
    Size4 s{false, -1, -1, -1, -1};
    s.differs = d.GetImageSize(s.mode, s.factor, s.width, s.height);
    return s;
}

TEST(ImageSaveDialog, TheSizeDiffersFromTheWindowOnlyWhenTheUserChoseAnother) {
    struct Case {
        const char* name;
        void (*act)(D&);
        Size4 expected;
    };
    const Case cases[] = {
        {"factor 1", [](D& d) { d.SetEnlargement(1, 640, 480); }, {false, -1, -1, -1, -1}},
        {"factor 2", [](D& d) { d.SetEnlargement(2, 640, 480); }, {true, 0, 2, 1280, 960}},
        {"factor 3 chosen in the list",
         [](D& d) {
             d.SetEnlargement(1, 640, 480);
             d.OnFactorChosen(2);
         },
         {true, 0, 3, 1920, 1440}},
        {"factor 1 chosen after 2",
         [](D& d) {
             d.SetEnlargement(2, 640, 480);
             d.OnFactorChosen(0);
         },
         {false, -1, -1, -1, -1}},
        {"the window's size in pixels", [](D& d) { d.SetPixelSize(640, 480, 640, 480); }, {false, -1, -1, -1, -1}},
        {"another size in pixels", [](D& d) { d.SetPixelSize(640, 480, 1280, 960); }, {true, 1, 1, 1280, 960}},
        {"pixel size typed",
         [](D& d) {
             d.SetEnlargement(1, 800, 600);
             d.OnPixelSizeClicked();
             d.SetEditText(D::IDC_WIDTH, " 1000 ");
             d.SetEditText(D::IDC_HEIGHT, "750");
             d.OnControlLeft();
         },
         {true, 1, 1, 1000, 750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D d = make();
        c.act(d);
        EXPECT_EQ(size_of(d), c.expected);
    }
}

TEST(ImageSaveDialog, ThePanelEnablesTheControlsOfItsModeAndRefusesSmallSizes) {
    fake::MessageBoxRecorder boxes;
    D d = make();
    d.SetEnlargement(2, 640, 480);
    d.OnInitPanel();
    EXPECT_EQ(d.controls(), (D::Controls{0, 1, "1280", "960"}));
    EXPECT_EQ(D::factor_texts(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_TRUE(d.factor_list_enabled());
    EXPECT_FALSE(d.size_edits_enabled());

    d.OnPixelSizeClicked();
    EXPECT_FALSE(d.factor_list_enabled());
    EXPECT_TRUE(d.size_edits_enabled());
    struct Case {
        const char* text;
        const char* message;  // null: taken
    };
    const Case cases[] = {
        {"9", "Please enter an integer between 10 and 2147483647."},
        {"-20", "Please enter a positive integer."},
        {"12a", "Please enter a positive integer."},
        {"99999999999", "Please enter a positive integer."},
        {"10", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.clear();
        d.SetEditText(D::IDC_WIDTH, c.text);
        EXPECT_EQ(d.OnControlLeft(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
            EXPECT_EQ(d.width(), 1280) << "a refused width keeps the last one taken";
        } else {
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(d.width(), 10);
        }
    }
}

TEST(ImageSaveDialog, ShowsThroughTheInstalledHandlerOnly) {
    D d = make();
    d.set_filter_index(2);
    EXPECT_EQ(d.DoModal(), IDCANCEL) << "no handler";
    fake::ImageSaveDialogScript script;
    EXPECT_EQ(d.DoModal(), IDCANCEL) << "a dialog without a script is cancelled";
    script.answer([](D& dialog) {
        dialog.OnFactorChosen(3);
        fake::ImageSaveDialogScript::choose(dialog, "/tmp/view.BMP");
        return true;
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.GetPathName(), "/tmp/view.BMP");
    EXPECT_EQ(d.GetFileExt(), "BMP");
    EXPECT_EQ(d.filter_index(), 2);
    EXPECT_EQ(size_of(d), (Size4{true, 0, 4, 2560, 1920}));
    ASSERT_EQ(script.shown().size(), 2u);
    const FileDialogRequest& request = script.shown()[1].request;
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.default_extension, "jpg");
    EXPECT_EQ(request.filter, kFilter);
    EXPECT_EQ(request.filter_index, 2);
    EXPECT_EQ(request.flags, unsigned(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    EXPECT_EQ(D::panel_template().id, D::IDD);
    for (const int id : {D::IDC_ENLARGEMENT, D::IDC_PIXEL_SIZE, D::IDC_FACTOR, D::IDC_WIDTH, D::IDC_HEIGHT})
        EXPECT_NE(D::panel_template().find(id), nullptr) << id;
    EXPECT_EQ(D::panel_template().find(D::IDC_ENLARGEMENT)->text, "Enlargement Factor");
}

}  // namespace
}  // namespace plat
