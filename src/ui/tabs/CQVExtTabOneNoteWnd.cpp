/*
 * Lays out, scrolls, paints and hit-tests a row of page tabs, with four scroll buttons on its
 * left. Changes to the items, the selection, the scroll position or the size end in UpdateTabWnd,
 * which lays out tabs and buttons and asks for a repaint. Painting, hit testing and tool tips read
 * the rectangles that layout left behind. m_firstVisible is where the row is scrolled to, while
 * m_firstVisibleLaid and m_lastVisible tell what the last layout placed. SelectionSet asks the
 * selection handler before it changes anything and tells it again once the new state is laid out.
 */
#include "ui/tabs/CQVExtTabOneNoteWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

namespace nmQVUI::Tab {

namespace {

// The gradient's background reaches this far beyond both sides of the item.
constexpr int kBackgroundOverhang = 20;
// The content's inset from the item's left and right edges, the extra left inset without an
// icon, and the text's extra inset on every tab but the first.
constexpr int kContentLeft = 2;
constexpr int kContentRight = 1;
constexpr int kNoIconInset = 4;
constexpr int kTextInset = 8;

// The room a tab's text leaves on its sides: a tab measures its caption and this.
int TextMargins(bool first)
{
    // Gives 2 + 4 + 1 = 7 for the first tab and 2 + 4 + 1 + 8 + 1 = 16 for the others. PaintItem
    // takes the same insets off the rectangle, so the two must change together.
    const int left = kContentLeft + kNoIconInset + (first ? 0 : 1 + kTextInset);
    return left + kContentRight;
}
constexpr int kMinTextWidth = 16;
// The last tab's sloping edge ends this far inside its own rectangle.
constexpr int kLastShift = 16;
// MeasureCaption uses the same single-line and mnemonic flags, so the width measured matches the
// width drawn.
constexpr int kTextFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;

QPolygon Points(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// Moves the points first..last (counting from 1) left by the last tab's shift.
void ShiftLeft(QPolygon& polygon, int first, int last)
{
    for (int i = first - 1; i < last && i < polygon.size(); ++i) {
        polygon[i].rx() -= kLastShift;
    }
}

QPainterPath ClosedPath(const QPolygon& polygon)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(QPolygonF(polygon));
    // Joins the last point to the first. For the outlines this draws the edge along the top, which
    // the point lists leave open.
    path.closeSubpath();
    return path;
}

}  // namespace

CQVExtTabOneNoteWnd::CQVExtTabOneNoteWnd(QWidget* parent) : QWidget(parent)
{
    // In the order of EButton, because the loop index picks the icon, the button's meaning and its
    // slot in m_buttons.
    const QStyle::StandardPixmap icons[kButtonCount] = {QStyle::SP_MediaSkipBackward,
                                                        QStyle::SP_ArrowLeft, QStyle::SP_ArrowRight,
                                                        QStyle::SP_MediaSkipForward};
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setIcon(style()->standardIcon(icons[i], nullptr, this));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        const auto which = EButton(i);
        QObject::connect(button, &QToolButton::clicked, this, [this, which] { ScrollTabs(which); });
        m_buttons[i] = button;
    }
    // The buttons are measured once the strip exists: the area holds four and a margin.
    m_buttonArea.setRight(m_buttonArea.left() + kButtonCount * ButtonExtent() + kButtonAreaExtra -
                          1);
    // During construction GetItemHeight resolves to this class's 19 pixels; a derived height takes
    // effect with the next UpdateTabWnd.
    LayoutButtons();
    UpdateButtons();
}

CQVExtTabOneNoteWnd::~CQVExtTabOneNoteWnd() = default;

int CQVExtTabOneNoteWnd::ButtonExtent()
{
    // Three quarters of a small caption button, and one more, but never below 12.
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return std::max(12, side * 3 / 4 + 1);
}

int CQVExtTabOneNoteWnd::MeasureCaption(const QString& caption) const
{
    return QFontMetrics(font()).size(Qt::TextSingleLine | Qt::TextShowMnemonic, caption).width();
}

