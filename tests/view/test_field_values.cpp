/*
 * Checks how field values are ordered, turned into sort text, formatted, parsed and read back from
 * an edit control. A test builds fake fields through the fixture, sets type word, styles and
 * pattern directly on the field's definition, and passes the field to the functions under test.
 * Those reach the value in two steps: the field hands out its value object, and that object's
 * GetName yields the variant. The fixture also fixes the locale to US English, so the expected
 * separators and month names do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextEdit>
#include <memory>
#include <tuple>

#include "app/LocaleServices.h"
#include "core/ProjectFixture.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "styles/CAmountStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/StyleChars.h"
#include "view/AmountText.h"
#include "view/EditValidators.h"
#include "view/FieldValueCompare.h"

using namespace ywx;
using namespace qvtest;

namespace {

// The one type number given to both the fake fields and their value objects.
constexpr int32_t kFakeType = 9000;

// Edit controls need a widget application; made on first use and kept.
void EnsureWidgetApp()
{
    // Qt allows a single application object per process, so one that already exists is used as it
    // is.
    if (QApplication::instance()) {
        return;
    }
    // QApplication keeps references to argc and argv, so all three must outlive this call and are
    // static.
    static int argc = 1;
    static char name[] = "qv-view-tests";
    static char* argv[] = {name, nullptr};
    // Never deleted, so it lasts for every later test in the process.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Stands for a picture held as an object instead of as a path text; it needs no content, since
// only the kind of the value matters.
class CEmbeddedPicture final : public CObj {};

// A definition with the styles a test gives it; it shows values as "shown:<text>".
class CStyledDef final : public CObj, public XChFieldDef {
public:
    int32_t GetId() override { return 1; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // The base type is the low byte of the type word, so a test that sets m_typeWord changes both
    // together.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return m_kind; }
    bool HasName() override { return !m_name.isEmpty(); }
    void GetDisplayName(QString& out) override { out = m_name; }
    // Rewrites the value in place as text. Kinds without a branch, such as an empty value, stay as
    // they are and the call still succeeds.
    bool FormatValue(XVariant& value) override
    {
        if (value.Kind() == kVarText) {
            value.SetString(QStringLiteral("shown:") + value.Text());
        } else if (value.Kind() == kVarNumber || value.Kind() == kVarDate) {
            // One decimal for dates as well as numbers, so the date 38748 becomes "38748.0". The
            // date test uses that text to tell this path from the pattern path.
            value.SetString(QString::number(value.GetDouble(), 'f', 1));
        } else if (value.Kind() == kVarAmount) {
            // The same text for every amount, with a grouping comma in it, so that a sort text
            // without the comma cannot be this one passed on unchanged.
            value.SetString(QStringLiteral("1,234.50"));
        }
        return true;
    }
    bool GetAmountStyle(CAmountStyle& style) override
    {
        style = m_amount;
        return true;
    }
    bool GetMoneyStyle(CMoneyStyle& style) override
    {
        style = m_money;
        return true;
    }
    // Only the format is marked as set in the mask; it is the raw pattern from m_pattern.
    bool GetDateTimeStyle(CDateTimeStyle& style) override
    {
        style.format.SetString(m_pattern);
        style.mask = CDateTimeStyle::kMaskFormat;
        return true;
    }

    // Public, so that tests can change a definition after its field has been made.
    uint32_t m_typeWord = kTypeWordGeneral;
    int32_t m_kind = kFieldDefKindPerson;
    CAmountStyle m_amount{0};
    CMoneyStyle m_money{0};
    QString m_pattern = QStringLiteral("%x");
    // While this is empty, HasName answers false.
    QString m_name;
};

// The value object behind a field. GetName returns the stored variant whatever its kind, so
// numbers, dates, amounts and objects travel the same way as texts.
class CFakeValue final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    XVariant m_value;
};

// A field shown in a box: its type, its definition and its value object.
class CFakeField final : public CFakeEntity<XChField> {
public:
    using CFakeEntity::CFakeEntity;
    // Taken from the definition, so the field and its definition cannot disagree about the type.
    uint32_t GetTypeWord() override { return m_def->m_typeWord; }
    int32_t GetBaseType() override { return m_def->GetBaseType(); }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = XPtr<XChFieldDef>(m_def.Get());
        return true;
    }
    using CDataHolded::GetValue;
    // Answers false when there is no value object, and then also clears the caller's pointer.
    bool GetValue(XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(static_cast<CDataUnknown*>(m_value.Get()));
        return m_value.Get() != nullptr;
    }
    XPtr<CStyledDef> m_def{new CStyledDef};
    XPtr<CFakeValue> m_value;
};

// A record listing its fields.
class CFieldRecord final : public CObj, public XChPosition {
public:
    // Both counting calls are passed to CObj, so the record has a single reference count.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // Builds a new iterator on each call, so a change to the fields shows up the next time they
    // are listed.
    void GetFieldFormats(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CFakeField>& field : fields) {
            list->Add(static_cast<XChField*>(field.Get()));
        }
        // Rewinds the list after the last Add and before it is handed out.
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }
    // Kept in listing order; tests replace it or drop entries from it directly.
    std::vector<XPtr<CFakeField>> fields;
};

class FieldValuesTest : public CProjectTest {
protected:
    // Sets the process-wide default locale and gives the host matching locale services before the
    // project is made. The same services object is passed directly to the format and parse calls
    // in the tests.
    FieldValuesTest()
    {
        EnsureWidgetApp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_services = XPtr<CLocaleServices>(
            new CLocaleServices(QLocale(QLocale::English, QLocale::UnitedStates)));
        m_host->m_locale = XPtr<XLocaleInfo>(m_services.Get());
        m_project = MakeProject();
    }

    // A field of the type word holding the value; an empty value leaves no value object.
    XPtr<CFakeField> Field(uint32_t typeWord, const XVariant& value)
    {
        XPtr<CFakeField> field(new CFakeField(m_project.Get(), ++m_nextId, kFakeType));
        field->m_def->m_typeWord = typeWord;
        // A value object is made on every call, so an empty value becomes an empty variant inside
        // it and not a null m_value. Field and value take two ids in a row, 101 and 102 for the
        // first field.
        field->m_value = XPtr<CFakeValue>(new CFakeValue(m_project.Get(), ++m_nextId, kFakeType));
        field->m_value->m_value = value;
        return field;
    }
    static XVariant Text(const char* text) { return XVariant::InitString(QString::fromUtf8(text)); }
    static XVariant Number(double value)
    {
        XVariant v;
        v.SetTypedDouble(value, kVarNumber);
        return v;
    }
    // Gives both fields the same type word, so the result depends on the values alone. Callers
    // check only its sign.
    int Compare(uint32_t word, const XVariant& a, const XVariant& b)
    {
        XPtr<CFakeField> fa = Field(word, a);
        XPtr<CFakeField> fb = Field(word, b);
        return CompareFieldValues(fa.Get(), fb.Get(), nullptr);
    }

    XPtr<CLocaleServices> m_services;
    XPtr<CProject> m_project;
    int32_t m_nextId = 100;
};

}  // namespace

// Each pair is chosen so that a plain text comparison would answer differently or could not apply.
// As digits, "12-3" is 123 and comes after 45, though "1" sorts before "4". Zoe Adams comes before
// Al Brown because "Adams, Zoe" is before "Brown, Al".
TEST_F(FieldValuesTest, ValuesCompareByTheirKind)
{
    // Telephone-like texts compare without separators, padded on the left.
    EXPECT_GT(Compare(kTypeWordPhone, Text("12-3"), Text("45")), 0);
    // Without brackets, space and hyphen both texts are 0401234.
    EXPECT_EQ(Compare(kTypeWordPhone, Text("(040) 12-34"), Text("0401234")), 0);
    EXPECT_LT(Compare(kTypeWordGeneral, Text("abc"), Text("abd")), 0);
    // Amounts count ten-thousandths, so this is the smallest step below zero.
    EXPECT_LT(Compare(kTypeWordMoney, XVariant::InitAmount(-1), XVariant::InitAmount(0)), 0);
    EXPECT_GT(Compare(kTypeWordNumber, Number(2.5), Number(-3)), 0);
    EXPECT_EQ(Compare(kTypeWordNumber, Number(2.5), Number(2.5)), 0);
    XVariant early;
    XVariant late;
    early.SetTypedDouble(100, kVarDate);
    late.SetTypedDouble(200, kVarDate);
    EXPECT_LT(Compare(kTypeWordDate, early, late), 0);
    // Names compare in their "last, first" form.
    EXPECT_LT(Compare(kTypeWordPersonName, Text("Zoe Adams"), Text("Al Brown")), 0);
    // Empty values come first, and two of them are equal.
    EXPECT_LT(Compare(kTypeWordNumber, XVariant(), Number(-5)), 0);
    EXPECT_GT(Compare(kTypeWordNumber, Number(-5), XVariant()), 0);
    EXPECT_EQ(Compare(kTypeWordNumber, XVariant(), XVariant()), 0);
    // A value of the wrong kind sorts after none of the right kind.
    EXPECT_GT(Compare(kTypeWordNumber, Number(1), Text("x")), 0);
    // Two different paths compare equal: picture values are given no order by their path.
    EXPECT_EQ(Compare(kTypeWordPicture, Text("a.png"), Text("b.png")), 0);

    // Different types or type words, or a missing object, compare equal.
    XPtr<CFakeField> phone = Field(kTypeWordPhone, Text("1"));
    // The values differ in each of these pairs, so a result of 0 has to come from the mismatch of
    // types and not from equal values.
    XPtr<CFakeField> zip = Field(kTypeWordZipCode, Text("2"));
    XPtr<CFakeField> number = Field(kTypeWordNumber, Number(3));
    EXPECT_EQ(CompareFieldValues(phone.Get(), zip.Get(), nullptr), 0);
    EXPECT_EQ(CompareFieldValues(phone.Get(), number.Get(), nullptr), 0);
    EXPECT_EQ(CompareFieldValues(phone.Get(), nullptr, nullptr), 0);
}

TEST_F(FieldValuesTest, RecordsCompareByTheFieldOfAName)
{
    XPtr<CFieldRecord> a(new CFieldRecord);
    XPtr<CFieldRecord> b(new CFieldRecord);
    // Salary puts a before b, while title puts b before a, since "Boss" is before "Clerk". The
    // opposite signs below show that the name decides which field is compared.
    for (auto [record, salary, title] :
         {std::tuple{a.Get(), 10.0, "Clerk"}, std::tuple{b.Get(), 20.0, "Boss"}}) {
        XPtr<CFakeField> s = Field(kTypeWordNumber, Number(salary));
        s->m_def->m_name = QStringLiteral("Salary");
        XPtr<CFakeField> t = Field(kTypeWordGeneral, Text(title));
        t->m_def->m_name = QStringLiteral("Title");
        // The title is first and the salary last; the pop_back and the fields[0] checks further
        // down rely on this order.
        record->fields = {t, s};
    }
    EXPECT_LT(CompareByFieldName(a.Get(), b.Get(), QStringLiteral("Salary")), 0);
    EXPECT_GT(CompareByFieldName(a.Get(), b.Get(), QStringLiteral("Title")), 0);
    // The name matches exactly; a missing field, name or record compares equal.
    EXPECT_EQ(CompareByFieldName(a.Get(), b.Get(), QStringLiteral("salary")), 0);
    EXPECT_EQ(CompareByFieldName(a.Get(), b.Get(), QString()), 0);
    EXPECT_EQ(CompareByFieldName(a.Get(), nullptr, QStringLiteral("Title")), 0);
    // Takes the salary away from b only. One side without the field is enough for an equal result.
    b->fields.pop_back();
    EXPECT_EQ(CompareByFieldName(a.Get(), b.Get(), QStringLiteral("Salary")), 0);

    // Here the fields are passed directly, with no name: "Clerk" against "Boss".
    EXPECT_GT(CompareItemValues(a->fields[0].Get(), b->fields[0].Get()), 0);
    EXPECT_EQ(CompareItemValues(a->fields[0].Get(), a.Get()), 0);  // no field value object
    EXPECT_EQ(CompareItemValues(nullptr, b->fields[0].Get()), 0);
}

TEST_F(FieldValuesTest, SortTextsArePlain)
{
    QString text;
    // The pair \r\n gives one space, just like the single \n, so no double space appears after
    // John.
    XPtr<CFakeField> name = Field(kTypeWordPersonName, Text("John\r\nSmith\nJr."));
    EXPECT_TRUE(FieldValueSortText(text, name.Get()));
    EXPECT_EQ(text, QStringLiteral("John Smith Jr."));

    // 12345000 ten-thousandths are 1234.5, written with two decimals.
    XPtr<CFakeField> money = Field(kTypeWordMoney, XVariant::InitAmount(12345000));
    EXPECT_TRUE(FieldValueSortText(text, money.Get()));
    EXPECT_EQ(text, QStringLiteral("1234.50"));  // without the user's grouping

    XPtr<CFakeField> linked = Field(kTypeWordPicture, Text("/pictures/a.png"));
    EXPECT_TRUE(FieldValueSortText(text, linked.Get()));
    EXPECT_EQ(text, QStringLiteral("/pictures/a.png"));
    // The variant holds an object where the linked picture holds a text, and that is what leads to
    // the fixed word.
    XPtr<CFakeField> embedded = Field(kTypeWordPicture, XVariant::InitObject(new CEmbeddedPicture));
    EXPECT_TRUE(FieldValueSortText(text, embedded.Get()));
    EXPECT_EQ(text, QStringLiteral("EMBEDDED"));
    // An empty picture has no sort text, so the call answers false, as it does for a null field.
    XPtr<CFakeField> none = Field(kTypeWordPicture, XVariant());
    EXPECT_TRUE(IsPictureEmpty(none.Get()));
    EXPECT_FALSE(FieldValueSortText(text, none.Get()));
    EXPECT_FALSE(FieldValueSortText(text, nullptr));
}

TEST_F(FieldValuesTest, AmountAndMoneyTextsShowTheLeastDecimalsOfTheStyle)
{
    // The mask names the parts of the style that count; the digit count itself is filled in by the
    // loop for each case.
    CAmountStyle amount(CAmountStyle::kMaskNumDigits | CAmountStyle::kMaskDecimalSep |
                        CAmountStyle::kMaskThousandSep | CAmountStyle::kMaskGrouping);
    SetChars(amount.decimalSep, u",");
    SetChars(amount.thousandSep, u".");
    amount.grouping = 3;
    // The digit count is a minimum and not a rounding: with 2, 12.5 is padded to "12,50" but
    // 12.125 keeps its third decimal, and with 0, 0.5 still shows as "0,5". A size of 1e15 is
    // still written out, while 1.5e15 of either sign gives the overflow marker.
    struct SCase {
        int digits;
        double value;
        const char* expected;
    } const cases[] = {
        {2, 12.5, "12,50"},       {2, 12.125, "12,125"},
        {2, 12, "12,00"},         {0, 12, "12"},
        {0, 0.5, "0,5"},          {2, 1e15, "1.000.000.000.000.000,00"},
        {2, 1.5e15, "#Overflow"}, {2, -1.5e15, "#Overflow"},
    };
    QString text;
    for (const SCase& c : cases) {
        amount.numDigits = static_cast<int16_t>(c.digits);
        FormatAmountText(Number(c.value), amount, text, m_services.Get());
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.value << " with " << c.digits;
    }
    // The text still holds the marker of the last case, so this also shows that an empty value
    // clears the output.
    FormatAmountText(XVariant(), amount, text, m_services.Get());
    EXPECT_TRUE(text.isEmpty());

    CMoneyStyle money(CMoneyStyle::kAllFieldsMask);
    SetChars(money.decimalSep, u".");
    SetChars(money.thousandSep, u",");
    SetChars(money.currency, u"EUR");
    money.grouping = 3;
    // Order 3 puts the currency after the number with a space between, as in "5 EUR".
    money.positiveOrder = 3;
    money.negativeOrder = 8;
    money.numDigits = 0;
    // 50000 ten-thousandths are 5, and with a minimum of 0 digits no decimals are added.
    FormatMoneyText(XVariant::InitAmount(50000), money, text, m_services.Get());
    EXPECT_EQ(text, QStringLiteral("5 EUR"));
    // Six digits are asked for, but money carries four decimals, so 51234 shows as "5.1234"
    // without padding zeros.
    money.numDigits = 6;
    FormatMoneyText(XVariant::InitAmount(51234), money, text, m_services.Get());
    EXPECT_EQ(text, QStringLiteral("5.1234 EUR"));
    // The invalid amount gives an empty text and replaces the one left by the call before.
    FormatMoneyText(XVariant::InitAmount(kInvalidMoney), money, text, m_services.Get());
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(FieldValuesTest, TextsParseWithTheStylesSymbols)
{
    CAmountStyle style(CAmountStyle::kMaskDecimalSep | CAmountStyle::kMaskThousandSep);
    double number = 0;
    SetChars(style.decimalSep, u",");
    SetChars(style.thousandSep, u".");
    EXPECT_TRUE(ParseAmountText(QStringLiteral("1.234,5"), style, number, m_services.Get()));
    EXPECT_DOUBLE_EQ(number, 1234.5);
    // Both separators are now a dot. The last dot is read as the decimal point and the earlier one
    // as grouping, so "1.234.5" is still 1234.5.
    SetChars(style.decimalSep, u".");
    EXPECT_TRUE(ParseAmountText(QStringLiteral("1.234.5"), style, number, m_services.Get()));
    EXPECT_DOUBLE_EQ(number, 1234.5);
    // A stray letter after the digits makes the whole text fail; the leading "1.2" is not accepted
    // alone.
    EXPECT_FALSE(ParseAmountText(QStringLiteral("1.2x"), style, number, m_services.Get()));
    SetChars(style.decimalSep, u",");
    SetChars(style.thousandSep, u"'");
    EXPECT_TRUE(ParseAmountText(QStringLiteral("-1'234'567,25"), style, number, m_services.Get()));
    EXPECT_DOUBLE_EQ(number, -1234567.25);

    CMoneyStyle money(CMoneyStyle::kMaskDecimalSep | CMoneyStyle::kMaskThousandSep |
                      CMoneyStyle::kMaskCurrency);
    SetChars(money.decimalSep, u",");
    SetChars(money.thousandSep, u" ");
    SetChars(money.currency, u"kr");
    int64_t count = 0;
    // The currency word and the grouping space are skipped: 1234.5 times 10000 is 12345000.
    EXPECT_TRUE(ParseMoneyText(QStringLiteral("1 234,5 kr"), money, count, m_services.Get()));
    EXPECT_EQ(count, 12345000);
    // Too large for money: no value, and no overflow marker either.
    count = 7;
    EXPECT_FALSE(
        ParseMoneyText(QStringLiteral("99999999999999999999"), money, count, m_services.Get()));
    // The failed parse leaves the caller's 7 in place.
    EXPECT_EQ(count, 7);
}

TEST_F(FieldValuesTest, ValidatorsShowAndReadTheFieldsValue)
{
    struct SCase {
        uint32_t typeWord;
        bool made;
    } const kinds[] = {
        {kTypeWordGeneral, false}, {kTypeWordPhone, true},      {kTypeWordSocialSecurity, true},
        {kTypeWordEmail, false},   {kTypeWordPersonName, true}, {kTypeWordMoney, true},
        {kTypeWordNumber, true},   {kTypeWordDate, true},       {kTypeWordPicture, false},
    };
    // The fields are all empty here, so whether a validator is made depends on the type word and
    // not on there being a value.
    for (const SCase& c : kinds) {
        XPtr<CFakeField> field = Field(c.typeWord, XVariant());
        EXPECT_EQ(CreateFieldValidator(field.Get(), m_host.Get()) != nullptr, c.made)
            << std::hex << c.typeWord;
    }

    // Declared before the validators that attach to it, so it is destroyed after them. They take
    // turns on this one control.
    QTextEdit edit;
    XPtr<CFakeField> amountField = Field(kTypeWordNumber, Number(12.5));
    // Only the digit count is set in the style; the dot and comma used below are those of the
    // host's US locale.
    amountField->m_def->m_amount = CAmountStyle(CAmountStyle::kMaskNumDigits);
    amountField->m_def->m_amount.numDigits = 1;
    std::unique_ptr<CQVEditFieldValidator> amount =
        CreateFieldValidator(amountField.Get(), m_host.Get());
    ASSERT_TRUE(amount);
    amount->Attach(&edit, nullptr);
    QString shown;
    amount->GetDisplayText(shown);
    EXPECT_EQ(shown, QStringLiteral("12.5"));
    EXPECT_FALSE(amount->IsLocked());

    // Starts from another number, so a read that changed nothing would be noticed.
    XVariant value = Number(99);
    // The second argument is where the cursor goes.
    amount->SetText(QStringLiteral("1,234.25"), 3);
    EXPECT_EQ(edit.textCursor().position(), 3);
    ASSERT_TRUE(amount->GetValue(value));
    EXPECT_DOUBLE_EQ(value.GetDouble(), 1234.25);
    // Text that is no number keeps the value as it was.
    amount->SetText(QStringLiteral("twelve"), 0);
    EXPECT_FALSE(amount->GetValue(value));
    EXPECT_DOUBLE_EQ(value.GetDouble(), 1234.25);
    // Blank text is a valid entry and gives an empty value, unlike "twelve", which fails and
    // leaves the value alone.
    amount->SetText(QStringLiteral("  "), 0);
    EXPECT_TRUE(amount->GetValue(value));
    EXPECT_EQ(value.Kind(), kVarEmpty);
    EXPECT_TRUE(amount->CanUndo());
    // Goes back exactly one SetText, from the blanks to "twelve".
    EXPECT_TRUE(amount->Undo());
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("twelve"));

    XPtr<CFakeField> nameField = Field(kTypeWordPersonName, Text("smith,  john"));
    std::unique_ptr<CQVEditFieldValidator> name =
        CreateFieldValidator(nameField.Get(), m_host.Get());
    name->Attach(&edit, nullptr);
    // The stored name is shown as it is, with its comma and double space; only the text read back
    // is trimmed.
    name->GetDisplayText(shown);
    EXPECT_EQ(shown, QStringLiteral("smith,  john"));
    name->SetText(QStringLiteral("  Ann Lee "), 0);
    ASSERT_TRUE(name->GetValue(value));
    EXPECT_EQ(value.Text(), QStringLiteral("Ann Lee"));

    XPtr<CFakeField> moneyField = Field(kTypeWordMoney, XVariant::InitAmount(10000));
    std::unique_ptr<CQVEditFieldValidator> money =
        CreateFieldValidator(moneyField.Get(), m_host.Get());
    money->Attach(&edit, nullptr);
    money->SetText(QStringLiteral("99999999999999999999"), 0);
    // The variant still holds the name text, so it is set to a known amount to show that the
    // failed read keeps it.
    value = XVariant::InitAmount(5);
    EXPECT_FALSE(money->GetValue(value));
    EXPECT_EQ(value.GetAmount(), 5);
}

TEST_F(FieldValuesTest, CalculatedNumbersAreLocked)
{
    QTextEdit edit;
    XPtr<CFakeField> field = Field(kTypeWordMoney, XVariant::InitAmount(10000));
    // The formula kind is what locks the field; its type word and value are those of ordinary
    // money.
    field->m_def->m_kind = kFieldDefKindFormula;
    std::unique_ptr<CQVEditFieldValidator> validator =
        CreateFieldValidator(field.Get(), m_host.Get());
    validator->Attach(&edit, nullptr);
    // The lock does not stop SetText, which puts in the text that must survive.
    validator->SetText(QStringLiteral("$1.00"), 0);
    // Without a selection Cut would have nothing to remove, and the final check would prove
    // nothing.
    edit.selectAll();
    EXPECT_TRUE(validator->IsLocked());
    EXPECT_TRUE(validator->CanCopy());
    EXPECT_FALSE(validator->CanCut());
    validator->Cut();
    validator->Clear();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("$1.00"));
}

TEST_F(FieldValuesTest, DatesShowInThePatternUnlessItShowsTheYear)
{
    XVariant date;
    date.SetTypedDouble(38748, kVarDate);  // 31 January 2006
    XPtr<CFakeField> field = Field(kTypeWordDate, date);
    QString shown;
    field->m_def->m_pattern = QStringLiteral("%d %B");
    // Each call makes a new validator, so it sees the pattern just set. No edit control is
    // attached, as the display text does not need one.
    CreateFieldValidator(field.Get(), m_host.Get())->GetDisplayText(shown);
    EXPECT_EQ(shown, QStringLiteral("31 January"));
    field->m_def->m_pattern = QStringLiteral("%x");  // the user's short date shows the year
    CreateFieldValidator(field.Get(), m_host.Get())->GetDisplayText(shown);
    // The text comes from the definition's FormatValue, which writes a date as a number with one
    // decimal.
    EXPECT_EQ(shown, QStringLiteral("38748.0"));
}
