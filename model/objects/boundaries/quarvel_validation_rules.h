#pragma once

#include <string>

#include "framework/cad/validation/validation_rules.h"
#include "framework/core/dpoint.h"

// The model's rule kinds beyond the framework's: they relate model objects to
// the external boundary (the first entity of filter slot 2) and do nothing
// without one.
enum : int {
    kRuleClipLineToExternal = 17,
    kRuleDeleteOutsideExternal = 18,
    kRuleCheckDischargeSections = 19,
    kRuleFixDischargeSections = 20,
    kRuleCheckDanglingEnds = 21,
};

// The model's rule set. Rules 17, 18 and 20 change the model and so do nothing
// while failures are collected for a report.
class CQuarvelValidationRules : public GKT_ValidationRuleSet {
public:
    CQuarvelValidationRules() = default;
    ~CQuarvelValidationRules() override;

    // The framework's slot: forwards to CheckRule.
    bool check_custom_rule(bool& handled, GKT_ValidationContext& context) override;
    // Rules 17 to 20; any other kind is left unhandled (handled false, true).
    bool CheckRule(bool& handled, GKT_ValidationContext& context);

    // Cuts a two-vertex line where it crosses the external boundary and keeps
    // its parts inside; fails for anything but a two-vertex polyline.
    bool ClipLineToExternal(GKT_ValidationContext& context);
    // Deletes the entities of the rule's kinds that lie wholly outside.
    bool DeleteOutsideExternal(GKT_ValidationContext& context);
    // Discharge sections with no point inside or on the external boundary:
    // reported (check) or deleted (fix).
    bool CheckDischargeSections(GKT_ValidationContext& context, bool fix);
    // Open lines of the rule's first kinds (once) with an end that touches
    // no other boundary, nor the line itself beyond its end segment: such a
    // line parts no regions. Each is reported with the end's place; the
    // check changes nothing.
    bool CheckDanglingEnds(GKT_ValidationContext& context);

private:
    CPolyLine* external_boundary() const;
    static bool applies_once(const GKT_ValidationContext& context);
};

// The message of a discharge section outside the model.
extern const char* const kDischargeOutsideMessage;

// The message of a line whose end at the point touches no other boundary.
std::string DanglingEndMessage(const CEntity& line, const DPoint& end);
