/*
 * Keeps the list of stage names in step with the stage count and answers questions about the
 * strength-reduction search rectangle. The constructor and SetNumStages both go through
 * ResizeStageNames, so a change of count keeps the surviving names. The rectangle is held as two
 * opposite corners in whatever order they came, and is put in order only when read.
 */
#include "model/objects/settings/analysis_settings.h"

#include <algorithm>
#include <cmath>

#include "framework/core/geometry.h"
#include "plat/text.h"

namespace {

std::string DefaultStageName(int stage) { return plat::format_c("Stage %d", stage + 1); }

}  // namespace

void ResizeStageNames(std::vector<std::string>& names, int n) {
    // Taken before the resize, so that only added entries get a default: going from 2 names to 4
    // writes "Stage 3" and "Stage 4".
    const std::size_t old_size = names.size();
    names.resize(std::size_t(std::max(n, 0)));
    for (std::size_t i = old_size; i < names.size(); ++i) names[i] = DefaultStageName(int(i));
}

CAnalysisSettings::CAnalysisSettings() { ResizeStageNames(stage_names_, stage_count_); }

void CAnalysisSettings::SetNumStages(int count) {
    stage_count_ = std::clamp(count, int(kMinStages), int(kMaxStages));
    ResizeStageNames(stage_names_, stage_count_);
}

std::string CAnalysisSettings::GetStageName(int stage) const {
    // SetStageNames can leave fewer names than stages, so the index is tested against the list and
    // not against stage_count_.
    if (stage < 0 || std::size_t(stage) >= stage_names_.size()) return DefaultStageName(stage);
    return stage_names_[std::size_t(stage)];
}

void CAnalysisSettings::SetSearchArea(double x1, double y1, double x2, double y2) {
    search_x1_ = x1;
    search_y1_ = y1;
    search_x2_ = x2;
    search_y2_ = y2;
}

bool CAnalysisSettings::GetSearchArea(double& xmin, double& ymin, double& xmax, double& ymax) const {
    xmin = std::min(search_x1_, search_x2_);
    xmax = std::max(search_x1_, search_x2_);
    ymin = std::min(search_y1_, search_y2_);
    ymax = std::max(search_y1_, search_y2_);
    return strength_reduction_ && search_area_on_;
}

bool CAnalysisSettings::IsSearchAreaNonDegenerate() const {
    const double t = RelativeTolerance4(search_x1_, search_y1_, search_x2_, search_y2_);
    return std::fabs(search_x2_ - search_x1_) > t && std::fabs(search_y2_ - search_y1_) > t;
}

bool CAnalysisSettings::HasValidSearchArea() const {
    return strength_reduction_ && search_area_on_ && IsSearchAreaNonDegenerate();
}
