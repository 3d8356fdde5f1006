// Every scope of the formulas over one chart with an assistant group, a co-manager group with
// its shared subordinates, and a second branch: each box holds a power of two, so a sum names
// the boxes it took.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "definitions/FormulaTags.h"
#include "expressions/RealChartFixture.h"
#include "expressions/formulas/ChartFormulas.h"

namespace qvtest {
namespace {

using namespace ywx;

// What a box holds after the recalculation; kScopeEmpty for the empty value.
constexpr double kScopeEmpty = -1;

class FormulaScopeTest : public RealChartTest {
protected:
    FormulaScopeTest()
    {
        m_value = DataField(kNumberWord);
        // T: an assistant S in its assistant group, a co-manager group K with the shared
        // subordinates X and Y, and the co-managers C1 and C2. U: V below it, W below V.
        m_t = Box(m_root, 10);
        CPosition* assistants = Group(m_t, 900, true);
        m_s = Box(assistants, 11);
        m_k = Box(m_t, 12, 0, kRecordFlagGroup);
        m_c1 = Box(m_t, 13);
        m_c2 = Box(m_t, 14);
        m_x = Box(m_k, 15);
        m_y = Box(m_k, 16);
        m_u = Box(m_root, 20);
        m_v = Box(m_u, 21);
        m_w = Box(m_v, 22);
        double bit = 1;
        for (CPosition* box : Boxes()) {
            SetNumber(box, m_value, bit);
            bit *= 2;
        }
    }
    std::vector<CPosition*> Boxes() const
    {
        return {m_t, m_s, m_c1, m_c2, m_x, m_y, m_u, m_v, m_w};
    }
    std::vector<double> Results(CFieldDef* field) const
    {
        std::vector<double> results;
        for (CPosition* box : Boxes()) {
            const XVariant value = ValueAt(box, field);
            results.push_back(value.Kind() == kVarNumber ? value.GetDouble() : kScopeEmpty);
        }
        return results;
    }

    CFieldDef* m_value = nullptr;
    CPosition* m_t = nullptr;
    CPosition* m_s = nullptr;
    CPosition* m_k = nullptr;
    CPosition* m_c1 = nullptr;
    CPosition* m_c2 = nullptr;
    CPosition* m_x = nullptr;
    CPosition* m_y = nullptr;
    CPosition* m_u = nullptr;
    CPosition* m_v = nullptr;
    CPosition* m_w = nullptr;
};

TEST_F(FormulaScopeTest, TheChartHasTheShapeTheScopesAssume)
{
    ASSERT_NE(m_w, nullptr);
    EXPECT_EQ(m_s->GetLinkKind(), 3);
    EXPECT_EQ(m_k->GetLinkKind(), 1);
    EXPECT_EQ(m_c1->GetLinkKind(), 2);
    EXPECT_EQ(m_x->GetLinkKind(), 4);
    EXPECT_EQ(m_t->CoBoxChild(), m_k);
}

TEST_F(FormulaScopeTest, EverySumTakesTheBoxesOfItsScope)
{
    // T=1, S=2, C1=4, C2=8, X=16, Y=32, U=64, V=128, W=256.
    const struct {
        const char* name;
        int32_t scope;
        std::vector<double> expected;  // T, S, C1, C2, X, Y, U, V, W
    } cases[] = {
        {"slf", kScopeSlf, {1, 2, 4, 8, 16, 32, 64, 128, 256}},
        // The shared subordinates report to both co-managers.
        {"mgr", kScopeMgr, {kScopeEmpty, 1, 1, 1, 12, 12, kScopeEmpty, 64, 128}},
        {"ame", kScopeAme, {kScopeEmpty, 1, 1, 1, 13, 13, kScopeEmpty, 64, 192}},
        {"ami", kScopeAmi, {1, 3, 5, 9, 29, 45, 64, 192, 448}},
        // A box's assistants and co-managers are its subordinates, the shared ones are not;
        // each co-manager has the shared ones.
        {"sub",
         kScopeSub,
         {14, kScopeEmpty, 48, 48, kScopeEmpty, kScopeEmpty, 128, 256, kScopeEmpty}},
        {"sui", kScopeSui, {15, 2, 52, 56, 16, 32, 192, 384, 256}},
        // A co-manager's branch is the shared one and itself; its manager's holds them all.
        {"brn", kScopeBrn, {63, 2, 52, 56, 16, 32, 448, 384, 256}},
        {"bre",
         kScopeBre,
         {62, kScopeEmpty, 48, 48, kScopeEmpty, kScopeEmpty, 384, 256, kScopeEmpty}},
        {"lvl", kScopeLvl, {65, 142, 142, 142, 304, 304, 65, 142, 304}},
        {"sib", kScopeSib, {65, 14, 14, 14, 48, 48, 65, 128, 256}},
        {"all", kScopeAll, {511, 511, 511, 511, 511, 511, 511, 511, 511}},
        {"top", kScopeTop, {65, 65, 65, 65, 65, 65, 65, 65, 65}},
    };
    std::vector<CFieldDef*> fields;
    for (const auto& c : cases) {
        fields.push_back(
            FormulaField(kNumberWord, Formula(kFormulaSum, c.scope, {Operand(0, m_value)})));
    }
    Recalculate();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Results(fields[i]), cases[i].expected) << cases[i].name;
    }
}

