/*
 * Drives CFieldDef from outside and checks what a field then reports. Tests get fields from
 * MakeField and push values in by one of three routes: SetProperty, SetPropertyQuiet, which stands
 * for a file reader, and SetStyle, which carries a masked style record. They then read back the
 * type word, kind, options, formats and formula record, or let a logging action collect what
 * AcceptAction writes. Formula tests swap in their own check functions and keep the former pair to
 * put back. Undo tests wrap edits in BeginDoing and EndDoing, so that one UndoRedoCommand step
 * covers exactly the edits of one lambda.
 */
#include <gtest/gtest.h>

#include <map>

#include "definitions/FieldDefFixture.h"
#include "definitions/FormulaChecks.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CFormula6.h"
#include "styles/CIncrementStyle.h"

using namespace ywx;
using namespace qvtest;

namespace {

// The property receives only an address and a length of 0, so T alone decides how wide the stored
// value is. Callers therefore name the type where a constant would deduce another one, as in
// SetValue<int16_t> for the kind and SetValue<uint32_t> for the type word.
template <class T>
void SetValue(CDataUnknown* object, int32_t id, T value)
{
    object->SetProperty(id, &value, 0);
}

TEST_F(FieldDefTest, ConstructedAndAttachedFieldsStartAsGeneralDataFields)
{
    // Built by the constructor alone, the field still has the new-field word and no options. The
    // word 0x20101, the group's options and the font are checked on the field from MakeField
    // below.
    XPtr<CFieldDef> loose(new CFieldDef(m_project.Get(), 40));
    EXPECT_EQ(loose->GetTypeWord(), static_cast<uint32_t>(kTypeWordNewField));
    EXPECT_EQ(loose->GetKind(), kFieldDefKindPerson);
    EXPECT_EQ(loose->GetOptions(), 0);

    CFieldDef* field = MakeField(kTypeWordNewField);
    EXPECT_EQ(field->GetTypeWord(), 0x20101u);
    EXPECT_EQ(field->GetKind(), kFieldDefKindPerson);
    // The options of the General group's default, and its text style as the font.
    EXPECT_EQ(field->GetOptions(), CFakeCtgDefaults::kGeneralOptions);
    ASSERT_NE(field->GetPrimaryFormat(), nullptr);
    EXPECT_EQ(field->GetPrimaryFormat()->GetTypeCode(), kTypeLogFont);
}

// A run of control characters becomes one space, and a run at the start is dropped altogether. So
// "a\t\tb\n" is stored as "a b " with its trailing space, while "\t\r\n", which is nothing but a
// leading run, leaves an empty name.
TEST_F(FieldDefTest, NamesGivenWithACountLoseTheirControlCharacters)
{
    struct SCase {
        std::u16string given;
        QString stored;
    };
    const SCase cases[] = {
        {u"a\t\tb\n", QStringLiteral("a b ")},
        {u"\nab", QStringLiteral("ab")},
        {u"\t\r\n", QString()},
        {u"plain", QStringLiteral("plain")},
    };
    CFieldDef* field = MakeField();
    for (const SCase& c : cases) {
        // The count is in UTF-16 units, and passing one is what turns the cleaning on.
        field->SetProperty(kPropIdName, c.given.data(), static_cast<int32_t>(c.given.size()));
        EXPECT_EQ(field->Name(), c.stored);
    }
    // Without a count the text is taken as it is.
    field->SetProperty(kPropIdName, u"x\ty", 0);
    EXPECT_EQ(field->Name(), QStringLiteral("x\ty"));
}

TEST_F(FieldDefTest, OnlyReadersGiveOtherKindsThanDataAndFormula)
{
    CFieldDef* field = MakeField();
    // The ordinary route ignores kind 2 without an error, so the field stays a data field. The
    // same value is taken below through SetPropertyQuiet.
    SetValue<int16_t>(field, kFieldPropKind, 2);
    EXPECT_EQ(field->GetKind(), kFieldDefKindPerson);
    const int16_t readerKind = 2;
    m_project->SetPropertyQuiet(field, kFieldPropKind, &readerKind, 0);
    EXPECT_EQ(field->GetKind(), 2);
}

// A null value must be ignored on both routes even when the length says 5, so neither route may go
// by the length alone.
TEST_F(FieldDefTest, PropertiesWithoutAValueChangeNothing)
{
    CFieldDef* field = MakeField(kTypeWordDate);
    // A pattern is set beforehand so that a null write which cleared it would show up in the last
    // check.
    field->SetProperty(kFieldPropDatePattern, u"d", 1);
    // Creating the field and setting its pattern may have logged changes; clearing here leaves the
    // log to the null writes alone.
    m_changes.m_log.clear();
    for (const int32_t id :
         {kFieldPropTypeWord, kFieldPropKind, kFieldPropOptionsLow, kFieldPropDatePattern,
          kFieldPropValueFormat, kFieldPropFont, kFieldPropDesignated, kFieldPropOptionsHigh,
          kFieldPropIncrementFlags, kFieldPropIncrementValue1}) {
        m_project->SetPropertyQuiet(field, id, nullptr, 5);
        field->SetProperty(id, nullptr, 5);
    }
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(field->GetTypeWord(), static_cast<uint32_t>(kTypeWordDate));
    EXPECT_EQ(field->GetValueFormat().Text(), QStringLiteral("d"));
}

// Kind, formula record and formula bit move together: setting the kind makes or drops the other
// two, and a type word with the bit set makes the kind and the record.
TEST_F(FieldDefTest, KindThreeMakesAFormulaAndSetsTheFormulaBit)
{
    CFieldDef* field = MakeField();
    // Both options are set while the field is still a data field. When the kind changes, option
    // 0002 is removed and the link option is the one low option left.
    SetValue<uint16_t>(field, kFieldPropOptionsLow, kFieldOption0002 | kFieldOptionLink);
    SetValue<int16_t>(field, kFieldPropKind, kFieldDefKindFormula);
    ASSERT_NE(field->FormulaRecord(), nullptr);
    EXPECT_EQ(field->GetTypeWord() & kTypeWordFormulaBit, kTypeWordFormulaBit);
    // Options 2 and 4 do not stay on a formula field.
    EXPECT_EQ(field->GetOptions() & kFieldOptionsLowMask, kFieldOptionLink);

    // Cleared so that the two log checks below see only the step back to a data field.
    m_changes.m_log.clear();
    SetValue<int16_t>(field, kFieldPropKind, kFieldDefKindPerson);
    EXPECT_EQ(field->FormulaRecord(), nullptr);
    EXPECT_EQ(field->GetTypeWord() & kTypeWordFormulaBit, 0u);
    // The dropped formula goes into one callback entry (see the undo tests), not member by member.
    EXPECT_FALSE(m_changes.Has("before 256"));
    EXPECT_TRUE(m_changes.Has("value 34"));

    // A reader's formula word makes the field a formula field before the word is stored.
    const uint32_t word = kTypeWordNumber | kTypeWordFormulaBit;
    // The field is a data field again at this point, so the formula kind checked next can come
    // only from the bit in this word.
    m_project->SetPropertyQuiet(field, kFieldPropTypeWord, &word, 0);
    EXPECT_EQ(field->GetKind(), kFieldDefKindFormula);
    EXPECT_EQ(field->GetTypeWord(), word);
}

// The exclusive option belongs to one field of the project at a time, so giving it to the second
// field takes it from the first without a call on the first.
TEST_F(FieldDefTest, ExclusiveOptionMovesAndLinkOptionReportsItsOwnFlag)
{
    CFieldDef* first = MakeField();
    CFieldDef* second = MakeField();
    SetValue<uint16_t>(first, kFieldPropOptionsLow, kFieldOptionExclusive);
    SetValue<uint16_t>(second, kFieldPropOptionsLow, kFieldOptionExclusive);
    EXPECT_EQ(first->GetOptions() & kFieldOptionExclusive, 0);
    EXPECT_EQ(second->GetOptions() & kFieldOptionExclusive, kFieldOptionExclusive);

    // The exclusive option's moves may have left change flags on the first field. After the reset,
    // the exact comparison below proves that the link option raises its own flag and no other.
    m_project->GetUpdateInfo().Reset();
    SetValue<uint16_t>(first, kFieldPropOptionsLow, kFieldOptionLink);
    EXPECT_EQ(FlagsOf(first), static_cast<uint32_t>(kFieldChangedLinkOption));
}

// The primary-email option needs an email type word and has one holder. It is refused on a number
// field, moves from the first email field to the second, and goes when its holder changes type.
TEST_F(FieldDefTest, PrimaryEmailBelongsToOneEmailField)
{
    CFieldDef* number = MakeField(kTypeWordNumber);
    const uint16_t primary = kFieldOptionPrimaryEmail;
    // The quiet route skips some checks, as the kind test shows, but not this one: a number field
    // refuses the option from a reader as well.
    m_project->SetPropertyQuiet(number, kFieldPropOptionsHigh, &primary, 0);
    EXPECT_EQ(number->GetOptions() & kFieldOptionPrimaryEmail, 0);

    CFieldDef* first = MakeField(kTypeWordEmail);
    CFieldDef* second = MakeField(kTypeWordEmail);
    // No type is named here because primary is already a uint16_t, the width this property is read
    // with.
    SetValue(first, kFieldPropOptionsHigh, primary);
    SetValue(second, kFieldPropOptionsHigh, primary);
    EXPECT_EQ(first->GetOptions() & kFieldOptionPrimaryEmail, 0);
    EXPECT_EQ(second->GetOptions() & kFieldOptionPrimaryEmail, kFieldOptionPrimaryEmail);
    // A type change drops it.
    SetValue<uint32_t>(second, kFieldPropTypeWord, kTypeWordGeneral);
    EXPECT_EQ(second->GetOptions() & kFieldOptionPrimaryEmail, 0);
}

// What a value format may hold depends on the data type: a date takes a pattern text, a person
// name takes a number, and a general field keeps none.
TEST_F(FieldDefTest, ValueFormatFollowsTheDataType)
{
    CFieldDef* general = MakeField();
    general->SetProperty(kFieldPropDatePattern, u"yyyy", 4);
    // The pattern is dropped without an error, and the format stays empty instead of holding a
    // text the type cannot use.
    EXPECT_EQ(general->GetValueFormat().Kind(), kVarEmpty);

    CFieldDef* date = MakeField(kTypeWordDate);
    date->SetProperty(kFieldPropDatePattern, u"yyyy", 4);
    EXPECT_EQ(date->GetValueFormat().Text(), QStringLiteral("yyyy"));

    CFieldDef* name = MakeField(kTypeWordPersonName);
    EXPECT_EQ(name->GetValueFormat().GetInt(), CFakeCtgDefaults::kNameFormat);
    SetValue<int32_t>(name, kFieldPropValueFormat, 7);
    // The mask names the member wanted from the field; the 7 written as a plain property must come
    // back through the style.
    CNameStyle style(CNameStyle::kMaskNameFormat);
    EXPECT_TRUE(name->GetNameStyle(style));
    EXPECT_EQ(style.nameFormat, 7);

    // A font id that finds no record leaves the reference alone.
    CDataCached* font = general->GetPrimaryFormat();
    // Id 9999 matches no record, so the old font stays. The id -1 further down is different: it
    // clears the reference on purpose.
    SetValue<int32_t>(general, kFieldPropFont, 9999);
    EXPECT_EQ(general->GetPrimaryFormat(), font);
    SetValue<int32_t>(general, kFieldPropFont, -1);
    EXPECT_EQ(general->GetPrimaryFormat(), nullptr);
}

// The restriction set lives and dies with a bit of the type word. Writing the word with the bit
// creates the set, and writing it without the bit removes it.
TEST_F(FieldDefTest, RestrictionBitMakesAndRemovesTheRestrictionSet)
{
    CFieldDef* field = MakeField();
    XPtr<XObj> restriction;
    EXPECT_FALSE(field->GetRestriction(restriction));
    SetValue<uint32_t>(field, kFieldPropTypeWord, kTypeWordGeneral | kTypeWordRestrictionBit);
    ASSERT_TRUE(field->GetRestriction(restriction));
    // The set carries its field's id, so it can be matched to the field without a separate link.
    EXPECT_EQ(restriction->AsDataObject()->GetId(), field->GetId());
    SetValue<uint32_t>(field, kFieldPropTypeWord, kTypeWordGeneral);
    EXPECT_FALSE(field->GetRestriction(restriction));
}

// A field is written with a word the target version can read, while the field itself keeps its
// full word.
TEST_F(FieldDefTest, OlderVersionsGetTheWordsTheyKnow)
{
    struct SCase {
        uint32_t word;
        int32_t version;
        uint32_t written;
        bool writesHighOptions;
    };
    // An email word with the restriction bit shows the steps: 0x600F2 gets a plain general word
    // and no high options, 0x800F2 gets the email type without the bit, and 0xB00F2 gets both. The
    // formula bit is kept even at 0x600F2, where the email type under it turns into general.
    const SCase cases[] = {
        {kTypeWordEmail | kTypeWordRestrictionBit, 0x600F2, kTypeWordGeneral, false},
        {kTypeWordEmail | kTypeWordFormulaBit, 0x600F2, kTypeWordGeneral | kTypeWordFormulaBit,
         false},
        {kTypeWordEmail | kTypeWordRestrictionBit, 0x800F2, kTypeWordEmail, true},
        {kTypeWordEmail | kTypeWordRestrictionBit, 0xB00F2,
         kTypeWordEmail | kTypeWordRestrictionBit, true},
    };
    for (const SCase& c : cases) {
        CFieldDef* field = MakeField();
        // The quiet route lets the table hand over the whole word at once, formula bit included,
        // the way a reader does.
        m_project->SetPropertyQuiet(field, kFieldPropTypeWord, &c.word, 0);
        CWriteLog log(c.version);
        field->AcceptAction(log);
        EXPECT_EQ(log.m_typeWord, c.written) << std::hex << c.word << " " << c.version;
        EXPECT_EQ(log.Wrote(kFieldPropOptionsHigh), c.writesHighOptions);
        EXPECT_TRUE(log.Wrote(kFieldPropFont));
    }
}

// Readers depend on the order of the ids as well as on their presence, so the whole list is
// compared and an extra or missing id fails too.
TEST_F(FieldDefTest, PropertiesAreWrittenInOrder)
{
    CFieldDef* date = MakeField(kTypeWordDate);
    // The date pattern is written only for a field that has one; here it lands between the high
    // options and the font.
    date->SetProperty(kFieldPropDatePattern, u"d.M.yyyy", 8);
    date->SetProperty(kPropIdName, u"Start", 5);
    CWriteLog current(0xB00F2);
    date->AcceptAction(current);
    EXPECT_EQ(current.m_ids,
              (std::vector<int32_t>{kFieldPropTypeWord, kFieldPropKind, kFieldPropOptionsLow,
                                    kFieldPropOptionsHigh, kFieldPropDatePattern, kFieldPropFont,
                                    kFieldPropTextFormat, kFieldPropShadow, kPropIdName}));

    // The field with id 5 writes its formats under the picture ids, and only from 0x700F2.
    CFieldDef* picture = MakeField(kTypeWordPicture, 5);
    // The id decides which property ids the formats are written under, so the rest means nothing
    // unless the project really gave out 5.
    ASSERT_EQ(picture->GetId(), 5);
    CWriteLog old(0x600F2);
    picture->AcceptAction(old);
    CWriteLog now(0x700F2);
    picture->AcceptAction(now);
    for (const int32_t id : {kFieldPropFont, kFieldPropBackground}) {
        EXPECT_FALSE(old.Wrote(id));
    }
    EXPECT_FALSE(now.Wrote(kFieldPropFont));
    EXPECT_TRUE(now.Wrote(kFieldPropBackground));
    EXPECT_TRUE(now.Wrote(kFieldPropPictureShadow));
}

// Each data type shows only values of its own kind. A mismatch is not a failure: FormatValue still
// returns true and turns the value into an empty text, as with the text "12" in a money field or
// the integer 4 in a general one.
TEST_F(FieldDefTest, FormatValueShowsValuesOfTheRightKindOnly)
{
    struct SCase {
        uint32_t word;
        XVariant value;
        QString shown;
    };
    const SCase cases[] = {
        {kTypeWordMoney, XVariant::InitString(QStringLiteral("12")), QString()},
        {kTypeWordMoney, XVariant::InitAmount(50000), QStringLiteral("money:50000:0")},
        {kTypeWordNumber, XVariant::InitTypedDouble(2.5, kVarNumber), QStringLiteral("number:2.5")},
        {kTypeWordNumber, XVariant::InitString(QStringLiteral("2")), QString()},
        {kTypeWordZipCode, XVariant::InitString(QStringLiteral("123")),
         QStringLiteral("mask2:123")},
        {kTypeWordGeneral, XVariant::InitString(QStringLiteral("123")), QStringLiteral("123")},
        {kTypeWordGeneral, XVariant::InitInt(4), QString()},
        {kTypeWordPersonName, XVariant::InitString(QStringLiteral("Ann")),
         QStringLiteral("name3:Ann")},
        {kTypeWordDate, XVariant::InitTypedDouble(3, kVarDate), QStringLiteral("date:3:")},
        {kTypeWordPicture, XVariant::InitString(QStringLiteral("p")), QString()},
    };
    for (const SCase& c : cases) {
        CFieldDef* field = MakeField(c.word);
        // FormatValue replaces the value in place and the table is const, so each case works on a
        // copy.
        XVariant value = c.value;
        EXPECT_TRUE(field->FormatValue(value));
        EXPECT_EQ(value.Kind(), kVarText);
        EXPECT_EQ(value.Text(), c.shown) << std::hex << c.word;
    }
    // The text form that field values ask for.
    CFieldDef* money = MakeField(kTypeWordMoney);
    XVariant amount = XVariant::InitAmount(7);
    EXPECT_TRUE(money->FormatValueAsText(amount));
    EXPECT_EQ(amount.Text(), QStringLiteral("money:7:0"));

    // A name format outside 1 to 62 leaves the name as it is.
    CFieldDef* name = MakeField(kTypeWordPersonName);
    // 63 is the first number above the range, so the name must come out bare, without the prefix
    // that the table above expects for a valid format.
    SetValue<int32_t>(name, kFieldPropValueFormat, 63);
    XVariant value = XVariant::InitString(QStringLiteral("Ann"));
    name->FormatValue(value);
    EXPECT_EQ(value.Text(), QStringLiteral("Ann"));
}

// Number fields use an empty variant for "no value", general fields an empty text. Code that
// compares with the empty value must ask the field instead of assuming one kind.
TEST_F(FieldDefTest, EmptyValuesByDataType)
{
    // Starting with the integer 1 proves that GetEmptyValue overwrites what it is given.
    XVariant value = XVariant::InitInt(1);
    MakeField(kTypeWordNumber)->GetEmptyValue(value);
    EXPECT_EQ(value.Kind(), kVarEmpty);
    MakeField(kTypeWordGeneral)->GetEmptyValue(value);
    EXPECT_EQ(value.Kind(), kVarText);
    EXPECT_TRUE(value.Text().isEmpty());
}

// Which styles a field can give depends on its data type: a general field has no money style, but
// it does answer for the increment and field-definition styles.
TEST_F(FieldDefTest, StyleKindsFollowTheGroup)
{
    CFieldDef* general = MakeField();
    // All members are asked for, and the refusal must also clear the mask, so that a caller who
    // looks only at the mask finds nothing valid in the record.
    CMoneyStyle money(CMoneyStyle::kAllFieldsMask);
    EXPECT_FALSE(general->GetMoneyStyle(money));
    EXPECT_EQ(money.mask, 0u);

    SetValue<uint16_t>(general, kFieldPropIncrementFlags, 3);
    // Going from 3 back to 0 checks that zero is stored as a value of its own and not passed over
    // as "not given".
    SetValue<uint16_t>(general, kFieldPropIncrementFlags, 0);
    SetValue<int32_t>(general, kFieldPropIncrementValue2, 12);
    XPtr<XProperty> increment;
    ASSERT_TRUE(CreateProperty(&increment, kPropIncrementStyle));
    EXPECT_TRUE(general->GetStyle(*increment, 0));
    // The cast is to a reference, so a property of another type throws and fails the test instead
    // of giving a null record.
    const auto& record = dynamic_cast<XPropT<CIncrementStyle>&>(*increment).GetRecord();
    EXPECT_EQ(record.incrementFlags, 0u);
    EXPECT_EQ(record.incrementStep, 12);

    // The mask lists what the caller wants to know; the field fills in the type, the class and
    // flag 0100 from its word, kind and options.
    CFieldDefStyle style(CFieldDefStyle::kMaskType | CFieldDefStyle::kMaskFieldClass |
                         CFieldDefStyle::kMaskFlag0100);
    EXPECT_TRUE(general->GetFieldDefStyle(style));
    EXPECT_EQ(static_cast<uint32_t>(style.type), general->GetTypeWord());
    EXPECT_EQ(style.fieldClass, kFieldDefKindPerson);
    EXPECT_EQ(style.flags & CFieldDefStyle::kFlag0100, CFieldDefStyle::kFlag0100);
}

// Setting the negative order alone also picks the positive order that goes with it, so the two do
// not drift apart: 9 brings 2, and 13 brings 3.
TEST_F(FieldDefTest, NegativeCurrencyFormatBringsItsPositiveFormat)
{
    struct SCase {
        int16_t negative;
        int16_t storedNegative;
        int16_t positive;
    };
    // 16 is not kept: it is stored as 5, and the positive order 1 follows from that stored value,
    // just as in the row for 5. One field runs through all the rows, so each must replace what the
    // row before it left.
    const SCase cases[] = {{9, 9, 2}, {2, 2, 0}, {5, 5, 1}, {13, 13, 3}, {16, 5, 1}};
    CFieldDef* field = MakeField(kTypeWordMoney);
    for (const SCase& c : cases) {
        XPtr<XProperty> property;
        ASSERT_TRUE(CreateProperty(&property, kPropMoneyFormat));
        auto& style = dynamic_cast<XPropT<CMoneyStyle>&>(*property);
        style.GetRecord().negativeOrder = c.negative;
        // Only the negative order is marked as given. A positive order read back below was
        // therefore chosen by the field.
        style.SetMask(CMoneyStyle::kMaskNegativeOrder);
        field->SetStyle(*property);
        CMoneyStyle stored(CMoneyStyle::kMaskNegativeOrder | CMoneyStyle::kMaskPositiveOrder);
        ASSERT_TRUE(field->GetMoneyStyle(stored));
        EXPECT_EQ(stored.negativeOrder, c.storedNegative);
        EXPECT_EQ(stored.positiveOrder, c.positive) << c.negative;
    }
}

// A formula check that walks the formulas that arguments lead to, remembering every field it
// has seen so that formulas referring to each other end the walk.
bool WalkArguments(const CFormula6* formula, XObj* stop)
{
    // The result is false as soon as stop turns up among the arguments, and true when the walk
    // runs dry. With a over b and b over c, giving c the argument a leads through a and b to c
    // itself, which is stop.
    std::set<XObj*> seen;
    // A stack of formulas still to be read replaces recursion, so a long chain of fields costs no
    // call depth.
    std::vector<const CFormula6*> pending{formula};
    while (!pending.empty()) {
        const CFormula6* next = pending.back();
        pending.pop_back();
        // A null formula has no arguments, so starting with one gives true.
        if (!next) {
            continue;
        }
        for (const CFormulaListEntry& entry : next->entries) {
            XObj* object = entry.value.GetObject();
            // Arguments can also hold plain values, and these lead nowhere.
            if (!object || !object->AsFieldDef()) {
                continue;
            }
            // The test is on addresses, so stop must be the same XObj base pointer that the
            // entries hold for that field.
            if (object == stop) {
                return false;
            }
            // A field already met has had its formula queued, so queuing it again would add
            // nothing and, in a ring that does not contain stop, would never end.
            if (!seen.insert(object).second) {
                continue;
            }
            // Data fields have no formula record and end their branch here.
            if (auto* field = dynamic_cast<CFieldDef*>(object); field && field->FormulaRecord()) {
                pending.push_back(field->FormulaRecord());
            }
        }
    }
    return true;
}

// Gives the field a "ref" formula over the argument.
void SetRefFormula(CFieldDef* field, CFieldDef* argument)
{
    XPtr<XProperty> property;
    // A fatal assertion in a helper returns from the helper only. Tests that need the formula
    // therefore assert on FormulaRecord or the kind afterwards.
    ASSERT_TRUE(CreateProperty(&property, kPropFormula6));
    auto& formula = dynamic_cast<XPropT<CFormula6>&>(*property);
    constexpr int32_t kRef = 0x726566;
    constexpr int32_t kSelf = 0x736C66;
    formula.GetRecord().listKind = kRef;
    formula.GetRecord().listCount = kSelf;
    // The argument is stored as its XChFieldDef base; code that compares an entry's object with a
    // field has to use the same cast.
    formula.GetRecord().entries.push_back(
        {0, XVariant::InitObject(static_cast<XChFieldDef*>(argument))});
    // Only the members under this mask count as given, so without it the list filled in above
    // would be ignored.
    formula.SetMask(CFormula6::kMaskList);
    // This is the route on which the field runs its formula checks; it turns a data field into a
    // formula field or leaves out arguments that would form a ring.
    field->SetStyle(*property);
}

// Replaces the formula checks for the length of one test. The checks are shared by all fields
// rather than kept in one, so the destructor must put the former pair back or later tests would
// run with these.
class FormulaFieldTest : public FieldDefTest {
protected:
    // The second function, which names the type a formula yields, is null here; a test that needs
    // one installs its own pair.
    FormulaFieldTest() { m_old = SetFieldDefFormulaChecks({&WalkArguments, nullptr}); }
    ~FormulaFieldTest() override { SetFieldDefFormulaChecks(m_old); }

