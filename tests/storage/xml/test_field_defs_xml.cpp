#include <gtest/gtest.h>

#include <QString>
#include <limits>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "storage/FileResult.h"
#include "storage/qvx/QvxForm.h"
#include "storage/xml/CFld.h"
#include "storage/xml/FieldTypeWords.h"
#include "storage/xml/infos/CFormulaBytes.h"
#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"

namespace {

using namespace qvtest;
using namespace QVML;

// A field definition element.
std::string FieldDef(const std::string& id, int uid, const std::string& name,
                     const std::string& attributes = {})
{
    return "<fieldDef id='" + id + "' uid='" + std::to_string(uid) + "' " + attributes + ">" +
           name + "</fieldDef>";
}

// A packed formula: the record's five leading bytes, then the text.
QByteArray PackedFormula(const std::string& text)
{
    return QByteArray(5, '\0') + QByteArray::fromStdString(text);
}

// A packed formula summing the field with the given uid over the subordinates.
QByteArray SumOf(int uid)
{
    return PackedFormula(std::string("@sum(sub, \x01") + static_cast<char>(uid) + ")");
}

// An amount info carrying the packed formula.
std::string FormulaAmount(const std::string& id, const QByteArray& formula)
{
    return "<amountInfo id='" + id + "'><formula>" + Ascii85Text(formula) +
           "</formula></amountInfo>";
}

class FieldDefsXmlTest : public CContentTest {
protected:
    void ReadFields(const std::string& styles, const std::string& fields)
    {
        Parse("<styles>" + styles + "</styles><fieldDefs>" + fields + "</fieldDefs>");
        ASSERT_EQ(Run(&ReadFieldDefs), ywx::kFileOk);
    }

