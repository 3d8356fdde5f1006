/*
 * Tests how the rows of an advanced search turn into an expression tree. A test sets a row's
 * operation, field, condition or contents and looks at the effect straight away: on the properties
 * of this and other rows, or in the tree held by the settings' Expression property, which follows
 * the rows and the options. Root fetches the top node of that tree, and casts to the node classes
 * then show its shape. Fields are fakes that carry little more than an id and a type word.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <memory>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprNodes.h"
#include "find/AdvFindExpression.h"
#include "find/CriteriaMaker.h"
#include "find/FindSettings.h"
#include "platform/locale/LocaleNumbers.h"

namespace {

using namespace nsFind;

// A field definition of a given type word; its name is never asked for here.
class CAdvFakeField final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CAdvFakeField(int32_t id, uint32_t typeWord) : m_id(id), m_typeWord(typeWord) {}
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return ywx::kFieldDefKindPerson; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

private:
    int32_t m_id;
    uint32_t m_typeWord;
};

// Type words: group in the high byte, base type in the low one.
constexpr uint32_t kAdvTextGroup5 = 0x0501;
constexpr uint32_t kAdvNumberGroup9 = 0x0904;
constexpr uint32_t kAdvPictureGroup12 = 0x0C05;
// Group 8 with base type 6, which GetBaseType gets by masking with 0xFF.
constexpr uint32_t kAdvDateField = 0x0806;

ywx::XPtr<CAdvFakeField> MakeAdvField(uint32_t typeWord)
{
    // Shared by all tests of the run, so ids start at 101 and are not repeated.
    static int32_t next = 100;
    return ywx::XPtr<CAdvFakeField>(new CAdvFakeField(++next, typeWord));
}

class AdvancedRowsTest : public ::testing::Test {
protected:
    CAdvFindExpression& Row(int i) { return *m_settings->GetRow(i); }
    // The root node of the current expression.
    expression::IExprNode* Root()
    {
        const ywx::XPtr<ywx::CExpression>& expression = m_settings->Expression.Get();
        if (!expression) {
            return nullptr;
        }
        expression::XExprPtr root;
        expression->GetRoot(root);
        // Keeps the tree alive after root ends with this call. The next call replaces m_keep, so
        // pointers from an earlier call should not be used after it.
        m_keep = root;
        return root.Get();
    }

    std::shared_ptr<CommonSettings> m_common = std::make_shared<CommonSettings>();
    std::shared_ptr<FindInfoSettings> m_settings = std::make_shared<FindInfoSettings>(m_common);
    expression::XExprPtr m_keep;
};

TEST_F(AdvancedRowsTest, NewRowsAndTheOperatorCascade)
{
    // The starting state: row 0 counts as the first row, row 1 can be joined, and the rows below
    // wait until the one above them has an operator.
    const EAdvOperation operations[] = {kOperationFirstRow, kOperationBlank, kOperationBlank,
                                        kOperationBlank};
    const bool enabled[] = {true, true, false, false};
    for (int i = 0; i < FindInfoSettings::kRowCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(i).Enabled.Get(), enabled[i]);
        EXPECT_EQ(Row(i).Operation.Get(), operations[i]);
        EXPECT_EQ(Row(i).Field.Get(), nullptr);
        EXPECT_EQ(Row(i).Condition.Get(), kConditionContains);
        EXPECT_TRUE(Row(i).Contents.Get().isEmpty());
    }

    Row(1).Operation.Set(kOperationAnd);
    EXPECT_TRUE(Row(2).Enabled.Get());
    // An operator enables the next row and no further: row 3 waits for one in row 2.
    EXPECT_FALSE(Row(3).Enabled.Get());
    Row(2).Operation.Set(kOperationOr);
    EXPECT_TRUE(Row(3).Enabled.Get());
    Row(3).Operation.Set(kOperationAnd);

    // Blanking row 1 blanks and disables everything below it.
    Row(1).Operation.Set(kOperationBlank);
    EXPECT_FALSE(Row(2).Enabled.Get());
    EXPECT_EQ(Row(2).Operation.Get(), kOperationBlank);
    EXPECT_FALSE(Row(3).Enabled.Get());
    EXPECT_EQ(Row(3).Operation.Get(), kOperationBlank);
    // Row 1 stays open, since its own operator does not decide whether it is enabled.
    EXPECT_TRUE(Row(1).Enabled.Get());
}

TEST_F(AdvancedRowsTest, TheFieldDecidesTheOfferedConditions)
{
    const ywx::XPtr<CAdvFakeField> picture = MakeAdvField(kAdvPictureGroup12);
    const ywx::XPtr<CAdvFakeField> number = MakeAdvField(kAdvNumberGroup9);
    const ywx::XPtr<CAdvFakeField> text = MakeAdvField(kAdvTextGroup5);
    // before is set ahead of the field, so that changing the field has to decide whether the
    // condition may stay; offered is the length of the new list.
    struct SCase {
        CAdvFakeField* field;
        ECondition before;
        int offered;
        ECondition after;
    };
    // Greater is not kept for a picture and gives way to Empty; a text field replaces it with
    // Contains, but keeps NotEmpty.
    const SCase cases[] = {
        {picture.Get(), kConditionGreater, 5, kConditionEmpty},
        {nullptr, kConditionEmpty, 12, kConditionEmpty},
        {number.Get(), kConditionContains, 12, kConditionContains},
        {text.Get(), kConditionGreater, 6, kConditionContains},
        {text.Get(), kConditionNotEmpty, 6, kConditionNotEmpty},
    };
    // The cases share one row, so a case starts with the field the previous one left; their order
    // matters.
    CAdvFindExpression& row = Row(1);
    for (const SCase& c : cases) {
        row.Condition.Set(c.before);
        row.Field.Set(c.field);
        const ECondition* table = nullptr;
        ASSERT_TRUE(row.ConditionList.Get());
        EXPECT_EQ(row.ConditionList.Get()->GetConditions(&table), c.offered) << c.before;
        EXPECT_EQ(row.Condition.Get(), c.after) << c.before;
    }
    QString text0;
    row.ConditionList.Get()->GetConditionText(kConditionExcludedFromCalculation, text0);
    EXPECT_EQ(text0, QStringLiteral("excluded from calculation"));

    // Taking the list away changes nothing else.
    row.ConditionList.Set(nullptr);
    EXPECT_EQ(row.Condition.Get(), kConditionNotEmpty);
    EXPECT_EQ(row.Field.Get(), text.Get());
}

TEST_F(AdvancedRowsTest, ANewFieldListDropsAFieldItNoLongerHolds)
{
    const ywx::XPtr<CAdvFakeField> field = MakeAdvField(kAdvTextGroup5);
    Row(0).Field.Set(field.Get());
    // Lists of the project that still holds the field keep it; an empty one drops it.
    m_settings->FieldDefs.Set(std::make_shared<CProviderFieldDefs>(nullptr));
    EXPECT_EQ(Row(0).Field.Get(), nullptr);
    m_settings->FieldDefs.Set(nullptr);
    Row(0).Field.Set(field.Get());
    // With no list at all there is nothing to check the field against, so it stays.
    EXPECT_EQ(Row(0).Field.Get(), field.Get());
}

TEST_F(AdvancedRowsTest, RowsAreJoinedFromTheTopDown)
{
    Row(0).Contents.Set(QStringLiteral("a"));
    Row(1).Operation.Set(kOperationOr);
    Row(1).Contents.Set(QStringLiteral("b"));
    Row(2).Operation.Set(kOperationAnd);
    Row(2).Contents.Set(QStringLiteral("c"));
    // Row 3 is filled but blank: left out.
    Row(3).Contents.Set(QStringLiteral("d"));

    auto* top = dynamic_cast<expression::CExprLogNode*>(Root());
    ASSERT_NE(top, nullptr);
    // The tree is (a OR b) AND c. If AND were to bind tighter, the top would be an OR over a and
    // (b AND c).
    EXPECT_TRUE(top->IsAnd());
    auto* left = dynamic_cast<expression::CExprLogNode*>(top->Left().Get());
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(left->IsAnd());
    // Digs out the text a comparison compares with. Any other node gives the empty text, so a
    // wrong tree fails the checks below instead of crashing.
    auto constantOf = [](expression::IExprNode* node) {
        auto* comparison = dynamic_cast<expression::CExprBinaryNode*>(node);
        auto* constant = comparison != nullptr
                             ? dynamic_cast<expression::CExprConstNode*>(comparison->Right().Get())
                             : nullptr;
        QString text;
        if (constant != nullptr) {
            constant->GetValue().GetString(text);
        }
        return text;
    };
    EXPECT_EQ(constantOf(left->Left().Get()), QStringLiteral("a"));
    EXPECT_EQ(constantOf(left->Right().Get()), QStringLiteral("b"));
    EXPECT_EQ(constantOf(top->Right().Get()), QStringLiteral("c"));

    // Blanking row 1 keeps only row 0, whatever the rows below hold.
    Row(1).Operation.Set(kOperationBlank);
    // A single row needs no joining node, so the root is the comparison itself.
    EXPECT_NE(dynamic_cast<expression::CExprBinaryNode*>(Root()), nullptr);
}

TEST_F(AdvancedRowsTest, ConditionsBecomeOperatorsAndTests)
{
    const ECondition conditions[] = {
        kConditionContains, kConditionEqual,          kConditionNotEqual,   kConditionGreater,
        kConditionLess,     kConditionGreaterOrEqual, kConditionLessOrEqual};
    // Paired with conditions by position: Contains must give 8, Equal 0 and Greater 5. Plain
    // numbers here catch a change in the code values.
    const int32_t operators[] = {8, 0, 1, 5, 3, 4, 2};
    for (size_t i = 0; i < std::size(conditions); ++i) {
        Row(0).Condition.Set(conditions[i]);
        auto* comparison = dynamic_cast<expression::CExprBinaryNode*>(Root());
        ASSERT_NE(comparison, nullptr) << i;
        EXPECT_EQ(comparison->GetCode(), operators[i]) << i;
        EXPECT_NE(dynamic_cast<expression::CExprAnyFieldNode*>(comparison->Left().Get()), nullptr);
    }

    // "is empty" over any field asks whether some field is the empty text.
    Row(0).Condition.Set(kConditionEmpty);
    auto* empty = dynamic_cast<expression::CExprBinaryNode*>(Root());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCode(), expression::kOpEqual);
    EXPECT_NE(dynamic_cast<expression::CExprAnyFieldNode*>(empty->Left().Get()), nullptr);
    auto* constant = dynamic_cast<expression::CExprConstNode*>(empty->Right().Get());
    ASSERT_NE(constant, nullptr);
    // The kind is checked as well, because an empty variant could also read as an empty text.
    EXPECT_EQ(constant->GetValue().Kind(), ywx::kVarText);
    // Starts filled, so the check fails if GetString leaves it untouched.
    QString emptyText = QStringLiteral("?");
    constant->GetValue().GetString(emptyText);
    EXPECT_TRUE(emptyText.isEmpty());

    // With a field, the tests are nodes of their own.
    const ywx::XPtr<CAdvFakeField> field = MakeAdvField(kAdvNumberGroup9);
    Row(0).Field.Set(field.Get());
    Row(0).Condition.Set(kConditionEmpty);
    auto* test = dynamic_cast<expression::CExprIsHiddenNode*>(Root());
    ASSERT_NE(test, nullptr);
    // The node class carries a test code, so the class alone does not show that this is the test
    // for empty.
    EXPECT_EQ(test->GetTest(), expression::kIsEmpty);
    Row(0).Condition.Set(kConditionExcludedFromCounts);
    EXPECT_NE(dynamic_cast<expression::CExprIsCountExcludedNode*>(Root()), nullptr);
}

TEST_F(AdvancedRowsTest, ContentsAreReadAsTheFieldsKind)
{
    auto constant = [this]() -> ywx::XVariant {
        auto* comparison = dynamic_cast<expression::CExprBinaryNode*>(Root());
        auto* node = comparison != nullptr
                         ? dynamic_cast<expression::CExprConstNode*>(comparison->Right().Get())
                         : nullptr;
        // The question mark is a text value, a kind not expected below, so a missing constant
        // cannot pass for a right one.
        return node != nullptr ? node->GetValue() : ywx::XVariant::InitString(QStringLiteral("?"));
    };
    const ywx::XPtr<CAdvFakeField> amount = MakeAdvField(kAdvNumberGroup9);
    Row(0).Field.Set(amount.Get());
    Row(0).Condition.Set(kConditionGreater);
    Row(0).Contents.Set(QStringLiteral("many"));
    // A text that is no number leaves an empty value; the comparison itself stays in the tree.
    EXPECT_EQ(constant().Kind(), ywx::kVarEmpty);
    Row(0).Contents.Set(QStringLiteral("12"));
    EXPECT_EQ(constant().Kind(), ywx::kVarNumber);
    EXPECT_DOUBLE_EQ(constant().GetDouble(), 12.0);

    const ywx::XPtr<CAdvFakeField> date = MakeAdvField(kAdvDateField);
    Row(0).Field.Set(date.Get());
    Row(0).Condition.Set(kConditionEqual);
    Row(0).Contents.Set(QStringLiteral("1.2.2024"));
    double expected = 0;
    // The expected value is worked out with the default locale, so the test does not fix whether
    // day or month comes first. The dots in the row's text must read like the slashes here.
    ASSERT_EQ(qvplatform::VarDateFromStr(QStringLiteral("1/2/2024"), QLocale(), true, expected),
              qvplatform::kConversionOk);
    EXPECT_EQ(constant().Kind(), ywx::kVarDate);
    EXPECT_DOUBLE_EQ(constant().GetDouble(), expected);
}

TEST_F(AdvancedRowsTest, TheOptionsAloneRebuildTheExpression)
{
    // Holding the old expression keeps its address taken, so the later comparison of pointers
    // really shows a new object.
    const ywx::XPtr<ywx::CExpression> before = m_settings->Expression.Get();
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->GetMatchCase());
    m_common->MatchCase.Set(1);
    const ywx::XPtr<ywx::CExpression> after = m_settings->Expression.Get();
    ASSERT_TRUE(after);
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_TRUE(after->GetMatchCase());
    EXPECT_FALSE(after->GetWholeWord());

    // The text to find is the first row's contents.
    m_common->FindWhat.Set(QStringLiteral("Sales"));
    EXPECT_EQ(Row(0).Contents.Get(), QStringLiteral("Sales"));
}

}  // namespace
