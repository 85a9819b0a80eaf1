// The liner and joint stage factors of the interface part.

#include <algorithm>
#include <vector>

#include "model/file/model_file_reader.h"

namespace {

// The blank-separated tokens of a row as numbers, at most `most`; false at
// a token that is not one finite number or past the last one allowed.
bool RowNumbers(std::string_view row, std::size_t most, std::vector<double>& out, std::string_view& bad) {
    out.clear();
    std::size_t at = 0;
    while (at < row.size()) {
        while (at < row.size() && (row[at] == ' ' || row[at] == '\t')) ++at;
        if (at == row.size()) break;
        std::size_t end = at;
        while (end < row.size() && row[end] != ' ' && row[end] != '\t') ++end;
        const std::string_view token = row.substr(at, end - at);
        double value = 0.0;
        // A token past the limit fails like a malformed one, so the caller can name it in its
        // message. The numbers before it stay in out.
        if (out.size() == most || !ParseWholeDouble(token, value)) {
            bad = token;
            return false;
        }
        out.push_back(value);
        at = end;
    }
    // A blank row also ends here, with out empty, so callers check for a minimum count themselves.
    // bad is set only on failure.
    return true;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool IsWhole(double v) { return v == double(int(v)) && v >= -2147483648.0 && v <= 2147483647.0; }

}  // namespace

bool CModelFileReader::ReadLinerStageFactors() {
    // The part reports trouble by leaving through Fail or FailAtEnd, neither of which returns;
    // Guard turns that into false.
    return Guard([&] { ReadLinerStageFactorLines(); });
}

bool CModelFileReader::ReadJointStageFactors() {
    return Guard([&] { ReadJointStageFactorLines(); });
}

void CModelFileReader::ReadLinerStageFactorLines() {
    // The row's order of the twelve factors.
    constexpr int kOrder[] = {
        CLinerStageFactors::kYoungsModulus,    CLinerStageFactors::kPoisson,
        CLinerStageFactors::kThickness,        CLinerStageFactors::kPeakCompressive,
        CLinerStageFactors::kResidualCompressive, CLinerStageFactors::kPeakTensile,
        CLinerStageFactors::kResidualTensile,  CLinerStageFactors::kArea,
        CLinerStageFactors::kMomentOfInertia,  CLinerStageFactors::kGeoModulus,
        CLinerStageFactors::kGeoPeakTensile,   CLinerStageFactors::kGeoResidualTensile};
    // The cap keeps k below kStageSlotCount when it indexes stage_factors. With no stages, just
    // the switch line of each record is read.
    const int stages = std::min(analysis_.stage_count, int(kStageSlotCount));
    std::string line;
    std::vector<double> values;
    for (CLinerProperties& liner : liners_) {
        if (!lines_.Next(line)) FailAtEnd("a liner's stage factor switch");
        int staged = 0;
        // ParseWholeInt refuses any character after the number, so "1  " would fail without the
        // trimming. Blanks before the number still fail.
        if (!ParseWholeInt(WithoutTrailingBlanks(line), staged))
            Fail("a liner's stage factor switch (0 or 1)", line);
        liner.staged = staged;
        for (int k = 0; k < stages; ++k) {
            if (!lines_.Next(line)) FailAtEnd("a liner stage factor row");
            std::string_view bad;
            // Three leading whole numbers are required, and 15 values are the most: those three
            // and one for each entry of kOrder. The liner and stage numbers are checked but not
            // used to find the record; the order of the rows decides that.
            if (!RowNumbers(line, 15, values, bad) || values.size() < 3 || !IsWhole(values[0]) ||
                !IsWhole(values[1]) || !IsWhole(values[2]))
                Fail("a liner stage factor row: liner, stage, active flag and twelve factors",
                     bad.empty() ? std::string_view(line) : bad);
            CLinerStageFactors& record = liner.stage_factors[std::size_t(k)];
            record.marked = values[2] != 0.0 ? 1 : 0;
            // The file's column order differs from the slot order, so each value goes through
            // kOrder: values[5] is the third factor and lands in kThickness. Slots that a shorter
            // row does not reach keep what they held.
            for (std::size_t i = 3; i < values.size(); ++i) record.factors[std::size_t(kOrder[i - 3])] = values[i];
        }
    }
}

void CModelFileReader::ReadJointStageFactorLines() {
    constexpr std::size_t kCurrent = 2 + CJointStageFactors::kCount;
    // Older files lack the geosynthetic residual adhesion and friction.
    constexpr std::size_t kOlder = kCurrent - 2;
    const int stages = std::min(analysis_.stage_count, int(kStageSlotCount));
    std::string line;
    std::vector<double> values;
    for (CJointProperties& joint : joints_) {
        if (!lines_.Next(line)) FailAtEnd("a joint's stage factor switch");
        int staged = 0;
        if (!ParseWholeInt(WithoutTrailingBlanks(line), staged))
            Fail("a joint's stage factor switch (0 or 1)", line);
        // Any nonzero switch is stored as 1, while the liner table keeps the number as read.
        joint.staged_slip = staged != 0 ? 1 : 0;
        // Starts afresh for each joint, since the check after the rows concerns this joint's
        // stages alone.
        bool any_slip = false;
        for (int k = 0; k < stages; ++k) {
            if (!lines_.Next(line)) FailAtEnd("a joint stage factor row");
            std::string_view bad;
            if (!RowNumbers(line, kCurrent, values, bad) || values.size() < 2 || !IsWhole(values[0]) ||
                !IsWhole(values[1]))
                Fail("a joint stage factor row: slip flag, active flag and twenty factors",
                     bad.empty() ? std::string_view(line) : bad);
            CJointStageFactors& record = joint.stage_factors[std::size_t(k)];
            record.slip_allowed = int(values[0]);
            record.defined = int(values[1]);
            for (std::size_t i = 2; i < values.size(); ++i) {
                std::size_t slot = i - 2;
                // The length of the row alone marks the older layout. Its factors up to the one
                // before kGeoResidualAdhesion keep their slots and the rest move up by two, so the
                // value at that slot index goes to kGeoResidualAdhesion + 2. The two slots passed
                // over are left as they were.
                if (values.size() == kOlder && slot >= CJointStageFactors::kGeoResidualAdhesion) slot += 2;
                record.factors[slot] = values[i];
            }
            any_slip = any_slip || record.slip_allowed != 0;
        }
        // A staged joint that slips must slip in some stage.
        if (joint.slip_criterion != CJointProperties::kNoSlip && joint.staged_slip && !any_slip && stages > 0) {
            // Reached only when all the flags read were 0: over three stages 0, 0, 0 becomes 1, 1,
            // 1, while 0, 1, 0 is kept as the file gives it.
            for (int k = 0; k < stages; ++k) joint.stage_factors[std::size_t(k)].slip_allowed = 1;
        }
    }
}