    std::vector<int32_t> ProjectOrder()
    {
        XPtr<XIterator> fields;
        m_project->GetFieldDefs(&fields);
        return Ids(fields);
    }
};

TEST_F(FieldDefsXmlTest, ReadsInIdOrderWithTypesAndValueStyles)
{
    ReadFields(
        "<amounts><amountInfo id='m' format='1'/><amountInfo id='n'/></amounts>"
        "<texts defaultInfoRef='t0' ><textInfo id='t0' typeFormat='First Last'/>"
        "<textInfo id='t1'/></texts>",
        FieldDef("f2", 12, "Phone", "type='phone' valueInfoRef='t1'") +
            FieldDef("f10", 11, "TITLE", "type='phone'") +
            FieldDef("f1", 10, "Salary", "type='amount' valueInfoRef='m'") +
            FieldDef("f3", 13, "Count", "type='amount' valueInfoRef='n'") +
            FieldDef("f4", 14, "Web", "type='link'") + FieldDef("f5", 15, "Pic", "type='photo'") +
            FieldDef("f6", 16, "Who", "type='name'") + FieldDef("f7", 17, "Odd", "type='bogus'"));
    // Read in the order of the id texts: f1, f10, f2, ...
    std::vector<int32_t> created;
    for (const char* id : {"f1", "f10", "f2", "f3", "f4", "f5", "f6", "f7"}) {
        ASSERT_NE(Field(id), nullptr) << id;
        created.push_back(Field(id)->GetId());
    }
    // The name field leads; the rest keep the order they were read in.
    EXPECT_EQ(ProjectOrder(), (std::vector<int32_t>{16, 10, 11, 12, 13, 14, 15, 17}));

    struct SCase {
        const char* id;
        int32_t type;
        uint32_t flags;
        int valueKind;
    };
    const SCase cases[] = {
        {"f1", 0xA03, 0, ywx::kPropMoneyFormat},
        {"f10", 0x601, 0, ywx::kPropTextStyle},  // a field named "title" in any case is a title
        {"f2", 0x401, 0, ywx::kPropTextStyle},
        {"f3", 0x904, 0, ywx::kPropAmountFormat},
        {"f4", 0x101, ywx::CFieldDefStyle::kFlagLink, ywx::kPropTextStyle},
        {"f5", 0xC05, 0, ywx::kPropPictureStyle},
        {"f6", 0x702, 0, ywx::kPropTextStyle},
        {"f7", 0x101, 0, ywx::kPropTextStyle},
    };
    for (const SCase& c : cases) {
        const CRecordingFieldDef* field = Field(c.id);
        const SAppliedStyle style = field->Style(ywx::kPropFieldDefStyle);
        EXPECT_EQ(style.type, c.type) << c.id;
        EXPECT_EQ(style.flags, c.flags) << c.id;
        EXPECT_EQ(style.mask, 0x23u) << c.id;
        EXPECT_NE(field->Style(c.valueKind).kind, -1) << c.id;
        // Text fields take their text's shadow as a text shadow.
        EXPECT_EQ(field->Style(ywx::kPropTextShadow).kind != -1, c.valueKind == ywx::kPropTextStyle)
            << c.id;
    }
    EXPECT_EQ(Field("f10")->m_name, QStringLiteral("TITLE"));
    // The chart's one name format reaches the name field.
    EXPECT_EQ(Field("f6")->Style(ywx::kPropNameFormat).nameFormat, 3);
    EXPECT_TRUE(m_monitor.m_messages.empty());
}

TEST_F(FieldDefsXmlTest, OnlyTheFirstNameFieldLeadsAndLaterOnesNamedTitleBecomeTitles)
{
    ReadFields({}, FieldDef("a", 20, "Boss", "type='name'") +
                       FieldDef("b", 21, "Title", "type='name'") +
                       FieldDef("c", 22, "Other", "type='name'"));
    EXPECT_EQ(ProjectOrder(), (std::vector<int32_t>{20, 21, 22}));
    EXPECT_EQ(Field("a")->m_type, 0x702);
    EXPECT_EQ(Field("b")->m_type, 0x601);
    EXPECT_EQ(Field("c")->m_type, 0x702);
}

TEST_F(FieldDefsXmlTest, UnusableUidsAndEmptyNames)
{
    // The element without a uid comes first by id, but its fresh id must not take e's.
    ReadFields({}, FieldDef("a", 30, "") + FieldDef("b", 31, "") +
                       "<fieldDef id='c' type='phone'>No uid</fieldDef>" +
                       FieldDef("d", 30, "Same uid") + FieldDef("e", 32, "Kept"));
    // Two nameless fields: one message; and the definition whose uid is taken is told as left
    // out.
    const std::set<std::pair<int32_t, QString>> told{
        {16,
         QStringLiteral("Your data contains a field without a name. All fields must be named.")},
        {16,
         QStringLiteral("The field definition \"Same uid\" was left out: its id is already used "
                        "by another one.")}};
    EXPECT_EQ(m_monitor.m_messages, told);
    EXPECT_NE(Field("a"), nullptr);
    EXPECT_TRUE(Field("a")->m_name.isEmpty());
    // An element without its own id leaves a definition at its defaults that nothing names.
    EXPECT_EQ(Field("c"), nullptr);
    EXPECT_EQ(Field("d"), nullptr);
    EXPECT_EQ(Field("e")->m_name, QStringLiteral("Kept"));
}

TEST_F(FieldDefsXmlTest, FormulasFollowTheFieldsTheyUse)
{
    // a uses b, b counts: b first, then a. c and d use each other: neither. e uses a field
    // the chart lacks: nothing. f uses itself: nothing.
    ReadFields("<amounts>" + FormulaAmount("fa", SumOf(41)) +
                   FormulaAmount("fb", PackedFormula("@cnt(all)")) +
                   FormulaAmount("fc", SumOf(43)) + FormulaAmount("fd", SumOf(42)) +
                   FormulaAmount("fe", SumOf(99)) + FormulaAmount("ff", SumOf(45)) +
                   FormulaAmount("fg", SumOf(10)) + "</amounts>",
               FieldDef("a", 40, "A", "type='amount' valueInfoRef='fa'") +
                   FieldDef("b", 41, "B", "type='amount' valueInfoRef='fb'") +
                   FieldDef("c", 42, "C", "type='amount' valueInfoRef='fc'") +
                   FieldDef("d", 43, "D", "type='amount' valueInfoRef='fd'") +
                   FieldDef("e", 44, "E", "type='amount' valueInfoRef='fe'") +
                   FieldDef("f", 45, "F", "type='amount' valueInfoRef='ff'") +
                   FieldDef("g", 46, "G", "type='amount' valueInfoRef='fg'") +
                   FieldDef("p", 10, "Plain", "type='amount'"));
    const SAppliedStyle a = Field("a")->Style(ywx::kPropFormulaStyle);
    const SAppliedStyle b = Field("b")->Style(ywx::kPropFormulaStyle);
    EXPECT_EQ(b.operation, QVX::kFunctionCnt);
    EXPECT_EQ(b.operand, nullptr);
    EXPECT_EQ(a.operation, QVX::kFunctionSum);
    EXPECT_EQ(a.operand, static_cast<ywx::XObj*>(Field("b")));
    EXPECT_EQ(a.mask, ywx::CFormulaStyle::kMaskOperation);
    for (const char* id : {"c", "d", "e", "f", "p"}) {
        EXPECT_EQ(Field(id)->Style(ywx::kPropFormulaStyle).kind, -1) << id;
    }
    // A formula over a field without a formula applies at once.
    EXPECT_EQ(Field("g")->Style(ywx::kPropFormulaStyle).operand,
              static_cast<ywx::XObj*>(Field("p")));
    // b's formula came before a's.
    EXPECT_LT(b.sequence, a.sequence);
}

TEST_F(FieldDefsXmlTest, PackedFormulasResolveTheirFieldInTheProject)
{
    ReadFields({}, FieldDef("p", 7, "Plain", "type='amount'"));
    struct SCase {
        QByteArray bytes;
        int32_t operation;
        bool operand;
    };
    const SCase cases[] = {
        {QByteArray(), 0, false},
        {QByteArray("\0\0\0"), 0, false},
        {SumOf(7), QVX::kFunctionSum, true},
        // A field the project lacks: no formula at all.
        {SumOf(8), 0, false},
        {PackedFormula("@cnt(sub)"), QVX::kFunctionCnt, false},
    };
    for (const SCase& c : cases) {
        ywx::CFormulaStyle target(0);
        target.operand = ywx::XPtr<ywx::XObj>(Field("p"));
        target.rangeMin = 5;
        QV4::CFormulaBytes(c.bytes).ReadFormulaStyle(*m_project, target);
        EXPECT_EQ(target.mask, ywx::CFormulaStyle::kMaskOperation);
        EXPECT_EQ(target.operation, c.operation);
        EXPECT_EQ(target.operand.Get() != nullptr, c.operand);
        EXPECT_EQ(target.rangeMin, std::numeric_limits<double>::lowest());
        EXPECT_EQ(target.operationArg == 0, c.operation == 0);
    }
}

TEST(FieldTypeWords, ReadAndWrittenWords)
{
    struct SCase {
        const char16_t* word;
        bool money;
        int32_t code;
        bool link;
    };
    const SCase cases[] = {
        {u"text", false, 0x101, false},   {u"zip", false, 0x201, false},
        {u"phone", false, 0x401, false},  {u"ssn", false, 0x501, false},
        {u"title", false, 0x601, false},  {u"name", false, 0x702, false},
        {u"amount", false, 0x904, false}, {u"amount", true, 0xA03, false},
        {u"photo", false, 0xC05, false},  {u"link", false, 0x101, true},
        {u"mail", true, 0x101, true},     {u"Phone", false, 0x101, false},
        {u"", false, 0x101, false},
    };
    for (const SCase& c : cases) {
        const SFieldTypeWord read = FieldTypeOfWord(QStringView(c.word), c.money);
        EXPECT_EQ(read.typeCode, c.code) << QString::fromUtf16(c.word).toStdString();
        EXPECT_EQ(read.link, c.link) << QString::fromUtf16(c.word).toStdString();
    }
    struct SWritten {
        int32_t code;
        bool link;
        const char16_t* word;
    };
    const SWritten written[] = {
        {0x101, false, u"text"},   {0x101, true, u"link"},      {0xD01, false, u"text"},
        {0x401, false, u"phone"},  {0x20B03, false, u"amount"}, {0xA03, false, u"amount"},
        {0x904, false, u"amount"}, {0xC05, false, u"photo"},    {0x702, false, u"name"},
    };
    for (const SWritten& w : written) {
        EXPECT_EQ(QStringView(WordOfFieldType(w.code, w.link)), QStringView(w.word)) << w.code;
    }
}

}  // namespace
