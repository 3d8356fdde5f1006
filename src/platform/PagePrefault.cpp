#include "platform/PagePrefault.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qvplatform {

namespace {

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
constexpr bool kCanPopulate = true;
constexpr int kPopulate = MADV_POPULATE_WRITE;
#else
constexpr bool kCanPopulate = false;
constexpr int kPopulate = 0;
#endif

// How far malloc's heap grows past its use while a scope lives: far enough that the helper keeps
// ahead of a thread that fills memory as fast as it can, little beside a large chart's hundreds
// of megabytes.
constexpr int kHeapLead = 32 << 20;
// How often the helper looks at the heap's end while a scope lives.
constexpr auto kHeapWatch = std::chrono::microseconds(500);
// A range is made present in steps of this much, so that the program's end is not kept waiting.
constexpr std::size_t kStep = std::size_t(2) << 20;
// Ranges waiting at most; more are dropped (they are only advice).
constexpr std::size_t kMostWaiting = 256;

std::uintptr_t PageDown(std::uintptr_t address)
{
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return address & ~(page - 1);
}

std::uintptr_t HeapEnd()
{
#if defined(__GLIBC__)
    // The C library keeps the break it last set: asking for it moves nothing and makes no system
    // call. The system call would take the process's memory map for writing, every half
    // millisecond, and each time hold up the threads that map memory or fault a page in.
    return reinterpret_cast<std::uintptr_t>(::sbrk(0));
#else
    return 0;
#endif
}

// False where the kernel does not know the request (older than 5.14).
bool ProbePopulate()
{
    if (!kCanPopulate) {
        return false;
    }
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapped =
        ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    const bool works = ::madvise(mapped, page, kPopulate) == 0;
    ::munmap(mapped, page);
    return works;
}

class CPrefaulter {
public:
    static CPrefaulter& Get()
    {
        static CPrefaulter prefaulter;
        return prefaulter;
    }

    ~CPrefaulter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_stopping.store(true, std::memory_order_relaxed);
        m_wake.notify_all();
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    bool Works() const { return m_works; }
    std::size_t Done() const { return m_done.load(std::memory_order_relaxed); }

    void Ask(void* start, std::size_t bytes)
    {
        if (!m_works || start == nullptr || bytes == 0) {
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.size() >= kMostWaiting) {
                return;
            }
            m_waiting.emplace_back(reinterpret_cast<std::uintptr_t>(start), bytes);
            m_asked.store(true, std::memory_order_relaxed);
            StartLocked();
        }
        m_wake.notify_all();
    }

    void Enter()
    {
        if (!m_works) {
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_scopes++ > 0) {
                return;
            }
#if defined(__GLIBC__)
            if (!m_leadSet) {
                // Set once for the program: the heap keeps this much room past its use from now
                // on, which is what lets the helper clear pages before they are needed.
                m_leadSet = mallopt(M_TOP_PAD, kHeapLead) == 1;
            }
#endif
            // What the heap holds already was touched when it was taken.
            m_heapDone = HeapEnd();
            StartLocked();
        }
        m_wake.notify_all();
    }

    bool LeadSet()
    {
        std::lock_guard lock(m_mutex);
        return m_leadSet;
    }

    void Leave()
    {
        if (!m_works) {
            return;
        }
        std::lock_guard lock(m_mutex);
        --m_scopes;
    }

