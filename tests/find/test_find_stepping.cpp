#include <gtest/gtest.h>

#include <QStringList>
#include <array>
#include <memory>

#include "FindFakes.h"
#include "find/FindInfo.h"
#include "find/FindProcessors.h"

namespace {

using namespace nsFind;

// A match that writes down what is done with it; it asks to leave the list when it is replaced.
class CStepSelector final : public ISelector {
public:
    CStepSelector(int id, QStringList* log, std::shared_ptr<ReplaceSettings> replace)
        : m_id(id), m_log(log), m_replace(std::move(replace))
    {
    }
    void Select(IFindCallback* /*callback*/) override
    {
        *m_log << QStringLiteral("select %1").arg(m_id);
    }
    bool Replace(IFindCallback* /*callback*/) override
    {
        if (m_replace->ReplaceType.Get() != kReplaceTypeReplace) {
            return false;
        }
        *m_log << QStringLiteral("replace %1").arg(m_id);
        return true;
    }

private:
    int m_id;
    QStringList* m_log;
    std::shared_ptr<ReplaceSettings> m_replace;
};

// Every box the view walks is a match, numbered from 1 in walking order.
class CStepProcessor final : public IFindProcessor {
public:
    CStepProcessor(qvtest::CFindFakeContainer& container, QStringList* log)
        : m_container(container), m_log(log)
    {
    }
    ESearchArea GetSearchArea() override { return kAreaEntireChart; }
    int GetSearchKind() override { return kSearchKindAllFields; }
    std::shared_ptr<IBuildHandler> CreateBuildHandler() override
    {
        return std::make_shared<CFProcFind::BuildHandler>(m_container.common, m_container.replace,
                                                          this);
    }
    std::shared_ptr<QDialog> CreatePage(QWidget* /*parent*/) override { return nullptr; }
    void AttachFindState(IFindInfo* findState, bool force) override
    {
        findState->SetProcessor(this);
        findState->Prepare(force);
    }
    bool CollectSelectors(ywx::XChPosition* /*box*/, SelectorList& results) override
    {
        results.push_back(std::make_shared<CStepSelector>(++m_made, m_log, m_container.replace));
        return true;
    }
    void BeginCollecting() override { m_made = 0; }

private:
    qvtest::CFindFakeContainer& m_container;
    QStringList* m_log;
    int m_made = 0;
};

class FindSteppingTest : public ::testing::Test {
protected:
    FindSteppingTest()
    {
        // Stand-ins for a sub-chart and its boxes: compared and counted, never followed.
        m_view.shown = reinterpret_cast<ywx::XChSubChart*>(&m_boxes);
        m_container.common->FindWhat.Set(QStringLiteral("Smith"));
    }
    void Boxes(size_t count)
    {
        m_view.positions.clear();
        for (size_t i = 0; i < count; ++i) {
            m_view.positions.push_back(reinterpret_cast<ywx::XChPosition*>(&m_boxes[i]));
        }
    }
    // A search command as the view gives it: the state is prepared, then run.
    bool Run(int flags = 0)
    {
        if ((flags & IFindInfo::kExecuteQuery) == 0) {
            m_processor.AttachFindState(&m_info, false);
        }
        return m_info.Execute(flags);
    }

    std::array<int, 8> m_boxes{};
    qvtest::CFindFakeContainer m_container;
    qvtest::CFindFakeCallback m_view;
    QStringList m_log;
    CStepProcessor m_processor{m_container, &m_log};
    FindInfo m_info{&m_view, m_container.common, m_container.replace};
};

TEST_F(FindSteppingTest, FindNextWalksTheMatchesAndAsksToWrap)
{
    Boxes(3);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(Run());
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_log, (QStringList{"select 1", "select 2", "select 3"}));
    EXPECT_TRUE(m_view.asked.empty());
    // The next one moves past the last match and asks; no stays at the end, and the
    // following one asks again without moving.
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_view.asked, (std::vector<int>{IFindCallback::kAskContinueFromTop}));
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_view.asked.size(), 2u);
    EXPECT_EQ(m_log.size(), 3);
    // A query at the end answers false and asks nothing.
    EXPECT_FALSE(Run(IFindInfo::kExecuteQuery));
    EXPECT_EQ(m_view.asked.size(), 2u);
    // Yes starts again at the top.
    m_view.answers = {true};
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_log.back(), QStringLiteral("select 1"));
    EXPECT_TRUE(Run(IFindInfo::kExecuteQuery));
    // The unchanged search never built its list again.
    EXPECT_EQ(m_info.GetBuildCount(), 1);
}

