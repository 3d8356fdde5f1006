/*
 * Checks that styles read during a measuring pass match those read outside one, and that the
 * layout's position style readers match the position's own getters. The fixture builds one level
 * design with a text field and a picture field, and puts two boxes on it. SFieldPair then sets up
 * the same field in both boxes, so that records read for one can serve the other. A pass runs from
 * OpenMeasureMemo to CloseMeasureMemo; a model change inside it must show in the next read.
 */
#include <gtest/gtest.h>

#include <map>

#include "boxes/BoxContentFakes.h"
#include "boxes/PositionStyleReads.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVLabel.h"
#include "core/CDataFactory.h"
#include "definitions/CDesignItem.h"
#include "entities/CFieldFmt.h"
#include "model/LevelDesignFixture.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CPosLayout.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

constexpr int32_t kTextField = 7;
constexpr int32_t kPictureField = 8;

// Boxes of one level design whose fields read their looks from the formats of their positions.
class StyleReadTest : public LevelDesignTest {
protected:
    // Formats are interned before the items that refer to them, and the two boxes are made only
    // after UseDesign. m_otherFont is put in no item, so a field can show Verdana only after a
    // test writes that font's id into a format.
    StyleReadTest()
    {
        CSetUpScope setUp(*m_project);
        AddFieldDef(kTextField, 0x0101);
        AddFieldDef(kPictureField, 0x0105);
        m_font = Intern<CTextStyle, kPropTextStyle>(kTypeLogFont, u"Arial");
        m_otherFont = Intern<CTextStyle, kPropTextStyle>(kTypeLogFont, u"Verdana");
        m_textFmt = Intern<CTextStyle, kPropTextStyle>(kTypeTextFmt, u"Arial");
        m_shadow = Intern<CShadowStyle, kPropTextShadow>(kTypeShadow, nullptr);
        m_picture = Intern<CQvImageStyle, kPropImageStyle>(kTypePictureFmt, nullptr);
        AddItem(kPropTextStyle, {m_font, m_textFmt});
        AddItem(kPropTextShadow, {m_shadow});
        AddItem(kPropImageStyle, {m_picture, m_picture, m_picture});
        AddItem(kPropPictureShadow, {m_shadow});
        UseDesign();
        m_first = Person(m_root, 10);
        m_second = Person(m_root, 11);
    }
    // Runs after tests that closed the memo themselves or never opened it, so a close with nothing
    // open has to be harmless. It keeps a pass from reaching into the next test if a body ends
    // early.
    ~StyleReadTest() override { CQVLabel::CloseMeasureMemo(); }

    // Null means that the box has no format for the field, or one that is not a CFieldFmt. The
    // local XPtr gives up its reference on return, so the result is good only while the model
    // still holds the format.
    static CFieldFmt* Format(CPosition* box, int32_t fieldId)
    {
        XPtr<XChField> found;
        return box->FindFieldFormat(fieldId, &found) ? dynamic_cast<CFieldFmt*>(found.Get())
                                                     : nullptr;
    }

    // What each style read of a field answers: whether it found a style, and the record.
    struct SLooks {
        // Each record goes in asking for all fields, and its mask afterwards tells which were
        // answered. A picture field, for example, comes back with a text mask of 0.
        CTextStyle text{CTextStyle::kAllFieldsMask};
        CShadowStyle shadow{CShadowStyle::kAllFieldsMask};
        CQvImageStyle image{CQvImageStyle::kAllFieldsMask};
        CShadowStyle pictureShadow{CShadowStyle::kAllFieldsMask};
        // Only the image read has its return value kept; the other three are compared by mask and
        // values.
        bool imageFound = false;
    };
    static SLooks Read(CQVField& field)
    {
        SLooks looks;
        field.GetTextStyle(looks.text);
        field.GetShadowStyle(looks.shadow);
        looks.imageFound = field.GetImageStyle(looks.image);
        field.GetPictureShadowStyle(looks.pictureShadow);
        return looks;
    }
    static void ExpectSame(const SLooks& a, const SLooks& b)
    {
        // Masks are compared apart from IsEqual, so a failure shows whether the set of answered
        // fields differs.
        EXPECT_EQ(a.text.mask, b.text.mask);
        EXPECT_TRUE(a.text.IsEqual(b.text));
        EXPECT_EQ(a.shadow.mask, b.shadow.mask);
        EXPECT_TRUE(a.shadow.IsEqual(b.shadow));
        EXPECT_EQ(a.imageFound, b.imageFound);
        EXPECT_EQ(a.image.mask, b.image.mask);
        EXPECT_TRUE(a.image.IsEqual(b.image));
        EXPECT_EQ(a.pictureShadow.mask, b.pictureShadow.mask);
        EXPECT_TRUE(a.pictureShadow.IsEqual(b.pictureShadow));
    }