int CQVExtTabOneNoteWnd::ItemInsert(const QString& caption, int index)
{
    if (index < 0 || index > ItemGetCount()) {
        index = ItemGetCount();
    }
    // Only the caption's own width is stored. The margins depend on a tab's place in the row and
    // are added by ItemMeasureWidth, so tabs that move need no new measuring.
    m_items.insert(m_items.begin() + index, SItem{caption, MeasureCaption(caption)});
    // The selection follows its tab without a call to the handler: with tab 2 selected, an
    // insertion at 1 or 2 makes it 3. With no selection, -1 stays -1.
    if (m_selection >= index) {
        ++m_selection;
    }
    UpdateTabWnd();
    return index;
}

void CQVExtTabOneNoteWnd::ItemRemove(int index)
{
    if (index < 0 || index >= ItemGetCount()) {
        return;
    }
    m_items.erase(m_items.begin() + index);
    // Removing the selected tab leaves no selection and does not tell the handler; picking the
    // next tab is up to the caller.
    if (m_selection == index) {
        m_selection = -1;
    } else if (m_selection > index) {
        --m_selection;
    }
    // Keeps the scroll position on an existing tab: scrolled to tab 4 of 5, a removal brings it to
    // 3.
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, ItemGetCount() - 1));
    UpdateTabWnd();
}

QString CQVExtTabOneNoteWnd::ItemGetText(int index) const
{
    return index >= 0 && index < ItemGetCount() ? m_items[size_t(index)].caption : QString();
}

void CQVExtTabOneNoteWnd::ItemSetText(int index, const QString& caption)
{
    if (index < 0 || index >= ItemGetCount()) {
        return;
    }
    m_items[size_t(index)] = SItem{caption, MeasureCaption(caption)};
    UpdateTabWnd();
}

bool CQVExtTabOneNoteWnd::SelectionSet(int index)
{
    if (index < 0 || index >= ItemGetCount()) {
        return false;
    }
    const int old = m_selection;
    if (old == index) {
        return true;
    }
    // The question comes before any change, so a refusal leaves selection and scroll position as
    // they were.
    if (m_selectionHandler && !m_selectionHandler(old, index, true)) {
        return false;
    }
    m_selection = index;
    // The selected tab comes into view: scrolled back to it, or forward until it fits.
    if (index < m_firstVisible) {
        m_firstVisible = index;
    } else {
        const int room = GetRowRight() - GetRowLeft();
        // Adds up widths from the wanted tab back to the first one shown. With a room of 200 and
        // tabs of 80, going from 0 to tab 3 gives 80, 160, then 240 at tab 1, so the row starts at
        // tab 2. The i < index test keeps the wanted tab in front when it alone is wider than the
        // room.
        int used = 0;
        for (int i = index; i >= m_firstVisible; --i) {
            used += ItemMeasureWidth(i);
            if (used > room && i < index) {
                m_firstVisible = i + 1;
                break;
            }
        }
    }
    UpdateTabWnd();
    // The new tab is already selected and laid out here, so a handler that asks SelectionGet gets
    // it, which the page container relies on. The answer to this second call is ignored.
    if (m_selectionHandler) {
        m_selectionHandler(old, index, false);
    }
    return true;
}

// Neither calls the handler nor scrolls the tab into view, and does nothing while no tab is
// selected.
void CQVExtTabOneNoteWnd::SelectionMoveQuietly(int index)
{
    if (index < 0 || index >= ItemGetCount() || m_selection < 0) {
        return;
    }
    m_selection = index;
    UpdateTabWnd();
}

int CQVExtTabOneNoteWnd::ItemMeasureWidth(int index) const
{
    if (index < 0 || index >= ItemGetCount()) {
        return 0;
    }
    // A 50-pixel caption takes 50 + 7 + 11 = 68 on the first tab, 50 + 16 + 11 = 77 on a later one
    // and 77 + 16 = 93 on the last. First and last go by index, so adding or removing a tab can
    // change its neighbour's width.
    const int width = m_items[size_t(index)].captionWidth + TextMargins(index == 0) + kItemExtra;
    return index == ItemGetCount() - 1 ? width + kLastExtra : width;
}

