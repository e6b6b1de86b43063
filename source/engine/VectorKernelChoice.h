// One instruction set's array functions, and the choice among such sets: the widest the
// processor runs, made when the module loads, or one named by a test or benchmark.
#pragma once

#include <cstddef>

namespace zt {

struct VectorKernels
{
    void (*sines)(const double*, double*, std::size_t);
    void (*powersByLogarithm)(const double*, const double*, double*, std::size_t);
    const char* name; // "avx512", "avx2" or "sse2"
};

// Whether this processor runs the instruction set named (AVX2 together with FMA). Any
// thread.
bool processorRuns(const char* target);

class VectorKernelChoice
{
public:
    // table: widest first, ending with SSE2, which every x86-64 processor runs.
    template <std::size_t N>
    explicit VectorKernelChoice(const VectorKernels (&table)[N])
        : first(table), count(N), chosen(widest())
    {
    }

    // Any thread; audio thread included (a plain read).
    const VectorKernels& kernels() const { return *chosen; }

    // Chooses the kernels named; false (the choice unchanged) for a name the table lacks
    // or the processor cannot run. Not while audio runs: tests and benchmarks only.
    bool select(const char* name);

private:
    const VectorKernels* widest() const;

    const VectorKernels* first;
    std::size_t count;
    const VectorKernels* chosen;
};

} // namespace zt