    // These references are dropped before the base fixture is torn down, since members of a
    // derived class are destroyed first.
    XPtr<CDataCached> m_font, m_otherFont, m_textFmt, m_shadow, m_picture;
    CPosition* m_first = nullptr;
    CPosition* m_second = nullptr;

private:
    // Members are initialised before the constructor body runs, so real field formats are already
    // being created when the body adds fields and items. Format's cast relies on that.
    CCreatorBindings m_real{{kTypeFieldFmt, &CFieldFmt::Creator}};
};

// The same field of the design in two boxes.
struct SFieldPair {
    SFieldPair(CPosition* firstBox, CPosition* secondBox, int32_t fieldId)
        : item(ItemOf(fieldId)),
          a(Placed(first, firstBox), item.Get(), nullptr),
          b(Placed(second, secondBox), item.Get(), nullptr)
    {
    }
    static XPtr<CFakeItem> ItemOf(int32_t fieldId)
    {
        XPtr<CFakeItem> made(new CFakeItem);
        made->m_fieldId = fieldId;
        return made;
    }
    // Sets the position before the field is constructed on the box, and returns the box's address
    // so that this fits in the initialiser list.
    static CFakeContentBox* Placed(CFakeContentBox& box, CPosition* position)
    {
        box.m_position = position;
        return &box;
    }

    // The order of these members matters: the boxes and the item are built before the fields that
    // are given pointers to them, and destroyed after those fields.
    CFakeContentBox first;
    CFakeContentBox second;
    XPtr<CFakeItem> item;
    CQVField a;
    CQVField b;
};

TEST_F(StyleReadTest, LooksReadInAPassAreTheFormatsOwnForEveryKindOfFieldAndStyle)
{
    for (const int32_t fieldId : {kTextField, kPictureField}) {
        SCOPED_TRACE(fieldId);
        SFieldPair pair(m_first, m_second, fieldId);
        CQVField& a = pair.a;
        CQVField& b = pair.b;
        ASSERT_NE(a.GetFieldDef(), nullptr);

        // Taken before the memo opens, so it is the reference for the three reads inside the pass.
        const SLooks outside = Read(a);
        EXPECT_EQ(outside.text.mask != 0, fieldId == kTextField);
        EXPECT_EQ(outside.imageFound, fieldId == kPictureField);
        CQVLabel::OpenMeasureMemo();
        // The second box's field shares the first's records, and each is read twice.
        ExpectSame(Read(a), outside);
        ExpectSame(Read(b), outside);
        ExpectSame(Read(a), outside);
        // Closed within the loop because the next kind of field needs its first read outside a
        // pass again.
        CQVLabel::CloseMeasureMemo();
    }
}

TEST_F(StyleReadTest, ALookReadInAPassStandsOnlyUntilTheModelChanges)
{
    SFieldPair pair(m_first, m_second, kTextField);
    CQVField& a = pair.a;
    CQVField& b = pair.b;
    auto face = [](CQVField& field) {
        CTextStyle style(CTextStyle::kAllFieldsMask);
        field.GetTextStyle(style);
        return QString::fromUtf16(style.logFont.lfFaceName);
    };

    CQVLabel::OpenMeasureMemo();
    EXPECT_EQ(face(a), QStringLiteral("Arial"));
    EXPECT_EQ(face(b), QStringLiteral("Arial"));
    {
        // The scope ends before the fields are read again, while the memo stays open throughout.
        CDoingScope step(m_project.Get());
        const int32_t id = m_otherFont->GetId();
        Format(m_first, kTextField)->SetProperty(kFieldFmtPropFont, &id, 0);
    }
    // The pass goes on: the changed box reads its new font, the other keeps the design's.
    EXPECT_EQ(face(a), QStringLiteral("Verdana"));
    EXPECT_EQ(face(b), QStringLiteral("Arial"));
    CQVLabel::CloseMeasureMemo();
    // Still Verdana without the memo, so the new font really is in the model.
    EXPECT_EQ(face(a), QStringLiteral("Verdana"));
}

