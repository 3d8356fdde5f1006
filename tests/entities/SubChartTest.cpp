/*
 * Checks a chart's sub-charts against a real project: how they are made, named, linked to a box,
 * written out, styled, walked, removed and restored by undo. Several tests first put a box under
 * the main sub-chart's root with AddBox and then make a sub-chart with the same id. That order
 * matters, because the new sub-chart attaches to a box already showing that record and otherwise
 * stays unlinked. Results are read back through Find, the box's kStateBranchOnSubChart bit, and
 * record pointers compared before and after. Preparation runs inside a CSetUpScope, while the
 * recording and undo tests make their change inside a doing.
 */
#include "entities/SubChartFixture.h"
#include "model/PositionCodes.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"

namespace qvtest {
namespace {

// The length passed is in UTF-16 units, which is what QString::size() counts and what utf16()
// points at. A character outside the basic plane therefore counts as two.
void Rename(CDataUnknown* object, const QString& name)
{
    object->SetPropertyById(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
}

TEST_F(SubChartTest, ChartMakesItsMainSubChartWithTitlesAndRoot)
{
    // The fixture looks the main sub-chart up by the chart's own id, so this also proves that the
    // two share an id.
    ASSERT_NE(m_main, nullptr);
    EXPECT_EQ(m_main->Flags(), 1);
    CPropertyWriter writer;
    m_main->WriteChildren(writer);
    // The comparison covers order as well as number: seven titles come first and the root box
    // last.
    EXPECT_EQ(writer.m_childTypes,
              (std::vector<int32_t>{kTypeSubTitle, kTypeSubTitle, kTypeSubTitle, kTypeSubTitle,
                                    kTypeSubTitle, kTypeSubTitle, kTypeSubTitle, kTypePosition}));
    ASSERT_NE(Root(m_main), nullptr);
    EXPECT_EQ(Root(m_main)->GetId(), -1);
    EXPECT_EQ(m_chart->MainSubChartRoot(), m_main->GetRootPosition());
    XPtr<XChSubTitle> title;
    // Seven titles are numbered from 0, so 6 is the last valid number and 7 the first one past the
    // end.
    EXPECT_TRUE(m_main->FindSubTitle(6, title));
    EXPECT_FALSE(m_main->FindSubTitle(7, title));
    // Titles and the root box do not count as content. The walk test further down sees this turn
    // false once boxes stand below the root.
    EXPECT_TRUE(m_main->IsEmpty());
    // The chart's first sub-chart becomes the project's current one.
    XPtr<XChSubChart> current;
    ASSERT_TRUE(m_project->GetMainSubChart(&current));
    EXPECT_EQ(current->AsDataObject(), m_main);
}

TEST_F(SubChartTest, DefaultNamesFillTheFirstGapIgnoringCase)
{
    struct SCase {
        QString first;
        QString second;
        bool suspended;
        QString expected;
    };
    // Row one takes numbers 1 and 2, the second in capitals, so the next free name is 3. Row two
    // takes 2 and 3, so the gap at 1 is filled rather than 4 being used. Row three has the same
    // names but no quiet scope, and the new sub-chart gets an empty name.
    const SCase cases[] = {
        {"Sub-chart1", "SUB-CHART2", true, "Sub-chart3"},
        {"Sub-chart2", "Sub-chart3", true, "Sub-chart1"},
        {"Sub-chart2", "Sub-chart3", false, ""},
    };
    CDataUnknown* spare1 = m_chart->SpareSubChart(0);
    CDataUnknown* spare2 = m_chart->SpareSubChart(1);
    ASSERT_NE(spare2, nullptr);
    for (const SCase& c : cases) {
        {
            CSetUpScope setUp(*m_project);
            Rename(m_main, c.first);
            Rename(spare1, c.second);
            // Any name without a number will do here: it keeps the second spare from taking one of
            // the numbers the rows are about.
            Rename(spare2, "Other");
        }
        XPtr<CDataUnknown> made;
        if (c.suspended) {
            // The quiet scope ends with its block, so the Creator call has to stand inside it.
            // That is why the call appears in both branches.
            CDataFactory::CQuietScope quiet(*m_project);
            CSubChart::Creator(m_chart, 77, made);
        } else {
            CSubChart::Creator(m_chart, 77, made);
        }
        EXPECT_EQ(dynamic_cast<CSubChart*>(made.Get())->Name(), c.expected)
            << c.first.toStdString();
    }
}

TEST_F(SubChartTest, LiveAttachLinksToTheBoxAndMirrorsIt)
{
    CPosition* box = AddBox(Root(m_main), 20);
    ASSERT_NE(box, nullptr);
    // Id 20 is the id of the record shown by the box, and this match is what links the new
    // sub-chart to it.
    CSubChart* sub = AddSubChart(20);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Anchor(), box);
    EXPECT_TRUE(box->StoredState() & kStateBranchOnSubChart);
    EXPECT_EQ(Find(20), sub);
    ASSERT_NE(Root(sub), nullptr);
    EXPECT_EQ(Root(sub)->BranchArrangement(), 0);
    // One mirror of the anchor below the root.
    ASSERT_EQ(Root(sub)->Children().size(), 1U);
    // Record 20 now has two boxes: the anchor on the main sub-chart and this twin below the new
    // root.
    CPosition* mirror = *Root(sub)->Children().begin();
    EXPECT_EQ(mirror->GetId(), 20);
    EXPECT_TRUE(mirror->StoredState() & kStateTwin);
    // The parent is the sub-chart on which the link box sits, here the main one.
    XPtr<XChSubChart> parent;
    EXPECT_TRUE(sub->GetParentSubChart(parent));
    EXPECT_EQ(parent->AsDataObject(), m_main);
    XPtr<XChPosition> link;
    ASSERT_TRUE(sub->GetLinkPosition(link));
    EXPECT_EQ(link->AsDataObject(), box);
}

// A sub-chart takes its id from the box it is linked to, so it moves here from 99 to 30 and then
// to 31. The old id must stop finding it at each step.
TEST_F(SubChartTest, LinkingReKeysAndUnlinkingTwiceIsHarmless)
{
    CPosition* first = AddBox(Root(m_main), 30);
    CPosition* second = AddBox(Root(m_main), 31);
    CSubChart* sub = AddSubChart(99);  // no box shows record 99: stays unlinked
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Anchor(), nullptr);
    m_chart->SetSpanSubCharts(true);
    {
        CSetUpScope setUp(*m_project);
        // The box itself is the value, cast to CDataUnknown* so that the address passed is that of
        // this base. A last argument of 0 links and 1 unlinks.
        sub->SetPropertyById(kSubChartPropLink, static_cast<CDataUnknown*>(first), 0);
    }
    EXPECT_EQ(Find(30), sub);
    EXPECT_EQ(Find(99), nullptr);
    EXPECT_TRUE(first->StoredState() & kStateBranchOnSubChart);
    {
        // A link while linked lets the former anchor go first.
        CSetUpScope setUp(*m_project);
        sub->SetPropertyById(kSubChartPropLink, static_cast<CDataUnknown*>(second), 0);
    }
    EXPECT_EQ(Find(31), sub);
    EXPECT_EQ(Find(30), nullptr);
    EXPECT_FALSE(first->StoredState() & kStateBranchOnSubChart);
    EXPECT_TRUE(second->StoredState() & kStateBranchOnSubChart);
    {
        CSetUpScope setUp(*m_project);
        sub->SetPropertyById(kSubChartPropLink, static_cast<CDataUnknown*>(second), 1);
        // The second unlink finds no anchor and must leave everything as the first one left it.
        sub->SetPropertyById(kSubChartPropLink, static_cast<CDataUnknown*>(second), 1);
    }
    EXPECT_EQ(sub->Anchor(), nullptr);
    EXPECT_FALSE(second->StoredState() & kStateBranchOnSubChart);
    // The mirror below the root goes together with the link.
    EXPECT_TRUE(Root(sub)->Children().empty());
    {
        // Neither a root box nor the main sub-chart takes part in a link.
        CSetUpScope setUp(*m_project);
        sub->SetPropertyById(kSubChartPropLink, static_cast<CDataUnknown*>(Root(m_main)), 0);
        m_main->SetPropertyById(kSubChartPropLink, static_cast<CDataUnknown*>(first), 0);
    }
    EXPECT_EQ(sub->Anchor(), nullptr);
    EXPECT_EQ(m_main->Anchor(), nullptr);
    EXPECT_EQ(Find(m_chart->GetId()), m_main);
    // Unlinking does not give the id back: the sub-chart stays under 31, the id of its last
    // anchor, and the refused link to the root box (id -1) does not change it.
    EXPECT_EQ(Find(31), sub);
}

TEST_F(SubChartTest, FlagsAndOffsetRecordOnlyRealChanges)
{
    // Watching starts after the fixture has built the chart, so the log and the update flags hold
    // only what this test does.
    Watch();
    CDoingScope doing(m_project.Get());
    const int32_t sameFlags = 1;
    m_main->SetPropertyById(kSubChartPropFlags, &sameFlags, 0);
    // The offset travels as two doubles, and the last argument gives their number.
    const double sameOffset[2] = {0, 0};
    m_main->SetPropertyById(kSubChartPropOffset, sameOffset, 2);
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(Reported(m_main) & kChangedSubChartLook, 0U);

    const int32_t flags = 3;
    m_main->SetPropertyById(kSubChartPropFlags, &flags, 0);
    const double offset[2] = {1.5, -2};
    m_main->SetPropertyById(kSubChartPropOffset, offset, 2);
    // One entry is logged for each real change, in the order of the writes: 68 for the flags, 89
    // for the offset.
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Change 68", "Change 89"}));
    EXPECT_EQ(Reported(m_main) & kChangedSubChartLook, kChangedSubChartLook);
    EXPECT_EQ(m_main->Flags(), 3);
    EXPECT_EQ(m_main->Offset().first, 1.5);
}

TEST_F(SubChartTest, WritesCurrentFirstAndOnlyForTheCurrentOne)
{
    CPropertyWriter current;
    m_main->WriteProperties(current);
    // Property 12 marks the current sub-chart and leads the list. The list for the other sub-chart
    // below is the same without it, which also shows that making a second sub-chart does not take
    // the current place over.
    EXPECT_EQ(current.m_ids, (std::vector<int32_t>{12, 68, 89, 58, 42, 26, 10}));
    CPosition* box = AddBox(Root(m_main), 40);
    ASSERT_NE(box, nullptr);
    CSubChart* sub = AddSubChart(40);
    CPropertyWriter other;
    sub->WriteProperties(other);
    EXPECT_EQ(other.m_ids, (std::vector<int32_t>{68, 89, 58, 42, 26, 10}));
    // The three look records are always there to write.
    EXPECT_NE(sub->BoxFormat(), nullptr);
    EXPECT_NE(sub->Background(), nullptr);
    EXPECT_NE(sub->Shadow(), nullptr);
}

TEST_F(SubChartTest, RecordIdsThatNameNoRecordTakeTheStartingRecord)
{
    CDataUnknown* shadow = m_main->Shadow();
    ASSERT_NE(shadow, nullptr);
    CSetUpScope setUp(*m_project);
    const int32_t missing = 987654;
    m_main->SetPropertyById(kSubChartPropShadow, &missing, 0);
    m_main->SetPropertyById(kSubChartPropBackground, &missing, 0);
    m_main->SetPropertyById(kSubChartPropBoxFormat, &missing, 0);
    // The shadow must be the very record it started with, while the other two only need to have
    // some record.
    EXPECT_EQ(m_main->Shadow(), shadow);
    EXPECT_NE(m_main->Background(), nullptr);
    EXPECT_NE(m_main->BoxFormat(), nullptr);
}

// The two listings report emptiness differently. Without lines the call returns false and leaves
// the pointer null; without drawings it returns true and gives an iterator with a count of 0.
TEST_F(SubChartTest, EmptySubChartListsNoLinesAndNoDrawings)
{
    XPtr<XIterator> lines;
    EXPECT_FALSE(m_main->GetAuxLines(lines));
    EXPECT_TRUE(lines.IsNull());
    XPtr<XIterator> drawings;
    EXPECT_TRUE(m_main->GetBoundDrawings(drawings));
    ASSERT_FALSE(drawings.IsNull());
    EXPECT_EQ(drawings->GetCount(), 0);
}

TEST_F(SubChartTest, ChildSubChartsNeedTheSpanFlag)
{
    AddBox(Root(m_main), 50);
    CSubChart* sub = AddSubChart(50);
    ASSERT_NE(sub, nullptr);
    m_chart->SetSpanSubCharts(false);
    XPtr<XIterator> children;
    EXPECT_TRUE(m_main->GetChildSubCharts(children));
    EXPECT_TRUE(Ids(children.Get()).empty());
    // With the flag off, the main sub-chart still answers true with an empty list, but any other
    // answers false. With the flag on, the linked one also answers true, with nothing to list.
    EXPECT_FALSE(sub->GetChildSubCharts(children));

    m_chart->SetSpanSubCharts(true);
    EXPECT_TRUE(m_main->GetChildSubCharts(children));
    EXPECT_EQ(Ids(children.Get()), (std::vector<int32_t>{50}));
    EXPECT_TRUE(sub->GetChildSubCharts(children));
    EXPECT_TRUE(Ids(children.Get()).empty());
}

TEST_F(SubChartTest, BoundDrawingsFollowTheChartsDrawings)
{
    AddBox(Root(m_main), 60);
    CSubChart* sub = AddSubChart(60);
    ASSERT_NE(sub, nullptr);
    // The request names no anchor, so each drawing belongs to the sub-chart it is created through.
    SDrawingRequest request;
    request.drawingKind = kDrawingShape;
    {
        CSetUpScope setUp(*m_project);
        sub->CreateDrawing(request);
        m_main->CreateDrawing(request);
    }
    XPtr<XIterator> mine;
    ASSERT_TRUE(sub->GetBoundDrawings(mine));
    EXPECT_EQ(mine->GetCount(), 1);
    XPtr<XIterator> mains;
    ASSERT_TRUE(m_main->GetBoundDrawings(mains));
    EXPECT_EQ(mains->GetCount(), 1);
    {
        // The listing is made anew after a change.
        CSetUpScope setUp(*m_project);
        sub->CreateDrawing(request);
    }
    ASSERT_TRUE(sub->GetBoundDrawings(mine));
    EXPECT_EQ(mine->GetCount(), 2);
    {
        // A drawing bound to a box on the sub-chart (the anchor's mirror) is the sub-chart's.
        CSetUpScope setUp(*m_project);
        SDrawingRequest onBox;
        onBox.drawingKind = kDrawingShape;
        onBox.anchor = static_cast<XChPosition*>(
            static_cast<detail::CPositionChAdaptor*>(*Root(sub)->Children().begin()));
        // Created through the chart this time, so only the anchor can tell whose drawing it is.
        // The count goes from 2 to 3 and the main sub-chart's stays at 1.
        m_chart->CreateDrawing(onBox);
    }
    ASSERT_TRUE(sub->GetBoundDrawings(mine));
    EXPECT_EQ(mine->GetCount(), 3);
    ASSERT_TRUE(m_main->GetBoundDrawings(mains));
    EXPECT_EQ(mains->GetCount(), 1);
}

TEST_F(SubChartTest, RemovingALinkedSubChartLetsItsAnchorGo)
{
    CPosition* box = AddBox(Root(m_main), 70);
    CSubChart* sub = AddSubChart(70);
    ASSERT_NE(sub, nullptr);
    // Keeps a reference across the removal, so that the sub-chart can still be asked about its
    // root and titles afterwards.
    XPtr<CDataUnknown> hold(sub);
    {
        CSetUpScope setUp(*m_project);
        m_project->RemoveObject(sub);
    }
    EXPECT_EQ(Find(70), nullptr);
    EXPECT_FALSE(box->StoredState() & kStateBranchOnSubChart);
    EXPECT_EQ(sub->GetRootPosition(), nullptr);
    XPtr<XIterator> titles;
    EXPECT_FALSE(sub->GetSubTitles(titles));
}

TEST_F(SubChartTest, BoxStyleOutsideChartWideModeTouchesOnlyTheGivenRecords)
{
    CDataUnknown* boxFormat = m_main->BoxFormat();
    CDataUnknown* background = m_main->Background();
    CSetUpScope setUp(*m_project);
    // The mask says which parts of the style are given. Here it is the shape alone, left at its
    // starting value, so both record pointers must stay the same.
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> shapeOnly(CBoxStyle::kMaskShape);
    m_main->SetStyle(shapeOnly);
    EXPECT_EQ(m_main->BoxFormat(), boxFormat);
    EXPECT_EQ(m_main->Background(), background);

    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> fill(CBoxStyle::kMaskBackground);
    fill.background.kind = CBackgroundValue::kSimpleColor;
    fill.background.color = 0x123456;
    m_main->SetStyle(fill);
    EXPECT_EQ(m_main->BoxFormat(), boxFormat);
    // A new fill makes the sub-chart point at another background record, so comparing pointers is
    // enough to see the change.
    EXPECT_NE(m_main->Background(), background);
    CBoxStyle read(CBoxStyle::kMaskBackground);
    ASSERT_TRUE(m_main->GetBoxStyle(read));
    EXPECT_EQ(read.background.color, 0x123456U);
}

TEST_F(SubChartTest, PageSettingsAreKeptBesideTheSubChartsOwnFields)
{
    CSetUpScope setUp(*m_project);
    XPropAuto<CPropT<CSubChartStyle, kPropSubChartStyle>> style(
        CSubChartStyle::kMaskCenterVertically | CSubChartStyle::kMaskSubChartPair |
        CSubChartStyle::kMaskPageAcross);
    style.SetCenterVertically(true);
    style.subChartPair = CPairD{2.0, 3.0};
    style.pageAcross = 4;
    m_main->SetStyle(style);
    // Centering adds the value 2 to the starting flags of 1, which gives 3. The pair went to the
    // sub-chart's own offset.
    EXPECT_EQ(m_main->Flags(), 3);
    EXPECT_EQ(m_main->Offset().second, 3.0);
    // The chart's design holds the page settings, made from the project's defaults: what was
    // set reads back.
    CSubChartStyle read(CSubChartStyle::kMaskCenterVertically | CSubChartStyle::kMaskPageAcross);
    ASSERT_TRUE(m_main->GetSubChartStyle(read));
    EXPECT_TRUE(read.CenterVertically());
    EXPECT_EQ(read.pageAcross, 4);
}

TEST_F(SubChartTest, ChartWideShadowReachesTheDesignAndEverySubChart)
{
    AddBox(Root(m_main), 80);
    CSubChart* sub = AddSubChart(80);
    ASSERT_NE(sub, nullptr);
    // Taken before the change, to show later that a sub-chart which was never styled directly got
    // another shadow record.
    CDataUnknown* subShadow = sub->Shadow();
    {
        CSetUpScope setUp(*m_project);
        m_project->SetProjectMode(kModeChartWideLooks);
        XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> shadow(CShadowStyle::kMaskStyle |
                                                               CShadowStyle::kMaskShadowColor);
        shadow.style = CShadowStyle::kShadowDrop;
        shadow.shadowColor = 0x0000FF;
        m_main->SetStyle(shadow);
        EXPECT_EQ(m_project->GetProjectMode(), kModeChartWideLooks);
        // Read back from the design while the looks are chart-wide.
        CShadowStyle read(CShadowStyle::kMaskShadowColor);
        ASSERT_TRUE(sub->GetBoxShadowStyle(read));
        EXPECT_EQ(read.shadowColor, 0x0000FFU);
        // Leaving the mode makes the reads below come from each sub-chart's own record instead of
        // the design.
        m_project->SetProjectMode(0);
    }
    EXPECT_NE(sub->Shadow(), subShadow);
    for (CSubChart* each : {m_main, sub}) {
        CShadowStyle own(CShadowStyle::kMaskShadowColor);
        ASSERT_TRUE(each->GetBoxShadowStyle(own));
        EXPECT_EQ(own.shadowColor, 0x0000FFU);
    }
}

TEST_F(SubChartTest, LevelsAndWalksCoverTheShownBoxes)
{
    CPosition* top = AddBox(Root(m_main), 90);
    CPosition* middle = AddBox(top, 91);
    AddBox(middle, 92);
    // Boxes 90, 91 and 92 stand in one chain, which makes three levels; the root is not counted.
    EXPECT_EQ(m_main->GetMaxLevel(), 3);
    std::vector<int32_t> visited;
    // The lambda captures nothing, so the list reaches it through the data pointer. Parents come
    // before their children, and the root, whose id is -1, is not visited.
    m_main->ForEachPosition(
        [](XChPosition* position, void* data) {
            static_cast<std::vector<int32_t>*>(data)->push_back(position->GetId());
        },
        &visited, true, false);
    EXPECT_EQ(visited, (std::vector<int32_t>{90, 91, 92}));
    EXPECT_FALSE(m_main->IsEmpty());
}

TEST_F(SubChartTest, UndoAndRedoOfASubChartMadeForABox)
{
    CPosition* box = AddBox(Root(m_main), 95);
    ASSERT_NE(box, nullptr);
    // The box was made before this point, so undo takes back the sub-chart alone. CreateObject is
    // called directly because AddSubChart would open a set-up scope around it.
    m_project->BeginDoing(0, 0, true);
    auto* sub =
        dynamic_cast<CSubChart*>(m_project->CreateObject(m_chart, kTypeSubChart, 95, nullptr));
    m_project->EndDoing(kResultOk, false);
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(box->StoredState() & kStateBranchOnSubChart);

    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Find(95), nullptr);
    EXPECT_FALSE(box->StoredState() & kStateBranchOnSubChart);

