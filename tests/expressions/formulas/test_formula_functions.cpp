// The functions of formula fields on real charts: the aggregates and their empty and error
// values, rounding and bounds, occurrences, assistants, hidden boxes and criteria, the text,
// date and map functions, and the order in which formula fields are computed.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "definitions/CMapsTo6.h"
#include "definitions/FormulaTags.h"
#include "entities/CFieldFmt.h"
#include "expressions/RealChartFixture.h"
#include "expressions/formulas/FormulaDates.h"

namespace qvtest {
namespace {

using namespace ywx;

XVariant FormulaNumber(double value)
{
    return XVariant::InitTypedDouble(value, kVarNumber);
}

XVariant FormulaText(const char* text)
{
    return XVariant::InitString(QString::fromLatin1(text));
}

class FormulaFunctionTest : public RealChartTest {
protected:
    FormulaFunctionTest() { m_value = Named(DataField(kNumberWord), u"V"); }

    CFieldDef* Named(CFieldDef* field, const char16_t* name)
    {
        CChartSetUp setUp(*m_project);
        const QString text = QString::fromUtf16(name);
        field->SetProperty(kPropIdName, text.utf16(), static_cast<int32_t>(text.size()));
        return field;
    }
    // A formula over the value field with the members the mask names.
    CFieldDef* Over(int32_t function, int32_t scope, uint32_t mask = 0,
                    void (*adjust)(CFormula6&) = nullptr)
    {
        CFormula6 formula = Formula(function, scope, {Operand(0, m_value)});
        formula.mask |= mask;
        if (adjust) {
            adjust(formula);
        }
        return FormulaField(kNumberWord, formula);
    }
    // A box under owner with the value (none: no value).
    CPosition* Valued(CDataUnknown* owner, int32_t id, const XVariant& value,
                      uint32_t stateBits = 0)
    {
        CPosition* box = Box(owner, id, stateBits);
        PersonOf(box);
        if (value.Kind() != kVarEmpty) {
            SetValue(box, m_value, value);
        }
        return box;
    }

