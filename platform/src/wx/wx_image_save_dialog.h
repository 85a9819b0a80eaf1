#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "plat/image_save_dialog.h"

// The image save dialog of the toolkit: its file chooser with the size
// panel below. No wx header here: the display tests include it.
namespace plat::wx {

// One for the process; wx must be running when it shows a dialog.
ImageSaveDialogHandler* wx_image_save_dialog_handler();

// For display tests: what the user does to the next image save dialog once
// it is on screen, through its widgets and their events.
class WxImageSaveDialogUser {
public:
    virtual ~WxImageSaveDialogUser() = default;
    // The factor list's entry chosen (0 for "1"); false without the list.
    virtual bool choose_factor(int selection) = 0;
    // A radio button clicked; false when there is none or it is disabled.
    virtual bool click(int id) = 0;
    // An edit's new text, then the focus leaves it.
    virtual bool type(int id, const std::string& text) = 0;
    virtual bool enabled(int id) const = 0;
    virtual std::string widget_text(int id) const = 0;
    // What the file part shows: its wildcard (as wx takes it) and filter.
    virtual std::string wildcard() const = 0;
    virtual int filter_index() const = 0;  // 0-based, as wx counts
    // The file to save, as typed into the chooser.
    virtual void set_file(const std::filesystem::path& path) = 0;
};
// Answers true to save (OK), false to cancel.
using WxImageSaveDialogScript = std::function<bool(WxImageSaveDialogUser&)>;
void set_wx_image_save_dialog_script(WxImageSaveDialogScript script);

}  // namespace plat::wx
