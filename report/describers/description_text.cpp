#include "report/describers/description_text.h"

#include <cfloat>
#include <cmath>

#include "framework/cad/view/info_report_writer.h"
#include "framework/core/formatting.h"

void CDescriptionText::Line(const std::string& line) { AppendLine(line, text_); }

void CDescriptionText::Value(const char* format, double value, double factor, double reference,
                             const std::string& label, const std::string* prefix) {
    AppendLine(FormatWithStageFactor(changed_, format, value, factor, reference, label, prefix), text_);
}

void CDescriptionText::Position(const char* format, double value, double factor, double reference,
                                const std::string& label, const std::string* prefix) {
    AppendLine(FormatPositionWithStageFactor(changed_, format, value, factor, reference, label, prefix), text_);
}

void CDescriptionText::Shown(const char* format, double shown, double factor, double reference,
                             const std::string& label) {
    // Formatted as its own value (factor 1), then judged by the factors given.
    std::string line = FormatWithStageFactor(nullptr, format, shown, 1.0, 1.0, label, nullptr);
    if (std::fabs(factor - reference) > FLT_MIN) {
        line += FormatString(" (factor = %g)", factor);
        if (changed_) {
            *changed_ += '\n';
            *changed_ += line;
        }
    }
    AppendLine(line, text_);
}
