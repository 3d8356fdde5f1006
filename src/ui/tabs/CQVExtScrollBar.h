#pragma once

#include <QPoint>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace nmQVUI::View {

class IGetScrollData;

// A scroll bar whose arrows and page areas move by the line and page sizes of what it scrolls
// (its step source) rather than by fixed amounts. Holding an arrow or a page area steps once at
// once, again after kRepeatDelay and then every kRepeatInterval; holding a page area stops when
// the thumb reaches the cursor. The thumb drags as any scroll bar's does.
class CQVExtScrollBar : public QScrollBar {
public:
    // The parts a press can hold.
    enum ETrackedArea : int {
        kPartNone = 0,
        kPartLineBack = 1,  // line up or left
        kPartLineOn = 2,    // line down or right
        kPartThumb = 3,
        kPartPageBack = 4,  // page up or left
        kPartPageOn = 5,    // page down or right
    };
    static constexpr int kRepeatDelay = 400;
    static constexpr int kRepeatInterval = 100;

    explicit CQVExtScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CQVExtScrollBar() override;

    // Not owned; null steps by 1 for a line and by the bar's page for a page.
    void SetStepSource(IGetScrollData* source) { m_stepSource = source; }
    IGetScrollData* GetStepSource() const { return m_stepSource; }

    // How far one step of a part moves: at least 1, at most the scrollable length.
    int StepOf(ETrackedArea part) const;
    // The part a press at a point holds; the part a press holds while it is held.
    ETrackedArea PartAt(QPoint point) const;
    ETrackedArea TrackedPart() const { return m_part; }

    // The width of a vertical (height of a horizontal) scroll bar in the application's style.
    static int SystemExtent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void initStyleOption(QStyleOptionSlider* option) const override;

private:
    // One step of an action (a held part's repeat, a key): moves from the value before the
    // action by the part's step, or not at all when the cursor has left the held part.
    void OnAction(int action);
    // Whether a step of the held part may move: the cursor is still on it and, for a page
    // area, the thumb has not reached the cursor.
    bool MayStep() const;
    void EndTracking();
    QStyleOptionSlider PlainOption() const;

    IGetScrollData* m_stepSource = nullptr;
    ETrackedArea m_part = kPartNone;
    QPoint m_cursor;
};

}  // namespace nmQVUI::View
