/*
 * Drives formula fields along two paths, a style applied as an edit and properties handed over one
 * by one as a reader does, and compares the record, the dependent counts, the change log and the
 * written properties. SetFormula makes the edit, CPropertyLog captures what AcceptAction writes at
 * a chosen format version, and ReadBack feeds the captured values to a fresh field in the same
 * project. Reading happens under a CQuietScope; once that scope ends, a SetProperty call is an
 * edit again. The last fixture brackets its edits as steps of the project so that they can be
 * undone and redone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "definitions/FieldDefFixture.h"
#include "definitions/FormulaChecks.h"
#include "definitions/FormulaTags.h"
#include "expressions/CParser.h"
#include "storage/XSaveInfo.h"
#include "styles/CFormula6.h"
#include "undo/ChangeRecordFormat.h"

namespace qvtest {
namespace {

// One written property with its bytes, as a reader would be handed it again.
struct SWritten {
    int32_t id = 0;
    std::vector<uint8_t> bytes;
    // The count as the writer gave it, not the number of bytes; ReadBack passes it on unchanged.
    int32_t count = 0;
};

// Every property written, with its bytes (the written-on-demand ones included).
class CPropertyLog final : public XAction, public CSaveInfo {
public:
    explicit CPropertyLog(int32_t version) : m_version(version) {}
    // The version decides which form a field writes: in these tests 0x700F2 gives the current form
    // and 0x500F2 the older one.
    const int32_t* GetFormatVersion() override { return &m_version; }
    void OnProperty(int32_t id, const void* value, int32_t count) override
    {
        if (id == kEndOfProperties) {
            return;
        }
        // A value that stores its count is count elements long, so 8-byte elements with a count of
        // 2 are copied as 16 bytes. For other properties the count says nothing about the length,
        // and a single element is taken whatever it is.
        const size_t element = ValueElementSize(id);
        const size_t size = ValueStoresCount(id) ? element * static_cast<size_t>(count) : element;
        SWritten written{id, {}, count};
        // The bytes are copied so that the log doesn't depend on the writer's buffer after the
        // call. A null value or a zero size leaves an entry without bytes, which still shows that
        // the property was written and in what place.
        if (value && size > 0) {
            const auto* bytes = static_cast<const uint8_t*>(value);
            written.bytes.assign(bytes, bytes + size);
        }
        m_written.push_back(std::move(written));
    }
    void OnPropertyOnDemand(XOnDmnd& value) override { value.WriteTo(*this); }

    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const SWritten& written : m_written) {
            ids.push_back(written.id);
        }
        return ids;
    }
    // Gives the first entry with the id; when a property is written several times, as map entries
    // are, the later ones are not reached this way. The pointer is into m_written and holds until
    // the log grows.
    const SWritten* Find(int32_t id) const
    {
        for (const SWritten& written : m_written) {
            if (written.id == id) {
                return &written;
            }
        }
        return nullptr;
    }
    // Reads the first 16 bytes as four 32-bit words in the machine's byte order. An absent or
    // shorter property gives four zeros, so a test that must know whether it was written has to
    // ask Find as well.
    std::array<int32_t, 4> Words(int32_t id) const
    {
        std::array<int32_t, 4> words{};
        const SWritten* written = Find(id);
        if (written && written->bytes.size() >= sizeof words) {
            std::memcpy(words.data(), written->bytes.data(), sizeof words);
        }
        return words;
    }

    int32_t m_version;
    std::vector<SWritten> m_written;
};

// The properties of a formula field that a reader hands over, between the kind and the options.
bool IsFormulaProperty(int32_t id)
{
    // ReadBack uses this as its filter: a formula property missing from the list would be written
    // but not handed back, and the copy would lack it without any message. The current and the
    // older form are both listed, since the version decides which a log holds.
    switch (id) {
        case kFormulaPropOption1:
        case kFormulaPropOption2:
        case kFormulaPropSwitch1:
        case kFormulaPropSwitch2:
        case kFormulaPropSwitch3:
        case kFormulaPropExpression:
        case kFormulaPropArguments:
        case kFormulaPropPair:
        case kFormulaPropBounds:
        case kFormulaPropMapFlag:
        case kFormulaPropMapEntry:
        case kFormulaPropOldFunction:
        case kFormulaPropOldEquals:
        case kFormulaPropOldExpression:
        case kFormulaPropOldArgument:
            return true;
        default:
            return false;
    }
}

class FieldFormulaTest : public FieldDefTest {
protected:
    // Names in brackets refer to fields of the project, so a test names its fields before it
    // parses. The failure is an EXPECT because an ASSERT can't be used in a function that returns
    // a value; the caller then gets the null expression.
    XPtr<CExpression> Parse(const QString& text)
    {
        expression::CParser parser(false, nullptr, false, true);
        XPtr<CExpression> parsed = parser.Parse(text, m_project.Get());
        EXPECT_TRUE(parsed) << text.toStdString() << ": " << parser.GetErrorText().toStdString();
        return parsed;
    }

    static CFieldDef* Named(CFieldDef* field, const char16_t* name)
    {
        const QString text = QString::fromUtf16(name);
        field->SetProperty(kPropIdName, text.utf16(), static_cast<int32_t>(text.size()));
        return field;
    }

    // Applies a formula of the function and scope over the argument (none for null) with the
    // style's other members as the mask asks.
    static void SetFormula(CFieldDef* field, int32_t function, int32_t scope, CFieldDef* argument,
                           uint32_t extraMask = 0, const CFormula6* extras = nullptr)
    {
        XPtr<XProperty> property;
        ASSERT_TRUE(CreateProperty(&property, kPropFormula6));
        auto& typed = dynamic_cast<XPropT<CFormula6>&>(*property);
        CFormula6& formula = typed.GetRecord();
        // The extras are copied first, because a later copy would overwrite the function, scope
        // and argument set below.
        if (extras) {
            formula.CopyFrom(*extras);
        }
        formula.listKind = function;
        formula.listCount = scope;
        formula.entries.clear();
        if (argument) {
            formula.entries.push_back(
                {kArgMain, XVariant::InitObject(static_cast<XChFieldDef*>(argument))});
        }
        // A style without a function or arguments leaves them alone.
        const bool list = function != kFormulaNone || argument;
        // The mask says what the edit touches. With no function, no argument and kMaskExpression
        // alone, the expression changes and the list stays as it was. A member filled in the
        // extras needs its bit in extraMask as well.
        typed.SetMask((list ? static_cast<uint32_t>(CFormula6::kMaskList) : 0u) | extraMask);
        field->SetStyle(*property);
    }

    // Hands the logged formula properties to a fresh field as a reader of the file would.
    CFieldDef* ReadBack(const CPropertyLog& log, uint32_t word)
    {
        // The type word and the formula kind go in first, because a data field has no formula
        // record and ignores the properties that follow. The logged values come next, in the order
        // they were written. The copy lives in the same project, so the fields it refers to gain
        // dependents a second time.
        CFieldDef* field = MakeField();
        // While this scope is open, SetProperty calls count as coming from a reader; the older
        // form is accepted only then.
        CDataFactory::CQuietScope reading(*m_project);
        field->SetProperty(kFieldPropTypeWord, &word, 0);
        const int16_t kind = kFieldDefKindFormula;
        field->SetProperty(kFieldPropKind, &kind, 0);
        for (const SWritten& written : log.m_written) {
            if (IsFormulaProperty(written.id)) {
                // An entry without bytes is handed over as null, since data() of an empty vector
                // need not be null.
                field->SetProperty(written.id,
                                   written.bytes.empty() ? nullptr : written.bytes.data(),
                                   written.count);
            }
        }
        return field;
    }

    bool Logged(const std::string& line) const { return m_changes.Has(line); }
};

// The value map's entry with a two-character text key and a number result.
CValueMapEntry TextToNumber(const char16_t* key, double result)
{
    CValueMapEntry entry;
    entry.source.SetString(QString::fromUtf16(key));
    entry.result.AssignQword(result);
    return entry;
}

TEST_F(FieldFormulaTest, CurrentFormIsWrittenInOrderAndReadsBackTheSame)
{
    CFieldDef* salary = Named(MakeField(kTypeWordNumber), u"Salary");
    CFieldDef* field = MakeField();
    // Distinct values let the checks tell swapped members apart, and -3 shows that the sign
    // survives the round trip.
    CFormula6 extras(0);
    extras.option1 = 2;
    extras.option2 = 5;
    extras.flagA = 1;
    extras.flagC = 1;
    extras.exprKind = 1;
    extras.expression = Parse(QStringLiteral("[Salary] > 5"));
    extras.range = {1.5, 2.5};
    extras.pairLow = -3;
    extras.pairHigh = 7;
    SetFormula(field, kFormulaSum, kScopeAll, salary,
               CFormula6::kMaskOption1 | CFormula6::kMaskOption2 | CFormula6::kMaskFlagA |
                   CFormula6::kMaskFlagC | CFormula6::kMaskExpression | CFormula6::kMaskRange |
                   CFormula6::kMaskPair,
               &extras);
    const CFormula6* formula = field->FormulaRecord();
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->option2, 5);
    EXPECT_EQ(formula->pairLow, -3);
    ASSERT_NE(formula->expression, nullptr);
    // Once through the arguments, once through the expression.
    EXPECT_EQ(salary->GetDependentCount(), 2);

    CPropertyLog log(0x700F2);
    field->AcceptAction(log);
    std::vector<int32_t> ids = log.Ids();
    const auto kind = std::find(ids.begin(), ids.end(), kFieldPropKind);
    ASSERT_LE(kind + 10, ids.end());
    // The nine formula properties follow the kind in a fixed order, with the low options right
    // behind them. All three switches are written, though the style asked for flagA and flagC
    // alone.
    EXPECT_EQ(std::vector<int32_t>(kind + 1, kind + 11),
              (std::vector<int32_t>{kFormulaPropOption1, kFormulaPropOption2, kFormulaPropSwitch1,
                                    kFormulaPropSwitch2, kFormulaPropSwitch3,
                                    kFormulaPropExpression, kFormulaPropArguments, kFormulaPropPair,
                                    kFormulaPropBounds, kFieldPropOptionsLow}));

    CFieldDef* copy = ReadBack(log, field->GetTypeWord());
    const CFormula6* read = copy->FormulaRecord();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->listKind, kFormulaSum);
    EXPECT_EQ(read->listCount, kScopeAll);
    EXPECT_EQ(read->option1, 2);
    EXPECT_EQ(read->flagA, 1);
    EXPECT_EQ(read->flagB, formula->flagB);
    EXPECT_EQ(read->pairLow, -3);
    EXPECT_EQ(read->pairHigh, 7);
    EXPECT_DOUBLE_EQ(read->range.second, 2.5);
    // The copy adds two uses, one by its argument and one by its expression, to the two of the
    // original.
    EXPECT_EQ(salary->GetDependentCount(), 4);
    // Writing the copy again compares stored bytes, which is how the expression, not checked
    // member by member above, is shown to be the same.
    CPropertyLog again(0x700F2);
    copy->AcceptAction(again);
    for (int32_t id :
         {kFormulaPropExpression, kFormulaPropArguments, kFormulaPropPair, kFormulaPropBounds}) {
        ASSERT_NE(again.Find(id), nullptr);
        EXPECT_EQ(again.Find(id)->bytes, log.Find(id)->bytes) << id;
    }
}

TEST_F(FieldFormulaTest, AValueMapIsWrittenEntryByEntryAndReadBack)
{
    CFieldDef* code = Named(MakeField(kTypeWordGeneral), u"Code");
    CFieldDef* field = MakeField(kTypeWordNumber);
    // Choosing the map function is what gives the field its value map; with another function
    // GetValueMap gives null, as later tests show.
    SetFormula(field, kFormulaMap, kScopeSlf, code);
    CMapsTo6* map = field->GetValueMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->SetCaseSensitive(true));
    const CValueMapEntry entry = TextToNumber(u"ab", 3);
    ASSERT_TRUE(map->AddMapping(entry.source, entry.result, false));
    ASSERT_TRUE(map->AddMapping(XVariant::InitString(QStringLiteral("xyz")),
                                XVariant::InitTypedDouble(4, kVarNumber), false));

    CPropertyLog log(0x700F2);
    field->AcceptAction(log);
    ASSERT_NE(log.Find(kFormulaPropMapFlag), nullptr);
    EXPECT_EQ(log.Find(kFormulaPropMapFlag)->bytes, std::vector<uint8_t>{1});
    // Both entries are written under one id and Find gives the first, so the size checked is that
    // of the two-character key.
    const SWritten* first = log.Find(kFormulaPropMapEntry);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bytes.size(), 25u);

    CFieldDef* copy = ReadBack(log, field->GetTypeWord());
    CMapsTo6* read = copy->GetValueMap();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsCaseSensitive());
    // The two entries arrive in separate calls, so reading one has to add to the map and not
    // replace what is there.
    EXPECT_EQ(read->GetCount(), 2);
    XVariant result;
    ASSERT_TRUE(read->Lookup(entry.source, result, false));
    EXPECT_DOUBLE_EQ(result.GetDouble(), 3);
}

TEST_F(FieldFormulaTest, EqualArgumentsRecordNothingAndAChangeIsRecordedOnce)
{
    CFieldDef* a = MakeField(kTypeWordNumber);
    CFieldDef* b = MakeField(kTypeWordNumber);
    CFieldDef* field = MakeField();
    SetFormula(field, kFormulaSum, kScopeAll, a);
    const QByteArray same = PackFormulaArguments(*field->FormulaRecord());
    // Making the formula has already logged changes and set update flags. Both are cleared so that
    // the effect of the next call is seen alone.
    m_changes.m_log.clear();
    m_project->GetUpdateInfo().Reset();
    field->SetProperty(kFormulaPropArguments, same.constData(), static_cast<int32_t>(same.size()));
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(FlagsOf(field) & kFieldChangedRecalculate, 0u);

    SetFormula(field, kFormulaSum, kScopeAll, b);
    // The changed argument gives one record, and its use moves from a to b, so the old field isn't
    // left with a dependent.
    EXPECT_EQ(std::count(m_changes.m_log.begin(), m_changes.m_log.end(), "value 289"), 1);
    EXPECT_EQ(a->GetDependentCount(), 0);
    EXPECT_EQ(b->GetDependentCount(), 1);
}

TEST_F(FieldFormulaTest, LeavingMapKeepsTheSummaryOnlyForAnAggregateOverTheChart)
{
    CFieldDef* code = MakeField(kTypeWordNumber);
    struct SCase {
        int32_t function;
        int32_t scope;
        size_t queued;
    };
    // Both cases leave the map for another function. The sum over kScopeAll can keep the summary
    // and queues nothing, while the ref over kScopeMgr can't and queues one action with the
    // project. The queue may already hold actions, so the test compares the difference.
    for (const SCase& c : {SCase{kFormulaSum, kScopeAll, 0}, SCase{kFormulaRef, kScopeMgr, 1}}) {
        CFieldDef* field = MakeField(kTypeWordNumber);
        SetFormula(field, kFormulaMap, kScopeSlf, code);
        ASSERT_NE(field->GetValueMap(), nullptr);
        const size_t before = m_project->GetPendingActionCount();
        SetFormula(field, c.function, c.scope, code);
        EXPECT_EQ(field->GetValueMap(), nullptr);
        EXPECT_EQ(m_project->GetPendingActionCount() - before, c.queued) << c.function;
    }
}

TEST_F(FieldFormulaTest, AnAnyFieldExpressionMakesEveryFieldDependentUntilReplaced)
{
    CFieldDef* other = MakeField();
    CFieldDef* field = MakeField();
    EXPECT_FALSE(other->HasDependents());
    CFormula6 extras(0);
    extras.exprKind = 1;
    extras.expression = Parse(QStringLiteral("ANYFIELD = \"x\""));
    SetFormula(field, kFormulaNone, kScopeNone, nullptr, CFormula6::kMaskExpression, &extras);
    ASSERT_EQ(field->GetKind(), kFieldDefKindFormula);
    EXPECT_TRUE(other->HasDependents());
    // A field made after the expression was set has dependents too, so the state can't be a mark
    // placed once on the fields that existed at that time.
    EXPECT_TRUE(MakeField()->HasDependents());
    extras.expression = Parse(QStringLiteral("TRUE"));
    SetFormula(field, kFormulaNone, kScopeNone, nullptr, CFormula6::kMaskExpression, &extras);
    EXPECT_FALSE(other->HasDependents());
}

TEST_F(FieldFormulaTest, OlderVersionsWriteTheOlderForm)
{
    CFieldDef* text = MakeField(kTypeWordGeneral);
    CFieldDef* number = MakeField(kTypeWordNumber);
    // written69 holds the function, the scope, a zero and the argument's id; writes213 tells
    // whether the older equals property is expected beside it.
    struct SCase {
        int32_t function;
        int32_t scope;
        CFieldDef* argument;
        std::array<int32_t, 4> written69;
        bool writes213;
    };
    const int32_t t = text->GetId();
    const int32_t n = number->GetId();
    // What the older form can't hold is written as something close to it. A sum over kScopeSlf
    // keeps its function but moves to kScopeMgr. The map, eqs and upr formulas become a ref to
    // their argument over kScopeMgr. For eqs a second property still carries the function, so it
    // isn't lost.
    const SCase cases[] = {
        // An aggregate over a text field counts.
        {kFormulaSum, kScopeAll, text, {kFormulaCnt, kScopeAll, 0, t}, false},
        {kFormulaSum, kScopeSlf, number, {kFormulaSum, kScopeMgr, 0, n}, false},
        {kFormulaMap, kScopeSlf, text, {kFormulaRef, kScopeMgr, 0, t}, false},
        {kFormulaEqs, kScopeAll, number, {kFormulaRef, kScopeMgr, 0, n}, true},
        {kFormulaUpr, kScopeSlf, text, {kFormulaRef, kScopeMgr, 0, t}, false},
    };
    for (const SCase& c : cases) {
        // The record is set as a file may hold it: an edit would normalise some of these.
        CFieldDef* field = MakeField(kTypeWordNumber);
        const int16_t formulaKind = kFieldDefKindFormula;
        field->SetProperty(kFieldPropKind, &formulaKind, 0);
        // FormulaRecord gives the field's live record. Assigning to it bypasses SetStyle, so the
        // writer meets these values exactly as they are.
        CFormula6* formula = field->FormulaRecord();
        ASSERT_NE(formula, nullptr);
        formula->listKind = c.function;
        formula->listCount = c.scope;
        formula->entries = {
            {kArgMain, XVariant::InitObject(static_cast<XChFieldDef*>(c.argument))}};
        CPropertyLog log(0x500F2);
        field->AcceptAction(log);
        EXPECT_EQ(log.Words(kFormulaPropOldFunction), c.written69) << c.function;
        EXPECT_EQ(log.Find(kFormulaPropOldEquals) != nullptr, c.writes213) << c.function;
        if (c.writes213) {
            EXPECT_EQ(log.Words(kFormulaPropOldEquals)[0], kFormulaEqs);
        }
        EXPECT_EQ(log.Find(kFormulaPropArguments), nullptr);
        ASSERT_NE(log.Find(kFormulaPropOldArgument), nullptr);
        ASSERT_NE(log.Find(kFormulaPropOldExpression), nullptr);
        if (c.function == kFormulaMap) {
            // The map's result type is written again as the argument's with the formula bit.
            uint32_t word = 0;
            // The field was made with the number type, but in the older form it is a ref to the
            // text field, so the type written for it has to match that field.
            ASSERT_TRUE(log.GetWrittenFieldType(field->GetId(), word));
            EXPECT_EQ(word, text->GetTypeWord() | kTypeWordFormulaBit);
        }
    }
}

TEST_F(FieldFormulaTest, TheOlderFormIsReadOnlyByAReader)
{
    CFieldDef* number = MakeField(kTypeWordNumber);
    CFieldDef* field = MakeField(kTypeWordNumber);
    SetFormula(field, kFormulaSum, kScopeMgr, number);
    field->FormulaRecord()->range = {0.5, 9.5};
    CPropertyLog log(0x500F2);
    field->AcceptAction(log);

    CFieldDef* read = ReadBack(log, kTypeWordNumber | kTypeWordFormulaBit);
    const CFormula6* formula = read->FormulaRecord();
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->listKind, kFormulaSum);
    EXPECT_EQ(formula->listCount, kScopeMgr);
    ASSERT_FALSE(formula->entries.empty());
    EXPECT_EQ(formula->entries[0].value.GetObject(), static_cast<XChFieldDef*>(number));
    EXPECT_DOUBLE_EQ(formula->range.second, 9.5);
    EXPECT_EQ(number->GetDependentCount(), 2);

    // The argument number is rounded and kept only from 1 to 4.
    for (const auto& [given, kept] : {std::pair{2.4, 2}, std::pair{7.0, 0}}) {
        const double argument[] = {given, 3.0, 0, 1};
        // 2.4 is rounded to 2 and becomes the number of the second entry. 7.0 is out of range, and
        // then no second entry may be left, not even the one numbered 2 from the pass before.
        CDataFactory::CQuietScope reading(*m_project);
        read->SetProperty(kFormulaPropOldArgument, argument, 4);
        const auto second = std::find_if(formula->entries.begin(), formula->entries.end(),
                                         [](const CFormulaListEntry& e) { return e.key != 0; });
        EXPECT_EQ(second == formula->entries.end() ? 0 : second->key, kept) << given;
    }

    // An edit never gives the older form.
    const int32_t words[] = {kFormulaCnt, kScopeAll, 0, -1};
    // The quiet scope ended with the loop body, so this call is an edit. The four words are
    // complete, yet they are ignored and the sum stays.
    read->SetProperty(kFormulaPropOldFunction, words, 4);
    EXPECT_EQ(formula->listKind, kFormulaSum);
}

TEST_F(FieldFormulaTest, DamagedOrMisplacedValuesChangeNothing)
{
    // The field has to exist under this name so that [Name] in the expression below can be parsed.
    Named(MakeField(), u"Name");
    CFieldDef* number = MakeField(kTypeWordNumber);
    CFieldDef* field = MakeField(kTypeWordNumber);
    SetFormula(field, kFormulaSum, kScopeAll, number);
    const QByteArray packed = PackFormulaArguments(*field->FormulaRecord());
    const CPairD bounds = field->FormulaRecord()->range;
    // Both buffers are a bare 12-byte header of function, scope and entry count with no entries
    // behind it. A reader that believed the count would run past the end or work with a negative
    // number of entries.
    const std::vector<uint8_t> hugeCount = {0x6D, 0x75, 0x73, 0,    0x6C, 0x6C,
                                            0x61, 0,    0xFF, 0xFF, 0xFF, 0x7F};
    const std::vector<uint8_t> negativeCount = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<uint8_t> shortBytes = {1, 2, 3};
    // An expression's stored form cut short.
    std::vector<uint8_t> cutExpression(1, 1);
    {
        XPtr<CExpression> expression = Parse(QStringLiteral("[Name] = \"Ann\" AND [Name] > \"B\""));
        std::vector<uint8_t> stored(static_cast<size_t>(expression->GetBufferSize()));
        uint8_t* cursor = stored.data();
        expression->WriteToBuffer(cursor);
        cutExpression.insert(cutExpression.end(), stored.begin(),
                             stored.begin() + static_cast<std::ptrdiff_t>(stored.size() / 2));
    }
    const std::vector<uint8_t> badEntry = {0, 3, 0, 0, 0, 9, 0, 0, 0};
    const double oneBound[] = {4};
    const int32_t threeWords[] = {kFormulaCnt, kScopeAll, 0};
    struct SCase {
        int32_t id;
        const void* value;
        int32_t count;
    };
    // Some values are damaged, others incomplete or misplaced. Good bytes come with a count of -1,
    // one bound is given where two are needed, three words where four are, and the map properties
    // go to a sum, which has no map.
    const SCase cases[] = {
        {kFormulaPropArguments, hugeCount.data(), 12},
        {kFormulaPropArguments, negativeCount.data(), 12},
        {kFormulaPropArguments, shortBytes.data(), 3},
        {kFormulaPropArguments, packed.constData(), -1},
        {kFormulaPropExpression, cutExpression.data(), static_cast<int32_t>(cutExpression.size())},
        {kFormulaPropExpression, shortBytes.data(), 0},
        {kFormulaPropBounds, oneBound, 1},
        {kFormulaPropMapFlag, shortBytes.data(), 1},
        {kFormulaPropMapEntry, badEntry.data(), 9},
        {kFormulaPropOldFunction, threeWords, 3},
        {kFormulaPropOldArgument, oneBound, 1},
    };
    for (const SCase& c : cases) {
        // The scope makes these reader's calls, so the older form's properties can't be refused
        // merely for coming from an edit.
        CDataFactory::CQuietScope reading(*m_project);
        field->SetProperty(c.id, c.value, c.count);
        EXPECT_EQ(PackFormulaArguments(*field->FormulaRecord()), packed) << c.id;
        EXPECT_EQ(field->FormulaRecord()->expression, nullptr) << c.id;
        EXPECT_EQ(field->GetValueMap(), nullptr) << c.id;
        EXPECT_EQ(field->FormulaRecord()->range.first, bounds.first) << c.id;
    }
    EXPECT_EQ(number->GetDependentCount(), 1);

    // A data field has no formula to change.
    CFieldDef* data = MakeField();
    m_changes.m_log.clear();
    for (const SCase& c : cases) {
        data->SetProperty(c.id, c.value, c.count);
    }
    // The undamaged arguments are tried too, so here it is the field's kind alone that stops them.
    // No quiet scope is open, so a change would have been recorded.
    data->SetProperty(kFormulaPropArguments, packed.constData(),
                      static_cast<int32_t>(packed.size()));
    EXPECT_EQ(data->FormulaRecord(), nullptr);
    EXPECT_EQ(number->GetDependentCount(), 1);
    EXPECT_TRUE(m_changes.m_log.empty());
}

TEST_F(FieldFormulaTest, DeletingTheMappedFieldLeavesTheArgumentEmpty)
{
    CFieldDef* code = MakeField(kTypeWordGeneral);
    CFieldDef* field = MakeField(kTypeWordNumber);
    SetFormula(field, kFormulaMap, kScopeSlf, code);
    ASSERT_EQ(code->GetDependentCount(), 1);
    // This reference keeps the field alive after the project has dropped it, so that its dependent
    // count can still be read below.
    XPtr<CDataUnknown> held(code);
    m_project->DeleteObject(code);
    // The argument is left empty (the formula is then normalised as any edit of it is).
    const CFormula6* formula = field->FormulaRecord();
    ASSERT_NE(formula, nullptr);
    // The entry may be gone or may remain without an object; the loop accepts either.
    for (const CFormulaListEntry& entry : formula->entries) {
        EXPECT_EQ(entry.value.GetObject(), nullptr);
    }
    EXPECT_EQ(code->GetDependentCount(), 0);
}

TEST_F(FieldFormulaTest, ARemovedFieldOrConstantLeavesTheExpression)
{
    CFieldDef* salary = Named(MakeField(kTypeWordNumber), u"Salary");
    CFieldDef* bonus = Named(MakeField(kTypeWordNumber), u"Bonus");
    CFieldDef* field = MakeField(kTypeWordNumber);
    CFormula6 extras(0);
    extras.exprKind = 1;
    extras.expression = Parse(QStringLiteral("[Salary] > 5 AND [Bonus] > 1"));
    SetFormula(field, kFormulaNone, kScopeNone, nullptr, CFormula6::kMaskExpression, &extras);
    ASSERT_EQ(salary->GetDependentCount(), 1);
    // The pair gives an object and its replacement, with null for a removed one. Salary itself
    // still exists, so its count of 0 shows that the expression has let go of it, while Bonus
    // keeps its one use.
    field->OnReferencesReplaced({{salary, nullptr}});
    const CFormula6* formula = field->FormulaRecord();
    ASSERT_NE(formula->expression, nullptr);
    QString text;
    formula->expression->ToText(text, nullptr);
    EXPECT_FALSE(text.contains(QStringLiteral("Salary"))) << text.toStdString();
    EXPECT_EQ(salary->GetDependentCount(), 0);
    EXPECT_EQ(bonus->GetDependentCount(), 1);
    EXPECT_TRUE(Logged("value 337"));
}

// Edits recorded by the project itself, so that they can be undone.
class FieldFormulaUndoTest : public FieldFormulaTest {
protected:
    FieldFormulaUndoTest()
    {
        CFieldDef::BindCreator();
        m_project->SetChangeRecorder(nullptr);
    }

    // Brackets the edit as one undo step, so UndoRedoCommand(-1) takes back what one call did,
    // however many members it set. A failed assert inside leaves just the helper or lambda it
    // stands in, and EndDoing is still reached.
    template <class Edit>
    void InDoing(Edit edit)
    {
        m_project->BeginDoing(0, 0, true);
        edit();
        m_project->EndDoing(kResultOk, false);
    }
};

TEST_F(FieldFormulaUndoTest, UndoAndRedoOfFormulaEdits)
{
    CFieldDef* a = nullptr;
    CFieldDef* b = nullptr;
    CFieldDef* field = nullptr;
    InDoing([&] {
        a = MakeField(kTypeWordNumber);
        b = MakeField(kTypeWordGeneral);
        field = MakeField(kTypeWordNumber);
    });
    XPtr<CDataUnknown> held(field);
    CFormula6 extras(0);
    extras.range = {1, 2};
    extras.flagB = 1;
    InDoing([&] {
        SetFormula(field, kFormulaSum, kScopeAll, a, CFormula6::kMaskRange | CFormula6::kMaskFlagB,
                   &extras);
    });
    // No extra bits are passed, so the range {1, 2} and the flagB of 1 from the step before stay
    // in force under the map.
    InDoing([&] { SetFormula(field, kFormulaMap, kScopeSlf, b); });
    ASSERT_NE(field->GetValueMap(), nullptr);
    InDoing([&] {
        extras.range = {3, 4};
        extras.flagB = 0;
        SetFormula(field, kFormulaSum, kScopeMgr, a, CFormula6::kMaskRange | CFormula6::kMaskFlagB,
                   &extras);
    });
    EXPECT_EQ(field->GetValueMap(), nullptr);

    // Back to the state after the map step. The value map returns, and so do the range and flag
    // that the last step had changed to {3, 4} and 0.
    m_project->UndoRedoCommand(-1);
    const CFormula6* formula = field->FormulaRecord();
    EXPECT_EQ(formula->listKind, kFormulaMap);
    EXPECT_NE(field->GetValueMap(), nullptr);
    EXPECT_DOUBLE_EQ(formula->range.first, 1);
    EXPECT_EQ(formula->flagB, 1);
    EXPECT_EQ(a->GetDependentCount(), 0);
    EXPECT_EQ(b->GetDependentCount(), 1);

    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(formula->listKind, kFormulaSum);
    EXPECT_EQ(a->GetDependentCount(), 1);
    EXPECT_EQ(b->GetDependentCount(), 0);

    // A positive number redoes that many steps: first the map, then the last sum, which drops the
    // map again.
    m_project->UndoRedoCommand(2);
    EXPECT_EQ(formula->listCount, kScopeMgr);
    EXPECT_DOUBLE_EQ(formula->range.second, 4);
    EXPECT_EQ(formula->flagB, 0);
    EXPECT_EQ(field->GetValueMap(), nullptr);
}

}  // namespace
}  // namespace qvtest
