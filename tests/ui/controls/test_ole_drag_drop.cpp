/*
 * Checks a data source that carries named private formats as MIME types, and a drop target that
 * passes a window's drag events on to an owner. The fixture sends enter, move, drop and leave
 * events straight to the target window, with no real mouse. A registered drop target turns them
 * into calls on the owner, here the recording window itself, which notes each call and answers
 * with the action it would take. Registration has to come before the events, and after a revoke
 * the same events reach no owner.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ui/controls/COleDataSourceEx.h"
#include "ui/controls/CXOleDropTargetEx.h"

using ywx::COleDataSourceEx;
using ywx::CXOleDropTargetEx;

namespace oledrag {

// Both the fixture and the test that builds its own widgets call this, so whichever runs first
// makes the application and the others reuse it.
void EnsureOleDragTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-ole-drag-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A window that notes every drag event it hears and takes copies of the person format.
class CRecordingDropWindow : public QWidget, public ywx::XDropTargetOwner {
public:
    std::vector<QString> events;
    QByteArray dropped;
    QByteArray droppedExtra;
    // Runs inside the enter call, so a test can act while the drag is under way; it may be left
    // empty.
    std::function<void()> onEnter;

    Qt::DropAction OnDragEnter(const QMimeData& data, const QPoint&, Qt::DropActions,
                               Qt::KeyboardModifiers) override
    {
        events.push_back(QStringLiteral("enter"));
        if (onEnter) {
            onEnter();
        }
        return Accepts(data) ? Qt::CopyAction : Qt::IgnoreAction;
    }
    Qt::DropAction OnDragOver(const QMimeData& data, const QPoint&, Qt::DropActions,
                              Qt::KeyboardModifiers) override
    {
        // Moves that follow each other are noted once, so the expected lists do not depend on how
        // many points a path has.
        if (events.empty() || events.back() != QStringLiteral("over")) {
            events.push_back(QStringLiteral("over"));
        }
        return Accepts(data) ? Qt::CopyAction : Qt::IgnoreAction;
    }
    bool OnDrop(const QMimeData& data, Qt::DropAction, const QPoint&) override
    {
        events.push_back(QStringLiteral("drop"));
        // Asks by the MIME type that the format name maps to, and keeps copies so that the bytes
        // can be checked after the drag is over.
        dropped =
            data.data(COleDataSourceEx::MimeTypeOfFormat(QStringLiteral("CF_Quorvin5.Person")));
        droppedExtra = data.data(QStringLiteral("application/x-quorvin-dragimage"));
        return true;
    }
    void OnDragLeave() override { events.push_back(QStringLiteral("leave")); }

private:
    static bool Accepts(const QMimeData& data)
    {
        // The one test for both enter and over: data without this format is answered with
        // IgnoreAction, whatever actions the source allows.
        return data.hasFormat(QStringLiteral("application/x-quorvin-person"));
    }
};

// A member declared before the widgets makes the application first.
struct SOleDragAppReady {
    SOleDragAppReady() { EnsureOleDragTestApp(); }
};

class OleDragDropTest : public ::testing::Test {
protected:
    OleDragDropTest()
    {
        // The two windows are placed apart, so neither covers the other.
        source.setGeometry(0, 0, 100, 100);
        target.setGeometry(300, 0, 100, 100);
        source.show();
        target.show();
    }

    // A drag over the target as the window system hands it to the window: enter at the first
    // point, a move at each further one, then a drop there or a leave.
    void DragOver(const QMimeData& data, const std::vector<QPoint>& path, bool drop)
    {
        const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
        // The path needs at least one point, since front() on an empty vector is undefined. A path
        // of exactly one point sends no moves.
        QDragEnterEvent enter(path.front(), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        for (size_t i = 1; i < path.size(); ++i) {
            QDragMoveEvent move(path[i], allowed, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&target, &move);
            // Overwritten at each move, so a test sees the answer to the last one.
            lastMoveAccepted = move.isAccepted();
            lastMoveAction = move.dropAction();
        }
        if (drop) {
            // Sent even when the last move was refused; that lets a test see what the drop target
            // makes of such a drop.
            QDropEvent dropEvent(QPointF(path.back()), allowed, &data, Qt::LeftButton,
                                 Qt::NoModifier);
            // Qt leaves the choice of action to the sender of the event, so the copy is set here
            // by hand.
            dropEvent.setDropAction(Qt::CopyAction);
            QApplication::sendEvent(&target, &dropEvent);
            dropAccepted = dropEvent.isAccepted();
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(&target, &leave);
        }
    }

    bool lastMoveAccepted = false;
    Qt::DropAction lastMoveAction = Qt::IgnoreAction;
    bool dropAccepted = false;
    // Must stay above the two windows: members are built in the order they are declared, and a
    // QWidget made without an application ends the program.
    SOleDragAppReady appReady;
    QWidget source;
    CRecordingDropWindow target;
};

}  // namespace oledrag

using oledrag::OleDragDropTest;

TEST(OleDataSource, PrivateFormatsTravelUnderTheirOwnMimeTypes)
{
    // The private names lose their prefix or the word after the blank and are put in lower case:
    // "CF_Quorvin5.Person" becomes the type ending in "person". An empty name gives an empty type.
    const std::pair<const char*, const char*> names[] = {
        {"CF_Quorvin5.Person", "application/x-quorvin-person"},
        {"CF_Quorvin5.chart", "application/x-quorvin-chart"},
        {"CXOleDragListCtrl format", "application/x-quorvin-cxoledraglistctrl"},
        {"", ""},
    };
    for (const auto& [name, mime] : names) {
        EXPECT_EQ(COleDataSourceEx::MimeTypeOfFormat(QString::fromLatin1(name)),
                  QString::fromLatin1(mime))
            << name;
    }
    COleDataSourceEx data;
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. Four escaped bytes and the six of "person" make 10.
    const QByteArray bytes("\x00\x01\xFF\xFEperson", 10);
    data.CacheData(QStringLiteral("CF_Quorvin5.Person"), bytes);
    EXPECT_TRUE(data.HasFormat(QStringLiteral("CF_Quorvin5.Person")));
    EXPECT_EQ(data.data(QStringLiteral("application/x-quorvin-person")), bytes);
    // The same bytes come back under the format name and under the MIME type.
    EXPECT_EQ(data.GetData(QStringLiteral("CF_Quorvin5.Person")), bytes);
    EXPECT_FALSE(data.HasFormat(QStringLiteral("CF_Quorvin5.chart")));
    // A format without a name is refused and reported through the result.
    EXPECT_FALSE(data.SetData(QString(), bytes));
}

TEST_F(OleDragDropTest, ADropPassesEnterMovesAndDropAndKeepsFormatsSetDuringTheDrag)
{
    std::unique_ptr<CXOleDropTargetEx> dropTarget(CXOleDropTargetEx::Create());
    // No owner is passed, so the window itself has to be one, which the recording window is.
    ASSERT_TRUE(ywx::RegisterDropTarget(dropTarget.get(), &target));
    COleDataSourceEx data;
    data.CacheData(QStringLiteral("CF_Quorvin5.Person"), QByteArray("ann"));
    bool setDuringDrag = false;
    QByteArray readBack;
    // Adds a second format once the drag has already reached the window and reads it back at once.
    // The captured locals live until the test ends, past the last event sent.
    target.onEnter = [&] {
        setDuringDrag =
            data.SetData(QStringLiteral("application/x-quorvin-dragimage"), QByteArray("img"));
        readBack = data.data(QStringLiteral("application/x-quorvin-dragimage"));
    };
    // Three points make one enter and two moves, and the two moves appear as a single "over".
    DragOver(data, {QPoint(10, 10), QPoint(20, 10), QPoint(30, 20)}, true);
    EXPECT_EQ(target.events, (std::vector<QString>{QStringLiteral("enter"), QStringLiteral("over"),
                                                   QStringLiteral("drop")}));
    EXPECT_TRUE(lastMoveAccepted);
    EXPECT_EQ(lastMoveAction, Qt::CopyAction);
    EXPECT_TRUE(dropAccepted);
    EXPECT_TRUE(setDuringDrag);
    EXPECT_EQ(readBack, QByteArray("img"));
    EXPECT_EQ(target.dropped, QByteArray("ann"));
    // The format added during the enter must still be there at the drop.
    EXPECT_EQ(target.droppedExtra, QByteArray("img"));
}

TEST_F(OleDragDropTest, ADragThatLeavesIsToldAndUnregisteredWindowsHearNothing)
{
    // Held as a plain pointer because DeleteDropTarget below is what ends its life.
    CXOleDropTargetEx* dropTarget = CXOleDropTargetEx::Create();
    ASSERT_TRUE(ywx::RegisterDropTarget(dropTarget, &target));
    COleDataSourceEx foreign;
    foreign.setText(QStringLiteral("plain text"));
    DragOver(foreign, {QPoint(10, 10), QPoint(20, 10)}, false);
    EXPECT_EQ(target.events, (std::vector<QString>{QStringLiteral("enter"), QStringLiteral("over"),
                                                   QStringLiteral("leave")}));
    // The owner refused the format: the move is not accepted, and a drop is the drag leaving.
    EXPECT_FALSE(lastMoveAccepted);
    // Starts an empty record, so the next check sees the second drag alone.
    target.events.clear();
    DragOver(foreign, {QPoint(10, 10), QPoint(20, 10)}, true);
    EXPECT_EQ(target.events, (std::vector<QString>{QStringLiteral("enter"), QStringLiteral("over"),
                                                   QStringLiteral("leave")}));
    EXPECT_FALSE(dropAccepted);

    // Null is accepted and does nothing, here and in DeleteDropTarget.
    ywx::RevokeDropTarget(nullptr);
    ywx::RevokeDropTarget(dropTarget);
    // Revoking also switches the window's own acceptance of drops off again.
    EXPECT_FALSE(target.acceptDrops());
    target.events.clear();
    DragOver(foreign, {QPoint(10, 10), QPoint(20, 10)}, true);
    EXPECT_TRUE(target.events.empty());
    // A QPointer turns null when its object is destroyed, so the check at the end shows that the
    // delete happened during the call.
    QPointer<CXOleDropTargetEx> alive(dropTarget);
    ywx::DeleteDropTarget(nullptr);
    ywx::DeleteDropTarget(dropTarget);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(OleDragDropTest, StartingADragHandsTheDataToIt)
{
    // Off screen there is no drag loop: the drag ends at once with nothing dropped.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        GTEST_SKIP() << "a real drag waits for the mouse";
    }
    // Handed over to the drag and not deleted here; the QPointer watches for the moment it goes.
    auto* data = new COleDataSourceEx;
    QPointer<COleDataSourceEx> alive(data);
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    EXPECT_EQ(COleDataSourceEx::DoDragDrop(data, &source, Qt::CopyAction, picture, QPoint(8, 8)),
              Qt::IgnoreAction);
    // Objects released with deleteLater wait for an event loop, and none is running here, so the
    // pending deletes are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // Without data no drag starts, and the answer is the same as for one that dropped nothing.
    EXPECT_EQ(COleDataSourceEx::DoDragDrop(nullptr, &source, Qt::CopyAction), Qt::IgnoreAction);
}

TEST(OleDropTarget, RegistrationNeedsAWindowAndAnOwner)
{
    oledrag::EnsureOleDragTestApp();
    CXOleDropTargetEx target;
    QWidget plain;
    EXPECT_FALSE(ywx::RegisterDropTarget(&target, nullptr));
    EXPECT_FALSE(ywx::RegisterDropTarget(&target, &plain));  // no owner to tell
    EXPECT_FALSE(ywx::RegisterDropTarget(nullptr, &plain));
    oledrag::CRecordingDropWindow owner;
    // The plain widget was refused before; with an owner passed separately the same widget can be
    // registered.
    ASSERT_TRUE(ywx::RegisterDropTarget(&target, &plain, &owner));
    EXPECT_TRUE(plain.acceptDrops());
    QWidget other;
    // The target is still registered on the first window, so a second one is refused even with a
    // valid owner.
    EXPECT_FALSE(target.Register(&other, &owner));  // one window per target
}
