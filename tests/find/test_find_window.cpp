/*
 * Drives the Find window with mouse clicks and keys, then checks the settings behind it and what
 * the controls show. Show opens the window for a set of modes, and Control finds a control on the
 * page of one mode by its id. The pages work on the same common settings, so a change made on one
 * page is looked for on the others, and settings are also changed from code to test the opposite
 * direction. Searches started by a button or key are recorded in m_holder.runs with the types in
 * force at that moment. A closed window is gone from the frame at once, so pages and controls must
 * be fetched again after reopening.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "FindWindowFixture.h"
#include "find/AdvFindExpression.h"
#include "find/FindAdvancedExpressionDlg.h"
#include "find/FindAdvancedFindDlg.h"

namespace {

using namespace nsFind;
using qvtest::FindWindowTest;

constexpr int kModesFindOnly = kModeFind | kModeAdvanced;
constexpr int kModesAll = kModeFind | kModeReplace | kModeAdvanced;

// Ids of the controls the tests reach.
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kFindEdit = 12928,
    kSummary = 12925,
    kSelectAll = 12944,
    kFirstMatch = 12942,
    kAdvancedButton = 12935,
    kReplaceWith = 12926,
    kReplaceButton = 13148,
    kReplaceAllButton = 12915,
    kMoreButton = 12914,
    kFindNextButton = 12913,
    kReplaceIn = 12918,
    kReplaceBlank = 13110,
    kPanelWholeWord = 12917,
    kPanelSelection = 12921,
    kAdvMatchCase = 12941,
    kAdvEntireChart = 12938,
    kAdvSubChart = 12937,
    kAdvFindButton = 13150,
    // The same number as kAdvancedButton: an id is unique only within its page, so a control has
    // to be looked up together with its mode.
    kAdvStandard = 12935,
    kRowOperator = 12933,
    kRowField = 12960,
    kRowCondition = 12958,
    kRowContents = 12957,
};

// A null tab bar gives an empty list, so a missing bar fails the comparison and does not crash the
// test.
QStringList TabTexts(QTabBar* tabs)
{
    QStringList texts;
    for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) {
        texts << tabs->tabText(i);
    }
    return texts;
}

// ---- The frame ----

TEST_F(FindWindowTest, TheAvailableModesGiveTheTabsAndPages)
{
    Show(kModesFindOnly);
    // Advanced Find has a page but no tab, so two available modes give one tab.
    EXPECT_EQ(TabTexts(Tabs()), QStringList{QStringLiteral("Find")});
    EXPECT_NE(Page(kModeFind), nullptr);
    EXPECT_NE(Page(kModeAdvanced), nullptr);
    EXPECT_EQ(Page(kModeReplace), nullptr);
    // The frame gives up its window as soon as Shown is false. The Show below therefore starts
    // without one and can offer a different set of pages.
    Common().Shown.Set(false);
    EXPECT_EQ(m_frame->GetWindow(), nullptr);

    Show(kModesAll);
    EXPECT_EQ(TabTexts(Tabs()), (QStringList{QStringLiteral("Find"), QStringLiteral("Replace")}));
    EXPECT_NE(Page(kModeReplace), nullptr);
    EXPECT_TRUE(Page(kModeFind)->isVisible());
    EXPECT_FALSE(Page(kModeReplace)->isVisible());
    EXPECT_FALSE(Page(kModeAdvanced)->isVisible());
}

TEST_F(FindWindowTest, TheModeGivesTheTabsAndTheHeight)
{
    QWidget* window = Show(kModesAll);
    // GetHeight answers in the frame's own units. Qt's maximumHeight is in pixels, so the expected
    // value has to go through HeightPixels first.
    EXPECT_EQ(m_frame->GetHeight(), 125);
    EXPECT_EQ(window->maximumHeight(), HeightPixels(125));

    Common().Mode.Set(kModeAdvanced);
    EXPECT_FALSE(Tabs()->isVisible());
    EXPECT_TRUE(Page(kModeAdvanced)->isVisible());
    EXPECT_FALSE(Page(kModeFind)->isVisible());
    EXPECT_EQ(m_frame->GetHeight(), 183);
    EXPECT_EQ(window->maximumHeight(), HeightPixels(183));
    // With no tab for Advanced Find, the bar falls back to the Find tab. That change must not be
    // written back as a mode, or the window would leave Advanced Find the moment it was set.
    EXPECT_EQ(Common().Mode.Get(), kModeAdvanced) << "selecting the Find tab is no user's choice";

    Common().Mode.Set(kModeFind);
    EXPECT_TRUE(Tabs()->isVisible());
    EXPECT_EQ(Tabs()->tabText(Tabs()->currentIndex()), QStringLiteral("Find"));
    EXPECT_EQ(m_frame->GetHeight(), 125);

    // The user's tab sets the mode; the mode set by code selects its tab.
    QTest::mouseClick(Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs()->tabRect(1).center());
    EXPECT_EQ(Common().Mode.Get(), kModeReplace);
    EXPECT_TRUE(Page(kModeReplace)->isVisible());
    Common().Mode.Set(kModeFind);
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    Common().Mode.Set(kModeReplace);
    EXPECT_EQ(Tabs()->currentIndex(), 1);

    // Replace is the current mode here. Its options raise the height from 125 to 192, and hiding
    // them brings back 125.
    Replace().OptionsShown.Set(true);
    EXPECT_EQ(m_frame->GetHeight(), 192);
    EXPECT_EQ(window->maximumHeight(), HeightPixels(192));
    Replace().OptionsShown.Set(false);
    EXPECT_EQ(m_frame->GetHeight(), 125);
}

TEST_F(FindWindowTest, TheCaptionRenamesTheWindowAtOnce)
{
    // Set before the window exists, so the title has to be taken from the settings on opening; the
    // second caption has to reach a window that is already open.
    Common().Caption.Set(QStringLiteral("Find"));
    QWidget* window = Show(kModesFindOnly);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Find"));
    Common().Caption.Set(QStringLiteral("Find and Replace"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Find and Replace"));
}

TEST_F(FindWindowTest, EnterAndEscapeGoToTheCurrentPage)
{
    Show(kModesAll);
    // Find: Enter searches and the window stays.
    QTest::keyClick(Control<QLineEdit>(kModeFind, kFindEdit), Qt::Key_Return);
    EXPECT_EQ(m_holder.runs.size(), 1u);
    EXPECT_EQ(m_holder.flagsSeen.back(), 0);
    EXPECT_TRUE(Common().Shown.Get());

    // Replace: Enter performs one Replace and closes the window.
    Common().SearchType.Set(kSearchSelectAll);
    Common().Mode.Set(kModeReplace);
    QTest::keyClick(Control<QLineEdit>(kModeReplace, kFindEdit), Qt::Key_Enter);
    ASSERT_EQ(m_holder.runs.size(), 2u);
    EXPECT_EQ(m_holder.runs.back().searchType, kSearchOneByOne);
    EXPECT_EQ(m_holder.runs.back().replaceType, kReplaceTypeReplace);
    EXPECT_FALSE(Common().Shown.Get());
    // The run was recorded as one by one, yet Find All is in force again: the Replace page changes
    // the type just for the run and then puts back the earlier one.
    EXPECT_EQ(Common().SearchType.Get(), kSearchSelectAll);

    // Advanced Find: Enter searches and closes; Escape only closes.
    Show(kModesAll, kModeAdvanced);
    QTest::keyClick(Page(kModeAdvanced), Qt::Key_Return);
    EXPECT_EQ(m_holder.runs.size(), 3u);
    EXPECT_FALSE(Common().Shown.Get());
    Show(kModesAll, kModeAdvanced);
    QTest::keyClick(Page(kModeAdvanced), Qt::Key_Escape);
    EXPECT_EQ(m_holder.runs.size(), 3u);
    EXPECT_FALSE(Common().Shown.Get());

    // The close box closes through the page too.
    QWidget* window = Show(kModesAll);
    // Closing the window by itself would not be enough: Shown has to turn false too, or the
    // settings would still claim an open window.
    window->close();
    EXPECT_FALSE(Common().Shown.Get());
    // Deferred deletions normally wait for the event loop, which the test does not return to.
    // Sending them by hand carries them out before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- The Find page ----

TEST_F(FindWindowTest, TheFindPageFollowsTheSearchTypeAndOptions)
{
    Common().SearchType.Set(kSearchSelectAll);
    Show(kModesFindOnly);
    QWidget* ok = Control(kModeFind, kIdOk);
    EXPECT_EQ(Text(ok), QStringLiteral("&Find All"));
    Click(Control(kModeFind, kFirstMatch));
    EXPECT_EQ(Common().SearchType.Get(), kSearchOneByOne);
    EXPECT_EQ(Text(ok), QStringLiteral("&Find Next"));
    // Set from code this time: the radio button and the caption of the OK button both have to
    // follow without a click.
    Common().SearchType.Set(kSearchSelectAll);
    EXPECT_TRUE(Control<QAbstractButton>(kModeFind, kSelectAll)->isChecked());
    EXPECT_EQ(Text(ok), QStringLiteral("&Find All"));

    struct SCase {
        int matchCase;
        int wholeWord;
        const char* summary;
    };
    // Only the value 1 puts an option into the summary; 0 and 2 leave it out. So {2, 1} names the
    // whole-word option alone, and {2, 2} gives an empty text without even the heading.
    const SCase cases[] = {
        {1, 1, "Option(s) Selected:   Match Case, Whole word only"},
        {0, 1, "Option(s) Selected:   Whole word only"},
        {1, 0, "Option(s) Selected:   Match Case"},
        {2, 1, "Option(s) Selected:   Whole word only"},
        {2, 2, ""},
        {0, 0, ""},
    };
    for (const SCase& c : cases) {
        Common().MatchCase.Set(c.matchCase);
        Common().WholeWord.Set(c.wholeWord);
        // The summary is written as the page becomes current.
        Common().Mode.Set(kModeAdvanced);
        Common().Mode.Set(kModeFind);
        EXPECT_EQ(Text(Control(kModeFind, kSummary)), QString::fromLatin1(c.summary))
            << c.matchCase << " " << c.wholeWord;
    }
}

TEST_F(FindWindowTest, TheFindPageSearchesStaysOpenAndCancelCloses)
{
    Show(kModesAll);
    auto* edit = Control<QLineEdit>(kModeFind, kFindEdit);
    QTest::keyClicks(edit, QStringLiteral("Smith"));
    EXPECT_EQ(Common().FindWhat.Get(), QStringLiteral("Smith"));
    // The edit on the hidden Replace page follows each key typed on the Find page, because both
    // show FindWhat.
    EXPECT_EQ(Control<QLineEdit>(kModeReplace, kFindEdit)->text(), QStringLiteral("Smith"));
    Common().FindWhat.Set(QStringLiteral("Jones"));
    EXPECT_EQ(edit->text(), QStringLiteral("Jones"));

    Click(Control(kModeFind, kIdOk));
    EXPECT_EQ(m_holder.runs.size(), 1u);
    EXPECT_TRUE(Common().Shown.Get());
    Click(Control(kModeFind, kAdvancedButton));
    EXPECT_EQ(Common().Mode.Get(), kModeAdvanced);
    Common().Mode.Set(kModeFind);
    Click(Control(kModeFind, kIdCancel));
    EXPECT_FALSE(Common().Shown.Get());
    EXPECT_EQ(m_frame->GetWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Still the single run of the OK button: neither the Advanced button nor Cancel may start a
    // search.
    EXPECT_EQ(m_holder.runs.size(), 1u);
}

// ---- The Replace page ----

TEST_F(FindWindowTest, TheReplaceButtonsRunWithTheirTypesAndRestoreThem)
{
    Common().SearchType.Set(kSearchSelectAll);
    Show(kModesAll, kModeReplace);
    struct SCase {
        int button;
        ESearchType searchType;
        EReplaceType replaceType;
    };
    // The common type starts as Find All, and each button must leave it so. Find Next, for
    // example, runs one by one and then gives Find All back. Replace All already runs with the
    // starting search type, so for that button only the replace type can show that the old value
    // returns.
    const SCase cases[] = {
        {kFindNextButton, kSearchOneByOne, kReplaceTypeFind},
        {kReplaceButton, kSearchOneByOne, kReplaceTypeReplace},
        {kReplaceAllButton, kSearchSelectAll, kReplaceTypeReplace},
    };
    for (const SCase& c : cases) {
        m_holder.runs.clear();
        Click(Control(kModeReplace, c.button));
        // An ASSERT, because the next lines read runs[0] and a button that started nothing would
        // leave the list empty.
        ASSERT_EQ(m_holder.runs.size(), 1u) << c.button;
        EXPECT_EQ(m_holder.runs[0].searchType, c.searchType) << c.button;
        EXPECT_EQ(m_holder.runs[0].replaceType, c.replaceType) << c.button;
        EXPECT_EQ(Common().SearchType.Get(), kSearchSelectAll);
        EXPECT_EQ(Replace().ReplaceType.Get(), kReplaceTypeFind);
    }
    QTest::keyClicks(Control<QLineEdit>(kModeReplace, kReplaceWith), QStringLiteral("New"));
    EXPECT_EQ(Replace().ReplaceWith.Get(), QStringLiteral("New"));
}

TEST_F(FindWindowTest, MoreExpandsTheOptionsAndLeavingTheTabCollapsesThem)
{
    // Set before the window opens, so the collapsed page has an option to name in its summary from
    // the start.
    Common().MatchCase.Set(1);
    Show(kModesAll, kModeReplace);
    QWidget* more = Control(kModeReplace, kMoreButton);
    QWidget* panel = Page(kModeReplace)->findChild<QWidget*>(FindControlName(13257));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(Control(kModeReplace, kSummary)),
              QStringLiteral("Option(s) Selected:   Match Case"));
    EXPECT_FALSE(panel->isVisible());

    Click(more);
    EXPECT_TRUE(Replace().OptionsShown.Get());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Text(more), QStringLiteral("L&ess <<"));
    // The summary is empty while the panel is open, although match case is still set. Collapsing
    // the panel writes it again, then with the whole-word option added.
    EXPECT_EQ(Text(Control(kModeReplace, kSummary)), QString());

    // The panel's whole-word box is the common one.
    Click(panel->findChild<QWidget*>(FindControlName(kPanelWholeWord)));
    EXPECT_EQ(Common().WholeWord.Get(), 1);
    Click(more);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Text(more), QStringLiteral("M&ore >>"));
    EXPECT_EQ(Text(Control(kModeReplace, kSummary)),
              QStringLiteral("Option(s) Selected:   Match Case, Whole word only"));

    // Opens the panel once more so that the change of tab has something to collapse. If
    // OptionsShown stayed true, the return to Replace would find the panel open and the height at
    // 192, not 125.
    Click(more);
    Common().Mode.Set(kModeFind);
    EXPECT_FALSE(Replace().OptionsShown.Get());
    Common().Mode.Set(kModeReplace);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Text(more), QStringLiteral("M&ore >>"));
    EXPECT_EQ(m_frame->GetHeight(), 125);
}

TEST_F(FindWindowTest, ReplacingBlankFieldsTakesAFieldAndDisablesFindWhat)
{
    // The field list and the box for blank fields work on the settings of a chart, so the test
    // needs current ones.
    UseChartSettings();
    Show(kModesAll, kModeReplace);
    Click(Control(kModeReplace, kMoreButton));
    QWidget* panel = Page(kModeReplace)->findChild<QWidget*>(FindControlName(13257));
    auto* fields = panel->findChild<QComboBox*>(FindControlName(kReplaceIn));
    auto* blank = panel->findChild<QAbstractButton*>(FindControlName(kReplaceBlank));
    QWidget* findWhat = Control(kModeReplace, kFindEdit);

    // "Any Field" first; no picture fields.
    EXPECT_EQ(Items(fields), (QStringList{QStringLiteral("Any Field"), QStringLiteral("Name"),
                                          QStringLiteral("Dept"), QStringLiteral("Salary")}));
    EXPECT_EQ(fields->currentIndex(), 0);
    EXPECT_FALSE(blank->isEnabled());
    EXPECT_FALSE(blank->isChecked());

    Choose(fields, QStringLiteral("Dept"));
    // "Any Field" takes the first place in the list, so positions are one ahead of the fields:
    // "Dept" is item 2 but m_fields[1].
    EXPECT_EQ(m_settings->FieldDef.Get(), m_fields[1]);
    EXPECT_TRUE(blank->isEnabled());
    Click(blank);
    EXPECT_EQ(m_settings->ReplaceBlank.Get(), 1);
    // A blank field has no text that could be matched, so checking the box takes the text to find
    // out of use.
    EXPECT_FALSE(findWhat->isEnabled());
    Click(blank);
    EXPECT_TRUE(findWhat->isEnabled());

    // Choosing "Any Field" again unchecks and disables it.
    Click(blank);
    Choose(fields, QStringLiteral("Any Field"));
    EXPECT_FALSE(blank->isChecked());
    EXPECT_FALSE(blank->isEnabled());
    // The box was unchecked by the change of field and not by a click; the edit has to be freed
    // all the same.
    EXPECT_TRUE(findWhat->isEnabled());

    // Collapsing the panel unchecks it.
    Choose(fields, QStringLiteral("Name"));
    Click(blank);
    EXPECT_TRUE(blank->isChecked());
    Click(Control(kModeReplace, kMoreButton));
    EXPECT_EQ(m_settings->ReplaceBlank.Get(), 0);
    Click(Control(kModeReplace, kMoreButton));
    // Collapsing cleared the value in the settings, not just the view of it, so reopening the
    // panel must not bring the check mark back.
    EXPECT_FALSE(blank->isChecked());

    // Another chart's settings with the box unchecked enable the edit at once.
    Click(blank);
    EXPECT_FALSE(findWhat->isEnabled());
    // The box was just checked for m_settings, while the new object starts unchecked. The edit has
    // to follow the object that is current now; one still listening to the old settings would stay
    // disabled.
    auto other = std::make_shared<FindInfoSettings>(m_frame->GetCommonSettings());
    Common().CurrentSettings.Set(other);
    EXPECT_TRUE(findWhat->isEnabled());
    Common().CurrentSettings.Set(m_settings);
}

TEST_F(FindWindowTest, TheSelectionRadioNeedsASelectedBox)
{
    UseChartSettings();
    Show(kModesAll, kModeReplace);
    Click(Control(kModeReplace, kMoreButton));
    QWidget* panel = Page(kModeReplace)->findChild<QWidget*>(FindControlName(13257));
    QWidget* selection = panel->findChild<QWidget*>(FindControlName(kPanelSelection));
    EXPECT_FALSE(selection->isEnabled());
    m_settings->SelectionState.Set(kSomethingSelected);
    EXPECT_TRUE(selection->isEnabled());
    Click(selection);
    EXPECT_EQ(Replace().SearchArea.Get(), kAreaSelection);
    // The radio is the chosen one at this point, and losing the selection must disable it even so.
    m_settings->SelectionState.Set(kNothingSelected);
    EXPECT_FALSE(selection->isEnabled());
}

// ---- Advanced Find ----

TEST_F(FindWindowTest, AdvancedFindTiesTheAreaToTheSearchType)
{
    Common().SearchType.Set(kSearchSelectAll);
    Show(kModesFindOnly, kModeAdvanced);
    QWidget* entire = Control(kModeAdvanced, kAdvEntireChart);
    QWidget* find = Control(kModeAdvanced, kAdvFindButton);
    // Find All works on the active sub-chart, so the entire chart can be chosen only while
    // searching one by one.
    EXPECT_FALSE(entire->isEnabled());
    EXPECT_EQ(Text(find), QStringLiteral("&Find All"));

    Click(Control(kModeAdvanced, kFirstMatch));
    EXPECT_TRUE(entire->isEnabled());
    EXPECT_EQ(Text(find), QStringLiteral("&Find Next"));
    Click(entire);
    EXPECT_EQ(Advanced().SearchArea.Get(), kAreaEntireChart);

    Click(Control(kModeAdvanced, kSelectAll));
    // The area was the entire chart a moment ago. Going back to Find All has to move it to the
    // active sub-chart, or a choice that is now disabled would remain in force.
    EXPECT_EQ(Advanced().SearchArea.Get(), kAreaActiveSubChart);
    EXPECT_TRUE(Control<QAbstractButton>(kModeAdvanced, kAdvSubChart)->isChecked());
    EXPECT_FALSE(entire->isEnabled());

    // Match case here is the Find page's too.
    Click(Control(kModeAdvanced, kAdvMatchCase));
    EXPECT_EQ(Common().MatchCase.Get(), 1);

    Click(find);
    EXPECT_EQ(m_holder.runs.size(), 1u);
    Click(Control(kModeAdvanced, kAdvStandard));
    EXPECT_EQ(Common().Mode.Get(), kModeFind);
    // Find All was chosen on the Advanced page, and the Find page shows it because both use the
    // common search type. Match case reaches the summary in the same way.
    EXPECT_TRUE(Control<QAbstractButton>(kModeFind, kSelectAll)->isChecked());
    EXPECT_EQ(Text(Control(kModeFind, kSummary)),
              QStringLiteral("Option(s) Selected:   Match Case"));
}

TEST_F(FindWindowTest, FreshRowsOpenOneAfterAnother)
{
    UseChartSettings();
    Show(kModesFindOnly, kModeAdvanced);
    // The cast is not checked at run time; it holds only as long as the page for kModeAdvanced is
    // of this class.
    auto* page = static_cast<CFindAdvancedFindDlg*>(Page(kModeAdvanced));
    // Looks inside one row, because the rows repeat the same ids and a search from the page could
    // return the control of another row.
    const auto control = [page](int row, int id) {
        return page->GetRow(row)->findChild<QWidget*>(FindControlName(id));
    };
    // Row 0 has no row before it to be joined to, so its operator is hidden and its field is open
    // from the start. Row 1 offers its operator and nothing else until one is chosen.
    EXPECT_FALSE(control(0, kRowOperator)->isVisible());
    EXPECT_TRUE(control(0, kRowField)->isEnabled());
    EXPECT_TRUE(control(1, kRowOperator)->isVisible());
    EXPECT_TRUE(control(1, kRowOperator)->isEnabled());
    EXPECT_EQ(static_cast<QComboBox*>(control(1, kRowOperator))->currentText(), QString());
    EXPECT_EQ(Items(static_cast<QComboBox*>(control(1, kRowOperator))),
              (QStringList{QString(), QStringLiteral("and"), QStringLiteral("or")}));
    for (int row = 1; row < 4; ++row) {
        for (int id : {kRowField, kRowCondition, kRowContents}) {
            EXPECT_FALSE(control(row, id)->isEnabled()) << row << " " << id;
        }
    }
    EXPECT_FALSE(control(2, kRowOperator)->isEnabled());
    EXPECT_FALSE(control(3, kRowOperator)->isEnabled());

    // Choosing an operator opens the rest of its own row and the operator of the next one. Here
    // "and" in row 1 opens its field, condition and contents and the operator of row 2; "or" in
    // row 2 then opens the operator of row 3.
    Choose(static_cast<QComboBox*>(control(1, kRowOperator)), QStringLiteral("and"));
    EXPECT_EQ(m_settings->GetRow(1)->Operation.Get(), kOperationAnd);
    for (int id : {kRowField, kRowCondition, kRowContents}) {
        EXPECT_TRUE(control(1, id)->isEnabled()) << id;
    }
    EXPECT_TRUE(control(2, kRowOperator)->isEnabled());
    Choose(static_cast<QComboBox*>(control(2, kRowOperator)), QStringLiteral("or"));
    EXPECT_TRUE(control(3, kRowOperator)->isEnabled());

    // The blank entry again closes the rows below.
    Choose(static_cast<QComboBox*>(control(1, kRowOperator)), QString());
    EXPECT_FALSE(control(1, kRowField)->isEnabled());
    EXPECT_FALSE(control(2, kRowOperator)->isEnabled());
    // Closing a row also resets it: the "or" chosen above goes back to blank in the settings as
    // well as in the list, so no operator stays set below a row that is closed.
    EXPECT_EQ(m_settings->GetRow(2)->Operation.Get(), kOperationBlank);
    EXPECT_EQ(static_cast<QComboBox*>(control(2, kRowOperator))->currentText(), QString());
}

TEST_F(FindWindowTest, ARowOffersTheComparisonsOfItsField)
{
    UseChartSettings();
    Show(kModesFindOnly, kModeAdvanced);
    auto* page = static_cast<CFindAdvancedFindDlg*>(Page(kModeAdvanced));
    auto* field = page->GetRow(0)->findChild<QComboBox*>(FindControlName(kRowField));
    auto* condition = page->GetRow(0)->findChild<QComboBox*>(FindControlName(kRowCondition));
    QWidget* contents = page->GetRow(0)->findChild<QWidget*>(FindControlName(kRowContents));
    EXPECT_EQ(Items(field).first(), QStringLiteral("Any Field"));
    EXPECT_TRUE(Items(field).contains(QStringLiteral("Photo")));
    EXPECT_EQ(condition->count(), 12);

    Choose(field, QStringLiteral("Photo"));
    EXPECT_EQ(m_settings->GetRow(0)->Field.Get(), m_fields[3]);
    // A picture field keeps just the five comparisons that start at kConditionEmpty. The loop
    // reads the condition from itemData, since an item's position says nothing about its value:
    // item 0 is kConditionEmpty here. The ASSERT keeps the loop from reading items that do not
    // exist.
    ASSERT_EQ(condition->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(condition->itemData(i).toInt(), kConditionEmpty + i);
    }
    EXPECT_EQ(condition->currentIndex(), 0);
    EXPECT_FALSE(contents->isEnabled());

    // "Any Field" offers every comparison; "is empty" still takes no contents.
    Choose(field, QStringLiteral("Any Field"));
    EXPECT_EQ(condition->count(), 12);
    // The condition is kept by value and not by position: kConditionEmpty was item 0 of the five
    // and must still be selected among the twelve.
    EXPECT_EQ(condition->currentData().toInt(), kConditionEmpty);
    EXPECT_FALSE(contents->isEnabled());
    Choose(condition, condition->itemText(0));
    EXPECT_EQ(int(m_settings->GetRow(0)->Condition.Get()), condition->itemData(0).toInt());
    // Item 0 of the full list is a comparison that needs something to compare with, so the
    // contents edit opens again.
    EXPECT_TRUE(contents->isEnabled());
}

TEST_F(FindWindowTest, RowZeroContentsAreTheTextToFind)
{
    UseChartSettings();
    Show(kModesAll, kModeAdvanced);
    auto* page = static_cast<CFindAdvancedFindDlg*>(Page(kModeAdvanced));
    auto* contents = page->GetRow(0)->findChild<QLineEdit*>(FindControlName(kRowContents));
    QTest::keyClicks(contents, QStringLiteral("Sales"));
    EXPECT_EQ(Common().FindWhat.Get(), QStringLiteral("Sales"));
    EXPECT_EQ(Control<QLineEdit>(kModeFind, kFindEdit)->text(), QStringLiteral("Sales"));
    EXPECT_EQ(Control<QLineEdit>(kModeReplace, kFindEdit)->text(), QStringLiteral("Sales"));

    Common().Mode.Set(kModeFind);
    QTest::keyClicks(Control<QLineEdit>(kModeFind, kFindEdit), QStringLiteral("!"));
    // The opposite direction: the key typed on the Find page is added to "Sales" in row 0, even
    // though the Advanced page is hidden.
    EXPECT_EQ(contents->text(), QStringLiteral("Sales!"));

    // Closing and reopening shows the same rows.
    m_settings->GetRow(1)->Operation.Set(kOperationOr);
    m_settings->GetRow(1)->Contents.Set(QStringLiteral("kept"));
    // The rows are kept in m_settings and not in the window, so the values set just above have to
    // appear in a window opened later.
    Common().Shown.Set(false);
    Show(kModesAll, kModeAdvanced);
    // The earlier pointer belongs to the window that was closed, so the page has to be fetched
    // again before a row is read.
    page = static_cast<CFindAdvancedFindDlg*>(Page(kModeAdvanced));
    EXPECT_EQ(page->GetRow(1)->findChild<QLineEdit*>(FindControlName(kRowContents))->text(),
              QStringLiteral("kept"));
    EXPECT_EQ(page->GetRow(1)->findChild<QComboBox*>(FindControlName(kRowOperator))->currentText(),
              QStringLiteral("or"));
    EXPECT_EQ(page->GetRow(0)->findChild<QLineEdit*>(FindControlName(kRowContents))->text(),
              QStringLiteral("Sales!"));
}

TEST_F(FindWindowTest, RowsWithoutSettingsStayUnbound)
{
    // UseChartSettings is left out on purpose: the rows then have no settings to write to, and
    // typing in row 0, which otherwise changes the text to find, must have no effect on it.
    Show(kModesFindOnly, kModeAdvanced);
    auto* page = static_cast<CFindAdvancedFindDlg*>(Page(kModeAdvanced));
    auto* contents = page->GetRow(0)->findChild<QLineEdit*>(FindControlName(kRowContents));
    QTest::keyClicks(contents, QStringLiteral("x"));
    // Without a chart nothing changes, not even the text to find.
    EXPECT_EQ(Common().FindWhat.Get(), QString());
    EXPECT_EQ(page->GetRow(0)->GetSettings(), nullptr);
}

}  // namespace
