// Wait-free hand-over of the newest value from one writer thread to one reader thread.
#pragma once

#include <atomic>

namespace zt {

// Three slots: the writer fills its own, then swaps it with the shared middle slot in
// one atomic exchange of the slot index (tagged "fresh"); the reader swaps the middle
// slot with its own only when it is fresh. Neither side ever waits, allocates or sees
// a slot the other is writing, and a value published twice before the reader looks
// is simply replaced by the newer one.
//
// T: any copy-assignable type. Each side must stay on one thread at a time; moving a
// side to another thread needs the host's own ordering (e.g. activation, which never
// overlaps a process call).
template <typename T>
class TripleBuffer
{
public:
    explicit TripleBuffer(const T& initial) : slots{initial, initial, initial} {}

    // Writer: the slot to fill before publish().
    T& writeSlot() { return slots[back]; }

    // Writer: makes the filled slot the newest value.
    void publish()
    {
        const unsigned previous = middle.exchange(back | kFresh, std::memory_order_acq_rel);
        back = previous & kIndexMask;
    }

    // Reader: takes the newest value if one was published since the last fetch.
    // Returns true when readSlot() changed.
    bool fetch()
    {
        if ((middle.load(std::memory_order_relaxed) & kFresh) == 0)
            return false;
        const unsigned previous = middle.exchange(front, std::memory_order_acq_rel);
        front = previous & kIndexMask;
        return true;
    }

    // Reader: the value taken by the last successful fetch (or the initial value).
    const T& readSlot() const { return slots[front]; }

private:
    static constexpr unsigned kIndexMask = 3u;
    static constexpr unsigned kFresh = 4u;

    T slots[3];
    std::atomic<unsigned> middle{1};
    unsigned back = 0;  // writer's slot
    unsigned front = 2; // reader's slot
};

} // namespace zt
