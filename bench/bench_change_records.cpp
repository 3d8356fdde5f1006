/*
 * Times two parts of change tracking on minimal objects: writing and replaying property records
 * with CDoing, and collecting and dropping changed objects with CUpdateInfo. Both benchmarks
 * create a project and its positions once, outside the timed loop, and run each step over all
 * positions. The positions take the project as owner and are declared after it, so they are
 * released first.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/CDataFactory.h"
#include "core/CUpdateInfo.h"
#include "core/XUpdateOwner.h"
#include "undo/CDataHolded.h"
#include "undo/CDoing.h"
#include "undo/ChangeRecordFormat.h"

using namespace ywx;

namespace {

// Is both the factory that owns the positions and the update owner that CUpdateInfo is built on;
// the callbacks around closing and clearing do nothing, so they add next to nothing to the times.
class CRecordsProject final : public CDataFactory, public XUpdateOwner {
public:
    CRecordsProject() : CDataFactory(nullptr) {}
    ~CRecordsProject() override { CDataCacher::unComplete(); }
    int32_t GetTypeCode() override { return kTypeProject; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void AcceptAction(XAction&) override {}

    XObj* GetUpdateProject() override { return this; }
    CDataFactory* GetUpdateFactory() override { return this; }
    void OnCollectorClosed() override {}
    void BeforeUpdatesCleared() override {}
    void AfterUpdatesCleared() override {}
};

class CRecordsPosition final : public CDataHolded {
public:
    CRecordsPosition(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypePosition; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Stores nothing and returns 0, so what a replay costs here is reading the records and making
    // the call, not changing an object.
    int32_t SetPropertyById(int32_t, const void* value, int32_t) override
    {
        benchmark::DoNotOptimize(value);
        return 0;
    }
};

std::vector<XPtr<CRecordsPosition>> MakePositions(CDataUnknown* project, int64_t count)
{
    std::vector<XPtr<CRecordsPosition>> positions;
    positions.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        positions.emplace_back(new CRecordsPosition(project, static_cast<int32_t>(i)));
    }
    return positions;
}

// One step that changes a 32-bit property of every position, undone, redone and released.
void BM_RecordReplayRelease(benchmark::State& state)
{
    XPtr<CRecordsProject> project(new CRecordsProject);
    const auto positions = MakePositions(project.Get(), state.range(0));
    constexpr int32_t kIntProperty = 0x14;
    for (auto _ : state) {
        // A new step for each iteration, so records do not pile up; making and destroying it is
        // part of the time.
        CDoing doing{QString(), QString()};
        int32_t before = 1;
        int32_t after = 2;
        for (const auto& position : positions) {
            doing.WritePropertyRecord(kSidesBoth, position.Get(), kIntProperty, &before, 1, &after,
                                      1);
        }
        doing.DetachStream();
        doing.Replay(CDoing::kReplayUndo);
        doing.Replay(CDoing::kReplayRedo);
        // Comes last, after undo and redo have both read the records.
        doing.Replay(CDoing::kReplayRelease);
    }
    // One item is one position with its record and all three replays. An equal rate at 1,000 and
    // 100,000 means the cost is linear.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordReplayRelease)->Arg(1000)->Arg(100000);

// Every position created in one edit, changed, then taken out again one by one: the cost per
// object must not grow with the count.
void BM_CollectAndDrop(benchmark::State& state)
{
    XPtr<CRecordsProject> project(new CRecordsProject);
    const auto positions = MakePositions(project.Get(), state.range(0));
    CUpdateInfo updates(*project);
    for (auto _ : state) {
        for (const auto& position : positions) {
            updates.CollectCreatedObject(position.Get());
            updates.AddFlags(position.Get(), 0x100);
        }
        for (const auto& position : positions) {
            // Clearing the flags is what takes the object out again. It runs in the order of
            // collecting, so the oldest entry goes first, and a search or shift per removal would
            // show at 100,000.
            updates.SetFlags(position.Get(), 0);
        }
        // updates outlives the iteration, so it is emptied here for the next one to start alike.
        updates.Reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectAndDrop)->Arg(1000)->Arg(100000);

}  // namespace
