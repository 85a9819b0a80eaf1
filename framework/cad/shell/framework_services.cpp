/*
 * Connects the framework's controls to the platform and to the program's resources.
 * InstallFrameworkServices hands the resource chain to the menus and image buttons and gives
 * hyperlinks their opener; it keeps references to the chain, so the chain must outlive their use.
 * The other functions open files, folders and addresses, show the settings dialogs, and let the
 * user pick which of a model's files to open in an editor.
 */
#include "framework/cad/shell/framework_services.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/do_modal.h"
#include "framework/cad/controls/hyperlink_static.h"
#include "framework/cad/controls/program_launcher.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/core/file_names.h"
#include "framework/core/temp_names.h"
#include "framework/core/text_utils.h"
#include "framework/core/zip_archive.h"
#include "framework/entities/entity.h"
#include "plat/common_dialogs.h"
#include "plat/frame_host.h"
#include "plat/message_box.h"
#include "plat/resources.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

// The result codes follow the Windows ShellExecute convention, where a value above 32 means
// success. Only kOpened lies above that limit.
constexpr int kOpened = 42;
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

// The scheme separator may stand anywhere in the text, but mailto: only at the start. A web name
// without a scheme is therefore taken for a file name.
bool is_address(const std::string& target) {
    return target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
}

}  // namespace

bool IsMiddleButtonDown() { return IsKeyDown(plat::VK_MBUTTON); }

void RequestHover(plat::Wnd* window) {
    if (window) window->TrackMouseHover();
}

void MakeToolbarDropDown(plat::FrameHost* host, int toolbar, unsigned command) {
    if (!host || toolbar < 0) return;
    host->set_toolbar_dropdown(toolbar, command);
}

// Files are tested before the opener is called, so that a missing file (2) and an unreadable one
// (5) can be told apart; any failure of the opener itself becomes 31. Addresses skip the tests
// because they name nothing on the disk.
int ShellOpenCode(const std::string& target) {
    if (target.empty()) return kFileNotFound;
    if (!is_address(target)) {
        std::error_code ec;
        // With the error code this overload does not throw; a path that cannot be examined counts
        // as not found.
        if (!std::filesystem::exists(target, ec)) return kFileNotFound;
        if (::access(target.c_str(), R_OK) != 0) return kAccessDenied;
    }
    return plat::shell_open(target) ? kOpened : kNoAssociation;
}

bool OpenWebAddress(const std::string& address) { return ShellOpenCode(address) > 32; }

