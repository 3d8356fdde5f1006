/*
 * Exercises CPropCopier, which carries style properties from one field format to another, and
 * checks which fields it drops, which kinds it applies and how it treats references to objects of
 * a different project. Most tests build a box with MakeFormats, load the source through Give, run
 * Copy and then read the target's m_applied list and the masks of its stored styles. MakeFormats
 * must run before m_source or m_target is used. The twin test makes no Copy call of its own and
 * looks only at what the field format lookup delivers.
 */
#include <gtest/gtest.h>

#include "PositionFixture.h"
#include "definitions/FormulaTags.h"
#include "expressions/CExpression.h"
#include "model/CPropCopier.h"
#include "styles/CBranchLayout.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFormulaStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CSplitStyle.h"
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
    // Returns null both when the box has no format for the id and when the format is not the fake
    // type. The XPtr is local, so the caller gets a plain pointer that keeps nothing alive.
    static CPosFakeFieldFmt* Format(CPosition* box, int32_t id)
    {
        XPtr<XChField> format;
        return box->FindFieldFormat(id, &format) ? dynamic_cast<CPosFakeFieldFmt*>(format.Get())
                                                 : nullptr;
    }
    // Stores the property, then empties m_applied so that the setup itself does not count as an
    // applied style. The kind is appended on each call, so a format given one kind twice lists it
    // twice.
    template <class P>
    static void Give(CPosFakeFieldFmt* format, P& property)
    {
        format->SetStyle(property);
        format->m_applied.clear();
        format->m_kinds.push_back(property.GetPropId());
    }
    // A kind without a stored style reads as mask 0. The lookup uses find because operator[] would
    // insert an empty entry.
    uint32_t MaskOf(CPosFakeFieldFmt* format, int kind)
    {
        auto it = format->m_styles.find(kind);
        return it == format->m_styles.end() ? 0 : it->second->GetMask();
    }

    // Null until MakeFormats has run.
    CPosition* m_box = nullptr;
    CPosFakeFieldFmt* m_source = nullptr;
    CPosFakeFieldFmt* m_target = nullptr;
};

TEST_F(PositionCopierTest, BoxBoundFieldsStayBehindAndEmptyPropertiesAreNotApplied)
{
    MakeFormats();
    // With every field set, a bit missing from the target can only have been dropped by the copy.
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
    // Three kinds were given but two arrive: without offset and number the layout has an empty
    // mask, so it is skipped.
    EXPECT_EQ(m_target->m_applied, (std::vector<int>{kPropBranchStyle, kPropTextStyle}));
    EXPECT_EQ(
        MaskOf(m_target, kPropBranchStyle),
        CBranchLayout::kAllFieldsMask & ~static_cast<uint32_t>(CBranchLayout::kMaskDisplacement));
    EXPECT_EQ(MaskOf(m_target, kPropTextStyle), CTextStyle::kAllFieldsMask);

    // Onto itself the box-bound fields are dropped too.
    m_source->m_applied.clear();
    // A merge into the stored style would have kept the displacement bit that Give put there, so
    // this also shows that the self-copy rewrites the style.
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
    // The copier gets a plain pointer; the selector is declared first and therefore outlives it.
    CPropCopier copier(selector.Get(), nullptr);
    const int32_t* kinds = nullptr;
    EXPECT_EQ(copier.GetPropIds(&kinds), 1);
    copier.Copy(m_target, m_source, nullptr);
    EXPECT_EQ(m_target->m_applied, std::vector<int>{kPropTextStyle});

    // This format has no project. The copier below has no selector, so an empty result cannot come
    // from filtering.
    XPtr<CPosFakeFieldFmt> loose(new CPosFakeFieldFmt(nullptr, 1, kTypeFieldFmt));
    CPropCopier plain(nullptr, nullptr);
    plain.Copy(loose.Get(), m_source, nullptr);
    EXPECT_TRUE(loose->m_applied.empty());
    // Zero means that no kinds are listed, not that nothing is copied: the first test copies two
    // kinds with the same constructor arguments.
    EXPECT_EQ(plain.GetPropIds(&kinds), 0);
}

