#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/cad/controls/graph_ctrl.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/row_edit_grid.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/settings/user_defined_function.h"

// Edits one user-defined permeability function: its name and its points
// (matric suction, permeability) in a table beside a graph redrawn from the
// table on every change; the function goes to and comes from a function
// file.
class CUserFunctionDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10064,
        IDC_NAME = 16547,
        IDC_TABLE = 16534,
        IDC_IMPORT = 16223,
        IDC_EXPORT = 16224,
        IDC_GRAPH = 16243,
        IDC_COPY_CHART = 16503,
    };
    static constexpr const char* kFilter = "Permeability Function Files (*.fn5)|*.fn5|All Files (*.*)|*.*||";
    static constexpr const char* kExtension = "fn5";

    explicit CUserFunctionDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    void SetLogYAxis(bool on);
    void SetXRange(double low, double high);
    void SetYRange(double low, double high);
    void SetXRangeFromPoints();
    void SetYRangeFromPoints();

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;
    void OnOK() override;
    // The table's columns follow the window's width.
    void on_size(plat::Size client) override;

    // The name and the table read into the function; false (reported) at
    // the first refusal.
    bool ReadFunction();
    // The checks of name and points; false after the message.
    bool ValidatePoints();
    void OnExport();
    void OnImport();
    // "User Defined %d" with the smallest number whose text is not taken.
    static std::string FreeName(const std::vector<std::string>& taken);

    CRowEditGrid& table() { return table_; }
    CGridLinkedGraph& graph() { return graph_; }

    CUserDefinedFunction m_function;
    std::vector<std::string> m_taken;
    std::string m_title = "User Defined Function";
    std::string m_x_label = "Matric Suction ", m_y_label = "Permeability ";
    std::string m_x_unit, m_y_unit;
    // Where the file dialogs start; empty: the system's choice.
    std::filesystem::path m_folder;

private:
    void ShowFunction();
    void FitColumns();

    CRowEditGrid table_;
    CGridLinkedGraph graph_;
    CImageButton buttons_;
    // The value columns as wide as their titles at least.
    std::array<int, 2> value_widths_{};
};
