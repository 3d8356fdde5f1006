/*
 * Drives the drag list and the cool button with synthesized mouse events on widgets that are
 * really shown. Each fixture's constructor makes sure an application exists, builds the widget,
 * shows it and waits until it is exposed, since the tests then work with row rectangles and screen
 * positions. A drag is a press on the viewport, a first move past the start distance, a move to
 * the target and a release; the tests then read row order, picture state and handler counts. The
 * button tests collect command ids through a handler and run pending events before they read them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "panels/CDragImage.h"
#include "ui/controls/CDragList.h"
#include "ui/controls/CXCoolBtn.h"

namespace qvtest {
namespace {

// Makes the application once per process, or keeps the one another test made. QApplication holds
// on to argc and argv by reference, so both are static, and the object is never deleted so that
// later tests can use it.
void EnsureDragListTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-drag-list-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

class DragListTest : public ::testing::Test {
protected:
    DragListTest()
    {
        EnsureDragListTestApp();
        // The argument switches dragging on; the list built with false further down must not drag
        // at all.
        m_list = std::make_unique<nmQVUI::CDragList>(true);
        m_list->setColumnCount(2);
        m_list->setHeaderLabels({"Field", "Kind"});
        for (const char* name : {"A", "B", "C", "D"}) {
            auto* item = new QTreeWidgetItem(m_list.get(), {QString::fromUtf8(name), "k"});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            // Row B carries "b" here. Together with the check state and the second column this
            // shows whether a move keeps the whole item and not just its first text.
            item->setData(0, Qt::UserRole, QString::fromUtf8(name).toLower());
        }
        m_list->resize(240, 260);
        m_list->show();
        // An ASSERT macro returns from the function, which a constructor does not allow, so a
        // failure is recorded here and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_list.get()));
    }

    QWidget* Port() const { return m_list->viewport(); }
    QPoint RowPoint(int row) const
    {
        // The shift to the right is added to the centre of the row. The same point serves as a
        // place on the row that does not hit the check box.
        return m_list->visualItemRect(m_list->topLevelItem(row)).center() + QPoint(30, 0);
    }
    // A drag with real mouse events from one point to another.
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        // The drag has to start before the pointer jumps to the target. With a start distance of
        // 10 this move goes 12 pixels straight down, just past the limit.
        QTest::mouseMove(Port(), from + QPoint(0, QApplication::startDragDistance() + 2));
        QApplication::processEvents();
        QTest::mouseMove(Port(), to);
        QApplication::processEvents();
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, to);
    }
    std::vector<QString> Order() const
    {
        std::vector<QString> order;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            order.push_back(m_list->topLevelItem(i)->text(0));
        }
        return order;
    }

    std::unique_ptr<nmQVUI::CDragList> m_list;
};

TEST_F(DragListTest, ARowDroppedLandsAfterALowerRowOrAtTheEndBelowTheRows)
{
    struct SCase {
        int from;
        int onto;  // -1: below the last row
        std::vector<QString> order;
    };
    // In the first two cases the row takes the place of the one it is dropped on: A moves down
    // from 0 onto C and lands after it, D moves up from 3 onto B and lands before it. A drop below
    // the rows puts it last, and a row dropped on itself stays where it was.
    const SCase cases[] = {
        {0, 2, {"B", "C", "A", "D"}},
        {3, 1, {"A", "D", "B", "C"}},
        {1, -1, {"A", "C", "D", "B"}},
        {2, 2, {"A", "B", "C", "D"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.from);
        // All cases share one list, and the one before left it in another order; sorting brings
        // back A, B, C, D so that the index in the case names the right row.
        m_list->sortItems(0, Qt::AscendingOrder);
        // Only the row about to move is checked, so the state found after the drop must have
        // travelled with it.
        m_list->topLevelItem(c.from)->setCheckState(0, Qt::Checked);
        const QPoint target = c.onto >= 0 ? RowPoint(c.onto) : QPoint(40, Port()->height() - 5);
        Drag(RowPoint(c.from), target);
        EXPECT_FALSE(m_list->IsDragging());
        EXPECT_EQ(Order(), c.order);
        // The index refers to the sorted order: 3 gives "D", whose user data must be "d".
        const QString moved = QStringLiteral("ABCD").mid(c.from, 1);
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_list->topLevelItem(i);
            if (item->text(0) == moved) {
                EXPECT_EQ(item->checkState(0), Qt::Checked);
                EXPECT_EQ(item->text(1), QStringLiteral("k"));
                EXPECT_EQ(item->data(0, Qt::UserRole).toString(), moved.toLower());
                EXPECT_TRUE(item->isSelected());
                EXPECT_EQ(m_list->currentItem(), item);
            }
            // Clears the check for the next case, which marks a different row.
            item->setCheckState(0, Qt::Unchecked);
        }
    }
}

TEST_F(DragListTest, TheDragPictureFollowsThePointerFromThePressPointAndNoChangesReachTheOwner)
{
    int changes = 0;
    m_list->SetItemChangedHandler([&] { ++changes; });
    const QPoint from = RowPoint(1);
    // Without a release the drag stays open, so its state can be read halfway through.
    QTest::mousePress(Port(), Qt::LeftButton, {}, from);
    // The press may change the selection and be told to the handler; counting starts afresh so
    // that later checks see what the drag itself causes.
    changes = 0;
    const QPoint step = from + QPoint(0, QApplication::startDragDistance() + 2);
    QTest::mouseMove(Port(), step);
    ASSERT_TRUE(m_list->IsDragging());
    QApplication::processEvents();
    const nmQVUI::CDragImage& image = m_list->GetDragImage();
    EXPECT_TRUE(image.IsShown());
    EXPECT_EQ(image.GetItem(), 1);
    // If row 1 begins at y 20 and the press was at (130, 30), the press lies (130, 10) from the
    // row's corner, so the picture is expected 130 pixels left of the pointer and 10 above it.
    const QRect row = m_list->visualItemRect(m_list->topLevelItem(1));
    // The picture's corner sits where the row's corner was, relative to the pointer.
    EXPECT_EQ(image.ShownAt(), Port()->mapToGlobal(step) - (from - QPoint(0, row.top())));
    QTest::mouseMove(Port(), RowPoint(3));
    EXPECT_EQ(m_list->currentItem(), m_list->topLevelItem(3));
    EXPECT_EQ(changes, 0);  // the drop row's selection is the drag's business
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, RowPoint(3));
    EXPECT_FALSE(image.IsShown());
    EXPECT_FALSE(image.HasImage());
    EXPECT_GT(changes, 0);  // the moved row's selection is told
}

TEST_F(DragListTest, ACheckBoxClickIsToldAndAListWithoutDraggingKeepsItsOrder)
{
    std::vector<int> clicks;
    m_list->SetControlId(1041);
    m_list->SetStateClickHandler([&](int id) { clicks.push_back(id); });
    QTreeWidgetItem* item = m_list->topLevelItem(2);
    // The option is filled by hand so that the style can tell where the check box lies: the widget
    // gives the base values, the rectangle is the row's, and the feature flag says that the row
    // has a box.
    QStyleOptionViewItem option;
    option.initFrom(m_list.get());
    option.rect = m_list->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box =
        m_list->style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_list.get())
            .center();
    QTest::mouseClick(Port(), Qt::LeftButton, {}, box);
    EXPECT_EQ(clicks, std::vector<int>{1041});
    QTest::mouseClick(Port(), Qt::LeftButton, {}, RowPoint(1));
    // The second click hits a row beside its box, so the count stays at one.
    EXPECT_EQ(clicks.size(), 1u);

    nmQVUI::CDragList still(false);
    still.setColumnCount(1);
    for (const char* name : {"A", "B", "C"}) {
        // The tree given as parent owns the item, so nothing is deleted here.
        new QTreeWidgetItem(&still, {QString::fromUtf8(name)});
    }
    still.resize(200, 200);
    still.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&still));
    const QPoint from = still.visualItemRect(still.topLevelItem(0)).center();
    const QPoint to = still.visualItemRect(still.topLevelItem(2)).center();
    QTest::mousePress(still.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(still.viewport(), to);
    QTest::mouseRelease(still.viewport(), Qt::LeftButton, {}, to);
    EXPECT_FALSE(still.IsDragging());
    EXPECT_EQ(still.topLevelItem(0)->text(0), QStringLiteral("A"));
}

// ---- The cool button ----

class CoolButtonTest : public ::testing::Test {
protected:
    CoolButtonTest()
    {
        EnsureDragListTestApp();
        m_dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(m_dialog.get());
        auto* ok = new QPushButton(QStringLiteral("OK"), m_dialog.get());
        // The number in the object name is the id passed to AttachToDlgItem below. No control is
        // named 99, so that call is refused.
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        layout->addWidget(ok);
        m_button = new nmQVUI::CXCoolBtn;
        EXPECT_TRUE(m_button->AttachToDlgItem(1, m_dialog.get(), QStringLiteral("&Open")));
        EXPECT_FALSE(m_button->AttachToDlgItem(99, m_dialog.get(), QStringLiteral("x")));
        m_button->SetCommandHandler([this](int id) { m_commands.push_back(id); });
        m_dialog->resize(200, 60);
        m_dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    std::unique_ptr<QDialog> m_dialog;
    // Not owned by the fixture: after the attach the dialog is its parent and deletes it.
    nmQVUI::CXCoolBtn* m_button = nullptr;
    std::vector<int> m_commands;
};

TEST_F(CoolButtonTest, TheMainPartSendsItsCommandOnlyWhenReleasedOverTheButton)
{
    // The push button was made the default before the attach, and the new button has taken that
    // over.
    EXPECT_TRUE(m_button->IsDefault());
    EXPECT_EQ(m_button->parentWidget(), m_dialog.get());
    // Without menu commands the arrow's place is part of the main part.
    const QPoint right(m_button->width() - 3, m_button->height() / 2);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, right);
    // Runs pending events first, so that a command sent through the event queue is in the list
    // too.
    QApplication::processEvents();
    EXPECT_EQ(m_commands, std::vector<int>{1});

    m_commands.clear();
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(m_button->IsPressed());
    // Leaving the button with the mouse still down lifts the pressed state, and the release out
    // there sends nothing.
    QTest::mouseMove(m_button, QPoint(-20, 5));
    EXPECT_FALSE(m_button->IsPressed());
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(-20, 5));
    QApplication::processEvents();
    EXPECT_TRUE(m_commands.empty());
}

TEST_F(CoolButtonTest, TheArrowOpensTheMenuAndASecondPressOnItClosesIt)
{
    m_button->AddMenuItem(5001, QStringLiteral("Open &read-only"));
    m_button->AddMenuItem(5002, QStringLiteral("Open as &copy"));
    const QPoint arrow(m_button->width() - 5, m_button->height() / 2);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, arrow);
    ASSERT_NE(m_button->GetMenu(), nullptr);
    EXPECT_TRUE(m_button->IsMenuShown());
    EXPECT_TRUE(m_button->GetMenu()->isVisible());
    EXPECT_EQ(m_button->GetMenu()->actions().size(), 2);
    EXPECT_EQ(m_button->GetMenu()->pos(), m_button->mapToGlobal(QPoint(0, m_button->height())));

    // The press reaches the open menu first, as a press outside a popup does.
    const QPoint global = m_button->mapToGlobal(arrow);
    // The point is given in the menu's own coordinates. With a button 24 high the arrow is at y 12
    // and the menu begins at 24, so the menu gets y -12, a place outside itself.
    QTest::mouseClick(m_button->GetMenu(), Qt::LeftButton, {},
                      m_button->GetMenu()->mapFromGlobal(global));
    QApplication::processEvents();
    EXPECT_FALSE(m_button->IsMenuShown());
    EXPECT_FALSE(m_button->GetMenu()->isVisible());
    EXPECT_TRUE(m_commands.empty());

    QTest::mouseClick(m_button, Qt::LeftButton, {}, arrow);
    ASSERT_TRUE(m_button->GetMenu()->isVisible());
    // Index 1 is the second item added, so its command 5002 is the one expected.
    m_button->GetMenu()->actions().at(1)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(m_commands, std::vector<int>{5002});
}

}  // namespace
}  // namespace qvtest
