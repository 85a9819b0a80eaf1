/*
 * Holds the make-up of a composite liner: a type code that fixes how many liners and joints count,
 * the table indices and stage delays of each, and the current selection. The counts come from one
 * constant table, and both the selection limits and the reset depend on them.
 */
#include "model/objects/settings/composite_property.h"

namespace {

struct CompositeType {
    const char* dialog_text;
    int liners;
    int joints;
};

// The row number is the type code, so rows can't be reordered without changing what a stored code
// means.
constexpr CompositeType kTypes[CCompositeProperty::kTypeCount] = {
    {"2 liners", 2, 0},
    {"3 liners", 3, 0},
    {"4 liners", 4, 0},
    {"1 liner  (with slip)", 1, 1},
    {"2 liners (with slip)", 2, 1},
    {"3 liners (with slip)", 3, 1},
    {"4 liners (with slip)", 4, 1},
    {"", 1, 0},
    {"", 1, 2},
    {"", 2, 1},
};

bool Inside(int i, int n) { return i >= 0 && i < n; }

}  // namespace

CCompositeProperty::CCompositeProperty() { ResetSelection(); }

int CCompositeProperty::GetLinerStageDelay(int i) const { return Inside(i, kMaxLiners) ? stage_delays_[i] : 0; }

// Bounded by the array and not by the type's liner count, so entries beyond the present layers can
// be set and outlast a change of type.
void CCompositeProperty::SetLinerStageDelay(int i, int delay) {
    if (Inside(i, kMaxLiners)) stage_delays_[i] = delay;
}

int CCompositeProperty::GetLinerPropertyIndex(int i) const { return Inside(i, kMaxLiners) ? liners_[i] : 0; }

void CCompositeProperty::SetLinerPropertyIndex(int i, int index) {
    if (Inside(i, kMaxLiners)) liners_[i] = index;
}

int CCompositeProperty::GetJointPropertyIndex(int i) const { return Inside(i, kMaxJoints) ? joints_[i] : 0; }

void CCompositeProperty::SetJointPropertyIndex(int i, int index) {
    if (Inside(i, kMaxJoints)) joints_[i] = index;
}

void CCompositeProperty::SetCompositeType(int type) {
    if (Inside(type, kTypeCount)) type_ = type;
    // Must follow the assignment, because the reset reads the new type's joint count: going from
    // type 0 to 3 moves the selected joint from -1 to 0.
    ResetSelection();
}

int CCompositeProperty::LinerCount(int type) { return Inside(type, kTypeCount) ? kTypes[type].liners : 0; }
int CCompositeProperty::JointCount(int type) { return Inside(type, kTypeCount) ? kTypes[type].joints : 0; }

const char* CCompositeProperty::DialogText(int type) { return Inside(type, 7) ? kTypes[type].dialog_text : ""; }

void CCompositeProperty::ResetSelection() {
    selected_liner_ = 0;
    selected_joint_ = GetJointCount() > 0 ? 0 : -1;
}

void CCompositeProperty::SelectLiner(int i) {
    if (i >= -1 && i < GetLinerCount()) selected_liner_ = i;
}

void CCompositeProperty::SelectJoint(int i) {
    if (i >= -1 && i < GetJointCount()) selected_joint_ = i;
}