    static void SetArgument(CFieldDef* field, CFieldDef* argument)
    {
        SetRefFormula(field, argument);
    }

    SFieldDefFormulaChecks m_old;
};

TEST_F(FormulaFieldTest, FormulasThatWouldReferToEachOtherAreRefused)
{
    CFieldDef* a = MakeField();
    CFieldDef* b = MakeField();
    CFieldDef* c = MakeField();
    SetArgument(a, b);
    SetArgument(b, c);
    ASSERT_EQ(a->GetKind(), kFieldDefKindFormula);
    // Being used as an argument is counted on the argument itself, and b is used by a alone.
    EXPECT_EQ(b->GetDependentCount(), 1);
    EXPECT_TRUE(b->HasDependents());

    // c would lead back to itself through a and b: its arguments are not taken.
    SetArgument(c, a);
    // The refusal is partial: c still becomes a formula field with a record, and only its argument
    // list stays empty.
    ASSERT_NE(c->FormulaRecord(), nullptr);
    EXPECT_TRUE(c->FormulaRecord()->entries.empty());
    // The refused argument must not leave a count behind, or a would seem to be in use for good.
    EXPECT_EQ(a->GetDependentCount(), 0);

    // Formulas that already refer to each other (as a file may hold them) end the walk too.
    a->FormulaRecord()->entries.push_back({1, XVariant::InitObject(static_cast<XChFieldDef*>(c))});
    // Pushing into the records directly passes by the check, which is the only way here to build
    // the ring that SetStyle refuses.
    c->FormulaRecord()->entries.push_back({0, XVariant::InitObject(static_cast<XChFieldDef*>(a))});
    CFieldDef* d = MakeField();
    // The walk from d meets a, then b and c. The argument of c is a again, already seen, so the
    // walk ends without meeting d and the argument is accepted.
    SetArgument(d, a);
    EXPECT_EQ(d->FormulaRecord()->entries.size(), 1u);
}

// Yields the number type whatever the formula holds, so the test below knows which type word must
// win.
int32_t NumberResult(const CFormula6&, int32_t)
{
    return kTypeWordNumber;
}

TEST_F(FormulaFieldTest, FormulaFieldsTakeOnlyTheTypeTheirFormulaYields)
{
    // The returned pair can be dropped: the fixture saved the one from before the test in m_old,
    // and its destructor restores that.
    SetFieldDefFormulaChecks({&WalkArguments, &NumberResult});
    CFieldDef* field = MakeField();
    SetArgument(field, MakeField());
    ASSERT_EQ(field->GetKind(), kFieldDefKindFormula);
    // General, which the formula does not yield, must be refused, and number taken. Neither word
    // has the formula bit, yet the field must keep it.
    for (const uint32_t word : {kTypeWordGeneral, kTypeWordNumber}) {
        XPtr<XProperty> property;
        ASSERT_TRUE(CreateProperty(&property, kPropFieldDefStyle));
        auto& style = dynamic_cast<XPropT<CFieldDefStyle>&>(*property);
        style.GetRecord().type = static_cast<int32_t>(word);
        style.SetMask(CFieldDefStyle::kMaskType);
        field->SetStyle(*property);
    }
    EXPECT_EQ(field->GetTypeWord(), kTypeWordNumber | kTypeWordFormulaBit);
}

// Every property written, with its bytes.
class CBytesLog final : public XAction {
public:
    explicit CBytesLog(int32_t version) : m_version(version) {}
    // The caller gets a pointer to the member, so the version stays readable as long as the log
    // lives.
    const int32_t* GetFormatVersion() override { return &m_version; }
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        // The end marker is not a property. Left in the list, it would also count in the length
        // check made before ids are read by position.
        if (id == kEndOfProperties) {
            return;
        }
        m_ids.push_back(id);
        if (id == kFormulaPropArguments || id == kFormulaPropExpression) {
            // QByteArray copies the bytes here, so they can be compared after the write, when the
            // caller's buffer may be gone.
            m_bytes[id] = QByteArray(static_cast<const char*>(value), length);
        }
    }
    int32_t m_version;
    std::vector<int32_t> m_ids;
    std::map<int32_t, QByteArray> m_bytes;
};

