#pragma once

#include <string>

#include "framework/cad/view/info_report_writer.h"
#include "framework/core/dpoint.h"

class CBoltProperties;
class CCompositeProperty;
class CJointProperties;
class CLinerProperties;
class CMaterialProperties;
class CProjectSettings;
class CStageMesh;
struct CConstantFieldStress;
struct CGravityFieldStress;

// The line kinds of the per-stage property texts: the report's (indent 1,
// text 2, sub-headings 5) or a property dialog's printout (indent 0, small
// text 7, small headings 8).
struct CReportLineKinds {
    int base_indent = 1;
    GKT_InfoLineKind text = GKT_InfoLineKind::text;
    GKT_InfoLineKind heading = GKT_InfoLineKind::sub_heading;
};
CReportLineKinds GetReportLineKinds(bool for_dialog);

// The model's analysis information report, "Quarvel Analysis Information":
// the project settings, the loading, the mesh and its quality, the
// displacement resets, the properties in use with what changes in which
// stage, and the boundaries' coordinates. Its per-stage property writers
// also fill the printouts of the property dialogs. Nothing it is given is
// owned; without project settings nothing is written.
//
// A record is listed when the analysis mesh uses it (liners and joints also
// as a layer of a structural interface in use), and every record when there
// is no mesh. The bolt section lists the records of the bolt entities that
// carry mark 25 (every record without an entity manager).
class CQuarvelInfoReport : public CInfoReportWriter {
public:
    CQuarvelInfoReport();
    ~CQuarvelInfoReport() override;

    // Excavation, external, stage, material, structural interface, joint,
    // bolt, piezometric line, bolt pattern, discharge section and
    // strength-reduction search area.
    bool IsReportedEntityKind(const CEntity& entity) const override;

    void SetProjectSettings(const CProjectSettings* settings) { settings_ = settings; }
    // Null: the model has no mesh.
    void SetMesh(CStageMesh* mesh) { mesh_ = mesh; }

    // The whole report into the viewer; nothing without settings or viewer.
    void WriteToViewer(CInfoViewer* viewer);
    void WriteAll();

    void WriteTitle();
    void WriteAnalysisSettings();
    void WriteLoading();
    // The model's field stress, or a material's own, by the project's field
    // stress type; nothing when either set of values is missing.
    void WriteFieldStress(const CGravityFieldStress* gravity, const CConstantFieldStress* constant);
    void WriteMeshInfo();
    void WriteDisplacementReset();
    void WriteMaterials();
    void WriteLiners();
    void WriteJoints();
    void WriteCompositeLiners();
    void WriteStructuralInterfaces();
    void WriteBolts();

    // A record's base description and, with stages, "Properties changed in
    // <stage>" with the values that change there, for each stage whose
    // factors are marked. Groups as the material describer takes them; the
    // two reduction values as not available: the largest double.
    void WriteMaterialStageChanges(const CMaterialProperties* material, bool with_stages, bool for_dialog, int groups,
                                   const DPoint* point, double reduction_factor, double reduction_stress);
    void WriteLinerStageChanges(const CLinerProperties* liner, bool with_stages, bool for_dialog);
    void WriteJointStageChanges(const CJointProperties* joint, bool with_stages, bool for_dialog);
    void WriteCompositeLayers(const CCompositeProperty* composite);
    // The record's name, type and the values its type uses; nothing without
    // a record.
    void WriteBoltRecord(const CBoltProperties* bolt);

private:
    const GKT_Units& units() const;
    // A stage's name by its 1-based number as stored; "Stage %d" with the
    // number itself outside the model's stages.
    std::string StageNameOfNumber(int number) const;
    void WriteSectionHeading(const char* heading, bool blank_after);

    const CProjectSettings* settings_ = nullptr;
    CStageMesh* mesh_ = nullptr;
};
