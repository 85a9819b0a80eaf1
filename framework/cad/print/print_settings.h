#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/cad/print/page_layout.h"
#include "plat/types.h"

namespace plat {
class Dc;
class PrintInfo;
class View;
struct PageSetup;
}  // namespace plat

class GKT_PrintSettings;

// Resource ids of the print preview's toolbars and the class library's
// message when a command cannot run.
enum : int {
    GKT_IDR_PREVIEW_TOOLBAR_MULTIPAGE = 22024,
    GKT_IDR_PREVIEW_TOOLBAR = 22025,
    GKT_IDP_COMMAND_FAILURE = 61705,
};

// A printer's page in its device pixels.
struct GKT_DeviceMetrics {
    int offset_x = 0;  // PHYSICALOFFSETX
    int offset_y = 0;  // PHYSICALOFFSETY
    int dpi_x = 1;     // LOGPIXELSX
    int dpi_y = 1;     // LOGPIXELSY
    int physical_width = 1;
    int physical_height = 1;
    int printable_width = 1;  // HORZRES
    int printable_height = 1;  // VERTRES
    friend bool operator==(const GKT_DeviceMetrics&, const GKT_DeviceMetrics&) = default;
};

// What a printer's context answers (a preview's context answers as its printer).
GKT_DeviceMetrics DeviceMetricsOf(const plat::Dc& dc);

// Something that draws into the leaf cells of a page layout carrying its number.
class GKT_PrintBand {
public:
    GKT_PrintBand() = default;
    virtual ~GKT_PrintBand();

    // The measuring pass; a band that runs over several pages counts them here.
    virtual void measure(plat::Dc& dc, const plat::Rect& cell, plat::PrintInfo& info, GKT_PrintSettings& settings);
    virtual void draw(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo& info, GKT_PrintSettings& settings);
    virtual void end_printing();
    virtual void draw_frame(plat::Dc& dc, const plat::Rect& rect);

    int get_band_number() const { return band_number_; }
    void set_band_number(int number) { band_number_ = number; }
    bool is_multi_page() const { return multi_page_; }
    void set_multi_page(bool multi_page) { multi_page_ = multi_page; }
    unsigned char get_flag() const { return flag_; }
    void set_flag(unsigned char flag) { flag_ = flag; }

private:
    int band_number_ = -1;
    unsigned char flag_ = 1;
    bool multi_page_ = false;
};

// Runs printing and print preview over the current page-layout profile: the
// view hands each of its printing calls here, with its own band.
class GKT_PrintSettings {
public:
    // Starts the print preview of a view with a toolbar template; false when
    // it cannot start. The main frame provides it.
    using PreviewStarter = std::function<bool(plat::View* view, int toolbar_id)>;

    GKT_PrintSettings();
    virtual ~GKT_PrintSettings();
    GKT_PrintSettings(const GKT_PrintSettings&) = delete;
    GKT_PrintSettings& operator=(const GKT_PrintSettings&) = delete;

    virtual void load_profiles();
    virtual void save_profiles();
    // The view's OnPreparePrinting.
    virtual bool prepare_printing(plat::View* view, GKT_PrintBand* band, plat::PrintInfo& info);
    // The view's OnBeginPrinting.
    virtual void begin_printing(plat::Dc& dc, plat::PrintInfo& info, GKT_PrintBand* band);
    // The view's OnEndPrinting.
    virtual void end_printing(GKT_PrintBand* band);
    // The view's preview command.
    virtual void print_preview(plat::View* view, GKT_PrintBand* band);
    // The view's print command, before the class library's print.
    virtual void before_print_command(GKT_PrintBand* band);
    // The view's OnPrint.
    virtual void print_page(plat::Dc& dc, plat::PrintInfo& info);
    // The view's OnPrepareDC.
    virtual void measure_page(plat::Dc& dc, plat::PrintInfo& info);
    virtual void set_band(GKT_PrintBand* band);
    virtual void apply_profile_orientation(GKT_PrintBand* band);
    virtual void add_default_profile();
    virtual void before_page(plat::Dc& dc, plat::PrintInfo& info, const GKT_DeviceMetrics& metrics);
    virtual void after_page(plat::Dc& dc, plat::PrintInfo& info, const GKT_DeviceMetrics& metrics);

    // The key becomes parent_key followed by "Print Settings".
    void set_registry_key(const std::string& parent_key) { registry_key_ = parent_key + "Print Settings"; }
    const std::string& get_registry_key() const { return registry_key_; }

    void add_profile(const GKT_PageLayout& profile) { profiles_.push_back(profile); }
    void remove_all_profiles();
    int get_profile_count() const { return int(profiles_.size()); }
    // index within 0 .. count - 1.
    void get_profile(int index, GKT_PageLayout& profile) const { profile = profiles_.at(std::size_t(index)); }
    void set_profile(int index, const GKT_PageLayout& profile) { profiles_.at(std::size_t(index)) = profile; }
    void select_profile(int index, bool apply);
    int get_current_profile() const { return current_; }
    bool has_current_profile() const { return current_ >= 0 && current_ < get_profile_count(); }

    // Appends a band to the job's list (set_band starts the list anew). Not owned.
    void add_band(GKT_PrintBand* band);
    GKT_PrintBand* find_band(int band_number) const;
    bool has_multipage_band() const;

    // During a pass the metrics of its context; otherwise the printer's, or
    // the defaults without a printer.
    GKT_DeviceMetrics device_metrics() const;
    bool query_printer_page(GKT_DeviceMetrics& metrics, bool& portrait) const;
    bool set_printer_orientation(bool landscape);
    // The area inside the margins in printable-area coordinates: margins are
    // at least the printer's unprintable edges and fall back to them when
    // they do not fit on the paper.
    static plat::Rect page_rect(const GKT_PageMargins& margins, bool inches, const GKT_DeviceMetrics& metrics);

    bool is_page_count_started() const { return page_count_started_; }
    void set_page_count_started(bool started) { page_count_started_ = started; }
    bool is_printing() const { return printing_; }
    bool is_in_pass() const { return in_pass_; }
    bool locale_in_inches() const { return locale_in_inches_; }
    // What the user's locale measures in, read at construction.
    void set_locale_in_inches(bool inches) { locale_in_inches_ = inches; }

    // The application's printer defaults; not owned; null: no printer.
    void set_printer(plat::PageSetup* printer) { printer_ = printer; }
    plat::PageSetup* get_printer() const { return printer_; }
    void set_preview_starter(PreviewStarter starter) { preview_starter_ = std::move(starter); }

protected:
    const GKT_PageLayout* current_profile() const {
        return has_current_profile() ? &profiles_[std::size_t(current_)] : nullptr;
    }

private:
    bool printing_ = false;
    bool page_count_started_ = false;
    int current_ = -1;
    bool in_pass_ = false;
    GKT_DeviceMetrics metrics_{0, 0, 1, 1, 1, 1, 1, 1};
    std::vector<GKT_PrintBand*> bands_;
    std::vector<GKT_PageLayout> profiles_;
    bool locale_in_inches_ = true;
    std::string registry_key_;
    plat::PageSetup* printer_ = nullptr;
    PreviewStarter preview_starter_;
};
