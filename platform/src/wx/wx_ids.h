#pragma once

// The one table between the system's command ids and wx ids. wx asserts on
// menu and tool ids of 0x7fff and above, and most of the system's commands
// lie there: each command gets a wx id reserved through wxIdManager when it
// is first asked for, and keeps it for the process. No wx header here.
namespace plat::wx {

// The wx id of a command (the same id on every call).
int wx_id_of(unsigned command);
// The command of a wx id that wx_id_of gave; 0 for any other id.
unsigned command_of(int wx_id);

}  // namespace plat::wx
