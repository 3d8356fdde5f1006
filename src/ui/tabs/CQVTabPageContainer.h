#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/tabs/CQVExtScrollBar.h"
#include "ui/tabs/ITabMsgr.h"

namespace ywx {
class CProject;
}

namespace nmQVUI::Tab {
class CQVExtTabOneNoteWnd;
}

namespace nmQVUI::View {

namespace Scroll {
class CScrollData;
}

// The client of a chart document window: one page per chart view in a stacked area, a strip
// of page tabs along the bottom and the scroll bars all pages share: the vertical one at the
// right edge, the horizontal one inside the strip. The pages' own bars stay out of sight; the
// shared bars show the selected page's range and position and step by its line and page
// sizes. Each page keeps its scroll positions across page switches, and the strip's split
// between tabs and bar is kept in the project.
class CQVTabPageContainer : public QWidget, public ITabMsgr {
public:
    // The project value that holds the bar's share of the strip, a floating-point number.
    static constexpr int32_t kRatioOption = 1206;
    static constexpr int32_t kRatioOptionIndex = -1;

    // Makes a page's window as a child of the given parent; null when it cannot.
    using PageMaker = std::function<QWidget*(QWidget* parent)>;

    explicit CQVTabPageContainer(QWidget* parent = nullptr);
    ~CQVTabPageContainer() override;

    // Makes the tab strip; false when it cannot be made.
    bool Create();

    // ---- Scroll bars ----
    // The shared bar of an orientation: the vertical one, or the strip's horizontal one.
    CQVExtScrollBar* GetScrollBarCtrl(Qt::Orientation orientation);
    // Moves the selected page's own bar to a position; nothing without a selected page.
    void ForwardCurrentMessage(Qt::Orientation orientation, int value);

    // ---- Pages ----
    // The selected page's window (a selection below 0 counts as the first page); null when
    // there is no such page.
    QWidget* GetSelectedPageHwnd() const;
    bool GetSelectedPageWnd(QWidget*& out) const;
    bool GetSelectedIndex(int& out) const;
    void SelectPageByWnd(QWidget* page);
    bool SelectPage(int index);
    // Makes a page, adds it with its tab at the end and selects it; null, with the pages
    // unchanged, when the page cannot be made.
    QWidget* AddPage(const PageMaker& make, const QString& caption);
    // Closes a page: its window is deleted and its saved positions dropped.
    void RemovePage(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    QWidget* GetPage(int index) const;
    int FindPage(const QObject* page) const;
    void SetPageCaption(int index, const QString& caption);
    QString GetPageCaption(int index) const;
    // Swaps two pages with their tabs; the selected window stays selected.
    bool SwapPages(int first, int second);
    Tab::CQVExtTabOneNoteWnd* GetTabWnd() const { return m_tabWnd; }
    // The area the selected page shows in.
    QRect GetPageArea() const { return m_pageAreaRect; }
    // Whether scroll positions are kept for a page (it was left at least once).
    bool HasSavedPositions(const QObject* page) const;

    // ---- The split ----
    // Takes the strip's split from the project, when it holds a usable one.
    void SyncRatioFromProject(ywx::CProject* project);

    // ---- Layout ----
    // Places the strip, the vertical bar and the pages.
    void RecalcLayout();
    // The first project is shown: the strip lays its tabs out, the bar and the page repaint.
    void FinishUpdate();
    void ResumeTabUpdates();

    // ---- ITabMsgr ----
    void OnSplitterMoved() override;
    void AttachScrollData(CQVExtScrollBar* bar) override;

protected:
    // Makes the tab strip (the container owns it through its parent).
    virtual Tab::CQVExtTabOneNoteWnd* CreateTabWnd();
    // A shared bar moved to a position; a container that scrolls its pages forwards it.
    virtual void OnBarScroll(Qt::Orientation /*orientation*/, int /*value*/) {}
    // The pre-test allows every change; after a change the positions are saved and restored
    // and the new page shown.
    virtual bool OnTabWndSelectionChange(int oldIndex, int newIndex, bool preTest);
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SBarState {
        int minimum = 0;
        int maximum = 0;
        int pageStep = 0;
        int value = 0;
    };
    using BarStates = std::map<const QObject*, SBarState>;

    BarStates& StatesOf(Qt::Orientation orientation);
    // The selected page's own bars give the shared bars their range, page and position.
    void PullBarsFromPage();
    void PullBarFromPage(Qt::Orientation orientation);
    // The shared bars' positions go to the selected page, which then gives its own back.
    void PushBarsToPage();
    void LinkSelectedPage();
    void UnlinkPage();
    void OnPageDestroyed(QObject* page);

    BarStates m_verticalScrollData;
    BarStates m_horizontalScrollData;
    std::unique_ptr<Scroll::CScrollData> m_scrollData;
    CQVExtScrollBar m_verticalBar;
    QWidget* m_pageArea;                           // owned as a child
    Tab::CQVExtTabOneNoteWnd* m_tabWnd = nullptr;  // owned as a child
    QRect m_pageAreaRect;
    std::vector<QWidget*> m_pages;
    std::vector<QMetaObject::Connection> m_pageLinks;  // one per page: its destruction
    QPointer<QWidget> m_linkedPage;  // the page whose own bars the shared ones follow
    std::vector<QMetaObject::Connection> m_barLinks;
    bool m_syncing = false;
};

}  // namespace nmQVUI::View
