#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/types.h"

// A question that hook objects may answer before the asking code falls back to
// its own default. Unanswered fields keep their "none" values.
struct GKT_HookQuery {
    GKT_HookQuery(std::uint8_t kind, std::int32_t query_id) : query_id(query_id), kind(kind) {}

    bool was_answered() const { return answered; }

    std::int32_t value = 2147483647;
    bool flag = true;
    double number = 1.7976931348623157e308;
    plat::Colour colour = plat::rgb(255, 0, 255);  // magenta: none
    std::string text;
    std::int32_t query_id;
    std::uint8_t kind;
    bool answered = false;
};

// Base of the objects that a view or a document registers in a hook table.
class GKT_ViewOptionsBase {
public:
    virtual ~GKT_ViewOptionsBase() = default;
    // Sets query.answered when it answers; does nothing by default.
    virtual void answer_query(GKT_HookQuery& query);
};

// Twenty numbered slots of hook objects (not owned), through which drawing code
// that only has a mapper reaches the view's and the document's options.
class GKT_HookTable {
public:
    static constexpr int kSlots = 20;

    // Fills an empty slot 0..19; an occupied slot keeps its object.
    void set_slot(GKT_ViewOptionsBase* object, int slot);
    // The object in the slot; null outside 0..19.
    GKT_ViewOptionsBase* get_slot(int slot) const;
    // Offers the query to every hook in slot order until one answers.
    bool any_claims(GKT_HookQuery& query) const;

private:
    std::array<GKT_ViewOptionsBase*, kSlots> slots_{};
};

// One entry of the list that the selection-filter dialog edits.
struct CGKT_ListData {
    CGKT_ListData() = default;
    CGKT_ListData(std::string text, std::int32_t value, bool checked, bool second)
        : text(std::move(text)), value(value), checked(checked), second(second) {}

    std::string text;
    std::int32_t value = 0;
    bool checked = false;
    bool second = false;  // handed through to the dialog
};

struct CGKT_ListDataArray {
    std::vector<CGKT_ListData> items;
    std::string text;
};

inline bool HasAllBits(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }
inline bool LacksBits(std::uint32_t word, std::uint32_t bits) { return !HasAllBits(word, bits); }

// One word of bit flags.
class GKT_Flags {
public:
    void set(std::uint32_t word) { word_ = word; }
    std::uint32_t get() const { return word_; }
    bool has_all(std::uint32_t bits) const { return HasAllBits(word_, bits); }

private:
    std::uint32_t word_ = 0;
};
