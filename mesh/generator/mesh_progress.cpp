#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"

namespace {

// A progress text grows by one dot per step until it is longer than this.
constexpr std::size_t kLongestProgressText = 99;

constexpr const char* kIdleStatusText = "For Help, press F1";

}  // namespace

void QXMesh::ProgressText(const std::string& text) {
    if (status_ == nullptr) return;
    progress_text_ = text;
    progress_base_length_ = text.size();
    status_->set_status_text(progress_text_);
}

void QXMesh::ProgressStep(int, int) {
    if (status_ == nullptr || progress_text_.empty()) return;
    if (progress_text_.size() > kLongestProgressText) {
        progress_text_.resize(progress_base_length_);
    } else {
        progress_text_ += '.';
    }
    status_->set_status_text(progress_text_);
}

void QXMesh::CheckCancel() {}

void QXMesh::ProgressEnd() {
    if (status_ == nullptr) return;
    progress_text_.clear();
    progress_base_length_ = 0;
    status_->set_status_text(kIdleStatusText);
}
