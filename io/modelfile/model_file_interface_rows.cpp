// The interface sections whose rows come from the solver input's data: the
// structural interfaces and composite liners with their mesh rows, the water
// pressure grid, and the reading of the bolt bulges and of the grid.

#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "io/modelfile/model_file_document.h"
#include "io/modelfile/model_file_reader.h"
#include "io/modelfile/model_file_rows.h"
#include "io/modelfile/model_file_writer.h"
#include "io/modelfile/text_scan.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// The name line and the eleven integers of a composite or structural record.
std::string CompositeRecordLines(const CCompositeProperty& c) {
    // The record is two lines: the name, then type, first joint, the liner indexes, the liner
    // stage delays and the second joint. That makes 3 + 2 * kMaxLiners integers, eleven with four
    // liners. The second joint index stands last, after the delays, not beside the first one, so
    // the order here has to match what reads the record.
    std::string text = model_file_rows::OneLineName(c.GetName()) + '\n';
    text += std::to_string(c.GetCompositeType());
    text += ' ' + std::to_string(c.GetJointPropertyIndex(0));
    for (int i = 0; i < CCompositeProperty::kMaxLiners; ++i) text += ' ' + std::to_string(c.GetLinerPropertyIndex(i));
    for (int i = 0; i < CCompositeProperty::kMaxLiners; ++i) text += ' ' + std::to_string(c.GetLinerStageDelay(i));
    text += ' ' + std::to_string(c.GetJointPropertyIndex(1));
    text += '\n';
    return text;
}

}  // namespace

// Both property tables are written with their header even when they hold no record. The mesh rows
// depend on the mesh: structural joints need a count above zero, while the composite beams block
// is written whenever the mesh reports composite liners, even if the filter below then leaves a
// count of 0.
bool CModelFileWriter::WriteStructuralAndCompositeSections() {
    const CModelData& data = settings_.model_data();
    const int stages = settings_.analysis().GetStageCount();
    Out("\nstructural properties:\n");
    for (const CCompositeProperty& s : data.structural_properties) Out(CompositeRecordLines(s));
    if (mesh_ != nullptr && mesh_->HasStructuralInterfaces()) {
        std::vector<int> rows;
        // The joints come back as one flat list, five integers to a joint. The loop condition r +
        // 5 <= size keeps the last access in range: ten integers give rows at 0 and 5, and a tail
        // shorter than five would be left out.
        const int count = mesh_->CollectStructuralJoints(rows);
        if (count > 0) {
            Out("\nstructural joints:\n");
            Out(plat::format_c("%d\n", count));
            for (std::size_t r = 0; r + 5 <= rows.size(); r += 5)
                Out(plat::format_c("%d %d %d %d %d\n", rows[r], rows[r + 1], rows[r + 2], rows[r + 3], rows[r + 4]));
        }
    }
    Out("\ncomposite liner properties:\n");
    for (const CCompositeProperty& c : data.composite_properties) Out(CompositeRecordLines(c));
    if (mesh_ == nullptr || !mesh_->HasCompositeLiners()) return true;
    // The rows are gathered in a string first because their count has to stand before them in the
    // file and is known only after the filter has run.
    std::string rows;
    int count = 0;
    for (int i = 0; i < mesh_->GetLinerElementCount(); ++i) {
        const CMeshLinerElement* l = mesh_->GetLinerElement(i);
        // Empty slots, liners that are not composite and liners with a non-zero joint_attached get
        // no row and are not counted.
        if (l == nullptr || !l->IsComposite() || l->joint_attached != 0) continue;
        rows += plat::format_c("%d %d %d %d %d %d %d %d %d", l->number, l->first_node, l->last_node, l->property,
                               l->layer_numbers[0], l->layer_numbers[1], l->layer_numbers[2], l->layer_numbers[3],
                               l->slip_joint_number);
        // One flag per stage closes the row, so its length depends on the stage count. A liner
        // present from the second of three stages on ends with " 0 1 1".
        for (int s = 0; s < stages; ++s) rows += l->IsPresentAt(s) ? " 1" : " 0";
        rows += '\n';
        ++count;
    }
    // The count is that of the rows, so that a reader takes every one.
    Out("\ncomposite beams:\n");
    Out(plat::format_c("%d\n", count));
    Out(rows);
    return true;
}

