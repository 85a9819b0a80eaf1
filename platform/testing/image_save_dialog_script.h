#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "plat/image_save_dialog.h"

namespace plat::fake {

// Answers the image save dialogs from a queue of scripts while it lives and
// records what each dialog showed. A script plays the user: it works the
// panel through the dialog's operations, chooses a file (choose) and
// answers true for OK. A dialog without a queued script is cancelled.
class ImageSaveDialogScript : public ImageSaveDialogHandler {
public:
    using Script = std::function<bool(QXImageSaveDialog&)>;
    // What a dialog showed when it opened.
    struct Shown {
        FileDialogRequest request;
        int mode = 0, factor = 0, width = 0, height = 0, base_width = 0, base_height = 0;
        QXImageSaveDialog::Controls controls;
    };

    ImageSaveDialogScript();
    ~ImageSaveDialogScript() override;
    ImageSaveDialogScript(const ImageSaveDialogScript&) = delete;
    ImageSaveDialogScript& operator=(const ImageSaveDialogScript&) = delete;

    void answer(Script script) { scripts_.push_back(std::move(script)); }
    // The next dialog: the file chosen in its filter (1-based) and OK.
    void answer_file(std::filesystem::path path, int filter_index);
    // The file chosen in the dialog's own filter, or in another.
    static void choose(QXImageSaveDialog& dialog, std::filesystem::path path, int filter_index = 0);

    const std::vector<Shown>& shown() const { return shown_; }
    std::size_t pending() const { return scripts_.size(); }

    int run(QXImageSaveDialog& dialog) override;

private:
    std::deque<Script> scripts_;
    std::vector<Shown> shown_;
    ImageSaveDialogHandler* previous_ = nullptr;
};

}  // namespace plat::fake
