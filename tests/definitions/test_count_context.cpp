/*
 * Checks the context through which a parsed expression sees one box of a chart: which fields are
 * hidden, their values, and the level variables. SetPosition chooses the box, and SetPerson with
 * null leaves the context without one. The tests then ask the context directly or let an
 * expression ask it through Matches. What the context learns about layouts, records and levels is
 * kept from one box to the next, so several tests lead one context over several boxes and check
 * when that knowledge is used again.
 */
#include <gtest/gtest.h>

#include "definitions/CriteriaFakes.h"
#include "definitions/FieldDefFixture.h"
#include "expressions/CParser.h"
#include "expressions/CPosCountContext.h"
#include "model/PositionLevel.h"

namespace qvtest {
namespace {

using ywxutils::CPosCountContext;

class CountContextTest : public FieldDefTest {
protected:
    CountContextTest()
    {
        m_name = Named(MakeField(kTypeWordGeneral), u"Name");
        m_title = Named(MakeField(kTypeWordGeneral), u"Title");
        m_phone = Named(MakeField(kTypeWordGeneral), u"Phone");
        // The phone field is left out on purpose: it exists in the project, so expressions can
        // name it, but it is not part of the layout.
        m_layout->m_fields = {Root(m_name), Root(m_title)};
    }

    static CFieldDef* Named(CFieldDef* field, const char16_t* name)
    {
        const QString text = QString::fromUtf16(name);
        field->SetProperty(kPropIdName, text.utf16(), static_cast<int32_t>(text.size()));
        return field;
    }
    // Goes through XChFieldDef each time, so that pointers to the same field compare equal
    // wherever the tests use them.
    static XObj* Root(CFieldDef* field) { return static_cast<XChFieldDef*>(field); }

    // The names in brackets are looked up in m_project, so the fields have to be named before this
    // is called. On failure the test reports the parser's message and the result is null.
    XPtr<CExpression> Parse(const QString& text)
    {
        expression::CParser parser(false, nullptr, false, true);
        XPtr<CExpression> parsed = parser.Parse(text, m_project.Get());
        EXPECT_TRUE(parsed) << text.toStdString() << ": " << parser.GetErrorText().toStdString();
        return parsed;
    }

    // False can also mean that the text did not parse; Parse reports that case by its own
    // expectation.
    bool Matches(CPosCountContext& context, const QString& text)
    {
        XPtr<CExpression> expression = Parse(text);
        return expression && expression->Matches(&context);
    }

