/*
 * Works the page setup dialog and the smaller grid one through their controls, as a user would,
 * and compares what lands in the settings. Controls are looked up by id, then typed into, spun,
 * clicked or dragged; the dialog changes its own copy of the page, which the tests read back from
 * it. A scope object made before the dialog supplies a fake printer or none and collects the
 * messages. The last tab shown outlives a dialog, so tests that work on one tab select it through
 * OpenOn first.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "PageSetupTestSupport.h"
#include "print/CDblEd.h"
#include "print/CDigitalEdit.h"
#include "print/CGridPageSetupDlg.h"
#include "print/CPageSetupDlg.h"
#include "print/CPgMarginsCtl.h"
#include "print/CSpinButton.h"
#include "print/PageSetupControls.h"

namespace {

using namespace ywx;
using Dlg = CPageSetupDlg;

// Letter, one-inch margins, a printer that cannot reach the outer quarter inch.
PageSettings LetterSettings()
{
    PageSettings page;
    page.paperCode = 1;
    page.paperSize = {8.5, 11.0};
    page.minimumMargins = {0.25, 0.25, 0.25, 0.25};
    page.margins = {1.0, 1.0, 1.0, 1.0};
    return page;
}

// Finds a child by id and type. A missing control is reported with its id before the null pointer
// goes back to the caller, so a crash that follows can be traced to the control.
template <typename T>
T* Control(const QWidget& parent, int id)
{
    T* control = FindControl<T>(&parent, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

class PageSetupDialogTest : public ::testing::Test {
protected:
    // Opens a dialog on the given tab; the tab strip validates as a click would.
    static void OpenOn(Dlg& dialog, int tab)
    {
        dialog.show();
        dialog.TabStrip()->setCurrentIndex(tab);
        // ASSERT returns from this helper alone, so the test itself goes on after a failure here.
        ASSERT_EQ(dialog.CurrentPageIndex(), tab);
    }
};

// The bounds are 0.25 inch and a third of the Letter sheet: 8.5 / 3 = 2.83 across and 11 / 3 =
// 3.67 down.
TEST_F(PageSetupDialogTest, MarginsInInchesKeepTheirBounds)
{
    qvtest::CPageSetupScope scope(false);
    const PageSettings source = LetterSettings();
    Dlg dialog(source, 75);
    OpenOn(dialog, 1);
    CMarginsPage& margins = dialog.Margins();
    margins.UseInches(true);
    PageSettings& page = dialog.GetPageSettings();
    EXPECT_EQ(margins.Edit(kPageMarginLeft)->text(), QStringLiteral("1"));
    EXPECT_EQ(Control<QLabel>(margins, CMarginsPage::kLeftLabel)->text(),
              QStringLiteral("&Left [in]"));

    // One step widens by a fortieth of an inch; past the maximum the edit shows the maximum.
    margins.SpinOf(kPageMarginLeft)->Spin(CSpinButton::kUpDelta);
    EXPECT_DOUBLE_EQ(page.margins.left, 1.025);
    // Each step starts from the value shown, two decimals: enough steps reach the maximum.
    for (int i = 0; i < 200; ++i) {
        margins.SpinOf(kPageMarginTop)->Spin(CSpinButton::kUpDelta);
    }
    EXPECT_EQ(margins.Edit(kPageMarginTop)->text(), QStringLiteral("3.67"));
    // The settings hold the exact third, 3.6667, and not the 3.67 shown in the edit, which would
    // lie past the bound.
    EXPECT_DOUBLE_EQ(page.margins.top, 11.0 / 3);

    // A typed value past the maximum stays in the edit, is not stored, and blocks leaving.
    margins.Edit(kPageMarginRight)->setText(QStringLiteral("2.9"));
    EXPECT_DOUBLE_EQ(page.margins.right, 1.0);
    // The limit is 2.8333, so 2.83 is stored as it is typed, while 2.84 leaves the earlier 2.83 in
    // place.
    margins.Edit(kPageMarginRight)->setText(QStringLiteral("2.83"));
    EXPECT_DOUBLE_EQ(page.margins.right, 2.83);
    margins.Edit(kPageMarginRight)->setText(QStringLiteral("2.84"));
    EXPECT_DOUBLE_EQ(page.margins.right, 2.83);
    // Leaving the tab validates it: the switch is undone in both the page and the tab strip, and
    // one message names the bounds rounded to two decimals.
    dialog.TabStrip()->setCurrentIndex(0);
    EXPECT_EQ(dialog.CurrentPageIndex(), 1);
    EXPECT_EQ(dialog.TabStrip()->currentIndex(), 1);
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0],
              QStringLiteral("The number must be between 0.25 and 2.83. Try again by entering a "
                             "number in this range."));
    // Pending events are delivered before the selection is read, so a selection made from a queued
    // call counts too.
    QCoreApplication::processEvents();
    EXPECT_EQ(margins.Edit(kPageMarginRight)->selectedText(), QStringLiteral("2.84"));

    margins.Edit(kPageMarginRight)->setText(QStringLiteral("2"));
    dialog.TabStrip()->setCurrentIndex(0);
    EXPECT_EQ(dialog.CurrentPageIndex(), 0);
}

TEST_F(PageSetupDialogTest, MarginsInCentimetresAndTheMinimumMarginsCheck)
{
    qvtest::CPageSetupScope scope(false);
    Dlg dialog(LetterSettings(), 75);
    OpenOn(dialog, 1);
    CMarginsPage& margins = dialog.Margins();
    margins.UseInches(false);
    PageSettings& page = dialog.GetPageSettings();
    EXPECT_EQ(margins.Edit(kPageMarginBottom)->text(), QStringLiteral("2.54"));
    EXPECT_EQ(Control<QLabel>(margins, CMarginsPage::kBottomLabel)->text(),
              QStringLiteral("&Bottom [cm]"));
    // The step stays a fortieth of an inch in centimetres too: 0.025 x 2.54 = 0.0635, from 2.54
    // down to 2.4765. The edit rounds that to two decimals, hence the tolerance of half a
    // hundredth below.
    margins.SpinOf(kPageMarginBottom)->Spin(CSpinButton::kDownDelta);
    EXPECT_NEAR(page.margins.bottom, 0.975, 1e-12);
    EXPECT_NEAR(margins.Edit(kPageMarginBottom)->GetValue(), 2.54 - 0.0635, 0.005);

    // A drag reports inches; the tab shows centimetres.
    CPgMarginsCtl* preview = margins.Preview();
    // The band is read from a fresh layout, because the press has to land on the line in the
    // middle of it.
    preview->RecalcLayout();
    const SPixelRect band = preview->Band(kMarkerLeft);
    const QPoint line((band.left + band.right) / 2, 60);
    QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, line);
    // One pixel from the page's edge the margin is held at the minimum. 0.25 x 2.54 = 0.635 shows
    // as 0.64, yet the settings keep the exact 0.25: the text a drag writes must not be read back,
    // since 0.64 cm is 0.252 inch.
    QTest::mouseMove(preview, {preview->PageRect().left + 1, 60});
    EXPECT_DOUBLE_EQ(page.margins.left, 0.25);
    EXPECT_EQ(margins.Edit(kPageMarginLeft)->text(), QStringLiteral("0.64"));
    QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, line);

    // The printer's minimum margins replace the margins; unchecking keeps them. (In centimetres
    // the edits would round them to 0.64 cm as they show them.)
    margins.UseInches(true);
    margins.UseMinimumCheck()->click();
    EXPECT_TRUE(page.useMinimumMargins);
    EXPECT_EQ(page.margins, page.minimumMargins);
    // While the printer's minimum is in force the margins are not set by hand, so the edit, its
    // spin and the preview are switched off together.
    EXPECT_FALSE(margins.Edit(kPageMarginTop)->isEnabled());
    EXPECT_FALSE(margins.SpinOf(kPageMarginTop)->isEnabled());
    EXPECT_FALSE(preview->isEnabled());
    margins.UseMinimumCheck()->click();
    EXPECT_FALSE(page.useMinimumMargins);
    EXPECT_EQ(page.margins, page.minimumMargins);
    EXPECT_TRUE(margins.Edit(kPageMarginTop)->isEnabled());
}

TEST_F(PageSetupDialogTest, PageTabWithoutPrinterOffersTheFixedPapers)
{
    qvtest::CPageSetupScope scope(false);
    PageSettings source = LetterSettings();
    // Legal is the third entry although its code is 5. The list is not sorted by code, so the
    // selection has to be found through the item data.
    source.paperCode = 5;
    Dlg dialog(source, 75);
    OpenOn(dialog, 0);
    auto* paper = Control<QComboBox>(dialog.Page(), CPageSetupPage::kPaperCombo);
    const std::pair<const char*, int> expected[] = {
        {"Letter (8.5 x 11 in)", 1}, {"A4 (21 x 29.7 cm)", 9},  {"Legal (8.5 x 14 in)", 5},
        {"A3 (29.7 x 42 cm)", 8},    {"B4 (25 x 35.4 cm)", 12}, {"B5 (18.2 x 25.7 cm)", 13},
    };
    ASSERT_EQ(paper->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(paper->itemText(i), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(paper->itemData(i).toInt(), expected[i].second);
    }
    EXPECT_EQ(paper->currentIndex(), 2);
    // Without a printer these buttons stay visible and are just disabled, unlike those left out by
    // a button mask, which are hidden.
    for (int id : {Dlg::kPrintButton, Dlg::kPreviewButton, Dlg::kOptionsButton}) {
        auto* button = Control<QPushButton>(dialog, id);
        EXPECT_TRUE(button->isVisible()) << id;
        EXPECT_FALSE(button->isEnabled()) << id;
    }

    // Without a printer the paper's size comes from its code.
    paper->setCurrentIndex(1);
    emit paper->activated(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.GetPageSettings().paperCode, 9);
    EXPECT_NEAR(dialog.GetPageSettings().paperSize.cy, 11.69, 0.01);
}

TEST_F(PageSetupDialogTest, PageTabScalingModesFollowTheEditTyped)
{
    qvtest::CPageSetupScope scope(false);
    Dlg dialog(LetterSettings(), 75);
    OpenOn(dialog, 0);
    const CPageSetupPage& page = dialog.Page();
    auto* adjust = Control<QRadioButton>(page, CPageSetupPage::kAdjustRadio);
    auto* fit = Control<QRadioButton>(page, CPageSetupPage::kFitRadio);
    auto* adjustEdit = Control<CDigitalEdit>(page, CPageSetupPage::kAdjustEdit);
    auto* wide = Control<CDigitalEdit>(page, CPageSetupPage::kWideEdit);
    auto* uniform = Control<QCheckBox>(page, CPageSetupPage::kUniformSubChartsCheck);
    auto* master = Control<CDigitalEdit>(page, CPageSetupPage::kMasterEdit);
    ASSERT_TRUE(adjust->isChecked());
    EXPECT_FALSE(uniform->isEnabled());

    // Typing into an edit selects the mode it belongs to, and the dependent controls follow: the
    // uniform check and the master percentage can be used under "Fit to:" but not under "Adjust
    // to:".
    QTest::keyClicks(wide, QStringLiteral("2"));
    EXPECT_TRUE(fit->isChecked());
    EXPECT_TRUE(uniform->isEnabled());
    EXPECT_TRUE(master->isEnabled());
    QTest::keyClicks(adjustEdit, QStringLiteral("5"));
    EXPECT_TRUE(adjust->isChecked());
    EXPECT_FALSE(uniform->isEnabled());
    EXPECT_FALSE(master->isEnabled());

    // Spins stop at the bounds; spinning a pages edit selects "Fit to:".
    adjustEdit->SetValue(400);
    adjustEdit->BuddySpin()->Spin(CSpinButton::kUpDelta);
    EXPECT_EQ(adjustEdit->text(), QStringLiteral("400"));
    // The value is already at its lower bound, so the text stays 1, but the attempt to spin still
    // changes the mode.
    wide->SetValue(1);
    wide->BuddySpin()->Spin(CSpinButton::kDownDelta);
    EXPECT_EQ(wide->text(), QStringLiteral("1"));
    EXPECT_TRUE(fit->isChecked());

    // A disabled master percentage is not checked: under "Adjust to:" the tab can be left.
    master->setText(QStringLiteral("5000"));
    adjust->click();
    EXPECT_FALSE(master->isEnabled());
    dialog.TabStrip()->setCurrentIndex(1);
    EXPECT_EQ(dialog.CurrentPageIndex(), 1);
    EXPECT_TRUE(scope.messages.empty());
    EXPECT_FALSE(dialog.GetPageSettings().fitToPages);
    EXPECT_EQ(dialog.GetPageSettings().scalePercent, 400);

    // Under "Fit to:" it is checked, with its own message.
    dialog.TabStrip()->setCurrentIndex(0);
    fit->click();
    ASSERT_TRUE(master->isEnabled());
    dialog.TabStrip()->setCurrentIndex(1);
    EXPECT_EQ(dialog.CurrentPageIndex(), 0);
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0],
              QStringLiteral(
                  "Master page element scaling must be between 1 and 999 percent actual size."));
}

// Landscape turns the dialog's own page and its copy of the printer settings; Cancel must leave
// the caller's page and the holder's settings in portrait.
TEST_F(PageSetupDialogTest, OrientationReachesThePrinterCopyButNotTheCaller)
{
    qvtest::CPageSetupScope scope(true);
    const PageSettings source = LetterSettings();
    Dlg dialog(source, 75);
    OpenOn(dialog, 0);
    ASSERT_NE(dialog.GetDevNames(), nullptr);
    auto* paper = Control<QComboBox>(dialog.Page(), CPageSetupPage::kPaperCombo);
    EXPECT_EQ(paper->count(), 3);
    EXPECT_EQ(paper->currentText(), QStringLiteral("Letter"));

    Control<QRadioButton>(dialog.Page(), CPageSetupPage::kLandscapeRadio)->click();
    const PageSettings& page = dialog.GetPageSettings();
    EXPECT_TRUE(page.landscape);
    EXPECT_DOUBLE_EQ(page.paperSize.cx, 11.0);
    EXPECT_DOUBLE_EQ(page.minimumMargins.left, 0.25);
    EXPECT_TRUE(dialog.GetDevMode().Settings()->IsLandscape());
    // The margins tab was reloaded for the turned paper: its largest top margin is now 8.5 / 3.
    dialog.Margins().UseInches(true);
    // 3 tells the two orientations apart: it is under the portrait limit of 3.67 but over the
    // landscape one of 2.83, so it is not stored.
    dialog.Margins().Edit(kPageMarginTop)->setText(QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(page.margins.top, 1.0);

    // Choosing the paper already chosen asks the printer nothing.
    const int calls = scope.printers.metricsCalls;
    emit paper->activated(paper->currentIndex());
    QCoreApplication::processEvents();
    EXPECT_EQ(scope.printers.metricsCalls, calls);

    Control<QPushButton>(dialog, Dlg::kCancelButton)->click();
    EXPECT_EQ(dialog.result(), Dlg::kResultCancel);
    EXPECT_FALSE(source.landscape);
    EXPECT_EQ(scope.holder.setCalls, 0);
    EXPECT_FALSE(scope.holder.current->IsLandscape());
}

TEST_F(PageSetupDialogTest, ButtonMasksHideAndMoveTheButtons)
{
    qvtest::CPageSetupScope scope(true);
    // The positions with all three buttons shown serve as the reference: a hidden button gives its
    // place to the next one shown.
    QPoint places[3];
    {
        Dlg dialog(LetterSettings(), 75);
        dialog.show();
        const int ids[] = {Dlg::kPrintButton, Dlg::kPreviewButton, Dlg::kOptionsButton};
        for (int i = 0; i < 3; ++i) {
            auto* button = Control<QPushButton>(dialog, ids[i]);
            EXPECT_TRUE(button->isVisible() && button->isEnabled());
            places[i] = button->pos();
        }
    }
    struct SCase {
        // Bit 4 shows Print, bit 2 Preview and bit 1 Options. Mask 5 is 4 + 1, so Preview is
        // hidden and Options moves up from place 2 to place 1. The place listed for a hidden
        // button is not compared.
        int mask;
        bool printShown, previewShown, optionsShown;
        int previewPlace, optionsPlace;
    } const cases[] = {
        {5, true, false, true, 1, 1},
        {3, false, true, true, 0, 1},
        {1, false, false, true, 0, 0},
        {6, true, true, false, 1, 2},
    };
    for (const SCase& c : cases) {
        Dlg dialog(LetterSettings(), 75);
        dialog.SetButtons(c.mask);
        dialog.show();
        EXPECT_EQ(Control<QPushButton>(dialog, Dlg::kPrintButton)->isVisible(), c.printShown);
        auto* preview = Control<QPushButton>(dialog, Dlg::kPreviewButton);
        auto* options = Control<QPushButton>(dialog, Dlg::kOptionsButton);
        EXPECT_EQ(preview->isVisible(), c.previewShown) << c.mask;
        EXPECT_EQ(options->isVisible(), c.optionsShown) << c.mask;
        if (c.previewShown) {
            EXPECT_EQ(preview->pos(), places[c.previewPlace]) << c.mask;
        }
        if (c.optionsShown) {
            EXPECT_EQ(options->pos(), places[c.optionsPlace]) << c.mask;
        }
    }
}

// The blocks depend on their order, since each later dialog opens on the tab the one before it was
// left on: first 1, then 0. OK, Print and Preview each end the dialog with their own result code.
TEST_F(PageSetupDialogTest, EndsWithItsCodesAndRemembersTheTab)
{
    qvtest::CPageSetupScope scope(true);
    {
        Dlg dialog(LetterSettings(), 75);
        OpenOn(dialog, 1);
        EXPECT_EQ(dialog.GetHelpContextId(), 75);
        auto* entire = Control<QRadioButton>(dialog, Dlg::kEntireProjectRadio);
        EXPECT_FALSE(entire->isChecked());
        entire->click();
        Control<QPushButton>(dialog, Dlg::kOkButton)->click();
        EXPECT_EQ(dialog.result(), Dlg::kResultOk);
        EXPECT_TRUE(dialog.IsEntireProject());
    }
    {
        // The next opening shows the tab left open, with "Entire Project" unchecked again.
        Dlg dialog(LetterSettings(), 75);
        dialog.show();
        EXPECT_EQ(dialog.CurrentPageIndex(), 1);
        EXPECT_EQ(dialog.TabStrip()->currentIndex(), 1);
        EXPECT_TRUE(dialog.Margins().isVisible());
        EXPECT_FALSE(dialog.Page().isVisible());
        EXPECT_FALSE(Control<QRadioButton>(dialog, Dlg::kEntireProjectRadio)->isChecked());
        // A failing tab blocks Print.
        dialog.Margins().UseInches(true);
        // 9 inches is over the limit of 2.83, so Print leaves the dialog open; once 1 is put back,
        // the same button ends it.
        dialog.Margins().Edit(kPageMarginLeft)->setText(QStringLiteral("9"));
        Control<QPushButton>(dialog, Dlg::kPrintButton)->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.Margins().Edit(kPageMarginLeft)->setText(QStringLiteral("1"));
        dialog.TabStrip()->setCurrentIndex(0);
        Control<QPushButton>(dialog, Dlg::kPrintButton)->click();
        EXPECT_EQ(dialog.result(), Dlg::kResultPrint);
    }
    // Read with no dialog alive: the index belongs to the class, and 0 is the tab chosen before
    // Print.
    EXPECT_EQ(Dlg::LastPageIndex(), 0);
    {
        Dlg dialog(LetterSettings(), 75);
        dialog.show();
        EXPECT_EQ(dialog.CurrentPageIndex(), 0);
        Control<QPushButton>(dialog, Dlg::kPreviewButton)->click();
        EXPECT_EQ(dialog.result(), Dlg::kResultPreview);
        EXPECT_FALSE(dialog.IsEntireProject());
    }
}

TEST_F(PageSetupDialogTest, OptionsRereadThePrintersPage)
{
    qvtest::CPageSetupScope scope(true);
    Dlg dialog(LetterSettings(), 75);
    OpenOn(dialog, 0);
    auto* options = Control<QPushButton>(dialog, Dlg::kOptionsButton);
    options->click();  // the printer's dialog cancelled
    EXPECT_EQ(dialog.GetPageSettings().paperCode, 1);
    // Once confirmed, the fake printer's dialog yields Legal, code 5 and 14 inches high, and both
    // the settings and the combo take it over. The cancelled call before it had to leave code 1
    // alone.
    scope.printers.confirmEdit = true;
    options->click();
    EXPECT_EQ(dialog.GetPageSettings().paperCode, 5);
    EXPECT_DOUBLE_EQ(dialog.GetPageSettings().paperSize.cy, 14.0);
    EXPECT_EQ(Control<QComboBox>(dialog.Page(), CPageSetupPage::kPaperCombo)->currentText(),
              QStringLiteral("Legal"));
}

TEST_F(PageSetupDialogTest, APrinterWhosePaperCountsDisagreeGivesNoPaperList)
{
    qvtest::CPageSetupScope scope(true);
    // Two codes against three names cannot be paired up, so the combo is disabled rather than
    // filled. OK still works and keeps the code the dialog was given.
    scope.printers.codes = {1, 9};
    Dlg dialog(LetterSettings(), 75);
    OpenOn(dialog, 0);
    EXPECT_FALSE(Control<QComboBox>(dialog.Page(), CPageSetupPage::kPaperCombo)->isEnabled());
    Control<QPushButton>(dialog, Dlg::kOkButton)->click();
    EXPECT_EQ(dialog.result(), Dlg::kResultOk);
    EXPECT_EQ(dialog.GetPageSettings().paperCode, 1);
}

TEST(GridPageSetupTest, PaperAndOrientationOfTheGridsJob)
{
    {
        qvtest::CPageSetupScope scope(false);
        CGridPageSetupDlg dialog(&scope.holder, 352);
        // With no list to choose from, the code handed in has to come back unchanged after OK.
        dialog.SetPaperCode(7);
        dialog.show();
        EXPECT_FALSE(Control<QComboBox>(dialog, CGridPageSetupDlg::kPaperCombo)->isEnabled());
        EXPECT_TRUE(Control<QRadioButton>(dialog, CGridPageSetupDlg::kPortraitRadio)->isChecked());
        Control<QPushButton>(dialog, CGridPageSetupDlg::kOkButton)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.PaperCode(), 7);
    }
    qvtest::CPageSetupScope scope(true);
    // The long name is set before the dialog is made, so it is there when the list is filled; its
    // 100 characters are cut to 64.
    scope.printers.names[2] = QString(100, QLatin1Char('x'));
    CGridPageSetupDlg dialog(&scope.holder, 247);
    dialog.SetPaperCode(9);
    dialog.SetLandscape(true);
    dialog.show();
    auto* paper = Control<QComboBox>(dialog, CGridPageSetupDlg::kPaperCombo);
    ASSERT_EQ(paper->count(), 3);
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(paper->itemText(2).size(), 64);
    EXPECT_TRUE(Control<QRadioButton>(dialog, CGridPageSetupDlg::kLandscapeRadio)->isChecked());
    // The third paper has code 5. PaperCode and IsLandscape follow the controls while the dialog
    // is still open, before OK or Cancel, so a caller has to look at the result before using them.
    paper->setCurrentIndex(2);
    Control<QRadioButton>(dialog, CGridPageSetupDlg::kPortraitRadio)->click();
    EXPECT_EQ(dialog.PaperCode(), 5);
    EXPECT_FALSE(dialog.IsLandscape());
    Control<QPushButton>(dialog, CGridPageSetupDlg::kCancelButton)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