void UseResourceChainForImageButtons(const plat::ResourceChain& chain) {
    CImageButton::Resources resources;
    // The loaders hold the chain by reference and look things up when a button asks, so the chain
    // must still exist then. A negative id means no resource, and is caught before the cast would
    // turn it into a huge unsigned number.
    resources.load_icon = [&chain](int icon_id) -> CButtonIconPtr {
        if (icon_id < 0) return nullptr;
        plat::Loaded<plat::Image> bitmap = chain.load_bitmap(static_cast<unsigned>(icon_id));
        if (!bitmap) return nullptr;
        auto icon = std::make_shared<CButtonIcon>();
        icon->colour = std::move(*bitmap.value);
        const int w = icon->colour.width(), h = icon->colour.height();
        // The mask starts black, meaning the picture shows; the loop turns it white wherever the
        // bitmap has the mask colour, which makes those pixels transparent.
        icon->mask = plat::Image(w, h, plat::rgb(0, 0, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (icon->colour.pixel(x, y) == plat::kResourceMaskColour)
                    icon->mask.set_pixel(x, y, plat::rgb(255, 255, 255));
        // The centre, rounded down: a 16 by 15 image gets (8, 7).
        icon->hot_spot = {w / 2, h / 2};
        return icon;
    };
    resources.load_toolbar = [&chain](int toolbar_id, CToolbarStrip& strip) {
        if (toolbar_id < 0) return false;
        plat::Loaded<plat::ToolbarSpec> spec = chain.load_toolbar(static_cast<unsigned>(toolbar_id));
        if (!spec) return false;
        strip.commands.assign(spec.value->buttons.begin(), spec.value->buttons.end());
        strip.bitmap = std::move(spec.value->images);
        return true;
    };
    resources.load_string = [&chain](int string_id) {
        return string_id < 0 ? std::string() : chain.string_or_empty(static_cast<unsigned>(string_id));
    };
    CImageButton::SetResources(std::move(resources));
}

void SetDropDownMenu(CImageButton& button, std::shared_ptr<const QXMenu> menu, CImageButton::CommandPost post) {
    if (!menu) {
        button.SetDropDown({}, {});
        return;
    }
    // The callback shares ownership of the menu but holds the button only by pointer, so it must
    // not run once the button is gone. ToMenu is called at each opening, not once here.
    CImageButton* const target = &button;
    button.SetDropDown([target, menu](plat::Point screen) { return target->TrackPopupMenu(menu->ToMenu(), screen); },
                       std::move(post));
}

int ShowGridSettingsDialog(GKT_GridSettings& settings) {
    return CDoModal::grid_dialog(settings.shown, settings.spacing_x, settings.spacing_y, settings.style,
                                 settings.colour);
}

int ShowSnapSettingsDialog(GKT_SnapSettings& settings) {
    return CDoModal::snap_dialog(settings.snap, settings.tracking, settings.ortho);
}

void OpenDocumentFolder(const GKT_Doc& document) {
    CProgramLauncher launcher(&document, "explorer");
    launcher.OpenFolder();
}

namespace {

// The files beside the model that share its name, as list items by extension.
void list_companion_files(const std::filesystem::path& path, CGKT_ListDataArray& list, const std::string& own) {
    std::error_code ec;
    const std::string stem = lower_ascii(path.stem().string());
    // If the folder cannot be opened, the error code makes the iterator equal to the end and the
    // list stays empty.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        if (entry.is_directory(ec)) continue;
        // Names are compared without regard to case, so Dam.DAT and dam.txt belong together.
        if (lower_ascii(entry.path().stem().string()) != stem) continue;
        const std::string extension = GetFileExtension(entry.path().filename().string());
        const bool mine = lower_ascii(extension) == lower_ascii(own);
        // Numbers run from 1 in the order found; the model's own extension is the one flagged.
        list.items.emplace_back(extension, static_cast<std::int32_t>(list.items.size() + 1), mine, mine);
    }
}

}  // namespace

// Collects the extensions, lets the user check some, then opens each checked one. Whether archive
// is set decides between extracting an entry and opening a file beside the model.
void OpenDocumentFilesInEditor(const GKT_Doc& document) {
    const std::string path = document.GetPathName().string();
    if (path.empty()) {
        plat::message_box("File must be saved first");
        return;
    }
    CGKT_ListDataArray list;
    const std::string own = GetFileExtension(path);
    list_companion_files(document.GetPathName(), list, own);

    // A compressed model lists the entries of its archive instead.
    std::unique_ptr<GKT_ZipArchive> archive;
    if (document.is_zip_path(path)) {
        std::vector<std::string> extensions;
        // The extensions are copied first, because the loop below clears list.items while it is
        // still going through them.
        for (const CGKT_ListData& item : list.items) extensions.push_back(item.text);
        for (const std::string& extension : extensions) {
            const std::string candidate = ChangeFileExtension(path, extension);
            if (!document.is_zip_path(candidate)) continue;
            list.items.clear();
            auto opened = std::make_unique<GKT_ZipArchive>(DefaultTempFolder());
            std::vector<std::string> names;
            if (opened->open(candidate, GKT_ZipArchive::read_mode) && opened->list_entries(names, false)) {
                // The list is empty only for the first entry, so that one alone is flagged.
                for (const std::string& name : names)
                    list.items.emplace_back(GetFileExtension(name), static_cast<std::int32_t>(list.items.size() + 1),
                                            list.items.empty(), list.items.empty());
                archive = std::move(opened);
            }
            break;
        }
    }
    // Each item keeps its number when it moves: txt as 1 and dat as 2 become dat 2, txt 1. Numbers
    // therefore no longer give the position.
    std::stable_sort(list.items.begin(), list.items.end(), [](const CGKT_ListData& a, const CGKT_ListData& b) {
        return lower_ascii(a.text) < lower_ascii(b.text);
    });
    if (CDoModal::selection_filter(list, "Select File Extensions", "Check the file(s) you want to open in Wordpad",
                                   "Available Extensions for the Active Document") != plat::IDOK)
        return;
    for (const CGKT_ListData& item : list.items) {
        if (!item.checked) continue;
        if (archive) {
            // The extracted copy outlives the archive's own temporary files: the
            // editor reads it after this command has ended.
            std::filesystem::path extracted;
            // An entry that cannot be extracted is passed over, and the other checked ones are
            // still opened.
            if (!archive->extract_by_extension(item.text, extracted, false)) continue;
            // For a model named Dam and the extension txt this is Dam.txt in the temporary folder;
            // a copy left from an earlier call is overwritten.
            const std::filesystem::path kept =
                DefaultTempFolder() / (document.GetPathName().stem().string() + "." + item.text);
            std::error_code ec;
            std::filesystem::copy_file(extracted, kept, std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec) CProgramLauncher::OpenFileInTextEditor(kept.string());
        } else {
            CProgramLauncher launcher(&document, item.text.c_str());
            launcher.OpenListedInWordpad({item.text});
        }
    }
}

bool LoadMenuTopTexts(const plat::ResourceChain& chain, int menu_id, std::vector<std::string>& texts) {
    if (menu_id <= 0) return false;
    const plat::MenuTemplate* menu = chain.find_menu(static_cast<unsigned>(menu_id));
    if (!menu) return false;
    // Cleared only after the menu is found, so on failure the caller's list keeps its contents.
    texts.clear();
    for (const plat::MenuTemplateItem& item : menu->items) texts.push_back(item.text);
    return true;
}

void InstallFrameworkServices(const plat::ResourceChain& chain) {
    QXMenu::SetResourceChain(&chain);
    SetMenuTextsLoader([&chain](int menu_id, std::vector<std::string>& texts) {
        return LoadMenuTopTexts(chain, menu_id, texts);
    });
    UseResourceChainForImageButtons(chain);
    // Hyperlinks get the function that returns the full code, not just success or failure.
    CHyperLinkStatic::SetOpener(ShellOpenCode);
}
