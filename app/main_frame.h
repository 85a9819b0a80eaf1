#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/interface_frame.h"
#include "app/rollup_window.h"
#include "plat/menu.h"

class CProgressDialog;
class CQuarvelApp;
class CQuarvelDoc;
class CQuarvelDocLink;
class CQuarvelViewLink;
class GKT_ZipArchive;
class QXMenu;

// The program's main window: the menus and the eleven toolbars of the
// modeler, the seven status-bar panes bound to the drawing aids, the prompt
// bar, the window-tab strip, the five roll-up windows, the ends of every
// interactive operation (Escape and Enter) and the frame's own settings.
class CMainFrame : public CInterfaceFrame {
public:
    static constexpr plat::ClassInfo class_info{"CMainFrame", &CInterfaceFrame::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    static constexpr int kDefaultDxfArcDiscretization = 16;
    static constexpr double kDefaultDxfEpsilon = 1e-8;
    // Where the process's folder is written when the frame closes.
    static constexpr const char kCurrentFolderKey[] = "Software\\Orvexa\\Quarvel 5.0\\Model";
    // The product pages the Help menu opens.
    static constexpr const char kDownloadPage[] = "https://www.orvexa.com/quarvel/download";
    static constexpr const char kHomePage[] = "https://www.orvexa.com/";
    static constexpr const char kOrderingPage[] = "https://www.orvexa.com/order";
    static constexpr const char kTutorialsPage[] = "WebHelp\\Tutorials\\Quarvel_Tutorials.htm";

    CMainFrame();
    ~CMainFrame() override;

    int OnCreate(plat::CreateContext* context) override;
    // The framework's slots, each forwarding to the member below it.
    bool get_document_extensions(std::vector<std::string>& extensions) override;
    bool GetSnapshotExtensions(std::vector<std::string>& extensions);
    bool register_toolbars() override;
    bool CreateToolbars();
    bool set_dropdown_buttons() override;
    bool SetDropdownButtons();
    QXMenu* dropdown_menu(QXMenu& menu, unsigned command) override;
    QXMenu* GetDropdownMenu(QXMenu& menu, unsigned command);
    // The help page below the help folder: id 0 the running mode's, else
    // the dialog's of that template id; empty when the program has no page
    // of its own (no model window, no mode, or a mode without one). An id
    // without a page goes to the framework, which says the topic is missing.
    std::string GetHelpTopic(unsigned id);
    std::string help_topic(int help_id) override;
    // The page of a mode's help; empty for a mode without one.
    static std::string ModeHelpTopic(int mode);
    bool create_status_bar(const std::vector<unsigned>& indicators) override;  // forwards to CreateStatusBar
    bool CreateStatusBar(const std::vector<unsigned>& indicators);
    void OnClose() override;
    void on_wheel(const plat::WheelInput& wheel) override;
    bool on_frame_key(const plat::KeyInput& key, plat::KeyModifiers modifiers) override;

    // The menu bars with their images and key texts: a model window's, and
    // the one shown while no model is open.
    plat::Menu BuildModelMenu();
    plat::Menu BuildDefaultMenu();
    // The Info Viewer's menu bar, with the images of its commands.
    plat::Menu BuildInfoViewerMenu();

    // The roll-ups: each kind opens once; opening an open one brings it to
    // the front. Each command stays greyed while its window is not provided.
    void OpenAssignRollup(plat::Document& document);
    void OpenGroundwaterConditionsRollup(plat::Document& document);
    void OpenShowCoordinatesRollup();
    void OpenDisplayOptionsRollup();
    void OpenMeshSetupRollup(plat::Document& document);
    // Destroys them in the order Assign, Display Options, Mesh Setup,
    // groundwater conditions, Show Coordinates.
    void CloseRollups();
    CRollupWindow* rollup(RollupKind kind) const { return rollups_[static_cast<int>(kind)].get(); }
    // A roll-up the user closed himself leaves its slot.
    void RollupClosed(RollupKind kind);

    // Escape: the running operation ends and the model returns to idle.
    void OnCancelOperation();
    // Enter: the typed text goes to the console or the running mode.
    void OnFinishOperation();
    // The active model view and document; null while none is active.
    CQuarvelViewLink* GetActiveQuarvelView() const;
    CQuarvelDocLink* GetActiveQuarvelDoc() const;

    // The developer console: the command line's text as a developer's
    // command; true when it was one (the command line is then emptied).
    // Other text goes to the running mode.
    bool RunDeveloperCommand();
    // Notepad and Wordpad: the model file (or its groundwater input) in the
    // desktop's text editor.
    void OpenModelInTextEditor(CQuarvelDoc& doc, const std::string& text);
    // Copy Folder: every model file below a "From" folder read and written
    // to the same place below a "To" folder, the folders kept under the key.
    // progress: where the files' texts go; null: the status bar. False when
    // it was cancelled or stopped before every file was visited.
    void OnCopyFolder();
    bool CopyFolder(const std::string& key, CProgressDialog* progress = nullptr);
    void ExchangeCopyFolders(const std::string& key, bool storing);
    const std::filesystem::path& copy_folder_from() const { return folder_one_; }
    const std::filesystem::path& copy_folder_to() const { return folder_two_; }

    // Writes the process's folder; false when it could not be written.
    bool StoreCurrentFolder();
    void ReadFrameSettings();
    void WriteFrameSettings();
    void OnPreferences();

    int dxf_arc_discretization() const { return dxf_arc_discretization_; }
    double dxf_epsilon() const { return dxf_epsilon_; }
    int infoviewer_coordinates() const { return infoviewer_coordinates_; }

    // The message pane follows the active model's mesh: its element and
    // node counts, or (empty counts) no counts of a mesh that has gone. A
    // change shows at once; the same counts again leave whatever message
    // came since.
    void ShowMeshCounts(const std::string& counts);

private:
    CQuarvelApp* quarvel_app() const;
    using RollupMaker = std::function<std::unique_ptr<CRollupWindow>()>;
    // Shows the kind's window: the open one to the front, else a new one.
    void open_rollup(RollupKind kind, const RollupMaker& make, bool show);
    void destroy_rollup(RollupKind kind);
    void add_link(unsigned id, std::string target);

    int dxf_arc_discretization_ = kDefaultDxfArcDiscretization;
    double dxf_epsilon_ = kDefaultDxfEpsilon;
    int infoviewer_coordinates_ = 0;
    std::string mesh_counts_;
    std::array<std::unique_ptr<CRollupWindow>, kRollupKinds> rollups_;
    // Copy Folder's two folders; the archive whose entry the text editor shows.
    std::filesystem::path folder_one_;
    std::filesystem::path folder_two_;
    std::unique_ptr<GKT_ZipArchive> editor_archive_;
};
