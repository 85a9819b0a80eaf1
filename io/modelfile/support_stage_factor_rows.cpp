// The liners' and joints' stage factor sections of the interface part.

#include <array>
#include <string>

#include "io/modelfile/model_file_reader.h"
#include "io/modelfile/model_file_writer.h"
#include "io/modelfile/text_scan.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// The liner record's factors in the order of a row: modulus, Poisson's
// ratio, thickness, peak and residual compressive, peak and residual
// tensile strength, area, inertia, EA, Ft, Ftr.
constexpr std::array<int, CLinerStageFactors::kCount> kLinerRowOrder{
    CLinerStageFactors::kYoungsModulus,   CLinerStageFactors::kPoisson,          CLinerStageFactors::kThickness,
    CLinerStageFactors::kPeakCompressive, CLinerStageFactors::kResidualCompressive,
    CLinerStageFactors::kPeakTensile,     CLinerStageFactors::kResidualTensile,  CLinerStageFactors::kArea,
    CLinerStageFactors::kMomentOfInertia, CLinerStageFactors::kGeoModulus,       CLinerStageFactors::kGeoPeakTensile,
    CLinerStageFactors::kGeoResidualTensile,
};

// Two blanks stand after the joint row's second integer, its second and
// its fifth factor.
bool WideGapBefore(int factor) { return factor == 0 || factor == 2 || factor == 5; }

}  // namespace

bool CModelFileWriter::WriteSupportStageFactorSections() {
    const CModelData& data = settings_.model_data();
    const int stages = settings_.analysis().GetStageCount();
    bool staged_joints = false, staged_liners = false;
    for (const CJointProperties& j : data.joints) staged_joints |= j.staged_slip != 0;
    for (const CLinerProperties& l : data.liners) staged_liners |= l.staged != 0;
    std::string row;
    if (staged_joints) {
        Out("\njoint_stage_factors:\n");
        for (const CJointProperties& j : data.joints) {
            OutLine(j.staged_slip != 0 ? "1" : "0");
            for (int s = 0; s < stages; ++s) {
                const CJointStageFactors& f = j.stage_factors[std::size_t(s)];
                row = plat::format_c("%d %d", int(f.slip_allowed), int(f.defined));
                for (int k = 0; k < CJointStageFactors::kCount; ++k) {
                    row += WideGapBefore(k) ? "  " : " ";
                    row += plat::format_double("%g", f.factors[std::size_t(k)]);
                }
                OutLine(row);
            }
        }
    }
    if (staged_liners) {
        Out("\nliner_stage_factors:\n");
        int number = 0;
        for (const CLinerProperties& l : data.liners) {
            ++number;
            OutLine(l.staged != 0 ? "1" : "0");
            for (int s = 0; s < stages; ++s) {
                const CLinerStageFactors& f = l.stage_factors[std::size_t(s)];
                row = plat::format_c("%d %d %d", number, s + 1, int(f.marked));
                for (const int k : kLinerRowOrder) {
                    row += ' ';
                    row += plat::format_double("%g", f.factors[std::size_t(k)]);
                }
                OutLine(row);
            }
        }
    }
    return true;
}

namespace {

// The two integers and twenty factors of a joint row, and the older row
// without the residual geosynthetic adhesion and friction.
constexpr const char* kJointStageRowTypes = "ddgggggggggggggggggggg";
constexpr int kJointStageRowValues = 2 + CJointStageFactors::kCount;
constexpr int kOldJointStageRowValues = kJointStageRowValues - 2;

// The liner and stage numbers, the active flag and the twelve factors.
constexpr const char* kLinerStageRowTypes = "dddgggggggggggg";

}  // namespace

void CModelFileReader::ReadSupportStageFactorSection(bool joints) {
    const int stages = analysis_.stage_count;
    double v[kJointStageRowValues];
    if (joints) {
        for (int i = 0; i < TableSize(3); ++i) {
            CJointProperties& j = joints_[std::size_t(i)];
            NextSectionLine("a joint's staged switch");
            int staged = 0;
            // A line without the switch leaves the joint as it was.
            if (CTextScan(line_).Integer(staged)) j.staged_slip = staged != 0;
            bool any_slip = false;
            for (int s = 0; s < stages; ++s) {
                CJointStageFactors& f = j.stage_factors[std::size_t(s)];
                NextSectionLine("a joint stage factor row");
                const int n = ReadRowValues(kJointStageRowTypes, v, "the joint stage factor row");
                if (n > 0) f.slip_allowed = std::int32_t(v[0]);
                if (n > 1) f.defined = std::int32_t(v[1]);
                for (int k = 0; k + 2 < n; ++k) {
                    // The older row has no residual geosynthetic values.
                    int factor = k;
                    if (n == kOldJointStageRowValues && k >= CJointStageFactors::kGeoResidualAdhesion) factor += 2;
                    f.factors[std::size_t(factor)] = v[k + 2];
                }
                any_slip |= f.slip_allowed != 0;
            }
            // A staged joint that slips but whose stages all forbid it would
            // never slip: then it slips at every stage.
            if (j.slip_criterion != CJointProperties::kNoSlip && j.staged_slip != 0 && !any_slip) {
                for (CJointStageFactors& f : j.stage_factors) f.slip_allowed = 1;
            }
        }
        return;
    }
    for (int i = 0; i < TableSize(2); ++i) {
        CLinerProperties& l = liners_[std::size_t(i)];
        NextSectionLine("a liner's staged switch");
        int staged = 0;
        l.staged = CTextScan(line_).Integer(staged) ? staged : -1;
        for (int s = 0; s < stages; ++s) {
            CLinerStageFactors& f = l.stage_factors[std::size_t(s)];
            NextSectionLine("a liner stage factor row");
            const int n = ReadRowValues(kLinerStageRowTypes, v, "the liner stage factor row");
            if (n > 2) f.marked = std::uint8_t(v[2] != 0);
            for (int k = 0; k + 3 < n; ++k) f.factors[std::size_t(kLinerRowOrder[std::size_t(k)])] = v[k + 3];
        }
    }
}
