#include "ui/analysis/analysis_resources.h"

#include <string>

#include "plat/gdi.h"
#include "plat/image.h"
#include "ui/analysis/enter_coordinates_dialog.h"
#include "ui/analysis/groundwater_bc_dialog.h"
#include "ui/analysis/load_dialogs.h"
#include "ui/analysis/page_setup_dialog.h"
#include "ui/analysis/image_wizard_dialog.h"
#include "ui/analysis/mesh_setup_dialog.h"
#include "ui/analysis/pick_list_rollup.h"
#include "ui/analysis/welcome_dialog.h"
#include "ui/analysis/welcome_resource_data.h"

namespace {

// The Getting Started button's icon: an open book.
plat::Image getting_started_icon() {
    plat::Image image(32, 32, plat::kResourceMaskColour);
    plat::CairoDc dc(image);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, plat::rgb(31, 58, 104)});
    dc.SelectObject(plat::Brush::solid(plat::rgb(255, 255, 255)));
    const plat::Point left[] = {{3, 7}, {15, 9}, {15, 27}, {3, 25}};
    const plat::Point right[] = {{17, 9}, {29, 7}, {29, 25}, {17, 27}};
    dc.Polygon(left, 4);
    dc.Polygon(right, 4);
    for (int y : {13, 17, 21}) {
        dc.MoveTo(6, y);
        dc.LineTo(13, y + 1);
        dc.MoveTo(19, y + 1);
        dc.LineTo(26, y);
    }
    return image;
}

// The coordinate table's Import and Export icons: a sheet of text with an
// arrow into it or out of it.
plat::Image file_arrow_icon(bool into) {
    plat::Image image(16, 16, plat::kResourceMaskColour);
    plat::CairoDc dc(image);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(64, 64, 64)});
    dc.SelectObject(plat::Brush::solid(plat::rgb(255, 255, 255)));
    dc.Rectangle(6, 1, 15, 15);
    for (int y : {4, 7, 10}) {
        dc.MoveTo(8, y);
        dc.LineTo(13, y);
    }
    const plat::Colour arrow = into ? plat::rgb(0, 128, 0) : plat::rgb(0, 70, 190);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, arrow});
    dc.MoveTo(0, 12);
    dc.LineTo(7, 12);
    // The head points right: into the sheet on import, away from it on export.
    const int tip = into ? 9 : 5;
    dc.MoveTo(tip - 3, 9);
    dc.LineTo(tip, 12);
    dc.LineTo(tip - 3, 15);
    return image;
}

// Mesh Setup's buttons: a plus (Add), a cross (Delete), a turning arrow
// (Reset), a divided line (Discretize) and a triangle split in four (Mesh).
plat::Image mesh_setup_icon(int id) {
    plat::Image image(16, 16, plat::kResourceMaskColour);
    plat::CairoDc dc(image);
    const plat::Colour ink = id == CMeshSetupDialog::IDI_DELETE ? plat::rgb(190, 0, 0) : plat::rgb(31, 58, 104);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, ink});
    dc.SelectStockObject(plat::NULL_BRUSH);
    switch (id) {
    case CMeshSetupDialog::IDI_ADD:
        dc.MoveTo(8, 2);
        dc.LineTo(8, 14);
        dc.MoveTo(2, 8);
        dc.LineTo(14, 8);
        break;
    case CMeshSetupDialog::IDI_DELETE:
        dc.MoveTo(3, 3);
        dc.LineTo(13, 13);
        dc.MoveTo(13, 3);
        dc.LineTo(3, 13);
        break;
    case CMeshSetupDialog::IDI_RESET:
        dc.Arc({2, 2, 14, 14}, {14, 8}, {8, 2});
        dc.MoveTo(8, 2);
        dc.LineTo(11, 0);
        dc.MoveTo(8, 2);
        dc.LineTo(11, 5);
        break;
    case CMeshSetupDialog::IDI_DISCRETIZE:
        dc.MoveTo(1, 8);
        dc.LineTo(15, 8);
        for (int x : {2, 6, 10, 14}) {
            dc.MoveTo(x, 5);
            dc.LineTo(x, 11);
        }
        break;
    default: {
        const plat::Point outer[] = {{1, 14}, {15, 14}, {8, 2}};
        dc.Polygon(outer, 3);
        const plat::Point inner[] = {{4, 8}, {12, 8}, {8, 14}};
        dc.Polygon(inner, 3);
        break;
    }
    }
    return image;
}