// Finds the grids by walking the document's entities and writes the block from them. A model
// without a grid gets no header at all, not an empty block.
bool CModelFileWriter::WriteGroundwaterGridSection() {
    GKT_EntityManager& manager = document_.GetEntityManager();
    std::vector<const CEnt_WaterPressureGrid*> grids;
    for (int i = 0; i < manager.get_entity_count(); ++i) {
        const CEntity* e = manager.get_entity(i);
        // The type code is what makes the static_cast below valid; an entity of another type must
        // not reach it.
        if (e != nullptr && e->get_type_code() == CEnt_WaterPressureGrid::kTypeCode)
            grids.push_back(static_cast<const CEnt_WaterPressureGrid*>(e));
    }
    if (grids.empty()) return true;
    // A model has one grid; only the first one's points are written.
    const CEnt_WaterPressureGrid& grid = *grids.front();
    Out("\ngwgrids:\n");
    Out(plat::format_c("%d\n", int(grids.size())));
    Out(plat::format_c("%d\n", grid.GetPointCount()));
    // Points are numbered from 0 in the grid's own order.
    for (int i = 0; i < grid.GetPointCount(); ++i) {
        double x = 0.0, y = 0.0, value = 0.0;
        grid.GetPoint(i, x, y, value);
        // Positions at real-world coordinates, and a total head, need every digit.
        OutLine(std::to_string(i) + ' ' + FormatSignificantRoundTrip(x, 12, false) + ' ' +
                FormatSignificantRoundTrip(y, 12, false) + ' ' + FormatSignificantRoundTrip(value, 12, false));
    }
    return true;
}

// Reads the grid count, the point count and then one row per point into three parallel lists,
// where the same index in each belongs to one point. The old lists are emptied first, so values of
// an earlier read cannot mix with these.
void CModelFileReader::ReadGroundwaterGridSection() {
    CFileGroundwaterValues& g = groundwater_;
    g.grid_x.clear();
    g.grid_y.clear();
    g.grid_values.clear();
    // A damaged grid is refused whole: a part of it would change the heads.
    struct Clear {
        CFileGroundwaterValues& g;
        // Stays false until the last row is in. Fail leaves by an exception, and the destructor
        // then empties the lists on the way out.
        bool done = false;
        ~Clear() {
            if (done) return;
            g.grid_x.clear();
            g.grid_y.clear();
            g.grid_values.clear();
        }
    } guard{g};
    int grids = 0, points = 0;
    NextSectionLine("the water pressure grid count");
    if (!CTextScan(line_).Integer(grids) || grids < 0) Fail("the water pressure grid count", line_);
    NextSectionLine("the water pressure grid's point count");
    if (!CTextScan(line_).Integer(points) || points < 0) Fail("the water pressure grid's point count", line_);
    double v[4];
    for (int i = 0; i < points; ++i) {
        NextSectionLine("a water pressure grid point \"index x y value\"");
        // All four values must be there. The index in v[0] is read but not kept: points are stored
        // in the order of their rows.
        if (ReadRowValues("dggg", v, "the water pressure grid point") != 4)
            Fail("a water pressure grid point \"index x y value\"", line_);
        g.grid_x.push_back(v[1]);
        g.grid_y.push_back(v[2]);
        g.grid_values.push_back(v[3]);
    }
    guard.done = true;
}

// Reads a bolt count, then for each bolt a "num_bulges:" line followed by that many "bulge:"
// lines. It writes into bolts_, so the bolt table has to be filled before this section is read.
void CModelFileReader::ReadBoltBulgeSection() {
    std::string_view value;
    int count = 0;
    NextSectionLine("the line \"num_bolts:\" of the bolt bulges");
    if (!GetValueAfterKey("num_bolts:", line_, value) || !ParseWholeInt(value, count) || count < 0)
        Fail("a bolt count of 0 or more after \"num_bolts:\"", line_);
    std::vector<double> bulges;
    for (int b = 0; b < count; ++b) {
        NextSectionLine("a line \"num_bulges:\" of the bolt bulges");
        int bulge_count = 0, property = 0, kind = kBulgeGarfordBulb;
        if (!GetValueAfterKey("num_bulges:", line_, value) || !ParseWholeInt(value, bulge_count) || bulge_count < 0)
            Fail("a bulge count of 0 or more after \"num_bulges:\"", line_);
        // Both keys are looked up on the "num_bulges:" line itself and may be missing. Without a
        // property the number stays 0, which matches no bolt, since properties count from 1:
        // property 3 is bolts_[2].
        if (GetValueAfterKey("bolt_property:", line_, value)) ParseWholeInt(value, property);
        if (GetValueAfterKey("bulge_type:", line_, value)) ParseWholeInt(value, kind);
        // A bolt that is not in the table takes its bulges with it.
        CBoltProperties* bolt = property >= 1 && property <= TableSize(1) ? &bolts_[std::size_t(property - 1)] : nullptr;
        if (bolt != nullptr) bolt->bulge_kind = kind;
        bulges.clear();
        for (int k = 0; k < bulge_count; ++k) {
            NextSectionLine("a line \"bulge:\" of the bolt bulges");
            double at = 0.0;
            // The line has already been taken, which keeps the reader in step with the next bolt's
            // "num_bulges:" line. Its content is not checked when there is no bolt to give it to.
            if (bolt == nullptr) continue;
            if (!GetValueAfterKey("bulge:", line_, value) || !ParseWholeDouble(value, at))
                Fail("a bulge location after \"bulge:\"", line_);
            bulges.push_back(at);
        }
        // A bulge count of 0 changes only the bolt's bulge kind; its locations and its bulges_on
        // flag stay as they were.
        if (bolt != nullptr && !bulges.empty()) {
            bolt->SetBulges(bulges);
            bolt->bulges_on = 1;
        }
    }
}
