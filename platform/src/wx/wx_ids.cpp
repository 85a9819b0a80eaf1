#include "wx_ids.h"

#include <wx/wx.h>
#include <wx/windowid.h>

#include <unordered_map>

namespace plat::wx {
namespace {

struct IdTable {
    std::unordered_map<unsigned, int> wx_of_command;
    std::unordered_map<int, unsigned> command_of_wx;
};

IdTable& table() {
    static IdTable ids;
    return ids;
}

}  // namespace

int wx_id_of(unsigned command) {
    IdTable& ids = table();
    if (const auto it = ids.wx_of_command.find(command); it != ids.wx_of_command.end()) return it->second;
    const int id = wxIdManager::ReserveId(1);
    // Tens of thousands of ids are free; running out leaves the command without one.
    if (id == wxID_NONE) return wxID_NONE;
    ids.wx_of_command.emplace(command, id);
    ids.command_of_wx.emplace(id, command);
    return id;
}

unsigned command_of(int wx_id) {
    const IdTable& ids = table();
    const auto it = ids.command_of_wx.find(wx_id);
    return it == ids.command_of_wx.end() ? 0 : it->second;
}

}  // namespace plat::wx