// Show Coordinates' buttons: a labelled vertex (Show All), the vertex with
// its label struck out (Clear All) and a pair of chevrons (More).
plat::Image coordinates_icon(int id) {
    plat::Image image(16, 16, plat::kResourceMaskColour);
    plat::CairoDc dc(image);
    const plat::Colour ink = plat::rgb(31, 58, 104);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, ink});
    dc.SelectObject(plat::Brush::solid(ink));
    if (id == CPickListRollup::IDI_MORE) {
        for (int x : {3, 8}) {
            const plat::Point chevron[] = {{x, 3}, {x + 5, 8}, {x, 13}};
            dc.Polyline(chevron, 3);
        }
        return image;
    }
    dc.Rectangle(2, 11, 6, 15);
    dc.MoveTo(5, 11);
    dc.LineTo(8, 7);
    for (int y : {3, 6}) {
        dc.MoveTo(8, y);
        dc.LineTo(15, y);
    }
    if (id == CPickListRollup::IDI_CLEAR_ALL) {
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, plat::rgb(190, 0, 0)});
        dc.MoveTo(7, 1);
        dc.LineTo(15, 9);
    }
    return image;
}

// A framed picture of a hill under the sky, the wizard's pages' common
// motif, with its top-left corner at (x, y) and the given size.
void draw_plan(plat::Dc& dc, int x, int y, int w, int h) {
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(64, 64, 64)});
    dc.SelectObject(plat::Brush::solid(plat::rgb(198, 226, 255)));
    dc.Rectangle(x, y, x + w, y + h);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(40, 110, 40)});
    dc.SelectObject(plat::Brush::solid(plat::rgb(96, 170, 80)));
    const plat::Point hill[] = {{x + 1, y + h - 1}, {x + w / 3, y + h / 2}, {x + w / 2, y + 2 * h / 3},
                                {x + 3 * w / 4, y + h / 3}, {x + w - 1, y + h - 1}};
    dc.Polygon(hill, 5);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(230, 160, 0)});
    dc.SelectObject(plat::Brush::solid(plat::rgb(255, 205, 40)));
    dc.Ellipse(x + w / 6, y + h / 8, x + w / 6 + w / 5, y + h / 8 + w / 5);
}

// The banner's pictures of the Import Image wizard, on its white: the
// picture with a folder (the file), with two picked points (the scaling)
// and under a boundary (the drawing options).
plat::Image wizard_page_picture(int id) {
    plat::Image image(48, 48, plat::rgb(255, 255, 255));
    plat::CairoDc dc(image);
    draw_plan(dc, 6, 8, 36, 30);
    switch (id) {
    case CImageWizardDialog::IDB_PAGE1: {
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(150, 110, 20)});
        dc.SelectObject(plat::Brush::solid(plat::rgb(250, 210, 100)));
        const plat::Point folder[] = {{22, 30}, {28, 30}, {30, 33}, {44, 33}, {44, 45}, {22, 45}};
        dc.Polygon(folder, 6);
        break;
    }
    case CImageWizardDialog::IDB_PAGE2:
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, plat::rgb(220, 0, 0)});
        for (const plat::Point p : {plat::Point{14, 16}, plat::Point{34, 32}}) {
            dc.MoveTo(p.x - 4, p.y);
            dc.LineTo(p.x + 5, p.y);
            dc.MoveTo(p.x, p.y - 4);
            dc.LineTo(p.x, p.y + 5);
        }
        break;
    default: {
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, plat::rgb(0, 0, 160)});
        const plat::Point boundary[] = {{2, 44}, {14, 22}, {30, 28}, {46, 14}};
        dc.Polyline(boundary, 4);
        break;
    }
    }
    return image;
}

