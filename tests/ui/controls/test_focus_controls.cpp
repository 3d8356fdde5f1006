/*
 * Checks the registry that lets a focused window keep its keys from the shortcuts of the frame
 * around it, and the control that answers edit commands for a line edit. The first test sends the
 * same copy keys before, during and after registration and counts who received them. The registry
 * is shared by the whole process, so both tests take out what they put in and check that it is
 * empty at the end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "ui/controls/FocusCtrl.h"

namespace {

void EnsureFocusTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    // QApplication refers to these for as long as it lives, so they must outlast this call.
    static int argc = 1;
    static char name[] = "qv-focus-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace

// A focusable window that takes no shortcut of its own and counts the keys it receives.
class CFocusKeyRecorder final : public QWidget {
public:
    CFocusKeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Counts C alone, so that a key event for the modifier itself does not add to the number.
        if (event->key() == Qt::Key_C) {
            ++keys;
        }
    }
};

TEST(FocusCtrlTest, RegisteredWindowKeepsItsKeysFromTheFrame)
{
    EnsureFocusTestApp();
    QMainWindow frame;
    auto* window = new CFocusKeyRecorder;
    frame.setCentralWidget(window);
    auto* copy = new QAction(&frame);
    copy->setShortcut(QKeySequence::Copy);
    // A shortcut works only through a widget its action was added to; being the parent is not
    // enough.
    frame.addAction(copy);
    QSignalSpy frameCopies(copy, &QAction::triggered);
    frame.show();
    frame.activateWindow();
    // Shortcuts and keyboard focus need an active window, so the test stops here if the frame does
    // not become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    window->setFocus();

    QTest::keySequence(window, QKeySequence::Copy);
    EXPECT_EQ(frameCopies.count(), 1);  // not registered: the frame's Copy takes the keys
    EXPECT_EQ(window->keys, 0);

    FocusCtrl::RegisterWindowFocus(window, true);
    FocusCtrl::RegisterWindowFocus(window, true);
    // Registering the same window twice makes two entries, and the lookup answers with the first.
    EXPECT_EQ(FocusCtrl::GetFocusCtrlList().size(), 2u);
    EXPECT_EQ(FocusCtrl::FindFocusedCtrl(), FocusCtrl::GetFocusCtrlList().front());
    QTest::keySequence(window, QKeySequence::Copy);
    EXPECT_EQ(frameCopies.count(), 1);
    EXPECT_EQ(window->keys, 1);

    // One call takes both entries away.
    FocusCtrl::RegisterWindowFocus(window, false);
    EXPECT_TRUE(FocusCtrl::GetFocusCtrlList().empty());
    EXPECT_EQ(FocusCtrl::FindFocusedCtrl(), nullptr);
    QTest::keySequence(window, QKeySequence::Copy);
    EXPECT_EQ(frameCopies.count(), 2);
}

TEST(FocusCtrlTest, EditCommandsNeedASelection)
{
    EnsureFocusTestApp();
    QLineEdit edit(QStringLiteral("abc"));
    FocusCtrl::CEditFocusCtrlImpl control;
    // Without an edit attached the control says no instead of reaching for one.
    EXPECT_FALSE(control.CanCopy());
    control.SetEdit(&edit);
    edit.setCursorPosition(1);
    EXPECT_FALSE(control.CanCopy());
    EXPECT_FALSE(control.CanCut());
    EXPECT_FALSE(control.CanClear());
    EXPECT_TRUE(control.CanPaste());

    // Selects "ab", so clearing leaves "c".
    edit.setSelection(0, 2);
    EXPECT_TRUE(control.CanCopy());
    EXPECT_TRUE(control.CanCut());
    control.Clear();
    EXPECT_EQ(edit.text(), QStringLiteral("c"));

    // A caller's control stays the caller's; the registry forgets a window that goes away.
    FocusCtrl::RegisterFocusCtrl(&control, true);
    // Kept on the heap so that it can be destroyed in the middle of the test while still
    // registered.
    auto doomed = std::make_unique<QLineEdit>();
    FocusCtrl::RegisterWindowFocus(doomed.get(), true);
    EXPECT_EQ(FocusCtrl::GetFocusCtrlList().size(), 2u);
    doomed.reset();
    EXPECT_EQ(FocusCtrl::GetFocusCtrlList().size(), 1u);
    // The control lives on the stack, so its entry has to go before the test returns.
    FocusCtrl::RegisterFocusCtrl(&control, false);
    EXPECT_TRUE(FocusCtrl::GetFocusCtrlList().empty());
}
