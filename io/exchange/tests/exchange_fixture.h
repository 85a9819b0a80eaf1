#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/view/tests/view_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "io/exchange/dxf/model_dxf_exchange.h"
#include "io/exchange/tests/dxf_text.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/settings/model_kinds.h"

// Point lists equal point for point, to the bit.
inline bool SamePoints(const std::vector<DPoint>& a, const std::vector<DPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// Every kind chosen.
inline CDxfKinds AllDxfKinds() {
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
        dxf_text::TextFile file(text);
        CModelDxfExchange exchange(file.get(), &doc(), &mapper());
        exchange.SetKinds(kinds);
        exchange.SetSingleKind(single_kind);
        exchange.SetInstallStage(install_stage);
        return exchange.Import();
    }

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
    static int end_condition(const CPolyLine& line) { return dynamic_cast<const CBound_Joint&>(line).GetEndCondition(); }
};
