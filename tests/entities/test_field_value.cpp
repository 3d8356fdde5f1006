/*
 * Checks how a field value stores, converts, clears, records and writes what it is given,
 * depending on the definition its id leads to. A test adds the definition, creates the value with
 * the same id and feeds it through SetPropertyById, SetName or SetStyle. It then compares the
 * stored variant or the change log. A change of value is logged as a pair, "Before" with the
 * property id of the old value and "After" with that of the new, where 92 is the empty value. What
 * must not appear in the log has to happen before the recorder is attached or the log is cleared.
 */
#include <gtest/gtest.h>

#include "EntityFixture.h"
#include "entities/CFieldVal.h"
#include "entities/ValueMapping.h"
#include "styles/CFieldValStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

constexpr uint32_t kGeneralText = 0x0101;
constexpr uint32_t kNumberField = 0x0904;
constexpr uint32_t kMoneyField = 0x0A03;
constexpr uint32_t kDateField = 0x0806;

class FieldValueTest : public EntityTest {
protected:
    // The definition comes first because the value knows its field by id alone. The recorder is
    // attached last, so that the log starts with the first change a test makes.
    XPtr<CFieldVal> MakeValue(int32_t id, uint32_t typeWord)
    {
        AddFieldDef(id, typeWord);
        XPtr<CFieldVal> value(new CFieldVal(m_project.Get(), id));
        m_project->SetChangeRecorder(&m_changes);
        return value;
    }
    // Starting values, set outside any edit.
    void SetText(CFieldVal& value, const char16_t* text)
    {
        CSetUpScope setUp(*m_project);
        // The length is given as 0, so the text is taken up to its terminating zero.
        value.SetPropertyById(kFieldValText, text, 0);
    }
    void SetNumber(CFieldVal& value, double number)
    {
        CSetUpScope setUp(*m_project);
        value.SetPropertyById(kFieldValNumber, &number, 0);
    }
};

TEST_F(FieldValueTest, TextTabsBecomeSpacesAndWhiteTextClears)
{
    XPtr<CFieldVal> value = MakeValue(5, kGeneralText);
    // The tab becomes eight spaces between the two letters.
    SetText(*value, u"a\tb");
    ASSERT_EQ(value->Value().Kind(), kVarText);
    EXPECT_EQ(value->Value().Text(), QStringLiteral("a        b"));
    // Drops the entries of the first text. A set-up scope does not silence the recorder, as the
    // entries checked below were made inside one.
    m_changes.m_log.clear();
    SetText(*value, u"\t\t ");
    EXPECT_EQ(value->Value().Kind(), kVarEmpty);
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Before 35", "After 92"}));
}

TEST_F(FieldValueTest, TextKeepsItsSpacesAndWidensEveryTab)
{
    // A tab is always worth eight spaces, whatever stands before it: " \t." is stored with one and
    // eight, nine spaces, ahead of the dot. Spaces at either end are kept, unlike in a text made
    // of white space alone.
    XPtr<CFieldVal> value = MakeValue(5, kGeneralText);
    const struct {
        const char16_t* text;
        QString stored;
    } cases[] = {
        {u"  x ", QStringLiteral("  x ")},
        {u"\tx\t", QStringLiteral("        x        ")},
        {u" \t.", QStringLiteral("         .")},
    };
    for (const auto& c : cases) {
        SetText(*value, c.text);
        ASSERT_EQ(value->Value().Kind(), kVarText);
        EXPECT_EQ(value->Value().Text(), c.stored);
    }
}

TEST_F(FieldValueTest, ChangesRecordTheEmptyValueAsOldOrNew)
{
    XPtr<CFieldVal> value = MakeValue(5, kGeneralText);
    SetText(*value, u"x");
    m_changes.m_log.clear();
    SetNumber(*value, 3.5);  // a number over a text: the stored text is not the old value
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Before 92", "After 72"}));
    EXPECT_EQ(value->Value().Kind(), kVarNumber);

    m_changes.m_log.clear();
    // Of these three calls one leaves a trace: the number is already 3.5, the first clear removes
    // it, and the second finds the value empty.
    SetNumber(*value, 3.5);
    value->SetPropertyById(kFieldValClear, nullptr, 0);
    value->SetPropertyById(kFieldValClear, nullptr, 0);
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Before 72", "After 92"}));
}