TEST_F(PositionCopierTest, ATwinTakesTheStylesOfThePrimarysFieldFormats)
{
    CSetUpScope setUp(*m_project);
    AddFieldDef(900, 0x0101);
    CPosition* primary = Person(m_root, 10);
    CPosition* other = Person(m_root, 11);
    CPosFakeFieldFmt* primaryFormat = Format(primary, 900);
    ASSERT_NE(primaryFormat, nullptr);
    // Only the height is marked as set, so the test can compare both the exact mask and the value
    // -21.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kMaskHeight);
    text.logFont.lfHeight = -21;
    Give(primaryFormat, text);

    // The twin has the primary's id, 10, but hangs under the other box. Its state bit is set
    // before AddObject, so the project meets this second object 10 already marked as a twin.
    XPtr<CPosition> twin(new CPosition(other, 10));
    twin->SetStoredStateBits(kStateTwin, true);
    m_project->AddObject(twin.Get());
    // No style is given to this format; whatever it holds by the time the lookup returns came from
    // the primary's format.
    CPosFakeFieldFmt* twinFormat = Format(twin.Get(), 900);
    ASSERT_NE(twinFormat, nullptr);
    ASSERT_EQ(MaskOf(twinFormat, kPropTextStyle), static_cast<uint32_t>(CTextStyle::kMaskHeight));
    auto* copied = dynamic_cast<CTextStyle*>(twinFormat->m_styles[kPropTextStyle].Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->logFont.lfHeight, -21);
    m_project->RemoveObject(twin.Get());
}

// Carries expressions by cloning and maps every id to a field of the target project.
class CFakeMapper final : public XCopyMapper {
public:
    // Ignores its arguments. The answer, 900, is a field that MakeFormats defines in the target
    // project.
    int32_t MapId(int32_t, int32_t) override { return m_mappedId; }
    // Returns a new expression whatever the input, and keeps a reference in m_clone so that the
    // test can tell the mapper was asked.
    XPtr<XObj> CloneExpression(XObj*, CDataFactory*) override
    {
        m_clone = XPtr<CExpression>(new CExpression());
        return XPtr<XObj>(m_clone.Root());
    }
    XPtr<ywxl6::ILSBoxLayout> CopyBoxLayout(ywxl6::ILSBoxLayout*, CDataFactory*) override
    {
        return XPtr<ywxl6::ILSBoxLayout>();
    }
    int32_t m_mappedId = 900;
    XPtr<CExpression> m_clone;
};

