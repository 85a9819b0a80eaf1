#include "platform/testing/image_save_dialog_script.h"

namespace plat::fake {

ImageSaveDialogScript::ImageSaveDialogScript() : previous_(set_image_save_dialog_handler(this)) {}

ImageSaveDialogScript::~ImageSaveDialogScript() { set_image_save_dialog_handler(previous_); }

void ImageSaveDialogScript::answer_file(std::filesystem::path path, int filter_index) {
    answer([path = std::move(path), filter_index](QXImageSaveDialog& dialog) {
        choose(dialog, path, filter_index);
        return true;
    });
}

void ImageSaveDialogScript::choose(QXImageSaveDialog& dialog, std::filesystem::path path, int filter_index) {
    dialog.set_result(std::move(path), filter_index > 0 ? filter_index : dialog.filter_index());
}

int ImageSaveDialogScript::run(QXImageSaveDialog& dialog) {
    dialog.OnInitPanel();
    shown_.push_back({dialog.file_request(), dialog.mode(), dialog.factor(), dialog.width(), dialog.height(),
                      dialog.base_width(), dialog.base_height(), dialog.controls()});
    if (scripts_.empty()) return IDCANCEL;
    const Script script = std::move(scripts_.front());
    scripts_.pop_front();
    return script(dialog) ? IDOK : IDCANCEL;
}

}  // namespace plat::fake