// The Scale Image button's icon: two picked points with a measure between.
plat::Image scale_image_icon() {
    plat::Image image(16, 16, plat::kResourceMaskColour);
    plat::CairoDc dc(image);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(31, 58, 104)});
    dc.MoveTo(4, 12);
    dc.LineTo(12, 4);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, plat::rgb(200, 0, 0)});
    for (const plat::Point p : {plat::Point{3, 13}, plat::Point{13, 3}}) {
        dc.MoveTo(p.x - 3, p.y);
        dc.LineTo(p.x + 3, p.y);
        dc.MoveTo(p.x, p.y - 3);
        dc.LineTo(p.x, p.y + 3);
    }
    return image;
}

}  // namespace

// Water blue for what the condition holds, red for taking it away.
plat::Image GroundwaterConditionIcon(int id) {
    using D = CGroundwaterBCDialog;
    plat::Image image(16, 16, plat::kResourceMaskColour);
    plat::CairoDc dc(image);
    const plat::Colour water = plat::rgb(0, 90, 200);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, water});
    dc.SelectObject(plat::Brush::solid(water));
    const auto arrow_down = [&dc](int x, int top, int bottom) {
        dc.MoveTo(x, top);
        dc.LineTo(x, bottom);
        const plat::Point head[] = {{x - 2, bottom - 2}, {x, bottom}, {x + 3, bottom - 3}};
        dc.Polyline(head, 3);
    };
    switch (id) {
    case D::IDI_TOTAL_HEAD: {
        // The water table's triangle over its lines.
        const plat::Point triangle[] = {{3, 3}, {13, 3}, {8, 9}};
        dc.Polygon(triangle, 3);
        for (const int y : {11, 14}) {
            dc.MoveTo(y == 11 ? 2 : 5, y);
            dc.LineTo(y == 11 ? 15 : 12, y);
        }
        break;
    }
    case D::IDI_ZERO_PRESSURE:
        dc.SelectObject(plat::Brush::solid(plat::kResourceMaskColour));
        dc.Ellipse(3, 3, 14, 14);
        dc.MoveTo(6, 11);
        dc.LineTo(11, 6);
        break;
    case D::IDI_UNKNOWN: {
        dc.SelectObject(plat::Brush::solid(plat::kResourceMaskColour));
        const plat::Point diamond[] = {{8, 2}, {14, 8}, {8, 14}, {2, 8}};
        dc.Polygon(diamond, 4);
        break;
    }
    case D::IDI_NODAL_FLOW:
        dc.Ellipse(2, 9, 7, 14);
        dc.MoveTo(5, 10);
        dc.LineTo(13, 3);
        dc.MoveTo(9, 3);
        dc.LineTo(13, 3);
        dc.LineTo(13, 7);
        break;
    case D::IDI_NORMAL_INFILTRATION:
        // Arrows square onto a sloping ground.
        dc.MoveTo(1, 15);
        dc.LineTo(15, 5);
        for (const int x : {4, 9}) {
            dc.MoveTo(x - 3, x - 4 + 2);
            dc.LineTo(x + 1, x + 5 - 1);
        }
        break;
    case D::IDI_VERTICAL_INFILTRATION:
        dc.MoveTo(1, 14);
        dc.LineTo(15, 14);
        for (const int x : {4, 8, 12}) arrow_down(x, 2, 11);
        break;
    default:
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, plat::rgb(200, 0, 0)});
        dc.MoveTo(3, 3);
        dc.LineTo(13, 13);
        dc.MoveTo(13, 3);
        dc.LineTo(3, 13);
        break;
    }
    return image;
}