    CFieldDef* m_name = nullptr;
    CFieldDef* m_title = nullptr;
    CFieldDef* m_phone = nullptr;
    XPtr<CListLayout> m_layout{new CListLayout};
};

TEST_F(CountContextTest, FieldsOutsideTheBoxLayoutAreHiddenButNoneForAPerson)
{
    XPtr<CTreeBox> box(new CTreeBox(4));
    box->m_layout = XPtr<ywxl6::ILSBoxLayout>(m_layout.Get());
    XPtr<CPosCountContext> context(new CPosCountContext(m_project.Get(), false));
    context->SetPosition(box.Get(), nullptr);
    EXPECT_TRUE(Matches(*context, QStringLiteral("[Phone] IS HIDDEN")));
    EXPECT_FALSE(Matches(*context, QStringLiteral("[Name] IS HIDDEN")));

    // Without a box there is no layout to leave a field out, so even the phone field is not
    // hidden.
    context->SetPerson(nullptr);
    EXPECT_FALSE(context->IsFieldHidden(Root(m_phone)));
    // Back to a box with the layout seen before the person: the list is filled again.
    const int reads = m_layout->m_reads;
    context->SetPosition(box.Get(), nullptr);
    // Exactly one more read: the change to a person dropped the list, although the layout is the
    // same as before.
    EXPECT_EQ(m_layout->m_reads, reads + 1);
    EXPECT_TRUE(context->IsFieldHidden(Root(m_phone)));
    // Another box of the same layout reuses the list.
    XPtr<CTreeBox> other(new CTreeBox(4));
    other->m_layout = box->m_layout;
    context->SetPosition(other.Get(), nullptr);
    // The count stays the same, because the list belongs to the layout and not to the box.
    EXPECT_EQ(m_layout->m_reads, reads + 1);
}

TEST_F(CountContextTest, ValuesEmptinessAndExclusion)
{
    XPtr<CTreeBox> box(new CTreeBox(4));
    box->SetValue(m_name->GetId(), kValueKindText, XVariant::InitString(QStringLiteral("Ann")));
    box->SetValue(m_title->GetId(), kValueKindText, XVariant::InitString(QStringLiteral("")));
    box->m_layoutFlags = 0x2000;
    XPtr<CPosCountContext> context(new CPosCountContext(m_project.Get(), false));
    context->SetPosition(box.Get(), nullptr);
    XVariant value;
    EXPECT_TRUE(context->GetFieldValue(Root(m_name), value, 0));
    EXPECT_EQ(value.Text(), QStringLiteral("Ann"));
    EXPECT_FALSE(context->GetFieldValue(Root(m_phone), value, 0));
    EXPECT_FALSE(context->IsFieldEmpty(Root(m_name)));
    // An empty text that is stored counts as empty, just like the phone field, for which the box
    // holds no value at all.
    EXPECT_TRUE(context->IsFieldEmpty(Root(m_title)));
    EXPECT_TRUE(context->IsFieldEmpty(Root(m_phone)));
    EXPECT_TRUE(context->IsCountExcluded());
    EXPECT_TRUE(Matches(*context, QStringLiteral("[Name] = \"Ann\"")));
    context->SetPerson(nullptr);
    EXPECT_FALSE(context->IsCountExcluded());
    // The name had a value a moment ago; once the box is gone, nothing of it may be left over.
    EXPECT_FALSE(context->GetFieldValue(Root(m_name), value, 0));
}

TEST_F(CountContextTest, AnyFieldLeavesOutRestrictedAndOptionallyFormulaFields)
{
    const uint32_t restricted = kTypeWordGeneral | kTypeWordRestrictionBit;
    m_phone->SetProperty(kFieldPropTypeWord, &restricted, 0);
    const int16_t formula = kFieldDefKindFormula;
    m_title->SetProperty(kFieldPropKind, &formula, 0);
    // Builds a new context for each call, since the choice to leave out formula fields is made in
    // the constructor.
    auto listed = [&](bool noFormulas) {
        XPtr<CPosCountContext> context(new CPosCountContext(m_project.Get(), noFormulas));
        XPtr<XIterator> fields;
        EXPECT_TRUE(context->GetAnyFieldFields(fields));
        std::vector<XObj*> out;
        XPtr<XObj> next;
        while (fields->Next(next)) {
            out.push_back(next.Get());
            // Empties the holder before the next round; the raw pointers stay usable because the
            // project keeps the fields.
            next.ResetObjectPtr();
        }
        return out;
    };
    // The restricted phone field is missing from both lists, and the title, now a formula, from
    // the second one alone.
    EXPECT_EQ(listed(false), (std::vector<XObj*>{Root(m_name), Root(m_title)}));
    EXPECT_EQ(listed(true), (std::vector<XObj*>{Root(m_name)}));
    // The field's restriction set goes again before the project does.
    const uint32_t plain = kTypeWordGeneral;
    m_phone->SetProperty(kFieldPropTypeWord, &plain, 0);
}

TEST_F(CountContextTest, AbsoluteLevelIsTheRecordDepthAndWalksEachRecordOnce)
{
    XPtr<CChainRecord> top(new CChainRecord(nullptr));
    XPtr<CChainRecord> middle(new CChainRecord(top.Get()));
    XPtr<CChainRecord> low(new CChainRecord(middle.Get()));
    XPtr<CTreeBox> a(new CTreeBox(4));
    XPtr<CTreeBox> b(new CTreeBox(4));
    a->m_record = low;
    b->m_record = middle;
    XPtr<CPosCountContext> context(new CPosCountContext(m_project.Get(), false));
    XVariant value;
    context->SetPosition(a.Get(), nullptr);
    ASSERT_TRUE(context->GetVariable(QStringLiteral("abslevel"), value));
    // The depth counts the record itself: low, middle, top makes 3, and starting from middle makes
    // 2.
    EXPECT_EQ(value.GetDouble(), 3.0);
    context->SetPosition(b.Get(), nullptr);
    ASSERT_TRUE(context->GetVariable(QStringLiteral("AbsLevel"), value));
    EXPECT_EQ(value.GetDouble(), 2.0);
    // Three steps in all, one per record. Without stored depths the second box would walk middle
    // and top again and the sum would be 5.
    EXPECT_EQ(middle->m_ups + top->m_ups + low->m_ups, 3);
    // Upper and lower case do not matter in the names, but LEVEL is not a name this context knows,
    // so it gives no value.
    EXPECT_FALSE(context->GetVariable(QStringLiteral("LEVEL"), value));
    XPtr<CTreeBox> noRecord(new CTreeBox(4));
    context->SetPosition(noRecord.Get(), nullptr);
    EXPECT_FALSE(context->GetVariable(QStringLiteral("ABSLEVEL"), value));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// RELLEVEL is the box's level in its chart, the same as the chart's own level routine gives,
// also when an earlier box of the batch has already been counted and a group sits between.
TEST_F(CountContextTest, RelativeLevelFollowsThePositionLevelThroughGroups)
{
    XPtr<CTreeBox> top(new CTreeBox(4));
    XPtr<CTreeBox> group(new CTreeBox(6));
    XPtr<CTreeBox> child(new CTreeBox(4));
    XPtr<CTreeBox> grandchild(new CTreeBox(4));
    group->m_parent = top.Get();
    child->m_parent = group.Get();
    grandchild->m_parent = child.Get();
    XPtr<CPosCountContext> context(new CPosCountContext(m_project.Get(), false));
    // Shares one context between the calls, so a level stored for one box could spoil the next if
    // it were wrong.
    const auto relLevel = [&](CTreeBox* box) {
        context->SetPosition(box, nullptr);
        XVariant value;
        EXPECT_TRUE(context->GetVariable(QStringLiteral("RelLevel"), value));
        return value.GetDouble();
    };
    // The child comes before the grandchild, so the second level can build on the first, and top
    // and group follow when levels below them are already known.
    for (CTreeBox* box : {child.Get(), grandchild.Get(), top.Get(), group.Get()}) {
        EXPECT_EQ(relLevel(box), ywx::GetPositionLevel(box)) << box->GetKind();
    }
    // The group between top and child adds no level: top is 1, child 2, grandchild 3. The group
    // itself reports -1.
    EXPECT_EQ(relLevel(grandchild.Get()), 3.0);
    EXPECT_EQ(relLevel(group.Get()), -1.0);
}

}  // namespace
}  // namespace qvtest
