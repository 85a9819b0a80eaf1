#pragma once

#include <cfloat>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "model/objects/settings/hydraulic_property.h"

// The records of a Kessa model file, each with the defaults a file leaves in
// place when it does not mention a field. DBL_MAX marks a value not given.

struct CKessaMaterial {
    std::string Name = "Material";
    int Red = 255, Green = 255, Blue = 255;
    long Hatch = 2147483647;
    std::string StrengthFunctionName;
    int StrengthType = 0;
    int DiscreteFunction = -1;
    double Water = 0.0;
    int HuType = 0;
    int Piezo = 0;
    int Wtable = 0;
    double C = 1.0;
    double Phi = 35.0;
    double C2 = 1.0;
    double Phi2 = 35.0;
    double Angle = 0.0;
    double UnitWeight = 20.0;
    double UnitWeightBelowWater = DBL_MAX;
    double Mb = 2.0;
    double S = 0.01;
    double Sigc = 90.0;
    double A = 0.5;
    int CohesionType = 0;
    double CohesionDatum = 0.0;
    double CohesionChange = 0.0;
    double CohesionCutoff = 1.0;
    bool CohesionCutoffGiven = false;
    double TensileStrengthRatio = 0.4;
    double Jrc = 10.0;
    double Jcs = 100000.0;
    double PhiBase = 30.0;
    double PowerA = 0.7, PowerB = 1.0, PowerC = 3.0, PowerD = 0.0;
    double Wav = 0.0;
    double HypC = 150.0;
    double HypPhi = 20.0;
    bool Vd = false;
    int P1 = 1, P2 = 3;
    double P3 = 10.0;
    double P4 = 1.0, P5 = 1.0, P6 = 1.0;
    double P7 = 0.1;
    double P8 = 10.0;
    bool P9 = false;
    double P10 = 0.0, P11 = 0.0;
    double P12 = 30.0;
    double Gsi = 50.0;
    double Mi = 10.0;
    double Disturbance = 0.0;
    int UseAsRandom = 0;
    bool UseMcCorrelation = false;
    double McCorrelation = -0.5;
    double GwPhiB = 0.0;
    double GwAev = 0.0;
    CHydraulicProperty Hydraulic;
    double WithRu = 0.0;
    double Bbar = 0.0;
    bool Stage2 = false;
};

struct CKessaAnchorType {
    std::string Name = "Anchor";
    int Red = 0, Green = 0, Blue = 0;
    int SupportType = 1;
    double Load = 100.0;
    int BondType = 0;
    double Bond = 0.0;
    int Prop = 1;
    double Spacing = 1.0;
    double PlateCapacity = 100.0;
    double BondStrength = 50.0;
    double Capacity = 100.0;
    int ForceApplication = 0;
    int BondStrengthType = 0;
    int BondTypeCode = 1;
    double BondLength = 10.0;
    double TensileStrength = 40.0;
    double ForceAngle = 30.0;
    double PulloutAdhesion = 5.0;
    double PulloutFriction = 40.0;
    double CoveragePercent = 100.0;
    int ForceOrientation = 3;
    int Anchorage = 2;
    int PulloutType = 0;
    int ShearModel = 1;
    double MaxPulloutShear = 20.0;
    double GroutDiameter = 0.1;
    std::string TypeName = "Anchor";
    double UserForceAngle = 30.0;
    int UserForceFlag = 1;
};

// A placed support line; TypeNumber is 1-based as in the file.
struct CKessaAnchor {
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
    int TypeNumber = 0;
    int IndexInGroup = 0;
    int GroupId = 0;
};

// Kind 0 a bond strength, 1 a pull-out strength; indices 0-based.
struct CKessaAnchorSoilStrength {
    int Kind = -1;
    int AnchorTypeIndex = -1;
    int SoilIndex = -1;
    double Bond = DBL_MAX;
    double Pullout1 = DBL_MAX;
    double Pullout2 = DBL_MAX;
};

// Points and 1-based vertex numbers of a cell, line or boundary. Closed
// polylines repeat their first entry at index Count; see the readers for
// which repeat what.
struct CKessaPolyline {
    int Count = 0;
    int Tag = 0;
    std::vector<DPoint> Points;
    std::vector<int> VertexNumbers;
};

// Type 0 a distributed load from (X1, Y1) to (X2, Y2), else a point load.
struct CKessaLoad {
    int Type = 0;
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
    double Angle = 0.0;
    double Load = 0.0;
    double Load2 = 0.0;
    int Stage2 = 0;
};

