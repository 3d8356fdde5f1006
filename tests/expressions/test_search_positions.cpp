// The criteria search over the positions of a real chart: every mode, levels up and down,
// peers, the limit, start positions met twice, and the persons of the chart's data.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/XIterator.h"
#include "expressions/PosSearchRequest.h"
#include "expressions/RealChartFixture.h"
#include "expressions/SearchPositions.h"

namespace qvtest {
namespace {

using namespace ywx;

class SearchPositionsTest : public RealChartTest {
protected:
    SearchPositionsTest()
    {
        CChartSetUp setUp(*m_project);
        m_score = DataField(kNumberWord);
        const QString name = QStringLiteral("Score");
        m_score->SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
        // T: assistant S, A (with A1, whose child is A11, and the excluded A2), B.
        // U: co-manager group K with the shared X; co-managers C1 and C2.
        m_t = Scored(m_root, 10, 1);
        m_s = Scored(Group(m_t, 900, true), 11, 1);
        m_a = Scored(m_t, 12, 0);
        m_a1 = Scored(m_a, 13, 1);
        m_a11 = Scored(m_a1, 14, 0);
        m_a2 = Scored(m_a, 15, 1, 0x20);
        m_b = Scored(m_t, 16, 1);
        m_u = Scored(m_root, 20, 0);
        m_k = Box(m_u, 21, 0, kRecordFlagGroup);
        m_c1 = Scored(m_u, 22, 1);
        m_c2 = Scored(m_u, 23, 0);
        m_x = Scored(m_k, 24, 1);
    }
    CPosition* Scored(CDataUnknown* owner, int32_t id, double score, uint32_t state = 0)
    {
        CPosition* box = Box(owner, id, state);
        SetNumber(box, m_score, score);
        return box;
    }
    // A request over the chart that starts at the boxes given.
    PosSearchRequest Request(std::initializer_list<CPosition*> starts,
                             CExpression* criteria = nullptr)
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (CPosition* start : starts) {
            list->Add(static_cast<XChPosition*>(start));
        }
        list->Reset();
        m_starts = XPtr<XObj>(list.Get());
        return PosSearchRequest(&m_found, XPtr<XObj>(static_cast<XChart*>(m_chart)), criteria,
                                m_starts.Get());
    }
    std::vector<CPosition*> Found() const
    {
        std::vector<CPosition*> found;
        for (const XPtr<XChPosition>& position : m_found) {
            found.push_back(dynamic_cast<CPosition*>(position.Get()));
        }
        return found;
    }