QRect CQVExtTabOneNoteWnd::ItemGetRect(int index) const
{
    return index >= 0 && size_t(index) < m_rects.size() ? m_rects[size_t(index)] : QRect();
}

int CQVExtTabOneNoteWnd::GetRowRight() const
{
    // In a strip too narrow for the buttons and the reserved room this falls back to the left
    // edge, giving an empty row rather than a negative one.
    return std::max(GetRowLeft(), width() - GetReservedRight());
}

// Goes by rectangles, not by the painted outline: a point on a slope beyond its tab's right edge
// belongs to the tab on the right.
int CQVExtTabOneNoteWnd::HitTest(QPoint point) const
{
    // A tab cut off at the row's end has a rectangle that runs on past it, so the row's limits are
    // tested first.
    if (point.x() < GetRowLeft() || point.x() >= GetRowRight()) {
        return -1;
    }
    const int last = std::min(m_lastVisible, ItemGetCount() - 1);
    for (int i = m_firstVisibleLaid; i >= 0 && i <= last; ++i) {
        if (m_rects[size_t(i)].contains(point)) {
            return i;
        }
    }
    return -1;
}

void CQVExtTabOneNoteWnd::UpdateTabWnd()
{
    // The buttons' enabled state is worked out from m_lastVisible and the rectangles, so the tabs
    // are laid out first.
    LayoutItems();
    LayoutButtons();
    UpdateButtons();
    update();
}

void CQVExtTabOneNoteWnd::LayoutItems()
{
    const int count = ItemGetCount();
    m_rects.assign(size_t(count), QRect());
    m_firstVisibleLaid = -1;
    m_lastVisible = -1;
    const int right = GetRowRight();
    const int height = GetItemHeight();
    int x = GetRowLeft();
    // A tab counts as visible as soon as it starts inside the row, even when it ends beyond it.
    // With the row from 60 to 260 and tabs of 90, those at 60, 150 and 240 are laid out and the
    // next, at 330, is not.
    for (int i = std::min(m_firstVisible, count); i < count && x < right; ++i) {
        const int w = ItemMeasureWidth(i);
        m_rects[size_t(i)] = QRect(x, 0, w, height);
        if (m_firstVisibleLaid < 0) {
            m_firstVisibleLaid = i;
        }
        m_lastVisible = i;
        x += w;
    }
}

void CQVExtTabOneNoteWnd::LayoutButtons()
{
    const int extent = ButtonExtent();
    const int top = std::max(0, (GetStripHeight() - extent) / 2);
    // With 13-pixel buttons the left edges fall at 2, 17, 32 and 47, and the last button ends at
    // 60, the area's width.
    int x = m_buttonArea.left() + kButtonGap;
    for (QToolButton* button : m_buttons) {
        button->setGeometry(x, top, extent, extent);
        x += extent + kButtonGap;
    }
}

void CQVExtTabOneNoteWnd::UpdateButtons()
{
    const bool back = m_firstVisible > 0;
    const int last = ItemGetCount() - 1;
    // The row can go on when the last tab was not laid out or is cut off at the right. The
    // rectangle is read only when the last tab was laid out, so it is filled.
    const bool on =
        last >= 0 &&
        (m_lastVisible < last || ItemGetRect(last).left() + ItemMeasureWidth(last) > GetRowRight());
    m_buttons[kButtonHome]->setEnabled(back);
    m_buttons[kButtonLeft]->setEnabled(back);
    m_buttons[kButtonRight]->setEnabled(on);
    m_buttons[kButtonEnd]->setEnabled(on);
}