TEST_F(FormulaFieldTest, AFormulaFieldWritesItsExpressionAndArguments)
{
    CFieldDef* field = MakeField();
    SetArgument(field, MakeField());
    ASSERT_NE(field->FormulaRecord(), nullptr);
    CBytesLog log(0x700F2);
    field->AcceptAction(log);
    // Between the kind and the low options: the option bytes and switches, then the expression
    // and the arguments.
    const auto kind = std::find(log.m_ids.begin(), log.m_ids.end(), kFieldPropKind);
    ASSERT_NE(kind, log.m_ids.end());
    // The checks below index up to kind[7], so at least eight ids must remain from the kind
    // onwards.
    ASSERT_GE(log.m_ids.end() - kind, 8);
    EXPECT_EQ(kind[6], kFormulaPropExpression);
    EXPECT_EQ(kind[7], kFormulaPropArguments);
    // No expression: the flag byte alone.
    EXPECT_EQ(log.m_bytes[kFormulaPropExpression].size(), 1);
    EXPECT_EQ(log.m_bytes[kFormulaPropArguments], PackFormulaArguments(*field->FormulaRecord()));

    // Files before 0x600F2 keep formulas in their older form; a data field writes none.
    CBytesLog old(0x500F2);
    field->AcceptAction(old);
    // The log keeps bytes for the two newer formula ids only, so an empty map means that neither
    // was written for this version.
    EXPECT_TRUE(old.m_bytes.empty());
    EXPECT_NE(std::find(old.m_ids.begin(), old.m_ids.end(), kFormulaPropOldFunction),
              old.m_ids.end());
    CBytesLog data(0x700F2);
    MakeField()->AcceptAction(data);
    EXPECT_TRUE(data.m_bytes.empty());
}

