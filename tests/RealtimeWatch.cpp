// The interposed allocator and mutex lock of RealtimeWatch.h, counting while a call on the
// watching thread runs.
#include "RealtimeWatch.h"

#include <atomic>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>

extern "C"
{
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* p, size_t size);
    void* __libc_memalign(size_t alignment, size_t size);
    void __libc_free(void* p);
}

namespace {

thread_local bool watching = false; // set around the watched calls
std::atomic<long> allocations{0};
std::atomic<long> frees{0};
std::atomic<long> locks{0};

using MutexLock = int (*)(pthread_mutex_t*);
MutexLock realMutexLock()
{
    static const auto real = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return real;
}
// Resolved before main, while nothing is watched.
const MutexLock resolvedAtLoad = realMutexLock();

void countAllocation()
{
    if (watching)
        ++allocations;
}

} // namespace

extern "C"
{
    void* malloc(size_t size)
    {
        countAllocation();
        return __libc_malloc(size);
    }
    void* calloc(size_t count, size_t size)
    {
        countAllocation();
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, size_t size)
    {
        countAllocation();
        return __libc_realloc(p, size);
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        countAllocation();
        *out = __libc_memalign(alignment, size);
        return *out ? 0 : 12; // ENOMEM
    }
    void free(void* p)
    {
        if (watching && p)
            ++frees;
        __libc_free(p);
    }
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        if (watching)
            ++locks;
        return realMutexLock()(mutex);
    }
}

namespace zt::test {

namespace {
Counts atStart;
} // namespace

bool mutexLockResolved()
{
    return resolvedAtLoad != nullptr;
}

void startWatching()
{
    atStart = {allocations, frees, locks};
    watching = true;
}

Counts stopWatching()
{
    watching = false;
    return {allocations - atStart.allocations, frees - atStart.frees, locks - atStart.locks};
}

} // namespace zt::test
