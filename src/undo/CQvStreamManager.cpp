/*
 * Lends streams out and takes them back by flipping a flag on their pool entry. AcquireStream
 * reuses the first free entry, ages the other free ones and now and then sweeps out those that
 * have aged too far. The pool owns the streams throughout, and a user's reference only keeps the
 * entry marked as taken.
 */
#include "undo/CQvStreamManager.h"

#include <algorithm>
#include <new>

namespace nmStream {

CQvStreamManager::~CQvStreamManager()
{
    SweepStreams(true);
}

bool CQvStreamManager::AcquireStream(ywx::XPtr<IQvStream>* out)
{
    if (!out) {
        return false;
    }
    CQvStream* taken = nullptr;
    for (SEntry& entry : m_entries) {
        if (entry.inUse) {
            continue;
        }
        if (!taken) {
            taken = entry.stream.get();
            entry.inUse = true;
            entry.idle = 0;
        } else {
            // Entries in use do not age, and taking one resets it to 0, so the sweep below cannot
            // free a stream that is lent out.
            ++entry.idle;
        }
    }
    if (!taken) {
        std::unique_ptr<CQvStream> stream(new (std::nothrow) CQvStream(this));
        if (!stream) {
            return false;
        }
        taken = stream.get();
        m_entries.push_back(SEntry{std::move(stream), 0, true});
    }
    *out = ywx::XPtr<IQvStream>(taken);
    // The count is tested before it is raised, so the first sweep comes on the 12th successful
    // call and later ones every 11 calls.
    if (m_acquisitions > kAcquisitionsPerSweep) {
        SweepStreams(false);
        m_acquisitions = 0;
    }
    ++m_acquisitions;
    return true;
}

void CQvStreamManager::ReturnStream(CQvStream* stream)
{
    for (SEntry& entry : m_entries) {
        if (entry.stream.get() == stream) {
            entry.inUse = false;
            return;
        }
    }
}

void CQvStreamManager::SweepStreams(bool all)
{
    if (all) {
        // Streams still in use go as well, so nobody may hold one at this point.
        m_entries.clear();
        return;
    }
    std::erase_if(m_entries, [](const SEntry& entry) { return entry.idle > kMaxIdle; });
}

bool CQvStreamManager::HoldsStream(const IQvStream* stream) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [stream](const SEntry& entry) { return entry.stream.get() == stream; });
}

CQvStreamManager& GetStreamManager()
{
    static CQvStreamManager manager;
    return manager;
}

}  // namespace nmStream