// Runs on the plain fixture, which installs no checks of its own, so the ring is refused by the
// pair already in place.
TEST_F(FieldDefTest, TheFormulaVocabularysChecksRefuseACycle)
{
    CFieldDef* a = MakeField();
    CFieldDef* b = MakeField();
    SetRefFormula(a, b);
    // b over a would close the ring a, b, a. b gets its record without the argument, and the
    // formula of a stays whole.
    SetRefFormula(b, a);
    ASSERT_NE(b->FormulaRecord(), nullptr);
    EXPECT_TRUE(b->FormulaRecord()->entries.empty());
    EXPECT_EQ(a->FormulaRecord()->entries.size(), 1u);
}

TEST_F(FormulaFieldTest, LeavingTheProjectGivesReferencesBack)
{
    CFieldDef* a = MakeField();
    CFieldDef* b = MakeField();
    SetArgument(a, b);
    ASSERT_EQ(b->GetDependentCount(), 1);
    // Keeps a alive past its deletion, since its state and id are still read below.
    XPtr<CDataUnknown> held(a);
    m_project->DeleteObject(a);
    EXPECT_TRUE(a->IsDetached());
    // A detached field must stop counting as a user of its argument, although its object still
    // exists.
    EXPECT_EQ(b->GetDependentCount(), 0);
    XPtr<XChFieldDef> found;
    EXPECT_FALSE(m_project->FindFieldDef(a->GetId(), &found));
}

