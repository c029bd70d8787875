#pragma once

#include <cstdint>

// Heap bytes in use by the whole process, counted by the benchmark program's
// own malloc family (which hands the work to glibc), so Qt's and SQLite's
// allocations count too.
namespace BenchMemory {

std::int64_t current();
std::int64_t peak();
// Starts a new peak from what is in use now.
void resetPeak();

} // namespace BenchMemory
