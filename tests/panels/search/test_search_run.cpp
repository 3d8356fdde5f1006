// The search without its windows: the areas of "Search What:", the walk and its filters, the
// row icons, the drag record and where the Drag & Drop dialog goes.

#include <gtest/gtest.h>

#include <QMimeData>
#include <QObject>

#include "expressions/PosSearchRequest.h"
#include "panels/search/SearchPanelFixture.h"
#include "panels/search/SearchRun.h"
#include "util/StringTable.h"

namespace qvtest {
namespace {

using namespace ywx;
using namespace ywx::nmSearch;

using SearchRunNames = std::vector<QString>;

TEST(SearchRunAreasTest, TheBoxListsSixAreasEachWithItsWalkerMode)
{
    // Each row is checked by its position for text, item data and walker mode. The three orphan
    // areas share kPersons, so a search can tell them apart by the item data but not by the mode.
    const struct {
        const char* text;
        int32_t itemData;
        int32_t mode;
    } expected[] = {
        {"Entire Chart", 3, PosSearchRequest::kWholeChart},
        {"Active sub-chart", 100, PosSearchRequest::kAroundStarts},
        {"Orphans w/ Mgr", 101, PosSearchRequest::kPersons},
        {"Orphans w/o Mgr", 102, PosSearchRequest::kPersons},
        {"All Orphans", 2, PosSearchRequest::kPersons},
        {"All Records", 4, PosSearchRequest::kChartThenPersons},
    };
    const auto& areas = SearchAreaItems();
    ASSERT_EQ(areas.size(), std::size(expected));
    for (size_t i = 0; i < areas.size(); ++i) {
        EXPECT_EQ(LoadResString(areas[i].stringId), QString::fromLatin1(expected[i].text)) << i;
        EXPECT_EQ(areas[i].itemData, expected[i].itemData) << i;
        EXPECT_EQ(WalkerModeOfArea(areas[i].itemData), expected[i].mode) << i;
    }
    // These index constants count rows, while the kArea constants are item data. Inserting or
    // moving a row changes the first kind and not the second.
    EXPECT_EQ(areas[kAllRecordsIndex].itemData, kAreaAllRecords);
    EXPECT_EQ(areas[kOrphansWithoutManagerIndex].itemData, kAreaOrphansWithoutManager);
}

class SearchRunTest : public SearchPanelFixture {
protected:
    // Each call replaces what the last one left in m_results, so one test can run several areas in
    // turn and compare whole lists. A null criteria filters nothing out, and a null root means
    // that no top is shown.
    SearchRunNames Run(int32_t area, CExpression* criteria = nullptr, XObj* root = nullptr)
    {
        SSearchInput input;
        input.chart = m_chart;
        input.criteria = criteria;
        input.areaItem = area;
        input.displayedRoot = root;
        ExecuteSearch(input, m_results, m_raw);
        return Names(m_results, m_name->GetId());
    }
    ResultList m_results;
    RawResultList m_raw;
};

TEST_F(SearchRunTest, EachAreaFindsItsPersonsAndNoVacantBox)
{
    PersonOf(m_t);
    PersonOf(m_a);
    const struct {
        int32_t area;
        SearchRunNames expected;
    } cases[] = {
        {kAreaEntireChart, {"Ann", "Bob"}},
        {kAreaAllOrphans, {"Olga", "Otto"}},
        {kAreaOrphansWithManager, {"Olga"}},
        {kAreaOrphansWithoutManager, {"Otto"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.area), c.expected) << c.area;
    }
    // The whole chart and then the persons: every orphan comes after the boxes.
    const SearchRunNames all = Run(kAreaAllRecords);
    // Only a lower bound: Ann, Bob, Olga and Otto make four. The check has to come before front(),
    // which needs a list that is not empty.
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all.front(), QStringLiteral("Ann"));
    EXPECT_EQ(std::count(all.begin(), all.end(), QStringLiteral("Olga")), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), QStringLiteral("Otto")), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), QStringLiteral("-")), 0);
}

TEST_F(SearchRunTest, TheActiveSubChartSearchesFromTheShownTopAndCriteriaFilter)
{
    // Starting at the box of m_a leaves out Ann, who is found when the whole chart is walked.
    EXPECT_EQ(Run(kAreaActiveSubChart, nullptr, static_cast<XChPosition*>(m_a)),
              (SearchRunNames{"Bob"}));
    // Without a shown top the walker searches the whole chart.
    EXPECT_EQ(Run(kAreaActiveSubChart), (SearchRunNames{"Ann", "Bob"}));
    XPtr<CExpression> criteria = Parse("[Name] = \"Bob\"");
    EXPECT_EQ(Run(kAreaEntireChart, criteria.Get()), (SearchRunNames{"Bob"}));
    const SearchRunNames matched = Run(kAreaAllRecords, criteria.Get());
    // all_of is true for an empty list, so without this check a search that finds nothing would
    // pass.
    ASSERT_FALSE(matched.empty());
    EXPECT_TRUE(std::all_of(matched.begin(), matched.end(),
                            [](const QString& name) { return name == QStringLiteral("Bob"); }));
}