// A style is taken apart into the single properties, which is why the log must hold one entry for
// the type word and one for each half of the options.
TEST_F(FieldDefTest, FieldDefStyleGoesThroughTheProperties)
{
    CFieldDef* field = MakeField();
    XPtr<XProperty> property;
    ASSERT_TRUE(CreateProperty(&property, kPropFieldDefStyle));
    auto& style = dynamic_cast<XPropT<CFieldDefStyle>&>(*property);
    style.GetRecord().type = static_cast<int32_t>(kTypeWordNumber | kTypeWordFormulaBit);
    style.GetRecord().fieldClass = kFieldDefKindFormula;
    style.GetRecord().flags = CFieldDefStyle::kFlagLink | CFieldDefStyle::kFlag0800;
    // Flag 0100 is in the mask but not in the flags, which asks for it to be turned off. A new
    // general field has it on, so the exact comparison of the options fails if it survives.
    style.SetMask(CFieldDefStyle::kMaskType | CFieldDefStyle::kMaskFieldClass |
                  CFieldDefStyle::kMaskFlagLink | CFieldDefStyle::kMaskFlag0800 |
                  CFieldDefStyle::kMaskFlag0100);
    // Leaves out what MakeField logged, so the entries found below come from SetStyle.
    m_changes.m_log.clear();
    field->SetStyle(*property);
    // The kind 3 of a style does not make a formula field, and the word loses the formula bit.
    EXPECT_EQ(field->GetKind(), kFieldDefKindPerson);
    EXPECT_EQ(field->GetTypeWord(), static_cast<uint32_t>(kTypeWordNumber));
    EXPECT_EQ(field->GetOptions(), kFieldOptionLink | 0x800);
    EXPECT_TRUE(m_changes.Has("value 20"));
    EXPECT_TRUE(m_changes.Has("value 50"));
    EXPECT_TRUE(m_changes.Has("value 370"));
}

}  // namespace

