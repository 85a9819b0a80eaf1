#pragma once

#include <vector>

#include "framework/cad/print/print_settings.h"
#include "framework/cad/print/rich_text_ctrl.h"

// A rich text as a print band: as a multi-page band it flows over as many
// pages as it needs, counted in the measuring pass; otherwise it shows what
// fits from its beginning.
class GKT_PrintableRichEdit : public CRichTextCtrl, public GKT_PrintBand {
public:
    static constexpr int text_limit = 16777215;

    GKT_PrintableRichEdit();
    ~GKT_PrintableRichEdit() override;

    void measure(plat::Dc& dc, const plat::Rect& cell, plat::PrintInfo& info, GKT_PrintSettings& settings) override;
    void draw(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info, GKT_PrintSettings& settings) override;
    void end_printing() override;

    // The first character of each page.
    const std::vector<int>& page_starts() const { return page_starts_; }
    // Counts the pages of rect on dc and sets the job's last page.
    void paginate(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info, GKT_PrintSettings& settings);

private:
    std::vector<int> page_starts_;
};
