#pragma once

// What the property dialogs' display tests share: a model far from the
// origin, made and saved first, then opened from the command line by a
// scripted program that plays the dialogs on it.
#include <filesystem>
#include <string>
#include <vector>

#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "platform/testing/display_checks.h"
#include "ui/properties/staged_factors_dialog.h"

namespace property_display {

inline constexpr double kX0 = 500000.0, kY0 = 4500000.0;
// A point of the model, given from its corner far from the origin.
inline DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// The scripted program on the model file of the command line.
class PropertyDialogApp : public shell_script::RecordedApp {
public:
    PropertyDialogApp(const plat::RegistryStore* store, const std::filesystem::path& scratch,
                      const std::filesystem::path& model_file)
        : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

protected:
    // The opened model's view and document; false, every window closed,
    // when it did not show.
    bool open_model() {
        view_ = wait_for_new_view(nullptr);
        doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
        plat::fake::check(doc_ != nullptr, "the model opened from the command line shows");
        if (!doc_) close_all();
        return doc_ != nullptr;
    }
    // The model's 100 by 60 m with a margin around it.
    void show_model() { shell_script::show_world(*view_, kX0 - 10, kY0 + 75, 120, 90); }

    std::vector<std::string> undo_names() const { return shell_script::undo_names(*doc_); }
    // Ctrl+Z in the model window.
    void undo_by_keys() {
        view_->SetFocus();
        plat::wx::pump_pending();
        plat::wx::press_key('Z', plat::AccelEntry::FCONTROL);
    }
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }

    // An edit retyped by keys: a click in it, End, erase Backspaces, the text.
    static void retype_by_keys(plat::WxDialogUser& user, int id, int erase, const std::string& text) {
        shell_script::click_widget(user, id);
        plat::wx::press_key(plat::VK_END);
        for (int i = 0; i < erase; ++i) plat::wx::press_key(plat::VK_BACK);
        plat::wx::type_text(text);
        plat::wx::wait_for_frames();
    }
    // In a staged factors dialog: Add Stage (added: its check), the factor
    // typed right cells to the right of the new row's stage cell, which has
    // the focus, Return, OK.
    static void add_stage_with_factor(plat::WxDialogUser& staged, const char* added, int right,
                                      const std::string& factor) {
        plat::fake::check(staged.click(CStagedFactorsDialog::IDC_ADD), added);
        plat::wx::wait_for_frames();
        for (int i = 0; i < right; ++i) plat::wx::press_key(plat::VK_RIGHT);
        plat::wx::type_text(factor);
        plat::wx::press_key(plat::VK_RETURN);
        plat::wx::wait_for_frames();
        staged.click(plat::IDOK);
    }

    GKT_ViewCAD* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

}  // namespace property_display
