#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "undo/CQvStream.h"

namespace nmStream {

// The pool of change streams. A stream handed back stays in the pool for the next step;
// one left unused while more than ten acquisitions pass it by is freed at the next sweep.
class CQvStreamManager final : public IManager {
public:
    CQvStreamManager() = default;
    ~CQvStreamManager();
    CQvStreamManager(const CQvStreamManager&) = delete;
    CQvStreamManager& operator=(const CQvStreamManager&) = delete;

    // Hands out a free stream (or a new one) holding one reference for the caller.
    bool AcquireStream(ywx::XPtr<IQvStream>* out);
    void ReturnStream(CQvStream* stream) override;
    // Frees the streams idle for more than ten acquisitions, or every stream.
    void SweepStreams(bool all);

    size_t GetPoolSize() const { return m_entries.size(); }
    bool HoldsStream(const IQvStream* stream) const;

private:
    static constexpr int32_t kMaxIdle = 10;
    static constexpr int32_t kAcquisitionsPerSweep = 10;

    struct SEntry {
        std::unique_ptr<CQvStream> stream;
        int32_t idle = 0;
        bool inUse = false;
    };

    std::vector<SEntry> m_entries;
    int32_t m_acquisitions = 0;
};

// The process-wide pool, made on first use and destroyed at exit.
CQvStreamManager& GetStreamManager();

}  // namespace nmStream
