/*
 * Checks the view's small predicates on boxes, drawings and connector segments, with fakes that
 * report a chosen kind. The predicates are also called with null, which has to give false or a
 * null result instead of a crash.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../boxes/BoxTreeFakes.h"
#include "boxes/CQVBox.h"
#include "entities/XChDrawing.h"
#include "scene/CQVConnectorSegment.h"
#include "view/ViewHelpers.h"

namespace {

using namespace ywx;

TEST(ViewHelpersTest, SelectableBoxesAreOrdinaryHierarchyBoxes)
{
    const struct {
        int32_t kind;
        bool selectable;
    } cases[] = {{kLinkCoBox, false},
                 {kLinkUnnumbered, false},
                 {kLinkAssistant, true},
                 {kLinkSubordinate, true}};
    for (const auto& c : cases) {
        // Declared before the box, which takes its raw pointer, so the position is destroyed after
        // the box.
        ywx::XPtr<qvtest::CTreePosition> position(new qvtest::CTreePosition(c.kind));
        CQVBox box(nullptr, nullptr, position.Get(), 1);
        EXPECT_EQ(IsSelectableBox(&box), c.selectable) << c.kind;
    }
    EXPECT_FALSE(IsSelectableBox(nullptr));
}

TEST(ViewHelpersTest, ABoxWithoutPositionHasNoSubChart)
{
    // The box exists but its position is null, a different case from passing no box.
    CQVBox box(nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(GetBoxSubChart(&box), nullptr);
    EXPECT_EQ(GetBoxSubChart(nullptr), nullptr);
    EXPECT_FALSE(IsSelectableBox(&box));
}

// Reports the drawing type given at construction, so one class stands for both the picture and the
// text box.
class CKindDrawing final : public ywx::CObj, public ywx::XChDrawing {
public:
    explicit CKindDrawing(int32_t kind) : m_kind(kind) {}
    int32_t GetDrawingType() override { return m_kind; }

private:
    int32_t m_kind;
};

TEST(ViewHelpersTest, PicturesAndHiddenConnectors)
{
    ywx::XPtr<CKindDrawing> picture(new CKindDrawing(kDrawingPicture));
    ywx::XPtr<CKindDrawing> text(new CKindDrawing(kDrawingTextBox));
    EXPECT_TRUE(IsObjectKind6(picture.Get()));
    EXPECT_FALSE(IsObjectKind6(text.Get()));
    EXPECT_FALSE(IsObjectKind6(nullptr));
    // A guide segment without a connector has no line to hide.
    CQVConnectorSegment guide(nullptr, CDPoint{0, 0}, CDPoint{1, 1});
    EXPECT_FALSE(IsConnectorHidden(&guide));
    EXPECT_FALSE(IsConnectorHidden(nullptr));
}

}  // namespace
