/*
 * Checks the list drag kit: the bytes a drag is written to and read from, the controller's choice
 * of what may be dropped, scrolling at the border, and items travelling between lists. A
 * ListDragInfo built on a list is that list's active drag while it lives, so several tests open a
 * scope with one to put the list into that state. Whole drags run without a mouse: BeginDrag
 * reaches an overridden RunDragLoop, which sends enter, move and drop events to the target's
 * viewport and hands the resulting action back to the source.
 */
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <memory>
#include <vector>

#include "WidgetTestApp.h"
#include "ui/controls/CDragController.h"
#include "ui/controls/COleDataSourceEx.h"
#include "ui/controls/CXDropSource.h"
#include "ui/controls/CXDropTarget.h"
#include "ui/controls/CXOleDragListCtrl.h"
#include "ui/controls/ListDragInfo.h"

namespace {

using nmQVUI::CDragController;
using nmQVUI::CXDropTarget;
using nmQVUI::CXOleDragListCtrl;
using nmQVUI::ListDragInfo;
using nmQVUI::SDragData;

// A pixmap needs a running application, so tests call EnsureWidgetTestApp before they fill a list
// with icons.
QIcon SolidKitIcon(const QColor& colour)
{
    QPixmap picture(16, 16);
    picture.fill(colour);
    return QIcon(picture);
}

// A list of items "a", "b", ... carrying 101, 102, ...
void FillKitList(CXOleDragListCtrl& list, int count, bool icons = false)
{
    for (int i = 0; i < count; ++i) {
        list.InsertItem(i, QString(QChar('a' + i)), uint32_t(101 + i),
                        icons ? SolidKitIcon(Qt::red) : QIcon());
    }
    // A fixed size gives the viewport known room for the rows and border points the tests compute.
    list.resize(200, 200);
}

// A controller that copies dropped items in and moves its own, and counts drags that ended
// without a drop.
class CCopyingKitController : public CDragController {
public:
    using CDragController::CDragController;
    // Notes the item data of the move and leaves the list as it was, so a test can go on with the
    // same rows. The 1 it returns reports success to the controller's caller.
    int MoveItemsTo(ListDragInfo& info, QPoint point) override
    {
        moves.push_back(info.m_selection);
        (void)point;
        return 1;
    }
    int DropItems(ListDragInfo& info, QPoint /*point*/) override
    {
        // Each value becomes a new row at the end. Dropping 101 and 102 on a list with one item
        // gives rows 1 and 2 with those values; an empty selection adds nothing and answers 0.
        for (const uint32_t data : info.m_selection) {
            m_list->InsertItem(m_list->GetItemCount(), QStringLiteral("in"), data);
        }
        return info.m_selection.empty() ? 0 : 1;
    }
    // Counts the call and answers 0, so a foreign drop that did arrive would show in the counter.
    int DropForeignData(const SDragData& /*data*/, uint32_t /*effect*/, QPoint /*point*/) override
    {
        ++foreignDrops;
        return 0;
    }
    void DragEndedWithoutDrop() override { ++endedWithoutDrop; }
    // One entry per move, holding the item data of the rows that were dragged.
    std::vector<std::vector<uint32_t>> moves;
    int foreignDrops = 0;
    int endedWithoutDrop = 0;
};

// A list whose drag loop drops on a target list with synthesized events, as a user's drag
// would; without a target nothing takes the drop.
class CScriptedKitList : public CXOleDragListCtrl {
public:
    // Not owned. It may be the list itself, which makes the drag one within a single list.
    CXOleDragListCtrl* target = nullptr;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    // Taken at the start of the loop, so it is filled even when no target takes the drop.
    QPixmap shownImage;

protected:
    Qt::DropAction RunDragLoop(nmQVUI::CXDropSource& source, QMimeData* data,
                               Qt::DropActions allowed) override
    {
        // The loop takes over the data. Every return below deletes it, after the events that point
        // to it have been handled.
        std::unique_ptr<QMimeData> owned(data);
        shownImage = source.GetShellImage().GetImage();
        if (!target) {
            return Qt::IgnoreAction;
        }
        QWidget* window = target->viewport();
        const QPointF point(40, 40);
        QDragEnterEvent enter(point.toPoint(), allowed, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(window, &enter);
        // A window that refuses the enter gets no moves and no leave, as in a Qt drag, so the loop
        // ends right here.
        if (!enter.isAccepted()) {
            return Qt::IgnoreAction;
        }
        QDragMoveEvent move(point.toPoint(), allowed, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(window, &move);
        if (!move.isAccepted()) {
            // The enter was accepted, so the target is told that the drag goes away and can take
            // back whatever it showed for it.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
            return Qt::IgnoreAction;
        }
        QDropEvent drop(point, allowed, data, Qt::LeftButton, keys);
        // The drop carries the action the target chose in its last move, and the target may still
        // change it; what stands in the event afterwards is the result of the drag.
        drop.setDropAction(move.dropAction());
        QCoreApplication::sendEvent(window, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

TEST(DragListKitTest, PayloadBytesAndReadingBack)
{
    qvtest::EnsureWidgetTestApp();
    CXOleDragListCtrl list;
    FillKitList(list, 3);
    // Rows 0 and 2 carry 101 and 103, the two values that end the payload.
    list.SelectItem(0);
    list.SelectItem(2);
    QByteArray bytes;
    {
        ListDragInfo info(&list, 2, QPoint(5, -6));
        EXPECT_EQ(list.GetActiveDrag(), &info);
        EXPECT_FALSE(info.m_single);
        bytes = info.Serialize();
    }
    EXPECT_EQ(list.GetActiveDrag(), nullptr);
    // Little-endian fields in order: start item 2, its data 103 (0x67), the point's 5 and -6, a
    // two-byte count of 2, then the selected values 101 (0x65) and 103. A change of order or width
    // here breaks reading as well.
    const QByteArray expected = QByteArray::fromHex(
        "02000000"
        "67000000"
        "05000000"
        "faffffff"
        "0200"
        "65000000"
        "67000000");
    EXPECT_EQ(bytes, expected);

    // Built without a list, this one belongs to no drag and starts with no item, which is why -1
    // is expected before the load.
    ListDragInfo read;
    EXPECT_EQ(read.m_startItem, -1);
    ASSERT_TRUE(read.Load(bytes));
    EXPECT_EQ(read.m_startItem, 2);
    EXPECT_EQ(read.m_startItemData, 103u);
    EXPECT_EQ(read.m_startPoint, QPoint(5, -6));
    EXPECT_EQ(read.m_selection, (std::vector<uint32_t>{101, 103}));
    EXPECT_FALSE(read.m_single);

    // One element reads as single; the long count form is read too.
    ASSERT_TRUE(read.Load(QByteArray::fromHex("ffffffff00000000000000000000000001002a000000")));
    EXPECT_TRUE(read.m_single);
    // A count field of ffff says that a four-byte count follows. It is 1 here, so 42 (0x2a) is the
    // only element, and it replaces what the loads before had put in the selection.
    ASSERT_TRUE(
        read.Load(QByteArray::fromHex("00000000000000000000000000000000"
                                      "ffff"
                                      "01000000"
                                      "2a000000")));
    EXPECT_TRUE(read.m_single);
    EXPECT_EQ(read.m_selection, std::vector<uint32_t>{42});
}

TEST(DragListKitTest, DamagedPayloadsAreRefusedWithoutChange)
{
    ListDragInfo info;
    // The last case claims 2147483647 elements and carries none; at four bytes each that size is
    // far beyond what 32 bits can hold.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray::fromHex("0100000002000000"),  // short header
        QByteArray::fromHex("00000000000000000000000000000000"
                            "0300"
                            "01000000"),  // count 3, 1 element
        QByteArray::fromHex("00000000000000000000000000000000"
                            "ffff"
                            "ffffff7f"),  // huge count
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(info.Load(bytes)) << bytes.toHex().constData();
        // One object goes through all the cases, so a refused payload that left even a single
        // field behind would show here.
        EXPECT_EQ(info.m_startItem, -1);
        EXPECT_TRUE(info.m_selection.empty());
    }
}

TEST(DragListKitTest, ControllerAnswersByWhereTheDataComesFrom)
{
    qvtest::EnsureWidgetTestApp();
    CXOleDragListCtrl list;
    CXOleDragListCtrl other;
    FillKitList(list, 2);
    QMimeData ours;
    // Eighteen bytes are the sixteen of the fixed fields and a two-byte count, with no elements
    // after them.
    ours.setData(CDragController::MimeType(), QByteArray(18, '\0'));
    EXPECT_EQ(CDragController::MimeType(),
              QStringLiteral("application/x-quorvin-cxoledraglistctrl"));
    QMimeData foreign;
    foreign.setText(QStringLiteral("text"));

    CDragController accepting(&list, false);
    // The second argument makes a controller refuse drops, whatever the data.
    CDragController refusing(&list, true);
    uint32_t effect = 0;
    // The pair is the data and the widget the drag comes from. A different list of this program as
    // the source means a copy.
    EXPECT_TRUE(accepting.CanAccept({&ours, &other}, effect));
    EXPECT_EQ(effect, nmQVUI::kDropEffectCopy);
    // The list format from outside this program is not read.
    EXPECT_FALSE(accepting.CanAccept({&ours, nullptr}, effect));
    EXPECT_FALSE(accepting.CanAccept({&foreign, &other}, effect));
    EXPECT_FALSE(refusing.CanAccept({&ours, &other}, effect));
    EXPECT_EQ(refusing.DragEnter({&ours, &other}, {}, {}), 0u);
    EXPECT_EQ(accepting.DragScroll({}, {}), 1u);
    EXPECT_FALSE(accepting.Scroll(0, 0, true));
    {
        // While the list has its own drag running, data of any format and without a source is
        // taken as a move. Refusing still wins over that.
        ListDragInfo active(&list, -1, {});
        EXPECT_TRUE(accepting.CanAccept({&foreign, nullptr}, effect));
        EXPECT_EQ(effect, nmQVUI::kDropEffectMove);
        EXPECT_FALSE(refusing.CanAccept({&foreign, nullptr}, effect));
    }
    // Over an item the list shows the drop highlight, which takes the selection off.
    list.SelectItem(1);
    // Dropping the highlight again in DragLeave does not bring the selection back; the test checks
    // the highlight alone.
    const QPoint overFirst = list.visualRect(list.model()->index(0, 0)).center();
    EXPECT_EQ(accepting.DragOver({&ours, &other}, {}, overFirst), nmQVUI::kDropEffectCopy);
    EXPECT_EQ(list.GetDropHighlight(), 0);
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    accepting.DragLeave();
    EXPECT_EQ(list.GetDropHighlight(), -1);
    // A payload whose count does not fit its bytes is refused.
    EXPECT_EQ(accepting.Drop({&ours, &other}, nmQVUI::kDropEffectCopy, {}), 0);
}

// A controller that lets the drop target scroll and records the steps it takes.
class CScrollingKitController : public CDragController {
public:
    using CDragController::CDragController;
    uint32_t DragScroll(Qt::KeyboardModifiers, QPoint) override
    {
        // Answers with the scroll effect so that the drop target goes on to its own timing and
        // calls Scroll.
        return nmQVUI::kDropEffectScroll;
    }
    bool Scroll(uint32_t direction, int, bool perform) override
    {
        // Scroll is also called just to ask whether a direction is possible; such a question is
        // answered with true but not recorded as a step.
        if (perform) {
            steps.push_back(direction);
        }
        return true;
    }
    std::vector<uint32_t> steps;
};

TEST(DragListKitTest, ScrollBorderAnswersScrollWithTheKeysEffect)
{
    qvtest::EnsureWidgetTestApp();
    CXOleDragListCtrl list;
    FillKitList(list, 2);
    auto* controller = new CScrollingKitController(&list, false);
    list.SetDragController(controller);
    CXDropTarget* target = list.GetDropTarget();
    const QSize size = list.viewport()->size();
    // Three pixels from the left edge and halfway down, so the point lies in the left border and
    // far from the top and bottom ones.
    const QPoint leftBorder(3, size.height() / 2);
    struct SCase {
        Qt::KeyboardModifiers keys;
        uint32_t expected;
    };
    // The high bit says scrolling and the low bits follow the keys: Control gives 1, Control with
    // Shift gives 4, and no key or Shift alone gives 2.
    const SCase cases[] = {
        {Qt::ControlModifier, 0x80000001u},
        {Qt::ControlModifier | Qt::ShiftModifier, 0x80000004u},
        {Qt::NoModifier, 0x80000002u},
        {Qt::ShiftModifier, 0x80000002u},
    };
    // The time is an argument, so delays are tested without waiting. All four cases pass the same
    // 1000, and therefore no delay runs out between them.
    qint64 now = 1000;
    for (const SCase& c : cases) {
        EXPECT_EQ(target->OnDragScroll(c.keys, leftBorder, now), c.expected);
    }
    EXPECT_TRUE(target->IsScrolling());
    // The first step waits for the delay, then steps follow at the interval.
    EXPECT_TRUE(controller->steps.empty());
    // 51 after the first touch of the border the delay is over, and the first step is taken.
    EXPECT_EQ(target->OnDragScroll({}, leftBorder, now + 51), 0x80000002u);
    ASSERT_EQ(controller->steps.size(), 1u);
    EXPECT_EQ(controller->steps[0], 0xFF00u);  // left, neither up nor down
    // Only 29 after that step the interval has not passed, so the number of steps stays at one.
    target->OnDragScroll({}, leftBorder, now + 80);
    EXPECT_EQ(controller->steps.size(), 1u);
    target->OnDragScroll({}, QPoint(size.width() - 2, size.height() - 2), now + 200);
    // Back inside: no scrolling and no effect.
    EXPECT_EQ(target->OnDragScroll({}, QPoint(size.width() / 2, size.height() / 2), now + 300), 0u);
    EXPECT_FALSE(target->IsScrolling());

    // The default controller keeps the list from scrolling by itself.
    list.SetDragController(new CDragController(&list, false));
    // The same keys and place gave 0x80000001 before; now the high bit is gone and the plain
    // effect 1 remains.
    EXPECT_EQ(target->OnDragScroll(Qt::ControlModifier, leftBorder, now), 1u);
}

TEST(DragListKitTest, ItemsDragBetweenLists)
{
    qvtest::EnsureWidgetTestApp();
    CScriptedKitList source;
    CXOleDragListCtrl target;
    FillKitList(source, 3);
    FillKitList(target, 1);
    auto* sourceController = new CCopyingKitController(&source, false);
    auto* targetController = new CCopyingKitController(&target, false);
    source.SetDragController(sourceController);
    target.SetDragController(targetController);
    source.target = &target;
    source.SelectItem(0);
    source.SelectItem(1);
    // The drag begins over the second row, which is one of the two selected.
    const QPoint start = source.visualRect(source.model()->index(1, 0)).center();
    // The target had one item, and the test controller appends 101 and 102, so three items are
    // expected with the new ones at rows 1 and 2.
    EXPECT_EQ(source.BeginDrag(start), Qt::CopyAction);
    ASSERT_EQ(target.GetItemCount(), 3);
    EXPECT_EQ(target.GetItemData(1), 101u);
    EXPECT_EQ(target.GetItemData(2), 102u);
    EXPECT_EQ(sourceController->endedWithoutDrop, 0);
    // The drag is over: the source is no longer the drag source, its selection was taken off.
    EXPECT_FALSE(source.IsDragSource());
    EXPECT_EQ(source.GetFirstSelectedItem(), -1);
    EXPECT_FALSE(source.shownImage.isNull());

    // A list that refuses drops takes nothing, and the source hears the drag ended so.
    target.SetDragController(new CDragController(&target, true));
    // The drag before took the selection off, so the next one needs its item selected again.
    source.SelectItem(2);
    EXPECT_EQ(source.BeginDrag(start), Qt::IgnoreAction);
    EXPECT_EQ(target.GetItemCount(), 3);
    EXPECT_EQ(sourceController->endedWithoutDrop, 1);

    // Within one list the items move.
    source.target = &source;
    source.SelectItem(2);
    EXPECT_EQ(source.BeginDrag(start), Qt::MoveAction);
    ASSERT_EQ(sourceController->moves.size(), 1u);
    EXPECT_EQ(sourceController->moves[0], std::vector<uint32_t>{103});

    // Without a controller no drag starts.
    source.SetDragController(nullptr);
    source.SelectItem(0);
    EXPECT_EQ(source.BeginDrag(start), Qt::IgnoreAction);
}

TEST(DragListKitTest, ForeignDataGoesToTheForeignDrop)
{
    qvtest::EnsureWidgetTestApp();
    CXOleDragListCtrl list;
    FillKitList(list, 1);
    auto* controller = new CCopyingKitController(&list, false);
    list.SetDragController(controller);
    QMimeData foreign;
    foreign.setText(QStringLiteral("text"));
    // Not accepted, so the drop never reaches the foreign drop.
    EXPECT_EQ(controller->Drop({&foreign, &list}, 1, {}), 0);
    EXPECT_EQ(controller->foreignDrops, 0);
    {
        ListDragInfo active(&list, -1, {});
        // The list's own drag: a move, whatever the data.
        EXPECT_EQ(controller->Drop({&foreign, &list}, 2, {}), 1);
    }
}

TEST(DragListKitTest, TwoSelectedItemsDragAsOneImage)
{
    qvtest::EnsureWidgetTestApp();
    CXOleDragListCtrl list;
    FillKitList(list, 4, true);
    list.SelectItem(1);
    list.SelectItem(3);
    QPoint offset;
    const QPixmap picture = list.ComposeDragImage(offset);
    const QRect first = list.visualRect(list.model()->index(1, 0));
    const QRect second = list.visualRect(list.model()->index(3, 0));
    // Rows 1 and 3 are united, so the picture also spans row 2, which is not selected and has to
    // stay empty.
    const QRect bounds = first | second;
    ASSERT_EQ(picture.size(), bounds.size());
    // A fixed format with an alpha channel makes the pixel test independent of how the pixmap is
    // stored.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    auto opaqueIn = [&](const QRect& rect) {
        int count = 0;
        // Moves a viewport rectangle into the picture. If the picture begins at y 20, a row at y
        // 40 is read from y 20. The loops include bottom and right, since QRect counts them as
        // part of the rectangle.
        const QRect local = rect.translated(-bounds.topLeft());
        for (int y = local.top(); y <= local.bottom(); ++y) {
            for (int x = local.left(); x <= local.right(); ++x) {
                count += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(opaqueIn(first), 0);
    EXPECT_GT(opaqueIn(second), 0);
    // The row between the two is not drawn: the mask colour there is transparent.
    const QRect between = list.visualRect(list.model()->index(2, 0));
    EXPECT_EQ(opaqueIn(between), 0);

    // Nothing selected: no picture.
    list.clearSelection();
    EXPECT_TRUE(list.ComposeDragImage(offset).isNull());
}

TEST(DragListKitTest, ItemOperations)
{
    qvtest::EnsureWidgetTestApp();
    CXOleDragListCtrl list;
    // In an empty list even index 0 is out of range.
    EXPECT_FALSE(list.SelectItem(0));
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    list.InsertItem(0, QStringLiteral("x"), 0);
    list.InsertItem(1, QStringLiteral("y"), 7);
    list.InsertItem(2, QStringLiteral("z"), 0);
    list.InsertItem(3, QStringLiteral("w"), 7);
    // With four items the valid indexes are 0 to 3, so one past the end and a negative one are
    // both refused.
    EXPECT_FALSE(list.SelectItem(4));
    EXPECT_FALSE(list.SelectItem(-1));
    EXPECT_TRUE(list.SelectItem(3));
    EXPECT_EQ(list.GetFirstSelectedItem(), 3);
    EXPECT_EQ(list.CreateItemDragImage(0).width(), 32);
    EXPECT_TRUE(list.CreateItemDragImage(9).isNull());
    // No drag is active, so there is nothing to delete even though row 3 is selected.
    EXPECT_EQ(list.DeleteDraggedItems(), 0);
    // An item whose data is 0 counts as one without data: "x" and "z" go, and "y" and "w" move up
    // to rows 0 and 1.
    EXPECT_EQ(list.DeleteItemsWithoutData(), 2);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0), QStringLiteral("y"));
    {
        // Both items carry 7: each selected 7 takes the first item that carries it.
        list.SelectItem(0);
        list.SelectItem(1);
        ListDragInfo active(&list, 0, {});
        // The selection is 7 and 7. The first removes "y" at row 0, "w" moves up to row 0, and the
        // second removes that one.
        EXPECT_EQ(list.DeleteDraggedItems(), 2);
    }
    EXPECT_EQ(list.GetItemCount(), 0);
}

}  // namespace
