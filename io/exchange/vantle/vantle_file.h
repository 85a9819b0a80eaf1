#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/sectioned_file.h"

class GKT_FileSection;

// The field stress, elasticity and strength values of a Vantle2D model,
// under the keys of its "analysis data" section. A file may leave any of
// them unset: they start at 0.
struct CVantleAnalysisData {
    // Constant field stress: major, minor and out-of-plane principal
    // stress, angle of sigma 1.
    double sigma1 = 0.0, sigma3 = 0.0, sigmaz = 0.0, angle = 0.0;
    // Gravity field stress.
    double elevation = 0.0, unit_weight = 0.0, inplane_stress_ratio = 0.0, outplane_stress_ratio = 0.0;
    double tunnel_trend = 0.0, tunnel_trend_gravity = 0.0, tunnel_plunge = 0.0;
    // The three-dimensional field stress of the complete plane strain
    // analysis: constant, then gravity.
    double cps_sigma1 = 0.0, cps_sigma1_trend = 0.0, cps_sigma1_plunge = 0.0, cps_sigma2 = 0.0, cps_sigma3 = 0.0,
           cps_sigma3_trend = 0.0, cps_sigma3_plunge = 0.0;
    double cps_elevation = 0.0, cps_unit_weight = 0.0, cps_major_hstress_trend = 0.0, cps_major_hstress_ratio = 0.0,
           cps_minor_hstress_ratio = 0.0;
    // Isotropic, then transversely isotropic elasticity.
    double Em = 0.0, poisson_ratio = 0.0;
    double Em1 = 0.0, Em2 = 0.0, G12 = 0.0, angle1X = 0.0, pr1Z = 0.0, pr12 = 0.0;
    // Mohr-Coulomb strength (phi in degrees).
    double sigt = 0.0, cohesion = 0.0, phi = 0.0;
    // Generalized Hoek-Brown strength from GSI, then given directly.
    double sigci_gsi = 0.0, GSI = 0.0, mi = 0.0, D = 0.0;
    double sigci_mb = 0.0, mb = 0.0, s = 0.0, a = 0.0;

    bool operator==(const CVantleAnalysisData&) const = default;
    // Every key, in the file's order.
    void Exchange(GKT_FileSection& section);
};

struct CVantleProjectInfo {
    std::string job_title = "Vantle2D - 2D Stress Analysis for Excavations";
    std::string analysis, author, company, date_created;
    std::string comments[5];
    // 0 plane strain; any other value the complete plane strain analysis.
    int analysis_type = 0;
    // 0 Mohr-Coulomb, 1 generalized Hoek-Brown.
    int strength_type = 0;
    // 0 constant, 1 gravity.
    int stress_type = 0;
    // 0 isotropic, 1 transversely isotropic.
    int elastic_type = 0;
    int element_type = 0;
    int solution_method = 0;
    int default_elements = 100;
    // The generalized Hoek-Brown strength is given by sigci_gsi, GSI, mi and
    // D (set) or by sigci_mb, mb, s and a.
    bool use_gsi = true;

    bool operator==(const CVantleProjectInfo&) const = default;
    void Exchange(GKT_FileSection& section);
};

// pressures[i]: the uniform pressure on the segment from vertex i to i + 1.
struct CVantleExcavation {
    std::vector<DPoint> vertices;
    std::vector<double> pressures;
    // Every coordinate exactly the same.
    bool operator==(const CVantleExcavation& other) const;
    void Exchange(GKT_FileSection& section);
};

struct CVantleGroundSurface {
    std::vector<DPoint> vertices;
    std::vector<double> pressures;
    bool operator==(const CVantleGroundSurface& other) const;
    void Exchange(GKT_FileSection& section);
};

struct CVantleStressGrid {
    std::vector<DPoint> vertices;
    std::uint8_t auto_grid = 0;
    int spacing_x = 30;
    int spacing_y = 30;
    bool operator==(const CVantleStressGrid& other) const;
    void Exchange(GKT_FileSection& section);
};

// A model file of the sibling stress program: the sectioned format, whose
// first line is exactly "Vantle2D File:", or the older plain format read
// number by number. Both fill the same records, which the importer reads.
class CVantleFile : public GKT_SectionedFile {
public:
    // One boundary segment of the older format; only the kind, the ends and
    // the pressure are used.
    struct OldSegment {
        int index = 0;
        int kind = 0;
        int code = 0;
        DPoint start, end;
        double values[3] = {0.0, 0.0, 0.0};
        int extra_code = 0;
        double extra_value = 0.0;
        double pressure = 0.0;
    };

    CVantleFile();
    ~CVantleFile() override;

    // False with get_error_text() saying why.
    bool Open(const std::filesystem::path& path);
    bool ReadOldFormat(const std::filesystem::path& path);

    // The older format's boundary segments into excavations (closed chains)
    // and one ground surface (the first open chain); kind 2 forms none.
    void ChainBoundarySegments(const std::vector<OldSegment>& segments);
    void AddExcavation(const std::vector<DPoint>& points, const std::vector<double>& pressures);
    void AddGroundSurface(const std::vector<DPoint>& points, const std::vector<double>& pressures);
    void AddStressGrid(double x1, double y1, double x2, double y2, int spacing_x, int spacing_y);
    // Degrees; a vertical direction gives trend 0.
    static void DirectionToTrendPlunge(double e0, double e1, double e2, double& trend, double& plunge);

    CVantleAnalysisData analysis_data;
    CVantleProjectInfo project_info;
    // The document's unit-system code.
    long unit_system = 2;
    std::vector<CVantleExcavation> excavations;
    std::vector<CVantleGroundSurface> ground_surfaces;
    std::vector<CVantleStressGrid> stress_grids;

protected:
    void register_sections(bool reading) override;
    bool exchange_header(bool reading, GKT_FileSection& header) override;
    bool exchange_section(bool reading, GKT_FileSection& section, std::string* error_text) override;

private:
    bool ExchangeSection(bool reading, GKT_FileSection& section);
};
