/*
 * Tests a box's connectors: their mode, line value, arrow switches and routing bits, and the line
 * styles they read and write. Connectors 1 to 5 take colour and width from the box above, while 0
 * and 6 use their own box, so most tests use a child under a box and give the two different pens.
 * Edits of properties and styles run inside a CDoingScope; the change log then shows what was
 * recorded, and the update flags show which box was told. The last tests write a connector's
 * properties out and play them into another one.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "entities/COnnector.h"
#include "model/PositionFixture.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// A COLORREF keeps red in its lowest byte, so this is red and the next one green. The two must
// differ, since the colour read back tells which box it came from.
constexpr COLORREF kOwnerColor = 0x0000FF;
constexpr COLORREF kBoxColor = 0x00FF00;
constexpr double kOwnerWidth = 0.05;

// Boxes under the fixture's top box, with their real connectors.
class ConnectorTest : public PositionTest {
protected:
    ConnectorTest()
    {
        m_box = Person(m_root, 10);
        // The child has to sit below m_box: its connectors 1 to 5 get their pen from there.
        m_child = Person(m_box, 11);
        m_project->SetChangeRecorder(&m_changes);
    }
    static COnnector* Connector(CPosition* box, int32_t id)
    {
        // The result is null for an unknown id or another class. It is a plain pointer that
        // outlives this local reference, so the box must keep the connector alive.
        XPtr<XChConnector> found;
        return box->FindConnector(id, &found) ? dynamic_cast<COnnector*>(found.Get()) : nullptr;
    }
    static void SetLineColor(CPosition* box, COLORREF color, double width)
    {
        // Only colour and width are marked, so the box's arrows and other line fields are not part
        // of this write.
        XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(CLineStyle::kMaskColor |
                                                           CLineStyle::kMaskWidth);
        line.color = color;
        line.width = width;
        box->SetStyle(line);
    }
    uint32_t Reported(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }
    // Sets the flags back to zero so that a later Reported shows only what happened since.
    void ClearReports(CDataUnknown* object) { m_project->GetUpdateInfo().SetFlags(object, 0); }

    CPosition* m_box = nullptr;
    CPosition* m_child = nullptr;
};

TEST_F(ConnectorTest, ABoxMakesSevenConnectorsWithTheirDefaults)
{
    for (int32_t id = 0; id < kConnectorCount; ++id) {
        COnnector* connector = Connector(m_child, id);
        ASSERT_NE(connector, nullptr) << id;
        EXPECT_EQ(connector->Flags(), COnnector::kInitialFlags);
        EXPECT_EQ(connector->LineValue(), COnnector::kInitialLineValue);
        XPtr<XChPosition> owner;
        EXPECT_TRUE(connector->GetPosition(owner));
        // The connector belongs to the box it was asked from, even though its pen may come from
        // the box above.
        EXPECT_EQ(owner->GetId(), 11);
    }
    QString name;
    Connector(m_child, 2)->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("--Connector--"));
}

TEST_F(ConnectorTest, ModeTakesTheLowBitsAndZeroMeansTwo)
{
    struct SCase {
        int32_t value;
        uint32_t mode;
    };
    // The value is cut to its two low bits and a resulting 0 is taken as 2: 4 & 3 = 0 gives 2, 7 &
    // 3 = 3 stays 3, and 6 & 3 = 2 stays 2.
    const SCase cases[] = {{0, 2}, {4, 2}, {7, 3}, {1, 1}, {6, 2}, {3, 3}};
    COnnector* connector = Connector(m_child, 3);
    for (const SCase& c : cases) {
        CDoingScope step(m_project.Get());
        connector->SetProperty(kConnectorPropMode, &c.value, 0);
        EXPECT_EQ(connector->Flags() & kConnectorModeMask, c.mode) << c.value;
    }
}

TEST_F(ConnectorTest, ChangesRecordOnceAndReportOnTheBoxThatDrawsTheLine)
{
    COnnector* inner = Connector(m_child, 3);
    COnnector* own = Connector(m_child, 0);
    CDoingScope step(m_project.Get());
    // Reports and log are emptied first, so that whatever the setup left there can't be taken for
    // an effect of the writes below.
    ClearReports(m_box);
    ClearReports(m_child);
    m_changes.m_log.clear();

    // Unchanged values record nothing.
    const int32_t mode = 2;
    inner->SetProperty(kConnectorPropMode, &mode, 0);
    const int32_t value = COnnector::kInitialLineValue;
    inner->SetProperty(kConnectorPropLineValue, &value, 0);
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(Reported(m_box), 0U);

    const int32_t three = 3;
    inner->SetProperty(kConnectorPropMode, &three, 0);
    // Comparing the whole log shows that the change was recorded exactly once; 84 is the id of the
    // mode property and 100 that of the line value.
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change 84"});
    // Connector 3 draws with the pen of the box above, so m_box gets the report and the child that
    // owns the connector does not.
    EXPECT_EQ(Reported(m_box) & kConnectorChangedLine, kConnectorChangedLine);
    EXPECT_EQ(Reported(m_child) & kConnectorChangedLine, 0U);

    m_changes.m_log.clear();
    const int32_t dotted = 0x12002;
    own->SetProperty(kConnectorPropLineValue, &dotted, 0);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change 100"});
    EXPECT_EQ(own->LineValue(), dotted);
    // Connector 0 uses its own box's pen, so this time the child itself is told.
    EXPECT_EQ(Reported(m_child) & kConnectorChangedLine, kConnectorChangedLine);
}

TEST_F(ConnectorTest, ModeBitSwitchesOnlyBetweenTwoAndThree)
{
    COnnector* connector = Connector(m_child, 2);
    connector->SetModeBit(true);
    EXPECT_EQ(connector->Flags() & kConnectorModeMask, 3U);
    EXPECT_EQ(connector->GetModeBit(), 1);
    connector->SetModeBit(false);
    EXPECT_EQ(connector->Flags() & kConnectorModeMask, 2U);

    {
        CDoingScope step(m_project.Get());
        // SetModeBit only moves between 2 and 3, so mode 1 has to come in through the property.
        const int32_t one = 1;
        connector->SetProperty(kConnectorPropMode, &one, 0);
    }
    connector->SetModeBit(false);
    // Mode 1 has its low bit set, yet switching the mode bit off leaves it alone.
    EXPECT_EQ(connector->Flags() & kConnectorModeMask, 1U);

    // The switches return the flags as they were before the call: first just mode 1, then mode 1
    // with the first arrow, which the previous call had added.
    EXPECT_EQ(connector->SetFirstArrowShown(true), 1U);
    EXPECT_EQ(connector->SetSecondArrowShown(true), 1U | kConnectorFirstArrow);
    EXPECT_EQ(connector->GetArrowBits(), static_cast<int32_t>(kConnectorArrowMask));
    connector->SetFirstArrowShown(false);
    EXPECT_EQ(connector->GetArrowBits(), static_cast<int32_t>(kConnectorSecondArrow));
}

TEST_F(ConnectorTest, LineStyleTakesPenFromTheBoxAboveAndArrowsFromItsOwnBox)
{
    {
        CDoingScope step(m_project.Get());
        // Both boxes get a colour and a width, so a pen read from the wrong box would show in
        // either field.
        SetLineColor(m_box, kOwnerColor, kOwnerWidth);
        SetLineColor(m_child, kBoxColor, 0.01);
        XPropAuto<CPropT<CLineStyle, kPropLineStyle>> arrows(CLineStyle::kMaskStartArrow |
                                                             CLineStyle::kMaskEndArrow);
        arrows.startArrow.kind = CArrowFormat::kArrowHead;
        arrows.startArrow.length = 0.1;
        arrows.endArrow.kind = CArrowFormat::kArrowSquare;
        m_child->SetStyle(arrows);
        const int32_t dashed = 0x12001;
        // The dash pattern is the connector's own line value and comes from neither box.
        Connector(m_child, 3)->SetProperty(kConnectorPropLineValue, &dashed, 0);
    }
    // An empty mask names no field, and the read then fills in the whole line style. Compare the
    // last read of this test, which names the colour and gets nothing else marked.
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(0);
    COnnector* inner = Connector(m_child, 3);
    ASSERT_TRUE(inner->GetStyle(line, 0));
    EXPECT_EQ(line.color, kOwnerColor);
    EXPECT_DOUBLE_EQ(line.width, kOwnerWidth);
    EXPECT_EQ(line.style, 0x12001U);
    // The line mode is the connector's mode, still at its starting value 2.
    EXPECT_EQ(line.lineMode, 2);
    EXPECT_EQ(line.GetMask() &
                  (CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskLineMode),
              CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskLineMode);
    // No arrow shown: the arrows are reset and not marked as defined.
    EXPECT_EQ(line.GetMarkedMask(), 0x0DU);
    EXPECT_EQ(line.startArrow.kind, CArrowFormat::kArrowNone);
    EXPECT_EQ(line.endArrow.kind, CArrowFormat::kArrowNone);

    inner->SetFirstArrowShown(true);
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> shown(0);
    ASSERT_TRUE(inner->GetStyle(shown, 0));
    // Showing the first arrow adds the start arrow's bit: 0x0D | 0x10 = 0x1D. The end arrow stays
    // reset although the box has a square one, because its own switch is off.
    EXPECT_EQ(shown.GetMarkedMask(), 0x1DU);
    EXPECT_EQ(shown.startArrow.kind, CArrowFormat::kArrowHead);
    EXPECT_EQ(shown.endArrow.kind, CArrowFormat::kArrowNone);

    // Connectors 0 and 6 take everything from their own box.
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> own(CLineStyle::kMaskColor);
    ASSERT_TRUE(Connector(m_child, 6)->GetStyle(own, 0));
    EXPECT_EQ(own.color, kBoxColor);
    EXPECT_EQ(own.GetMask(), static_cast<uint32_t>(CLineStyle::kMaskColor));
}

TEST_F(ConnectorTest, LineStyleWritesGoWhereTheyAreRead)
{
    COnnector* inner = Connector(m_child, 3);
    {
        CDoingScope step(m_project.Get());
        // One write is split three ways: the style goes to the connector's line value, the line
        // mode to its mode bits, and the colour to the box above.
        XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(
            CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskLineMode);
        line.style = 0x12003;
        line.color = kOwnerColor;
        line.lineMode = 3;
        inner->SetStyle(line);
        // The caller's mask comes back unchanged, so a style object can be used again after the
        // write.
        EXPECT_EQ(line.GetMask(),
                  static_cast<uint32_t>(CLineStyle::kMaskStyle | CLineStyle::kMaskColor |
                                        CLineStyle::kMaskLineMode));
    }
    EXPECT_EQ(inner->LineValue(), 0x12003);
    EXPECT_EQ(inner->Flags() & kConnectorModeMask, 3U);
    CLineStyle owner(0x0F);
    // Reads the box's own record without going through a connector, which proves that the colour
    // was stored on m_box.
    ASSERT_TRUE(m_box->GetRecordStyle(owner, kPropLineStyle, 0));
    EXPECT_EQ(owner.color, kOwnerColor);
}

// A restriction set whose one rule gives every line a pen of its own.
class CPenRule final : public CObj, public XChClamping {
public:
    bool IsEmptyClamping() override { return false; }
    void UpdateDependentItems(XProperty& property, XChPosition* /*position*/,
                              int32_t /*index*/) override
    {
        // Properties of any other kind fail the cast and pass through untouched.
        if (auto* line = dynamic_cast<XPropT<CLineStyle>*>(&property)) {
            line->style = kRulePen;
            // Marks the pen as set and keeps the bits already there, so the other fields asked for
            // are not lost.
            line->mask |= CLineStyle::kMaskStyle;
        }
    }
    // Has to differ from COnnector::kInitialLineValue, or the cases below could not tell whether
    // the rule was applied.
    static constexpr uint32_t kRulePen = 0x12004;
};

