#pragma once

// What the meshes' drawing files share: the mapper held on the pass's DC,
// the visible world box, the edges of the mesh, the named styles of the draw
// context and the value labels.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/dpoint.h"
#include "framework/core/formatting.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/shape_styles.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "plat/gdi.h"

namespace mesh_draw {

// The mapper draws on the DC for the length of a scope: the document's pass
// has set it already; a caller that draws a piece on its own gets the
// mapper's draw context sized for the DC, and the mapper's DC back after.
class MapperOnDc {
public:
    MapperOnDc(GKT_ViewMapper& mapper, plat::Dc& dc) : mapper_(mapper), previous_(mapper.get_dc()) {
        if (previous_ != &dc) mapper_.set_dc(&dc);
    }
    ~MapperOnDc() {
        if (mapper_.get_dc() != previous_) mapper_.set_dc(previous_);
    }
    MapperOnDc(const MapperOnDc&) = delete;
    MapperOnDc& operator=(const MapperOnDc&) = delete;

private:
    GKT_ViewMapper& mapper_;
    plat::Dc* previous_;
};

// A world box, x1 <= x2 and y1 <= y2.
struct WorldBox {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;

    bool Contains(const DPoint& p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
    bool Meets(double left, double bottom, double right, double top) const {
        return right >= x1 && left <= x2 && top >= y1 && bottom <= y2;
    }
};

// The DC's clip box grown by the mapper's 38 pixels and by extra pixels more
// on each side, in world units.
inline WorldBox VisibleBox(const GKT_ViewMapper& mapper, const plat::Dc& dc, int extra_pixels) {
    DPoint a, b;
    mapper.get_clip_world_rect(a, b, dc);
    const double grow = extra_pixels > 0 ? std::fabs(mapper.pixels_to_world_x(extra_pixels)) : 0.0;
    return {std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
            std::max(a.y, b.y) + grow};
}

// Calls fn(edge) once for every edge of the mesh's triangles: from the
// triangle on its left, or from the one on its right when it has none there.
template <class Fn>
void ForEachMeshEdge(const QXMesh& mesh, Fn&& fn) {
    const CMeshElement* const head = mesh.GetFirstElement();
    if (head == nullptr) return;
    const CMeshElement* t = head;
    do {
        for (CMeshEdge* edge : t->edges) {
            if (edge == nullptr) continue;
            if (edge->left == t || (edge->left == nullptr && edge->right == t)) fn(edge);
        }
        t = t->next;
    } while (t != head);
}

// The style registered under the name, registered first with the colours
// when the context lacks it; its value labels follow the switch.
template <class Style>
GKT_ShapeStyle* UseStyle(GKT_DrawContext& context, std::string_view name, plat::Colour pen, plat::Colour fill,
                         bool labels) {
    int index = -1;
    if (!context.find_style(name, index)) {
        auto style = std::make_unique<Style>(std::string(name));
        style->set_colours(pen, fill);
        style->set_labels_on(labels);
        context.add_style(std::move(style));
        if (!context.find_style(name, index)) return nullptr;
    }
    GKT_ShapeStyle* style = context.get_style(index);
    if (style != nullptr && style->labels_on() != labels) {
        // The label font is made by the realize.
        style->set_labels_on(labels);
        style->realize(context);
    }
    return style;
}

// A boundary-condition value as the labels show it. A view shows the same
// values many times over and formatting costs as much as drawing the label,
// so the last texts are kept, one per slot of the value's bits.
inline std::string ValueText(double value) {
    struct Slot {
        std::uint64_t bits = 0;
        bool used = false;
        std::string text;
    };
    constexpr int kSlotBits = 10;
    thread_local std::array<Slot, std::size_t(1) << kSlotBits> slots;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    Slot& slot = slots[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
    if (!slot.used || slot.bits != bits) {
        slot.text = FormatNumber(value, 3, true);
        slot.bits = bits;
        slot.used = true;
    }
    return slot.text;
}

}  // namespace mesh_draw
