#pragma once

class GKT_EntityManager;
class GKT_HookTable;
class GKT_ViewMapper;
class GKT_NumberFormats;
class GKT_PolylineInput;
class GKT_StateMachine;
class GKT_Units;
namespace plat {
class Document;
}  // namespace plat

// The record through which views, states, mappers and previews reach a
// document's shared parts. Nothing is owned. A context with a parent answers
// every question with its root's field; its own fields are never read.
class GKT_Context {
public:
    GKT_Context() = default;
    virtual ~GKT_Context();
    GKT_Context(const GKT_Context&) = default;
    GKT_Context& operator=(const GKT_Context&) = default;

    GKT_HookTable* get_hook_table() const { return root().hook_table_; }
    GKT_StateMachine* get_state_machine() const { return root().state_machine_; }
    GKT_Units* get_units() const { return root().units_; }
    GKT_NumberFormats* get_number_formats() const { return root().number_formats_; }
    GKT_PolylineInput* get_polyline_input() const { return root().polyline_input_; }
    GKT_EntityManager* get_entity_manager() const { return root().entity_manager_; }
    plat::Document* get_document() const { return root().document_; }
    GKT_Context* get_parent() const { return parent_; }
    // The mapper of the view a pick runs in, for entities whose shape lies in
    // device pixels; the context's own, null outside a pick.
    const GKT_ViewMapper* get_pick_mapper() const { return pick_mapper_; }

    void set_hook_table(GKT_HookTable* table) { hook_table_ = table; }
    void set_state_machine(GKT_StateMachine* machine) { state_machine_ = machine; }
    void set_units(GKT_Units* units) { units_ = units; }
    void set_number_formats(GKT_NumberFormats* formats) { number_formats_ = formats; }
    void set_polyline_input(GKT_PolylineInput* input) { polyline_input_ = input; }
    void set_entity_manager(GKT_EntityManager* manager) { entity_manager_ = manager; }
    void set_document(plat::Document* document) { document_ = document; }
    void set_parent(GKT_Context* parent) { parent_ = parent; }
    void set_pick_mapper(const GKT_ViewMapper* mapper) { pick_mapper_ = mapper; }

private:
    const GKT_Context& root() const;

    GKT_HookTable* hook_table_ = nullptr;
    GKT_StateMachine* state_machine_ = nullptr;
    GKT_Units* units_ = nullptr;
    GKT_NumberFormats* number_formats_ = nullptr;
    GKT_PolylineInput* polyline_input_ = nullptr;
    GKT_EntityManager* entity_manager_ = nullptr;
    plat::Document* document_ = nullptr;
    GKT_Context* parent_ = nullptr;
    const GKT_ViewMapper* pick_mapper_ = nullptr;
};