TEST_F(ConnectorTest, RestrictionsOverrideTheLineConnectorsOwnFieldsOnly)
{
    XPtr<CPenRule> rule(new CPenRule);
    // The class has two bases; the cast makes sure that the chart gets the XChClamping side.
    m_chart->m_clamping = XPtr<XObj>(static_cast<XChClamping*>(rule.Get()));
    struct SCase {
        int32_t connector;
        uint8_t flag;
        uint32_t chartFlags;
        uint32_t pen;
    };
    // The rule wins only in the first case. Each of the others breaks one condition: the flag
    // argument is 0, the chart has bit 0x2000 set, or the connector is not the line connector.
    const SCase cases[] = {
        {kLineConnectorId, 1, 0, CPenRule::kRulePen},
        {kLineConnectorId, 0, 0, COnnector::kInitialLineValue},
        {kLineConnectorId, 1, 0x2000, COnnector::kInitialLineValue},
        {3, 1, 0, COnnector::kInitialLineValue},
    };
    for (const SCase& c : cases) {
        m_chart->m_flags = c.chartFlags;
        XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(CLineStyle::kMaskStyle);
        ASSERT_TRUE(Connector(m_child, c.connector)->GetStyle(line, c.flag));
        EXPECT_EQ(line.style, c.pen) << c.connector << " " << int(c.flag) << " " << c.chartFlags;
        // The rule changes the value of the pen but adds no field to the ones asked for.
        EXPECT_EQ(line.GetMask(), static_cast<uint32_t>(CLineStyle::kMaskStyle));
    }
    // Takes the rule off the chart again, so the fixture is torn down without it.
    m_chart->m_flags = 0;
    m_chart->m_clamping.ResetObjectPtr();
}

