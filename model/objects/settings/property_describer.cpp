/*
 * Supplies the fallback describer, whose methods clear the text or write nothing, and the lookup
 * that chooses between it and the document's own. Callers can use the result of Of without a null
 * test. The composite layer list at the end is a free function that needs no describer, only the
 * settings' tables.
 */
#include "model/objects/settings/property_describer.h"

#include "framework/entities/view_mapper.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

// Clearing keeps a caller's earlier text from showing as the description. The string for changed
// lines is left as it was.
void CPropertyDescriber::DescribeJointProperties(std::string& text, const CProjectSettings&, const CJointProperties&,
                                                 const GKT_Units&, int, std::string*, bool, int) const {
    text.clear();
}

void CPropertyDescriber::DescribeStructuralInterface(std::string& text, const CProjectSettings&,
                                                     const CCompositeProperty&) const {
    text.clear();
}

void CPropertyDescriber::DescribeMaterialProperties(std::string& text, const CProjectSettings&,
                                                    const CMaterialProperties&, const GKT_Units&, int, std::string*,
                                                    bool, int, const DPoint*, double, double) const {
    text.clear();
}

void CPropertyDescriber::DescribeLinerProperties(std::string& text, const CLinerProperties&, const GKT_Units&, int,
                                                 std::string*, bool) const {
    text.clear();
}

void CPropertyDescriber::WriteJointStageChanges(GKT_InfoSection&, const CProjectSettings&, const CJointProperties&,
                                                const GKT_Units&) const {}

void CPropertyDescriber::WriteLinerStageChanges(GKT_InfoSection&, const CProjectSettings&, const CLinerProperties&,
                                                const GKT_Units&) const {}

void CPropertyDescriber::WriteMaterialStageChanges(GKT_InfoSection&, const CProjectSettings&,
                                                   const CMaterialProperties&, const GKT_Units&) const {}

const CPropertyDescriber& CPropertyDescriber::Of(const GKT_ViewMapper* mapper) {
    // Static, so the returned reference stays valid after the call; all callers without a
    // describer share this one object.
    static const CPropertyDescriber plain;
    // A missing mapper, a hook of another class and a hook without a describer all end as null and
    // lead to the plain one.
    const auto* hook = mapper ? dynamic_cast<const CProjectSettingsHook*>(mapper->get_hook(1)) : nullptr;
    const CPropertyDescriber* describer = hook ? hook->GetPropertyDescriber() : nullptr;
    return describer ? *describer : plain;
}

std::string DescribeCompositeLayers(const CProjectSettings& settings, const CCompositeProperty* composite) {
    if (composite == nullptr) return {};
    const CModelData& tables = settings.model_data();
    std::string text;
    const auto add = [&text](const std::string& line) {
        // The line feed goes before each line but the first, so the text never ends with one.
        if (!text.empty()) text += '\n';
        text += line;
    };
    const int joints = composite->GetJointCount();
    for (int j = 0; j < joints; ++j) {
        const CJointProperties* joint = tables.GetJoint(composite->GetJointPropertyIndex(j));
        // An index without a record still gets its line, with an empty name, so the later layer
        // numbers do not shift.
        add(plat::format_c("Layer %d (joint): %s", j + 1, joint ? joint->name.c_str() : ""));
    }
    for (int l = 0; l < composite->GetLinerCount(); ++l) {
        const CLinerProperties* liner = tables.GetLiner(composite->GetLinerPropertyIndex(l));
        // Liners carry on the joints' numbering: with 2 joints, the first liner (l = 0) is layer 2
        // + 0 + 1 = 3.
        std::string line = plat::format_c("Layer %d (liner): %s", joints + l + 1, liner ? liner->name.c_str() : "");
        const int delay = composite->GetLinerStageDelay(l);
        if (delay >= 1) line += plat::format_c(" with %d stage delay", delay);
        add(line);
    }
    return text;
}
