/*
 * Drives a live CCriteriaEdit and checks its value list, its edit text and its clipboard keys. Two
 * builders make number and text entries, SetValues hands them to the box, and the tests read back
 * the listed items or the text being edited. List and typed text are held to be independent:
 * refilling, showing or clearing the values must leave what the user typed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include "WidgetTestApp.h"
#include "expressions/ui/CCriteriaEdit.h"

namespace {

using ywx::CCriteriaEdit;
using ywx::CriteriaValueEntry;
using ywx::CriteriaValueSet;
using ywx::XVariant;

// The shown text comes from QString::number, so 10 is listed as "10" and a NaN as "nan".
CriteriaValueEntry CritNumber(double n)
{
    return {XVariant::InitTypedDouble(n, ywx::kVarNumber), QString::number(n), 0x904, {}};
}

CriteriaValueEntry CritText(const QString& text)
{
    return {XVariant::InitString(text), text, 0x101, {}};
}

QStringList CritListed(const CCriteriaEdit& box)
{
    QStringList shown;
    for (int i = 0; i < box.count(); ++i) {
        shown.append(box.itemText(i));
    }
    return shown;
}

class CriteriaEditTest : public ::testing::Test {
protected:
    void SetUp() override { qvtest::EnsureWidgetTestApp(); }
};

TEST_F(CriteriaEditTest, ValuesListByValueWithinAKindAndByKindAcrossKinds)
{
    CCriteriaEdit box;
    // Four entries give three items, as the second 9 is dropped. Sorted as text, "10" and "100"
    // would come before "9", so the expected order holds only if the values themselves are
    // compared.
    box.SetValues({CritNumber(10), CritNumber(9), CritNumber(100), CritNumber(9)});
    EXPECT_EQ(CritListed(box), (QStringList{"9", "10", "100"}));

    // Texts by code units, letter case counting; a mix stays one strict order (by kind first).
    box.SetValues({CritText("smith"), CritText("Smith"), CritNumber(2), CritText("Adams"),
                   CritNumber(std::nan(""))});
    // Upper case has the lower code units, so "Smith" precedes "smith". NaN is neither less nor
    // greater than 2 under <, so the sort has to give it a place of its own, here after the 2.
    EXPECT_EQ(CritListed(box), (QStringList{"Adams", "Smith", "smith", "2", "nan"}));

    box.ClearValues();
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(box.Values().empty());
}

TEST_F(CriteriaEditTest, TypedTextSurvivesRefillsAndResizesUnselected)
{
    QWidget form;
    auto* box = new CCriteriaEdit(&form);
    box->setGeometry(0, 0, 200, 24);
    form.show();
    box->SetValues({CritText("Smithers"), CritText("Adams")});
    box->setFocus();
    // "Sm" begins the listed "Smithers", so the assertion fails if the box completes the text
    // while typing.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Sm"));
    ASSERT_EQ(box->currentText(), QStringLiteral("Sm"));

    box->SetValues({CritText("Jones"), CritText("Smith")});
    EXPECT_EQ(box->currentText(), QStringLiteral("Sm"));
    box->ShowValues();
    EXPECT_EQ(box->currentText(), QStringLiteral("Sm"));
    box->ClearValues();
    EXPECT_EQ(box->currentText(), QStringLiteral("Sm"));

    for (const int width : {90, 320}) {
        box->resize(width, 24);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->currentText(), QStringLiteral("Sm")) << width;
        EXPECT_FALSE(box->lineEdit()->hasSelectedText()) << width;
    }
}

TEST_F(CriteriaEditTest, CtrlCAndCtrlVCopyAndPasteTheBoxTextBeforeWindowShortcuts)
{
    QMainWindow window;
    auto* box = new CCriteriaEdit;
    window.setCentralWidget(box);
    // The window's own Copy and Paste would otherwise take the keys.
    auto* copy = new QAction(&window);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setShortcutContext(Qt::WindowShortcut);
    auto* paste = new QAction(&window);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    window.addAction(copy);
    window.addAction(paste);
    QSignalSpy copies(copy, &QAction::triggered);
    QSignalSpy pastes(paste, &QAction::triggered);
    window.show();
    window.activateWindow();
    // Qt matches window shortcuts in the active window only; without this wait the zero trigger
    // counts below would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::keyClicks(box->lineEdit(), QStringLiteral("Grade"));
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Grade"));

    QGuiApplication::clipboard()->setText(QStringLiteral(" 3"));
    // Drops the selection and puts the cursor at the end; pasting over the selected text would
    // leave " 3" alone.
    box->lineEdit()->end(false);
    QTest::keyClick(box->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), QStringLiteral("Grade 3"));
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(pastes.count(), 0);

    // Ctrl with another key is the combo box's own: Ctrl+A selects all.
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->lineEdit()->selectedText(), QStringLiteral("Grade 3"));
}

}  // namespace