TEST_F(ConnectorTest, TopBoxHasNoSharedLook)
{
    // The top box has no box above it: connectors 1 to 5 have no source.
    COnnector* inner = Connector(m_root, 2);
    ASSERT_NE(inner, nullptr);
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(0);
    EXPECT_FALSE(inner->GetStyle(line, 0));
    EXPECT_EQ(line.GetMask(), 0U);
    XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> shadow(0);
    EXPECT_FALSE(inner->GetStyle(shadow, 0));
    // Connector 0 reads its own box, so it works even at the top.
    EXPECT_TRUE(Connector(m_root, 0)->GetStyle(line, 0));
}

TEST_F(ConnectorTest, KeptLineReadsAnswerAsFreshOnesPerSourceBoxAndAfterChanges)
{
    // A second child of m_box: its connector 3 shares the source box with that of m_child, while
    // its connectors 0 and 6 have a pen of their own. A kept read that mixed up boxes would show
    // the wrong colour.
    CPosition* sibling = Person(m_box, 12);
    {
        CDoingScope step(m_project.Get());
        SetLineColor(m_box, kOwnerColor, kOwnerWidth);
        SetLineColor(m_child, kBoxColor, 0.01);
        SetLineColor(sibling, 0x00FFFF, 0.02);
    }
    // What a read answers without the pass: the connector, the fields asked for.
    const auto read = [](COnnector* connector, uint32_t mask) {
        // Every result field goes into the tuple, with the return value and the final mask, so
        // failed reads are compared as strictly as good ones.
        CLineStyle line(mask);
        const bool found = connector->GetLineStyle(line, 0);
        return std::tuple(found, line.mask, line.color, line.width, line.style);
    };
    const uint32_t pen = CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
    const std::pair<CPosition*, int32_t> cases[] = {
        {m_child, 3}, {sibling, 3}, {m_child, 0}, {sibling, 0},
        {sibling, 6}, {m_child, 2}, {m_root, 2},  {m_root, 0},
    };
    // The masks overlap on purpose: a read kept for one set of fields must not answer wrongly for
    // a smaller or larger set. The style in the last one belongs to the connector, not to the
    // source box.
    const uint32_t masks[] = {pen, CLineStyle::kMaskWidth, pen | CLineStyle::kMaskStyle};
    // The call inside decltype is never run, so the null connector is harmless; only its result
    // type is used.
    std::vector<decltype(read(nullptr, 0))> fresh;
    for (const auto& [box, id] : cases) {
        for (uint32_t mask : masks) {
            // Taken before any pass exists, these 8 * 3 = 24 answers are the reference for the
            // rounds below.
            fresh.push_back(read(Connector(box, id), mask));
        }
    }
    {
        // Reads may be kept for as long as this object lives, so everything to be checked has to
        // stay inside its block.
        const COnnector::CLineReadPass pass;
        // Twice: the first reads fill what the second ones take.
        for (int round = 0; round < 2; ++round) {
            // Starts over in each round, because both rounds walk the cases and masks in the order
            // in which fresh was filled.
            size_t i = 0;
            for (const auto& [box, id] : cases) {
                for (uint32_t mask : masks) {
                    EXPECT_EQ(read(Connector(box, id), mask), fresh[i++])
                        << "box " << box->GetId() << " connector " << id << " mask " << mask;
                }
            }
        }
        // A change of the source box's pen is read at once.
        {
            CDoingScope step(m_project.Get());
            // The pen changes while the pass is still open, so the kept read of m_box must be
            // dropped; a stale one would still give kOwnerColor and 0.05.
            SetLineColor(m_box, kBoxColor, 0.07);
        }
        const auto [found, mask, color, width, style] = read(Connector(sibling, 3), pen);
        EXPECT_TRUE(found);
        EXPECT_EQ(color, kBoxColor);
        EXPECT_DOUBLE_EQ(width, 0.07);
    }
}

