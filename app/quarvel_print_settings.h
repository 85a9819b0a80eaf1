#pragma once

#include <array>
#include <functional>
#include <string>

#include "framework/cad/print/header_footer_text.h"
#include "framework/cad/print/page_layout.h"
#include "framework/cad/print/print_settings.h"

class GKT_PrintVariables;
namespace plat {
class RegistryStore;
}

// What the Page Setup dialog shows and edits of the current profile.
struct CPageSetupData {
    int profile_index = 0;
    bool in_print_preview = false;
    bool portrait = false;
    bool inches = true;
    GKT_PageMargins margins;
    bool print_borders = false;
    bool print_header = true;
    bool print_footer = true;
};

// The program's print settings: a header and a footer for each printout
// (the model view, the Info Viewer and a chart), and one page-layout profile
// each for the model view and the Info Viewer, kept in the registry under
// the settings' key. A profile's page is the header band, the printout's
// body and the footer band, stacked.
class CQuarvelPrintSettings : public GKT_PrintSettings {
public:
    // Printout kinds, as the printable views carry them, and the bands of
    // the header and the footer.
    enum : int {
        kModelViewKind = 1,
        kInfoViewerKind = 2,
        kChartViewKind = 3,
        kHeaderBand = 4,
        kFooterBand = 5,
        kPrintoutCount = 3,
    };
    static int KindToIndex(int kind);
    static int IndexToKind(int index);
    // The profile name of a printout index (0 .. kPrintoutCount - 1).
    static const char* ProfileName(int index);

    // store: where the profiles are kept (null: nothing is read or kept);
    // fields: the "$" variables every header and footer expands (not owned).
    CQuarvelPrintSettings(const plat::RegistryStore* store, GKT_PrintVariables* fields);
    ~CQuarvelPrintSettings() override;

    // Whether the main frame shows a print preview, and its repaint.
    void SetPreviewHooks(std::function<bool()> in_print_preview, std::function<void()> repaint);
    bool IsInPrintPreview() const { return in_print_preview_ && in_print_preview_(); }

    void load_profiles() override { CreateDefaultProfiles(); }
    void save_profiles() override { SaveAllProfiles(); }
    void set_band(GKT_PrintBand* band) override { AttachPrintable(band); }
    void apply_profile_orientation(GKT_PrintBand* band) override { SelectProfileForPrintable(band); }

    void SetModelViewDefaults(GKT_PageLayout& layout, bool read_stored);
    void SetInfoViewerDefaults(GKT_PageLayout& layout, bool read_stored);
    void SetChartViewDefaults(GKT_PageLayout& layout, bool read_stored);
    void ApplyHeaderFooter(GKT_PageLayout& layout, int kind);

    // "Model View" then "Info Viewer", each from its defaults with the stored
    // values read; profile 0 current, the printer left as it is.
    void CreateDefaultProfiles();
    void SaveAllProfiles();
    void SaveCurrentProfile();
    // The current profile from its defaults; delete_stored: its keys go first.
    void RestoreDefaults(bool delete_stored);
    // Reads or writes one profile with its printout's header and footer.
    void ExchangeHeaderFooterRegistry(GKT_PageLayout& layout, int index, bool storing);

    void GetPageSetupData(CPageSetupData& data) const;
    // apply: the profile becomes current on the printer, and an open
    // preview is repainted.
    void SetPageSetupData(const CPageSetupData& data, bool apply);
    void GetHeaderFooterText(bool header, GKT_HeaderFooterText& text, double& height) const;
    void SetHeaderFooterText(bool header, const GKT_HeaderFooterText& text, double height);

    // The list to print: the printable, then its printout's header and footer.
    void AttachPrintable(GKT_PrintBand* printable);
    // The printable's profile current, with its orientation on the printer.
    void SelectProfileForPrintable(GKT_PrintBand* printable);

    // A printout's own values (index 0 .. kPrintoutCount - 1).
    const GKT_HeaderFooterText& header(int index) const { return printouts_.at(std::size_t(index)).header; }
    const GKT_HeaderFooterText& footer(int index) const { return printouts_.at(std::size_t(index)).footer; }
    double header_height(int index) const { return printouts_.at(std::size_t(index)).header_height; }
    double footer_height(int index) const { return printouts_.at(std::size_t(index)).footer_height; }
    bool print_header(int index) const { return printouts_.at(std::size_t(index)).print_header; }
    bool print_footer(int index) const { return printouts_.at(std::size_t(index)).print_footer; }
    bool print_borders(int index) const { return printouts_.at(std::size_t(index)).print_borders; }
    GKT_PrintVariables* variables() const { return fields_; }

private:
    struct Printout {
        GKT_HeaderFooterText header;
        GKT_HeaderFooterText footer;
        double header_height = 0.25;
        double footer_height = 0.25;
        bool print_header = true;
        bool print_footer = true;
        bool print_borders = true;
    };
    void SetDefaults(int index, GKT_PageLayout& layout, bool read_stored);
    // Values read from the store brought back within what prints.
    void KeepReadValuesInRange(GKT_PageLayout& layout, int index);
    std::string ProfileKey(int index) const;

    const plat::RegistryStore* store_;
    GKT_PrintVariables* fields_;
    std::array<Printout, kPrintoutCount> printouts_;
    std::function<bool()> in_print_preview_;
    std::function<void()> repaint_;
};
