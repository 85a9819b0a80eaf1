#pragma once

#include <string>

#include "framework/cad/print/print_variables.h"

namespace plat {
class FrameWnd;
class WinApp;
}  // namespace plat

// The model's "$" variables of printed headers, footers and text boxes: the
// stage the active view shows, the stage count and the project summary.
class CProjectTextFields : public GKT_PrintVariables {
public:
    // The eight variables in order with their help texts; app: whose main
    // window's active model they read (null: every value is empty).
    explicit CProjectTextFields(const plat::WinApp* app);

    std::string value_of_added(const std::string& name, const plat::PrintInfo& info) const override;
    // The value of a variable by its exact name; empty without a model, and
    // the stage variables empty without an active view.
    void GetFieldText(const std::string& name, std::string& result) const;

private:
    const plat::WinApp* app_;
};