// What the layout's reads of a position's styles answer, against the position's own getters.
template <class T>
void ExpectReadAsGetter(XChPosition* position, uint32_t mask, bool clamped,
                        bool (*read)(XChPosition*, T&, bool), bool (XChPosition::*getter)(T&, bool))
{
    // Two records are needed because a read writes to the mask it was given; reusing one would let
    // the first answer alter the second question.
    T fast(mask);
    T slow(mask);
    const bool fastFound = read(position, fast, clamped);
    EXPECT_EQ(fastFound, (position->*getter)(slow, clamped));
    EXPECT_EQ(fast.mask, slow.mask);
    EXPECT_TRUE(fast.IsEqual(slow));
}

TEST_F(StyleReadTest, PositionStylesReadForTheLayoutAreThePositionsOwn)
{
    {
        CSetUpScope setUp(*m_project);
        XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> frame(CBoxStyle::kMaskFrameStyle);
        frame.frameStyle = CBoxStyle::kFrameSingleSingle;
        m_first->SetStyle(frame);
        XPropAuto<CPropT<CSpacingStyle, kPropBranchSpacing>> spacing(
            CSpacingStyle::kMaskTopSpacing);
        spacing.topSpacing = 0.375;
        m_first->SetStyle(spacing);
        XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> shadow(CShadowStyle::kMaskStyle);
        shadow.style = CShadowStyle::kShadowDrop;
        m_first->SetStyle(shadow);
    }
    // Only m_first was given styles of its own above, so the other two cover positions without
    // them.
    for (CPosition* position : {m_first, m_second, m_root}) {
        for (const bool clamped : {false, true}) {
            SCOPED_TRACE(testing::Message() << position->GetId() << (clamped ? " clamped" : ""));
            ExpectReadAsGetter<CBoxStyle>(position, CBoxStyle::kAllFieldsMask, clamped,
                                          &ReadBoxStyle, &XChPosition::GetBoxStyle);
            // Asks for a single field as well, so that a partial mask is compared and not just the
            // full one.
            ExpectReadAsGetter<CBoxStyle>(position, CBoxStyle::kMaskFrameStyle, clamped,
                                          &ReadBoxStyle, &XChPosition::GetBoxStyle);
            ExpectReadAsGetter<CSpacingStyle>(position, CSpacingStyle::kAllFieldsMask, clamped,
                                              &ReadBranchSpacing, &XChPosition::GetBranchSpacing);
            ExpectReadAsGetter<CBranchLayout>(position, CBranchLayout::kAllFieldsMask, clamped,
                                              &ReadBranchStyle, &XChPosition::GetBranchStyle);
            ExpectReadAsGetter<CPosLayout>(position, CPosLayout::kMaskBoxSize, clamped,
                                           &ReadPositionLayout, &XChPosition::GetPositionLayout);
            ExpectReadAsGetter<CShadowStyle>(position, CShadowStyle::kAllFieldsMask, clamped,
                                             &ReadBoxShadow, &XChPosition::GetBoxShadow);
        }
    }
    // Two empty answers would also be equal, so this makes sure that the frame set above is really
    // found.
    CBoxStyle frame(CBoxStyle::kMaskFrameStyle);
    ASSERT_TRUE(ReadBoxStyle(m_first, frame, false));
    EXPECT_EQ(frame.frameStyle, CBoxStyle::kFrameSingleSingle);
    // Without a position the read answers false and clears the mask, so a caller that looks only
    // at the mask also sees that nothing was found.
    EXPECT_FALSE(ReadBoxStyle(nullptr, frame, false));
    EXPECT_EQ(frame.mask, 0U);
}

}  // namespace
}  // namespace qvtest
