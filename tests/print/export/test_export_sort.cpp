/*
 * Checks the sort keys of an export from both sides: what they do to a list of positions, and how
 * the dialogs show and store them. Up to three keys live in the settings, each a field name or a
 * computed key in angle brackets with its own direction, and an empty name means no key. Sorting
 * reads them in order, so a later key matters when the earlier ones tie. The dialogs follow the
 * same rule by enabling a key after the one before it is chosen.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QStringList>

#include "ExportTestChart.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CSortDlg.h"
#include "util/StringTable.h"

namespace {

using qvexporttest::ExportChartTest;

const QString kLevelKey = QStringLiteral("<Level by Level>");
const QString kHierarchyKey = QStringLiteral("<Hierarchy Order>");
const QString kManagerKey = QStringLiteral("<Manager>");

class ExportSortTest : public ExportChartTest {
protected:
    // Fills a new list on each call, so each result starts from the given order of people and not
    // from an earlier sort. That order shows in the results where keys tie.
    QStringList Sorted(const CSortInfo& settings, std::initializer_list<int> people)
    {
        ywx::CXPositionList list;
        Fill(list, people);
        settings.SortPositionList(list);
        return Names(list);
    }
};

TEST_F(ExportSortTest, KeysOrderTheListAndLaterKeysBreakTies)
{
    CCopyTableInfo settings(m_project.Get());
    settings.m_relationshipField = QStringLiteral("Name");
    const QStringList listed{"Person 1", "Smith, Ann", "Bea Jones",
                             "Al Brown", "Zed Ray",    "Cy Young"};
    // No first key: the list stays as it is, even with later keys set.
    settings.SetKey(1, QStringLiteral("Name"), true);
    EXPECT_EQ(Sorted(settings, {1, 2, 3, 4, 5, 6}), listed);

    struct SCase {
        const char* label;
        QString keys[3];
        bool ascending[3];
        QStringList expected;
    };
    // Ties keep the list's order in both directions, so "levels descending" is no mirror image of
    // an ascending sort: Zed Ray still stands before Cy Young. "Person 1" comes last by descending
    // name because its last-name form begins with "1", which sorts before the letters.
    const SCase cases[] = {
        // The hierarchy key ties every pair, so the second key and its direction decide.
        {"hierarchy then name descending",
         {kHierarchyKey, "Name", QString()},
         {true, false, true},
         {"Cy Young", "Smith, Ann", "Zed Ray", "Bea Jones", "Al Brown", "Person 1"}},
        // Names compare by their last-name form.
        {"levels, then names",
         {kLevelKey, "Name", QString()},
         {true, true, true},
         {"Person 1", "Al Brown", "Bea Jones", "Smith, Ann", "Zed Ray", "Cy Young"}},
        {"levels descending",
         {kLevelKey, QString(), QString()},
         {false, true, true},
         {"Zed Ray", "Cy Young", "Smith, Ann", "Bea Jones", "Al Brown", "Person 1"}},
        // Without a manager the top comes first; equal managers keep the list's order.
        {"managers",
         {kManagerKey, QString(), QString()},
         {true, true, true},
         {"Person 1", "Zed Ray", "Cy Young", "Smith, Ann", "Bea Jones", "Al Brown"}},
        // A position without the key's value comes first ascending, last descending.
        {"missing title ascending",
         {"Title", QString(), QString()},
         {true, true, true},
         {"Cy Young", "Person 1", "Zed Ray", "Smith, Ann", "Bea Jones", "Al Brown"}},
        {"missing title descending",
         {"Title", QString(), QString()},
         {false, true, true},
         {"Al Brown", "Bea Jones", "Smith, Ann", "Zed Ray", "Person 1", "Cy Young"}},
    };
    for (const SCase& c : cases) {
        // The settings are shared by the cases, so all three keys are written each time, empty
        // ones included; a key left from the case before would break ties it should not.
        for (int i = 0; i < 3; ++i) {
            settings.SetKey(i, c.keys[i], c.ascending[i]);
        }
        EXPECT_EQ(Sorted(settings, {1, 2, 3, 4, 5, 6}), c.expected) << c.label;
    }
}

TEST_F(ExportSortTest, FieldListsLeavePicturesOutOfTheSortableOnes)
{
    CSortInfoExt settings(m_project.Get());
    EXPECT_TRUE(settings.AvailableFields().contains(QStringLiteral("Photo")));
    EXPECT_FALSE(settings.SortableFields().contains(QStringLiteral("Photo")));
    EXPECT_EQ(settings.SortableFields().size() + 1, settings.AvailableFields().size());
    // Refreshing drops keys whose field is gone and moves the later ones up.
    settings.SetKey(0, QStringLiteral("Gone"), true);
    settings.SetKey(1, QStringLiteral("Name"), false);
    // "Photo" is still a field of the chart, but a picture cannot be sorted by, so its key is
    // dropped like the one for "Gone".
    settings.SetKey(2, QStringLiteral("Photo"), false);
    settings.RefreshFieldLists();
    bool ascending = true;
    // "Name" moves from the second place to the first and takes its descending direction along.
    // The emptied places read as ascending, and an index beyond the three keys gives an empty name
    // instead of failing.
    EXPECT_EQ(settings.GetKey(0, &ascending), QStringLiteral("Name"));
    EXPECT_FALSE(ascending);
    EXPECT_EQ(settings.GetKey(1, &ascending), QString());
    EXPECT_TRUE(ascending);
    EXPECT_EQ(settings.GetKey(2), QString());
    EXPECT_EQ(settings.GetKey(7, &ascending), QString());
}

TEST_F(ExportSortTest, NothingToSortShowsNoDialog)
{
    CSortInfo settings(m_project.Get());
    // Emptying the list is enough to make the dialog pointless, and the call must return at once
    // instead of waiting for a user.
    settings.SortableFields().clear();
    EXPECT_EQ(settings.RunSortDialog(nullptr, 0), CSortInfo::kDialogNothing);
}

TEST_F(ExportSortTest, SortDialogShowsAndTakesTheKeys)
{
    CCopyTableInfo settings(m_project.Get());
    // Computed keys are no fields, so they must be added here before the dialog can offer and
    // preselect this one.
    settings.ExtraKeys() << kLevelKey;
    settings.SetKey(0, kLevelKey, false);
    CSortDlg dialog(settings, nullptr, 12109);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Data Sort"));
    EXPECT_EQ(dialog.GetHelpContextId(), 72);
    QComboBox* first = dialog.KeyList(0);
    EXPECT_EQ(first->itemText(0), QStringLiteral("<none>"));
    EXPECT_EQ(first->findText(QStringLiteral("Photo")), -1);
    EXPECT_EQ(first->currentText(), kLevelKey);
    EXPECT_TRUE(dialog.DescendingButton(0)->isChecked());
    EXPECT_TRUE(dialog.KeyList(1)->isEnabled());
    EXPECT_FALSE(dialog.KeyList(2)->isEnabled());
    EXPECT_FALSE(dialog.AscendingButton(1)->isEnabled());

    // Key 3 is taken only after key 2.
    dialog.KeyList(2)->setCurrentIndex(1);
    dialog.KeyList(1)->setCurrentIndex(dialog.KeyList(1)->findText(QStringLiteral("Title")));
    EXPECT_TRUE(dialog.KeyList(2)->isEnabled());
    dialog.accept();
    bool ascending = false;
    EXPECT_EQ(settings.GetKey(0, &ascending), kLevelKey);
    EXPECT_FALSE(ascending);
    EXPECT_EQ(settings.GetKey(1, &ascending), QStringLiteral("Title"));
    EXPECT_TRUE(ascending);
    EXPECT_EQ(settings.GetKey(2), dialog.KeyList(2)->itemText(1));

    // "<none>" first: every key empties.
    CSortDlg again(settings, nullptr, 0);
    again.EnsureInitialized();
    // The other lists still held "Title" and a third key from the settings. Accepting must clear
    // them too, as a later key means nothing without the first.
    again.KeyList(0)->setCurrentIndex(0);
    again.accept();
    EXPECT_TRUE(settings.HasNoFirstKey());
    EXPECT_EQ(settings.GetKey(1), QString());
}

TEST_F(ExportSortTest, SortPropertiesDialogKeepsTheScope)
{
    CSortInfoExt settings(m_project.Get());
    settings.m_scope = CSortInfoExt::kScopeSubChart;
    // Marks that nothing is selected, which disables the selection scope in the dialog.
    settings.m_noSelection = 1;
    CSortExtDlg dialog(settings, nullptr);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.GetHelpContextId(), 197);
    EXPECT_TRUE(dialog.ScopeButton(CSortInfoExt::kScopeSubChart)->isChecked());
    EXPECT_FALSE(dialog.ScopeButton(CSortInfoExt::kScopeSelection)->isEnabled());
    dialog.ScopeButton(CSortInfoExt::kScopeChart)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(settings.m_scope, CSortInfoExt::kScopeChart);
    // No key was set before the dialog opened, yet accepting stores the first sortable field as
    // the first key.
    EXPECT_EQ(settings.GetKey(0), settings.SortableFields().front());
}

}  // namespace
