#pragma once

#include <array>

class QWidget;

namespace ywx {

class IProfileControl;
class XChProfile;

// The Profile panel's three views, one of each kind: the grid, the HTML page and the composite.
// They live as long as the set; switching between profiles only hides one and shows another.
class CProfileViewSet {
public:
    enum EIndex : int {
        kGridView = 0,
        kHtmlView = 1,
        kCompositeView = 2,
        kViewCount = 3,
    };
    // Window ids the panel gives its views.
    static constexpr int kGridId = 101;
    static constexpr int kCompositeId = 102;
    static constexpr int kHtmlId = 103;

    CProfileViewSet() = default;
    ~CProfileViewSet();
    CProfileViewSet(const CProfileViewSet&) = delete;
    CProfileViewSet& operator=(const CProfileViewSet&) = delete;

    // Makes the three views as hidden children of the parent; false when one cannot be made.
    bool Create(QWidget* parent);
    IProfileControl* View(int index) const;
    // Null for no profile, the HTML view for kind 1, the composite view for kind 3, the grid
    // for any other.
    IProfileControl* ViewFor(XChProfile* profile) const;
    void SetUpdating(bool updating);

private:
    std::array<IProfileControl*, kViewCount> m_views{};
};

// Runs SetUpdating(true) on every view of a set for its lifetime.
class CProfileViewsUpdating {
public:
    explicit CProfileViewsUpdating(CProfileViewSet& views) : m_views(views)
    {
        m_views.SetUpdating(true);
    }
    ~CProfileViewsUpdating() { m_views.SetUpdating(false); }
    CProfileViewsUpdating(const CProfileViewsUpdating&) = delete;
    CProfileViewsUpdating& operator=(const CProfileViewsUpdating&) = delete;

private:
    CProfileViewSet& m_views;
};

}  // namespace ywx