TEST_F(SearchRunTest, IconsTellPlacedPersonsFromOrphans)
{
    Run(kAreaEntireChart);
    ASSERT_FALSE(m_results.empty());
    // The front row is Ann, a placed person. The orphans come straight from the fixture, as this
    // area does not list them.
    EXPECT_EQ(RowIconOf(m_results.front().Get(), m_chart), kIconPlacedPerson);
    EXPECT_EQ(RowIconOf(m_olga.Root(), m_chart), kIconOrphanWithManager);
    EXPECT_EQ(RowIconOf(m_otto.Root(), m_chart), kIconOrphan);
    // Without a chart nothing is told apart.
    EXPECT_EQ(RowIconOf(m_otto.Root(), nullptr), kIconPlacedPerson);
    EXPECT_TRUE(HasManagerFor(m_olga.Get(), m_chart));
    EXPECT_FALSE(HasManagerFor(m_otto.Get(), m_chart));
    // A vacant box has no person and no text.
    EXPECT_FALSE(GetResultPerson(static_cast<XChPosition*>(m_v)));
    EXPECT_TRUE(ResultFieldText(static_cast<XChPosition*>(m_v), m_name->GetId()).isEmpty());
}

TEST(SearchDragRecordTest, SixteenLittleEndianBytesUnderThePrivateType)
{
    SearchDragRecord record;
    // Four different bytes show the byte order: 0x11223344 must come out as 44 33 22 11.
    record.stamp = 0x11223344u;
    record.flag = DragFlagFor(false);
    // The low half is 0x55 and the high half is -8, so the key is negative. In little-endian order
    // that gives 55 00 00 00 and then f8 ff ff ff, which shows that the sign is kept.
    record.storageKey = (static_cast<int64_t>(-8) << 32) | 0x55;
    const QByteArray bytes = EncodeDragRecord(record);
    ASSERT_EQ(bytes.size(), 16);
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("4433221101000000"));
    EXPECT_EQ(bytes.mid(8), QByteArray::fromHex("55000000f8ffffff"));
    EXPECT_EQ(DragFlagFor(true), 0u);

    SearchDragRecord read;
    ASSERT_TRUE(DecodeDragRecord(bytes, read));
    EXPECT_EQ(read.stamp, record.stamp);
    EXPECT_EQ(read.storageKey, record.storageKey);
    // One byte short and one byte long are both refused: the length must be exactly 16.
    EXPECT_FALSE(DecodeDragRecord(bytes.left(15), read));
    EXPECT_FALSE(DecodeDragRecord(bytes + QByteArray(1, '\0'), read));

    EXPECT_EQ(SearchDragMimeType(), QStringLiteral("application/x-quorvin-searchfmt"));
    QMimeData data;
    data.setData(SearchDragMimeType(), bytes);
    QObject source;
    EXPECT_TRUE(ReadDroppedRecord(&data, &source, read));
    // Only a drag that a widget of this program started, and only one whole record.
    EXPECT_FALSE(ReadDroppedRecord(&data, nullptr, read));
    // Twelve bytes hold the stamp, the flag and half of the key, so the right type alone is not
    // enough.
    data.setData(SearchDragMimeType(), bytes.left(12));
    EXPECT_FALSE(ReadDroppedRecord(&data, &source, read));
    EXPECT_FALSE(ReadDroppedRecord(nullptr, &source, read));
}

TEST(SearchDragInfoPlacementTest, AboveWhenThereIsRoomRightAlignedWhenItFits)
{
    // Edges here are x + width and y + height; QRect::right() and bottom() are one less. Case one:
    // 380 - 200 = 180 and 500 - 150 = 350. Case two: 600 does not fit above 500, so the top is
    // 520. Case three: 380 - 400 is negative, so the left edge 300 is used. In the last case
    // neither fits: left 0, top 10.
    const QRect link(300, 500, 80, 20);  // left 300, top 500, right 380, bottom 520
    const struct {
        QRect link;
        int w;
        int h;
        QRect expected;
    } cases[] = {
        {link, 200, 150, QRect(180, 350, 200, 150)},
        {link, 200, 600, QRect(180, 520, 200, 600)},
        {link, 400, 150, QRect(300, 350, 400, 150)},
        {QRect(0, 0, 10, 10), 50, 50, QRect(0, 10, 50, 50)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceBesideLink(c.link, c.w, c.h), c.expected);
    }
}

}  // namespace
}  // namespace qvtest
