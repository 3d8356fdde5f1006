/*
 * Checks which names a constant may take in a project and which default name a new one gets, using
 * a fake project filled step by step. Both answers depend on the constants the project holds at
 * the moment of the call, so the order of adding and asking matters.
 */
#include <gtest/gtest.h>

#include "expressions/ConstantNames.h"
#include "expressions/ExprFakes.h"

using namespace ywx;
using qvtest::CFakeProject;

namespace {

XVariant Number(double value)
{
    return XVariant::InitTypedDouble(value, kVarNumber);
}

TEST(ConstantNames, ValidNamesAreUniqueCaseCounting)
{
    XPtr<CFakeProject> project(new CFakeProject);
    XChConstant* rate = project->AddConstant(101, QStringLiteral("abc"), Number(0.15));
    EXPECT_FALSE(IsValidConstantName(*project, QString(), nullptr));
    EXPECT_FALSE(IsValidConstantName(*project, QStringLiteral("a]b"), nullptr));
    EXPECT_FALSE(IsValidConstantName(*project, QStringLiteral("abc"), nullptr));
    EXPECT_TRUE(IsValidConstantName(*project, QStringLiteral("ABC"), nullptr));
    EXPECT_TRUE(IsValidConstantName(*project, QStringLiteral("abc"), rate))
        << "a constant keeps its own name";
}

TEST(ConstantNames, NewNamesTakeTheFirstFreeOne)
{
    XPtr<CFakeProject> project(new CFakeProject);
    EXPECT_EQ(MakeNewConstantName(*project), QStringLiteral("UnnamedConstant"));
    project->AddConstant(101, MakeNewConstantName(*project), Number(1));
    EXPECT_EQ(MakeNewConstantName(*project), QStringLiteral("UnnamedConstant1"));
    project->AddConstant(102, MakeNewConstantName(*project), Number(2));
    // The first one is renamed: its plain name is free again.
    project->AddConstant(101, QStringLiteral("Rate"), Number(1));
    // Constant 102 still holds UnnamedConstant1, yet the name without a number is given again: the
    // search starts over and does not count on from the highest number.
    EXPECT_EQ(MakeNewConstantName(*project), QStringLiteral("UnnamedConstant"));
}

}  // namespace