    CFieldDef* m_score = nullptr;
    CPosition* m_t = nullptr;
    CPosition* m_s = nullptr;
    CPosition* m_a = nullptr;
    CPosition* m_a1 = nullptr;
    CPosition* m_a11 = nullptr;
    CPosition* m_a2 = nullptr;
    CPosition* m_b = nullptr;
    CPosition* m_u = nullptr;
    CPosition* m_k = nullptr;
    CPosition* m_c1 = nullptr;
    CPosition* m_c2 = nullptr;
    CPosition* m_x = nullptr;
    std::vector<XPtr<XChPosition>> m_found;
    XPtr<XObj> m_starts;
};

using Boxes = std::vector<CPosition*>;

TEST_F(SearchPositionsTest, ARequestWithResultsFindsNothing)
{
    m_found.emplace_back(static_cast<XChPosition*>(m_u));
    PosSearchRequest request = Request({m_a});
    SearchPositions(request);
    EXPECT_EQ(Found(), Boxes{m_u});
    // Candidates need their start objects, persons a second list.
    m_found.clear();
    request = Request({});
    request.start = nullptr;
    request.mode = PosSearchRequest::kCandidates;
    SearchPositions(request);
    request.mode = PosSearchRequest::kPersons;
    SearchPositions(request);
    EXPECT_TRUE(m_found.empty());
}

TEST_F(SearchPositionsTest, LevelsBelowAndAboveTheStart)
{
    const struct {
        const char* name;
        CPosition* start;
        int32_t first;
        int32_t last;
        uint8_t includeHidden;
        Boxes expected;
    } cases[] = {
        {"direct subordinates", m_a, 1, 1, 0, {m_a1}},
        {"hidden ones too", m_a, 1, 1, 1, {m_a1, m_a2}},
        {"the branch", m_a, 0, 2147483647, 0, {m_a, m_a1, m_a11}},
        // An assistant sits one step further down, in its group.
        {"assistants", m_t, 1, 2, 0, {m_s, m_a, m_a1, m_b}},
        {"the manager and the two above", m_a11, -3, -1, 0, {m_a1, m_a, m_t}},
        {"up and down", m_a1, -1, 1, 0, {m_a1, m_a11, m_a}},
        // Shared subordinates report to the co-managers together.
        {"co-managers", m_x, -1, -1, 0, {m_c1, m_c2}},
        // A co-manager's branch is the one it shares.
        {"shared subordinates", m_c1, 1, 1, 0, {m_x}},
    };
    for (const auto& c : cases) {
        m_found.clear();
        PosSearchRequest request = Request({c.start});
        request.firstLevel = c.first;
        request.lastLevel = c.last;
        request.includeHidden = c.includeHidden;
        SearchPositions(request);
        EXPECT_EQ(Found(), c.expected) << c.name;
    }
}

TEST_F(SearchPositionsTest, PeersStartsMetTwiceAndTheLimit)
{
    PosSearchRequest request = Request({m_a});
    request.lastLevel = 0;
    request.includePeers = 1;
    SearchPositions(request);
    // Peers: the manager's other subordinates, an assistant group by its members.
    EXPECT_EQ(Found(), (Boxes{m_a, m_s, m_b}));

    m_found.clear();
    request = Request({m_a, m_a1, m_a});
    SearchPositions(request);
    EXPECT_EQ(Found(), (Boxes{m_a, m_a1, m_a11}));

    // Eleven boxes to collect; the walk stops at ten.
    m_found.clear();
    request = Request({});
    request.mode = PosSearchRequest::kWholeChart;
    request.includeHidden = 1;
    request.maxResults = 10;
    SearchPositions(request);
    EXPECT_EQ(Found(), (Boxes{m_t, m_s, m_a, m_a1, m_a11, m_a2, m_b, m_u, m_x, m_c1}));
}

TEST_F(SearchPositionsTest, CriteriaCollectNoManagersOrPeers)
{
    // Every box matches: what is found is what the criteria search walks.
    XPtr<CExpression> every = Parse("[$LEVEL] > 0");
    PosSearchRequest request = Request({m_a1}, every.Get());
    request.firstLevel = -5;
    request.includePeers = 1;
    SearchPositions(request);
    EXPECT_EQ(Found(), (Boxes{m_a1, m_a11}));

    // Without start positions the whole chart is searched, and the request says so.
    XPtr<CExpression> second = Parse("[$LEVEL] = 2");
    m_found.clear();
    request = Request({}, second.Get());
    SearchPositions(request);
    EXPECT_EQ(request.mode, PosSearchRequest::kWholeChart);
    EXPECT_EQ(Found(), (Boxes{m_s, m_a, m_b, m_c1, m_c2}));
}

TEST_F(SearchPositionsTest, APersonFieldIsReadThroughTheBoxesPerson)
{
    // Score is a person field: the boxes hold no value of it, their persons do. A2 is hidden
    // from searches.
    XPtr<CExpression> scored = Parse("[Score] > 0");
    PosSearchRequest request = Request({}, scored.Get());
    SearchPositions(request);
    EXPECT_EQ(Found(), (Boxes{m_t, m_s, m_a1, m_b, m_x, m_c1}));
}

TEST_F(SearchPositionsTest, CandidatesAreTakenAsTheyAre)
{
    XPtr<CExpression> criteria = Parse("[$LEVEL] >= 2");
    // Excluded boxes and any kind are tested as they are.
    PosSearchRequest request = Request({m_a2, m_t, m_k, m_c1}, criteria.Get());
    request.mode = PosSearchRequest::kCandidates;
    SearchPositions(request);
    EXPECT_EQ(Found(), (Boxes{m_a2, m_k, m_c1}));
}

TEST_F(SearchPositionsTest, TheChartThenItsPersons)
{
    // A person no box of the chart shows.
    XPtr<XChPerson> unplaced;
    {
        CChartSetUp setUp(*m_project);
        m_scenario->CreatePerson(unplaced);
    }
    ASSERT_TRUE(unplaced);
    // Persons have no level: they all match.
    XPtr<CExpression> criteria = Parse("[$LEVEL] < 3");
    std::vector<XPtr<XObj>> second;
    PosSearchRequest request = Request({}, criteria.Get());
    request.mode = PosSearchRequest::kChartThenPersons;
    request.maxResults = 2;
    request.secondList = &second;
    SearchPositions(request);
    EXPECT_EQ(Found(), (Boxes{m_t, m_s}));
    // The positions first, then the persons the chart shows, in the data's order.
    ASSERT_EQ(second.size(), 2u + 11u);
    EXPECT_EQ(second[0].Get(), static_cast<XObj*>(static_cast<XChPosition*>(m_t)));
    EXPECT_EQ(second[2].Get(), static_cast<XObj*>(PersonOf(m_t)));

    // Persons alone, by a value they hold.
    XPtr<CExpression> scored = Parse("[Score] > 0");
    m_found.clear();
    second.clear();
    request = Request({}, scored.Get());
    request.mode = PosSearchRequest::kPersons;
    request.secondList = &second;
    SearchPositions(request);
    EXPECT_EQ(second.size(), 7u);
    EXPECT_TRUE(m_found.empty());

    // The unplaced person comes only when asked for.
    second.clear();
    request = Request({});
    request.mode = PosSearchRequest::kPersons;
    request.secondList = &second;
    SearchPositions(request);
    EXPECT_EQ(second.size(), 11u);
    second.clear();
    request = Request({});
    request.mode = PosSearchRequest::kPersons;
    request.secondList = &second;
    request.includeUnplacedPersons = 1;
    SearchPositions(request);
    ASSERT_EQ(second.size(), 12u);
    EXPECT_EQ(second.back().Get(), unplaced.Root());
}

}  // namespace
}  // namespace qvtest
