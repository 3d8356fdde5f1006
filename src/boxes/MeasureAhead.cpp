#include "boxes/MeasureAhead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_set>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/content/CItemCountBatch.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/ContentPool.h"
#include "core/CDataUnknown.h"
#include "layout/CLayoutInfo.h"
#include "platform/PagePrefault.h"
#include "scene/CQVChart.h"
#include "scene/TextDrawing.h"
#include "scene/TextPremeasure.h"

namespace ywx {

namespace {

// The display mode in which boxes list whom they also report to, which a measure notes in the
// chart.
constexpr int kListDisplayMode = 2;
// Threads at most: past these the walk on the calling thread takes longer than the rounds.
constexpr int kMostThreads = 8;
// Boxes a thread takes at a time.
constexpr size_t kBoxesPerTake = 16;
// Rounds that measure again the boxes of a stretch whose expected width turned out another one
// once the boxes before them were measured at theirs; the walk measures the few still wrong.
constexpr int kMostRefiningRounds = 3;
// The boxes are measured ahead a stretch at a time, in the walk's order, each at the width its
// level has at the start of its stretch. Within a stretch a box wider than its level widens it
// for the boxes after it, which are measured again. Such boxes come often at first and seldom
// once the levels have met their widest boxes: the stretches start short and grow.
constexpr size_t kFirstStretch = 256;
constexpr size_t kLongestStretch = 4096;

std::atomic<int> g_threads{0};
// What the last pass did; layouts run one at a time.
SMeasureAheadCounts g_counts;

int ThreadsFromEnvironment()
{
    static const int threads = [] {
        const char* value = std::getenv("QV_LAYOUT_THREADS");
        if (value == nullptr || *value == '\0') {
            return 0;
        }
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        return end != value && n >= 1 ? static_cast<int>(std::min<long>(n, kMostThreads)) : 0;
    }();
    return threads;
}

int ThreadCount()
{
    int threads = g_threads.load(std::memory_order_relaxed);
    if (threads <= 0) {
        threads = ThreadsFromEnvironment();
    }
    if (threads <= 0) {
        // One a processor (none known: one).
        threads = static_cast<int>(std::thread::hardware_concurrency());
    }
    return std::clamp(threads, 1, kMostThreads);
}

// A box of the pass as the rounds see it.
struct SAhead {
    CQVBox::SMeasureStart start;
    // The level width the box is to be measured at ahead (0: its own width), and the one it
    // was measured at.
    double width = 0.0;
    double measuredWidth = 0.0;
    // Its size after that measure.
    CDSize size;
    bool ahead = false;
    bool measured = false;
    // The measure turned the request's rebuild-content switch off (record designs do, and
    // leave it so for the boxes after).
    bool rebuildCleared = false;
    // A round is to measure it (again).
    bool due = false;
};

// Measures a due box of the list ahead at its expected width with a request of this thread.
void MeasureOneAhead(CQVBox* box, SAhead& entry, CLayoutInfo& local)
{
    entry.due = false;
    if (entry.measured) {
        box->RestoreMeasureStart(entry.start);
        entry.measured = false;
    }
    local.AssumeLevelWidth(entry.width);
    local.SetRebuildContent(true);
    try {
        box->Measure(&local);
        entry.size = box->GetSize();
        entry.measuredWidth = entry.width;
        entry.rebuildCleared = !local.IsRebuildContent();
        entry.measured = true;
    } catch (...) {
        // Put back and left to the walk, which meets the failure itself.
        box->RestoreMeasureStart(entry.start);
        entry.ahead = false;
    }
}

// A copy of the request to measure boxes ahead with.
CLayoutInfo RequestAhead(const CLayoutInfo& request)
{
    CLayoutInfo local = request;
    local.SetDeferredArrangements(nullptr);
    return local;
}

// Threads that measure a layout's boxes beside the layout's own, from the first measure pass to
// the level pass. Each keeps its text measure memo open all along: a box arranged again on the
// thread that arranged it first finds its texts measured, as on the layout's thread alone.
class CMeasureTeam {
public:
    CMeasureTeam(int members, CTextPremeasure* premeasured) : m_premeasured(premeasured)
    {
        for (int member = 1; member < members; ++member) {
            try {
                m_threads.emplace_back([this, member] { Serve(member); });
            } catch (const std::exception&) {
                // No more threads to be had: the team is smaller.
                break;
            }
        }
    }
    ~CMeasureTeam()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
            // The members' memos let go of the model's objects as their threads end, side by
            // side: those releases must be atomic too.
            ShareRefCounts(!m_threads.empty());
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        ShareRefCounts(false);
    }
    CMeasureTeam(const CMeasureTeam&) = delete;
    CMeasureTeam& operator=(const CMeasureTeam&) = delete;