struct CKessaPorePressure {
    double PorePressure = 0.0;
    double X = 0.0, Y = 0.0;
    double Value = 0.0;
};

// Type 5: pairs normal, shear; type 6: triples angle, cohesion, friction.
struct CKessaStrengthFunction {
    std::string Name;
    int Type = 0;
    std::vector<double> Values;
};

struct CKessaUserFunction {
    std::string Name;
    int Type = 0;
    int PointCount = 0;
    std::vector<double> First;
    std::vector<double> Second;
};

struct CKessaSearchGrid {
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
    int Nx = 1, Ny = 1;
};

// Kind 1 with a radius, 2 without.
struct CKessaSearchCenter {
    int Kind = 2;
    double X = 0.0, Y = 0.0, Radius = 0.0;
};

// Kind -1 none, 0 window, 1 line, 2 point, 3 polyline; the end-point modes
// 1 end points, 2 random, 3 random start.
struct CKessaSearchShape {
    bool Tangent = false;
    int Kind = -1;
    int RightMode = 2;
    int LeftMode = 2;
    std::vector<double> Points;  // x and y alternating
};

// Kind 0 one vertex list, 1 a wedge set.
struct CKessaSurface {
    int Kind = 0;
    std::vector<std::vector<int>> Wedges;
    std::vector<int> VertexList;
};

struct CKessaNodalOptimizationPoint {
    int VertexNumber = 0;
    double XIncrement = 0.0, YIncrement = 0.0;
    int Lock = 0;
};

// Type -1 none, 0 constant, 1 trapezoid, 2 half sine, 3 clipped sine, 4 general.
struct CKessaSideForceFunction {
    int FunctionType = -1;
    std::vector<double> Points;
};

// Mode 0 none, 1 two points, 2 four points.
struct CKessaSlopeLimits {
    int LimitMode = 0;
    double X1 = 0.0, X2 = 0.0, X3 = 0.0, X4 = 0.0;
    double Y1 = 0.0, Y2 = 0.0, Y3 = 0.0, Y4 = 0.0;
};

// Condition -1 none, 0 dry, 1 filled, 2 percent, 3 intersect, 4 elevation,
// 5 depth, 6 piezo.
struct CKessaTensionCrackWater {
    int Condition = -1;
    double PercentFilled = 100.0;
    double Elevation = 0.0;
    double WaterDepth = 0.0;
    int PiezoNumber = -1;
};

struct CKessaCircularSearch {
    int RadiusIncrement = 10;
    int Composite = 0;
    bool ElevationGiven = false, DepthGiven = false;
    int ReverseCurvature = 1;
    double Elevation = 0.0, Depth = 0.0;
};

struct CKessaBlockSearch {
    long Samples = 5000;
    double LeftEnd = 135.0, LeftStart = 135.0;
    double RightEnd = 45.0, RightStart = 45.0;
    long Random = 1;
    long Convex = 0;
    bool Optimize = false;
};

struct CKessaPathSearch {
    bool LengthGiven = false, ElevationGiven = false, LowerAngleGiven = false, UpperAngleGiven = false,
         DepthGiven = false;
    double Elevation = 0.0, Depth = 0.0;
    double Length = 10.0;
    long Samples = 5000;
    double UpperAngle = -45.0, LowerAngle = -45.0;
    long Random = 1;
    long Convex = 0;
    bool Optimize = false;
};

struct CKessaThreePointSearch {
    long WeightLower = 1;
    long Composite = 0;
    long ReverseCurvature = 1;
    long Random = 1;
    bool ElevationGiven = false, LowerAngleGiven = false, UpperAngleGiven = false, DepthGiven = false;
    double Elevation = 0.0, Depth = 0.0;
    long Samples = 5000;
    double UpperAngle = -45.0, LowerAngle = -45.0;
};

struct CKessaMaxCoverageSearch {
    long Composite = 0;
    long Iterations = 10;
    long PercentKept = 50;
    long DivisionsAlong = 10;
    long CirclesPerDivision = 10;
    bool ElevationGiven = false, DepthGiven = false;
    double Elevation = 0.0, Depth = 0.0;
};

