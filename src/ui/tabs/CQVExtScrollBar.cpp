/*
 * A scroll bar that takes its line and page steps from an optional source and handles presses on
 * its arrows and page areas itself. A press stores the held part and cursor and triggers a slider
 * action; the actionTriggered signal leads to OnAction, which replaces the bar's own step with the
 * one from StepOf. The bar's repeat timer then sends the same action again until EndTracking
 * clears the held part. Presses on the thumb and on an empty range stay with QScrollBar.
 */
#include "ui/tabs/CQVExtScrollBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdint>

#include "ui/tabs/IGetScrollData.h"

namespace nmQVUI::View {

namespace {

bool IsLinePart(CQVExtScrollBar::ETrackedArea part)
{
    return part == CQVExtScrollBar::kPartLineBack || part == CQVExtScrollBar::kPartLineOn;
}

bool IsStepPart(CQVExtScrollBar::ETrackedArea part)
{
    return part != CQVExtScrollBar::kPartNone && part != CQVExtScrollBar::kPartThumb;
}

// Answers false for the thumb and for no part too, so callers check IsStepPart first.
bool StepsBack(CQVExtScrollBar::ETrackedArea part)
{
    return part == CQVExtScrollBar::kPartLineBack || part == CQVExtScrollBar::kPartPageBack;
}

QStyle::SubControl SubControlOf(CQVExtScrollBar::ETrackedArea part)
{
    switch (part) {
        case CQVExtScrollBar::kPartLineBack:
            return QStyle::SC_ScrollBarSubLine;
        case CQVExtScrollBar::kPartLineOn:
            return QStyle::SC_ScrollBarAddLine;
        case CQVExtScrollBar::kPartThumb:
            return QStyle::SC_ScrollBarSlider;
        case CQVExtScrollBar::kPartPageBack:
            return QStyle::SC_ScrollBarSubPage;
        case CQVExtScrollBar::kPartPageOn:
            return QStyle::SC_ScrollBarAddPage;
        default:
            return QStyle::SC_None;
    }
}

// The part a keyboard or repeat action stands for.
CQVExtScrollBar::ETrackedArea PartOfAction(int action)
{
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return CQVExtScrollBar::kPartLineBack;
        case QAbstractSlider::SliderSingleStepAdd:
            return CQVExtScrollBar::kPartLineOn;
        case QAbstractSlider::SliderPageStepSub:
            return CQVExtScrollBar::kPartPageBack;
        case QAbstractSlider::SliderPageStepAdd:
            return CQVExtScrollBar::kPartPageOn;
        // Jumps to either end and slider moves map to no part, which makes OnAction leave them as
        // the bar set them.
        default:
            return CQVExtScrollBar::kPartNone;
    }
}

}  // namespace

CQVExtScrollBar::CQVExtScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    // The signal comes after the slider position has moved but before the value follows it, so a
    // position set in the handler becomes the new value.
    QObject::connect(this, &QAbstractSlider::actionTriggered, this,
                     [this](int action) { OnAction(action); });
}

CQVExtScrollBar::~CQVExtScrollBar() = default;

int CQVExtScrollBar::SystemExtent()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int CQVExtScrollBar::StepOf(ETrackedArea part) const
{
    if (!IsStepPart(part)) {
        return 0;
    }
    const bool horizontal = orientation() == Qt::Horizontal;
    int64_t step = 0;
    if (IsLinePart(part)) {
        step = 1;
        if (m_stepSource != nullptr) {
            const QSize line = m_stepSource->GetLineSize();
            step = horizontal ? line.width() : line.height();
        }
    } else {
        step = pageStep();
        if (m_stepSource != nullptr) {
            const QSize page = m_stepSource->GetPageSize();
            step = horizontal ? page.width() : page.height();
        }
    }
    // At least 1, so that a source answering 0 cannot stall the bar, but no more than the range:
    // with a range of 0 to 30 and a page of 100 the step is 30. The 64-bit difference holds even
    // when the limits lie further apart than an int can express.
    step = std::max<int64_t>(step, 1);
    // The bar's range already leaves out the page: its length is what can scroll.
    const int64_t length = int64_t{maximum()} - minimum();
    return int(std::min(step, std::max<int64_t>(length, 0)));
}

QStyleOptionSlider CQVExtScrollBar::PlainOption() const
{
    // The bar as it stands, without the held part's pressed look (which asks this too).
    QStyleOptionSlider option;
    // The qualified call matters: the override asks MayStep, which asks PartAt, which comes back
    // here, and the calls would never end.
    QScrollBar::initStyleOption(&option);
    return option;
}

CQVExtScrollBar::ETrackedArea CQVExtScrollBar::PartAt(QPoint point) const
{
    const QStyleOptionSlider option = PlainOption();
    switch (style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this)) {
        case QStyle::SC_ScrollBarSubLine:
            return kPartLineBack;
        case QStyle::SC_ScrollBarAddLine:
            return kPartLineOn;
        case QStyle::SC_ScrollBarSlider:
            return kPartThumb;
        case QStyle::SC_ScrollBarSubPage:
            return kPartPageBack;
        case QStyle::SC_ScrollBarAddPage:
            return kPartPageOn;
        default:
            return kPartNone;
    }
}