    int GetSize() const { return 1 + static_cast<int>(m_threads.size()); }

    // Runs job(member) on every member, the calling thread as member 0, and waits for them.
    void Run(const std::function<void(int)>& job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_job = &job;
            m_running = static_cast<int>(m_threads.size());
            ++m_round;
            // The members take references to the model's objects; the lock orders this
            // before their first and after their last.
            ShareRefCounts(!m_threads.empty());
        }
        m_wake.notify_all();
        {
            // Nothing changes the designs while the team measures: their items stay.
            const CContentThreadCache store;
            const CItemCountBatch counts;
            job(0);
        }
        std::unique_lock<std::mutex> lock(m_lock);
        m_done.wait(lock, [this] { return m_running == 0; });
        m_job = nullptr;
        ShareRefCounts(false);
    }

private:
    void Serve(int member)
    {
        KeepFewerTextMeasures();
        CQVLabel::OpenMeasureMemo(false);
        {
            // The texts measured ahead serve this thread too.
            const CTextPremeasureScope scope(m_premeasured);
            uint64_t seen = 0;
            for (;;) {
                const std::function<void(int)>* job = nullptr;
                {
                    std::unique_lock<std::mutex> lock(m_lock);
                    m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
                    if (m_stop) {
                        break;
                    }
                    seen = m_round;
                    job = m_job;
                }
                {
                    const CContentThreadCache store;
                    const CItemCountBatch counts;
                    (*job)(member);
                }
                {
                    const std::lock_guard<std::mutex> lock(m_lock);
                    --m_running;
                }
                m_done.notify_one();
            }
        }
        CQVLabel::CloseMeasureMemo();
    }

    CTextPremeasure* m_premeasured;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)>* m_job = nullptr;
    uint64_t m_round = 0;
    int m_running = 0;
    bool m_stop = false;
};

// The team of the layout that runs, from its first measure pass to its level pass, and which
// member last arranged each box, sorted by box. Layouts run one at a time.
std::unique_ptr<CMeasureTeam> g_team;
std::vector<std::pair<const CQVBox*, uint8_t>> g_owners;
// The room for the next pass's entries, its pages made present ahead (PrepareMeasureAhead).
std::vector<SAhead> g_aheadRoom;

bool ByBox(const std::pair<const CQVBox*, uint8_t>& a, const std::pair<const CQVBox*, uint8_t>& b)
{
    return std::less<const CQVBox*>()(a.first, b.first);
}

// Ends the team of this thread's layout.
void EndTeam()
{
    g_team.reset();
    std::vector<std::pair<const CQVBox*, uint8_t>>().swap(g_owners);
}

