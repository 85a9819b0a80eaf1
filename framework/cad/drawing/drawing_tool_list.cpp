/*
 * Saves drawing tools as numbered sub-sections and turns those back into entities. Writing walks
 * the manager's tool slot and lets each tool write itself. Reading goes from the stored type name
 * to an index in kToolTypes, from there to the factory at the same index, and hands the finished
 * tool to the manager. The factories must therefore be registered before a drawing is read. The
 * index links the two tables, so their order and length must stay in step.
 */
#include "framework/cad/drawing/drawing_tool_list.h"

#include <algorithm>
#include <array>
#include <utility>
#include <strings.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/sectioned_file.h"
#include "framework/entities/entity.h"
#include "plat/text.h"

namespace {

constexpr const char* kSectionStart = "Drawing Tools Start";
constexpr const char* kSectionEnd = "Drawing Tools End";
constexpr const char* kToolFormat = "Drawing Tool %d";

// Factory order: the first name that matches makes the tool.
constexpr std::array<const char*, GKT_DrawingToolList::kToolTypeCount> kToolTypes = {
    "Measure",         "Arrow",    "Text Box", "Rectangle", "Circle",        "Line",
    "Axes",            "Bitmap",   "Dimension Length",      "Dimension Angle", "PolyLine",
    "PolyGon",         "Pencil",   "Water Level",           "Contour Label",
};

// The index found here serves both kToolTypes and factories(); -1 stands for a name outside the
// table.
int find_type(std::string_view name) {
    for (std::size_t i = 0; i < kToolTypes.size(); ++i) {
        const std::string_view type = kToolTypes[i];
        if (plat::equal_ignoring_ascii_case(type, name))
            return static_cast<int>(i);
    }
    return -1;
}

// A static inside a function is built on first use, so registrars in other source files can reach
// the table during program start whatever their order. Entries begin as null, which means no
// factory.
std::array<GKT_DrawingToolFactory, GKT_DrawingToolList::kToolTypeCount>& factories() {
    static std::array<GKT_DrawingToolFactory, GKT_DrawingToolList::kToolTypeCount> table{};
    return table;
}

}  // namespace

GKT_DrawingToolList::GKT_DrawingToolList() = default;

GKT_DrawingToolList::~GKT_DrawingToolList() = default;

void GKT_DrawingToolList::register_section(GKT_SectionedFile& file, bool reading) {
    file.register_section(reading, kSectionStart, kSectionEnd, this, -1);
}

bool GKT_DrawingToolList::exchange(bool reading, GKT_FileSection& section, std::string* error_text) {
    if (!manager_) return false;
    if (!reading) {
        long count = manager_->filter_list_count(kToolSlot);
        section.exchange_long("number of tools", count, true);
        // Tools are numbered from 1 in slot order: three tools become "Drawing Tool 1" to "Drawing
        // Tool 3" after a count of 3.
        int number = 1;
        for (CEntity* tool = manager_->filter_list_first(kToolSlot); tool;
             tool = manager_->filter_list_next(kToolSlot), ++number) {
            GKT_FileSubSection sub(section, kToolFormat, number);
            sub.begin();
            if (!tool->exchange_file_section(false, sub, nullptr)) {
                if (error_text)
                    *error_text = plat::format_c("Drawing tool %d (%s) could not be written.", number,
                                                 tool->get_type_name(false).c_str());
                return false;
            }
            sub.end();
        }
        return true;
    }

    read_messages_.clear();
    read_notices_.clear();
    long count = 0;
    section.exchange_long("number of tools", count, true);
    // Only the blocks present: a damaged count costs no search for the others.
    for (const int i : section.present_numbered_sub_sections(kToolFormat, count)) {
        GKT_FileSubSection sub(section, kToolFormat, i);
        // A sub-section that does not begin is passed over without a message.
        if (!sub.begin()) continue;
        std::unique_ptr<CEntity> tool;
        try {
            tool = create_tool(&sub, nullptr);
            // Null also comes from a listed type whose factory was not registered; it gets the
            // same message. The type is read again here because create_tool() does not hand it
            // out.
            if (!tool) {
                std::string type;
                sub.exchange_quoted_string("item_type", type, true);
                read_messages_.push_back(plat::format_c(
                    "Drawing tool %d: the type \"%s\" is unknown; the tool was not read.", i, type.c_str()));
                continue;
            }
            if (!tool->exchange_file_section(true, sub, nullptr)) {
                read_messages_.push_back(plat::format_c("Drawing tool %d could not be read.", i));
                // The half-read tool is still held by the unique_ptr and is destroyed on leaving
                // the loop body.
                continue;
            }
        } catch (const GKT_FileSectionException& error) {
            // One damaged tool costs that tool only; the drawing opens with the rest.
            read_messages_.push_back(plat::format_c("Drawing tool %d could not be read: %s", i,
                                                    error.get_message(true, true).c_str()));
            continue;
        }
        // The notice must be fetched before release() empties the pointer on the next line.
        if (std::string notice = tool->get_read_notice(); !notice.empty()) read_notices_.push_back(std::move(notice));
        // From here the manager owns the tool and deletes it. The views are not told of each
        // single tool.
        manager_->add_entity(tool.release(), false);
    }
    // Left-out tools do not make the reading fail; only the messages tell of them.
    return true;
}

void GKT_DrawingToolList::list_tool_types(std::vector<std::string>& types) { create_tool(nullptr, &types); }

std::unique_ptr<CEntity> GKT_DrawingToolList::create_tool(GKT_FileSection* section, std::vector<std::string>* types) {
    if (types) {
        types->insert(types->end(), kToolTypes.begin(), kToolTypes.end());
        return nullptr;
    }
    if (!section) return nullptr;
    std::string type;
    section->exchange_quoted_string("item_type", type, true);
    const int index = find_type(type);
    if (index < 0) return nullptr;
    const GKT_DrawingToolFactory factory = factories()[static_cast<std::size_t>(index)];
    return factory ? factory() : nullptr;
}

// Null for an index outside 0 to 14, so a caller can count up until null.
const char* GKT_DrawingToolList::tool_type_name(int index) {
    if (index < 0 || index >= kToolTypeCount) return nullptr;
    return kToolTypes[static_cast<std::size_t>(index)];
}

bool GKT_DrawingToolList::register_tool_type(std::string_view item_type, GKT_DrawingToolFactory factory) {
    const int index = find_type(item_type);
    if (index < 0) return false;
    factories()[static_cast<std::size_t>(index)] = factory;
    return true;
}

GKT_DrawingToolFactory GKT_DrawingToolList::find_factory(std::string_view item_type) {
    const int index = find_type(item_type);
    return index < 0 ? nullptr : factories()[static_cast<std::size_t>(index)];
}

GKT_DrawingToolRegistrar::GKT_DrawingToolRegistrar(std::string_view item_type, GKT_DrawingToolFactory factory) {
    GKT_DrawingToolList::register_tool_type(item_type, factory);
}
