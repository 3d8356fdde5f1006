/*
 * Checks the record that holds one value under a type code: which codes may create it, which form
 * each kind of value is stored in, and what it writes. A parameter is created under a project,
 * given a value and written into a property log, and the log is replayed into a second parameter
 * that must end up with the same code and value. A refused value shows in the last error, which
 * the project keeps.
 */
#include <gtest/gtest.h>

#include "FormatRecordFixture.h"
#include "core/ResultCodes.h"
#include "styles/CParameter.h"

using namespace ywx;
using namespace qvtest;

namespace {

// The outcome of Create is read from the pointer alone: a refused type code leaves it null, so
// callers test the result as a boolean.
XPtr<CParameter> MakeParameter(CDataUnknown* owner, int32_t typeCode)
{
    XPtr<CDataUnknown> made;
    CParameter::Create(owner, typeCode, 7, made);
    return XPtr<CParameter>::Cast(made.Root());
}

}  // namespace

TEST(ParameterTest, OnlyOptionCodesMakeParameterObjects)
{
    XPtr<CTestProject> project(new CTestProject);
    // Together the two lists pin the edges: -1 is refused and 0 accepted, 4000 accepted and 4001
    // refused, 9999 refused and 10000 accepted.
    for (int32_t code : {0, 1180, 4000, 10000, 123456}) {
        EXPECT_TRUE(MakeParameter(project.Get(), code)) << code;
    }
    for (int32_t code : {-39, -1, 4001, 9999}) {
        EXPECT_FALSE(MakeParameter(project.Get(), code)) << code;
    }
    XPtr<CParameter> parameter = MakeParameter(project.Get(), 1180);
    EXPECT_EQ(parameter->GetTypeCode(), 1180);
    QString shown;
    parameter->GetDisplayName(shown);
    EXPECT_EQ(shown, QStringLiteral("--PID--"));
    // A stored type code cannot turn it into an object of a modelled type.
    const int32_t position = kTypePosition;
    parameter->SetPropertyById(CParameter::kIdTypeCode, &position, 0);
    EXPECT_EQ(parameter->GetTypeCode(), 1180);
}

TEST(ParameterTest, ValuesAreStoredByTheirForm)
{
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CParameter> parameter = MakeParameter(project.Get(), 12);
    struct Case {
        const char* name;
        XVariant value;
        int32_t id;
        XVariant stored;
    };
    const QByteArray block("\x01\x02\x03", 3);
    // A boolean has no form of its own: true is kept as the integer 1 and false as 0, under the
    // integer's property id. That is why the expected value is listed apart from the one put in.
    const Case cases[] = {
        {"boolean", XVariant::InitBool(true), CParameter::kIdInt, XVariant::InitInt(1)},
        {"false", XVariant::InitBool(false), CParameter::kIdInt, XVariant::InitInt(0)},
        {"integer", XVariant::InitInt(-5), CParameter::kIdInt, XVariant::InitInt(-5)},
        {"number", XVariant::InitTypedDouble(2.5, kVarNumber), CParameter::kIdNumber,
         XVariant::InitTypedDouble(2.5, kVarNumber)},
        {"text", XVariant::InitString(QStringLiteral("abc")), CParameter::kIdText,
         XVariant::InitString(QStringLiteral("abc"))},
        {"bytes", XVariant::InitBytes(3, block.constData()), CParameter::kIdBytes,
         XVariant::InitBytes(3, block.constData())},
    };
    for (const Case& c : cases) {
        // One parameter takes all the cases in turn, so each value must also fully replace the
        // form stored before it.
        parameter->SetValue(c.value);
        XVariant value;
        EXPECT_TRUE(parameter->GetValue(value));
        EXPECT_TRUE(value.IsEqual(c.stored)) << c.name;
        CPropertyLog log;
        parameter->WriteProperties(log);
        ASSERT_GE(log.m_written.size(), 2u) << c.name;
        EXPECT_EQ(log.m_written[0].id, CParameter::kIdTypeCode) << c.name;
        EXPECT_EQ(log.m_written[1].id, c.id) << c.name;

        // Read back as a file reader does.
        XPtr<CParameter> read = MakeParameter(project.Get(), 0);
        log.ReplayInto(*read);
        EXPECT_EQ(read->GetTypeCode(), 12) << c.name;
        EXPECT_TRUE(read->Value().IsEqual(c.stored)) << c.name;
    }

    // Dates and money are refused and the value stays.
    project->SetLastError(kResultOk, true);
    parameter->SetValue(XVariant::InitTypedDouble(45000.0, kVarDate));
    EXPECT_EQ(project->GetLastError(), kErrValueRejected);
    // The bytes case ran last in the loop, so bytes are what a refused date must leave behind.
    EXPECT_EQ(parameter->Value().Kind(), kVarBytes);
}

TEST(ParameterTest, EmptyValueWritesOnlyTheTypeCode)
{
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CParameter> parameter = MakeParameter(project.Get(), 3);
    CPropertyLog log;
    parameter->WriteProperties(log);
    ASSERT_EQ(log.m_written.size(), 1u);
    EXPECT_EQ(log.Value<int32_t>(CParameter::kIdTypeCode), 3);
}