TEST_F(FieldValueTest, SameValueRecordsNothing)
{
    XPtr<CFieldVal> value = MakeValue(5, kMoneyField);
    const uint32_t words[2] = {10000, 0};
    value->SetPropertyById(kFieldValMoney, words, 0);
    value->SetPropertyById(kFieldValMoney, words, 0);
    value->SetPropertyById(kFieldValLinkText, u"link", 0);
    value->SetPropertyById(kFieldValLinkText, u"link", 0);
    // Repeating the same amount or the same link adds no entry. A link change is logged as a
    // single "Change", not as a pair.
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Before 92", "After 54", "Change 99"}));
    EXPECT_EQ(value->LinkText(), QStringLiteral("link"));
}

TEST_F(FieldValueTest, DateFieldKeepsDateTagAndIgnoresOtherVariants)
{
    XPtr<CFieldVal> value = MakeValue(6, kDateField);
    // The number property is used, but the type of the field decides the tag, so the value is
    // stored as a date.
    SetNumber(*value, 45000.0);
    EXPECT_EQ(value->Value().Kind(), kVarDate);
    value->SetName(XVariant::InitInt(3));
    EXPECT_EQ(value->Value().Kind(), kVarDate);
    // An empty variant clears the value, whereas the whole number before it left a date in place.
    value->SetName(XVariant());
    EXPECT_EQ(value->Value().Kind(), kVarEmpty);
}

TEST_F(FieldValueTest, SetNameParsesTextForNumbers)
{
    XPtr<CFieldVal> value = MakeValue(7, kNumberField);
    value->SetName(XVariant::InitInt(4));
    EXPECT_EQ(value->Value().GetDouble(), 4.0);
    value->SetName(XVariant::InitString(QStringLiteral("2.5")));
    EXPECT_EQ(value->Value().GetDouble(), 2.5);
    // Text that gives no number clears the field; the earlier 2.5 does not stay behind.
    value->SetName(XVariant::InitString(QStringLiteral("abc")));
    EXPECT_EQ(value->Value().Kind(), kVarEmpty);
    // A value whose owner is no position is not set through the box-level entry.
    EXPECT_FALSE(value->SetValueAtPosition(XVariant::InitInt(9), true));
    EXPECT_EQ(value->Value().Kind(), kVarEmpty);
}

TEST_F(FieldValueTest, LoadingRecordsNothingAndEmptyTextDisplaysEmpty)
{
    XPtr<CFieldVal> value = MakeValue(5, kGeneralText);
    XVariant shown;
    // In a text field an empty value is shown as an empty text, so callers get a variant of the
    // text kind and not an empty one.
    EXPECT_TRUE(value->GetName(shown));
    EXPECT_EQ(shown.Kind(), kVarText);
    EXPECT_TRUE(shown.Text().isEmpty());
    {
        // The quiet scope is what keeps the log empty here; the set-up scope inside SetText would
        // not do so by itself.
        CDataFactory::CQuietScope quiet(*m_project);
        SetText(*value, u"loaded");
        const int32_t missingPicture = 77;
        value->SetPropertyById(kFieldValPicture, &missingPicture, 0);
    }
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(value->Value().Kind(), kVarEmpty);  // a picture id that names none clears
}

TEST_F(FieldValueTest, RemovedDefinitionLeavesNoDanglingPointer)
{
    XPtr<CFieldVal> value = MakeValue(9, kNumberField);
    EXPECT_EQ(value->GetBaseType(), kBaseTypeNumber);
    XPtr<CDataUnknown> def;
    ASSERT_TRUE(m_project->FindObject(kTypeFieldDef, 9, &def));
    m_project->RemoveObject(def.Get());
    // Gives up the test's own reference. While it was held, a stale pointer inside the value would
    // still have led to a living object and the check would prove little.
    def.ResetObjectPtr();
    XPtr<XChFieldDef> found;
    EXPECT_FALSE(value->GetFieldDef(found));
    // With no definition left there is no type to report, and the answer is 0.
    EXPECT_EQ(value->GetBaseType(), 0);
}

