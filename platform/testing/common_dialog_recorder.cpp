#include "platform/testing/common_dialog_recorder.h"

#include <utility>

namespace plat::fake {

CommonDialogRecorder::CommonDialogRecorder() { previous_ = set_common_dialog_handler(this); }

CommonDialogRecorder::~CommonDialogRecorder() { set_common_dialog_handler(previous_); }

void CommonDialogRecorder::answer_files(std::vector<std::filesystem::path> paths, int filter_index) {
    FileDialogResult result;
    result.ok = !paths.empty();
    result.paths = std::move(paths);
    result.filter_index = filter_index;
    file_answers_.push_back(std::move(result));
}

void CommonDialogRecorder::answer_folder(std::filesystem::path folder) {
    folder_answers_.push_back({!folder.empty(), std::move(folder)});
}

FileDialogResult CommonDialogRecorder::file_dialog(const FileDialogRequest& request) {
    file_requests_.push_back(request);
    if (file_answers_.empty()) return {};
    FileDialogResult result = std::move(file_answers_.front());
    file_answers_.pop_front();
    return result;
}

FolderDialogResult CommonDialogRecorder::folder_dialog(const FolderDialogRequest& request) {
    folder_requests_.push_back(request);
    if (folder_answers_.empty()) return {};
    FolderDialogResult result = std::move(folder_answers_.front());
    folder_answers_.pop_front();
    return result;
}

FontDialogResult CommonDialogRecorder::font_dialog(const FontDialogRequest& request) {
    font_requests_.push_back(request);
    if (font_answers_.empty()) return {};
    FontDialogResult result = std::move(font_answers_.front());
    font_answers_.pop_front();
    return result;
}

}  // namespace plat::fake
