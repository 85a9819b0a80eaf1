// The image save dialog on the toolkit: the file chooser with the size
// panel below it. The panel shows the dialog's size, enables the controls
// of its mode, refuses a width below 10 when the edit is left, and what the
// user chose there and in the chooser comes back.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "plat/image_save_dialog.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_image_save_dialog.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using plat::fake::check;
using D = plat::QXImageSaveDialog;

int run(const std::filesystem::path& folder) {
    plat::ImageSaveDialogHandler* previous = plat::set_image_save_dialog_handler(plat::wx::wx_image_save_dialog_handler());
    plat::fake::MessageBoxRecorder boxes;

    D dialog(false, "jpg", "", plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY | plat::OFN_PATHMUSTEXIST,
             "JPEG (*.jpg)|*.jpg|Windows Bitmap (*.bmp)|*.bmp||");
    dialog.set_filter_index(2);
    dialog.SetEnlargement(2, 640, 480);
    bool played = false;
    plat::wx::set_wx_image_save_dialog_script([&](plat::wx::WxImageSaveDialogUser& user) {
        played = true;
        check(user.wildcard() == "JPEG (*.jpg)|*.jpg|Windows Bitmap (*.bmp)|*.bmp", "the filters reach the chooser");
        check(user.filter_index() == 1, "which opens at the filter of the last type");
        check(user.widget_text(D::IDC_FACTOR) == "2", "the panel shows the factor");
        check(user.widget_text(D::IDC_WIDTH) == "1280" && user.widget_text(D::IDC_HEIGHT) == "960",
              "and the size it gives");
        check(user.enabled(D::IDC_FACTOR) && !user.enabled(D::IDC_WIDTH) && !user.enabled(D::IDC_HEIGHT),
              "the factor list is enabled in factor mode, the edits are not");
        check(user.choose_factor(2), "a factor is chosen in the list");
        check(user.widget_text(D::IDC_WIDTH) == "1920", "and the width follows it");
        check(user.click(D::IDC_PIXEL_SIZE), "Pixel Size is clicked");
        check(!user.enabled(D::IDC_FACTOR) && user.enabled(D::IDC_WIDTH) && user.enabled(D::IDC_HEIGHT),
              "the edits are enabled in pixel mode, the list is not");
        user.type(D::IDC_WIDTH, "9");
        check(boxes.boxes().size() == 1 &&
                  boxes.boxes()[0].text == "Please enter an integer between 10 and 2147483647.",
              "a width of 9 is refused when the edit is left");
        user.type(D::IDC_WIDTH, "1000");
        user.type(D::IDC_HEIGHT, "750");
        user.set_file(folder / "plan.bmp");
        return true;
    });
    const int answer = dialog.DoModal();
    check(played, "the dialog showed");
    check(answer == plat::IDOK, "Save answers OK");
    check(dialog.GetPathName() == folder / "plan.bmp", "with the file typed");
    int mode = 0, factor = 0, width = 0, height = 0;
    check(dialog.GetImageSize(mode, factor, width, height) && mode == 1 && width == 1000 && height == 750,
          "and the pixel size typed");

    plat::wx::set_wx_image_save_dialog_script([](plat::wx::WxImageSaveDialogUser&) { return false; });
    check(dialog.DoModal() == plat::IDCANCEL && dialog.GetPathName().empty(), "Cancel answers nothing");
    plat::set_image_save_dialog_handler(previous);
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A hung display must not hang the suite.
    alarm(60);
    char pattern[] = "/tmp/image-save-dialog-display-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::filesystem::path folder(pattern);
    const int code = plat::run_with_wx_dialogs(argc, argv, [&folder] { return run(folder); });
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (code == 0) std::printf("image save dialog display: all passed\n");
    return code;
}
