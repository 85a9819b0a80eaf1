/*
 * Routes command ids to registered handlers and asks update handlers how a command should be
 * presented. CmdTarget keeps exact ids apart from id ranges, and OnCmdMsg looks an id up and
 * either runs the handler or, when given a CmdHandlerInfo, only reports who would. The free
 * functions build on it: route_update falls back on the existence of a command handler, and
 * execute_command consults the update handler before it runs anything. AccelTable turns keys and
 * characters into command ids, with 0 for no match.
 */
#include "plat/command.h"

#include <algorithm>
#include <utility>

namespace plat {

void CmdTarget::on_command(unsigned id, std::function<void()> handler) {
    // The wrapper returns true, so a plain handler always counts as having handled the command,
    // while one given to on_command_ex may return false to decline. Registering an id again
    // replaces its entry; ranges accumulate instead.
    commands_[id] = {id, id,
                     [h = std::move(handler)](unsigned) {
                         h();
                         return true;
                     },
                     false};
}

void CmdTarget::on_command_ex(unsigned id, std::function<bool(unsigned)> handler) {
    commands_[id] = {id, id, std::move(handler), true};
}

void CmdTarget::on_command_range(unsigned first, unsigned last, std::function<void(unsigned)> handler) {
    command_ranges_.push_back({first, last,
                               [h = std::move(handler)](unsigned id) {
                                   h(id);
                                   return true;
                               },
                               false});
}

void CmdTarget::on_command_range_ex(unsigned first, unsigned last, std::function<bool(unsigned)> handler) {
    command_ranges_.push_back({first, last, std::move(handler), true});
}

void CmdTarget::on_update(unsigned id, std::function<void(CmdUI&)> handler) {
    updates_[id] = {id, id, std::move(handler)};
}

void CmdTarget::on_update_range(unsigned first, unsigned last, std::function<void(CmdUI&)> handler) {
    update_ranges_.push_back({first, last, std::move(handler)});
}

const CmdTarget::CommandEntry* CmdTarget::find_command(unsigned id) const {
    if (const auto it = commands_.find(id); it != commands_.end()) return &it->second;
    // An exact id wins over a range, and among ranges the latest registered wins. After 100 to 200
    // and then 150 to 160, id 155 finds the second and 120 the first. The result points into the
    // tables, so do not keep it across a registration.
    for (auto it = command_ranges_.rbegin(); it != command_ranges_.rend(); ++it)
        if (id >= it->first && id <= it->last) return &*it;
    return nullptr;
}

const CmdTarget::UpdateEntry* CmdTarget::find_update(unsigned id) const {
    if (const auto it = updates_.find(id); it != updates_.end()) return &it->second;
    for (auto it = update_ranges_.rbegin(); it != update_ranges_.rend(); ++it)
        if (id >= it->first && id <= it->last) return &*it;
    return nullptr;
}

bool CmdTarget::has_command_handler(unsigned id) const { return find_command(id) != nullptr; }
bool CmdTarget::has_update_handler(unsigned id) const { return find_update(id) != nullptr; }

bool CmdTarget::OnCmdMsg(unsigned id, int code, CmdUI* ui, CmdHandlerInfo* info) {
    if (code == CN_UPDATE_COMMAND_UI) {
        const UpdateEntry* entry = find_update(id);
        if (!entry || !ui) return false;
        // A non-null info makes this a query: the target is recorded and the handler does not run.
        if (info) {
            info->target = this;
            return true;
        }
        // The return value is read from this flag after the handler ran, so one left set by an
        // earlier target would pass for this handler's answer.
        ui->reset_continue_routing();
        // Copied: the handler may change the map it lives in.
        const std::function<void(CmdUI&)> handler = entry->handler;
        handler(*ui);
        return !ui->continue_routing();
    }
    if (code != CN_COMMAND) return false;
    const CommandEntry* entry = find_command(id);
    if (!entry) return false;
    if (info) {
        info->target = this;
        return true;
    }
    // A handler that registers its own id again would otherwise overwrite the function object
    // while it is running.
    const std::function<bool(unsigned)> handler = entry->handler;
    return handler(id);
}

bool route_command(CmdTarget& target, unsigned id) { return target.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

bool route_update(CmdTarget& target, CmdUI& ui, bool disable_if_no_handler) {
    const unsigned id = ui.id();
    // These ids are reported as answered without asking the target: zero, and those whose low 16
    // bits are all set, such as 0x1FFFF.
    if (id == 0 || (id & 0xFFFFu) == 0xFFFFu) return true;
    ui.begin_routing();
    const bool answered = target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    // No handler set the enabled state, so it follows from whether a command handler exists.
    // Passing info keeps this lookup from executing the command.
    if (disable_if_no_handler && !ui.enable_changed()) {
        CmdHandlerInfo info;
        ui.Enable(target.OnCmdMsg(id, CN_COMMAND, &ui, &info));
    }
    return answered;
}

bool execute_command(CmdTarget& target, unsigned id) {
    // Only an update handler's explicit answer stops a command here; a
    // command without one runs when some target handles it.
    CmdUI probe(id);
    probe.begin_routing();
    target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    // A disabled command returns false, just as one without a handler does, so callers cannot tell
    // the two apart.
    if (probe.enable_changed() && !probe.enabled()) return false;
    return route_command(target, id);
}

unsigned AccelTable::find_key(int vk, bool down, KeyModifiers modifiers) const {
    if (!down) return 0;
    constexpr unsigned char mask = AccelEntry::FSHIFT | AccelEntry::FCONTROL | AccelEntry::FALT;
    for (const AccelEntry& e : entries_) {
        if (!(e.flags & AccelEntry::FVIRTKEY)) continue;
        // Modifiers must match exactly: an entry with only FCONTROL does not fire when shift is
        // held too. KeyModifiers has to use the same bit values as the entry flags for this
        // comparison to work. The first matching entry wins.
        if (e.key == vk && (e.flags & mask) == (modifiers & mask)) return e.cmd;
    }
    return 0;
}

unsigned AccelTable::find_char(unsigned ch, bool alt) const {
    for (const AccelEntry& e : entries_) {
        if (e.flags & AccelEntry::FVIRTKEY) continue;
        // Only alt is compared, and letter case counts because ch is matched as it is.
        if (e.key == ch && ((e.flags & AccelEntry::FALT) != 0) == alt) return e.cmd;
    }
    return 0;
}

std::vector<AccelEntry> AccelTable::entries_for(unsigned cmd) const {
    std::vector<AccelEntry> found;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(found),
                 [cmd](const AccelEntry& e) { return e.cmd == cmd; });
    return found;
}

}  // namespace plat
