// A project read from an older file: the separators its box content layouts carry become item
// borders once the whole project is read.

#include <gtest/gtest.h>

#include "boxes/L6RootFixture.h"
#include "definitions/XChBoxDesign.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineStyle.h"
#include "styles/Win32Values.h"

namespace qvtest {
namespace {

// A box design as the conversion reads it: its frame colour and its box content layout.
class CFramedDesign final : public CFakeEntity<XChBoxDesign> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetStyle(XProperty& property, uint8_t) override
    {
        if (auto* box = dynamic_cast<XPropT<CBoxStyle>*>(&property)) {
            box->GetRecord().lineColor = m_frame;
            box->GetRecord().mask = CBoxStyle::kMaskLineColor;
            return true;
        }
        if (auto* position = dynamic_cast<XPropT<CL6PosStyle>*>(&property)) {
            position->GetRecord().boxLayout = m_layout;
            position->GetRecord().mask = CL6PosStyle::kMaskBoxLayout;
            return true;
        }
        return false;
    }
    COLORREF m_frame = kNoColor;
    XPtr<ywxl6::ILSBoxLayout> m_layout;
};

class OldFileLayoutTest : public L6RootTest {
protected:
    OldFileLayoutTest()
    {
        m_oldBox = BindCreateFunction(kTypeBoxDesign, &MakeFake<CFramedDesign, kTypeBoxDesign>);
    }
    ~OldFileLayoutTest() override
    {
        m_layouts.clear();
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeBoxDesign, m_oldBox);
    }

    // What a reader of an older file leaves inside its copy bracket of the project: a box
    // design in a blue frame whose layout shows two fields in two rows with a solid separator
    // between them.
    static bool ReadOldFile(OldFileLayoutTest& test)
    {
        CProject& project = *test.m_project;
        project.BeginCopy(&project);
        test.AddField(1);
        test.AddField(2);
        CL6Root* layout = test.LayoutWith(0, 0, 2, 1);
        if (!Place(layout, 1, 0, 0) || !Place(layout, 2, 1, 0)) {
            return false;
        }
        XPropAuto<CPropT<CLineStyle, kPropLineStyle>> solid(0x0F);
        solid.style = kPenSolid;
        solid.color = 0;
        solid.width = 1.0 / 72;
        const int32_t lines[1] = {layout->InternValue(&solid, kTypeLineFmt)};
        layout->ReadProperty(CL6Root::kPropRowSeparators, lines, 1);

        auto* design = dynamic_cast<CFramedDesign*>(Create(project, kTypeBoxDesign, 1));
        if (!design) {
            return false;
        }
        design->m_frame = 0xFF0000;
        design->m_layout = XPtr<ywxl6::ILSBoxLayout>(layout);
        test.m_read = layout;
        project.EndCopy(&project);
        return true;
    }

    CL6Root* m_read = nullptr;

private:
    CreateFunction m_oldBox = nullptr;
};

TEST_F(OldFileLayoutTest, SeparatorsBecomeBordersInTheDesignsFrameColourWhenTheProjectIsRead)
{
    {
        CDoingScope reading(m_project.Get());
        ASSERT_TRUE(ReadOldFile(*this));
    }
    ASSERT_NE(m_read, nullptr);
    EXPECT_EQ(m_read->RowSeparatorCount(), 0u);
    auto border = [&](int32_t row, int32_t side) {
        XPtr<ywxl6::ILSItem> item;
        CellOf(m_read, row, 0)->GetItem(0, &item);
        CBoxStyle got(CBoxStyle::kMaskLineColor | CBoxStyle::kMaskFrameStyle);
        item->GetBorder(side, got);
        return got.frameStyle == CBoxStyle::kFrameSingle ? got.lineColor : kNoColor;
    };
    // Sides: 1 top, 3 bottom. The line between the rows is drawn by both neighbours.
    EXPECT_EQ(border(0, 3), 0xFF0000u);
    EXPECT_EQ(border(1, 1), 0xFF0000u);
    EXPECT_EQ(border(0, 1), kNoColor);
    EXPECT_EQ(border(1, 3), kNoColor);
}

}  // namespace
}  // namespace qvtest
