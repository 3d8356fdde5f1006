/*
 * Checks the label on a box's connecting line, driven purely by label styles given to its
 * connectors. Setting a style with hasLabel 1 puts a drawing on the box, a later one reuses it,
 * and hasLabel 0 removes it. The drawing count of the box and the style read back through several
 * connectors show each state.
 */
#include <gtest/gtest.h>

#include "entities/COnnector.h"
#include "entities/DrawingFixture.h"
#include "styles/CLineLabelStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// Labels on the connecting lines of boxes of a real chart.
class ConnectorLabelTest : public DrawingTest {
protected:
    ConnectorLabelTest()
    {
        m_chart = MakeChart();
        m_box = AddBox(m_root, 40);
        AddDefaultItem(kDrawingLineLabel, kPropDrawingStyle);
    }
    COnnector* Connector(int32_t id)
    {
        // The pointer returned outlives this local reference, so it counts on the box to keep its
        // connectors.
        XPtr<XChConnector> found;
        return m_box->FindConnector(id, &found) ? dynamic_cast<COnnector*>(found.Get()) : nullptr;
    }
    static void Want(COnnector* connector, int32_t hasLabel, const char* text)
    {
        // Both fields are marked, so a removal passes its empty text along too.
        XPropAuto<CPropT<CLineLabelStyle, kPropLineLabelStyle>> style(
            CLineLabelStyle::kMaskHasLabel | CLineLabelStyle::kMaskLabelText);
        style.hasLabel = hasLabel;
        style.labelText = QString::fromUtf8(text);
        connector->SetStyle(style);
    }

    CChart* m_chart = nullptr;
    CPosition* m_box = nullptr;
};

TEST_F(ConnectorLabelTest, TheLabelStyleMakesReadsAndRemovesTheBoxesLabel)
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
    // Asking connector 2 for no label must not take away the one that the line connector made.
    Want(Connector(2), 0, "");
    EXPECT_EQ(m_box->DrawingCount(), 1u);

    Want(line, 0, "");
    EXPECT_EQ(m_box->DrawingCount(), 0u);
    // The read still succeeds without a label and reports hasLabel 0, unlike connector 2, which
    // answers false.
    ASSERT_TRUE(line->GetLineLabelStyle(read));
    EXPECT_EQ(read.hasLabel, 0);
}

}  // namespace
}  // namespace qvtest
