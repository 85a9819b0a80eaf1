#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/file_section.h"

class CEntity;
class GKT_EntityManager;
class GKT_SectionedFile;

// Makes a new default tool of one item type.
using GKT_DrawingToolFactory = std::unique_ptr<CEntity> (*)();

// Writes the document's drawing tools (filter slot 0 of the entity manager) to
// the "Drawing Tools Start" / "Drawing Tools End" section of its sectioned file
// and rebuilds them from there by their stored item type. The tool classes lie
// above this library and register their factories by item type
// (GKT_DrawingToolRegistrar).
class GKT_DrawingToolList : public GKT_FileSectionHandler {
public:
    static constexpr int kToolTypeCount = 15;
    static constexpr int kToolSlot = 0;

    GKT_DrawingToolList();
    ~GKT_DrawingToolList() override;

    // Not owned; null: exchange answers false.
    void set_entity_manager(GKT_EntityManager* manager) { manager_ = manager; }
    GKT_EntityManager* get_entity_manager() const { return manager_; }

    // Registers the section with this list as its handler and the id -1.
    void register_section(GKT_SectionedFile& file, bool reading);

    // Writing: false when a tool cannot write itself (the save then fails).
    // Reading: the tools that read well are added; a tool of an unknown type or
    // one that cannot read itself is left out, with a message in
    // get_read_messages(), and the reading goes on.
    bool exchange(bool reading, GKT_FileSection& section, std::string* error_text) override;
    // Appends the item types in factory order.
    virtual void list_tool_types(std::vector<std::string>& types);
    // With types: lists them and makes nothing. Else reads the required quoted
    // "item_type" of the section and makes the tool whose type equals it
    // regardless of case; null for an unknown type or one without a factory.
    virtual std::unique_ptr<CEntity> create_tool(GKT_FileSection* section, std::vector<std::string>* types);

    // What the last reading left out, one line per tool, for the user.
    const std::vector<std::string>& get_read_messages() const { return read_messages_; }
    // What the tools of the last reading have to tell, one line per tool
    // (CEntity::get_read_notice): worth saying when a user opens the file,
    // not on every undo.
    const std::vector<std::string>& get_read_notices() const { return read_notices_; }

    // The item types in factory order.
    static const char* tool_type_name(int index);
    // Process-wide, as the factory table is: false for a name outside the
    // table (a second registration of a name replaces the first).
    static bool register_tool_type(std::string_view item_type, GKT_DrawingToolFactory factory);
    static GKT_DrawingToolFactory find_factory(std::string_view item_type);

private:
    GKT_EntityManager* manager_ = nullptr;
    std::vector<std::string> read_messages_;
    std::vector<std::string> read_notices_;
};

// Registers a factory while the program starts.
struct GKT_DrawingToolRegistrar {
    GKT_DrawingToolRegistrar(std::string_view item_type, GKT_DrawingToolFactory factory);
};
