#include "app/quarvel_print_settings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/cad/print/print_variables.h"
#include "framework/core/registry.h"
#include "plat/registry_store.h"

namespace {

constexpr double kInchesPerMm = 0.03937007874015748;
constexpr double kMmPerInch = 25.4;
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 72;

struct PrintoutDefaults {
    const char* name;
    bool portrait;
    bool borders;
    const char* header_left;
    const char* header_center;
    const char* header_right;
    const char* footer_left;
    const char* footer_right;
};

constexpr PrintoutDefaults kDefaults[CQuarvelPrintSettings::kPrintoutCount] = {
    {"Model View", false, true, "$ProjectTitle", "", "$StageName ($StageNumber of $NumberOfStages)",
     "$PathAndFilename", "$DateTimePrinted"},
    {"Info Viewer", true, false, "$ProjectTitle", "", "Page $CurrentPage of $NumberOfPages", "$PathAndFilename",
     "$DateTimePrinted"},
    {"Chart View", false, true, "", "$ProjectTitle", "", "$PathAndFilename", "$DateTimePrinted"},
};

double default_height(bool inches) { return inches ? 0.25 : 6.35; }

// A stored length that cannot print (not a number, negative) gives way to
// the fallback; a number beyond the limit stops there.
double within(double value, double limit, double fallback) {
    if (!std::isfinite(value) || value < 0.0) return fallback;
    return limit > 0.0 ? std::min(value, limit) : value;
}

}  // namespace

int CQuarvelPrintSettings::KindToIndex(int kind) {
    switch (kind) {
        case kInfoViewerKind: return 1;
        case kChartViewKind: return 2;
        default: return 0;
    }
}

int CQuarvelPrintSettings::IndexToKind(int index) {
    switch (index) {
        case 1: return kInfoViewerKind;
        case 2: return kChartViewKind;
        default: return kModelViewKind;
    }
}

const char* CQuarvelPrintSettings::ProfileName(int index) {
    return kDefaults[std::clamp(index, 0, kPrintoutCount - 1)].name;
}

CQuarvelPrintSettings::CQuarvelPrintSettings(const plat::RegistryStore* store, GKT_PrintVariables* fields)
    : store_(store), fields_(fields) {
    for (Printout& printout : printouts_) {
        printout.header.set_band_number(kHeaderBand);
        printout.footer.set_band_number(kFooterBand);
        printout.header.set_variables(fields_);
        printout.footer.set_variables(fields_);
    }
    GKT_PageLayout layout;
    for (int i = 0; i < kPrintoutCount; ++i) SetDefaults(i, layout, false);
}

CQuarvelPrintSettings::~CQuarvelPrintSettings() = default;

void CQuarvelPrintSettings::SetPreviewHooks(std::function<bool()> in_print_preview, std::function<void()> repaint) {
    in_print_preview_ = std::move(in_print_preview);
    repaint_ = std::move(repaint);
}

void CQuarvelPrintSettings::SetModelViewDefaults(GKT_PageLayout& layout, bool read_stored) {
    SetDefaults(0, layout, read_stored);
}

void CQuarvelPrintSettings::SetInfoViewerDefaults(GKT_PageLayout& layout, bool read_stored) {
    SetDefaults(1, layout, read_stored);
}

void CQuarvelPrintSettings::SetChartViewDefaults(GKT_PageLayout& layout, bool read_stored) {
    SetDefaults(2, layout, read_stored);
}

void CQuarvelPrintSettings::SetDefaults(int index, GKT_PageLayout& layout, bool read_stored) {
    const PrintoutDefaults& d = kDefaults[index];
    Printout& p = printouts_[std::size_t(index)];
    p.header.reset();
    p.header.set_left_text(d.header_left);
    p.header.set_center_text(d.header_center);
    p.header.set_right_text(d.header_right);
    p.footer.reset();
    p.footer.set_left_text(d.footer_left);
    p.footer.set_right_text(d.footer_right);

    layout = GKT_PageLayout(1, d.name);
    layout.set_name(d.name, IndexToKind(index));
    layout.set_portrait(d.portrait);
    const bool inches = locale_in_inches();
    layout.set_units(inches, true, false);
    p.header_height = p.footer_height = default_height(inches);
    p.print_header = p.print_footer = true;
    p.print_borders = d.borders;
    if (read_stored) {
        ExchangeHeaderFooterRegistry(layout, index, false);
        KeepReadValuesInRange(layout, index);
    }
    ApplyHeaderFooter(layout, IndexToKind(index));
}