// Measures the due boxes of the list on the team; each member measures with its own copy of
// the request, which assumes each box's expected width. Boxes with an owner are measured by
// it; the others by whoever takes them, who becomes their owner. The boxes listed first are
// measured on this thread before the others start: the first box of each design makes what is
// made once for the design. A box whose measure fails is left to the walk.
// Only the boxes from begin to end are looked at.
size_t RunRound(CMeasureTeam& team, const std::vector<CQVBox*>& boxes, std::vector<SAhead>& ahead,
                std::vector<uint8_t>& owners, const CLayoutInfo& request,
                const std::vector<size_t>& first, size_t begin, size_t end)
{
    constexpr uint8_t kNoOwner = 0xff;
    size_t measured = 0;
    {
        CLayoutInfo local = RequestAhead(request);
        for (auto it = std::lower_bound(first.begin(), first.end(), begin);
             it != first.end() && *it < end; ++it) {
            const size_t i = *it;
            if (ahead[i].due) {
                MeasureOneAhead(boxes[i], ahead[i], local);
                owners[i] = 0;
                ++measured;
            }
        }
    }
    std::vector<size_t> unowned;
    std::vector<std::vector<size_t>> owned(static_cast<size_t>(team.GetSize()));
    for (size_t i = begin; i < end; ++i) {
        if (ahead[i].due) {
            if (owners[i] == kNoOwner) {
                unowned.push_back(i);
            } else {
                owned[owners[i]].push_back(i);
            }
            ++measured;
        }
    }
    std::atomic<size_t> next{0};
    // Who took each run of boxes, noted once a run: owners has a byte a box, and the boxes of
    // one cache line go to several members.
    std::vector<uint8_t> takers((unowned.size() + kBoxesPerTake - 1) / kBoxesPerTake);
    team.Run([&](int member) {
        CLayoutInfo local = RequestAhead(request);
        for (size_t i : owned[static_cast<size_t>(member)]) {
            MeasureOneAhead(boxes[i], ahead[i], local);
        }
        for (;;) {
            const size_t begin = next.fetch_add(kBoxesPerTake, std::memory_order_relaxed);
            if (begin >= unowned.size()) {
                break;
            }
            const size_t end = std::min(begin + kBoxesPerTake, unowned.size());
            takers[begin / kBoxesPerTake] = static_cast<uint8_t>(member);
            for (size_t k = begin; k < end; ++k) {
                MeasureOneAhead(boxes[unowned[k]], ahead[unowned[k]], local);
            }
        }
    });
    for (size_t k = 0; k < unowned.size(); ++k) {
        owners[unowned[k]] = takers[k / kBoxesPerTake];
    }
    return measured;
}

// Walks the boxes measured ahead from begin to end in order, noting them in walk as the walk
// will, and marks due those whose level width by then is not the one they were measured at,
// giving them that width. A box due counts at its size so far, or at the width it is given when
// wider: its expected width is never more than its width by then, so a box at its expected
// width is as wide as at its width, unless wider than that. Answers how many are due.
size_t MarkMisjudged(const std::vector<CQVBox*>& boxes, std::vector<SAhead>& ahead,
                     CLayoutInfo& walk, size_t begin, size_t end)
{
    size_t due = 0;
    for (size_t i = begin; i < end; ++i) {
        SAhead& entry = ahead[i];
        if (!entry.ahead) {
            continue;
        }
        CQVBox* box = boxes[i];
        const double width = box->MeasureLevelWidth(&walk);
        CDSize size = entry.size;
        if (width != entry.width) {
            entry.width = width;
            entry.due = true;
            ++due;
            size.cx = std::max(size.cx, width);
        }
        walk.AccumulateSize(*box, size);
    }
    return due;
}

bool MayMeasureAhead(const std::vector<CQVBox*>& boxes, const CLayoutInfo& info)
{
    if (boxes.size() < kLeastBoxesMeasuredAhead || info.GetMeasurePass() != 0 ||
        info.IsRescaleOnly() || info.GetRequester() != nullptr ||
        info.GetRecordContext() != nullptr) {
        return false;
    }
    CQVChart* chart = boxes.front()->GetChart();
    if (chart == nullptr) {
        return false;
    }
    // Boxes that list whom they also report to note a heading in the chart, and marked boxes
    // look up the tree for their superiors, which other threads measure.
    if (chart->GetDisplayMode() == kListDisplayMode || chart->HasMarkedIds()) {
        return false;
    }
    size_t ahead = 0;
    for (CQVBox* box : boxes) {
        ahead += box->CanMeasureAhead() ? 1 : 0;
    }
    return ahead >= kLeastBoxesMeasuredAhead;
}

}  // namespace