void CQVExtTabOneNoteWnd::ScrollTabs(EButton button)
{
    const int count = ItemGetCount();
    switch (button) {
        case kButtonHome:
            m_firstVisible = 0;
            break;
        case kButtonLeft:
            m_firstVisible = std::max(0, m_firstVisible - 1);
            break;
        case kButtonRight:
            if (m_buttons[kButtonRight]->isEnabled()) {
                m_firstVisible = std::min(count - 1, m_firstVisible + 1);
            }
            break;
        case kButtonEnd: {
            // The first tab from which the last one still fits.
            const int room = GetRowRight() - GetRowLeft();
            int first = count - 1;
            int used = ItemMeasureWidth(first);
            // With a room of 200 and widths of 80, 80 and 96, 96 + 80 = 176 fits and 256 does not,
            // so the row starts at the last tab but one. Without tabs first is -1, its width 0,
            // and the clamp below gives 0.
            while (first > 0 && used + ItemMeasureWidth(first - 1) <= room) {
                used += ItemMeasureWidth(first - 1);
                --first;
            }
            m_firstVisible = std::max(0, first);
            break;
        }
    }
    UpdateTabWnd();
}

STabShape CQVExtTabOneNoteWnd::BuildTabShape(const QRect& item, bool first, bool last,
                                             bool selected)
{
    // Exclusive edges, as the rectangle's left plus its width.
    const int L = first ? item.left() : item.left() + 1;
    const int T = item.top();
    const int R = item.left() + item.width();
    const int B = item.top() + item.height();
    STabShape shape;
    // The lower left corner is cut by 3 pixels and the right side climbs outwards. For a first tab
    // at x 60, 68 wide and 19 high, R is 128 and B 19, so the slope rises from (129, 15) to (144,
    // 1), over the neighbour that starts at 128.
    shape.outer = Points({{L, T},
                          {L, B - 3},
                          {L + 3, B},
                          {R - 5, B},
                          {R - 4, B - 1},
                          {R - 3, B - 1},
                          {R - 2, B - 2},
                          {R - 1, B - 2},
                          {R + 1, B - 4},
                          {R + 16, T + 1},
                          {R + 17, T + 1}});
    shape.inner = Points({{L + 1, T},
                          {L + 1, B - 3},
                          {L + 3, B - 1},
                          {R - 5, B - 1},
                          {R - 4, B - 2},
                          {R - 3, B - 2},
                          {R - 2, B - 3},
                          {R - 1, B - 3},
                          {R + 1, B - 5},
                          {R + 14, T + 1}});
    // The selected tab's fill reaches one pixel above the strip, over the rim.
    const int closeY = selected ? T - 1 : T;
    shape.fill = Points({{L + 2, T},
                         {L + 2, B - 2},
                         {R - 5, B - 2},
                         {R - 4, B - 3},
                         {R - 3, B - 3},
                         {R - 2, B - 4},
                         {R - 1, B - 4},
                         {R + 1, B - 6},
                         {R + 15, T},
                         {R + 16, T},
                         {R + 16, T},
                         {R + 16, closeY},
                         {L, closeY}});
    // Each range starts at the polygon's first point on the right, the one at R - 5, so the left
    // corner stays put. The shift of 16 takes back the 16 that ItemMeasureWidth adds to the last
    // tab, and its flat part ends as on the others.
    if (last) {
        // The last tab's slope ends inside its own rectangle.
        ShiftLeft(shape.outer, 4, 11);
        ShiftLeft(shape.inner, 4, 10);
        ShiftLeft(shape.fill, 3, 10);
    }
    return shape;
}

STabColours CQVExtTabOneNoteWnd::GetItemColours(int /*index*/, bool selected) const
{
    const QPalette& p = palette();
    STabColours colours;
    colours.outer = p.color(QPalette::Shadow);
    colours.inner = p.color(QPalette::Light);
    if (selected) {
        colours.top = p.color(QPalette::Base);
        colours.bottom = p.color(QPalette::Window);
        colours.text = p.color(QPalette::Text);
    } else {
        colours.top = p.color(QPalette::Button);
        colours.bottom = p.color(QPalette::Mid);
        colours.text = p.color(QPalette::ButtonText);
    }
    return colours;
}

void CQVExtTabOneNoteWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    PaintStrip(painter);
}

