/*
 * Checks the rules for a formula's arguments and references: packing them into bytes and reading
 * them back, validating and repairing a formula, telling what a format version can store, finding
 * the result type and walking from field to field. MakeFormula builds the formulas and validates
 * nothing, so broken ones can be passed in. CProjectFake supplies the fields and constants, and
 * the project given to UnpackFormulaArguments is what turns stored references back into objects;
 * tests without objects pass null. The tests share no project, and each that needs one makes its
 * own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "definitions/FormulaChecks.h"
#include "definitions/FormulaFakes.h"
#include "styles/CFormula6.h"
#include "styles/CFormulaStyle.h"

using namespace ywx;
using formulatest::CFieldFake;
using formulatest::CProjectFake;

namespace {

constexpr int32_t kTextField = 0x0101;
constexpr int32_t kMoneyField = 0x0A03;
constexpr int32_t kNumberField = 0x0904;
constexpr int32_t kDateField = 0x0806;

XVariant Text(const char* text)
{
    return XVariant::InitString(QString::fromLatin1(text));
}
XVariant Number(double value)
{
    return XVariant::InitTypedDouble(value, kVarNumber);
}
// Holds a double just as Number does, and the type alone tells them apart. Validation depends on
// it: eqs of Number(1) is treated as an aggregate, eqs of Date(1) as a date function.
XVariant Date(double value)
{
    return XVariant::InitTypedDouble(value, kVarDate);
}

// An argument is known by its number and not by its place in the list. The entries are kept as
// given, with gaps, repeats, negative numbers or any order.
CFormula6 MakeFormula(int32_t function, int32_t scope, std::vector<CFormulaListEntry> args = {})
{
    CFormula6 formula(CFormula6::kMaskList);
    formula.listKind = function;
    formula.listCount = scope;
    formula.entries = std::move(args);
    return formula;
}

std::vector<int32_t> Keys(const CFormula6& formula)
{
    std::vector<int32_t> keys;
    for (const CFormulaListEntry& entry : formula.entries) {
        keys.push_back(entry.key);
    }
    return keys;
}

TEST(FormulaArguments, PackedSizesFollowTheEntries)
{
    // A null buffer asks for the size alone. The header takes 12 bytes, and a plain value starts
    // with 12 more for its number, kind and tag. The text "ab" adds a 4-byte length and two 2-byte
    // characters: 12 + 12 + 4 + 4 = 32.
    EXPECT_EQ(PackFormulaArguments(MakeFormula(kFormulaTrm, kScopeSlf, {{0, Text("ab")}}), nullptr),
              32);
    EXPECT_EQ(PackFormulaArguments(MakeFormula(kFormulaCnt, kScopeMgr), nullptr), 12);
    // A date adds an 8-byte double to the 12 bytes in front of it, which makes 20; a date span
    // adds 24, which makes 36.
    EXPECT_EQ(
        PackFormulaArguments(
            MakeFormula(kFormulaEqs, kScopeMgr,
                        {{0, Date(1)}, {1, XVariant::InitDateSpan({kSpanMonths, 3, 4, 5, 6})}}),
            nullptr),
        12 + 20 + 36);
}

TEST(FormulaArguments, RoundTripResolvesObjectsAndSortsByNumber)
{
    XPtr<CProjectFake> project(new CProjectFake);
    XObj* field = project->AddField(7, kNumberField);
    XObj* rate = project->AddConstant(101, Number(0.5));
    CFormula6 source = MakeFormula(kFormulaSmd, kScopeSlf,
                                   {{6, Number(2)},
                                    {0, XVariant::InitObject(field)},
                                    {5, XVariant::InitObject(rate)},
                                    {2, XVariant::InitDateSpan({kSpanYears, -2, 7, 40, -3})},
                                    {1, Text("xyz")}});
    const QByteArray bytes = PackFormulaArguments(source);

    // A result of 0 means that the whole buffer was read, with no object missing.
    CFormula6 read(0);
    EXPECT_EQ(UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int32_t>(bytes.size()), project.Get()),
              0);
    EXPECT_EQ(read.listKind, kFormulaSmd);
    EXPECT_EQ(read.listCount, kScopeSlf);
    EXPECT_EQ(Keys(read), (std::vector<int32_t>{0, 1, 2, 5, 6}));
    EXPECT_EQ(read.entries[0].value.GetObject(), field);
    EXPECT_EQ(read.entries[1].value.Text(), QStringLiteral("xyz"));
    // Every field of a date span comes back, the months among them.
    const SDateSpan span = read.entries[2].value.GetDateSpan();
    EXPECT_EQ(span.spanKind, kSpanYears);
    EXPECT_EQ(span.years, -2);
    EXPECT_EQ(span.months, 7);
    EXPECT_EQ(span.days, 40);
    EXPECT_EQ(span.start, -3);
    EXPECT_EQ(read.entries[3].value.GetObject(), rate);
    EXPECT_EQ(read.entries[4].value.GetDouble(), 2);
    // The source's entries were out of order and the read ones are sorted, so equal bytes mean
    // that packing writes in number order too.
    EXPECT_EQ(PackFormulaArguments(read), bytes);
}

TEST(FormulaArguments, DateSpanKeepsAllFiveFieldsAtTheirPlaces)
{
    // The span takes 24 bytes: the kind at 0, the years as two bytes from 2, the months at 4, the
    // days from 8 and the start as a double from 16. The padding has to be written as zeros, or
    // equal formulas could give different bytes.
    const SDateSpan span{kSpanAnchored, -2, 7, 40, 44227.5};
    const QByteArray bytes = PackFormulaArguments(
        MakeFormula(kFormulaDay, kScopeSlf, {{0, XVariant::InitDateSpan(span)}}));
    // Function, scope and count; then the number, the plain-value kind and the tag.
    constexpr int kSpanAt = 12 + 12;
    ASSERT_EQ(bytes.size(), kSpanAt + 24);
    const auto at = [&](int offset) { return static_cast<uint8_t>(bytes[kSpanAt + offset]); };
    EXPECT_EQ(at(0), 0);     // kind
    EXPECT_EQ(at(1), 0);     // padding
    EXPECT_EQ(at(2), 0xFE);  // years, low byte first
    EXPECT_EQ(at(3), 0xFF);
    EXPECT_EQ(at(4), 7);   // months
    EXPECT_EQ(at(8), 40);  // days
    for (int padding : {5, 6, 7, 12, 13, 14, 15}) {
        EXPECT_EQ(at(padding), 0) << padding;
    }
    double start = 0;
    std::memcpy(&start, bytes.constData() + kSpanAt + 16, sizeof start);
    EXPECT_EQ(start, 44227.5);

    CFormula6 read(0);
    ASSERT_EQ(UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int32_t>(bytes.size()), nullptr),
              0);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_TRUE(read.entries[0].value.IsEqual(XVariant::InitDateSpan(span)));
    // A span cut short is damage.
    EXPECT_EQ(UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int32_t>(bytes.size()) - 1, nullptr),
              kFormulaArgsDamaged);
}

TEST(FormulaArguments, ReadingStopsAtAMissingObject)
{
    XPtr<CProjectFake> project(new CProjectFake);
    XPtr<CProjectFake> other(new CProjectFake);
    XObj* gone = other->AddField(9, kTextField);
    const QByteArray bytes = PackFormulaArguments(
        MakeFormula(kFormulaRef, kScopeMgr, {{0, Number(1)}, {1, XVariant::InitObject(gone)}}));
    // A missing object is not treated as damage: the result is the number of bytes left, and the
    // entries before it are kept. Of the 44 bytes the header takes 12 and the first entry 20;
    // reading the missing entry's number takes 4 more and leaves 8.
    CFormula6 read(0);
    // The missing entry is 12 bytes long and the last one: 12 - 4 remain.
    EXPECT_EQ(UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int32_t>(bytes.size()), project.Get()),
              8);
    EXPECT_EQ(Keys(read), std::vector<int32_t>{0});
}

TEST(FormulaArguments, DamagedBuffersChangeNothing)
{
    const QByteArray good = PackFormulaArguments(
        MakeFormula(kFormulaSmd, kScopeSlf, {{0, Text("abc")}, {5, Number(1)}, {6, Number(2)}}));
    CFormula6 keep = MakeFormula(kFormulaSum, kScopeAll, {{0, Number(4)}});
    // Each shorter length is refused, the empty buffer included, and the target stays as it was.
    // Unpacking therefore can't leave a partly read formula behind when it reports damage.
    for (int32_t cut = 0; cut < good.size(); ++cut) {
        CFormula6 read = keep;
        EXPECT_EQ(UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(good.data()), cut,
                                         nullptr),
                  kFormulaArgsDamaged)
            << cut;
        EXPECT_TRUE(read.IsEqual(keep)) << cut;
    }
    // A huge entry count, a negative text length, an unknown reference kind and tag.
    auto word = [](QByteArray& bytes, int offset, int32_t value) {
        // Writes the low byte first, as the buffer has it, whatever the machine's own order. The
        // unsigned cast gives a negative value its two's complement bytes.
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
        }
    };
    // Offset 8 is the entry count, 16 the first entry's reference kind, 20 its tag and 24 its text
    // length. A length of 0x40000000 characters means 0x80000000 bytes, which doesn't fit a signed
    // 32-bit size, so a bounds check done on that product could be fooled by overflow.
    for (auto [offset, value] : std::vector<std::pair<int, int32_t>>{
             {8, 0x7FFFFFFF}, {8, -1}, {24, -5}, {24, 0x40000000}, {20, 77}, {16, 3}, {16, -2}}) {
        QByteArray bad = good;
        word(bad, offset, value);
        CFormula6 read = keep;
        EXPECT_EQ(UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(bad.data()),
                                         static_cast<int32_t>(bad.size()), nullptr),
                  kFormulaArgsDamaged)
            << offset << " " << value;
        EXPECT_TRUE(read.IsEqual(keep));
    }
}

// valid is the verdict on the formula as given. The function, scope and keys are what a repair
// leaves, and they equal the given ones where the formula is already valid.
struct SValidateCase {
    const char* name;
    CFormula6 formula;
    bool valid;
    int32_t function;
    int32_t scope;
    std::vector<int32_t> keys;
};

TEST(ValidateFormula, ChecksAndRepairs)
{
    XPtr<CProjectFake> project(new CProjectFake);
    XObj* textField = project->AddField(1, kTextField);
    XObj* moneyField = project->AddField(2, kMoneyField);
    // A repair looks for a formula close to the given one. Unfit arguments are dropped, the object
    // of ref is renumbered from 3 to 0, and a scope that doesn't suit is replaced, as kScopeAll by
    // kScopeMgr for ref. If a needed argument is missing, the function changes: smd with its text
    // but no argument 5 becomes trm, eqs of a date and a plain number becomes day, and slt of
    // numbers becomes cnt without arguments. An unknown function or a missing scope clears the
    // formula.
    const std::vector<SValidateCase> cases = {
        {"no function",
         MakeFormula(kFormulaNone, kScopeMgr, {{0, Number(1)}}),
         false,
         kFormulaNone,
         kScopeNone,
         {}},
        {"no scope",
         MakeFormula(kFormulaSum, kScopeNone, {{0, Number(1)}}),
         false,
         kFormulaNone,
         kScopeNone,
         {}},
        {"cnt loses its argument",
         MakeFormula(kFormulaCnt, kScopeAll, {{0, Number(1)}}),
         false,
         kFormulaCnt,
         kScopeAll,
         {}},
        {"alc over all", MakeFormula(kFormulaAlc, kScopeAll), false, kFormulaAlc, kScopeMgr, {}},
        {"ulv over all", MakeFormula(kFormulaUlv, kScopeAll), true, kFormulaUlv, kScopeAll, {}},
        {"ocr over self", MakeFormula(kFormulaOcr, kScopeSlf), true, kFormulaOcr, kScopeSlf, {}},
        {"ref keeps its object",
         MakeFormula(kFormulaRef, kScopeAll,
                     {{3, XVariant::InitObject(textField)}, {4, Number(1)}}),
         false,
         kFormulaRef,
         kScopeMgr,
         {0}},
        {"map without object",
         MakeFormula(kFormulaMap, kScopeSlf, {{0, Number(1)}}),
         false,
         kFormulaCnt,
         kScopeSlf,
         {}},
        {"map over mgr",
         MakeFormula(kFormulaMap, kScopeMgr, {{0, XVariant::InitObject(textField)}}),
         false,
         kFormulaMap,
         kScopeSlf,
         {0}},
        {"trm keeps the text",
         MakeFormula(kFormulaTrm, kScopeSlf, {{0, Text("a")}, {1, Text("b")}}),
         false,
         kFormulaTrm,
         kScopeSlf,
         {0}},
        {"len of a text field",
         MakeFormula(kFormulaLen, kScopeMgr, {{0, XVariant::InitObject(textField)}}),
         true,
         kFormulaLen,
         kScopeMgr,
         {0}},
        {"smd whole",
         MakeFormula(kFormulaSmd, kScopeSlf, {{0, Text("abc")}, {5, Number(1)}, {6, Number(2)}}),
         true,
         kFormulaSmd,
         kScopeSlf,
         {0, 5, 6}},
        {"smd without start",
         MakeFormula(kFormulaSmd, kScopeSlf, {{0, Text("abc")}, {6, Number(2)}}),
         false,
         kFormulaTrm,
         kScopeSlf,
         {0}},
        {"srt numbered 5",
         MakeFormula(kFormulaSrt, kScopeSlf, {{0, Text("abc")}, {5, Number(2)}}),
         false,
         kFormulaTrm,
         kScopeSlf,
         {0}},
        {"slt of three numbers",
         MakeFormula(kFormulaSlt, kScopeSlf, {{0, Number(3)}, {5, Number(2)}, {6, Number(1)}}),
         false,
         kFormulaCnt,
         kScopeSlf,
         {}},
        {"slt of a number",
         MakeFormula(kFormulaSlt, kScopeSlf, {{0, Number(3)}, {5, Number(2)}}),
         false,
         kFormulaCnt,
         kScopeSlf,
         {}},
        {"eqs of numbers is an aggregate",
         MakeFormula(kFormulaEqs, kScopeTop, {{0, Number(1)}, {1, Text("x")}}),
         false,
         kFormulaEqs,
         kScopeTop,
         {0}},
        {"eqs over all",
         MakeFormula(kFormulaEqs, kScopeAll, {{0, XVariant::InitObject(moneyField)}}),
         false,
         kFormulaEqs,
         kScopeMgr,
         {0}},
        {"eqs date then number",
         MakeFormula(kFormulaEqs, kScopeMgr, {{0, Date(1)}, {1, Number(2)}}),
         false,
         kFormulaDay,
         kScopeMgr,
         {0}},
        {"eqs date and span",
         MakeFormula(kFormulaEqs, kScopeMgr,
                     {{0, Date(1)}, {1, XVariant::InitDateSpan({kSpanYears, 2, 0, 3})}}),
         true,
         kFormulaEqs,
         kScopeMgr,
         {0, 1}},
        {"yer date, date numbered 2",
         MakeFormula(kFormulaYer, kScopeSlf, {{0, Date(1)}, {2, Date(2)}}),
         true,
         kFormulaYer,
         kScopeSlf,
         {0, 2}},
        {"eqs date, date numbered 2",
         MakeFormula(kFormulaEqs, kScopeSlf, {{0, Date(1)}, {2, Date(2)}}),
         false,
         kFormulaDay,
         kScopeSlf,
         {0, 2}},
        {"mon of text",
         MakeFormula(kFormulaMon, kScopeSlf, {{0, Text("x")}}),
         false,
         kFormulaCnt,
         kScopeSlf,
         {}},
        {"sum renumbered",
         MakeFormula(kFormulaSum, kScopeAll, {{4, Number(1)}, {7, Text("x")}}),
         false,
         kFormulaSum,
         kScopeAll,
         {0}},
        {"sum with negative numbers",
         MakeFormula(kFormulaSum, kScopeAll, {{-7, Number(1)}, {-3, Number(2)}, {4, Number(3)}}),
         false,
         kFormulaSum,
         kScopeAll,
         {0, 4}},
        {"sum of a money field",
         MakeFormula(kFormulaSum, kScopeAll, {{0, XVariant::InitObject(moneyField)}}),
         true,
         kFormulaSum,
         kScopeAll,
         {0}},
        {"unknown function",
         MakeFormula(MakeFormulaTag('x', 'y', 'z'), kScopeMgr, {{0, Number(1)}}),
         false,
         kFormulaNone,
         kScopeNone,
         {}},
    };
    for (const SValidateCase& c : cases) {
        CFormula6 checked = c.formula;
        EXPECT_EQ(ValidateFormula(checked, false), c.valid) << c.name;
        EXPECT_TRUE(checked.IsEqual(c.formula)) << c.name << ": a check alone changes nothing";
        CFormula6 repaired = c.formula;
        // With repair on, the result still tells whether the given formula was valid, not whether
        // the repair worked.
        EXPECT_EQ(ValidateFormula(repaired, true), c.valid) << c.name;
        EXPECT_EQ(repaired.listKind, c.function) << c.name;
        EXPECT_EQ(repaired.listCount, c.scope) << c.name;
        EXPECT_EQ(Keys(repaired), c.keys) << c.name;
        // The repaired formula has to pass at once, so a single repair is enough and a second
        // would have nothing to do.
        EXPECT_TRUE(ValidateFormula(repaired, false)) << c.name << ": a repair settles it";
    }
}

TEST(IsFormulaStorable, VersionGates)
{
    XPtr<CProjectFake> project(new CProjectFake);
    XObj* field = project->AddField(1, kNumberField);
    // A map is refused at 0x600F2 and accepted at 0x601F2, so it needs a newer format than trm,
    // which 0x600F2 already stores.
    const CFormula6 map = MakeFormula(kFormulaMap, kScopeSlf, {{0, XVariant::InitObject(field)}});
    EXPECT_FALSE(IsFormulaStorable(map, 0x600F2));
    EXPECT_TRUE(IsFormulaStorable(map, 0x601F2));
    const CFormula6 trim = MakeFormula(kFormulaTrm, kScopeSlf, {{0, XVariant::InitObject(field)}});
    EXPECT_TRUE(IsFormulaStorable(trim, 0x600F2));
    EXPECT_FALSE(IsFormulaStorable(trim, 0x5FFFF));
    // The two versions tried for this formula differ by one, which fixes 0x111F2 as the lowest
    // that can store it.
    const CFormula6 eqs =
        MakeFormula(kFormulaEqs, kScopeMgr, {{0, XVariant::InitObject(field)}, {1, Number(2)}});
    EXPECT_TRUE(IsFormulaStorable(eqs, 0x111F2));
    EXPECT_FALSE(IsFormulaStorable(eqs, 0x111F1));
    // Here the plain first argument is the obstacle and not the function: a sum without arguments
    // is stored even at 0x100F2.
    const CFormula6 plainFirst = MakeFormula(kFormulaSum, kScopeMgr, {{0, Number(2)}});
    EXPECT_FALSE(IsFormulaStorable(plainFirst, 0x500F2));
    EXPECT_TRUE(IsFormulaStorable(MakeFormula(kFormulaSum, kScopeMgr), 0x100F2));
}

TEST(FormulaResultType, FollowsTheFunction)
{
    XPtr<CProjectFake> project(new CProjectFake);
    XObj* date = project->AddField(1, kDateField);
    XObj* name = project->AddField(2, 0x0702);
    // The field's own type word is passed with the formula bit set, and the results below come
    // back without it.
    const int32_t money = kMoneyField | kFormulaFieldBit;
    EXPECT_EQ(FormulaResultType(MakeFormula(kFormulaUpr, kScopeSlf), money), kFormulaTypeText);
    // A sum keeps the field's own type when that is money, but a text type gives way to the number
    // type.
    EXPECT_EQ(FormulaResultType(MakeFormula(kFormulaSum, kScopeAll), money), kMoneyField);
    EXPECT_EQ(FormulaResultType(MakeFormula(kFormulaSum, kScopeAll), kTextField), kNumberField);
    EXPECT_EQ(FormulaResultType(
                  MakeFormula(kFormulaRef, kScopeMgr, {{0, XVariant::InitObject(name)}}), money),
              0x0702);
    // An eqs goes by its first argument: a date gives the date type, and a plain number in a text
    // field gives the number type.
    EXPECT_EQ(FormulaResultType(
                  MakeFormula(kFormulaEqs, kScopeMgr, {{0, XVariant::InitObject(date)}}), money),
              kFormulaTypeDate);
    EXPECT_EQ(FormulaResultType(MakeFormula(kFormulaEqs, kScopeMgr, {{0, Number(1)}}), kTextField),
              kNumberField);
    EXPECT_EQ(FormulaResultType(MakeFormula(kFormulaMap, kScopeSlf), money), kMoneyField);
    EXPECT_EQ(FormulaResultType(MakeFormula(kFormulaNone, kScopeNone), kTextField), kTextField);
}

// Formula fields whose formulas refer to each other through their arguments.
class FormulaReferences : public ::testing::Test {
protected:
    // Arguments are numbered from 0 in the order given. A target that doesn't exist yet is added
    // by Field, so links can be made in any order, cycles included.
    void Refer(int from, std::vector<int> to)
    {
        std::vector<CFormulaListEntry> args;
        int32_t number = 0;
        for (int target : to) {
            args.push_back({number++, XVariant::InitObject(Field(target))});
        }
        const CFormula6 formula = MakeFormula(kFormulaSum, kScopeAll, std::move(args));
        Field(from)->SetFormula(&formula);
    }
    CFieldFake* Field(int id)
    {
        XPtr<XChFieldDef> field;
        m_project->FindFieldDef(id, field);
        return field ? static_cast<CFieldFake*>(field.Get())
                     : m_project->AddField(id, kNumberField);
    }
    // Gives a copy, so a later Refer changes the field but not a formula fetched before.
    CFormula6 FormulaOf(int id)
    {
        CFormula6 formula(0);
        Field(id)->GetFormula(formula);
        return formula;
    }

    XPtr<CProjectFake> m_project{new CProjectFake};
};

TEST_F(FormulaReferences, CyclesEndTheWalk)
{
    Refer(1, {2});
    Refer(2, {1});
    Refer(3, {2, 4});
    const CFormula6 one = FormulaOf(1);
    // The second argument is the field that must not be reached; from 1 the walk goes to 2 and
    // from there back to 1.
    EXPECT_FALSE(HasNoCircularReference(&one, Field(1)));
    // 3 reaches the cycle of 1 and 2 without being part of it.
    const CFormula6 three = FormulaOf(3);
    // Field 4 is reached because the formula names it directly. The next check looks for 3
    // instead: the walk enters the loop of 1 and 2, doesn't meet 3 and still has to end, which it
    // can do only by not visiting a field twice.
    EXPECT_FALSE(HasNoCircularReference(&three, Field(4)));
    EXPECT_TRUE(HasNoCircularReference(&three, Field(3)));

    CFieldDefSet set;
    EXPECT_TRUE(CollectFieldReferences(set, &three, true, true, true, nullptr));
    EXPECT_EQ(set.size(), 3u);  // 2, 1 and 4
    // With these switches the formulas of the referenced fields are not followed: 2 and 4 are
    // collected, and 1, which is named by 2 alone, is left out.
    set.clear();
    EXPECT_TRUE(CollectFieldReferences(set, &three, false, true, false, nullptr));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(CollectFieldReferences(set, nullptr, true, true, true, Field(1)));
}

TEST(CopyFormulaStyle, TakesTheSelectedFields)
{
    XPtr<CProjectFake> project(new CProjectFake);
    XObj* field = project->AddField(1, kNumberField);
    // The style has its own names and mask bits, and the copy translates them: the operation
    // becomes the list, and switch1 becomes flagA.
    CFormulaStyle style(CFormulaStyle::kMaskOperation | CFormulaStyle::kMaskRange |
                        CFormulaStyle::kMaskSwitch1);
    style.operation = kFormulaEqs;
    style.operationArg = kScopeMgr;
    style.operand = XPtr<XObj>(field);
    style.rangeKind = 1;
    style.rangeValue = 2.5;
    style.switch1 = 1;
    // What the style doesn't select has to stay, so option1 keeps its 9 and its mask bit beside
    // the new ones.
    CFormula6 formula(CFormula6::kMaskOption1);
    formula.option1 = 9;
    EXPECT_TRUE(CopyFormulaStyle(formula, style));
    EXPECT_EQ(formula.mask, CFormula6::kMaskOption1 | CFormula6::kMaskList | CFormula6::kMaskRange |
                                CFormula6::kMaskFlagA);
    EXPECT_EQ(formula.option1, 9);
    EXPECT_EQ(formula.flagA, 1);
    EXPECT_EQ(formula.listKind, kFormulaEqs);
    EXPECT_EQ(Keys(formula), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(formula.entries[0].value.GetObject(), field);
}

}  // namespace

namespace {

TEST_F(FormulaReferences, LongChainsNeedNoDeepStack)
{
    // A walk that called itself for each field would be 20000 calls deep here, so it has to keep
    // its own list of fields still to visit.
    constexpr int kChain = 20000;
    for (int id = 1; id < kChain; ++id) {
        Refer(id, {id + 1});
    }
    const CFormula6 first = FormulaOf(1);
    EXPECT_TRUE(HasNoCircularReference(&first, Field(1)));
    EXPECT_FALSE(HasNoCircularReference(&first, Field(kChain)));
    // first is a copy and still names 2, but the walk reads the current formula of each later
    // field. Closing the chain at its last field therefore leads it back to 1.
    Refer(kChain, {1});
    EXPECT_FALSE(HasNoCircularReference(&first, Field(1)));
}

TEST(FormulaArguments, RepeatedNumbersKeepTheLastRead)
{
    // Two entries share the number 3, and after reading one is left with the later value, 2.
    // Packing must therefore keep the given order among equal numbers when it sorts.
    CFormula6 source = MakeFormula(kFormulaSum, kScopeAll, {{3, Number(1)}, {3, Number(2)}});
    const QByteArray bytes = PackFormulaArguments(source);
    CFormula6 read(0);
    EXPECT_EQ(UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int32_t>(bytes.size()), nullptr),
              0);
    ASSERT_EQ(Keys(read), std::vector<int32_t>{3});
    EXPECT_EQ(read.entries[0].value.GetDouble(), 2);
}

}  // namespace

namespace {

TEST(FormulaTags, PackLettersAndNameThemselves)
{
    // A tag holds its letters with the first one highest: m, a and p are 0x6D, 0x61 and 0x70,
    // which gives 0x006D6170. Tags are written into packed arguments, so a changed value would
    // break the reading of stored formulas.
    EXPECT_EQ(kFormulaMap, 0x006D6170);
    EXPECT_EQ(kFormulaSum, 0x0073756D);
    EXPECT_EQ(kScopeSlf, 0x00736C66);
    EXPECT_EQ(FormulaTagDisplayName(kFormulaMap), QStringLiteral("Map Field for"));
    EXPECT_EQ(FormulaTagDisplayName(kScopeSib), QStringLiteral("Co-workers"));
    EXPECT_EQ(FormulaTagNameId(kFormulaUlv), 3047);
    // A tag that isn't known gives an empty name and no error.
    EXPECT_EQ(FormulaTagDisplayName(MakeFormulaTag('x', 'y', 'z')), QString());
}

}  // namespace