TEST_F(ConnectorTest, OtherKindsAndLabelsOnOtherConnectorsAnswerFalse)
{
    XPropAuto<CPropT<CLineLabelStyle, kPropLineLabelStyle>> label(CLineLabelStyle::kAllFieldsMask);
    EXPECT_FALSE(Connector(m_child, 2)->GetStyle(label, 0));
    // A refused read also clears the mask, so a caller that ignores the return value finds no
    // field marked.
    EXPECT_EQ(label.GetMask(), 0U);
    EXPECT_EQ(label.GetMarkedMask(), 0U);

    XPropAuto<CPropT<CLineLabelStyle, kPropLineLabelStyle>> none(0);
    // Connector 1 does handle labels: having none is a valid answer, with both fields marked as
    // defined and hasLabel at 0.
    ASSERT_TRUE(Connector(m_child, 1)->GetStyle(none, 0));
    EXPECT_EQ(none.hasLabel, 0);
    EXPECT_TRUE(none.labelText.isEmpty());
    EXPECT_EQ(none.GetMarkedMask(), 3U);

    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(0);
    EXPECT_FALSE(Connector(m_child, 1)->GetStyle(text, 0));
    EXPECT_EQ(text.GetMask(), 0U);
}

TEST_F(ConnectorTest, RoutingBitsNeedStateBit20)
{
    COnnector* line = Connector(m_child, kLineConnectorId);
    CDoingScope step(m_project.Get());
    // Sets more bits than the routing field holds, so the test also shows that the surplus ones
    // are cut off.
    const uint32_t word = 0xFFFF;
    line->SetProperty(kConnectorPropRoutingBits, &word, 0);
    // Without the state bit on the owning box, the write is dropped silently.
    EXPECT_EQ(line->GetRoutingBits(), 0U);

    // The bit lives in the state word of the box, not in the connector. Reports and log are
    // cleared after setting it, so that only the routing write is counted.
    Set(m_child, kPosPropStateWord, kStateBit20);
    ClearReports(m_child);
    m_changes.m_log.clear();
    line->SetProperty(kConnectorPropRoutingBits, &word, 0);
    EXPECT_EQ(line->GetRoutingBits(), kConnectorRoutingMask);
    // The surplus bits of 0xFFFF must not spill into the mode or the arrow switches, which share
    // this word.
    EXPECT_EQ(line->Flags() & ~kConnectorRoutingMask, COnnector::kInitialFlags);
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change 116"});
    EXPECT_EQ(Reported(m_child) & kConnectorChangedRouting, kConnectorChangedRouting);
}

