#include <gtest/gtest.h>

#include "PositionFixture.h"
#include "model/CPropCopier.h"
#include "styles/CBranchLayout.h"
#include "styles/CPosLayout.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropSelectorIntersect.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

class PositionCopierTest : public PositionTest {
protected:
    // The per-field formats of a new box for two fields.
    void MakeFormats()
    {
        AddFieldDef(900, 0x0101);
        AddFieldDef(901, 0x0101);
        m_box = Person(m_root, 10);
        ASSERT_NE(m_box, nullptr);
        m_source = Format(m_box, 900);
        m_target = Format(m_box, 901);
        ASSERT_NE(m_source, nullptr);
        ASSERT_NE(m_target, nullptr);
    }
    static CPosFakeFieldFmt* Format(CPosition* box, int32_t id)
    {
        XPtr<XChField> format;
        return box->FindFieldFormat(id, &format) ? dynamic_cast<CPosFakeFieldFmt*>(format.Get())
                                                 : nullptr;
    }
    template <class P>
    static void Give(CPosFakeFieldFmt* format, P& property)
    {
        format->SetStyle(property);
        format->m_applied.clear();
        format->m_kinds.push_back(property.GetPropId());
    }
    uint32_t MaskOf(CPosFakeFieldFmt* format, int kind)
    {
        auto it = format->m_styles.find(kind);
        return it == format->m_styles.end() ? 0 : it->second->GetMask();
    }

    CPosition* m_box = nullptr;
    CPosFakeFieldFmt* m_source = nullptr;
    CPosFakeFieldFmt* m_target = nullptr;
};

TEST_F(PositionCopierTest, BoxBoundFieldsStayBehindAndEmptyPropertiesAreNotApplied)
{
    MakeFormats();
    XPropAuto<CPropT<CBranchLayout, kPropBranchStyle>> branch(CBranchLayout::kAllFieldsMask);
    Give(m_source, branch);
    // Only fields of the box itself: nothing is left to apply.
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskOffset |
                                                              CPosLayout::kMaskNumber);
    Give(m_source, layout);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kAllFieldsMask);
    Give(m_source, text);

    CPropCopier copier(nullptr, nullptr);
    copier.Copy(m_target, m_source, nullptr);
    EXPECT_EQ(m_target->m_applied, (std::vector<int>{kPropBranchStyle, kPropTextStyle}));
    EXPECT_EQ(
        MaskOf(m_target, kPropBranchStyle),
        CBranchLayout::kAllFieldsMask & ~static_cast<uint32_t>(CBranchLayout::kMaskDisplacement));
    EXPECT_EQ(MaskOf(m_target, kPropTextStyle), CTextStyle::kAllFieldsMask);

    // Onto itself the box-bound fields are dropped too.
    m_source->m_applied.clear();
    copier.Copy(m_source, m_source, nullptr);
    EXPECT_EQ(
        MaskOf(m_source, kPropBranchStyle),
        CBranchLayout::kAllFieldsMask & ~static_cast<uint32_t>(CBranchLayout::kMaskDisplacement));
}

TEST_F(PositionCopierTest, ASelectorLimitsTheKindsAndATargetOutsideAProjectGetsNothing)
{
    MakeFormats();
    XPropAuto<CPropT<CBranchLayout, kPropBranchStyle>> branch(CBranchLayout::kAllFieldsMask);
    Give(m_source, branch);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kAllFieldsMask);
    Give(m_source, text);

    const int32_t onlyText[] = {kPropTextStyle};
    XPtr<IXPropSelector> selector = CreateIntersectSelector(1, onlyText);
    CPropCopier copier(selector.Get(), nullptr);
    const int32_t* kinds = nullptr;
    EXPECT_EQ(copier.GetPropIds(&kinds), 1);
    copier.Copy(m_target, m_source, nullptr);
    EXPECT_EQ(m_target->m_applied, std::vector<int>{kPropTextStyle});

    XPtr<CPosFakeFieldFmt> loose(new CPosFakeFieldFmt(nullptr, 1, kTypeFieldFmt));
    CPropCopier plain(nullptr, nullptr);
    plain.Copy(loose.Get(), m_source, nullptr);
    EXPECT_TRUE(loose->m_applied.empty());
    EXPECT_EQ(plain.GetPropIds(&kinds), 0);
}

TEST_F(PositionCopierTest, ATwinTakesTheStylesOfThePrimarysFieldFormats)
{
    AddFieldDef(900, 0x0101);
    CPosition* primary = Person(m_root, 10);
    CPosition* other = Person(m_root, 11);
    CPosFakeFieldFmt* primaryFormat = Format(primary, 900);
    ASSERT_NE(primaryFormat, nullptr);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kMaskHeight);
    text.logFont.lfHeight = -21;
    Give(primaryFormat, text);

    XPtr<CPosition> twin(new CPosition(other, 10));
    twin->SetStoredStateBits(kStateTwin, true);
    m_project->AddObject(twin.Get());
    CPosFakeFieldFmt* twinFormat = Format(twin.Get(), 900);
    ASSERT_NE(twinFormat, nullptr);
    ASSERT_EQ(MaskOf(twinFormat, kPropTextStyle), static_cast<uint32_t>(CTextStyle::kMaskHeight));
    auto* copied = dynamic_cast<CTextStyle*>(twinFormat->m_styles[kPropTextStyle].Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->logFont.lfHeight, -21);
    m_project->RemoveObject(twin.Get());
}

}  // namespace
}  // namespace qvtest
