// Counts the allocations, frees and mutex locks a call makes on the calling thread. The
// C library's allocator and pthread_mutex_lock are interposed by RealtimeWatch.cpp, which
// a test executable compiles in; not under the sanitizers, whose runtimes interpose them.
#pragma once

namespace zt::test {

struct Counts
{
    long allocations = 0, frees = 0, locks = 0;

    bool none() const { return allocations == 0 && frees == 0 && locks == 0; }
};

// Whether the real mutex lock was found when the program loaded, before anything ran.
bool mutexLockResolved();

void startWatching();
Counts stopWatching(); // since startWatching()

// What `call` allocated, freed and locked on this thread.
template <typename Call>
Counts watched(Call&& call)
{
    startWatching();
    call();
    return stopWatching();
}

} // namespace zt::test
