#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentReadFixture.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "storage/FileResult.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"

namespace {

using namespace qvtest;

class LayoutPosting : public ContentReadTest {
protected:
    // The id of the layout record the box shows; -1 without one.
    static int32_t LayoutIdOf(ywx::CPosition* box)
    {
        ywx::XPropAuto<ywx::CPropT<ywx::CL6PosStyle, ywx::kPropL6PositionStyle>> layout(
            ywx::CL6PosStyle::kMaskBoxLayout);
        if (!box || !box->GetL6PositionStyle(layout, false) || !layout.boxLayout) {
            return -1;
        }
        ywx::CDataUnknown* data = layout.boxLayout->AsDataObject();
        return data ? data->GetId() : -1;
    }

    // The id the project gives the next layout it makes.
    int32_t NextLayoutId()
    {
        ywx::XPtr<ywx::CDataUnknown> made;
        return m_project->CreateObjectOfType(ywx::kTypeL6Root, ywx::kNextFreeId, &made) && made
                   ? made->GetId()
                   : -1;
    }
};

// Boxes that name one layout share one record, whether the layout needs trimming (an empty
// header row, a body row emptied by a field placed twice) or not; every box's copy of its
// layout uses up an id, so the ids of records and of later layouts follow from the posts.
TEST_F(LayoutPosting, BoxesShareLayoutRecordsAndEveryPostUsesUpOneId)
{
    const std::string text = ChartDocument(
        "<fieldDefs><fieldDef id='n' uid='1' type='name'>Name</fieldDef>"
        "<fieldDef id='x' uid='2'>Note</fieldDef><fieldDef id='y' uid='3'>Room</fieldDef>"
        "</fieldDefs>"
        "<layouts defaultInfoRef='plain'><boxLayout id='plain'/>"
        "<boxLayout id='L'><boxLabels><labelRow><labelCell fieldDefRef='n'/>"
        "<labelCell fieldDefRef='x'/></labelRow></boxLabels></boxLayout>"
        "<boxLayout id='gap'><headerLabels><labelRow><labelCell/></labelRow></headerLabels>"
        "<boxLabels><labelRow><labelCell fieldDefRef='y'/></labelRow></boxLabels></boxLayout>"
        "<boxLayout id='moved'><boxLabels><labelRow><labelCell fieldDefRef='n'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='n'/></labelRow></boxLabels></boxLayout>"
        "</layouts>"
        "<hierarchy><company>"
        "<position id='a'><boxView boxLayoutRef='L'/></position>"
        "<position id='b'><boxView boxLayoutRef='plain'/></position>"
        "<position id='c'><boxView boxLayoutRef='L'/></position>"
        "<position id='d'><boxView boxLayoutRef='gap'/></position>"
        "<position id='e'><boxView boxLayoutRef='moved'/></position>"
        "<position id='f'><boxView boxLayoutRef='gap'/></position>"
        "<position id='g'><boxView boxLayoutRef='plain'/></position>"
        "<position id='h'><boxView boxLayoutRef='moved'/></position>"
        "</company></hierarchy>");
    ASSERT_EQ(LoadSections(text), ywx::kFileOk);
    std::vector<int32_t> ids;
    for (ywx::CPosition* box : Root()->Children()) {
        ids.push_back(LayoutIdOf(box));
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{6, 8, 6, 11, 13, 11, 8, 13}));
    EXPECT_EQ(NextLayoutId(), 17);
}

// The same layout is given to many boxes; a value style that shows a field's label changes the
// layout's item midway. Boxes before the change share one record, boxes from it on another that
// shows the label, and every post still uses up its id.
TEST_F(LayoutPosting, ALabelMarkMidwayGivesTheLaterBoxesTheChangedLayout)
{
    const std::string text = ChartDocument(
        "<styles><texts defaultInfoRef='t'><textInfo id='t'/>"
        "<textInfo id='label' showLabel='true'/></texts></styles>"
        "<fieldDefs><fieldDef id='n' uid='1' type='name'>Name</fieldDef>"
        "<fieldDef id='x' uid='2'>Note</fieldDef></fieldDefs>"
        "<layouts defaultInfoRef='plain'><boxLayout id='plain'/>"
        "<boxLayout id='L'><boxLabels><labelRow><labelCell fieldDefRef='n'/>"
        "<labelCell fieldDefRef='x'/></labelRow></boxLabels></boxLayout></layouts>"
        "<people><person id='p'><fieldValues>"
        "<fieldTextValue fieldDefRef='x' valueInfoRef='t'>a</fieldTextValue>"
        "</fieldValues></person>"
        "<person id='q'><fieldValues>"
        "<fieldTextValue fieldDefRef='x' valueInfoRef='label'>b</fieldTextValue>"
        "</fieldValues></person></people>"
        "<hierarchy><company>"
        "<position id='a' personRef='p'><boxView boxLayoutRef='L'/></position>"
        "<position id='b' personRef='p'><boxView boxLayoutRef='L'/></position>"
        "<position id='c' personRef='q'><boxView boxLayoutRef='L'/></position>"
        "<position id='d' personRef='p'><boxView boxLayoutRef='L'/></position>"
        "<position id='e'><boxView boxLayoutRef='L'/></position>"
        "</company></hierarchy>");
    ASSERT_EQ(LoadSections(text), ywx::kFileOk);
    std::vector<int32_t> ids;
    std::vector<bool> labels;
    for (ywx::CPosition* box : Root()->Children()) {
        ids.push_back(LayoutIdOf(box));
        labels.push_back(ShowsLabel(box, 2));
    }
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(labels, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(ids[2], ids[3]);
    EXPECT_EQ(ids[3], ids[4]);
    EXPECT_EQ(NextLayoutId(), 10);
}

}  // namespace
