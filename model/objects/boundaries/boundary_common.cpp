/*
 * Gives boundary lines a shared look and draw order and settles their tip text; the type code,
 * line colour and closed flag are the caller's choice.
 */
#include "model/objects/boundaries/boundary_common.h"

#include "framework/entities/poly_line.h"
#include "model/objects/settings/model_kinds.h"

void SetBoundaryAppearance(CPolyLine& line, int type_code, int colour, bool closed) {
    line.set_type_code(type_code);
    line.set_draw_order(kDrawOrderBoundary);
    line.set_closed(closed);
    line.set_line_colour(plat::Colour(colour));
    line.set_highlight_colour(0x0000FF);
    line.set_vertex_colour(0);
    line.set_line_width(3);
    line.enable_grips(true);
}

void BoundaryDataTip(const std::string& base_tip, const CEntity& entity, std::string& text) {
    text = base_tip.empty() ? entity.get_type_name(false) : base_tip;
}
