#pragma once

#include <string>

#include "plat/types.h"

// The property of a composite liner (liner layers with optional slip joints
// between them) and of a structural interface (a liner with a joint on each
// side, type 8). Indices refer to the model's liner and joint tables.
class CCompositeProperty {
public:
    enum : int { kMaxLiners = 4, kMaxJoints = 2 };
    enum : int { kTypeStructuralInterface = 8, kTypeCount = 10 };

    CCompositeProperty();

    bool operator==(const CCompositeProperty&) const = default;

    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }

    // Setters ignore an index outside the record; getters answer 0 there.
    int GetLinerStageDelay(int i) const;
    void SetLinerStageDelay(int i, int delay);
    int GetLinerPropertyIndex(int i) const;
    void SetLinerPropertyIndex(int i, int index);
    // i: 0 the joint on the negative side, 1 on the positive side.
    int GetJointPropertyIndex(int i) const;
    void SetJointPropertyIndex(int i, int index);

    int GetCompositeType() const { return type_; }
    // Keeps the type unless it is 0 to 9, and resets the selection either way.
    void SetCompositeType(int type);
    int GetLinerCount() const { return LinerCount(type_); }
    int GetJointCount() const { return JointCount(type_); }
    // Liner layers and slip joints of a type; 0 and 0 for any other code.
    static int LinerCount(int type);
    static int JointCount(int type);
    // The composite-liner dialog's text of types 0 to 6; empty otherwise.
    static const char* DialogText(int type);

    // Liner 0, and joint 0 when the type has slip joints, else none (-1).
    void ResetSelection();
    int GetSelectedLiner() const { return selected_liner_; }
    int GetSelectedJoint() const { return selected_joint_; }
    // Taken from -1 (none) up to below the type's count.
    void SelectLiner(int i);
    void SelectJoint(int i);

    std::string name;
    plat::Colour colour = 0;

private:
    int stage_delays_[kMaxLiners] = {0, 0, 0, 0};
    int joints_[kMaxJoints] = {0, 0};
    int liners_[kMaxLiners] = {0, 0, 0, 0};
    int type_ = 0;
    int selected_liner_ = 0;
    int selected_joint_ = -1;
};
