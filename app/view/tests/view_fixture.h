#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "app/tests/program_fixture.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/ruler.h"
#include "plat/command.h"
#include "platform/testing/recording_dc.h"

// The program as main() composes it, with one new model window.
class ModelViewFixture : public ProgramFixture {
protected:
    explicit ModelViewFixture(const std::string& name) : ProgramFixture(name) {
        app = new_program_app();
        app->set_model_factories([this] { return std::make_unique<CQuarvelDoc>(app->doc_services(), app.get()); },
                                 [this] { return std::make_unique<CQuarvelView>(app.get()); });
        EXPECT_TRUE(app->InitInstance());
        // The ruler's band aside, one unit is 1.25 pixels across the view.
        doc().GetRuler()->set_visible(false);
        paint();
    }
    ~ModelViewFixture() override {
        for (plat::Document* d : app->model_template()->GetDocuments()) d->SetModifiedFlag(false);
        app->ExitInstance();
    }

    CQuarvelDoc& doc() const { return dynamic_cast<CQuarvelDoc&>(*app->model_template()->GetDocuments().at(0)); }
    CQuarvelView& view() const { return *dynamic_cast<CQuarvelView*>(doc().GetViews().at(0)); }
    CChildFrame& window() const { return *dynamic_cast<CChildFrame*>(view().GetParentFrame()); }
    CMainFrame& frame() const { return *dynamic_cast<CMainFrame*>(app->main_window()); }
    GKT_EntityManager& manager() const { return doc().get_entity_manager(); }
    GKT_ViewMapper& mapper() const { return *view().get_mapper(); }

    bool enabled(unsigned command) { return state(command).enabled(); }
    void run(unsigned command) { plat::execute_command(view(), command); }
    // The command's state as its menu item would show it.
    plat::CmdUI state(unsigned command) {
        plat::CmdUI ui(command);
        plat::route_update(view(), ui);
        return ui;
    }
    // The running mode's prompt without its options; empty when the mode
    // gives none.
    std::string mode_prompt() {
        GKT_Event event(kModePrompt, 0);
        return view().DispatchModeEvent(event) ? event.get_prompt_text() : std::string();
    }
    // The undo list's entries, and the newest one's name.
    int steps() const { return doc().get_undo_manager().entry_count(); }
    std::string last_step() const { return steps() ? doc().get_undo_manager().entry(steps() - 1).action_name : ""; }

    // The user's input through the view and the main frame: the mouse at a
    // device point, Enter with the command line's text, Escape.
    void mouse(plat::MouseInput::Kind kind, plat::Point point, unsigned flags) {
        view().on_mouse({kind, point, flags});
    }
    void click_at(plat::Point point) {
        mouse(plat::MouseInput::Kind::left_down, point, plat::MK_LBUTTON);
        mouse(plat::MouseInput::Kind::left_up, point, 0);
    }
    // A rubber band from the first corner to the second, through the middle.
    void drag_between(plat::Point a, plat::Point b) {
        using Kind = plat::MouseInput::Kind;
        mouse(Kind::left_down, a, plat::MK_LBUTTON);
        mouse(Kind::move, {(a.x + b.x) / 2, (a.y + b.y) / 2}, plat::MK_LBUTTON);
        mouse(Kind::move, b, plat::MK_LBUTTON);
        mouse(Kind::left_up, b, 0);
    }
    void enter(const std::string& text = std::string()) {
        frame().SetCommandText(text);
        frame().OnFinishOperation();
    }
    void escape() { frame().OnCancelOperation(); }
    // The texts of the message boxes shown, in order.
    std::vector<std::string> boxes_shown() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        return texts;
    }

    void paint() {
        const plat::Rect client = view().GetClientRect();
        RecordingDc dc({client.width(), client.height()});
        view().OnDraw(dc);
    }

    std::unique_ptr<CQuarvelApp> app;
};
