#include "ui/analysis/analysis_resources.h"

#include <string>

#include "plat/gdi.h"
#include "plat/image.h"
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

plat::ResourceTable build() {
    plat::ResourceTable table("analysis");
    table.add_data(kWelcomeResourceType, kWelcomePictureName, WelcomePictureBytes());
    table.add_data(kWelcomeResourceType, kWelcomeTextName, WelcomeTextBytes());
    table.add_bitmap(CWelcomeDialog::IDI_GETTING_STARTED, getting_started_icon());
    return table;
}

}  // namespace

void RegisterAnalysisResources(plat::ResourceChain& chain) {
    static const plat::ResourceTable table = build();
    chain.append(&table);
}