void CQVExtScrollBar::mousePressEvent(QMouseEvent* event)
{
    // This check comes first so that a second button cannot start anything else while a part is
    // held.
    if (m_part != kPartNone && event->button() != Qt::LeftButton) {
        // Another button during a hold ends it.
        EndTracking();
        event->accept();
        return;
    }
    const ETrackedArea part = event->button() == Qt::LeftButton && isEnabled()
                                  ? PartAt(event->position().toPoint())
                                  : kPartNone;
    if (!IsStepPart(part) || maximum() <= minimum()) {
        QScrollBar::mousePressEvent(event);
        return;
    }
    event->accept();
    // Both fields must be set before triggerAction, because OnAction runs inside that call and
    // reads them.
    m_part = part;
    m_cursor = event->position().toPoint();
    // The repeat runs through a line action whatever the part; the held part decides the step.
    const SliderAction action = StepsBack(part) ? SliderSingleStepSub : SliderSingleStepAdd;
    triggerAction(action);
    // Code reacting to the first step may have hidden or disabled the bar, which ends the hold.
    // Starting the repeat then would leave a timer running with no part held.
    if (m_part != kPartNone) {
        setRepeatAction(action, kRepeatDelay, kRepeatInterval);
    }
    update();
}

void CQVExtScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_part == kPartNone) {
        QScrollBar::mouseMoveEvent(event);
        return;
    }
    // Just records the position; the next repeat checks it. Leaving the part pauses the stepping
    // and coming back resumes it, as the hold itself goes on.
    m_cursor = event->position().toPoint();
    event->accept();
}

void CQVExtScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_part == kPartNone) {
        QScrollBar::mouseReleaseEvent(event);
        return;
    }
    // Releases of other buttons are swallowed during a hold without ending it.
    if (event->button() == Qt::LeftButton) {
        EndTracking();
    }
    event->accept();
}

void CQVExtScrollBar::hideEvent(QHideEvent* event)
{
    // A hidden bar may not receive the release, so the repeat has to stop here.
    EndTracking();
    QScrollBar::hideEvent(event);
}

void CQVExtScrollBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        EndTracking();
    }
    QScrollBar::changeEvent(event);
}

void CQVExtScrollBar::initStyleOption(QStyleOptionSlider* option) const
{
    QScrollBar::initStyleOption(option);
    // The part looks pressed only while it would step, so it rises when the cursor leaves it with
    // the button still down.
    if (m_part != kPartNone && MayStep()) {
        option->activeSubControls = SubControlOf(m_part);
        option->state |= QStyle::State_Sunken;
    }
}

void CQVExtScrollBar::EndTracking()
{
    // Without a hold this returns early, which lets the hide and change handlers call it freely
    // and leaves a repeat started by QScrollBar itself alone.
    if (m_part == kPartNone) {
        return;
    }
    m_part = kPartNone;
    setRepeatAction(SliderNoAction);
    update();
}

bool CQVExtScrollBar::MayStep() const
{
    if (PartAt(m_cursor) != m_part) {
        return false;
    }
    // Arrows stay in place, so being over them is enough. In a page area the thumb moves towards
    // the cursor, and stepping has to stop once it arrives.
    if (m_part != kPartPageBack && m_part != kPartPageOn) {
        return true;
    }
    const QStyleOptionSlider option = PlainOption();
    const QRect thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int cursor = horizontal ? m_cursor.x() : m_cursor.y();
    // With the thumb on pixels 40 to 59, a cursor at 39 still pages back. Paging on needs a cursor
    // of at least 61, since at 60 the far edge, 59 + 1, is not below it.
    if (m_part == kPartPageBack) {
        return cursor < (horizontal ? thumb.left() : thumb.top());
    }
    // The thumb's far edge, one past its last pixel, must not have reached the cursor.
    return (horizontal ? thumb.right() : thumb.bottom()) + 1 < cursor;
}

void CQVExtScrollBar::OnAction(int action)
{
    // A held part wins over the action, because page areas repeat through a line action too.
    const ETrackedArea part = m_part != kPartNone ? m_part : PartOfAction(action);
    if (!IsStepPart(part)) {
        return;
    }
    // The value is still the one before the action; the slider position already moved by
    // the bar's own step, which this replaces.
    const int before = value();
    if (m_part != kPartNone && !MayStep()) {
        // Puts back the old position, so this repeat changes nothing while the timer keeps
        // running.
        setSliderPosition(before);
        update();
        return;
    }
    const int64_t step = StepOf(part);
    // Computed in 64 bits so that a value near the limits of int cannot overflow before the clamp.
    // From 95 with step 10 and maximum 100, the target 105 becomes 100.
    const int64_t target = StepsBack(part) ? int64_t{before} - step : int64_t{before} + step;
    setSliderPosition(int(std::clamp<int64_t>(target, minimum(), maximum())));
}

}  // namespace nmQVUI::View