class CKessaSurfaceOptimization {
public:
    double GetSnapDistance() const { return SnapDistance; }
    bool GetSnapDistanceAuto() const { return SnapDistanceAuto; }
    bool GetDoSnap() const { return DoSnap; }
    bool GetConvexSurfacesOnly() const { return ConvexSurfacesOnly; }
    int GetMaxIterations() const { return MaxIterations; }
    double GetMinDeltaFos() const { return MinDeltaFos; }
    double GetStepReductionFactor() const { return StepReductionFactor; }
    int GetWhichSurface() const { return WhichSurface; }
    double GetLessThanFs() const { return LessThanFs; }
    void SetSnapDistance(double v) { SnapDistance = v; }
    void SetSnapDistanceAuto(bool v) { SnapDistanceAuto = v; }
    void SetDoSnap(bool v) { DoSnap = v; }
    void SetConvexSurfacesOnly(bool v) { ConvexSurfacesOnly = v; }
    void SetMaxIterations(int v) { MaxIterations = v; }
    void SetMinDeltaFos(double v) { MinDeltaFos = v; }
    void SetStepReductionFactor(double v) { StepReductionFactor = v; }
    void SetWhichSurface(int v) { WhichSurface = v; }
    void SetLessThanFs(double v) { LessThanFs = v; }

private:
    double SnapDistance = 0.01;
    bool SnapDistanceAuto = true;
    bool DoSnap = true;
    bool ConvexSurfacesOnly = false;
    int MaxIterations = 4000;
    double MinDeltaFos = 1e-9;
    double StepReductionFactor = 0.5;
    int WhichSurface = 0;
    double LessThanFs = 1.5;
};

struct CKessaNoncircularSearch {
    int SearchMethod = 2;
    long MaxW = 3;
    int Lock = 0, Refinement = 1, Optimize = 1;
    double XIncrement = 0.1, YIncrement = 0.1;
};

struct CKessaSurfaceSearch {
    int AutoSearch = 0;
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
    std::vector<CKessaSearchShape> BlockShapes;
    std::vector<CKessaSurface> Surfaces;
    std::vector<CKessaNodalOptimizationPoint> NodalPoints;
};

// One statistical variable.
struct CKessaRandomVar {
    bool IsOn = false;
    int Id = -1;
    int SubId = -1;
    int Distribution = 2;
    double Mean = 0.0;
    double StdDev = 0.0;
    double RelMin = 0.0;
    double RelMax = 0.0;
};

// Row is 1-based for a row, 0 for an extra point; VertexNumber -1 when no
// model vertex lies at the point.
struct CKessaGeometryVertex {
    int Row = 0;
    int ExtraCount = 0;
    bool FlagA = false, FlagB = false;
    int VertexNumber = 0;
    double X = 0.0, Y = 0.0;
};

struct CKessaGeometryItem {
    int Kind = 0;
    std::vector<CKessaGeometryVertex> Vertices;
};

// The nine header values are stored as read; nothing interprets them.
struct CKessaAnchorPattern {
    int I1 = 0, I2 = 0;
    double D1 = 0.0, D2 = 0.0;
    int I3 = 0;
    double D3 = 0.0;
    int I4 = 0, I5 = 0, I6 = 0;
    CPointList Points;
};

struct CKessaDischargeSection {
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
    int Id = 0;
};

struct CKessaDistLoadGroup {
    int Begin = 0, End = 0;
    int Type = -1;
    std::vector<CKessaRandomVar> Params;
    int Orientation = 0;
    double Angle = 0.0;
    int Flip = 0;
};

struct CKessaDiscreteFunctionPoint {
    double X = 0.0, Y = 0.0, Cohesion = 0.0, Phi = 0.0;
};

// Colours are RGB values with red in the low byte.
struct CKessaDiscreteFunction {
    std::string Name;
    int StrengthType = 0;
    int Interpolation = 1;
    std::vector<CKessaDiscreteFunctionPoint> Points;
    int SymbolType = 1;
    bool FillInterior = false;
    unsigned InteriorColour = 0xFFFFFF;
    unsigned ExteriorColour = 0;
};

struct CKessaDiscRegion {
    int Code = 0;
    double ValueA = 0.0, ValueB = 0.0;
    CPointList Points;
};

struct CKessaDensityRegion {
    double Value1 = 0.0, Value2 = 0.0, Value3 = 0.0, Value4 = 0.0;
};

// The code of a distribution name, compared exactly; 1 ("None") for any
// other name.
int ParseDistributionName(const std::string& name);
