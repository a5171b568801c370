#pragma once
// The one entry of the storage and record readers' fuzz target; the corpus replay test of
// the normal build calls it too.
#include <cstddef>
#include <cstdint>

// Reads the input as a compound document (every storage and stream, then the "Workbook"
// streams as BIFF8 records), or, when it is none, as a bare record stream. Errors of the
// readers are expected and swallowed; anything else (a crash, a sanitizer report, an
// exception of another kind) is a finding.
int ZvFuzzBiffInput(const std::uint8_t* data, std::size_t size);