void CQuarvelPrintSettings::KeepReadValuesInRange(GKT_PageLayout& layout, int index) {
    Printout& p = printouts_[std::size_t(index)];
    const bool inches = layout.is_inches();
    const double unit = inches ? 1.0 : kMmPerInch;
    double width = 0.0, height = 0.0;
    GKT_DeviceMetrics metrics;
    bool portrait = true;
    if (query_printer_page(metrics, portrait) && metrics.dpi_x > 0 && metrics.dpi_y > 0) {
        width = double(metrics.physical_width) / metrics.dpi_x * unit;
        height = double(metrics.physical_height) / metrics.dpi_y * unit;
        if (portrait != layout.is_portrait()) std::swap(width, height);
    }
    const GKT_PageMargins m = layout.get_margins();
    layout.set_margins(within(m.left, width, 0.0), within(m.top, height, 0.0), within(m.right, width, 0.0),
                       within(m.bottom, height, 0.0));
    p.header_height = within(p.header_height, height, default_height(inches));
    p.footer_height = within(p.footer_height, height, default_height(inches));
    for (GKT_HeaderFooterText* text : {&p.header, &p.footer}) {
        std::string face;
        int size = 8, char_set = 1;
        bool bold = false, italic = false;
        plat::Colour colour = 0;
        text->get_font(face, size, bold, italic, char_set, colour);
        text->set_font(face, std::clamp(size, kMinFontSize, kMaxFontSize), bold, italic, char_set, colour);
    }
}

void CQuarvelPrintSettings::ApplyHeaderFooter(GKT_PageLayout& layout, int kind) {
    const Printout& p = printouts_[std::size_t(KindToIndex(kind))];
    GKT_LayoutCell header(kHeaderBand, GKT_LayoutCell::size_absolute, p.header_height);
    GKT_LayoutCell body(kind, GKT_LayoutCell::size_share, -1.0);
    body.set_border(p.print_borders);
    GKT_LayoutCell footer(kFooterBand, GKT_LayoutCell::size_absolute, p.footer_height);
    header.set_border(false);
    footer.set_border(false);
    const double inner = layout.is_inches() ? 0.06 : 1.5;
    header.set_inner_margin(inner);
    footer.set_inner_margin(inner);
    layout.remove_children();
    layout.make_split(1, layout.get_size_mode(), layout.get_size());
    if (p.print_header) layout.add_child(header);
    layout.add_child(body);
    if (p.print_footer) layout.add_child(footer);
    layout.set_units(layout.is_inches(), true, false);
}

void CQuarvelPrintSettings::CreateDefaultProfiles() {
    remove_all_profiles();
    for (int i = 0; i < 2; ++i) {
        GKT_PageLayout layout;
        SetDefaults(i, layout, true);
        add_profile(layout);
    }
    select_profile(0, false);
}

void CQuarvelPrintSettings::SaveAllProfiles() {
    for (int i = 0; i < get_profile_count(); ++i) {
        GKT_PageLayout layout;
        get_profile(i, layout);
        ExchangeHeaderFooterRegistry(layout, i, true);
    }
}

void CQuarvelPrintSettings::SaveCurrentProfile() {
    if (!has_current_profile()) return;
    GKT_PageLayout layout;
    get_profile(get_current_profile(), layout);
    ExchangeHeaderFooterRegistry(layout, get_current_profile(), true);
}

std::string CQuarvelPrintSettings::ProfileKey(int index) const {
    return get_registry_key() + "\\" + ProfileName(index);
}

void CQuarvelPrintSettings::RestoreDefaults(bool delete_stored) {
    const int index = get_current_profile();
    if (index < 0 || index >= kPrintoutCount) return;
    if (delete_stored && store_) {
        GKT_Registry registry(*store_);
        registry.delete_key(ProfileKey(index), "Header");
        registry.delete_key(ProfileKey(index), "Footer");
        registry.delete_key(get_registry_key(), ProfileName(index));
    }
    GKT_PageLayout layout;
    SetDefaults(index, layout, false);
    if (index < get_profile_count()) set_profile(index, layout);
}

