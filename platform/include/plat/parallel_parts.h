#pragma once

#include <cstddef>
#include <functional>

namespace plat {

// The processors this process may run on (at least 1).
int usable_processors();

// Runs part(0) .. part(parts - 1), the first here and the others here or on
// helper threads that stay for the process, no more at once than
// processors, and returns when all are done; all run here, one after the
// other, when there are not so many records (split) to make it worth it, or
// no helper is free. After a part throws, the parts not yet begun are left;
// the exception comes back once all have stopped.
void run_in_parts(std::size_t records, int parts, const std::function<void(int part)>& part);

}  // namespace plat