void CQVExtTabOneNoteWnd::PaintStrip(QPainter& painter)
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (m_lastVisible < 0) {
        return;
    }
    // One pixel more at both ends of the row and at the top, where the selected tab reaches.
    const QRect area(GetRowLeft() - 1, -1, GetRowRight() - GetRowLeft() + 2, height() + 1);
    painter.save();
    // Cuts off the last tab where the row ends, so that it does not run into the room reserved on
    // the right.
    painter.setClipRect(area);
    for (int i = m_lastVisible; i >= m_firstVisibleLaid; --i) {
        if (i != m_selection) {
            PaintItem(painter, i);
        }
    }
    if (m_selection >= m_firstVisibleLaid && m_selection <= m_lastVisible) {
        PaintItem(painter, m_selection);
    }
    painter.restore();
}

void CQVExtTabOneNoteWnd::PaintItem(QPainter& painter, int index)
{
    const QRect item = ItemGetRect(index);
    if (index >= ItemGetCount() || item.isEmpty()) {
        return;
    }
    const bool selected = index == m_selection;
    const bool first = index == 0;
    const STabShape shape = BuildTabShape(item, first, index == ItemGetCount() - 1, selected);
    const STabColours colours = GetItemColours(index, selected);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.outer, 0));
    painter.drawPath(ClosedPath(shape.outer));
    painter.setPen(QPen(colours.inner, 0));
    painter.drawPath(ClosedPath(shape.inner));

    // The background runs from the top colour to the bottom one, inside the fill area only.
    painter.setClipPath(ClosedPath(shape.fill), Qt::IntersectClip);
    // The clip is set after both frames, which lie outside the fill area and would be cut away. It
    // intersects with the row's clip rather than replacing it, so a tab cut off at the row's end
    // stays inside the row.
    QLinearGradient gradient(0, item.top(), 0, item.top() + item.height());
    gradient.setColorAt(0, colours.top);
    gradient.setColorAt(1, colours.bottom);
    // Slopes reach up to 16 pixels past the item, which the overhang of 20 covers, and the
    // selected tab's fill starts one pixel higher; the clip trims the rest.
    painter.fillRect(item.adjusted(-kBackgroundOverhang, -1, kBackgroundOverhang, 0), gradient);
    painter.restore();

    // The caption, after the left edge's insets, ending with an ellipsis when it is too long.
    QRect text = item.adjusted(kContentLeft + kNoIconInset, 0, -kContentRight, 0);
    if (!first) {
        // Past the one-pixel step every tab but the first takes, and clear of the slope of
        // the tab on its left.
        text.setLeft(text.left() + 1 + kTextInset);
    }
    // For a 77-pixel tab past the first, the room is 77 - 7 - 9 = 61: the 50 of its caption and
    // the 11 of kItemExtra.
    const QString& caption = m_items[size_t(index)].caption;
    if (text.width() < kMinTextWidth || caption.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(font());
    const QString shown =
        metrics.elidedText(caption, Qt::ElideRight, text.width(), Qt::TextShowMnemonic);
    painter.save();
    painter.setPen(colours.text);
    painter.drawText(text, kTextFlags, shown);
    painter.restore();
}

void CQVExtTabOneNoteWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateTabWnd();
}

void CQVExtTabOneNoteWnd::mousePressEvent(QMouseEvent* event)
{
    // Only the left button picks a tab.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int hit = HitTest(event->position().toPoint());
    if (hit >= 0) {
        SelectionSet(hit);
    }
    // Taken even when no tab is hit, so that a press on the empty part of the strip does not go on
    // to the parent.
    event->accept();
}

bool CQVExtTabOneNoteWnd::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int hit = HitTest(help->pos());
        if (hit < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Given the tab's rectangle, Qt hides the tip once the cursor leaves that tab.
        QToolTip::showText(help->globalPos(), ItemGetText(hit), this, ItemGetRect(hit));
        return true;
    }
    return QWidget::event(event);
}

}  // namespace nmQVUI::Tab
