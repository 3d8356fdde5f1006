/*
 * Checks how CQvxForm turns a formula text such as "@sum(all,...)" into a function, a scope and a
 * field number, and that the same object works as a formula style property. Parse puts five filler
 * bytes in front of each text, because the constructor gets the record and looks for the formula
 * behind them. A text that is refused gives kFunctionNone, kScopeNone and field -1 together, never
 * a partial result.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/qvx/QvxForm.h"

using namespace QVX;

namespace {
// F(n) is the field reference: byte 0x01 and the field number.
std::string F(int n)
{
    // Adding a char appends exactly one byte, so F(0) really ends in a zero byte instead of being
    // cut.
    return std::string("\x01", 1) + static_cast<char>(n);
}

CFormulaValues Parse(const std::string& text)
{
    const std::string record = "12345" + text;  // five bytes of the carrying record
    return CQvxForm(reinterpret_cast<const uint8_t*>(record.data()), record.size()).Values();
}
}  // namespace

TEST(QvxFormTest, FormulaTexts)
{
    struct Case {
        std::string text;
        int32_t function;
        int32_t scope;
        int32_t field;
    };
    // Dividing a field by the sum of the same field gives kFunctionFot; with fields 7 and 8 it
    // stays a sum of 8, and an average stays an average. Counting reports field -1 even when a
    // field is named. A zero byte ends the text, so "junk" after it does no harm, while a visible
    // "x" after the bracket refuses the formula.
    const Case cases[] = {
        {"@SUM(ALL," + F(5) + ")", kFunctionSum, kScopeAll, 5},
        {"@amt(brn," + F(3) + ")", kFunctionSum, kScopeBrn, 3},
        {" @ avg ( lvl , " + F(9) + " ) ", kFunctionAvg, kScopeLvl, 9},
        {"@max(top," + F(2) + ")" + std::string(1, '\0') + "junk", kFunctionMax, kScopeTop, 2},
        {"@cnt(lvl)", kFunctionCnt, kScopeLvl, -1},
        {"@cnt(sib," + F(4) + ")", kFunctionCnt, kScopeSib, -1},
        {F(7) + "/@sum(all," + F(7) + ")", kFunctionFot, kScopeAll, 7},
        {F(7) + " / " + F(7) + "/@sum(all," + F(7) + ")", kFunctionFot, kScopeAll, 7},
        {F(7) + "/@sum(all," + F(8) + ")", kFunctionSum, kScopeAll, 8},
        {F(7) + "/@avg(all," + F(7) + ")", kFunctionAvg, kScopeAll, 7},
        {"@sum(mgr," + F(0), kFunctionSum, kScopeMgr, -1},
        {"@xyz(all," + F(5) + ")", kFunctionNone, kScopeNone, -1},
        {"@sum(abc," + F(5) + ")", kFunctionNone, kScopeNone, -1},
        {"@sum(all," + F(5) + ")x", kFunctionNone, kScopeNone, -1},
        {"@sum(all," + F(5), kFunctionNone, kScopeNone, -1},
        {"@sum(all," + F(255) + ")", kFunctionNone, kScopeNone, -1},
        {"@sum(all)", kFunctionNone, kScopeNone, -1},
        {"@su", kFunctionNone, kScopeNone, -1},
        {"", kFunctionNone, kScopeNone, -1},
    };
    for (const Case& c : cases) {
        const CFormulaValues v = Parse(c.text);
        EXPECT_EQ(c.function, v.function) << c.text;
        EXPECT_EQ(c.scope, v.scope) << c.text;
        EXPECT_EQ(c.field, v.field) << c.text;
    }
    // The code packs the lower-case letters, first one highest: 's' 0x73, 'u' 0x75, 'm' 0x6D.
    EXPECT_EQ(0x73756D, kFunctionSum);
    // With no bytes to parse, the values keep their start state: the widest possible bounds and no
    // field.
    const CFormulaValues start = CQvxForm(nullptr, 0).Values();
    EXPECT_EQ(std::numeric_limits<double>::lowest(), start.lowerBound);
    EXPECT_EQ(std::numeric_limits<double>::max(), start.upperBound);
    EXPECT_EQ(-1, start.field);
}

TEST(QvxFormTest, IsTheFormulaStyleProperty)
{
    const std::string record = "12345@sum(all," + F(5) + ")";
    ywx::XPtr<ywx::XProperty> form(
        new CQvxForm(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
    EXPECT_EQ(ywx::kPropFormulaStyle, form->GetPropId());
    auto* style = dynamic_cast<ywx::CFormulaStyle*>(form.Get());
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(kFunctionSum, style->operation);
    EXPECT_EQ(kScopeAll, style->operationArg);
}
