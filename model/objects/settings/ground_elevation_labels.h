#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/entities/entity.h"
#include "plat/gdi.h"

class CProjectSettings;
class GKT_EntityManager;

// The ground surfaces of a gravity field stress: a dash-dot line across the
// whole view at the model's ground elevation and at each elevation that
// materials with their own field stress give, each with its label.
class CEnt_GroundElevation : public CEntity {
public:
    struct Line {
        double elevation = 0.0;
        std::string text;
    };

    // Finds the manager's project settings (the first entity of type 1017).
    explicit CEnt_GroundElevation(GKT_EntityManager& manager);
    ~CEnt_GroundElevation() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void DrawElevationLine(plat::Dc& dc, GKT_ViewMapper& mapper, double elevation, std::string_view text);

    // The lines draw would draw, in order; none without settings or when the
    // actual ground surface is used. length_unit is the label's unit.
    static std::vector<Line> ElevationLines(const CProjectSettings* settings, const std::string& length_unit);

    const CProjectSettings* GetSettings() const { return settings_; }

private:
    GKT_EntityManager& manager_;
    const CProjectSettings* settings_ = nullptr;
    plat::Font font_;
};
