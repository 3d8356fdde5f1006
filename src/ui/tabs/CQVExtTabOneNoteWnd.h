#pragma once

#include <QColor>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QPainter;
class QToolButton;

namespace nmQVUI::Tab {

// The outline and fill of one tab, as points of three polygons.
struct STabShape {
    QPolygon outer;  // framed in the outer colour
    QPolygon inner;  // framed in the inner colour
    QPolygon fill;   // the area the background gradient fills
};

// The five colours of a tab.
struct STabColours {
    QColor outer;
    QColor inner;
    QColor top;     // the background at the top edge
    QColor bottom;  // the background at the bottom edge
    QColor text;
};

// A strip of page tabs along the bottom of a window, OneNote fashion: each tab's right edge
// slopes over its right neighbour, so the strip is painted right to left and the selected tab
// last, on top of both neighbours. The navigation buttons sit in a fixed area at the left end;
// a derived strip may keep an area at the right end for controls of its own.
//
// Item rectangles use exclusive right and bottom edges: an item spans [L, R) x [T, B).
class CQVExtTabOneNoteWnd : public QWidget {
public:
    // Beyond what its caption needs, a tab is this much wider; the last one kLastExtra more.
    static constexpr int kItemExtra = 11;
    static constexpr int kLastExtra = 16;
    static constexpr int kItemHeight = 19;
    // The navigation buttons' area before the buttons are measured.
    static constexpr QRect kInitialButtonArea{0, 0, 76, 16};
    // Navigation buttons, left to right.
    enum EButton : int { kButtonHome = 0, kButtonLeft = 1, kButtonRight = 2, kButtonEnd = 3 };
    static constexpr int kButtonCount = 4;
    // Room in the button area besides the buttons.
    static constexpr int kButtonAreaExtra = 8;
    static constexpr int kButtonGap = 2;

    // Answers whether a selection change from the first index to the second may happen (the
    // flag set) or tells that it happened (the flag clear).
    using SelectionHandler = std::function<bool(int oldIndex, int newIndex, bool preTest)>;

    explicit CQVExtTabOneNoteWnd(QWidget* parent = nullptr);
    ~CQVExtTabOneNoteWnd() override;

    // ---- Items ----
    int ItemGetCount() const { return int(m_items.size()); }
    // Inserts a tab (at the end for an index out of range); answers its index.
    int ItemInsert(const QString& caption, int index = -1);
    void ItemRemove(int index);
    QString ItemGetText(int index) const;
    void ItemSetText(int index, const QString& caption);
    // The selected tab; -1 with none.
    int SelectionGet() const { return m_selection; }
    // Selects a tab when the handler allows it; false for an index out of range or a refusal.
    bool SelectionSet(int index);
    // The selected item moved to another index (items were swapped): nothing else changed.
    void SelectionMoveQuietly(int index);
    void SetSelectionHandler(SelectionHandler handler) { m_selectionHandler = std::move(handler); }

    // ---- Geometry ----
    // The tab's width: what its caption needs with the text's margins, plus kItemExtra; the
    // last one kLastExtra more.
    int ItemMeasureWidth(int index) const;
    // The height of a tab.
    virtual int GetItemHeight() const { return kItemHeight; }
    // The strip's height: a tab and a two-pixel rim.
    int GetStripHeight() const { return GetItemHeight() + 2; }
    // The item's rectangle in the strip; empty for a tab out of view.
    QRect ItemGetRect(int index) const;
    // The tabs in view, first and last; -1 when none is.
    int GetFirstVisible() const { return m_firstVisibleLaid; }
    int GetLastVisible() const { return m_lastVisible; }
    // The area of the navigation buttons and its button extent.
    QRect GetButtonArea() const { return m_buttonArea; }
    static int ButtonExtent();
    QToolButton* GetButton(EButton button) const { return m_buttons[button]; }
    // Where the row of tabs begins and ends.
    int GetRowLeft() const { return m_buttonArea.width(); }
    int GetRowRight() const;
    // The tab at a point; -1 for none.
    int HitTest(QPoint point) const;

    // ---- Layout and painting ----
    // Lays the tabs out again and repaints.
    virtual void UpdateTabWnd();
    // The three polygons of a tab at the item rectangle.
    static STabShape BuildTabShape(const QRect& item, bool first, bool last, bool selected);
    virtual STabColours GetItemColours(int index, bool selected) const;
    // Paints the whole strip.
    void PaintStrip(QPainter& painter);
    // Paints one tab.
    void PaintItem(QPainter& painter, int index);

protected:
    // Room kept at the right end of the row for a derived strip's controls.
    virtual int GetReservedRight() const { return 0; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    // Places the navigation buttons in their area, centred on the strip's height.
    void LayoutButtons();

private:
    struct SItem {
        QString caption;
        int captionWidth = 0;  // measured once per caption change
    };

    void LayoutItems();
    void UpdateButtons();
    void ScrollTabs(EButton button);
    int MeasureCaption(const QString& caption) const;

    std::vector<SItem> m_items;
    std::vector<QRect> m_rects;  // one per item, empty when out of view
    int m_selection = -1;
    int m_firstVisible = 0;  // the first tab the row shows, as the buttons scrolled it
    int m_firstVisibleLaid = -1;
    int m_lastVisible = -1;
    QRect m_buttonArea = kInitialButtonArea;
    std::array<QToolButton*, kButtonCount> m_buttons{};
    SelectionHandler m_selectionHandler;
};

}  // namespace nmQVUI::Tab