constexpr plat::Colour kLeftOut = plat::rgb(255, 0, 255);

plat::Image PageOrientationIcon(int id) {
    const bool portrait = id == CPageSetupDialog::IDI_PORTRAIT;
    plat::Image image(32, 32, kLeftOut);
    plat::CairoDc dc(image);
    const int w = portrait ? 22 : 30, h = portrait ? 30 : 22;
    const int x = (32 - w) / 2, y = (32 - h) / 2;
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(0, 0, 0)});
    dc.SelectObject(plat::Brush::solid(plat::rgb(255, 255, 255)));
    dc.Rectangle(x, y, x + w, y + h);
    // The text lines of the page.
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(96, 96, 96)});
    for (int line = y + 4; line < y + h - 3; line += 3) {
        dc.MoveTo(x + 3, line);
        dc.LineTo(x + w - 3, line);
    }
    return image;
}

plat::Image LoadOrientationIcon() {
    plat::Image image(32, 32, kLeftOut);
    plat::CairoDc dc(image);
    // A sloping boundary with arrows square onto it.
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, plat::rgb(0, 0, 0)});
    dc.MoveTo(2, 28);
    dc.LineTo(30, 14);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(200, 0, 0)});
    for (const int x : {8, 18}) {
        const int y = 28 - (x - 2) / 2;
        dc.MoveTo(x - 5, y - 10);
        dc.LineTo(x, y);
        const plat::Point head[] = {{x - 4, y - 2}, {x, y}, {x, y - 4}};
        dc.Polyline(head, 3);
    }
    return image;
}

namespace {

plat::ResourceTable build() {
    plat::ResourceTable table("analysis");
    table.add_data(kWelcomeResourceType, kWelcomePictureName, WelcomePictureBytes());
    table.add_data(kWelcomeResourceType, kWelcomeTextName, WelcomeTextBytes());
    table.add_bitmap(CWelcomeDialog::IDI_GETTING_STARTED, getting_started_icon());
    table.add_bitmap(CEnterCoordinatesDialog::IDI_IMPORT, file_arrow_icon(true));
    table.add_bitmap(CEnterCoordinatesDialog::IDI_EXPORT, file_arrow_icon(false));
    for (const int id : {CImageWizardDialog::IDB_PAGE1, CImageWizardDialog::IDB_PAGE2, CImageWizardDialog::IDB_PAGE3})
        table.add_bitmap(id, wizard_page_picture(id));
    table.add_bitmap(CImageWizardDialog::IDI_SCALE, scale_image_icon());
    for (const int id : {CMeshSetupDialog::IDI_ADD, CMeshSetupDialog::IDI_DELETE, CMeshSetupDialog::IDI_RESET,
                         CMeshSetupDialog::IDI_DISCRETIZE, CMeshSetupDialog::IDI_MESH})
        table.add_bitmap(id, mesh_setup_icon(id));
    for (const int id : {CPickListRollup::IDI_MORE, CPickListRollup::IDI_SHOW_ALL, CPickListRollup::IDI_CLEAR_ALL})
        table.add_bitmap(id, coordinates_icon(id));
    for (const CGroundwaterBCDialog::TypeEntry& type : CGroundwaterBCDialog::kTypes)
        table.add_bitmap(type.icon, GroundwaterConditionIcon(type.icon));
    for (const int id : {CPageSetupDialog::IDI_PORTRAIT, CPageSetupDialog::IDI_LANDSCAPE})
        table.add_bitmap(id, PageOrientationIcon(id));
    table.add_bitmap(CAddEditLoadDialog::IDI_ORIENTATION, LoadOrientationIcon());
    return table;
}

}  // namespace

void RegisterAnalysisResources(plat::ResourceChain& chain) {
    static const plat::ResourceTable table = build();
    chain.append(&table);
}
