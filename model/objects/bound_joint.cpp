/*
 * Keeps a property index and a table of stage flags for each segment of a joint line, in two
 * vertex data channels. The constructor registers the channels, create_vertex_data gives new items
 * their defaults, and data_on_insert replaces those with the data of the split segment. Reading a
 * segment goes through GetSegmentData, which checks the index. The structural interface reuses all
 * of this and differs in type code, colour and name.
 */
#include "model/objects/bound_joint.h"

#include "framework/core/file_section.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/boundary_common.h"
#include "model/objects/model_kinds.h"
#include "plat/text.h"

CBound_Joint::CBound_Joint() {
    SetBoundaryAppearance(*this, kTypeJoint, 0x009DFF, false);
    init_data_channel(kPropertyChannel, kPropertyChannelKind, true);
    init_data_channel(kStageChannel, kStageChannelKind, true);
}

CBound_Joint::CBound_Joint(void*) : CBound_Joint() {}

std::string CBound_Joint::get_type_name(bool plural) const { return plural ? "Joint boundaries" : "Joint boundary"; }

void CBound_Joint::copy_from(const CEntity* source) {
    CBound_JointMat_Helper::copy_from(source);
    const auto* s = dynamic_cast<const CBound_Joint*>(source);
    // The base part has been passed the source by now; a source that is no joint leaves the joint
    // fields as they are.
    if (!s || s == this) return;
    draw_inactive_ = s->draw_inactive_;
    end_condition_ = s->end_condition_;
    number_ = s->number_;
    mesh_joint_id_ = s->mesh_joint_id_;
    install_stage_ = s->install_stage_;
}

bool CBound_Joint::create_vertex_data(int channel, int vertex, CVertexDataItem& item) {
    if (channel == kPropertyChannel) {
        item.first_value = 0;
        return true;
    }
    if (channel == kStageChannel) {
        // All zero means that a new segment is active in every stage.
        item.bytes.assign(kStageCount, 0);
        return true;
    }
    return CBound_JointMat_Helper::create_vertex_data(channel, vertex, item);
}

void CBound_Joint::data_on_insert(int vertex) {
    CBound_JointMat_Helper::data_on_insert(vertex);
    const int count = int(get_data_channel(kPropertyChannel).get_count());
    // A lone segment has no neighbour to copy from and keeps its defaults.
    if (count < 2 || vertex < 0 || vertex >= count) return;
    // The new segment takes the property and stages of the segment it split.
    const int split = vertex == count - 1 ? 0 : vertex + 1;
    copy_channel_item(kPropertyChannel, split, vertex);
    copy_channel_item(kStageChannel, split, vertex);
}

void CBound_Joint::GetSegmentData(int segment, int* property, const std::vector<std::uint8_t>** stages) const {
    // The range is checked against the property channel alone, so the stage channel must hold as
    // many items. The stages pointer leads into the channel item itself and should not be held
    // across changes to the vertices.
    const bool valid = segment >= 0 && std::size_t(segment) < get_data_channel(kPropertyChannel).get_count();
    if (property) *property = valid ? get_channel_item(kPropertyChannel, segment).first_value : -1;
    if (stages) *stages = valid ? &get_channel_item(kStageChannel, segment).bytes : nullptr;
}

int CBound_Joint::GetSegmentProperty(int segment) const {
    int property = -1;
    GetSegmentData(segment, &property, nullptr);
    return property;
}

void CBound_Joint::SetSegmentProperty(int segment, int property) {
    if (segment < 0 || std::size_t(segment) >= get_data_channel(kPropertyChannel).get_count()) return;
    get_channel_item(kPropertyChannel, segment).first_value = property;
}

void CBound_Joint::TransferOwnValues(GKT_FileSection& section) {
    int condition = end_condition_;
    int stage = install_stage_;
    section.exchange_int("end condition", condition, true);
    section.exchange_int("joint install stage", stage, true);
    end_condition_ = condition;
    install_stage_ = stage;
}

void CBound_Joint::TransferSegmentData(GKT_FileSection& section) {
    CBound_JointMat_Helper::TransferSegmentData(section);
    GKT_FileSubSection properties(section, "segment joint property");
    // A missing block stops a read with an error; when writing, the method just returns.
    if (!properties.begin()) {
        if (section.is_reading()) section.throw_error("missing \"segment joint property\"");
        return;
    }
    for (int i = FirstSegment(); i <= get_last_index(); ++i) {
        // One loop serves both directions: a write stores the same value back, a read stores the
        // one from the file.
        int property = GetSegmentProperty(i);
        properties.exchange_int(plat::format_c("segment %d property", i), property, true);
        SetSegmentProperty(i, property);
    }
    properties.end();
}

// Runs after the joint constructor, so these calls replace the type code and line colour set
// there.
CEnt_StructuralInterface::CEnt_StructuralInterface() {
    set_type_code(kTypeStructuralInterface);
    set_line_colour(0x808000);
}

CEnt_StructuralInterface::CEnt_StructuralInterface(void*) : CEnt_StructuralInterface() {}

std::string CEnt_StructuralInterface::get_type_name(bool plural) const {
    return plural ? "Structural interfaces" : "Structural interface";
}

void CEnt_StructuralInterface::copy_from(const CEntity* source) { CBound_Joint::copy_from(source); }
