#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ywx {

// A grid whose scroll-bar updates and repaints can be put off for a batch of changes: while a
// CRedrawLock lives the two jobs are only noted, and the release of the outermost lock runs each
// noted job once. Tree grids and plain grids share it.
template <class TBase>
class TLockedGrid : public TBase {
public:
    enum EPending : uint32_t {
        kPendingScrollBars = 0x1,
        kPendingRedraw = 0x2,
    };

    // Scoped: take it on the stack around a batch of changes. Locks nest; a lock that outlives
    // its grid does nothing.
    class CRedrawLock {
    public:
        explicit CRedrawLock(TLockedGrid* grid) : m_grid(grid)
        {
            if (!m_grid) {
                return;
            }
            m_grid->m_locks.push_back(this);
            m_wasLocked = m_grid->m_locked;
            m_grid->m_locked = true;
            if (!m_wasLocked) {
                m_grid->m_pending = 0;
                m_grid->setUpdatesEnabled(false);
            }
        }
        ~CRedrawLock()
        {
            TLockedGrid* grid = m_grid;
            m_grid = nullptr;
            if (!grid) {
                return;
            }
            auto& locks = grid->m_locks;
            if (auto it = std::find(locks.begin(), locks.end(), this); it != locks.end()) {
                locks.erase(it);
            }
            grid->m_locked = m_wasLocked;
            if (grid->m_locked) {
                return;
            }
            grid->setUpdatesEnabled(true);
            const uint32_t pending = grid->m_pending;
            if (pending & kPendingScrollBars) {
                grid->OnSwUpdateScrollBars();
            }
            if (pending & kPendingRedraw) {
                grid->OnSwDoRedraw();
            }
            grid->m_pending = 0;
        }
        CRedrawLock(const CRedrawLock&) = delete;
        CRedrawLock& operator=(const CRedrawLock&) = delete;

    private:
        friend class TLockedGrid;
        TLockedGrid* m_grid;
        bool m_wasLocked = false;
    };

    using TBase::TBase;

    ~TLockedGrid() override
    {
        for (CRedrawLock* lock : m_locks) {
            lock->m_grid = nullptr;
        }
        m_locks.clear();
    }

    bool IsRedrawLocked() const { return m_locked; }
    uint32_t GetPendingWork() const { return m_pending; }
    // How often each job really ran; a job put off by a lock counts when it runs.
    int GetScrollBarUpdateCount() const { return m_scrollBarUpdates; }
    int GetRedrawCount() const { return m_redraws; }

    void OnSwUpdateScrollBars() override
    {
        if (m_locked) {
            m_pending |= kPendingScrollBars;
            return;
        }
        ++m_scrollBarUpdates;
        TBase::OnSwUpdateScrollBars();
        m_pending &= ~static_cast<uint32_t>(kPendingScrollBars);
    }
    void OnSwDoRedraw() override
    {
        if (m_locked) {
            m_pending |= kPendingRedraw;
            return;
        }
        ++m_redraws;
        TBase::OnSwDoRedraw();
        m_pending &= ~static_cast<uint32_t>(kPendingRedraw);
    }

private:
    std::vector<CRedrawLock*> m_locks;
    bool m_locked = false;
    uint32_t m_pending = 0;
    int m_scrollBarUpdates = 0;
    int m_redraws = 0;
};

}  // namespace ywx
