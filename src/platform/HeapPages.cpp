#include "platform/HeapPages.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace qvplatform {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugeHeap = "glibc.malloc.hugetlb=1";
constexpr std::size_t kStep = std::size_t(2) << 20;
// How far malloc grows the heap past what it needs: room enough that the prefetching thread
// stays ahead of a chart's load, little enough not to matter beside it.
constexpr int kHeapRoom = 64 << 20;

// "[madvise]" is the one mode in which malloc's request makes a difference: "[always]" gives
// huge pages without it and "[never]" refuses them.
bool KernelGivesHugePagesOnRequest()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(file, modes);
    return modes.find("[madvise]") != std::string::npos;
}

bool SanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

class CPrefetcher {
public:
    static CPrefetcher& Instance()
    {
        // Never destroyed: the thread may still run while the program exits.
        static auto* instance = new CPrefetcher;
        return *instance;
    }

    void Start(bool watchHeap)
    {
        std::lock_guard lock(m_mutex);
        if (m_failed) {
            return;
        }
        if (watchHeap && !m_watchHeap) {
            m_watchHeap = true;
            m_heapDone = static_cast<char*>(::sbrk(0));
        }
        if (!m_started) {
            m_started = true;
            std::thread([this] { Run(); }).detach();
        }
        m_wake.notify_one();
    }

    void Add(void* start, std::size_t bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_failed) {
                return;
            }
            m_ranges.emplace_back(static_cast<char*>(start), bytes);
        }
        Start(false);
    }

private:
    // False when the kernel does not know the request: the thread then stops for good.
    static bool Populate(char* from, char* to)
    {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        auto begin = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(to);
        while (begin < end) {
            const std::size_t bytes = std::min<std::uintptr_t>(kStep, end - begin);
            if (::madvise(reinterpret_cast<void*>(begin), bytes, MADV_POPULATE_WRITE) != 0) {
                // Unmapped meanwhile (ENOMEM), or no memory to give (EFAULT etc.): leave it
                // to the first write, as without this thread.
                return errno != EINVAL;
            }
            begin += bytes;
        }
        return true;
    }

    void Run()
    {
        auto idle = std::chrono::milliseconds(1);
        for (;;) {
            std::vector<std::pair<char*, std::size_t>> ranges;
            char* heapFrom = nullptr;
            char* heapTo = nullptr;
            {
                std::unique_lock lock(m_mutex);
                if (m_ranges.empty()) {
                    m_wake.wait_for(lock, idle);
                }
                ranges.swap(m_ranges);
                if (m_watchHeap) {
                    char* top = static_cast<char*>(::sbrk(0));
                    if (top > m_heapDone) {
                        heapFrom = m_heapDone;
                        heapTo = top;
                    }
                    m_heapDone = top;
                }
            }
            bool known = true;
            for (const auto& [start, bytes] : ranges) {
                known = known && Populate(start, start + bytes);
            }
            if (heapFrom != nullptr) {
                known = known && Populate(heapFrom, heapTo);
            }
            if (!known) {
                std::lock_guard lock(m_mutex);
                m_failed = true;
                m_ranges.clear();
                return;
            }
            // Quick while memory is growing, rarely once it has settled.
            const bool busy = !ranges.empty() || heapFrom != nullptr;
            idle = busy ? std::chrono::milliseconds(1)
                        : std::min(idle * 2, std::chrono::milliseconds(64));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::pair<char*, std::size_t>> m_ranges;
    char* m_heapDone = nullptr;
    bool m_watchHeap = false;
    bool m_started = false;
    bool m_failed = false;
};

}  // namespace

void UseHugeHeapPages(char** argv)
{
#if defined(__GLIBC__)
    if (SanitizedBuild() || argv == nullptr || argv[0] == nullptr) {
        return;
    }
    const char* current = std::getenv(kTunables);
    // Set already (by us, before the exec, or by whoever started the program): never loop.
    if (current != nullptr && std::strstr(current, "glibc.malloc.hugetlb") != nullptr) {
        return;
    }
    if (!KernelGivesHugePagesOnRequest()) {
        return;
    }
    std::string value = kHugeHeap;
    if (current != nullptr && *current != '\0') {
        value = std::string(current) + ":" + kHugeHeap;
    }
    if (setenv(kTunables, value.c_str(), 1) != 0) {
        return;
    }
    execv("/proc/self/exe", argv);
    // Not run again: go on with the heap as it is, and leave the environment as it was.
    if (current != nullptr) {
        setenv(kTunables, current, 1);
    } else {
        unsetenv(kTunables);
    }
#else
    (void)argv;
#endif
}

void StartPagePrefetch()
{
#if defined(__GLIBC__)
    if (SanitizedBuild()) {
        return;
    }
    mallopt(M_TOP_PAD, kHeapRoom);
    CPrefetcher::Instance().Start(true);
#endif
}

void PrefetchPages(void* start, std::size_t bytes)
{
#if defined(__GLIBC__)
    if (SanitizedBuild() || start == nullptr || bytes == 0) {
        return;
    }
    CPrefetcher::Instance().Add(start, bytes);
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace qvplatform
