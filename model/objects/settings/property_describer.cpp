#include "model/objects/settings/property_describer.h"

#include "framework/entities/view_mapper.h"
#include "model/objects/settings/project_settings.h"

void CPropertyDescriber::DescribeJointProperties(std::string& text, const CJointProperties&, int, int) const {
    text.clear();
}

void CPropertyDescriber::DescribeStructuralInterface(std::string& text, const CCompositeProperty&) const {
    text.clear();
}

void CPropertyDescriber::DescribeMaterialProperties(std::string& text, const CProjectSettings&,
                                                    const CMaterialProperties&, int, int, const DPoint&, double,
                                                    double) const {
    text.clear();
}

void CPropertyDescriber::DescribeLinerProperties(std::string& text, const CLinerProperties&, int, bool) const {
    text.clear();
}

void CPropertyDescriber::WriteJointStageChanges(GKT_InfoSection&, const CProjectSettings&, const CJointProperties&,
                                                const GKT_Units&) const {}

void CPropertyDescriber::WriteMaterialStageChanges(GKT_InfoSection&, const CProjectSettings&,
                                                   const CMaterialProperties&, const GKT_Units&) const {}

const CPropertyDescriber& CPropertyDescriber::Of(const GKT_ViewMapper* mapper) {
    static const CPropertyDescriber plain;
    const auto* hook = mapper ? dynamic_cast<const CProjectSettingsHook*>(mapper->get_hook(1)) : nullptr;
    const CPropertyDescriber* describer = hook ? hook->GetPropertyDescriber() : nullptr;
    return describer ? *describer : plain;
}