    m_project->UndoRedoCommand(1);
    // Looked up anew, since the pointer from before the undo need not be the object that redo
    // brings back.
    CSubChart* again = Find(95);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(box->StoredState() & kStateBranchOnSubChart);
    EXPECT_EQ(again->Anchor(), box);
    XPtr<XIterator> titles;
    again->GetSubTitles(titles);
    EXPECT_EQ(titles->GetCount(), 7);
    ASSERT_NE(Root(again), nullptr);
    // Still one mirror: redo must not add a second one beside the restored box.
    EXPECT_EQ(Root(again)->Children().size(), 1U);
}

TEST_F(SubChartTest, MissingValuesChangeNothing)
{
    CSetUpScope setUp(*m_project);
    CDataUnknown* shadow = m_main->Shadow();
    for (int32_t propertyId :
         std::initializer_list<int32_t>{kSubChartPropFlags, kSubChartPropOffset, kSubChartPropLink,
                                        kSubChartPropShadow, kPropIdStorageNumber}) {
        m_main->SetPropertyById(propertyId, nullptr, 0);
        // A null value is tried with both 0 and 1, since the last argument picks between linking
        // and unlinking for the link property.
        m_main->SetPropertyById(propertyId, nullptr, 1);
    }
    EXPECT_EQ(m_main->Flags(), 1);
    EXPECT_EQ(m_main->Shadow(), shadow);
    EXPECT_EQ(m_main->Anchor(), nullptr);
    // A null storage number must not be read as a new id: the main sub-chart is still found under
    // the chart's.
    EXPECT_EQ(Find(m_chart->GetId()), m_main);
}

}  // namespace
}  // namespace qvtest
