#pragma once

#include <string>
#include <vector>

class GKT_InfoDocument;
class GKT_InfoSection;

// Conversion factors out of the Metric MPa system (m, MN, MPa).
namespace unit_factors {
inline constexpr double kStandardGravity = 9.80665;     // m/s2
inline constexpr double kPoundForceNewtons = 4.4482216152605;

inline constexpr double kTonnesPerMN = 1000.0 / kStandardGravity;
inline constexpr double kLbsPerMN = 1.0e6 / kPoundForceNewtons;
inline constexpr double kKipsPerMN = kLbsPerMN / 1000.0;
inline constexpr double kShortTonsPerMN = kKipsPerMN * 0.5;
inline constexpr double kFtPerM = 1.0 / 0.3048;
inline constexpr double kInPerMm = 1.0 / 25.4;
inline constexpr double kInPerM = 39.370078740157474;
inline constexpr double kInPerCm = 1.0 / 2.54;
inline constexpr double kFt2PerM2 = kFtPerM * kFtPerM;
inline constexpr double kFt3PerM3 = kFtPerM * (kFtPerM * kFtPerM);
inline constexpr double kFt4PerM4 = kFtPerM * (kFtPerM * (kFtPerM * kFtPerM));
inline constexpr double kIn2PerM2 = kInPerM * kInPerM;
inline constexpr double kIn2PerMm2 = kInPerMm * kInPerMm;
inline constexpr double kOneOverFtPerOneOverM = 0.3048;
inline constexpr double kMm2PerM2 = 1000000.0;
inline constexpr double kIn2PerFt2 = 144.0;
inline constexpr double kKiloPerMega = 1000.0;
}  // namespace unit_factors

// n < 0: the value unchanged; otherwise rounded half up to n decimals.
double RoundToDecimals(double value, int decimals);

double CircleAreaFromDiameter(double diameter);

// Unit weight kinds of DefaultUnitWeightForSystem.
enum : int { kUnitWeightRock = 0, kUnitWeightWater = 1 };

// The default unit weight of a kind in a system's unit-weight unit; the
// largest double for any other kind or system.
double DefaultUnitWeightForSystem(int kind, int system);

// The "Summary of all Unit Systems" section (id 0): every offered system's
// labels, the table of consistent units and two conversion tables.
void WriteUnitSystemsInfo(GKT_InfoDocument& document);

// columns: -1 is the column of quantity names, 0.. index the offered systems.
void WriteUnitTable(GKT_InfoSection& section, bool conversion, const std::string& separator,
                    const std::vector<int>& columns, const std::string& heading);
void BuildUnitTableRows(std::vector<std::string>& rows, bool conversion, const std::string& separator,
                        const std::vector<int>& columns);

// Marks (when mark) the rows whose last word holds "si", pads every row with
// blanks to the longest and appends text to each.
void PadUnitColumn(std::vector<std::string>& rows, const std::string& text, bool mark);
