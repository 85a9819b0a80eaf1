#include "app/project_text_fields.h"

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/shell/main_frame.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/docview.h"

namespace {

struct Field {
    const char* name;
    const char* help;
};
constexpr Field kFields[] = {
    {"StageNumber", "Current viewing stage number"},
    {"StageName", "Current viewing stage name"},
    {"NumberOfStages", "Total number of stages in the model"},
    {"ProjectTitle", "'Project Title' from Project Summary"},
    {"ProjectSummaryAnalysis", "'Analysis' from Project Summary"},
    {"ProjectSummaryComments", "'Comments' from Project Summary"},
    {"ProjectSummaryAuthor", "'Author' from Project Summary"},
    {"ProjectSummaryCompany", "'Company' from Project Summary"},
};

}  // namespace

CProjectTextFields::CProjectTextFields(const plat::WinApp* app) : app_(app) {
    for (const Field& field : kFields) add(field.name, field.help);
}

std::string CProjectTextFields::value_of_added(const std::string& name, const plat::PrintInfo&) const {
    std::string text;
    GetFieldText(name, text);
    return text;
}

void CProjectTextFields::GetFieldText(const std::string& name, std::string& result) const {
    result.clear();
    plat::FrameWnd* main = app_ ? app_->main_window() : nullptr;
    if (!main) return;
    GKT_Doc* doc = ActiveGktDocOf(main);
    const CProjectSettings* settings =
        doc ? dynamic_cast<const CProjectSettings*>(doc->get_entity_manager().filter_list_first(kSlotProjectSettings))
            : nullptr;
    if (!settings) return;
    auto* view = dynamic_cast<GKT_ViewCAD*>(ActiveViewOf(main));
    const CModelDisplayOptions* options = view ? CModelDisplayOptions::Of(view->get_mapper()) : nullptr;
    const int stage = options ? options->current_stage : -1;
    const CAnalysisSettings& analysis = settings->analysis();
    if (name == "StageNumber") {
        if (stage >= 0) result = FormatString("%d", stage + 1);
    } else if (name == "StageName") {
        if (stage >= 0) result = analysis.GetStageName(stage);
    } else if (name == "NumberOfStages") {
        result = FormatString("%d", analysis.GetStageCount());
    } else if (name == "ProjectTitle") {
        result = analysis.GetTitle();
    } else if (name == "ProjectSummaryAnalysis") {
        result = analysis.GetAnalysisText();
    } else if (name == "ProjectSummaryComments") {
        result = analysis.GetComments();
    } else if (name == "ProjectSummaryAuthor") {
        result = analysis.GetAuthor();
    } else if (name == "ProjectSummaryCompany") {
        result = analysis.GetCompany();
    }
}
