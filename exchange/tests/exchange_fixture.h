/*
 * Sets up a model document in a view window and runs DXF imports into it from text held in memory.
 * A test either fills the document with build_model() or add(), or passes DXF text to
 * import_text(), then looks at the result through of_type(), count() and vertices(). All of them
 * work on the one document and entity manager of the fixture, so entities from successive calls
 * add up within a test.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/view/tests/view_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "exchange/dxf/model_dxf_exchange.h"
#include "exchange/tests/dxf_text.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

// Point lists equal point for point, to the bit.
inline bool SamePoints(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    // The sizes are compared first, so the loop never reads past the end of b. There is no
    // tolerance: a difference in the last digit makes the lists unequal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// Every kind chosen.
inline CDxfKinds AllDxfKinds() {
    // A kind flag added to CDxfKinds has to be set here too, or imports with the default argument
    // will not ask for it.
    CDxfKinds kinds;
    kinds.excavations = kinds.external = kinds.materials = kinds.stages = kinds.joints =
        kinds.structural_interfaces = kinds.bolts = kinds.piezometric_lines = true;
    return kinds;
}

// A model window of the program, with the exchange driven directly.
class ExchangeFixture : public ModelViewFixture {
protected:
    explicit ExchangeFixture(const std::string& name) : ModelViewFixture(name) {}

    bool import_text(const std::string& text, const CDxfKinds& kinds = AllDxfKinds(), bool single_kind = false,
                     int install_stage = 0) {
        // Declared before the exchange so that it is destroyed after it: the exchange reads from
        // this stream, which closes when the function returns.
        dxf_text::TextFile file(text);
        CModelDxfExchange exchange(file.get(), &doc(), &mapper());
        // The choices are made before Import, which runs with them.
        exchange.SetKinds(kinds);
        exchange.SetSingleKind(single_kind);
        exchange.SetInstallStage(install_stage);
        return exchange.Import();
    }

    // Matches the exact type code, so a derived kind with its own code is not found under its
    // base. An entity that has the code but is no CPolyLine is left out. The pointers are borrowed
    // from the manager, in its order.
    std::vector<CPolyLine*> of_type(int type) const {
        std::vector<CPolyLine*> found;
        for (CEntity* e : manager().entities())
            if (e->get_type_code() == type)
                if (auto* line = dynamic_cast<CPolyLine*>(e)) found.push_back(line);
        return found;
    }
    int count(int type) const { return int(of_type(type).size()); }
    static std::vector<DPoint> vertices(const CPolyLine& line) {
        std::vector<DPoint> points;
        for (int i = 0; i < line.get_vertex_count(); ++i) points.push_back(line.get_vertex_point(i));
        return points;
    }
    // The cast is to a reference, so a line that is no CBound_Joint throws std::bad_cast instead
    // of answering a value.
    static int end_condition(const CPolyLine& line) { return dynamic_cast<const CBound_Joint&>(line).GetEndCondition(); }

    // The entity type can't be deduced and is named by the caller. The returned reference allows a
    // setter to be chained to the call.
    template <class Entity>
    Entity& add(std::vector<DPoint> points) {
        auto entity = std::make_unique<Entity>();
        for (const DPoint& p : points) {
            CPolyVertex v;
            v.x = p.x;
            v.y = p.y;
            entity->append_vertex(v);
        }
        // Taken before release() empties the pointer; from then on the manager has the entity.
        Entity& added = *entity;
        manager().add_entity(entity.release(), false);
        return added;
    }
    // A model of every kind about the origin: the external box of 100, an
    // excavation of 10, a material and a stage line from side to side, a
    // joint closed at its last point, an interface, a piezometric line and
    // a bolt out of the excavation's roof.
    void build_model(DPoint o) {
        // Shifts each point by the origin: with o = (500000, 4500000), at(45.25, 60.0625) is
        // (500045.25, 4500060.0625).
        const auto at = [o](double x, double y) { return DPoint{o.x + x, o.y + y}; };
        // The closed outlines list each corner once, without repeating the first at the end.
        add<CBound_External>({at(0, 0), at(100, 0), at(100, 100), at(0, 100)});
        add<CBound_Excavation>({at(40, 40), at(50, 40), at(50, 50), at(40, 50)});
        add<CBound_Material>({at(0, 70), at(33.3, 70.125), at(100, 70)});
        add<CBound_Stage>({at(0, 20), at(100, 20)});
        add<CBound_Joint>({at(10, 30), at(20.5, 32), at(30, 35)}).SetEndCondition(2);
        add<CEnt_StructuralInterface>({at(60, 10), at(80, 15)}).SetEndCondition(0);
        add<CPiezometricLineEntity>({at(0, 90), at(100, 85)}).SetNumber(1);
        // The line above was given number 1 by hand, so the groundwater settings are told of the
        // same number.
        doc().GetSettings()->groundwater().Reserve(1);
        add<CSupport_Bolts>({at(45, 50), at(45.25, 60.0625)});
    }
};
