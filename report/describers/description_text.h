#pragma once

#include <array>
#include <string>

#include "model/objects/settings/stage_slots.h"

// A describer's text as it grows, one line at a time, and the collector of
// the lines whose stage factor changed (null: none).
class CDescriptionText {
public:
    explicit CDescriptionText(std::string* changed) : changed_(changed) {}

    // A fixed line: a heading, a type name, a flag. Never collected.
    void Line(const std::string& line);
    // A value of a stage-dependent quantity: the format ("...%g %s") filled
    // with value times the factor in force and the label; with the factor's
    // text and collected when the factor differs from the reference.
    void Value(const char* format, double value, double factor, double reference, const std::string& label,
               const std::string* prefix = nullptr);
    // The same for a position or an elevation, whose format takes it as "%s".
    void Position(const char* format, double value, double factor, double reference, const std::string& label,
                  const std::string* prefix = nullptr);
    // A value already scaled, judged by the factors given (a value derived
    // from another quantity's factor).
    void Shown(const char* format, double shown, double factor, double reference, const std::string& label);

    std::string& text() { return text_; }

private:
    std::string* changed_;
    std::string text_;
};

// The record of a stage with its factors and the one it is compared with:
// the last marked record at or before the stage, and the marked one before
// it (the default record with compare_with_base). The default record (every
// factor 1) stands in when staging is off, the stage is -1 or none is marked.
template <class Record>
struct CStageRecords {
    const Record& in_force;
    const Record& reference;
};

template <class Record, class Marked>
CStageRecords<Record> FindStageRecords(const std::array<Record, kStageSlotCount>& records, bool on, int stage,
                                       bool compare_with_base, Marked marked) {
    static const Record kDefault;
    if (!on || stage < 0 || stage >= kStageSlotCount) return {kDefault, kDefault};
    int i = stage;
    while (i >= 0 && !marked(records[std::size_t(i)])) --i;
    if (i < 0) return {kDefault, kDefault};
    if (compare_with_base) return {records[std::size_t(i)], kDefault};
    int j = i - 1;
    while (j >= 0 && !marked(records[std::size_t(j)])) --j;
    return {records[std::size_t(i)], j >= 0 ? records[std::size_t(j)] : kDefault};
}

// A stage index the describers take: -1 (the base values) to 304.
inline bool IsDescribedStage(int stage) { return stage >= -1 && stage < kStageSlotCount; }
