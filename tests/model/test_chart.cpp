/*
 * Checks a chart's starting values, the setting of its properties by id, its references to other
 * objects, what it writes for each file version, and its styles. Most tests call Watch on the
 * chart, make a change, and then compare two separate results: the log of what was recorded for
 * undo and the flags reported for the chart. The two do not go together, since some properties are
 * recorded without a report and one reports even when nothing is recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ChartFixture.h"
#include "core/CDataCached.h"
#include "styles/CChartStyle.h"
#include "styles/CLogFont.h"
#include "styles/CSplitStyle.h"
#include "styles/CTextStyle.h"

namespace qvtest {
namespace {

bool Has(const std::vector<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(ChartTest, AChartMadeWhileAFileIsReadHasTheDefaultsAndTheReadersName)
{
    // The chart is made between BeginEdit and EndEdit, and that is where the name "Chart1" comes
    // from; without this pair the name stays empty, as the next test shows.
    m_project->BeginEdit();
    CChart* chart = MakeChart();
    m_project->EndEdit();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Name(), QStringLiteral("Chart1"));
    EXPECT_EQ(chart->GetTypeCode(), kTypeChart);
    // Bit 0x2 is the one SetSpanSubCharts switches, so a new chart starts with it on.
    EXPECT_EQ(chart->Flags(), 0x8002);
    // The type stands in the upper 32 bits and the storage number in the lower. The cast to
    // unsigned keeps a negative number from spreading its sign over the type.
    EXPECT_EQ(chart->GetStorageKey(),
              (int64_t{kTypeProject} << 32) | static_cast<uint32_t>(chart->GetStorageNumber()));
    EXPECT_EQ(m_project->FindByStorageKey(chart->GetStorageKey()), static_cast<XObject*>(chart));

    CChartStyle style(0);
    ASSERT_TRUE(chart->GetChartStyle(style));
    EXPECT_EQ(style.chartValue2, 5);
    EXPECT_EQ(style.chartValue3, -1);  // value288 0xff, sign-extended
    EXPECT_EQ(style.count1, 1);
    EXPECT_EQ(style.count2, 1);
    EXPECT_EQ(style.emptyBoxFlag, 1);
    EXPECT_DOUBLE_EQ(style.ratio, 0.625);
    EXPECT_EQ(style.chartFlag2, 1);
}

TEST_F(ChartTest, AChartMadeInAnEditKeepsItsOwnName)
{
    CChart* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->Name().isEmpty());
    // A second chart in the same project must get another storage number, because the number is
    // part of the key that finds the chart.
    EXPECT_NE(MakeChart()->GetStorageNumber(), chart->GetStorageNumber());
}

struct SValueCase {
    int32_t id;
    int64_t value;  // read in the id's width
    int width;
    // The flags the chart must report for this change; 0 means that the change is recorded but not
    // reported.
    uint32_t reported;
};

class ChartValueTest : public ChartTest, public ::testing::WithParamInterface<SValueCase> {};

TEST_P(ChartValueTest, AChangeIsRecordedAndReportedOnceAndTheSameValueDoesNothing)
{
    const SValueCase c = GetParam();
    CChart* chart = MakeChart();
    Watch(chart);
    // The setter reads as many bytes as the id calls for. With eight bytes behind the pointer no
    // width reads past the end, and on a little-endian machine a narrower read finds the value in
    // the first bytes.
    const int64_t value = c.value;
    EXPECT_EQ(chart->SetPropertyById(c.id, &value, 0), 0);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change " + std::to_string(c.id)});
    EXPECT_EQ(Reported(chart), c.reported);

    // Starts the log and the report afresh, so whatever shows up below comes from the second,
    // equal value.
    Watch(chart);
    chart->SetPropertyById(c.id, &value, 0);
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(Reported(chart), 0u);
}

// The cases cover values of 1, 2, 4 and 8 bytes. Most report 0x2000, while 276 reports 0x8000, 480
// reports 0x80, and 530 reports nothing although it is recorded.
INSTANTIATE_TEST_SUITE_P(
    Values, ChartValueTest,
    ::testing::Values(SValueCase{116, 7, 4, 0x2000}, SValueCase{132, 9, 4, 0x2000},
                      SValueCase{212, 3, 4, 0x2000}, SValueCase{214, 0x00FF00FF0000FFLL, 8, 0x2000},
                      SValueCase{276, 4, 4, 0x8000}, SValueCase{288, 3, 1, 0x2000},
                      SValueCase{304, 6, 1, 0x2000}, SValueCase{450, 2, 2, 0x2000},
                      SValueCase{480, 3, 1, 0x80}, SValueCase{496, 2, 1, 0x2000},
                      SValueCase{530, 12, 2, 0}, SValueCase{560, 1, 1, 0x2000}));

TEST_F(ChartTest, TheFlagWordIsAnsweredNotReported)
{
    CChart* chart = MakeChart();
    Watch(chart);
    // A new chart has 0x8002, so this value clears bit 0x2 and is a real change.
    const int32_t flags = 0x8000;
    // The change is answered to the caller as 0x800, where other properties answer 0. The same
    // value again answers 0 and adds nothing to the log.
    EXPECT_EQ(chart->SetPropertyById(kChartPropFlags, &flags, 0), 0x800);
    EXPECT_EQ(chart->SetPropertyById(kChartPropFlags, &flags, 0), 0);
    EXPECT_EQ(Reported(chart), 0u);
    EXPECT_EQ(m_changes.m_log.size(), 1u);
}

TEST_F(ChartTest, TheSplitKindReportsEvenWhenItStaysAndResetsTheValueForANewKind)
{
    CChart* chart = MakeChart();
    Watch(chart);
    const int32_t text = CSplitStyle::kSplitByText;
    chart->SetPropertyById(kChartPropSplitKind, &text, 0);
    EXPECT_EQ(chart->SplitValue().Kind(), kVarText);
    Watch(chart);
    chart->SetPropertyById(kChartPropSplitKind, &text, 0);
    // The kind is the same as before, so there is nothing to undo, yet 0x8000 is reported all the
    // same.
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(Reported(chart), 0x8000u);

    // Leaving a kind first keeps the old value for undo.
    chart->SetPropertyById(kChartPropSplitText, u"North", 0);
    Watch(chart);
    const int32_t integer = CSplitStyle::kSplitByInteger;
    chart->SetPropertyById(kChartPropSplitKind, &integer, 0);
    // "Before 243" saves the old text while it still exists, and "Change 228" records the kind.
    // The order matters, because the new kind resets the value.
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Before 243", "Change 228"}));
    EXPECT_EQ(chart->SplitValue().GetInt(), 2);
    const int32_t two = CSplitStyle::kSplitByText;
    // A trip to the text kind and back ends at the integer kind's starting value of 2 again.
    chart->SetPropertyById(kChartPropSplitKind, &two, 0);
    chart->SetPropertyById(kChartPropSplitKind, &integer, 0);
    EXPECT_EQ(chart->SplitValue().GetInt(), 2);
}

TEST_F(ChartTest, ASplitKindOutsideTheKnownOnesMeansNoSplit)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    const int32_t integer = CSplitStyle::kSplitByInteger;
    // A known kind is set first, so falling back to no split is a real change and has a value to
    // empty.
    chart->SetPropertyById(kChartPropSplitKind, &integer, 0);
    const int32_t damaged = 5;
    chart->SetPropertyById(kChartPropSplitKind, &damaged, 0);
    EXPECT_EQ(chart->SplitKind(), CSplitStyle::kSplitNone);
    EXPECT_EQ(chart->SplitValue().Kind(), kVarEmpty);
}

TEST_F(ChartTest, TheSecondTextModeReportsOnlyAroundTheValueTwo)
{
    CChart* chart = MakeChart();
    const struct {
        uint8_t to;
        uint32_t reported;
    } steps[] = {{1, 0}, {2, 0x2000}, {0, 0x2000}, {0, 0}};
    for (const auto& step : steps) {
        Watch(chart);
        chart->SetPropertyById(kChartPropSecondTextMode, &step.to, 0);
        EXPECT_EQ(Reported(chart), step.reported) << int(step.to);
    }
}

TEST_F(ChartTest, SecondTextReferencesReportOnlyWhileTheSecondTextIsOn)
{
    CChart* chart = MakeChart();
    CTypedFieldDef* field = AddFieldDef(5, 0x0101);
    ASSERT_NE(field, nullptr);
    Watch(chart);
    // The field is given by its id, but it is logged as a reference, "Ref 410", and not as a plain
    // change.
    const int32_t id = 5;
    chart->SetPropertyById(kChartPropSecondTextField1, &id, 0);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Ref 410"});
    EXPECT_EQ(Reported(chart), 0u);

    // Mode 2 is what turns the second text on; from here a changed field reference reports 0x2000.
    const uint8_t on = 2;
    chart->SetPropertyById(kChartPropSecondTextMode, &on, 0);
    Watch(chart);
    chart->SetPropertyById(kChartPropSecondTextField2, &id, 0);
    EXPECT_EQ(Reported(chart), 0x2000u);
    const int32_t none = -1;
    chart->SetPropertyById(kChartPropSecondTextField1, &none, 0);
    CChartStyle style(CChartStyle::kMaskObjectRefs);
    ASSERT_TRUE(chart->GetChartStyle(style));
    EXPECT_TRUE(style.objectRef1.IsNull());
    // The check compares addresses, so the field is taken through its XChFieldDef base to reach
    // the XObj the style holds.
    XObj& expected = static_cast<XChFieldDef&>(*field);
    EXPECT_EQ(style.objectRef2.Get(), &expected);
}

TEST_F(ChartTest, TheByteBufferRecordsButNeverReports)
{
    CChart* chart = MakeChart();
    Watch(chart);
    const char bytes[] = {1, 2, 3};
    chart->SetPropertyById(kChartPropBuffer577, bytes, 3);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change 577"});
    EXPECT_EQ(Reported(chart), 0u);
    // The bytes are copied by count, so values without a terminator at the end come back whole.
    EXPECT_EQ(chart->Buffer577().Bytes(), QByteArray(bytes, 3));
    // Equal bytes count as no change, so the log keeps its single entry.
    chart->SetPropertyById(kChartPropBuffer577, bytes, 3);
    EXPECT_EQ(m_changes.m_log.size(), 1u);
    // Null with length 0 leaves the empty kind, not a byte array of length 0.
    chart->SetPropertyById(kChartPropBuffer577, nullptr, 0);
    EXPECT_EQ(chart->Buffer577().Kind(), kVarEmpty);
    // A hostile length is taken as no bytes.
    chart->SetPropertyById(kChartPropBuffer577, bytes, -7);
    EXPECT_EQ(chart->Buffer577().Kind(), kVarEmpty);
}

TEST_F(ChartTest, ReferencesAreRecordedUnderTheReplayIdAndReplayedByTypeCode)
{
    CChart* chart = MakeChart();
    // The chart takes the first report made; the second is set by id.
    Create(*m_project, kTypeReport, 3);
    CDataUnknown* report = Create(*m_project, kTypeReport, 4);
    ASSERT_NE(report, nullptr);
    Watch(chart);
    // This id takes the object itself as the value and its type code in place of a length. The
    // type code tells which of the chart's references is meant.
    chart->SetPropertyById(kChartPropReferenceReplay, report, kTypeReport);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Ref -68"});
    EXPECT_EQ(Reported(chart), 0x8000u);
    XPtr<XChReport> held;
    EXPECT_EQ(chart->GetReport(held), 4);

    CDataUnknown* group = Create(*m_project, kTypeRefGroup, 3);
    ASSERT_NE(group, nullptr);
    const int32_t three = 3;
    chart->SetPropertyById(kChartPropRefGroup, &three, 0);
    XPtr<XChExpGroup> found;
    EXPECT_EQ(chart->GetRefGroup(found), 3);
    // A null pointer cannot say which reference to clear, so the type code has to be given here
    // too.
    chart->SetPropertyById(kChartPropReferenceReplay, nullptr, kTypeRefGroup);
    EXPECT_EQ(chart->GetRefGroup(found), 0);  // none of its own: the project's group 0
}

TEST_F(ChartTest, AnUnknownObjectIdClearsTheReference)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    Create(*m_project, kTypeIndex, 2);
    const int32_t two = 2;
    const int32_t missing = 99;
    chart->SetPropertyById(kChartPropIndex, &two, 0);
    XPtr<XChIndex> index;
    EXPECT_EQ(chart->GetIndex(index), 2);
    // Id 99 was never created. The chart does not keep index 2 but ends with none: the getter
    // answers -1 and a null pointer.
    chart->SetPropertyById(kChartPropIndex, &missing, 0);
    EXPECT_EQ(chart->GetIndex(index), -1);
    EXPECT_TRUE(index.IsNull());
}

// Runs the chart's writing against a writer of the given version and answers the ids in the order
// written, which the checks on the first and the last ids rely on.
std::vector<int32_t> WrittenIds(CChart* chart, int32_t version)
{
    CPropertyWriter writer;
    writer.m_version = version;
    chart->WriteProperties(writer);
    return writer.m_ids;
}

TEST_F(ChartTest, OlderVersionsLeaveOutTheLaterProperties)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    const std::vector<int32_t> old = WrittenIds(chart, 0x700F1);
    for (int32_t id : {288, 304, 330, 346, 352, 378, 394, 442, 410, 426, 450, 466, 480, 496, 520,
                       530, 554, 560, 577}) {
        EXPECT_FALSE(Has(old, id)) << id;
    }
    EXPECT_TRUE(Has(old, 212));
    EXPECT_TRUE(Has(old, 228));
    // Id 228 is written for 0x700F1 but not for 0x500F2, so there is more than one step at which
    // properties were added.
    EXPECT_FALSE(Has(WrittenIds(chart, 0x500F2), 228));

    const std::vector<int32_t> current = WrittenIds(chart, 0x900F2);
    EXPECT_TRUE(Has(current, 560));
    // Property 577 needs both a late enough version and some bytes: at 0x900F2 it is left out
    // while the buffer is empty and written once it holds one byte, and at 0x800F2 it is left out
    // even then.
    EXPECT_FALSE(Has(current, 577));
    const char bytes[] = {9};
    chart->SetPropertyById(kChartPropBuffer577, bytes, 1);
    EXPECT_TRUE(Has(WrittenIds(chart, 0x900F2), 577));
    EXPECT_FALSE(Has(WrittenIds(chart, 0x800F2), 577));
    // The name and the storage number come last, from the named base.
    chart->SetPropertyById(kPropIdName, u"Sales", 0);
    const std::vector<int32_t> named = WrittenIds(chart, 0);
    ASSERT_GE(named.size(), 2u);
    EXPECT_EQ(named[named.size() - 2], kPropIdName);
    EXPECT_EQ(named.back(), kPropIdStorageNumber);
    EXPECT_EQ(WrittenIds(chart, 0).front(), kChartPropIndex);
}

TEST_F(ChartTest, TheChartStyleReportsEveryFieldButTheComputedOne)
{
    CChart* chart = MakeChart();
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> style(0);
    ASSERT_TRUE(chart->GetStyle(style, 0));
    // The marked mask is kept apart from the style's own mask, which is full on the next line.
    // 0x17FFE has bits 1 to 14 and bit 16 set, while bits 0 and 15 are clear.
    EXPECT_EQ(style.GetMarkedMask(), 0x17FFEu);
    EXPECT_EQ(style.mask, CChartStyle::kAllFieldsMask);
    EXPECT_EQ(style.chartSwitch, 0);
    // Automatic background without a shown sub-chart.
    EXPECT_EQ(style.noColors, 1);
    EXPECT_EQ(style.color1, 0xFFFFFFu);
    EXPECT_EQ(style.color2, 0u);
}

TEST_F(ChartTest, TheSecondTextStyleReportsItsFieldsWithoutWordWrap)
{
    CChart* chart = MakeChart();
    XPropAuto<CPropT<CTextStyle, kPropTextStyle2>> style(0);
    ASSERT_TRUE(chart->GetStyle(style, 0));
    // The check looks at the low ten bits: 0x1FF means that bits 0 to 8 are marked and bit 9 is
    // not.
    EXPECT_EQ(style.GetMarkedMask() & 0x3FF, 0x1FFu);
    EXPECT_EQ(style.FaceName(), QStringLiteral("Tahoma"));
    EXPECT_EQ(style.logFont.lfHeight, -8);
    // The same style type under another property id. The chart does not serve that id and must say
    // so by answering false.
    XPropAuto<CPropT<CTextStyle, kPropReportTextStyle1>> other(0);
    EXPECT_FALSE(chart->GetStyle(other, 0));
}

TEST_F(ChartTest, SettingTheChartStyleKeepsTheOtherBitsOfAByte)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    // Bits 1 and 2 are on and bit 0 is off. chartFlag3 is bit 0, so setting it must give 0x07 and
    // clearing it must give 0x06 again, with the other two bits untouched.
    const uint8_t six = 0x06;
    chart->SetPropertyById(kChartPropFlags304, &six, 0);
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> style(CChartStyle::kMaskChartFlag3);
    style.chartFlag3 = 1;
    chart->SetStyle(style);
    EXPECT_EQ(chart->Flags304(), 0x07);
    style.chartFlag3 = 0;
    chart->SetStyle(style);
    EXPECT_EQ(chart->Flags304(), 0x06);

    Watch(chart);
    // The chart works this field out itself, so setting it is ignored and leaves nothing in the
    // log.
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> computed(CChartStyle::kMaskChartSwitch);
    computed.chartSwitch = 1;
    chart->SetStyle(computed);
    EXPECT_TRUE(m_changes.m_log.empty());
}

TEST_F(ChartTest, AValue116ThatStaysGivesTheSubChartsNoNewStyle)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    auto* subChart = dynamic_cast<CFakeSubChart*>(chart->SubChartList().front());
    ASSERT_NE(subChart, nullptr);
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> style(CChartStyle::kMaskChartValue1);
    // A new chart already has 0 here, so this is no change and the sub-chart must not be handed a
    // style. The 4 further down is a change and passes on exactly one.
    style.chartValue1 = 0;
    chart->SetStyle(style);
    EXPECT_TRUE(subChart->m_styles.empty());
    style.chartValue1 = 4;
    chart->SetStyle(style);
    EXPECT_EQ(subChart->m_styles, std::vector<int>{kPropSubChartStyle});
}

TEST_F(ChartTest, ASplitValueOfAnotherFormThanTheKindSetsNothing)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    const int32_t integer = CSplitStyle::kSplitByInteger;
    chart->SetPropertyById(kChartPropSplitKind, &integer, 0);
    Watch(chart);
    XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> style(CSplitStyle::kMaskSplitValue);
    // A text does not fit the integer kind, so it is dropped without an entry in the log, and the
    // kind is not switched to match it.
    style.splitValue = XVariant::InitString(QStringLiteral("East"));
    chart->SetStyle(style);
    EXPECT_TRUE(m_changes.m_log.empty());
    style.splitValue = XVariant::InitInt(7);
    chart->SetStyle(style);
    // The integer value is recorded under 244, where the text value uses 243.
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change 244"});

    XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> read(0);
    ASSERT_TRUE(chart->GetStyle(read, 0));
    EXPECT_EQ(read.splitKind, CSplitStyle::kSplitByInteger);
    EXPECT_EQ(read.splitValue.GetInt(), 7);
    EXPECT_EQ(read.GetMarkedMask(), 0xFu);
}

TEST_F(ChartTest, AFaceAloneMakesAFontWithTheCurrentCharacterSet)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> before(0);
    ASSERT_TRUE(chart->GetStyle(before, 0));
    CPropertyWriter formatBefore;
    chart->WriteProperties(formatBefore);

    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> face(0);
    face.SetFaceName(u"Verdana");
    // The mask is set after SetFaceName and leaves the face as the only field asked for. Height,
    // character set and colour must then come from the chart's current font, as the checks below
    // compare.
    face.mask = CTextStyle::kMaskFaceName;
    chart->SetStyle(face);

    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> after(0);
    ASSERT_TRUE(chart->GetStyle(after, 0));
    EXPECT_EQ(after.FaceName(), QStringLiteral("Verdana"));
    EXPECT_EQ(after.logFont.lfCharSet, before.logFont.lfCharSet);
    EXPECT_EQ(after.logFont.lfHeight, before.logFont.lfHeight);
    EXPECT_EQ(after.color, before.color);
}

TEST_F(ChartTest, SpanSubChartsAnswersTheFormerFlag)
{
    CChart* chart = MakeChart();
    Watch(chart);
    // The result is the flag before the call, not the new one: true, because the flag starts on;
    // true again when it is switched off; then false when it is switched on.
    EXPECT_TRUE(chart->SetSpanSubCharts(true));
    EXPECT_EQ(chart->Flags(), 0x8002);
    EXPECT_TRUE(chart->SetSpanSubCharts(false));
    EXPECT_EQ(chart->Flags(), 0x8000);
    EXPECT_FALSE(chart->SetSpanSubCharts(true));
    // Three switches have left the log empty, so this flag takes no part in undo.
    EXPECT_TRUE(m_changes.m_log.empty());
    {
        // The scope switches the flag off for its lifetime and puts the former value back at the
        // closing brace, so 0x8000 becomes 0x8002 again.
        ChartSpanScope span(chart, false);
        EXPECT_EQ(chart->Flags(), 0x8000);
    }
    EXPECT_EQ(chart->Flags(), 0x8002);
}

TEST_F(ChartTest, ThePendingFlagIsTakenOnce)
{
    CChart* chart = MakeChart();
    EXPECT_FALSE(chart->TakePendingFlag());
    chart->SetPendingFlag();
    // Taking the flag reads it and clears it in one call, so the second call answers false.
    EXPECT_TRUE(chart->TakePendingFlag());
    EXPECT_FALSE(chart->TakePendingFlag());
}

}  // namespace
}  // namespace qvtest
