#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "program/compose.h"
#include "app/quarvel_doc.h"
#include "app/tests/program_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/registry.h"
#include "model/objects/loads/bolt.h"
#include "plat/docview.h"

// A bolt from a to b with its stages, added to the manager.
inline CSupport_Bolts& AddBolt(GKT_EntityManager& manager, const DPoint& a, const DPoint& b, int install,
                               int remove) {
    auto bolt = std::make_unique<CSupport_Bolts>();
    for (const DPoint& p : {a, b}) {
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        bolt->append_vertex(v);
    }
    bolt->SetInstallStage(install);
    bolt->SetRemoveStage(remove);
    CSupport_Bolts* added = bolt.get();
    manager.add_entity(bolt.release(), false);
    return *added;
}

// The program started as main() starts it, with the model's document in
// its template: the document the start made is the model under test.
class ModelDocFixture : public ProgramFixture {
protected:
    explicit ModelDocFixture(const std::string& name) : ProgramFixture(name) {
        app = std::make_unique<CQuarvelApp>(&store);
        app->set_instance_folder(folder / "run");
        app->set_data_folder(folder / "data", false);
        app->set_update_check_switched_off(true);
        app->set_command_line({});
    }
    ~ModelDocFixture() override {
        if (started) {
            if (CQuarvelDoc* d = documents() > 0 ? &doc() : nullptr) d->SetModifiedFlag(false);
            app->ExitInstance();
        }
    }

    void start() {
        ComposeQuarvel(*app);
        ASSERT_TRUE(app->InitInstance());
        started = true;
        ASSERT_EQ(documents(), 1);
        ASSERT_NE(dynamic_cast<CQuarvelDoc*>(app->model_template()->GetDocuments().at(0)), nullptr);
    }

    int documents() const { return int(app->model_template()->GetDocuments().size()); }
    CQuarvelDoc& doc() const { return dynamic_cast<CQuarvelDoc&>(*app->model_template()->GetDocuments().at(0)); }
    GKT_EntityManager& manager() const { return doc().get_entity_manager(); }
    CMainFrame& frame() const { return dynamic_cast<CMainFrame&>(*app->main_window()); }

    // The texts of the message boxes shown since the last call.
    std::vector<std::string> box_texts() {
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        boxes.clear();
        return texts;
    }
    // The document's entities of one type code.
    template <class Entity>
    std::vector<Entity*> all(CQuarvelDoc& d, int type) const {
        std::vector<Entity*> found;
        for (CEntity* e : d.get_entity_manager().entities())
            if (e->get_type_code() == type)
                if (auto* x = dynamic_cast<Entity*>(e)) found.push_back(x);
        return found;
    }

    // A value under one of the program's registry keys, written before start.
    GKT_Registry key(int which) {
        GKT_Registry registry(store);
        registry.open_key(app->get_registry_key(which), true, plat::KEY_ALL_ACCESS);
        return registry;
    }

    std::unique_ptr<CQuarvelApp> app;
    bool started = false;
};
