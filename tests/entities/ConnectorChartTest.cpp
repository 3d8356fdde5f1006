#include <gtest/gtest.h>

#include "entities/COnnector.h"
#include "entities/DrawingFixture.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// The connectors of boxes of a real chart: labels, undo and older files.
class ConnectorChartTest : public DrawingTest {
protected:
    ConnectorChartTest()
    {
        m_chart = MakeChart();
        m_box = AddBox(m_root, 40);
        AddDefaultItem(kDrawingLineLabel, kPropDrawingStyle);
    }
    COnnector* Connector(int32_t id)
    {
        XPtr<XChConnector> found;
        return m_box->FindConnector(id, &found) ? dynamic_cast<COnnector*>(found.Get()) : nullptr;
    }
    void Want(COnnector* connector, int32_t hasLabel, const char* text)
    {
        CDoingScope step(m_project.Get());
        XPropAuto<CPropT<CLineLabelStyle, kPropLineLabelStyle>> style(
            CLineLabelStyle::kMaskHasLabel | CLineLabelStyle::kMaskLabelText);
        style.hasLabel = hasLabel;
        style.labelText = QString::fromUtf8(text);
        connector->SetStyle(style);
    }

    CChart* m_chart = nullptr;
    CPosition* m_box = nullptr;
};

TEST_F(ConnectorChartTest, TheLabelStyleMakesReadsAndRemovesTheBoxesLabel)
{
    COnnector* line = Connector(kLineConnectorId);
    ASSERT_NE(line, nullptr);
    Want(line, 1, "Reports to");
    ASSERT_EQ(m_box->DrawingCount(), 1u);
    auto* label = dynamic_cast<CDrawing*>(m_box->FirstDrawing());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetDrawingType(), kDrawingLineLabel);

    CLineLabelStyle read(CLineLabelStyle::kAllFieldsMask);
    ASSERT_TRUE(line->GetLineLabelStyle(read));
    EXPECT_EQ(read.hasLabel, 1);
    EXPECT_TRUE(read.labelText.contains("Reports to"));
    // Connector 4 shows the same label; connector 2 carries none.
    ASSERT_TRUE(Connector(4)->GetLineLabelStyle(read));
    EXPECT_EQ(read.hasLabel, 1);
    EXPECT_FALSE(Connector(2)->GetLineLabelStyle(read));

    // A second wish for a label reuses it.
    Want(line, 1, "Dotted");
    EXPECT_EQ(m_box->DrawingCount(), 1u);
    Want(Connector(2), 0, "");
    EXPECT_EQ(m_box->DrawingCount(), 1u);

    Want(line, 0, "");
    EXPECT_EQ(m_box->DrawingCount(), 0u);
    ASSERT_TRUE(line->GetLineLabelStyle(read));
    EXPECT_EQ(read.hasLabel, 0);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST_F(ConnectorChartTest, UndoPutsModeAndLineValueBack)
{
    COnnector* inner = Connector(3);
    ASSERT_NE(inner, nullptr);
    {
        CDoingScope step(m_project.Get());
        const int32_t mode = 3;
        inner->SetProperty(kConnectorPropMode, &mode, 0);
        const int32_t value = 0x12003;
        inner->SetProperty(kConnectorPropLineValue, &value, 0);
    }
    inner->SetFirstArrowShown(true);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(inner->Flags() & kConnectorModeMask, 2U);
    EXPECT_EQ(inner->LineValue(), COnnector::kInitialLineValue);
    // The arrow switch is no recorded change and stays.
    EXPECT_EQ(inner->GetArrowBits(), static_cast<int32_t>(kConnectorFirstArrow));
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(inner->Flags() & kConnectorModeMask, 3U);
    EXPECT_EQ(inner->LineValue(), 0x12003);
}

TEST_F(ConnectorChartTest, OlderFilesGiveLineRecordsThroughTheConnectors)
{
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> pen(0x0F);
    pen.style = 0x12001;
    pen.color = 0x0000FF;
    pen.width = 0.02;
    const int32_t lineId = m_project->InternValue(&pen, kTypeLineFmt)->GetId();
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> arrow(CLineStyle::kMaskStartArrow);
    arrow.startArrow.kind = CArrowFormat::kArrowHead;
    arrow.startArrow.length = 0.1;
    const int32_t arrowId = m_project->InternValue(&arrow, kTypeArrowFmt)->GetId();

    struct SCase {
        int32_t connector;
        int32_t propertyId;
        int32_t recordId;
    };
    // In the order a file gives them: connector 0's line before the arrows.
    const SCase cases[] = {
        {0, 42, lineId},   // the box's own line, arrows and all
        {0, 58, arrowId},  // the box's start arrow
        {1, 74, arrowId},  // the box's end arrow
        {2, 42, lineId},   // mode and line value of connector 2
        {3, 58, arrowId},  // not connector 0: nothing
        {2, 42, 999999},   // no such record: nothing
    };
    {
        CDataFactory::CQuietScope reading(*m_project);
        for (const SCase& c : cases) {
            Connector(c.connector)->SetProperty(c.propertyId, &c.recordId, 0);
        }
    }
    CLineStyle line(CLineStyle::kAllFieldsMask & ~static_cast<uint32_t>(CLineStyle::kMaskLineMode));
    ASSERT_TRUE(m_box->GetRecordStyle(line, kPropLineStyle, 0));
    EXPECT_EQ(line.color, 0x0000FFU);
    EXPECT_EQ(line.startArrow.kind, CArrowFormat::kArrowHead);
    EXPECT_EQ(line.endArrow.kind, CArrowFormat::kArrowHead);
    EXPECT_EQ(Connector(2)->LineValue(), 0x12001);

    // While a user edits, the older properties change nothing.
    CDoingScope step(m_project.Get());
    const int32_t none = 0;
    Connector(0)->SetProperty(58, &none, 0);
    ASSERT_TRUE(m_box->GetRecordStyle(line, kPropLineStyle, 0));
    EXPECT_EQ(line.startArrow.kind, CArrowFormat::kArrowHead);
}

}  // namespace
}  // namespace qvtest
