#pragma once

#include <string>
#include <vector>

#include "app/show_coordinates_window.h"
#include "framework/cad/controls/icon_button.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/multi_check_list_box.h"
#include "framework/cad/controls/rollup_dialog.h"
#include "plat/dialog.h"
#include "ui/controls/colour_picker.h"

class CMainFrame;
class GKT_EntityManager;
class GKT_Event;
class GKT_ViewMapper;
namespace plat {
class View;
}

// A tool window that turns the coordinate labels of the drawing's objects on
// and off, kind by kind in a three-state list or object by object picked in
// the view, and sets how the views draw those labels. It knows nothing of
// the model: the layer above names the kinds and finds the views.
class CPickListRollup : public CModeless_Rollup_Dialog, public CShowCoordinatesWindow {
public:
    enum : int {
        IDC_KINDS = 16943,
        IDC_SHOW_ALL = 16937,
        IDC_CLEAR_ALL = 16938,
        IDC_MORE = 16939,
        IDC_FORMAT_GROUP = 16935,
        IDC_DECIMALS_LABEL = 16944,
        IDC_DECIMALS = 16660,
        IDC_DECIMALS_SPIN = 16947,
        IDC_TEXT_COLOUR_LABEL = 16936,
        IDC_BACK_COLOUR_LABEL = 16945,
        IDC_TEXT_COLOUR = 16527,
        IDC_BACK_COLOUR = 16521,
        IDC_TRANSPARENT = 16529,
        IDC_SELECTED_VERTICES = 16532,
        IDC_FORMAT_MARKER = 16322,
        IDC_CLOSE = 16448,
        IDI_MORE = 8033,
        IDI_SHOW_ALL = 8034,
        IDI_CLEAR_ALL = 8035,
    };
    static constexpr int kMaxDecimals = 10;
    static constexpr int kPickCursor = 50003;

    // The active view with its mapper and its document's entity manager;
    // any of them may be null.
    struct ViewContext {
        plat::View* view = nullptr;
        GKT_ViewMapper* mapper = nullptr;
        GKT_EntityManager* manager = nullptr;
    };

    explicit CPickListRollup(std::string registry_name);
    ~CPickListRollup() override;
    // The template, with the format controls shown.
    static plat::DialogTemplate make_template(int template_id, const std::string& caption);

    // The checks and the format controls from the active view and its model.
    virtual void RefreshFromModel();
    // The kinds' names and codes, one per row.
    virtual void FillKinds() = 0;
    virtual ViewContext GetActiveViewContext() const = 0;
    // Every model view of the active document and its mapper, in step.
    virtual void GetDocumentViewContexts(std::vector<plat::View*>& views,
                                         std::vector<GKT_ViewMapper*>& mappers) const = 0;
    // The key the label style is kept under.
    virtual std::string GetSettingsKey() const = 0;
    // The rows' checks into the objects; an indeterminate row is left alone.
    virtual void ApplyKindChecks();

    // The main frame, whose slot holds this window.
    void SetOwnerSlot(CMainFrame* owner) { m_owner = owner; }

    // The view's events while picking: a click or a crossing window toggles
    // the labels of the listed kinds' objects it meets.
    bool HandlePick(GKT_Event& event, GKT_EntityManager& manager) override;

    // The format controls shown or hidden; the window grows or shrinks by
    // their width.
    void ShowFormatControls(bool show);
    // The decimals, colours and transparency into every view of the document.
    void ApplyLabelStyle();
    void OnMore();
    void OnShowAll() { check_all(plat::BST_CHECKED); }
    void OnClearAll() { check_all(plat::BST_UNCHECKED); }

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnDestroy() override;

    bool FormatControlsShown() const { return m_formatShown; }
    const std::vector<std::string>& KindNames() const { return m_kindNames; }
    const std::vector<int>& KindCodes() const { return m_kindCodes; }
    plat::CheckListBox& KindList() { return m_kindList; }

protected:
    // Raised while the controls are filled, so that their change events
    // write nothing back.
    struct Refreshing {
        explicit Refreshing(int& depth) : depth_(depth) { ++depth_; }
        ~Refreshing() { --depth_; }
        Refreshing(const Refreshing&) = delete;
        Refreshing& operator=(const Refreshing&) = delete;
        int& depth_;
    };
    // The row of each kind code present in the list, or -1.
    int row_of_kind(int code) const;
    void repaint_views() const;

    std::vector<std::string> m_kindNames;
    std::vector<int> m_kindCodes;
    CMainFrame* m_owner = nullptr;
    bool m_formatShown = true;
    int m_refreshDepth = 1;

private:
    void check_all(int check);
    void OnTransparent();
    void OnSelectedVertices();
    // The decimals shown, kept within 0 to kMaxDecimals.
    int decimals_shown() const;

    CMultiCheckListBox m_kindList;
    CColourPicker m_textColour;
    CColourPicker m_backColour;
    CImageButton m_buttons;
    CIconButton m_more;
};