TEST_F(FormulaScopeTest, RefUnderACoManagerGroupTakesTheFirstValidCoManager)
{
    CFieldDef* text = DataField(kTextWord);
    SetValue(m_t, text, XVariant::InitString(QStringLiteral("top")));
    SetValue(m_c1, text, XVariant::InitString(QStringLiteral("first")));
    SetValue(m_c2, text, XVariant::InitString(QStringLiteral("second")));
    CFieldDef* manager =
        FormulaField(kTextWord, Formula(kFormulaRef, kScopeMgr, {Operand(0, text)}));
    Recalculate();
    EXPECT_EQ(ValueAt(m_x, manager).Text(), QStringLiteral("first"));
    EXPECT_EQ(ValueAt(m_c1, manager).Text(), QStringLiteral("top"));
    EXPECT_TRUE(IsEmptyAt(m_t, manager));

    // A co-manager left out of formulas makes way for the next one.
    {
        CChartSetUp setUp(*m_project);
        m_c1->SetStoredStateBits(0x200, true);
    }
    Recalculate();
    EXPECT_EQ(ValueAt(m_x, manager).Text(), QStringLiteral("second"));
}

TEST_F(FormulaScopeTest, CountsLevelsAndBranchDepths)
{
    CFieldDef* count = FormulaField(kNumberWord, Formula(kFormulaCnt, kScopeAll));
    CFieldDef* level = FormulaField(kNumberWord, Formula(kFormulaUlv, kScopeSlf));
    CFieldDef* depth = FormulaField(kNumberWord, Formula(kFormulaSlv, kScopeSlf));
    CFieldDef* managerLevel = FormulaField(kNumberWord, Formula(kFormulaUlv, kScopeMgr));
    // The level over the whole chart is the chart's level count, the same everywhere.
    CFieldDef* chartLevels = FormulaField(kNumberWord, Formula(kFormulaUlv, kScopeAll));
    // An unknown scope stores the reset value: 0 for a count.
    CFieldDef* unknown = FormulaField(kNumberWord, Formula(kFormulaCnt, 0x7A7A7A));
    Recalculate();
    EXPECT_EQ(Results(count), std::vector<double>(9, 9));
    EXPECT_EQ(Results(level), (std::vector<double>{1, 2, 2, 2, 3, 3, 1, 2, 3}));
    // A co-manager measures the branch it shares.
    EXPECT_EQ(Results(depth), (std::vector<double>{2, 0, 1, 1, 0, 0, 2, 1, 0}));
    EXPECT_EQ(Results(managerLevel),
              (std::vector<double>{kScopeEmpty, 1, 1, 1, 2, 2, kScopeEmpty, 1, 2}));
    EXPECT_EQ(Results(unknown), std::vector<double>(9, 0));
    EXPECT_EQ(Results(chartLevels), std::vector<double>(9, m_chart->GetMaxLevel()));
}

}  // namespace
}  // namespace qvtest
