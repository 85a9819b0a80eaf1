#pragma once

#include <cstdint>
#include <string>

#include "framework/core/cobject.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/staged_values.h"

class GKT_EntityManager;
class GKT_FileSection;

// The discharge through the segment ending at a vertex of a discharge
// section, by stage. The solver computes it; it is never saved.
class CSegVertData_Discharge : public GKT_CObject {
    PLAT_DECLARE_DYNCREATE(CSegVertData_Discharge, GKT_CObject)

public:
    CSegVertData_Discharge() : discharge(0.0) {}
    void copy_from(const GKT_CObject* source) override;

    CStagedValues<double> discharge;
};

// An open polyline across the model through which the groundwater analysis
// reports the flow. The ids number the sections and their segments for the
// groundwater input; both are -1 until the model is numbered for a save.
class CDischargeSection : public CPolyLine {
    PLAT_DECLARE_DYNCREATE(CDischargeSection, CPolyLine)

public:
    enum : int { kDischargeChannel = 0, kDischargeChannelKind = 10 };

    CDischargeSection();
    ~CDischargeSection() override;

    std::string get_type_name(bool plural) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    void copy_from(const CEntity* source) override;
    bool create_vertex_data(int channel, int vertex, CVertexDataItem& item) override;

    int GetInterpreterId() const { return interpreter_id_; }
    void SetInterpreterId(int id) { interpreter_id_ = id; }
    int GetFirstDischargeId() const { return first_discharge_id_; }
    void SetFirstDischargeId(int id) { first_discharge_id_ = id; }

    // The keyed record: "interpreter id" (required), "first discharge id"
    // (optional, the interpreter id when missing) and "vertices". A damaged
    // record raises GKT_FileSectionException and leaves the section as it was.
    void TransferKeyed(GKT_FileSection& section);

private:
    std::int32_t interpreter_id_ = -1;
    std::int32_t first_discharge_id_ = -1;
};

// Numbers every discharge section of the manager in its order: section k gets
// interpreter id k, and its first discharge id counts the segments of the
// sections before it.
void NumberDischargeSections(GKT_EntityManager& manager);
