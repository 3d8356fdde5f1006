#include "core/ChartUpkeepNotes.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace ywx {

namespace {

// A worker that reads a file for a preview builds boxes of its own project: the notes are
// shared between threads.
struct SMarkNotes {
    std::mutex lock;
    std::unordered_set<const CDataFactory*> marked;
};

SMarkNotes& MarkNotes()
{
    static SMarkNotes notes;
    return notes;
}

std::atomic<int>& FullUpkeepDepth()
{
    static std::atomic<int> depth{0};
    return depth;
}

}  // namespace

void NotePositionMarks(const CDataFactory* factory)
{
    SMarkNotes& notes = MarkNotes();
    const std::lock_guard<std::mutex> hold(notes.lock);
    // A box without a project is noted under null, which counts for every project.
    notes.marked.insert(factory);
}

bool PositionMarksNoted(const CDataFactory* factory)
{
    SMarkNotes& notes = MarkNotes();
    const std::lock_guard<std::mutex> hold(notes.lock);
    return !notes.marked.empty() &&
           (notes.marked.count(factory) != 0 || notes.marked.count(nullptr) != 0);
}

void ForgetPositionMarks(const CDataFactory* factory)
{
    if (!factory) {
        return;
    }
    SMarkNotes& notes = MarkNotes();
    const std::lock_guard<std::mutex> hold(notes.lock);
    notes.marked.erase(factory);
}

CFullChartUpkeepScope::CFullChartUpkeepScope()
{
    ++FullUpkeepDepth();
}

CFullChartUpkeepScope::~CFullChartUpkeepScope()
{
    --FullUpkeepDepth();
}

bool FullChartUpkeepForced()
{
    return FullUpkeepDepth().load() > 0;
}

}  // namespace ywx
