#pragma once

#include <QPointer>

namespace ywx {

class CQVView;

// Suspends a view's redraw for a scope (unless keep): when the outermost suspension ends, the
// view tells the selection listener once.
class ScopedRedrawOff {
public:
    explicit ScopedRedrawOff(CQVView* view, bool keep = false);
    ~ScopedRedrawOff();
    ScopedRedrawOff(const ScopedRedrawOff&) = delete;
    ScopedRedrawOff& operator=(const ScopedRedrawOff&) = delete;

private:
    CQVView* m_view;
    bool m_keep;
};

// Collects the repaints of one user action: the outermost guard of a view paints at once what
// was invalidated when it ends, unless told to skip it. Inner guards do nothing.
class ViewRefreshGuard {
public:
    explicit ViewRefreshGuard(CQVView* view);
    ~ViewRefreshGuard();
    ViewRefreshGuard(const ViewRefreshGuard&) = delete;
    ViewRefreshGuard& operator=(const ViewRefreshGuard&) = delete;

    void SkipRefresh() { m_skip = true; }
    bool IsActive() const { return m_view != nullptr; }
    // The view is going away: the guard's end does nothing.
    void Detach() { m_view = nullptr; }

private:
    CQVView* m_view;
    bool m_skip = false;
};

// Brackets a change of a view's scroll sizes; the outermost guard suspends and resumes the
// container's scroll bars.
class SizeChangeGuard {
public:
    explicit SizeChangeGuard(CQVView* view);
    ~SizeChangeGuard();
    SizeChangeGuard(const SizeChangeGuard&) = delete;
    SizeChangeGuard& operator=(const SizeChangeGuard&) = delete;

private:
    CQVView* m_view;
};

// Held while views are created and initially updated: no selection notice goes out meanwhile.
class ViewInitGuard {
public:
    ViewInitGuard();
    ~ViewInitGuard();
    ViewInitGuard(const ViewInitGuard&) = delete;
    ViewInitGuard& operator=(const ViewInitGuard&) = delete;
};

}  // namespace ywx