TEST_F(FieldValueTest, TypeChangeConvertsNumbersToMoneyAndRecordsBoth)
{
    CTypedFieldDef* def = AddFieldDef(8, kNumberField);
    XPtr<CFieldVal> value(new CFieldVal(m_project.Get(), 8));
    SetNumber(*value, 1.5);
    m_project->SetChangeRecorder(&m_changes);
    // A type change takes three steps in this order: Begin gets the coming type while the
    // definition still has the old one, the definition changes, and End gets the former type.
    value->BeginFieldTypeChange(def, kMoneyField);
    def->m_typeWord = kMoneyField;
    value->EndFieldTypeChange(def, kNumberField);
    EXPECT_EQ(value->Value().Kind(), kVarAmount);
    // Amounts count in ten-thousandths, so 1.5 becomes 15000.
    EXPECT_EQ(value->Value().GetAmount(), 15000);
    EXPECT_EQ(m_changes.m_log,
              (std::vector<std::string>{"Before 72", "Before 92", "After 92", "After 54"}));

    value->BeginFieldTypeChange(def, kGeneralText);
    def->m_typeWord = kGeneralText;
    value->EndFieldTypeChange(def, kMoneyField);
    EXPECT_EQ(value->Value().Kind(), kVarText);
}

TEST_F(FieldValueTest, ReplaceValuesUsesTheFirstMatchingPairOnly)
{
    CTypedFieldDef* def = AddFieldDef(5, kGeneralText);
    XPtr<CFieldVal> value(new CFieldVal(m_project.Get(), 5));
    SetText(*value, u"A");
    // The pairs are A to B and B to A. Starting from A, the first gives B; applying the second to
    // that result would lead back to A.
    nsField::Score swap(kVarText);
    auto first = swap.AddItem(0);
    *first = nsField::ScoreItem(XVariant::InitString(QStringLiteral("A")));
    first->SetNewValue(XVariant::InitString(QStringLiteral("B")));
    auto second = swap.AddItem(1);
    *second = nsField::ScoreItem(XVariant::InitString(QStringLiteral("B")));
    second->SetNewValue(XVariant::InitString(QStringLiteral("A")));
    CDoingScope edit(m_project.Get());
    value->ReplaceValues(def, swap);
    EXPECT_EQ(value->Value().Text(), QStringLiteral("B"));  // a swap does not chain back
}

TEST_F(FieldValueTest, LinkFieldsShowAndTakeTheirLinkTextAsStyle)
{
    CTypedFieldDef* def = AddFieldDef(4, kGeneralText);
    XPtr<CFieldVal> value(new CFieldVal(m_project.Get(), 4));
    CDoingScope edit(m_project.Get());
    XPropT<CFieldValStyle> style;
    style.SetMask(CFieldValStyle::kMaskValue);
    value->SetStyle(style);  // not a link field: the style is not taken
    EXPECT_TRUE(value->LinkText().isEmpty());
    // The value asks its definition at the time of the call, so changing this flag is enough to
    // make the same value take the style.
    def->m_link = true;
    style.GetRecord().value.SetString(QStringLiteral("http://x"));
    value->SetStyle(style);
    EXPECT_EQ(value->LinkText(), QStringLiteral("http://x"));

    XPropT<CFieldValStyle> shown;
    shown.SetMask(CFieldValStyle::kMaskValue);
    ASSERT_TRUE(value->GetStyle(shown, 0));
    EXPECT_EQ(shown.GetRecord().value.Text(), QStringLiteral("http://x"));
    EXPECT_EQ(shown.GetRecord().flag, 1);

    CPropertyWriter writer;
    value->WriteProperties(writer);
    EXPECT_EQ(writer.m_ids, (std::vector<int32_t>{kFieldValLinkText}));
    // Without the link flag no link is written, and as the value itself is empty the writer
    // receives nothing.
    def->m_link = false;
    CPropertyWriter plain;
    value->WriteProperties(plain);
    EXPECT_TRUE(plain.m_ids.empty());
}

}  // namespace
}  // namespace qvtest
