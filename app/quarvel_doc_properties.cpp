// Import Properties: the property tables of another model, of a compressed
// project or of an earlier version's properties file.
#include "app/quarvel_doc.h"

#include <algorithm>

#include "app/dialog_providers.h"
#include "app/product_app.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/file_names.h"
#include "framework/core/zip_archive.h"
#include "model/file/model_file_service.h"
#include "model/file/properties_file.h"
#include "model/objects/settings/analysis_settings.h"
#include "plat/busy_cursor.h"
#include "plat/message_box.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPropertiesFilter =
    "All Properties Files (*.fea; *.fez; *.prp)|*.fea;*.fez;*.zip;*.prp|Quarvel Files (*.fea)|*.fea|"
    "Compressed Quarvel Files (*.fez)|*.fez;*.zip|Quarvel Version 4 Property Files (*.prp)|*.prp|"
    "All Files (*.*)|*.*||";
constexpr const char* kInvalidExtension = "Invalid file extension\n\n Accepted file extensions: .prp, .fea .fez";
constexpr const char* kCannotReadProperties = "Could not read properties from file.";
constexpr const char* kJointedInAxisymmetric =
    "Composite liner properties were not imported because one or more \nproperties have joints which are not "
    "allowed in axisymmetric model.";
// The composite kinds with joint layers between their liners.
constexpr int kFirstJointedComposite = 3, kLastJointedComposite = 6;

void Exclaim(const std::string& text) {
    plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace

bool CQuarvelDoc::HasJointedCompositeLiners() const {
    if (!settings_) return false;
    const std::vector<CCompositeProperty>& composites = settings_->model_data().composite_properties;
    return std::any_of(composites.begin(), composites.end(), [](const CCompositeProperty& c) {
        return c.GetCompositeType() >= kFirstJointedComposite && c.GetCompositeType() <= kLastJointedComposite;
    });
}

void CQuarvelDoc::OnImportProperties() {
    if (!settings_ || !app_ || !app_->dialogs().properties.properties_import) return;
    using Import = CPropertyDialogs::PropertiesImport;
    Import choice;
    if (!app_->dialogs().properties.properties_import(choice)) return;
    const auto& g = choice.groups;
    if (std::none_of(g.begin(), g.end(), [](bool on) { return on; })) return;

    enum class Source { model, archive, version4 };
    Source source = Source::model;
    fs::path file;
    for (;;) {
        fs::path chosen;
        if (!GetOpenFilePath(chosen, kPropertiesFilter, "fea")) return;
        const std::string name = chosen.filename().string();
        if (HasFileExtension(name, "fea")) {
            source = Source::model;
        } else if (HasFileExtension(name, "fez") || HasFileExtension(name, "zip")) {
            source = Source::archive;
        } else if (HasFileExtension(name, "prp")) {
            source = Source::version4;
        } else {
            Exclaim(kInvalidExtension);
            continue;
        }
        file = chosen;
        break;
    }

    // The archive's model file lives in the temporary folder while the
    // archive object does.
    GKT_ZipArchive archive(file_service_->TemporaryFolder());
    if (source == Source::archive) {
        fs::path extracted;
        if (file_service_->TemporaryFolder().empty() || !archive.open(file, GKT_ZipArchive::read_mode) ||
            !archive.extract_by_extension("fea", extracted, true)) {
            plat::message_box("Unable to open fez file");
            return;
        }
        file = extracted;
    }
    CancelOperation();

    CModelData& tables = settings_->model_data();
    if (source == Source::version4) {
        const plat::BusyCursor busy;
        CPropertiesFile properties(tables);
        if (!properties.Open(file)) {
            Exclaim("Cannot open file \"" + file.string() + "\"");
            return;
        }
        const bool read = properties.ReadProperties(g[Import::kMaterials], g[Import::kBolts], g[Import::kLiners],
                                                    g[Import::kJoints]);
        properties.Close();
        if (!read) {
            Exclaim(std::string(kCannotReadProperties) + "\n\n" + properties.GetErrorText());
            return;
        }
    } else {
        const std::vector<CCompositeProperty> composites = tables.composite_properties;
        const std::vector<plat::Colour> composite_colours = tables.composite_colours;
        {
            const plat::BusyCursor busy;
            if (!file_service_->ImportProperties(file, g[Import::kMaterials], g[Import::kJoints], g[Import::kBolts],
                                                 g[Import::kLiners])) {
                Exclaim(kCannotReadProperties);
                return;
            }
        }
        if (g[Import::kLiners] && settings_->analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric &&
            HasJointedCompositeLiners()) {
            Exclaim(kJointedInAxisymmetric);
            tables.composite_properties = composites;
            tables.composite_colours = composite_colours;
        }
        std::string notes;
        for (const std::string& note : file_service_->GetNotes()) notes += (notes.empty() ? "" : "\n\n") + note;
        if (!notes.empty()) plat::message_box(notes, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    }
    change_flags_.materialColours = 1;
    CommitEdit("Import properties");
}
