#include "platform/testing/sync_counter.h"

#include "platform/testing/file_call_faults.h"

namespace plat::fake {

// The counting fsync stands in front of the system's with the other file
// calls of the fault fake.
long sync_count() { return fsync_calls(); }

}  // namespace plat::fake
