#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QPolygon>
#include <QStringList>
#include <vector>

namespace ywx {

class CQVBox;
class CQVView;

// The "Also reports to:" callout: a speech bubble whose tail points at a box's marker, listing
// the further managers' names sorted. Hovering a name underlines it; clicking one closes the
// callout with that manager chosen; Escape or a click elsewhere closes it without a choice.
class CCalloutDlg : public QDialog {
public:
    // Geometry of the bubble, in pixels.
    static constexpr int kTailWidth = 15;
    static constexpr int kTailHeight = 2 * kTailWidth;
    static constexpr int kTextLeft = kTailWidth + 4;
    static constexpr int kShadow = 2;

    // The names as the box gives them; `tip` is the tail's tip in global coordinates.
    CCalloutDlg(const QStringList& names, const QPoint& tip, QWidget* parent = nullptr);

    // Runs the callout for the box's marker in the view; the chosen manager's place in the
    // box's own (unsorted) list, or -1.
    static int ChooseAlsoReportsTo(CQVView* view, CQVBox* box);

    // The chosen manager's place in the unsorted list; -1 until a name is clicked.
    int GetChosenIndex() const { return m_chosen; }
    int GetHoveredRow() const { return m_hovered; }
    const QStringList& GetSortedNames() const { return m_names; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetListTop() const { return m_listTop; }
    // The bubble's outline with its shadow, which is also the window's shape.
    QPolygon GetWindowOutline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The row of the list under the point; -1 outside the list's rows.
    int RowAt(const QPoint& point) const;
    int TailMiddle() const { return (height() - kShadow) / 2; }
    int TailInset() const { return (height() - kTailHeight - kShadow) / 2; }

    QStringList m_names;
    std::vector<int> m_positions;
    QString m_title;
    QFont m_normal;
    QFont m_bold;
    QFont m_underlined;
    int m_textWidth = 0;
    int m_lineHeight = 1;
    int m_listTop = 0;
    int m_chosen = -1;
    int m_hovered = -1;
};

}  // namespace ywx
