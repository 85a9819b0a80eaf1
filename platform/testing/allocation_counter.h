#pragma once

// Counts every allocation through operator new of the test program that calls
// allocation_count(): linking this in replaces the global operator new, so a test
// can prove that a function allocates nothing.
namespace plat::fake {

long allocation_count();

}  // namespace plat::fake
