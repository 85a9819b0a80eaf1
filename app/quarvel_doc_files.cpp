// The document's road between files and the model: which reader a path
// goes to, the save dialog, and the name an imported model takes.
#include "app/quarvel_doc.h"

#include "app/product_app.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/file_names.h"
#include "plat/docview.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUncompressedFirst = "Quarvel Files (*.fea)|*.fea|Compressed Quarvel Files (*.fez)|*.fez||";
constexpr const char* kCompressedFirst = "Compressed Quarvel Files (*.fez)|*.fez|Quarvel Files (*.fea)|*.fea||";
constexpr const char* kZipFirst =
    "Compressed Quarvel Files (*.zip)|*.zip|Compressed Quarvel Files (*.fez)|*.fez|Quarvel Files (*.fea)|*.fea||";

// The Kessa model files of every format, current and older.
constexpr const char* kKessaExtensions[] = {"kes", "ked", "kep", "ipt"};

bool IsKessaFile(const std::string& name) {
    for (const char* extension : kKessaExtensions)
        if (HasFileExtension(name, extension)) return true;
    return false;
}

std::string WithoutExtension(const std::string& title) {
    const std::size_t dot = title.rfind('.');
    return dot == std::string::npos || dot == 0 ? title : title.substr(0, dot);
}

}  // namespace

bool CQuarvelDoc::OnOpenDocument(const fs::path& path) {
    if (!is_initialized()) Initialize();
    // A recovered snapshot is only read: its undo list comes with it.
    if (services().opening_recovered && services().opening_recovered()) return ReadModelFile(path, true);
    const std::string name = path.filename().string();
    bool opened = false;
    if (is_zip_path(path)) {
        opened = OpenCompressed(path);
    } else if (IsKessaFile(name)) {
        opened = ImportKessaModel(path);
    } else if (HasFileExtension(name, "vnt")) {
        opened = ImportVantleModel(path);
    } else {
        opened = ReadModelFile(path, false);
    }
    if (!opened) return false;

    // The untouched empty model the program opened at start gives way.
    if (plat::DocTemplate* own = GetDocTemplate(); own && own->app()) {
        for (plat::DocTemplate* doc_template : own->app()->templates())
            for (plat::Document* other : doc_template->GetDocuments())
                if (other != this && other->GetPathName().empty() && !other->IsModified()) other->OnCloseDocument();
    }
    record_first_state("Open Document");
    UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

CQuarvelDoc::SaveFilter CQuarvelDoc::ChooseSaveFilter(const fs::path& path, bool prefer_uncompressed) {
    SaveFilter uncompressed{kUncompressedFirst, "fea"}, compressed{kCompressedFirst, "fez"};
    const std::string name = path.filename().string();
    if (HasFileExtension(name, "fea")) return uncompressed;
    if (HasFileExtension(name, "fez")) return compressed;
    if (HasFileExtension(name, "zip")) return {kZipFirst, "zip"};
    return prefer_uncompressed ? uncompressed : compressed;
}

bool CQuarvelDoc::DoSave(const fs::path& path, bool replace) {
    fs::path target = path;
    if (target.empty()) {
        const SaveFilter choice = ChooseSaveFilter(GetPathName(), app_ && app_->prefer_uncompressed());
        target = WithoutExtension(GetTitle());
        if (!GetSaveFilePath(target, choice.filter, choice.extension, GetPathName().parent_path())) return false;
    }
    // A save that failed has said why; the document stays as it was.
    if (!OnSaveDocument(target)) return false;
    if (replace) {
        SetPathName(target);
        if (plat::DocTemplate* own = GetDocTemplate(); own && own->app())
            own->app()->AddToRecentFileList(target.string());
    }
    return true;
}

void CQuarvelDoc::RenameImportedModel() {
    const std::string path = GetPathName().string();
    const std::string title = GetTitle();
    for (const char* extension : {"kes", "ked", "kep", "ipt", "vnt"}) {
        if (!HasFileExtension(path, extension)) continue;
        if (!HasFileExtension(title, extension)) return;
        const std::string renamed = ChangeFileExtension(title, "fez");
        SetPathName(fs::path(), false);
        SetTitle(renamed);
        SetModifiedFlag(true);
        return;
    }
}
