#pragma once

#include <cstdint>
#include <string>

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"
#include "model/objects/settings/loading_settings.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_ViewMapper;

// What the field-stress symbol shows beside the model's loading settings:
// the unit labels of its data tip and whether the model is axisymmetric.
struct CFieldStressSettings {
    bool axisymmetric = false;
    std::string pressure_unit;
    std::string length_unit;
    std::string unit_weight_unit;
};

// The field-stress legend at the top-right corner of a model view: a stress
// element turned to the major principal stress with its two arrows, and the
// seismic symbol below it.
class CEnt_StressBlock : public CEntity {
public:
    static constexpr int kTypeCode = 1018;
    static constexpr int kDrawOrder = 2014;
    static constexpr const char* kContextPopup = "StressBlock";
    static constexpr double kUndefined = 1.7976931348623157e308;

    // Device points of the element, before and after turning, nearest pixel.
    struct Symbol {
        bool drawn = false;
        plat::Point centre{0, 0};
        plat::Point box[4];
        plat::Point sigma1_shaft[2];
        plat::Point sigma1_head[3];
        plat::Point sigma3_shaft[2];
        plat::Point sigma3_head[3];
    };

    CEnt_StressBlock();
    ~CEnt_StressBlock() override;

    // Binds the model's loading settings (not owned) and takes the symbol's
    // values from them; nothing without settings. The document binds again
    // after every change of the field stress or the seismic load.
    void SetFieldStress(const CLoadingSettings* loading, const CFieldStressSettings& labels = {});
    void SetConstant(double sigma1, double sigma3, double angle);
    void SetGravity(double ratio);
    void SetShowSeismic(bool on) { show_seismic_ = on; }
    bool GetShowSeismic() const { return show_seismic_; }
    // applied_stage: the stage (as entered, 1-based) the seismic load is
    // applied in, or 0 for every stage.
    static bool SeismicShownInStage(int view_stage, int applied_stage);
    static const char* GetSignText(bool compression) { return compression ? "(compression)" : "(tension)"; }

    bool values_set() const { return values_set_; }
    bool is_constant() const { return constant_; }
    double get_sigma1() const { return sigma1_; }
    double get_sigma3() const { return sigma3_; }
    double get_angle() const { return angle_; }
    double get_ratio() const { return ratio_; }

    // lx, ly: pixels per inch; origin is added (the printer's device origin).
    Symbol ComputeSymbol(int lx, int ly, int device_width, plat::Point origin) const;
    plat::Rect GetStressRect(int lx, int ly, int device_width, plat::Point origin) const;
    plat::Rect GetSeismicRect(int lx, int ly, int device_width, plat::Point origin) const;
    // The device point against both rectangles of the view's symbol.
    bool HitTest(const GKT_ViewMapper& mapper, plat::Point device_point, bool* in_seismic = nullptr) const;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                           std::string& text) const override;
    // Picks in the device frame of the view the pick runs in (HitTest); false
    // without the pick's mapper.
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;

private:
    bool seismic_defined() const;
    bool seismic_active() const;
    void draw_seismic(plat::Dc& dc, GKT_ViewMapper& mapper, int lx, int ly, plat::Point origin);

    std::uint8_t show_seismic_ = 1;
    std::uint8_t values_set_ = 0;
    double seismic_h_ = kUndefined;
    double seismic_v_ = kUndefined;
    std::uint8_t constant_ = 1;
    double sigma1_ = 2.0;
    double sigma3_ = 2.5;
    double angle_ = 0.0;
    double ratio_ = 1.0;
    double size_ = 0.3;
    double offset_x_ = 0.6;
    double offset_y_ = 0.6;
    const CLoadingSettings* loading_ = nullptr;
    CFieldStressSettings labels_;
};