void SetMeasureThreads(int threads)
{
    g_threads.store(std::max(threads, 0), std::memory_order_relaxed);
}

int MeasureThreadCount()
{
    return ThreadCount();
}

SMeasureAheadCounts LastMeasureAheadCounts()
{
    return g_counts;
}

void PrepareMeasureAhead(size_t boxes)
{
    std::vector<SAhead>().swap(g_aheadRoom);
    if (boxes < kLeastBoxesMeasuredAhead || ThreadCount() <= 1) {
        return;
    }
    try {
        qvplatform::ReserveSoon(g_aheadRoom, boxes);
    } catch (const std::bad_alloc&) {
        // The pass makes its room when it runs.
    }
}

void MeasureBoxesInOrder(const std::vector<CQVBox*>& boxes, CLayoutInfo* info)
{
    // A room made ahead serves this pass or none.
    const struct SDropRoom {
        ~SDropRoom() { std::vector<SAhead>().swap(g_aheadRoom); }
    } dropRoom;
    EndTeam();
    g_counts = SMeasureAheadCounts();
    const int threads = ThreadCount();
    if (threads <= 1 || info == nullptr || !MayMeasureAhead(boxes, *info)) {
        for (CQVBox* box : boxes) {
            box->Measure(info);
        }
        return;
    }
    // The first box on this thread: what measuring makes once, on first use, is made here.
    boxes.front()->Measure(info);
    if (CQVChart* chart = boxes.front()->GetChart(); chart->HasLineLabels()) {
        chart->FindLineLabelForBox(boxes.front());
    }
    const std::vector<CQVBox*> rest(boxes.begin() + 1, boxes.end());
    std::vector<SAhead> ahead;
    if (g_aheadRoom.capacity() >= rest.size()) {
        ahead.swap(g_aheadRoom);
    }
    ahead.resize(rest.size());
    // The first box of each design.
    std::vector<size_t> first;
    std::unordered_set<const void*> designs;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i]->CanMeasureAhead()) {
            ahead[i].start = rest[i]->SaveMeasureStart();
            ahead[i].ahead = true;
            ahead[i].due = true;
            if (designs.insert(rest[i]->ReadDesignForMeasure()).second) {
                first.push_back(i);
            }
        }
    }
    g_team = std::make_unique<CMeasureTeam>(threads, ActiveTextPremeasure());
    CMeasureTeam& team = *g_team;
    std::vector<uint8_t> owners(rest.size(), 0xff);
    // The levels as the walk will have widened them by the start of each stretch.
    CLayoutInfo walk = RequestAhead(*info);
    SMeasureAheadCounts counts;
    counts.threads = team.GetSize();
    size_t stretch = kFirstStretch;
    for (size_t begin = 0; begin < rest.size();) {
        const size_t end = std::min(begin + stretch, rest.size());
        for (size_t i = begin; i < end; ++i) {
            SAhead& entry = ahead[i];
            if (entry.ahead) {
                entry.width = rest[i]->MeasureLevelWidth(&walk);
                entry.due = true;
            }
        }
        counts.measures += RunRound(team, rest, ahead, owners, *info, first, begin, end);
        for (int round = 0; round < kMostRefiningRounds; ++round) {
            CLayoutInfo copy = walk;
            if (MarkMisjudged(rest, ahead, copy, begin, end) == 0) {
                break;
            }
            counts.measures += RunRound(team, rest, ahead, owners, *info, first, begin, end);
        }
        // Boxes still misjudged are left to the walk; the later stretches expect them at the
        // width they are given.
        MarkMisjudged(rest, ahead, walk, begin, end);
        for (size_t i = begin; i < end; ++i) {
            ahead[i].due = false;
        }
        begin = end;
        stretch = std::min(stretch * 2, kLongestStretch);
    }

    // The walk.
    for (size_t i = 0; i < rest.size(); ++i) {
        SAhead& entry = ahead[i];
        CQVBox* box = rest[i];
        if (entry.ahead && entry.measured) {
            ++counts.measuredAhead;
            if (box->MeasureLevelWidth(info) == entry.measuredWidth) {
                // What the measure did to the request, as it would have done to this one.
                if (entry.rebuildCleared) {
                    info->SetRebuildContent(false);
                }
                info->AccumulateBoxSize(box);
                continue;
            }
            box->RestoreMeasureStart(entry.start);
            ++counts.measuredAgain;
        }
        box->Measure(info);
        owners[i] = 0;
    }
    g_counts = counts;
    // The level pass widens each box on the member that arranged it.
    g_owners.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        g_owners.emplace_back(rest[i], owners[i] == 0xff ? uint8_t{0} : owners[i]);
    }
    std::sort(g_owners.begin(), g_owners.end(), ByBox);
}

