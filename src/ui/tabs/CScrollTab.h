#pragma once

#include <QRect>

#include "ui/tabs/CQVExtScrollBar.h"
#include "ui/tabs/CQVExtTabOneNoteWnd.h"
#include "ui/tabs/CSpinButton.h"
#include "ui/tabs/ISpinMsgr.h"

namespace nmQVUI::View {

class ITabMsgr;

// The tab strip along the bottom of a chart document window: navigation buttons, the page
// tabs, a splitter handle and the horizontal scroll bar the pages share, with one vertical
// scroll bar's width left free at the right end. Dragging the handle moves the border between
// tabs and bar; the bar's share of the strip is a ratio the container keeps in the project.
class CScrollTab : public Tab::CQVExtTabOneNoteWnd, public ISpinMsgr {
public:
    static constexpr double kDefaultRatio = 0.7;
    static constexpr int kSplitterWidth = 5;
    // A scroll bar's height above which a tab takes it as its own height.
    static constexpr int kTallBarThreshold = 18;

    // The messenger (not owned, may be null) hears of splitter moves; while suspended, the
    // tabs are not laid out again.
    CScrollTab(ITabMsgr* messenger, bool suspended, QWidget* parent = nullptr);
    ~CScrollTab() override;

    // The bar of an orientation: the horizontal one; none for vertical.
    CQVExtScrollBar* GetScrollBarCtrl(Qt::Orientation orientation);
    CSpinButton* GetSplitter() { return &m_splitter; }

    // The narrowest the bar gets: three and a half scroll-bar widths, measured once.
    static int MinimumBarWidth();

    // The bar's width: the ratio of the strip, at least MinimumBarWidth, at most the strip
    // less the splitter.
    int GetScrollBarWidth() const;
    // The bar's rectangle: from the right less its width to the right less a vertical bar.
    QRect GetScrollBarRect() const;
    // The handle's rectangle, just left of the bar.
    QRect GetSplitterRect() const;
    // Moves the bar and the handle to their rectangles and lays the tabs out again.
    void RepositionControls();
    void OnContextMenu(QPoint /*screenPoint*/) {}
    void SetRatio(double ratio);
    double GetRatio() const { return m_ratio; }

    bool AreUpdatesSuspended() const { return m_updatesSuspended; }
    void SetUpdatesSuspended(bool suspended) { m_updatesSuspended = suspended; }

    // ---- The tab window ----
    void UpdateTabWnd() override;
    int GetItemHeight() const override;

    // ---- ISpinMsgr ----
    void OnSpinBegin() override;
    void OnSpinMove(int dx) override;
    void OnSpinEnd() override;

protected:
    int GetReservedRight() const override { return GetScrollBarWidth() + kSplitterWidth; }
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The ratio raised so the bar is at least MinimumBarWidth wide.
    void ClampRatioFromBelow();

    CQVExtScrollBar m_horizontalBar;
    CSpinButton m_splitter;
    ITabMsgr* m_messenger;  // not owned
    double m_ratio = kDefaultRatio;
    bool m_updatesSuspended;
};

}  // namespace nmQVUI::View