void CQuarvelPrintSettings::ExchangeHeaderFooterRegistry(GKT_PageLayout& layout, int index, bool storing) {
    if (!store_ || index < 0 || index >= kPrintoutCount) return;
    Printout& p = printouts_[std::size_t(index)];
    // The layout carries the printout's borders switch only through the exchange.
    layout.set_border(p.print_borders);
    if (layout.serialize_registry(*store_, storing, get_registry_key()) && !storing)
        p.print_borders = layout.get_border();
    layout.set_border(false);
    const std::pair<const char*, GKT_HeaderFooterText*> bands[] = {{"\\Header", &p.header}, {"\\Footer", &p.footer}};
    for (const auto& [sub_key, text] : bands) {
        GKT_Registry registry(*store_);
        if (!registry.open_key(ProfileKey(index) + sub_key, storing, plat::KEY_ALL_ACCESS)) continue;
        registry.set_storing(storing);
        const bool header = text == &p.header;
        bool& print = header ? p.print_header : p.print_footer;
        registry.exchange_bool("Print", print);
        registry.exchange_double("Height", header ? p.header_height : p.footer_height);
        text->serialize_registry(registry);
    }
}

void CQuarvelPrintSettings::GetPageSetupData(CPageSetupData& data) const {
    data.profile_index = get_current_profile();
    data.in_print_preview = IsInPrintPreview();
    if (!has_current_profile()) return;
    const GKT_PageLayout& layout = *current_profile();
    data.portrait = layout.is_portrait();
    data.inches = layout.is_inches();
    data.margins = layout.get_margins();
    const Printout& p = printouts_[std::size_t(std::clamp(data.profile_index, 0, kPrintoutCount - 1))];
    data.print_borders = p.print_borders;
    data.print_header = p.print_header;
    data.print_footer = p.print_footer;
}

void CQuarvelPrintSettings::SetPageSetupData(const CPageSetupData& data, bool apply) {
    const int index = data.profile_index;
    if (index < 0 || index >= get_profile_count() || index >= kPrintoutCount) return;
    GKT_PageLayout layout;
    get_profile(index, layout);
    layout.remove_children();
    layout.set_portrait(data.portrait);
    layout.set_margins(data.margins.left, data.margins.top, data.margins.right, data.margins.bottom);
    Printout& p = printouts_[std::size_t(index)];
    if (data.inches != layout.is_inches()) {
        layout.set_units(data.inches, true, true);
        const double factor = data.inches ? kInchesPerMm : kMmPerInch;
        p.header_height *= factor;
        p.footer_height *= factor;
    }
    p.print_header = data.print_header;
    p.print_footer = data.print_footer;
    p.print_borders = data.print_borders;
    ApplyHeaderFooter(layout, IndexToKind(index));
    set_profile(index, layout);
    select_profile(index, apply);
    if (apply && IsInPrintPreview() && repaint_) repaint_();
}

void CQuarvelPrintSettings::GetHeaderFooterText(bool header, GKT_HeaderFooterText& text, double& height) const {
    const Printout& p = printouts_[std::size_t(std::clamp(get_current_profile(), 0, kPrintoutCount - 1))];
    text = header ? p.header : p.footer;
    height = header ? p.header_height : p.footer_height;
}

void CQuarvelPrintSettings::SetHeaderFooterText(bool header, const GKT_HeaderFooterText& text, double height) {
    const int index = get_current_profile();
    if (index < 0 || index >= kPrintoutCount) return;
    Printout& p = printouts_[std::size_t(index)];
    GKT_HeaderFooterText& line = header ? p.header : p.footer;
    line = text;
    line.set_band_number(header ? kHeaderBand : kFooterBand);
    line.set_variables(fields_);
    (header ? p.header_height : p.footer_height) = height;
    if (index < get_profile_count()) {
        GKT_PageLayout layout;
        get_profile(index, layout);
        ApplyHeaderFooter(layout, IndexToKind(index));
        set_profile(index, layout);
    }
}

void CQuarvelPrintSettings::AttachPrintable(GKT_PrintBand* printable) {
    GKT_PrintSettings::set_band(nullptr);
    if (!printable) return;
    add_band(printable);
    Printout& p = printouts_[std::size_t(KindToIndex(printable->get_band_number()))];
    add_band(&p.header);
    add_band(&p.footer);
}

void CQuarvelPrintSettings::SelectProfileForPrintable(GKT_PrintBand* printable) {
    const int index = KindToIndex(printable ? printable->get_band_number() : kModelViewKind);
    // The chart printout has no profile of its own: the current one stays.
    if (index < get_profile_count()) select_profile(index, true);
}
