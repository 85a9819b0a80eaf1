#include "wx_image_save_dialog.h"

#include <wx/wx.h>
#include <wx/filedlg.h>

#include <map>
#include <vector>

#include "wx_common_dialogs.h"
#include "wx_session_end.h"

namespace plat::wx {
namespace {

wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

WxImageSaveDialogScript& pending_script() {
    static WxImageSaveDialogScript script;
    return script;
}

// The dialog whose panel the file chooser makes next (one at a time).
QXImageSaveDialog*& panel_model() {
    static QXImageSaveDialog* model = nullptr;
    return model;
}

// The size panel: the template's controls as the toolkit's widgets, each
// telling the dialog what the user did and showing what it holds.
class SizePanel : public wxPanel {
public:
    SizePanel(wxWindow* parent, QXImageSaveDialog& model) : wxPanel(parent, wxID_ANY), model_(model) {
        const DialogTemplate& t = QXImageSaveDialog::panel_template();
        for (const ControlTemplate& c : t.controls) {
            if (!(c.style & WS_VISIBLE)) continue;
            const wxPoint pos = ConvertDialogToPixels(wxPoint(c.rect.left, c.rect.top));
            const wxSize size = ConvertDialogToPixels(wxSize(c.rect.width(), c.rect.height()));
            wxWindow* w = nullptr;
            switch (c.kind) {
                case ControlKind::group_box: w = new wxStaticBox(this, wxID_ANY, wx_text(c.text), pos, size); break;
                case ControlKind::radio: {
                    auto* radio = new wxRadioButton(this, wxID_ANY, wx_text(c.text), pos, wxDefaultSize,
                                                    (c.style & WS_GROUP) ? wxRB_GROUP : 0);
                    radio->Bind(wxEVT_RADIOBUTTON, [this, id = c.id](wxCommandEvent&) { on_radio(id); });
                    w = radio;
                    break;
                }
                case ControlKind::combo_box: {
                    wxArrayString items;
                    for (const std::string& s : QXImageSaveDialog::factor_texts()) items.Add(wx_text(s));
                    auto* list = new wxChoice(this, wxID_ANY, pos, wxDefaultSize, items);
                    list->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { on_factor(e.GetSelection()); });
                    list->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
                        e.Skip();
                        on_left(0);
                    });
                    w = list;
                    break;
                }
                case ControlKind::edit: {
                    auto* text = new wxTextCtrl(this, wxID_ANY, wxString(), pos, wxSize(size.x, -1));
                    text->Bind(wxEVT_TEXT, [this, id = c.id, text](wxCommandEvent&) {
                        if (!showing_) model_.SetEditText(id, utf8(text->GetValue()));
                    });
                    text->Bind(wxEVT_KILL_FOCUS, [this, id = c.id](wxFocusEvent& e) {
                        e.Skip();
                        on_left(id);
                    });
                    w = text;
                    break;
                }
                default: w = new wxStaticText(this, wxID_ANY, wx_text(c.text), pos); break;
            }
            widgets_[c.id] = w;
        }
        const wxSize whole = ConvertDialogToPixels(wxSize(t.size.cx, t.size.cy));
        SetMinSize(whole);
        SetSize(whole);
        model_.OnInitPanel();
        show();
    }

    wxWindow* widget(int id) const {
        const auto it = widgets_.find(id);
        return it == widgets_.end() ? nullptr : it->second;
    }

    // What the user typed last goes to the dialog before it closes.
    void take_edits() {
        for (const int id : {int(QXImageSaveDialog::IDC_WIDTH), int(QXImageSaveDialog::IDC_HEIGHT)})
            if (auto* text = dynamic_cast<wxTextCtrl*>(widget(id))) model_.SetEditText(id, utf8(text->GetValue()));
        model_.UpdateData(true);
    }

    void on_radio(int id) {
        if (id == QXImageSaveDialog::IDC_PIXEL_SIZE)
            model_.OnPixelSizeClicked();
        else
            model_.OnEnlargementClicked();
        show();
    }
    void on_factor(int selection) {
        model_.OnFactorChosen(selection);
        show();
    }

private:
    // The focus leaves a control: a refused edit takes it back.
    void on_left(int id) {
        if (showing_ || checking_) return;
        checking_ = true;
        const bool ok = model_.OnControlLeft();
        checking_ = false;
        if (!ok && id != 0)
            if (wxWindow* w = widget(id)) CallAfter([w] { w->SetFocus(); });
        if (ok) show();
    }

    void show() {
        showing_ = true;
        const QXImageSaveDialog::Controls& c = model_.controls();
        if (auto* r = dynamic_cast<wxRadioButton*>(widget(QXImageSaveDialog::IDC_ENLARGEMENT)))
            r->SetValue(c.radio == QXImageSaveDialog::kModeEnlargement);
        if (auto* r = dynamic_cast<wxRadioButton*>(widget(QXImageSaveDialog::IDC_PIXEL_SIZE)))
            r->SetValue(c.radio == QXImageSaveDialog::kModePixelSize);
        if (auto* list = dynamic_cast<wxChoice*>(widget(QXImageSaveDialog::IDC_FACTOR))) {
            list->SetSelection(c.factor_selection);
            list->Enable(model_.factor_list_enabled());
        }
        const std::pair<int, const std::string*> edits[] = {{QXImageSaveDialog::IDC_WIDTH, &c.width_text},
                                                             {QXImageSaveDialog::IDC_HEIGHT, &c.height_text}};
        for (const auto& [id, text] : edits)
            if (auto* edit = dynamic_cast<wxTextCtrl*>(widget(id))) {
                if (utf8(edit->GetValue()) != *text) edit->ChangeValue(wx_text(*text));
                edit->Enable(model_.size_edits_enabled());
            }
        for (const int id : {int(QXImageSaveDialog::IDC_WIDTH_LABEL), int(QXImageSaveDialog::IDC_HEIGHT_LABEL)})
            if (wxWindow* label = widget(id)) label->Enable(model_.size_edits_enabled());
        showing_ = false;
    }

    QXImageSaveDialog& model_;
    std::map<int, wxWindow*> widgets_;
    bool showing_ = false;
    bool checking_ = false;
};

