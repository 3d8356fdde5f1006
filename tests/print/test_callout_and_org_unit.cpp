/*
 * Checks the dialog that asks for an organisation level and the callout bubble that offers a list
 * of names. The first runs modally and is answered by a timer queued before exec; the second is
 * shown without exec and driven by simulated mouse and key events. Expected sizes and click points
 * are worked out from font metrics and the callout's own line height, so the checks do not depend
 * on one font.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WidgetTestApp.h"
#include "print/CCalloutDlg.h"
#include "print/COrgUnitDialog.h"

namespace {

// Clicks OK or Cancel of the modal dialog that the next event loop shows.
void PressNextDialogButton(bool ok)
{
    // Must be queued before exec, which blocks; the timer then fires in the dialog's event loop.
    // Without a modal dialog it does nothing.
    QTimer::singleShot(0, [ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            ok ? dialog->accept() : dialog->reject();
        }
    });
}

TEST(OrgUnitDialogTest, LevelsAreOfferedWithTheDeepestChosen)
{
    qvtest::EnsureWidgetTestApp();
    // The chosen value is a zero-based index: of five levels the deepest is index 4, and with no
    // levels nothing is chosen, which is -1.
    const struct {
        int levels;
        QStringList shown;
        int chosen;
    } cases[] = {
        {5, {"1", "2", "3", "4", "5"}, 4},
        {1, {"1"}, 0},
        {0, {}, -1},
    };
    for (const auto& c : cases) {
        ywx::COrgUnitDialog dialog;
        dialog.SetLevelCount(c.levels);  // before the dialog is set up: kept for later
        // The count is only stored so far; EnsureInitialized fills the list.
        EXPECT_EQ(dialog.LevelList()->count(), 0);
        dialog.EnsureInitialized();
        QStringList shown;
        for (int i = 0; i < dialog.LevelList()->count(); ++i) {
            shown << dialog.LevelList()->itemText(i);
            // The item data holds the level counted from 1, while GetChosenLevel below answers
            // with the index, 4 for level 5.
            EXPECT_EQ(dialog.LevelList()->itemData(i).toInt(), i + 1);
        }
        EXPECT_EQ(shown, c.shown) << c.levels;
        EXPECT_EQ(dialog.LevelList()->currentIndex(), c.chosen) << c.levels;
        dialog.HeadCountBox()->setChecked(true);
        PressNextDialogButton(true);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetChosenLevel(), c.chosen) << c.levels;
        EXPECT_EQ(dialog.GetIncludeHeadCounts(), 1);
    }

    // Cancel takes nothing; a new count refills the list of a dialog already shown.
    ywx::COrgUnitDialog dialog;
    dialog.EnsureInitialized();
    dialog.SetLevelCount(3);
    // A second count must replace the entries: appending would leave five.
    dialog.SetLevelCount(2);
    EXPECT_EQ(dialog.LevelList()->count(), 2);
    EXPECT_EQ(dialog.LevelList()->currentText(), QStringLiteral("2"));
    dialog.HeadCountBox()->setChecked(true);
    PressNextDialogButton(false);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The list stood on index 1, yet 0 comes back: values are taken over on OK, and Cancel leaves
    // them as they were.
    EXPECT_EQ(dialog.GetChosenLevel(), 0);
    EXPECT_EQ(dialog.GetIncludeHeadCounts(), 0);
    EXPECT_EQ(dialog.GetHelpContextId(), 248);
}

class CalloutTest : public ::testing::Test {
protected:
    void SetUp() override { qvtest::EnsureWidgetTestApp(); }

    // The middle of a sorted row of the list.
    static QPoint RowPoint(const ywx::CCalloutDlg& callout, int row)
    {
        // Two dots into the text and half a line below the row's top, so rounding cannot put the
        // point on a neighbour.
        return QPoint(
            ywx::CCalloutDlg::kTextLeft + 2,
            callout.GetListTop() + row * callout.GetLineHeight() + callout.GetLineHeight() / 2);
    }
};

TEST_F(CalloutTest, NamesAreSortedAndAClickChoosesTheUnsortedPlace)
{
    const QStringList names = {"Smith", "Adams", "brown"};
    ywx::CCalloutDlg callout(names, QPoint(300, 200));
    // The order is case-sensitive: capitals come before small letters, so "brown" follows "Smith".
    EXPECT_EQ(callout.GetSortedNames(), (QStringList{"Adams", "Smith", "brown"}));
    EXPECT_EQ(callout.GetChosenIndex(), -1);

    // Size: the tail, the widest text, the margin and the shadow.
    const QFont status = QApplication::font("QStatusBar");
    QFont bold = status;
    bold.setWeight(QFont::Bold);
    // The title is measured in bold and the names in the normal weight, since either may be the
    // widest.
    const int widest = std::max({QFontMetrics(bold).horizontalAdvance("Also reports to:"),
                                 QFontMetrics(status).horizontalAdvance("Adams"),
                                 QFontMetrics(status).horizontalAdvance("Smith"),
                                 QFontMetrics(status).horizontalAdvance("brown")});
    EXPECT_EQ(callout.width(), 15 + widest + 8 + 2);
    EXPECT_EQ(callout.GetLineHeight(), QFontMetrics(bold).height());
    EXPECT_EQ(callout.GetListTop(), QFontMetrics(bold).height() + 11);
    EXPECT_EQ(callout.height(), callout.GetListTop() + 3 * QFontMetrics(status).height() + 4 + 2);
    // The tail's tip is the given point, half the height above the top.
    EXPECT_EQ(callout.pos(), QPoint(300, 200 - callout.height() / 2));

    callout.show();
    QTest::mouseMove(&callout, RowPoint(callout, 2));
    EXPECT_EQ(callout.GetHoveredRow(), 2);
    // Four dots from the top is still the title, so leaving the names clears the hovered row.
    QTest::mouseMove(&callout, QPoint(ywx::CCalloutDlg::kTextLeft + 2, 4));
    EXPECT_EQ(callout.GetHoveredRow(), -1);
    QTest::mouseClick(&callout, Qt::LeftButton, Qt::NoModifier, RowPoint(callout, 1));
    EXPECT_EQ(callout.result(), QDialog::Accepted);
    EXPECT_EQ(callout.GetChosenIndex(), 0);  // "Smith" was given first
}

TEST_F(CalloutTest, AClickOutsideTheNamesChoosesNobody)
{
    const QStringList names = {"Smith", "Adams", "brown"};
    // The second case keeps the height of a real row and moves only x into the 15 dots of the
    // tail, so x alone decides. Row 3 is one past the last of three names.
    struct {
        const char* what;
        int x;
        int row;  // -1: the title line
    } const cases[] = {
        {"title", ywx::CCalloutDlg::kTextLeft + 2, -1},
        {"tail margin", 5, 1},
        {"below the last name", ywx::CCalloutDlg::kTextLeft + 2, 3},
    };
    for (const auto& c : cases) {
        // A fresh callout for each case, because a click closes it even when it chooses nobody.
        ywx::CCalloutDlg callout(names, QPoint(100, 100));
        callout.show();
        const QPoint point = c.row < 0 ? QPoint(c.x, 6) : QPoint(c.x, RowPoint(callout, c.row).y());
        QTest::mouseClick(&callout, Qt::LeftButton, Qt::NoModifier, point);
        EXPECT_EQ(callout.GetChosenIndex(), -1) << c.what;
        EXPECT_FALSE(callout.isVisible()) << c.what;
    }
    ywx::CCalloutDlg escaped(names, QPoint(100, 100));
    escaped.show();
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_EQ(escaped.result(), QDialog::Rejected);
    EXPECT_EQ(escaped.GetChosenIndex(), -1);
}

TEST_F(CalloutTest, TheBubbleHasItsTailAtTheMiddleOfTheLeftEdgeAndItsColours)
{
    ywx::CCalloutDlg callout({"Only"}, QPoint(50, 400));
    const QPolygon outline = callout.GetWindowOutline();
    // Points 8, 9 and 10 form the tail: lower corner, tip, upper corner.
    ASSERT_EQ(outline.size(), 11);
    EXPECT_EQ(outline[9], QPoint(0, (callout.height() - 2) / 2));
    // The outline leaves out the 2 dots of shadow, and the tail's base is about 30 high. At height
    // 100, d is 34 and the corners lie at 34 and 64, with the tip midway at 49.
    const int d = (callout.height() - 30 - 2) / 2;
    EXPECT_EQ(outline[10], QPoint(15, d));
    EXPECT_EQ(outline[8], QPoint(15, callout.height() - d - 2));
    EXPECT_EQ(outline[8].y() - outline[10].y(), callout.height() - 2 * d - 2);
    EXPECT_FALSE(callout.mask().contains(QPoint(2, 2)));  // left of the bubble, above the tail
    EXPECT_TRUE(callout.mask().contains(QPoint(3, (callout.height() - 2) / 2)));

    QImage image(callout.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    callout.render(&image);
    // The last column belongs to the shadow, which is grey.
    EXPECT_EQ(QColor(image.pixel(callout.width() - 1, callout.height() / 2)), QColor(96, 96, 96));
    bool blue = false;
    // Looks for one pure blue pixel in the area of the names. One is enough, as smoothed letter
    // edges blend with the background; stopping 4 dots short keeps the border and shadow out.
    for (int x = ywx::CCalloutDlg::kTextLeft; x < callout.width() - 4 && !blue; ++x) {
        for (int y = callout.GetListTop(); y < callout.height() - 4 && !blue; ++y) {
            blue = QColor(image.pixel(x, y)) == QColor(0, 0, 255);
        }
    }
    EXPECT_TRUE(blue);
}

}  // namespace