void WidenBoxesInOrder(const std::vector<CQVBox*>& boxes, const std::vector<double>& widths,
                       CLayoutInfo* info)
{
    // Without a team the boxes were arranged on this thread, whose memo has their texts.
    // A partial layout arranges boxes again from what they kept, as the request's switches say,
    // which boxes before them may change.
    std::unique_ptr<CMeasureTeam> team = std::move(g_team);
    std::vector<std::pair<const CQVBox*, uint8_t>> owners = std::move(g_owners);
    EndTeam();
    if (!team || info == nullptr || boxes.empty() || info->IsPartialChange() ||
        info->IsRescaleOnly() || info->GetRequester() != nullptr ||
        info->GetRecordContext() != nullptr) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            boxes[i]->SetWidth(widths[i], info);
        }
        return;
    }
    // Record boxes read the switches; each of the others is arranged from its own arrangement,
    // on the member that arranged it.
    struct SAside {
        std::exception_ptr failure;
        bool aside = false;
        bool rebuildCleared = false;
        size_t deferred = 0;
    };
    std::vector<SAside> aside(boxes.size());
    std::vector<std::vector<size_t>> owned(static_cast<size_t>(team->GetSize()));
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i]->IsMultiRecord() && boxes[i]->GetInnerBoxes().empty()) {
            aside[i].aside = true;
            const auto found =
                std::lower_bound(owners.begin(), owners.end(),
                                 std::pair<const CQVBox*, uint8_t>(boxes[i], 0), ByBox);
            const uint8_t owner =
                found != owners.end() && found->first == boxes[i] ? found->second : uint8_t{0};
            owned[std::min<size_t>(owner, owned.size() - 1)].push_back(i);
        }
    }
    const bool deferring = info->GetDeferredArrangements() != nullptr;
    team->Run([&](int member) {
        CLayoutInfo local = RequestAhead(*info);
        for (size_t i : owned[static_cast<size_t>(member)]) {
            // The box notes itself here when it waits to be built, as it would in the request's.
            std::vector<CQVBox*> deferred;
            local.SetDeferredArrangements(deferring ? &deferred : nullptr);
            local.SetRebuildContent(true);
            try {
                boxes[i]->SetWidth(widths[i], &local);
            } catch (...) {
                aside[i].failure = std::current_exception();
            }
            aside[i].rebuildCleared = !local.IsRebuildContent();
            aside[i].deferred = deferred.size();
            local.SetDeferredArrangements(nullptr);
        }
    });
    team.reset();
    SMeasureAheadCounts counts = g_counts;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const SAside& entry = aside[i];
        if (!entry.aside) {
            boxes[i]->SetWidth(widths[i], info);
            continue;
        }
        if (entry.failure) {
            std::rethrow_exception(entry.failure);
        }
        ++counts.widenedAside;
        if (entry.rebuildCleared) {
            info->SetRebuildContent(false);
        }
        for (size_t n = 0; n < entry.deferred; ++n) {
            info->GetDeferredArrangements()->push_back(boxes[i]);
        }
    }
    g_counts = counts;
}

void EndMeasureTeam()
{
    EndTeam();
}

}  // namespace ywx
