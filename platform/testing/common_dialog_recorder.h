#pragma once

#include <deque>
#include <filesystem>
#include <vector>

#include "plat/common_dialogs.h"

namespace plat::fake {

// Answers the common dialogs from a script while it lives and records what
// was asked. A dialog without a queued answer is cancelled.
class CommonDialogRecorder : public CommonDialogHandler {
public:
    CommonDialogRecorder();
    ~CommonDialogRecorder() override;
    CommonDialogRecorder(const CommonDialogRecorder&) = delete;
    CommonDialogRecorder& operator=(const CommonDialogRecorder&) = delete;

    // The next file dialog chooses these paths (none: cancels).
    void answer_files(std::vector<std::filesystem::path> paths, int filter_index = 1);
    void cancel_next_file() { answer_files({}); }
    void answer_folder(std::filesystem::path folder);
    void answer_font(FontDialogResult font) { font_answers_.push_back(std::move(font)); }

    const std::vector<FileDialogRequest>& file_requests() const { return file_requests_; }
    const std::vector<FolderDialogRequest>& folder_requests() const { return folder_requests_; }
    const std::vector<FontDialogRequest>& font_requests() const { return font_requests_; }

    FileDialogResult file_dialog(const FileDialogRequest& request) override;
    FolderDialogResult folder_dialog(const FolderDialogRequest& request) override;
    FontDialogResult font_dialog(const FontDialogRequest& request) override;

private:
    std::deque<FileDialogResult> file_answers_;
    std::deque<FolderDialogResult> folder_answers_;
    std::vector<FileDialogRequest> file_requests_;
    std::vector<FolderDialogRequest> folder_requests_;
    std::deque<FontDialogResult> font_answers_;
    std::vector<FontDialogRequest> font_requests_;
    CommonDialogHandler* previous_ = nullptr;
};

}  // namespace plat::fake