private:
    CPrefaulter() : m_works(ProbePopulate()) {}

    void StartLocked()
    {
        if (!m_threads.empty()) {
            return;
        }
        for (int i = 0; i < kHelpers; ++i) {
            try {
                m_threads.emplace_back([this, i] { Run(i == 0); });
            } catch (const std::system_error&) {
                // Fewer helpers only make fewer pages present ahead.
                break;
            }
        }
    }

    // Makes a range present a step at a time; false once the program ends. A range asked for
    // is a pool's next region, which its owner fills soon; the heap's new part may be a large
    // buffer already written as it grew. So the heap yields between steps to ranges asked
    // for: answers where it stopped (end when done).
    std::uintptr_t Populate(std::uintptr_t start, std::uintptr_t end, bool yieldToAsked)
    {
        start = PageDown(start);
        while (start < end) {
            if (m_stopping.load(std::memory_order_relaxed)) {
                return 0;
            }
            if (yieldToAsked && m_asked.load(std::memory_order_relaxed)) {
                return start;
            }
            const std::size_t step = std::min<std::size_t>(kStep, end - start);
            // A range that is gone, or no longer writable, is refused: it is only advice.
            ::madvise(reinterpret_cast<void*>(start), step, kPopulate);
            start += step;
        }
        return end;
    }

    // One helper follows the heap as well as taking ranges asked for; the others take asked
    // ranges only. A range is taken whole by one helper, the oldest first.
    void Run(bool followsHeap)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_stop) {
                return;
            }
            if (m_waiting.empty()) {
                if (followsHeap && m_scopes > 0) {
                    m_wake.wait_for(lock, kHeapWatch);
                } else {
                    m_wake.wait(lock);
                }
            }
            if (m_stop) {
                return;
            }
            std::pair<std::uintptr_t, std::size_t> range{0, 0};
            if (!m_waiting.empty()) {
                range = m_waiting.front();
                m_waiting.pop_front();
                m_asked.store(!m_waiting.empty(), std::memory_order_relaxed);
            }
            std::uintptr_t heapFrom = 0;
            std::uintptr_t heapTo = 0;
            if (followsHeap && m_scopes > 0 && range.second == 0) {
                const std::uintptr_t end = HeapEnd();
                if (end > m_heapDone) {
                    heapFrom = m_heapDone;
                    heapTo = end;
                }
                // A heap that shrank is followed down, so that it is made present again as it
                // grows.
                m_heapDone = end;
            }
            lock.unlock();
            std::uintptr_t heapReached = heapTo;
            if (range.second != 0) {
                Populate(range.first, range.first + range.second, false);
                m_done.fetch_add(1, std::memory_order_relaxed);
            } else if (heapTo > heapFrom) {
                heapReached = Populate(heapFrom, heapTo, true);
            }
            lock.lock();
            if (heapReached != 0 && heapReached < heapTo) {
                // What the heap had left is taken up again after the ranges asked for, unless
                // it shrank below it meanwhile.
                m_heapDone = std::min(m_heapDone, heapReached);
            }
        }
    }

    // Making pages present is mostly the kernel clearing them, which one core does at a fixed
    // rate: a large chart's pools ask for more than one helper clears while they fill.
    static constexpr int kHelpers = 2;
    const bool m_works;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<std::uintptr_t, std::size_t>> m_waiting;
    int m_scopes = 0;
    bool m_stop = false;
    std::atomic<bool> m_stopping{false};
    // Set while ranges wait to be made present, for the heap's steps to yield to them.
    std::atomic<bool> m_asked{false};
    bool m_leadSet = false;
    std::uintptr_t m_heapDone = 0;
    std::atomic<std::size_t> m_done{0};
    std::vector<std::thread> m_threads;
};

}  // namespace

void PrefaultSoon(void* start, std::size_t bytes)
{
    CPrefaulter::Get().Ask(start, bytes);
}

CPrefaultScope::CPrefaultScope()
{
    CPrefaulter::Get().Enter();
}

CPrefaultScope::~CPrefaultScope()
{
    CPrefaulter::Get().Leave();
}

std::size_t HeapLead()
{
    return CPrefaulter::Get().LeadSet() ? static_cast<std::size_t>(kHeapLead) : 0;
}

std::size_t PrefaultedRanges()
{
    return CPrefaulter::Get().Done();
}

bool PrefaultWorksHere()
{
    return CPrefaulter::Get().Works();
}

}  // namespace qvplatform