namespace {

// Edits recorded by the project itself, so that they can be undone.
class FieldDefUndoTest : public FieldDefTest {
protected:
    FieldDefUndoTest() { m_project->SetChangeRecorder(nullptr); }

    // Each call makes one undo step of all that the lambda does. A return inside the lambda ends
    // only the lambda, so EndDoing still follows.
    template <class Edit>
    void InDoing(Edit edit)
    {
        m_project->BeginDoing(0, 0, true);
        edit();
        m_project->EndDoing(kResultOk, false);
    }
};

TEST_F(FieldDefUndoTest, UndoPutsMembersBack)
{
    CFieldDef* field = nullptr;
    InDoing([&] { field = MakeField(); });
    // Undoing far enough would take the field out of the project; this reference keeps the pointer
    // usable whatever the history holds.
    XPtr<CDataUnknown> held(field);
    InDoing([&] { SetValue<int32_t>(field, kFieldPropIncrementValue2, 7); });
    // Three edits in one doing must go back together. The 7 comes from the doing before, so a
    // single undo has to stop at 7 and not fall back to the initial step.
    InDoing([&] {
        SetValue<int32_t>(field, kFieldPropIncrementValue2, 9);
        SetValue<uint32_t>(field, kFieldPropTypeWord, kTypeWordNumber);
        SetValue<uint16_t>(field, kFieldPropOptionsLow, kFieldOptionLink);
    });
    EXPECT_EQ(field->GetTypeWord(), static_cast<uint32_t>(kTypeWordNumber));

    // A negative count undoes and a positive one redoes.
    m_project->UndoRedoCommand(-1);
    CIncrementStyle increment(CIncrementStyle::kMaskStep);
    XPtr<XProperty> property;
    ASSERT_TRUE(CreateProperty(&property, kPropIncrementStyle));
    ASSERT_TRUE(field->GetStyle(*property, 0));
    EXPECT_EQ(dynamic_cast<XPropT<CIncrementStyle>&>(*property).GetRecord().incrementStep, 7);
    EXPECT_EQ(field->GetTypeWord(), static_cast<uint32_t>(kTypeWordGeneral));
    EXPECT_EQ(field->GetOptions() & kFieldOptionsLowMask, 0);
    EXPECT_NE(field->GetPrimaryFormat(), nullptr);

    m_project->UndoRedoCommand(1);
    EXPECT_EQ(field->GetTypeWord(), static_cast<uint32_t>(kTypeWordNumber));
    EXPECT_EQ(field->GetOptions() & kFieldOptionsLowMask, kFieldOptionLink);
}

// Here the undo has to remove a formula record that the step created, and the redo has to make one
// again, with kind and formula bit following both times.
TEST_F(FieldDefUndoTest, UndoOfAFormulaFieldGivesBackTheDataField)
{
    CFieldDef* field = nullptr;
    InDoing([&] { field = MakeField(); });
    XPtr<CDataUnknown> held(field);
    InDoing([&] { SetValue<int16_t>(field, kFieldPropKind, kFieldDefKindFormula); });
    ASSERT_NE(field->FormulaRecord(), nullptr);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(field->GetKind(), kFieldDefKindPerson);
    EXPECT_EQ(field->FormulaRecord(), nullptr);
    EXPECT_EQ(field->GetTypeWord() & kTypeWordFormulaBit, 0u);
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(field->GetKind(), kFieldDefKindFormula);
    EXPECT_NE(field->FormulaRecord(), nullptr);
}

TEST_F(FieldDefUndoTest, UndoOfTurningAFormulaFieldIntoADataFieldBringsTheFormulaBack)
{
    CFieldDef::BindCreator();
    // This fixture installs no formula checks, so the test brings WalkArguments itself and keeps
    // the former pair to hand back.
    const SFieldDefFormulaChecks old = SetFieldDefFormulaChecks({&WalkArguments, nullptr});
    CFieldDef* field = nullptr;
    CFieldDef* argument = nullptr;
    InDoing([&] {
        field = MakeField();
        argument = MakeField();
    });
    XPtr<CDataUnknown> held(field);
    XPtr<CDataUnknown> heldArgument(argument);
    InDoing([&] { SetRefFormula(field, argument); });
    ASSERT_NE(field->FormulaRecord(), nullptr);
    // These members are written straight into the record, with no undo entry of their own. They
    // can come back only if the step that drops the formula keeps the whole record.
    field->FormulaRecord()->option1 = 3;
    field->FormulaRecord()->flagB = 1;
    field->FormulaRecord()->range = {1.5, 2.5};
    ASSERT_EQ(argument->GetDependentCount(), 1);

    // Dropping the formula also gives back its reference, so the argument's count falls to 0.
    InDoing([&] { SetValue<int16_t>(field, kFieldPropKind, kFieldDefKindPerson); });
    ASSERT_EQ(field->FormulaRecord(), nullptr);
    EXPECT_EQ(argument->GetDependentCount(), 0);

    // The second round shows that a redo keeps the formula aside again just as the first drop did,
    // and that the argument's count goes between 1 and 0 without piling up.
    for (int round = 0; round < 2; ++round) {
        m_project->UndoRedoCommand(-1);
        ASSERT_EQ(field->GetKind(), kFieldDefKindFormula) << round;
        const CFormula6* formula = field->FormulaRecord();
        ASSERT_NE(formula, nullptr);
        ASSERT_EQ(formula->entries.size(), 1u);
        // The entry must lead to the same field object, not to a copy of it.
        EXPECT_EQ(formula->entries[0].value.GetObject(), static_cast<XChFieldDef*>(argument));
        EXPECT_EQ(formula->listKind, 0x726566);
        EXPECT_EQ(formula->option1, 3);
        EXPECT_EQ(formula->flagB, 1);
        EXPECT_DOUBLE_EQ(formula->range.second, 2.5);
        EXPECT_EQ(argument->GetDependentCount(), 1);

        m_project->UndoRedoCommand(1);
        EXPECT_EQ(field->GetKind(), kFieldDefKindPerson);
        EXPECT_EQ(field->FormulaRecord(), nullptr);
        EXPECT_EQ(argument->GetDependentCount(), 0);
    }
    SetFieldDefFormulaChecks(old);
}

TEST_F(FieldDefUndoTest, AReplayedAttachKeepsWhatTheFieldHeld)
{
    CFieldDef* field = nullptr;
    InDoing([&] {
        field = MakeField(kTypeWordNewField);
        // Set without a record: only the field itself keeps it.
        const uint32_t word = kTypeWordNumber;
        m_project->SetPropertyQuiet(field, kFieldPropTypeWord, &word, 0);
    });
    XPtr<CDataUnknown> held(field);
    m_project->UndoRedoCommand(-1);
    XPtr<XChFieldDef> found;
    // Undoing the creation takes the field out of the project, but held keeps the object with all
    // it contains.
    EXPECT_FALSE(m_project->FindFieldDef(field->GetId(), &found));
    m_project->UndoRedoCommand(1);
    // Attaching a new field turns its word into the general one. If the redo did that again, the
    // number word set quietly would be lost.
    ASSERT_TRUE(m_project->FindFieldDef(field->GetId(), &found));
    EXPECT_EQ(field->GetTypeWord(), static_cast<uint32_t>(kTypeWordNumber));
}

// The middle one of three fields is deleted, because putting it back at either end would then give
// a visibly different order.
TEST_F(FieldDefUndoTest, UndoOfADeletionPutsTheFieldBackInItsPlace)
{
    std::vector<CFieldDef*> fields;
    InDoing([&] {
        for (int i = 0; i < 3; ++i) {
            fields.push_back(MakeField());
        }
    });
    XPtr<CDataUnknown> held(fields[1]);
    InDoing([&] { m_project->DeleteObject(fields[1]); });
    XPtr<XIterator> order;
    // The order is fetched anew after each change, so the lists compared are the project's current
    // ones.
    m_project->GetFieldDefs(&order);
    EXPECT_EQ(Ids(order), (std::vector<int32_t>{fields[0]->GetId(), fields[2]->GetId()}));
    m_project->UndoRedoCommand(-1);
    m_project->GetFieldDefs(&order);
    EXPECT_EQ(Ids(order),
              (std::vector<int32_t>{fields[0]->GetId(), fields[1]->GetId(), fields[2]->GetId()}));
}

}  // namespace