TEST_F(ConnectorTest, OnlyTheLineConnectorWritesItsRoutingWord)
{
    for (int32_t id = 0; id < kConnectorCount; ++id) {
        CPropertyWriter writer;
        Connector(m_child, id)->WriteProperties(writer);
        // The order counts as well: mode, line value, then the routing word for the line connector
        // alone.
        const std::vector<int32_t> expected = id == kLineConnectorId
                                                  ? std::vector<int32_t>{84, 100, 116}
                                                  : std::vector<int32_t>{84, 100};
        EXPECT_EQ(writer.m_ids, expected) << id;
    }
}

TEST_F(ConnectorTest, WrittenWordsReadBackIntoTheirOwnBits)
{
    COnnector* source = Connector(m_child, kLineConnectorId);
    {
        CDoingScope step(m_project.Get());
        Set(m_child, kPosPropStateWord, kStateBit20);
        const int32_t mode = 3;
        source->SetProperty(kConnectorPropMode, &mode, 0);
        const uint32_t routing = 0x280;
        source->SetProperty(kConnectorPropRoutingBits, &routing, 0);
    }
    // Switched on only at the source, so that the comparison at the end can show that arrows do
    // not travel with the properties.
    source->SetFirstArrowShown(true);

    // Stands in for a file: each property the source writes goes straight into SetProperty of the
    // target.
    class CReplay final : public XAction {
    public:
        explicit CReplay(CDataUnknown* target) : m_target(target) {}
        void OnProperty(int32_t id, const void* value, int32_t extra) override
        {
            m_target->SetProperty(id, value, extra);
        }
        CDataUnknown* m_target;
    };
    CPosition* other = Person(m_box, 12);
    // The target's box needs the state bit before the replay, or its connector would ignore the
    // routing word.
    Set(other, kPosPropStateWord, kStateBit20);
    COnnector* target = Connector(other, kLineConnectorId);
    {
        // The replay runs in a set-up scope, as for reading stored data, and not as a user's step.
        CSetUpScope reading(*m_project);
        CReplay replay(target);
        source->WriteProperties(replay);
    }
    // The arrow switches are not part of the stored properties' effect.
    EXPECT_EQ(target->Flags(), (source->Flags() & ~kConnectorArrowMask));
}

}  // namespace
}  // namespace qvtest
