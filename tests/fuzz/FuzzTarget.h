// The two functions of a fuzz target: the entry point every fuzzing engine calls, and
// the inputs that once broke something (or reach deep paths), run first by the seeded
// driver as a regression corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zt::fuzz {

std::vector<std::vector<std::uint8_t>> builtInSeeds();

} // namespace zt::fuzz