namespace {

// The link is stored on the project, yet the field reports it as a style flag. Setting the
// project's property must therefore change the answer of that one field and not of the other.
TEST_F(FieldDefTest, TheProjectsDesignatedFieldKnowsItIs)
{
    CFieldDef* field = MakeField(kTypeWordNewField);
    CFieldDef* other = MakeField(kTypeWordNewField);
    // True only if the field answers the request and the flag is set, so a field that gives no
    // style counts as not linked.
    const auto thirdLinked = [](CFieldDef* f) {
        CFieldDefStyle style(CFieldDefStyle::kMaskFlagThirdLinked);
        return f->GetFieldDefStyle(style) && (style.flags & CFieldDefStyle::kFlagThirdLinked) != 0;
    };
    EXPECT_FALSE(thirdLinked(field));
    const int32_t id = field->CDataUnknown::GetId();
    m_project->SetProperty(CProject::kPropLinkedFieldDef, &id, 0);
    EXPECT_TRUE(thirdLinked(field));
    EXPECT_FALSE(thirdLinked(other));
    XPtr<XChFieldDef> designated;
    // The project returns the id and hands out the field itself through the pointer; both must
    // name the same field.
    EXPECT_EQ(id, m_project->GetLinkedFieldDef(&designated, nullptr));
    EXPECT_EQ(designated.Get(), field->AsFieldDef());
}

}  // namespace
