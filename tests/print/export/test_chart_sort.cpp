/*
 * Exercises chart sorting on the six-person chart in layers: the rules for storing keys, the
 * comparison built on them, the dialog that edits them, and the sort applied to the chart. The
 * fixture maps field names to ids after the chart is loaded, so tests choose keys by name.
 * CAdvSortInfo is the common thread: each test fills one and then compares with it, hands it to a
 * dialog or applies it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHash>
#include <QRadioButton>

#include "ExportTestChart.h"
#include "core/CProject.h"
#include "definitions/XChFieldDef.h"
#include "print/export/CAdvSortDlg.h"
#include "print/export/CAdvSortInfo.h"

namespace {

using qvexporttest::ExportChartTest;

class ChartSortTest : public ExportChartTest {
protected:
    void SetUp() override
    {
        ExportChartTest::SetUp();
        ywx::XPtr<ywx::XIterator> fields;
        m_project->GetFieldDefs(&fields);
        for (ywx::XPtr<ywx::XObj> next; fields && fields->Next(next);) {
            QString name;
            next->AsFieldDef()->GetDisplayName(name);
            m_ids.insert(name, next->AsFieldDef()->GetId());
        }
    }
    // Visits the chart afresh, since m_people keeps the order from loading and would not show the
    // effect of a sort.
    QStringList MainChartNames() const
    {
        ywx::XPtr<ywx::XChSubChart> main;
        m_project->GetMainSubChart(&main);
        std::vector<ywx::XChPosition*> all;
        ywx::VisitIfMember(
            main.Get(),
            [](ywx::XChPosition* position, void* context) {
                static_cast<std::vector<ywx::XChPosition*>*>(context)->push_back(position);
            },
            &all);
        QStringList out;
        for (ywx::XChPosition* position : all) {
            if (!NameOf(position).isEmpty()) {
                out << NameOf(position);
            }
        }
        return out;
    }
    // Looking up a name that is not in the chart gives 0 through value(), not an error.
    QHash<QString, int32_t> m_ids;
};

TEST_F(ChartSortTest, KeysNeedTheirFieldAndTheKeyBefore)
{
    // Indices passed to SetKey and GetKey start at 0, so "key 1" in the comments here is index 0.
    CAdvSortInfo settings(m_project.Get(), CAdvSortInfo::kSortNew);
    settings.SetKey(1, m_ids.value("Name"), true);  // no key 1 yet: ignored
    EXPECT_EQ(settings.GetKey(1), CAdvSortInfo::kNoKey);
    settings.SetKey(0, m_ids.value("Title"), false);
    settings.SetKey(1, m_ids.value("Name"), true);
    settings.SetKey(2, m_ids.value("Salary"), false);
    bool ascending = true;
    EXPECT_EQ(settings.GetKey(0, &ascending), m_ids.value("Title"));
    EXPECT_FALSE(ascending);
    // ascending is false from the call before, so finding it true afterwards shows that GetKey
    // resets it for an unused key.
    EXPECT_EQ(settings.GetKey(5, &ascending), CAdvSortInfo::kNoKey);
    EXPECT_TRUE(ascending);
    // An id the project does not have empties that key and the later ones.
    CAdvSortInfo copy(settings);
    EXPECT_TRUE(copy.IsSameAs(settings));
    copy.SetKey(1, 424242, true);
    EXPECT_EQ(copy.GetKey(0), m_ids.value("Title"));
    EXPECT_EQ(copy.GetKey(1), CAdvSortInfo::kNoKey);
    EXPECT_EQ(copy.GetKey(2), CAdvSortInfo::kNoKey);
    // The copy has its own keys: changing it made it differ from settings.
    EXPECT_FALSE(copy.IsSameAs(settings));
}

TEST_F(ChartSortTest, PositionsWithoutAValueComeFirstAscending)
{
    CAdvSortInfo settings(m_project.Get(), CAdvSortInfo::kSortNew);
    settings.SetKey(0, m_ids.value("Title"), true);
    // Cy Young has no title and Person 1 is "Chief". The missing value counts as the lower one, so
    // reversing the direction also reverses which comes first.
    ywx::XChPosition* noTitle = m_people[5].Get();
    ywx::XChPosition* chief = m_people[0].Get();
    EXPECT_LT(settings.ComparePositions(noTitle, chief), 0);
    EXPECT_GT(settings.ComparePositions(chief, noTitle), 0);
    EXPECT_EQ(settings.ComparePositions(noTitle, noTitle), 0);
    settings.SetKey(0, m_ids.value("Title"), false);
    EXPECT_GT(settings.ComparePositions(noTitle, chief), 0);
    // The second key decides between positions that both lack the first (Smith before Jones
    // when descending).
    settings.SetKey(0, m_ids.value("Salary"), true);
    settings.SetKey(1, m_ids.value("Name"), false);
    // Ann and Bea both lack a salary, so the first key ties and the descending name decides.
    EXPECT_LT(settings.ComparePositions(m_people[1].Get(), m_people[2].Get()), 0);
    CAdvPositionCompare compare(settings);
    EXPECT_EQ(compare.GetComparedType(), -39);
    EXPECT_LT(compare.Compare(m_people[1].Get(), m_people[2].Get()), 0);
}

TEST_F(ChartSortTest, DialogAnswersCancelWithoutAChange)
{
    CAdvSortInfo settings(m_project.Get(), CAdvSortInfo::kSortRefresh);
    settings.SetKey(0, m_ids.value("Name"), false);
    settings.SetKey(1, m_ids.value("Title"), true);
    CAdvSortDlg unchanged(settings, nullptr, 0);
    unchanged.EnsureInitialized();
    EXPECT_EQ(unchanged.windowTitle(), QStringLiteral("Refresh Sort"));
    EXPECT_EQ(unchanged.GetHelpContextId(), 26);
    EXPECT_EQ(unchanged.KeyList(0)->currentText(), QStringLiteral("Name"));
    // The photo field is not offered as a sort key.
    EXPECT_EQ(unchanged.KeyList(0)->findText(QStringLiteral("Photo")), -1);
    EXPECT_TRUE(unchanged.DescendingButton(0)->isChecked());
    // The choices still equal the settings, so accepting closes the dialog as Rejected and a
    // caller acting on Accepted has nothing to do.
    unchanged.accept();
    EXPECT_EQ(unchanged.result(), QDialog::Rejected);

    // "<none>" for key 1 clears the keys after it.
    CAdvSortDlg cleared(settings, nullptr, 0);
    cleared.EnsureInitialized();
    cleared.KeyList(0)->setCurrentIndex(0);
    EXPECT_FALSE(cleared.KeyList(1)->isEnabled());
    cleared.accept();
    EXPECT_EQ(cleared.result(), QDialog::Accepted);
    // The accepted dialog writes into the caller's settings; the second key is emptied too, though
    // only the first list was changed.
    EXPECT_EQ(settings.GetKey(0), CAdvSortInfo::kNoKey);
    EXPECT_EQ(settings.GetKey(1), CAdvSortInfo::kNoKey);
}

TEST_F(ChartSortTest, ApplyOrdersEveryBranch)
{
    CAdvSortInfo settings(m_project.Get(), CAdvSortInfo::kSortNew);
    settings.SetKey(0, m_ids.value("Name"), false);
    // Two positions have reports, 1 and 4, which matches the count of 2, although the reports of 1
    // already stand in the wanted order.
    EXPECT_EQ(ApplyChartSort(settings), 2);
    // Names compare by surname: descending, Young comes before Ray, where plain text order would
    // put "Zed Ray" first. Smith, Jones and Brown stay as loaded, and each head is still listed
    // before its reports.
    EXPECT_EQ(MainChartNames(), (QStringList{"Person 1", "Smith, Ann", "Bea Jones", "Al Brown",
                                             "Cy Young", "Zed Ray"}));
}

}  // namespace
