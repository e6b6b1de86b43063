// A fixed-size single-producer, single-consumer queue: one thread pushes, one other
// pops, neither waits, locks or allocates. A push to a full queue fails (the value is
// dropped); for parameter values that only costs an intermediate value.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace zthost {

template <typename T, std::size_t Capacity>
class SpscQueue
{
    static_assert((Capacity & (Capacity - 1)) == 0, "Capacity is a power of two");

public:
    // Producer thread only.
    bool push(const T& value)
    {
        const std::size_t tail = writeIndex.load(std::memory_order_relaxed);
        if (tail - readIndex.load(std::memory_order_acquire) == Capacity)
            return false;
        slots[tail & (Capacity - 1)] = value;
        writeIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer thread only.
    bool pop(T& value)
    {
        const std::size_t head = readIndex.load(std::memory_order_relaxed);
        if (head == writeIndex.load(std::memory_order_acquire))
            return false;
        value = slots[head & (Capacity - 1)];
        readIndex.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> slots{};
    alignas(64) std::atomic<std::size_t> writeIndex{0};
    alignas(64) std::atomic<std::size_t> readIndex{0};
};

} // namespace zthost
