/*
 * Shows a box's further managers in a speech bubble and reports which one was clicked.
 * ChooseAlsoReportsTo gathers the names, finds the marker on the screen and runs the popup
 * modally. The constructor fixes the line height, list top and window size from the fonts, and
 * painting and hit testing both rely on them. Mouse moves set the hovered row that paintEvent
 * underlines, and a press turns the row into a place in the unsorted list.
 */
#include "print/CCalloutDlg.h"

#include "boxes/BoxDrawing.h"
#include "boxes/CQVBox.h"
#include "scene/ChartDrawContext.h"
#include "util/StringTable.h"
#include "view/CQVView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace ywx {

namespace {

constexpr int kStrAlsoReportsTo = 12666;
constexpr int kTitleGap = 11;  // below the title line
constexpr int kTitleTop = 4;
constexpr int kRuleGap = 7;       // from the title's height to its rule
constexpr int kRightMargin = 8;   // after the widest text
constexpr int kBottomMargin = 4;  // after the last name
// The list ends this far from the right and bottom edges (the shadow and a margin).
constexpr int kListEndMargin = 6;
const QColor kNameColour(0, 0, 255);
const QColor kShadowColour(96, 96, 96);

// The status bar's font: the system's small interface font.
QFont StatusFont()
{
    return QApplication::font("QStatusBar");
}

}  // namespace

CCalloutDlg::CCalloutDlg(const QStringList& names, const QPoint& tip, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_names(names)
{
    SortTextsWithIndex(m_names, m_positions);
    m_title = LoadResString(kStrAlsoReportsTo);
    m_normal = StatusFont();
    m_bold = m_normal;
    m_bold.setWeight(QFont::Bold);
    m_underlined = m_normal;
    m_underlined.setUnderline(true);

    const QFontMetrics bold(m_bold);
    const QFontMetrics normal(m_normal);
    // RowAt divides by this height, so it must not be 0.
    m_lineHeight = std::max(1, bold.height());
    m_textWidth = bold.horizontalAdvance(m_title);
    int h = m_lineHeight + kTitleGap;
    m_listTop = h;
    for (const QString& name : m_names) {
        m_textWidth = std::max(m_textWidth, normal.horizontalAdvance(name));
        h += normal.height();
    }
    const int w = kTailWidth + m_textWidth + kRightMargin + kShadow;
    h += kBottomMargin + kShadow;
    setFixedSize(w, h);
    // The window's left edge is the tail's tip, so the bubble opens to the right of the marker,
    // vertically centred on it.
    move(tip.x(), tip.y() - h / 2);
    setMask(QRegion(GetWindowOutline(), Qt::OddEvenFill));
    // Without tracking, Qt sends move events only while a button is held, and no name would be
    // underlined on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground, false);
}

int CCalloutDlg::ChooseAlsoReportsTo(CQVView* view, CQVBox* box)
{
    if (!view || !box) {
        return -1;
    }
    QStringList names;
    box->BuildAlsoReportsToTexts(&names);
    if (names.isEmpty()) {
        return -1;
    }
    ChartDrawContext context;
    context.InitFromView(view);
    QSize marker;
    box->GetButtonSizeOnDevice(&marker, &context, CQVBox::kDecorationAlsoReportsTo);
    CDPoint corner;
    box->GetDecorationPoint(&corner, false, CQVBox::kDecorationAlsoReportsTo);
    view->ChartPointToDevice(corner);
    // The marker's rectangle ends at its corner point; the tail points at its middle.
    const QPoint end(static_cast<int>(corner.x), static_cast<int>(corner.y));
    const QRect rect(end - QPoint(marker.width(), marker.height()), marker);
    const QPoint tip = view->viewport()->mapToGlobal(rect.center());
    CCalloutDlg callout(names, tip, view);
    // The result of exec is not needed, because the chosen index stays -1 unless a name was
    // clicked.
    callout.exec();
    return callout.GetChosenIndex();
}

QPolygon CCalloutDlg::GetWindowOutline() const
{
    const int l = 0;
    const int t = 0;
    const int r = width();
    const int b = height();
    // For a height of 102 the inset is (102 - 30 - 2) / 2 = 35 and the tip lies at 50, so the
    // tail's base runs from 35 to 102 - 35 - 2 = 65.
    const int d = TailInset();
    return QPolygon({QPoint(l + kTailWidth, t), QPoint(r - kShadow, t),
                     QPoint(r - kShadow, t + kShadow), QPoint(r, t + kShadow), QPoint(r, b),
                     QPoint(l + kTailWidth + kShadow, b),
                     QPoint(l + kTailWidth + kShadow, b - kShadow),
                     QPoint(l + kTailWidth, b - kShadow), QPoint(l + kTailWidth, b - d - kShadow),
                     QPoint(l, t + TailMiddle()), QPoint(l + kTailWidth, t + d)});
}

void CCalloutDlg::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const int l = 0;
    const int t = 0;
    const int r = width();
    const int b = height();
    const int d = TailInset();
    // The shadow is painted first so that the bubble covers all but its right and bottom strips.
    // This QRect constructor includes its second corner, hence the - 1.
    painter.fillRect(QRect(QPoint(l + kTailWidth + kShadow, t + kShadow), QPoint(r - 1, b - 1)),
                     kShadowColour);
    QPen outline(Qt::black);
    outline.setWidth(2);
    painter.setPen(outline);
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPolygon(QPolygon(
        {QPoint(l + kTailWidth, t), QPoint(r - kShadow, t), QPoint(r - kShadow, b - kShadow),
         QPoint(l + kTailWidth, b - kShadow), QPoint(l + kTailWidth, b - d - kShadow),
         QPoint(l, t + TailMiddle()), QPoint(l + kTailWidth, t + d)}));

    painter.setFont(m_bold);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(l + kTextLeft, kTitleTop + QFontMetrics(m_bold).ascent()), m_title);
    QPen rule(Qt::black);
    rule.setWidth(1);
    painter.setPen(rule);
    const int ruleY = m_lineHeight + kRuleGap;
    painter.drawLine(QPoint(l + kTextLeft, ruleY),
                     QPoint(l + kTextLeft + width() - kTailWidth - 10, ruleY));

    painter.setPen(kNameColour);
    for (int i = 0; i < m_names.size(); ++i) {
        const QFont& font = i == m_hovered ? m_underlined : m_normal;
        painter.setFont(font);
        // RowAt divides by the same row step; changing it in one place alone would make clicks
        // pick a different name from the one under the pointer.
        const int top = t + m_listTop + i * m_lineHeight;
        painter.drawText(QPoint(l + kTextLeft, top + QFontMetrics(font).ascent()), m_names[i]);
    }
}

