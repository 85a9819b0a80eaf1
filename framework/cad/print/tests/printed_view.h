#pragma once

#include "framework/cad/print/print_settings.h"
#include "plat/docview.h"
#include "plat/print.h"

namespace cad_test {

// A view's printing calls handed to the print settings with the view's own
// band, as the product's views hand them.
class PrintedView : public plat::View, public plat::Printable {
public:
    PrintedView(GKT_PrintSettings& settings, GKT_PrintBand* band) : settings_(settings), band_(band) {}
    bool OnPreparePrinting(plat::PrintInfo& info) override { return settings_.prepare_printing(this, band_, info); }
    void OnBeginPrinting(plat::Dc& dc, plat::PrintInfo& info) override { settings_.begin_printing(dc, info, band_); }
    void OnPrepareDC(plat::Dc& dc, plat::PrintInfo* info) override {
        if (info) settings_.measure_page(dc, *info);
    }
    void OnPrint(plat::Dc& dc, plat::PrintInfo& info) override { settings_.print_page(dc, info); }
    void OnEndPrinting(plat::Dc&, plat::PrintInfo&) override { settings_.end_printing(band_); }

private:
    GKT_PrintSettings& settings_;
    GKT_PrintBand* band_;
};

}  // namespace cad_test
