#pragma once

// Counts the calls of fsync in the test program that calls sync_count():
// linking this in puts a counting fsync in front of the system's, so that a
// test can tell a write that waits for the disk from one that does not.
namespace plat::fake {

long sync_count();

}  // namespace plat::fake