int CCalloutDlg::RowAt(const QPoint& point) const
{
    // Hover and click share one list rectangle, so the underlined name is the one a click takes.
    const bool inside = point.x() >= kTextLeft && point.x() < width() - kListEndMargin &&
                        point.y() >= m_listTop && point.y() < height() - kListEndMargin;
    if (!inside) {
        return -1;
    }
    // With a line height of 16 the list starts at 16 + 11 = 27, so y from 27 to 42 is row 0 and 43
    // is row 1. The result can lie past the last name; paintEvent then underlines nothing, and
    // mousePressEvent checks for it.
    return (point.y() - m_listTop) / m_lineHeight;
}

void CCalloutDlg::mouseMoveEvent(QMouseEvent* event)
{
    const int row = RowAt(event->position().toPoint());
    if (row != m_hovered) {
        m_hovered = row;
        update();
    }
}

void CCalloutDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    // A popup also receives presses made outside its own window, so these are recognised by their
    // position.
    if (!rect().contains(point)) {
        reject();
        return;
    }
    // Rows past the last name (the bottom margin) choose nobody.
    const int row = RowAt(point);
    if (row >= 0 && row < m_names.size()) {
        // For names given as Miller, Adams the sorted row 0 is Adams, whose place in the box's
        // list is 1.
        m_chosen = m_positions[static_cast<size_t>(row)];
    }
    accept();
}

void CCalloutDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ywx
