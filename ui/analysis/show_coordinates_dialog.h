#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/rollup_window.h"
#include "model/objects/settings/model_kinds.h"
#include "ui/analysis/pick_list_rollup.h"

class CMainFrame;

// The Show Coordinates tool window over the model windows: the model's ten
// kinds of object, the active model window and the other windows of its
// model, and the label style kept under the product's "Coordinates" key.
class CShowCoordinatesDialog : public CPickListRollup {
public:
    enum : int { IDD = 10096 };
    static constexpr const char* kRegistryName = "Show Coordinates";

    struct Kind {
        const char* name;
        int code;
    };
    // In the list's order.
    static constexpr std::array<Kind, 10> kKinds{{
        {"External Boundary", kTypeExternal},
        {"Excavation Boundaries", kTypeExcavation},
        {"Stage Boundaries", kTypeStage},
        {"Material Boundaries", kTypeMaterial},
        {"Structural Interface Boundaries", kTypeStructuralInterface},
        {"Joint Boundaries", kTypeJoint},
        {"Bolts", kTypeBolt},
        {"Piezo Lines", kTypePiezometricLine},
        {"Discharge Sections", kTypeDischargeSection},
        {"SSR Zone", kTypeSSRSearchArea},
    }};

    explicit CShowCoordinatesDialog(CMainFrame* frame);
    ~CShowCoordinatesDialog() override;
    // Made and shown over the main frame; false when it could not be.
    bool Create();

    void FillKinds() override;
    ViewContext GetActiveViewContext() const override;
    void GetDocumentViewContexts(std::vector<plat::View*>& views,
                                 std::vector<GKT_ViewMapper*>& mappers) const override;
    std::string GetSettingsKey() const override;

    // CRollupWindow: the frame's own closing destroys the window and nothing more.
    void BringToFront() override;
    void Destroy() override { DestroyWindow(); }
    void CancelInput(bool) override {}

    // Close, Enter, Escape and the caption's close box.
    void OnOK() override { close_window(); }
    void OnCancel() override { close_window(); }

private:
    // The window goes; once the handler has returned, the frame lets go of
    // it, the document's coordinate mode ends and the frame cancels.
    void close_window();

    // Held while the object lives: a posted task checks it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The roll-up the main frame opens: made and shown; null when it could not be.
std::unique_ptr<CRollupWindow> OpenShowCoordinatesDialog(CMainFrame& frame);
