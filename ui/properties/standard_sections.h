#pragma once

#include <string>

#include "framework/core/dpoint.h"
#include "framework/entities/poly_line.h"

// The standard products the liner designer offers: wide-flange steel
// sections (W shapes) under their metric and imperial designations, and
// reinforcing bars in metric and U.S. sizes. Both tables are filled once,
// on the first call of any accessor or of CSteelSectionShape's constructor,
// and stay unchanged while the program runs. Dimensions are millimetres.

struct CStandardSection {
    std::string metric;    // "W" + nominal depth in mm + "x" + kg/m
    std::string imperial;  // "W" + nominal depth in inches + "x" + lb/ft
    double depth = 0.0;
    double flange_width = 0.0;
    double flange_thickness = 0.0;
    double web_thickness = 0.0;
};

struct CStandardRebar {
    std::string designation;
    double diameter_mm = 0.0;
    double diameter_in = 0.0;
    double area_mm2 = 0.0;
    double area_in2 = 0.0;
};

void BuildStandardTables();
int GetStandardSectionCount();
// i in 0 .. count - 1.
const CStandardSection& GetStandardSection(int i);
int GetStandardRebarCount();
const CStandardRebar& GetStandardRebar(int i);
void AddStandardSection(const std::string& metric, double depth, double flange_width, double flange_thickness,
                        double web_thickness, const std::string& imperial);
void AddStandardRebar(const std::string& designation, double diameter_mm, double diameter_in, double area_mm2,
                      double area_in2);
// The index of the first record of that designation, -1 when none has it.
int FindStandardSection(const std::string& metric);
int FindStandardRebar(const std::string& designation);

// One steel section of the designer: an I shape whose flanges may differ,
// and the offset of its centre from the middle of the concrete width.
struct CLinerSteelSection {
    double d = 0.0;
    double b_top = 0.0;
    double b_bottom = 0.0;
    double t_top = 0.0;
    double t_bottom = 0.0;
    double w = 0.0;
    double offset_x = 0.0;
};

// The section record of a standard shape: equal flanges, no offset.
CLinerSteelSection SectionOfStandard(const CStandardSection& standard);

constexpr int kSteelSectionEntityType = 1022;
constexpr int kSteelSectionDrawOrder = 2017;

// The closed dark red outline of an I section.
class CSteelSectionShape : public CPolyLine {
public:
    CSteelSectionShape();
    // Thirteen vertices counter-clockwise from the bottom-left corner, the
    // last one closing on the first; the top flange is centred on the web
    // like the bottom one.
    void BuildShape(const CLinerSteelSection& s, const DPoint& centre);
};