    CFieldDef* m_value = nullptr;
};

TEST_F(FormulaFunctionTest, AggregatesOfValuesEmptiesAndErrors)
{
    // Each parent aggregates its direct subordinates.
    CPosition* mixed = Valued(m_root, 10, FormulaNumber(9));  // 2, 4 and an empty value
    CPosition* two = Valued(mixed, 11, FormulaNumber(2));
    Valued(mixed, 12, FormulaNumber(4));
    Valued(mixed, 13, XVariant());
    CPosition* three = Box(m_root, 20);  // 1, 2, 3
    for (int32_t i = 1; i <= 3; ++i) {
        Valued(three, 20 + i, FormulaNumber(i));
    }
    CPosition* one = Box(m_root, 30);  // 5
    Valued(one, 31, FormulaNumber(5));
    CPosition* none = Box(m_root, 40);  // two empty values
    Valued(none, 41, XVariant());
    Valued(none, 42, XVariant());
    CPosition* odd = Box(m_root, 50);  // 0, 3, an error and an empty value
    Valued(odd, 51, FormulaNumber(0));
    Valued(odd, 52, FormulaNumber(3));
    Valued(odd, 53, FormulaNumber(2e15));
    Valued(odd, 54, XVariant());
    CPosition* same = Box(m_root, 60);  // five times 0.7: the sums leave a rounding error
    for (int32_t i = 1; i <= 5; ++i) {
        Valued(same, 60 + i, FormulaNumber(0.7));
    }

    const auto keepEmpty = [](CFormula6& f) { f.flagB = 0; };
    const auto skipEmpty = [](CFormula6& f) { f.flagB = 1; };
    CFieldDef* avgSkipping = Over(kFormulaAvg, kScopeSub, CFormula6::kMaskFlagB, skipEmpty);
    CFieldDef* avgCounting = Over(kFormulaAvg, kScopeSub, CFormula6::kMaskFlagB, keepEmpty);
    CFieldDef* variance = Over(kFormulaVar, kScopeSub);
    CFieldDef* deviation = Over(kFormulaStd, kScopeSub);
    CFieldDef* maximum = Over(kFormulaMax, kScopeSub);
    CFieldDef* minimum = Over(kFormulaMin, kScopeSub);
    CFieldDef* sum = Over(kFormulaSum, kScopeSub);
    CFieldDef* product = Over(kFormulaPrd, kScopeSub);
    CFieldDef* nonZero = Over(kFormulaCmp, kScopeSub, CFormula6::kMaskFlagB, keepEmpty);
    CFieldDef* last = Over(kFormulaEqs, kScopeMgr);
    Recalculate();

    EXPECT_EQ(NumberAt(mixed, avgSkipping), 3);
    EXPECT_EQ(NumberAt(mixed, avgCounting), 2);
    EXPECT_EQ(NumberAt(mixed, sum), 6);
    EXPECT_EQ(NumberAt(mixed, maximum), 4);
    EXPECT_EQ(NumberAt(mixed, minimum), 2);
    EXPECT_EQ(NumberAt(mixed, product), 8);
    EXPECT_EQ(NumberAt(three, variance), 1);
    EXPECT_EQ(NumberAt(three, deviation), 1);
    // Too few values give no spread; no values give no extreme, sum or average.
    EXPECT_TRUE(IsEmptyAt(one, variance));
    EXPECT_TRUE(IsEmptyAt(one, deviation));
    for (CFieldDef* field : {maximum, minimum, sum, avgSkipping, product}) {
        EXPECT_TRUE(IsEmptyAt(none, field));
    }
    // An error counts as non-zero, a zero and an empty value do not; a sum with an error
    // shows 1e16.
    EXPECT_EQ(NumberAt(odd, nonZero), 2);
    EXPECT_EQ(NumberAt(odd, sum), 1e16);
    EXPECT_TRUE(IsEmptyAt(odd, variance));
    // Equal values spread by nothing, not by an error.
    EXPECT_EQ(NumberAt(same, variance), 0);
    EXPECT_EQ(NumberAt(same, deviation), 0);
    // The last value aggregated for a subordinate under mgr: its manager's.
    EXPECT_EQ(NumberAt(two, last), 9);
    EXPECT_TRUE(IsEmptyAt(mixed, last));
}

TEST_F(FormulaFunctionTest, FractionOfTotal)
{
    CPosition* five = Valued(m_root, 10, FormulaNumber(5));
    CPosition* rest = Valued(m_root, 11, FormulaNumber(15));
    CFieldDef* share = Over(kFormulaFot, kScopeAll);
    Recalculate();
    EXPECT_EQ(NumberAt(five, share), 0.25);
    EXPECT_EQ(NumberAt(rest, share), 0.75);
    // A total of 0 gives no share: 1e16.
    SetNumber(rest, m_value, -5);
    Recalculate();
    EXPECT_EQ(NumberAt(five, share), 1e16);
}

TEST_F(FormulaFunctionTest, RoundingAndBounds)
{
    const double values[] = {1.231, -1.231, 1.23, 1.1, 12345.6};
    std::vector<CPosition*> boxes;
    for (size_t i = 0; i < std::size(values); ++i) {
        boxes.push_back(Valued(m_root, 10 + static_cast<int32_t>(i), FormulaNumber(values[i])));
    }
    const struct {
        int32_t mode;
        int32_t digits;
        bool bounded;
        std::vector<double> expected;
    } cases[] = {
        // Away from zero; a value already on the step stays.
        {1, 2, false, {1.24, -1.24, 1.23, 1.1, 12345.6}},
        // Any other mode cuts towards zero.
        {2, 2, false, {1.23, -1.23, 1.23, 1.1, 12345.6}},
        {1, -3, false, {1000, -1000, 1000, 1000, 13000}},
        {2, -3, false, {0, 0, 0, 0, 12000}},
        // The bounds apply without rounding too.
        {0, 0, true, {1.231, 0, 1.23, 1.1, 10}},
    };
    std::vector<CFieldDef*> fields;
    for (const auto& c : cases) {
        CFormula6 formula = Formula(kFormulaSum, kScopeSlf, {Operand(0, m_value)});
        formula.mask |= CFormula6::kMaskPair | CFormula6::kMaskRange;
        formula.pairLow = c.mode;
        formula.pairHigh = c.digits;
        formula.range = c.bounded ? CPairD{0, 10} : CPairD{-1e300, 1e300};
        fields.push_back(FormulaField(kNumberWord, formula));
    }
    Recalculate();
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<double> results;
        for (CPosition* box : boxes) {
            results.push_back(NumberAt(box, fields[i]));
        }
        EXPECT_EQ(results, cases[i].expected)
            << "mode " << cases[i].mode << " digits " << cases[i].digits;
    }
}

TEST_F(FormulaFunctionTest, MoneyStaysMoney)
{
    CFieldDef* money = DataField(kMoneyWord);
    CPosition* top = Box(m_root, 10);
    SetValue(Box(top, 11), money, XVariant::InitAmount(15000));
    SetValue(Box(top, 12), money, XVariant::InitAmount(22500));
    CFormula6 formula = Formula(kFormulaSum, kScopeSub, {Operand(0, money)});
    formula.mask |= CFormula6::kMaskPair;
    formula.pairLow = 2;  // to whole units, towards zero
    formula.pairHigh = 0;
    CFieldDef* total = FormulaField(kMoneyWord, formula);
    Recalculate();
    const XVariant result = ValueAt(top, total);
    ASSERT_EQ(result.Kind(), kVarAmount);
    EXPECT_EQ(result.GetAmount(), 30000);
}

TEST_F(FormulaFunctionTest, OccurrencesOfOnePersonInSeveralBoxes)
{
    // One person in A, B and C (a ring headed by A), another in D.
    CPosition* a = Valued(m_root, 10, FormulaNumber(30));
    CPosition* b = Box(m_root, 11);
    CPosition* c = Box(m_root, 12);
    CPosition* d = Valued(m_root, 13, FormulaNumber(6));
    SharePerson(a, {b, c});
    Ring({a, b, c});
    ASSERT_NE(a->GetState(false) & 0x800000, 0u);
    ASSERT_NE(c->GetState(false) & 0x80, 0u);

    std::vector<CFieldDef*> sums;
    std::vector<CFieldDef*> counts;
    for (int32_t mode = 0; mode <= 2; ++mode) {
        CFormula6 formula = Formula(kFormulaSum, kScopeAll, {Operand(0, m_value)});
        formula.mask |= CFormula6::kMaskOption1;
        formula.option1 = mode;
        sums.push_back(FormulaField(kNumberWord, formula));
        formula.listKind = kFormulaCnt;
        formula.entries.clear();
        counts.push_back(FormulaField(kNumberWord, formula));
    }
    CFormula6 weighted =
        Formula(kFormulaSum, kScopeSlf, {Operand(0, m_value), Literal(1, FormulaNumber(5))});
    weighted.mask |= CFormula6::kMaskOption1;
    weighted.option1 = 2;
    CFieldDef* plusFive = FormulaField(kNumberWord, weighted);
    weighted.entries.resize(1);
    CFieldDef* alone = FormulaField(kNumberWord, weighted);
    CFormula6 counting = Formula(kFormulaOcr, kScopeSlf);
    counting.mask |= CFormula6::kMaskOption1;
    counting.option1 = 0;
    CFieldDef* occurrences = FormulaField(kNumberWord, counting);
    counting.listKind = kFormulaAlc;
    CFieldDef* allocation = FormulaField(kNumberWord, counting);
    Recalculate();

    // Every occurrence fully; only the primary one; each a third.
    EXPECT_EQ(NumberAt(d, sums[0]), 96);
    EXPECT_EQ(NumberAt(d, counts[0]), 4);
    EXPECT_EQ(NumberAt(d, sums[1]), 36);
    EXPECT_EQ(NumberAt(d, counts[1]), 2);
    EXPECT_NEAR(NumberAt(d, sums[2]), 36, 1e-9);
    EXPECT_NEAR(NumberAt(d, counts[2]), 2, 1e-9);
    // The weight divides a field where it meets a literal's operator only once: A + 5 stays
    // A + 5, A alone is A / 3.
    EXPECT_EQ(NumberAt(b, plusFive), 35);
    EXPECT_EQ(NumberAt(b, alone), 10);
    EXPECT_EQ(NumberAt(d, plusFive), 11);
    EXPECT_EQ(NumberAt(c, occurrences), 3);
    EXPECT_EQ(NumberAt(d, occurrences), 1);
    EXPECT_NEAR(NumberAt(a, allocation), 1.0 / 3, 1e-12);
    EXPECT_EQ(NumberAt(d, allocation), 1);
}

TEST_F(FormulaFunctionTest, AssistantsHiddenBoxesAndCriteria)
{
    // T=1 with an assistant S=2 and subordinates A=4, H=8 (hidden) and E=16 (not computed).
    CPosition* t = Valued(m_root, 10, FormulaNumber(1));
    CPosition* s = Valued(Group(t, 900, true), 11, FormulaNumber(2));
    CPosition* a = Valued(t, 12, FormulaNumber(4));
    CPosition* h = Valued(t, 13, FormulaNumber(8), 0x10);
    CPosition* e = Valued(t, 14, FormulaNumber(16));
    // E's box leaves the field out of its formulas.
    {
        XPtr<XChField> format;
        ASSERT_TRUE(e->FindFieldFormat(m_value->GetId(), &format));
        CChartSetUp setUp(*m_project);
        const uint8_t leftOut = 1;
        format->AsDataObject()->SetProperty(kFieldFmtPropDisplayFlags, &leftOut, 0);
    }
    const auto noAssistants = [](CFormula6& f) { f.option2 = 1; };
    const auto onlyAssistants = [](CFormula6& f) { f.option2 = 2; };
    const auto hiddenToo = [](CFormula6& f) { f.flagA = 1; };
    CFieldDef* plain = Over(kFormulaSum, kScopeAll);
    CFieldDef* withoutS = Over(kFormulaSum, kScopeAll, CFormula6::kMaskOption2, noAssistants);
    CFieldDef* onlyS = Over(kFormulaSum, kScopeAll, CFormula6::kMaskOption2, onlyAssistants);
    CFieldDef* withH = Over(kFormulaSum, kScopeAll, CFormula6::kMaskFlagA, hiddenToo);
    CFieldDef* criteria = Over(kFormulaSum, kScopeAll, CFormula6::kMaskFlagA, hiddenToo);
    {
        CFormula6 formula = Formula(kFormulaSum, kScopeAll, {Operand(0, m_value)});
        formula.mask |= CFormula6::kMaskFlagA | CFormula6::kMaskExpression;
        formula.flagA = 1;
        formula.exprKind = 1;
        formula.expression = Parse("[$LEVEL] = 2");
        SetFormula(criteria, formula);
    }
    CFieldDef* counted = Over(kFormulaCnt, kScopeAll);
    Recalculate();

    EXPECT_EQ(NumberAt(t, plain), 7);
    EXPECT_EQ(NumberAt(a, plain), 7);
    // A hidden box is not counted and shows nothing.
    EXPECT_TRUE(IsEmptyAt(h, plain));
    // Assistants left out still get the result.
    EXPECT_EQ(NumberAt(s, withoutS), 5);
    EXPECT_EQ(NumberAt(t, onlyS), 2);
    EXPECT_EQ(NumberAt(h, withH), 15);
    // Under criteria (the boxes of level 2) a hidden box never counts, hidden boxes included
    // or not; no mark stays in the state words afterwards.
    EXPECT_EQ(NumberAt(h, criteria), 6);
    EXPECT_EQ(NumberAt(t, criteria), 6);
    EXPECT_EQ(a->GetState(false) & 0x2, 0u);
    // The box that leaves the field out still counts as a box.
    EXPECT_EQ(NumberAt(t, counted), 4);
}

TEST_F(FormulaFunctionTest, TextFunctions)
{
    CFieldDef* text = DataField(kTextWord);
    CPosition* letters = Box(m_root, 10);
    CPosition* spaced = Box(m_root, 11);
    CPosition* blank = Box(m_root, 12);
    SetValue(letters, text, FormulaText("abcdef"));
    SetValue(spaced, text, FormulaText("  a   b  "));
    PersonOf(blank);
    const auto slice = [&](int32_t function, std::vector<CFormulaListEntry> numbers) {
        std::vector<CFormulaListEntry> term{Operand(0, text)};
        term.insert(term.end(), numbers.begin(), numbers.end());
        return FormulaField(kTextWord, Formula(function, kScopeSlf, term));
    };
    CFieldDef* left3 = slice(kFormulaSlt, {Literal(5, FormulaNumber(3))});
    CFieldDef* left0 = slice(kFormulaSlt, {Literal(5, FormulaNumber(0))});
    CFieldDef* left10 = slice(kFormulaSlt, {Literal(5, FormulaNumber(10))});
    CFieldDef* right2 = slice(kFormulaSrt, {Literal(6, FormulaNumber(2))});
    CFieldDef* mid23 =
        slice(kFormulaSmd, {Literal(5, FormulaNumber(2)), Literal(6, FormulaNumber(3))});
    CFieldDef* mid02 =
        slice(kFormulaSmd, {Literal(5, FormulaNumber(0)), Literal(6, FormulaNumber(2))});
    CFieldDef* trimmed = slice(kFormulaTrm, {});
    CFieldDef* upper = slice(kFormulaUpr, {});
    CFieldDef* length =
        FormulaField(kNumberWord, Formula(kFormulaLen, kScopeSlf, {Operand(0, text)}));
    Recalculate();

    const struct {
        CFieldDef* field;
        const char* expected;
    } cases[] = {
        {left3, "abc"}, {left0, "a"},  {left10, "abcdef"}, {right2, "ef"},
        {mid23, "bcd"}, {mid02, "ab"}, {upper, "ABCDEF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueAt(letters, c.field).Text(), QString::fromLatin1(c.expected)) << c.expected;
    }
    EXPECT_EQ(ValueAt(spaced, trimmed).Text(), QStringLiteral("a b"));
    EXPECT_EQ(NumberAt(letters, length), 6);
    // A value that is no text has no length.
    EXPECT_EQ(NumberAt(blank, length), 0);
}

TEST_F(FormulaFunctionTest, DateFunctionsAndSpans)
{
    CFieldDef* date = DataField(kDateWord);
    CPosition* box = Box(m_root, 10);
    const double jan31 = 44227;
    SetValue(box, date, XVariant::InitTypedDouble(jan31, kVarDate));
    const XVariant month = XVariant::InitDateSpan(formulas::MakeSpan(kSpanMonths, 1, 0));
    // A date plus a month: eqs over a date term runs as ref.
    CFieldDef* later = FormulaField(
        kDateWord, Formula(kFormulaEqs, kScopeSlf, {Operand(0, date), Literal(1, month)}));
    const auto part = [&](int32_t function, std::vector<CFormulaListEntry> term) {
        return FormulaField(kNumberWord, Formula(function, kScopeSlf, std::move(term)));
    };
    CFieldDef* day = part(kFormulaDay, {Operand(0, date)});
    CFieldDef* monthOf = part(kFormulaMon, {Operand(0, date)});
    CFieldDef* year = part(kFormulaYer, {Operand(0, date)});
    // Date minus date: a span of no days.
    CFieldDef* noDays = part(kFormulaDay, {Operand(0, date), Operand(2, date)});
    CFieldDef* noMonths = part(kFormulaMon, {Operand(0, date), Operand(2, date)});
    CFieldDef* noYears = part(kFormulaYer, {Operand(0, date), Operand(2, date)});
    // A floating month from today (1 January 2021): 31 days.
    CFieldDef* fromToday = part(kFormulaDay, {Literal(0, month)});
    Recalculate();

    const XVariant moved = ValueAt(box, later);
    ASSERT_EQ(moved.Kind(), kVarDate);
    EXPECT_EQ(moved.GetDouble(), 44258);  // 3 March 2021
    EXPECT_EQ(NumberAt(box, day), 31);
    EXPECT_EQ(NumberAt(box, monthOf), 1);
    EXPECT_EQ(NumberAt(box, year), 2021);
    EXPECT_EQ(NumberAt(box, noDays), 0);
    EXPECT_EQ(NumberAt(box, noMonths), 0);
    EXPECT_EQ(NumberAt(box, noYears), 0);
    EXPECT_EQ(NumberAt(box, fromToday), 31);
}

TEST_F(FormulaFunctionTest, MapTakesTheDefaultEntryForAMissingValue)
{
    CFieldDef* code = DataField(kTextWord);
    CPosition* known = Box(m_root, 10, 0x10);  // hidden: maps are stored all the same
    CPosition* unknown = Box(m_root, 11);
    SetValue(known, code, FormulaText("a"));
    SetValue(unknown, code, FormulaText("zzz"));
    CFieldDef* withDefault =
        FormulaField(kNumberWord, Formula(kFormulaMap, kScopeSlf, {Operand(0, code)}));
    CFieldDef* withoutDefault =
        FormulaField(kNumberWord, Formula(kFormulaMap, kScopeSlf, {Operand(0, code)}));
    ASSERT_NE(withDefault->GetValueMap(), nullptr);
    ASSERT_NE(withoutDefault->GetValueMap(), nullptr);
    {
        CChartSetUp setUp(*m_project);
        ASSERT_TRUE(
            withDefault->GetValueMap()->AddMapping(FormulaText("a"), FormulaNumber(1), false));
        ASSERT_TRUE(
            withDefault->GetValueMap()->AddMapping(FormulaText("b"), FormulaNumber(2), true));
        ASSERT_TRUE(
            withoutDefault->GetValueMap()->AddMapping(FormulaText("a"), FormulaNumber(1), false));
    }
    Recalculate();
    EXPECT_EQ(NumberAt(known, withDefault), 1);
    EXPECT_EQ(NumberAt(unknown, withDefault), 2);
    EXPECT_TRUE(IsEmptyAt(unknown, withoutDefault));
}

TEST_F(FormulaFunctionTest, TheCommitOfAnEditRecalculates)
{
    CPosition* box = Valued(m_root, 10, FormulaNumber(7));
    CFieldDef* field = Over(kFormulaSum, kScopeSlf);
    {
        CDoingScope doing(m_project.Get());
        XPtr<XChFieldVal> stored;
        ASSERT_TRUE(PersonOf(box)->FindFieldValue(m_value->GetId(), stored));
        dynamic_cast<CFieldVal*>(stored.Get())->SetName(FormulaNumber(8));
    }
    EXPECT_EQ(NumberAt(box, field), 8);
}

TEST_F(FormulaFunctionTest, AFormulaReadsALaterFormulaFieldAsItWas)
{
    CPosition* box = Valued(m_root, 10, FormulaNumber(7));
    // The reading field comes first in the project's order.
    CFieldDef* reader = DataField(kNumberWord);
    CFieldDef* read = Over(kFormulaSum, kScopeSlf);
    SetFormula(reader, Formula(kFormulaSum, kScopeSlf, {Operand(0, read)}));
    Recalculate();
    EXPECT_TRUE(IsEmptyAt(box, reader));
    EXPECT_EQ(NumberAt(box, read), 7);
    Recalculate();
    EXPECT_EQ(NumberAt(box, reader), 7);
}

}  // namespace
}  // namespace qvtest