TEST_F(FindSteppingTest, FindPreviousStartsAtTheLastMatch)
{
    Boxes(3);
    EXPECT_TRUE(Run(IFindInfo::kExecuteBackwards));
    EXPECT_TRUE(Run(IFindInfo::kExecuteBackwards));
    EXPECT_EQ(m_log, (QStringList{"select 3", "select 2"}));
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_log.back(), QStringLiteral("select 3"));
}

TEST_F(FindSteppingTest, FindAllSelectsEveryMatchTogether)
{
    Boxes(3);
    m_container.common->SearchType.Set(kSearchSelectAll);
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_view.log, (QStringList{"reset", "select 0"}));
    EXPECT_EQ(m_log, (QStringList{"select 1", "select 2", "select 3"}));
    EXPECT_TRUE(m_view.asked.empty());
    EXPECT_TRUE(Run(IFindInfo::kExecuteQuery));
}

TEST_F(FindSteppingTest, NothingFoundIsSaidOnceAndTheTextIsRemembered)
{
    QStringList& history = FindsHistories::ProcessHistory();
    const QStringList kept = history;
    Boxes(0);
    m_container.common->FindWhat.Set(QStringLiteral("Nobody here"));
    const auto before = m_container.common->Histories.Get();
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_view.asked, (std::vector<int>{IFindCallback::kAskNothingFound}));
    EXPECT_EQ(history.value(0), QStringLiteral("Nobody here"));
    EXPECT_NE(m_container.common->Histories.Get(), before);
    // A query neither asks nor remembers.
    const auto after = m_container.common->Histories.Get();
    EXPECT_FALSE(Run(IFindInfo::kExecuteQuery));
    EXPECT_EQ(m_view.asked.size(), 1u);
    EXPECT_EQ(m_container.common->Histories.Get(), after);

    m_container.common->SearchType.Set(kSearchSelectAll);
    EXPECT_FALSE(Run());
    EXPECT_EQ(m_view.asked.size(), 2u);
    history = kept;
}

TEST_F(FindSteppingTest, ReplacedMatchesLeaveTheList)
{
    Boxes(3);
    m_container.replace->ReplaceType.Set(kReplaceTypeReplace);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_log, (QStringList{"select 1", "replace 1", "select 2"}));
    EXPECT_EQ(m_info.GetMatchCount(), 2u);
    // The end of a replacement says so instead of asking to wrap.
    EXPECT_TRUE(Run());
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_view.asked, (std::vector<int>{IFindCallback::kAskSearchCompleted}));
    EXPECT_EQ(m_info.GetMatchCount(), 0u);

    // Replace All over a new list: one edit group, then "Replace completed".
    m_container.common->SearchType.Set(kSearchSelectAll);
    m_log.clear();
    m_view.log.clear();
    m_view.asked.clear();
    m_processor.AttachFindState(&m_info, true);
    EXPECT_TRUE(m_info.Execute(0));
    EXPECT_EQ(m_log, (QStringList{"select 1", "replace 1", "select 2", "replace 2", "select 3",
                                  "replace 3"}));
    EXPECT_EQ(m_view.log, (QStringList{"begin", "end"}));
    EXPECT_EQ(m_view.asked, (std::vector<int>{IFindCallback::kAskReplaceCompleted}));
    EXPECT_EQ(m_info.GetMatchCount(), 0u);
}

TEST_F(FindSteppingTest, AChangedSelectionRebuildsASelectionSearch)
{
    Boxes(2);
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_info.GetBuildCount(), 1);
    m_info.GetSettings()->SelectionChanged.Set(true);
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_info.GetBuildCount(), 1);
    m_container.replace->SearchArea.Set(kAreaSelection);
    EXPECT_TRUE(Run());
    EXPECT_EQ(m_info.GetBuildCount(), 2);
    EXPECT_FALSE(m_info.GetSettings()->SelectionChanged.Get());
    EXPECT_EQ(m_log.back(), QStringLiteral("select 1"));

    // A view that shows no chart keeps the list it had.
    m_view.shown = nullptr;
    m_processor.AttachFindState(&m_info, true);
    EXPECT_EQ(m_info.GetBuildCount(), 2);
}

}  // namespace
