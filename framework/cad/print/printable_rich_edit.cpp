#include "framework/cad/print/printable_rich_edit.h"

#include <algorithm>

#include "plat/print.h"

GKT_PrintableRichEdit::GKT_PrintableRichEdit() { LimitText(text_limit); }

GKT_PrintableRichEdit::~GKT_PrintableRichEdit() = default;

void GKT_PrintableRichEdit::paginate(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info,
                                     GKT_PrintSettings& settings) {
    page_starts_.clear();
    ClearFormatCache();
    const int length = GetTextLength();
    for (int pos = 0; pos < length;) {
        page_starts_.push_back(pos);
        const int next = FormatRange(dc, pos, rect, false);
        // FormatRange always places something; this only guards the loop.
        pos = next > pos ? next : length;
    }
    ClearFormatCache();
    const int pages = int(page_starts_.size());
    if (settings.is_page_count_started()) {
        info.max_page = std::max(info.max_page, pages);
    } else {
        info.max_page = std::max(1, pages);
        settings.set_page_count_started(true);
    }
    if (info.preview) info.current_page = 1;
}

void GKT_PrintableRichEdit::measure(plat::Dc& dc, const plat::Rect& cell, plat::PrintInfo& info,
                                    GKT_PrintSettings& settings) {
    if (!is_multi_page()) return;
    if (!page_starts_.empty()) {
        if (!info.preview) return;
        // A preview counts again only when the first page now ends elsewhere
        // (after a change of printer or page set-up).
        ClearFormatCache();
        const int end = FormatRange(dc, 0, cell, false);
        ClearFormatCache();
        const bool changed = page_starts_.size() < 2 ? end < GetTextLength() : end != page_starts_[1];
        if (!changed) return;
    }
    paginate(dc, cell, info, settings);
}

void GKT_PrintableRichEdit::draw(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info, GKT_PrintSettings&) {
    ClearFormatCache();
    if (is_multi_page()) {
        const int page = info.current_page;
        const int count = int(page_starts_.size());
        if (page >= 1 && page <= count) {
            // Up to where the next page begins, so that no line shows twice.
            const int last = page < count ? page_starts_[std::size_t(page)] : -1;
            FormatRange(dc, page_starts_[std::size_t(page - 1)], rect, true, last);
        }
    } else {
        FormatRange(dc, 0, rect, true);
    }
    ClearFormatCache();
}

void GKT_PrintableRichEdit::end_printing() { page_starts_.clear(); }