TEST_F(PositionCopierTest, ReferencesIntoAnotherProjectAreDroppedOrMapped)
{
    MakeFormats();
    XPtr<CProject> other = MakeProject();
    XPtr<CPosFakeFieldFmt> source(new CPosFakeFieldFmt(other.Get(), 5, kTypeFieldFmt));
    // An object of the source project that styles refer to.
    XPtr<CPosFakeFieldFmt> foreign(new CPosFakeFieldFmt(other.Get(), 6, kTypeFieldFmt));

    XPropAuto<CPropT<CExpGroupStyle, kPropExpGroupStyle>> group(CExpGroupStyle::kMaskCriteria |
                                                                CExpGroupStyle::kMaskGroupOptions);
    group.criteria = XPtr<CExpression>(new CExpression());
    Give(source.Get(), group);
    // The format holds its own copy, so releasing the local reference leaves the stored criteria
    // in place.
    group.criteria.ResetObjectPtr();
    XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> split(CSplitStyle::kMaskSplitValue);
    split.splitValue = XVariant::InitObject(static_cast<CDataUnknown*>(foreign.Get()));
    Give(source.Get(), split);
    split.splitValue.Clear();

    CPropCopier dropping(nullptr, nullptr);
    dropping.Copy(m_target, source.Get(), nullptr);
    // The criteria leave, the options stay; a split by an object alone is not applied at all.
    EXPECT_EQ(m_target->m_applied, std::vector<int>{kPropExpGroupStyle});
    EXPECT_EQ(MaskOf(m_target, kPropExpGroupStyle),
              static_cast<uint32_t>(CExpGroupStyle::kMaskGroupOptions));

    m_target->m_applied.clear();
    CFakeMapper mapper;
    CPropCopier mapping(nullptr, &mapper);
    // The same source is copied again, so any difference from the first run is due to the mapper.
    mapping.Copy(m_target, source.Get(), nullptr);
    EXPECT_EQ(m_target->m_applied, (std::vector<int>{kPropExpGroupStyle, kPropSplitStyle}));
    auto* copiedGroup = dynamic_cast<CExpGroupStyle*>(m_target->m_styles[kPropExpGroupStyle].Get());
    ASSERT_NE(copiedGroup, nullptr);
    // The mapper's clone travels (the fake format keeps a copy of what it is given).
    EXPECT_TRUE(mapper.m_clone);
    EXPECT_TRUE(copiedGroup->criteria);
    EXPECT_EQ(copiedGroup->mask, CExpGroupStyle::kMaskCriteria | CExpGroupStyle::kMaskGroupOptions);
    auto* copiedSplit = dynamic_cast<CSplitStyle*>(m_target->m_styles[kPropSplitStyle].Get());
    ASSERT_NE(copiedSplit, nullptr);
    XObj* mapped = copiedSplit->splitValue.GetObject();
    ASSERT_NE(mapped, nullptr);
    // The reference went in as a field format with id 6 and comes out as the definition of field
    // 900.
    EXPECT_EQ(mapped->AsDataObject()->GetTypeCode(), kTypeFieldDef);
    EXPECT_EQ(mapped->AsDataObject()->GetId(), 900);
    // The styles hold object references, so they are emptied while both projects still exist.
    source->m_styles.clear();
    m_target->m_styles.clear();
}

TEST_F(PositionCopierTest, FormulasThatNameNoObjectKeepTheirOperand)
{
    MakeFormats();
    XPtr<CProject> other = MakeProject();
    XPtr<CPosFakeFieldFmt> foreign(new CPosFakeFieldFmt(other.Get(), 6, kTypeFieldFmt));
    // Both cases use the same foreign operand and differ only in the tag. Source and target share
    // a box here, so the operand alone belongs to another project.
    const struct {
        int32_t tag;
        bool kept;
    } cases[] = {
        {MakeFormulaTag('v', 'l', 's'), true},
        {MakeFormulaTag('c', 'n', 't'), false},
    };
    for (const auto& c : cases) {
        // Without this reset the kinds would pile up, and the operation bit kept in the first
        // round could still be on the target in the second.
        m_source->m_styles.clear();
        m_source->m_kinds.clear();
        m_target->m_styles.clear();
        XPropAuto<CPropT<CFormulaStyle, kPropFormulaStyle>> formula(CFormulaStyle::kMaskOperation |
                                                                    CFormulaStyle::kMaskValue1);
        formula.operation = c.tag;
        formula.operand = XPtr<XObj>(static_cast<CDataUnknown*>(foreign.Get()));
        Give(m_source, formula);
        formula.operand.ResetObjectPtr();
        CPropCopier copier(nullptr, nullptr);
        copier.Copy(m_target, m_source, nullptr);
        // For the first tag both bits are expected; for the second only kMaskValue1 remains.
        const uint32_t expected =
            CFormulaStyle::kMaskValue1 | (c.kept ? CFormulaStyle::kMaskOperation : 0U);
        EXPECT_EQ(MaskOf(m_target, kPropFormulaStyle), expected) << c.tag;
    }
    m_source->m_styles.clear();
    m_target->m_styles.clear();
}

}  // namespace
}  // namespace qvtest