wxWindow* make_panel(wxWindow* parent) {
    QXImageSaveDialog* model = panel_model();
    return model ? new SizePanel(parent, *model) : new wxPanel(parent);
}

class User : public WxImageSaveDialogUser {
public:
    User(wxFileDialog& dialog, SizePanel* panel) : dialog_(dialog), panel_(panel) {}
    bool choose_factor(int selection) override {
        auto* list = panel_ ? dynamic_cast<wxChoice*>(panel_->widget(QXImageSaveDialog::IDC_FACTOR)) : nullptr;
        if (!list || !list->IsEnabled() || selection < 0 || selection >= int(list->GetCount())) return false;
        list->SetSelection(selection);
        wxCommandEvent e(wxEVT_CHOICE, list->GetId());
        e.SetEventObject(list);
        e.SetInt(selection);
        list->ProcessWindowEvent(e);
        return true;
    }
    bool click(int id) override {
        auto* radio = panel_ ? dynamic_cast<wxRadioButton*>(panel_->widget(id)) : nullptr;
        if (!radio || !radio->IsEnabled()) return false;
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
        e.SetEventObject(radio);
        e.SetInt(1);
        radio->ProcessWindowEvent(e);
        return true;
    }
    bool type(int id, const std::string& text) override {
        auto* edit = panel_ ? dynamic_cast<wxTextCtrl*>(panel_->widget(id)) : nullptr;
        if (!edit || !edit->IsEnabled()) return false;
        edit->SetValue(wx_text(text));
        wxFocusEvent left(wxEVT_KILL_FOCUS, edit->GetId());
        left.SetEventObject(edit);
        edit->ProcessWindowEvent(left);
        return true;
    }
    bool enabled(int id) const override {
        wxWindow* w = panel_ ? panel_->widget(id) : nullptr;
        return w && w->IsEnabled();
    }
    std::string widget_text(int id) const override {
        wxWindow* w = panel_ ? panel_->widget(id) : nullptr;
        if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) return utf8(edit->GetValue());
        if (auto* list = dynamic_cast<wxChoice*>(w)) return utf8(list->GetStringSelection());
        return w ? utf8(w->GetLabel()) : std::string();
    }
    std::string wildcard() const override { return utf8(dialog_.GetWildcard()); }
    int filter_index() const override { return dialog_.GetFilterIndex(); }
    // GTK would move the chooser to another folder in the background, after
    // the dialog has gone: the name goes into the chooser, and the path
    // typed is taken as the answer.
    void set_file(const std::filesystem::path& path) override {
        dialog_.SetFilename(wx_text(path.filename().string()));
        typed_ = path;
    }
    const std::filesystem::path& typed() const { return typed_; }

private:
    wxFileDialog& dialog_;
    SizePanel* panel_;
    std::filesystem::path typed_;
};

class WxImageSaveDialogs : public ImageSaveDialogHandler {
public:
    int run(QXImageSaveDialog& model) override {
        if (session_ending()) return IDCANCEL;
        const FileDialogRequest request = model.file_request();
        long style = request.save ? wxFD_SAVE : wxFD_OPEN;
        if (request.save && (request.flags & OFN_OVERWRITEPROMPT)) style |= wxFD_OVERWRITE_PROMPT;
        if (!request.save && (request.flags & OFN_FILEMUSTEXIST)) style |= wxFD_FILE_MUST_EXIST;
        wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        wxFileDialog dialog(parent, request.save ? "Save As" : "Open", wxString(), wx_text(request.file_name),
                            wx_text(wx_wildcard(request.filter)), style);
        if (request.filter_index > 0) dialog.SetFilterIndex(request.filter_index - 1);
        panel_model() = &model;
        dialog.SetExtraControlCreator(make_panel);

        WxImageSaveDialogScript script = std::move(pending_script());
        pending_script() = nullptr;
        std::filesystem::path typed;
        if (script && wxTheApp)
            wxTheApp->CallAfter([&dialog, &typed, script] {
                User user(dialog, dynamic_cast<SizePanel*>(dialog.GetExtraControl()));
                const bool ok = script(user);
                typed = user.typed();
                dialog.EndModal(ok ? wxID_OK : wxID_CANCEL);
            });
        const int shown = dialog.ShowModal();
        panel_model() = nullptr;
        if (shown != wxID_OK) return IDCANCEL;
        if (auto* panel = dynamic_cast<SizePanel*>(dialog.GetExtraControl())) panel->take_edits();
        const std::string path = typed.empty() ? utf8(dialog.GetPath()) : typed.string();
        if (path.empty()) return IDCANCEL;
        model.set_result(path, dialog.GetFilterIndex() + 1);
        return IDOK;
    }
};

}  // namespace

void set_wx_image_save_dialog_script(WxImageSaveDialogScript script) { pending_script() = std::move(script); }

ImageSaveDialogHandler* wx_image_save_dialog_handler() {
    static WxImageSaveDialogs handler;
    return &handler;
}

}  // namespace plat::wx
