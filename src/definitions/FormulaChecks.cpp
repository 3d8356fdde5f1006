/*
 * Packs the arguments of a formula into bytes and back, checks and repairs its function, scope and
 * arguments, derives the type it gives a field, tells whether an older format can hold it, and
 * searches the fields it refers to. Packing and checking start from a copy of the arguments sorted
 * by number, so packing, or checking without repair, leaves the caller's formula as it was. The
 * checks see an argument through FormulaArgumentValueKind, which puts fields, constants and plain
 * values on one scale of kinds. The circular check is the field search run with a stop object.
 */
#include "definitions/FormulaChecks.h"

#include <algorithm>
#include <vector>

#include "core/XChProject.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/PackedBytes.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "styles/CFormula6.h"
#include "styles/CFormulaStyle.h"

namespace ywx {

namespace {

using CArguments = std::vector<CFormulaListEntry>;

// The smallest packed entry: number, reference kind and an id or a tag.
constexpr int64_t kMinEntryBytes = 12;
// A date span's 24 bytes: kind (1 byte), padding (1), years (2), months (1), padding (3), days
// (4), padding (4), start (8).
constexpr int kSpanPadAfterKind = 1;
constexpr int kSpanPadAfterMonths = 3;
constexpr int kSpanPadAfterDays = 4;
constexpr int32_t kTypeFlagMask = ~kFormulaFieldBit;
constexpr int32_t kBaseTypeMask = 0xFF;
constexpr int32_t kBaseMoney = 3;
constexpr int32_t kBaseNumber = 4;
constexpr int32_t kConstantKindBits = 0xF;

XChConstant* AsConstant(XObj* object)
{
    return dynamic_cast<XChConstant*>(object);
}

XChFieldDef* AsField(XObj* object)
{
    return object ? object->AsFieldDef() : nullptr;
}

CArguments SortedArguments(const CFormula6& formula)
{
    CArguments args = formula.entries;
    std::stable_sort(
        args.begin(), args.end(),
        [](const CFormulaListEntry& a, const CFormulaListEntry& b) { return a.key < b.key; });
    return args;
}

void WritePadding(CPackedWriter& out, int count)
{
    for (int i = 0; i < count; ++i) {
        out.WriteUInt8(0);
    }
}

void WriteDateSpan(CPackedWriter& out, const SDateSpan& span)
{
    // Writes the members one by one in a fixed order, low byte of the years first, so the form
    // does not depend on the struct's layout in memory: 300 years go out as 2C 01.
    out.WriteUInt8(static_cast<uint8_t>(span.spanKind));
    WritePadding(out, kSpanPadAfterKind);
    const auto years = static_cast<uint16_t>(span.years);
    out.WriteUInt8(static_cast<uint8_t>(years));
    out.WriteUInt8(static_cast<uint8_t>(years >> 8));
    out.WriteUInt8(static_cast<uint8_t>(span.months));
    WritePadding(out, kSpanPadAfterMonths);
    out.WriteInt32(span.days);
    WritePadding(out, kSpanPadAfterDays);
    out.WriteDouble(span.start);
}

// The padding bytes are not read: a writer that left something in them loses nothing.
bool ReadDateSpan(CPackedReader& in, SDateSpan& span)
{
    uint8_t kind = 0;
    uint8_t years[2] = {0, 0};
    uint8_t months = 0;
    // One buffer for all three gaps, sized by the largest of them; a wider gap must widen it as
    // well.
    uint8_t padding[kSpanPadAfterDays];
    int32_t days = 0;
    double start = 0;
    // Reads in the exact order of WriteDateSpan. The span is filled after the whole condition
    // held, so a short input leaves it unchanged.
    if (!in.ReadUInt8(kind) || !in.ReadBytes(padding, kSpanPadAfterKind) ||
        !in.ReadBytes(years, sizeof years) || !in.ReadUInt8(months) ||
        !in.ReadBytes(padding, kSpanPadAfterMonths) || !in.ReadInt32(days) ||
        !in.ReadBytes(padding, kSpanPadAfterDays) || !in.ReadDouble(start)) {
        return false;
    }
    span.spanKind = static_cast<int8_t>(kind);
    // Joining the bytes unsigned and converting afterwards brings the sign back: FF FF becomes
    // 65535 and then -1.
    span.years = static_cast<int16_t>(static_cast<uint16_t>(years[0] | (years[1] << 8)));
    span.months = static_cast<int8_t>(months);
    span.days = days;
    span.start = start;
    return true;
}

void PackEntry(CPackedWriter& out, const CFormulaListEntry& entry)
{
    // Number, reference kind and id or tag make 12 bytes, and the content follows. A plain number
    // thus takes 20 bytes and a date span 36, while a field or constant stays at 12: just its id
    // is stored, and unpacking must find the object again in the project.
    out.WriteInt32(entry.key);
    const XVariant& value = entry.value;
    XObj* object = value.GetObject();
    if (XChFieldDef* field = AsField(object)) {
        out.WriteInt32(kArgRefFieldDef);
        out.WriteInt32(field->GetId());
        return;
    }
    if (XChConstant* constant = AsConstant(object)) {
        out.WriteInt32(kArgRefConstant);
        out.WriteInt32(constant->GetId());
        return;
    }
    out.WriteInt32(kArgRefPlain);
    out.WriteInt32(value.Kind());
    switch (value.Kind()) {
        case kVarText:
            out.WriteText(value.Text());
            break;
        case kVarNumber:
        case kVarDate:
            out.WriteDouble(value.GetDouble());
            break;
        case kVarDateSpan:
            WriteDateSpan(out, value.GetDateSpan());
            break;
        default:
            break;
    }
}

std::vector<uint8_t> PackToBytes(const CFormula6& formula)
{
    CPackedWriter out;
    const CArguments args = SortedArguments(formula);
    // Function, scope and argument count come first, 12 bytes that are there even when the formula
    // has no arguments.
    out.WriteInt32(formula.listKind);
    out.WriteInt32(formula.listCount);
    out.WriteInt32(static_cast<int32_t>(args.size()));
    for (const CFormulaListEntry& entry : args) {
        PackEntry(out, entry);
    }
    return std::move(out.Bytes());
}

// Reads a plain value of the tag; false for a tag no variant has or a value that does not fit.
bool ReadPlainValue(CPackedReader& in, int32_t tag, XVariant& out)
{
    switch (tag) {
        case kVarText: {
            QString text;
            if (!in.ReadText(text)) {
                return false;
            }
            out.SetString(text);
            return true;
        }
        case kVarNumber:
        case kVarDate: {
            double number = 0;
            if (!in.ReadDouble(number)) {
                return false;
            }
            // The tag goes along because numbers and dates share one byte form and would otherwise
            // be mixed up.
            out.SetTypedDouble(number, static_cast<EVariantKind>(tag));
            return true;
        }
        case kVarDateSpan: {
            SDateSpan span;
            if (!ReadDateSpan(in, span)) {
                return false;
            }
            out = XVariant::InitDateSpan(span);
            return true;
        }
        default:
            // Other tags carry no content in the packed form: the value comes back empty.
            if (tag < kVarEmpty || tag > kVarDateSpan) {
                in.MarkDamaged();
                return false;
            }
            out.Clear();
            return true;
    }
}

// Orders the arguments by number; of arguments with one number the last read is kept.
void SortAndMerge(CArguments& args)
{
    // Equal numbers stand together in reading order after the stable sort, so replacing the back
    // of the list keeps the latest: numbers 2, 1, 2 give 1 and the second 2.
    std::stable_sort(
        args.begin(), args.end(),
        [](const CFormulaListEntry& a, const CFormulaListEntry& b) { return a.key < b.key; });
    CArguments merged;
    merged.reserve(args.size());
    for (CFormulaListEntry& entry : args) {
        if (!merged.empty() && merged.back().key == entry.key) {
            merged.back() = std::move(entry);
        } else {
            merged.push_back(std::move(entry));
        }
    }
    args = std::move(merged);
}

bool IsNumericType(int32_t type)
{
    const int32_t base = type & kBaseTypeMask;
    return base == kBaseMoney || base == kBaseNumber;
}

const CFormulaListEntry* MainArgument(const CFormula6& formula)
{
    for (const CFormulaListEntry& entry : formula.entries) {
        if (entry.key == kArgMain) {
            return &entry;
        }
    }
    return nullptr;
}

bool IsOneOf(int32_t tag, std::initializer_list<int32_t> tags)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool IsCountingFunction(int32_t f)
{
    return IsOneOf(f, {kFormulaSlv, kFormulaUlv, kFormulaOcr, kFormulaAlc, kFormulaCnt});
}
bool IsReferenceFunction(int32_t f)
{
    return IsOneOf(f, {kFormulaRef, kFormulaMap});
}
bool IsOneTextFunction(int32_t f)
{
    return IsOneOf(f, {kFormulaTrm, kFormulaUpr, kFormulaLen, kFormulaLwr});
}
bool IsTextSliceFunction(int32_t f)
{
    return IsOneOf(f, {kFormulaSrt, kFormulaSlt, kFormulaSmd});
}
bool IsDatePartFunction(int32_t f)
{
    // kFormulaEqs is in this list and in the aggregate list; Check tries this one first, and
    // CheckDatePart passes the formula on when its first argument is no date or date span.
    return IsOneOf(f, {kFormulaYer, kFormulaMon, kFormulaDay, kFormulaEqs});
}
bool IsAggregateFunction(int32_t f)
{
    return IsOneOf(f, {kFormulaMax, kFormulaAvg, kFormulaCmp, kFormulaEqs, kFormulaFot, kFormulaStd,
                       kFormulaMin, kFormulaPrd, kFormulaSum, kFormulaVar});
}

bool HoldsObject(const CFormulaListEntry& entry)
{
    return entry.value.GetObject() != nullptr;
}

// The check of one formula on working copies of its members. Each misfit is noted; without
// repair the first one ends the check.
class CFormulaCheck {
public:
    // Takes copies of the function, the scope and the sorted arguments. The checks change these,
    // and Run alone writes to the formula.
    CFormulaCheck(CFormula6& formula, bool repair)
        : m_formula(formula),
          m_repair(repair),
          m_function(formula.listKind),
          m_scope(formula.listCount),
          m_args(SortedArguments(formula))
    {
    }

    // Answers whether the formula was valid as it came, so a repaired formula still answers false.
    // The members are written back just when repair is on and a misfit was found.
    bool Run()
    {
        Check();
        if (m_repair && !m_valid) {
            m_formula.listKind = m_function;
            m_formula.listCount = m_scope;
            m_formula.entries = std::move(m_args);
        }
        return m_valid;
    }

private:
    // Notes a misfit; answers whether to go on (and repair it).
    bool Misfit()
    {
        // Calling this is itself the verdict, so callers put it behind the test that finds the
        // misfit; evaluated earlier in a condition, it would mark a good formula invalid.
        m_valid = false;
        return m_repair;
    }

    void Check()
    {
        // No function and no scope belong together: kFormulaNone with leftovers loses them, and a
        // function without a scope is reduced to kFormulaNone.
        if (m_function == kFormulaNone) {
            if ((!m_args.empty() || m_scope != kScopeNone) && Misfit()) {
                m_args.clear();
                m_scope = kScopeNone;
            }
            return;
        }
        if (m_scope == kScopeNone) {
            if (Misfit()) {
                m_args.clear();
                m_function = kFormulaNone;
            }
            return;
        }
        if (IsCountingFunction(m_function)) {
            CheckCounting();
        } else if (IsReferenceFunction(m_function)) {
            CheckReference();
        } else if (IsOneTextFunction(m_function)) {
            CheckOneText();
        } else if (IsTextSliceFunction(m_function)) {
            CheckTextSlice();
        } else if (IsDatePartFunction(m_function)) {
            CheckDatePart();
        } else if (IsAggregateFunction(m_function)) {
            CheckAggregate();
        } else if (Misfit()) {
            m_function = kFormulaNone;
            m_scope = kScopeNone;
            m_args.clear();
        }
    }

    // Counting takes no arguments. kScopeMgr and kScopeSlf suit each counting function, kScopeAll
    // just kFormulaUlv and kFormulaCnt, and a further scope just kFormulaCnt. Thus kFormulaSlv
    // over kScopeAll is repaired to kScopeMgr.
    void CheckCounting()
    {
        if (!m_args.empty()) {
            if (!Misfit()) {
                return;
            }
            m_args.clear();
        }
        if (m_scope == kScopeMgr) {
            return;
        }
        const bool fits = m_scope == kScopeAll
                              ? (m_function == kFormulaUlv || m_function == kFormulaCnt)
                              : (m_scope == kScopeSlf || m_function == kFormulaCnt);
        if (!fits && Misfit()) {
            m_scope = kScopeMgr;
        }
    }

    // Scope rule M: the scope is that of the current manager or of the box itself, unless the
    // function counts.
    bool ScopeRuleM()
    {
        // The answer tells whether the check goes on, not whether the scope fitted. kFormulaCnt is
        // let through because RequireArguments may have turned the function into it just before.
        if (m_function == kFormulaCnt || m_scope == kScopeMgr || m_scope == kScopeSlf) {
            return true;
        }
        if (!Misfit()) {
            return false;
        }
        m_scope = kScopeMgr;
        return true;
    }

    void NumberingRule()
    {
        // The arguments are sorted, so looking at the first is enough. Just that one is
        // renumbered: if the main argument was dropped, the next one takes its place and the later
        // ones keep their numbers.
        if (m_args.empty() || m_args.front().key == kArgMain || !Misfit()) {
            return;
        }
        m_args.front().key = kArgMain;
        // Arguments numbered below the main one (only a damaged file has them) would now stand
        // before it or share its number: they go.
        m_args.erase(
            std::remove_if(m_args.begin() + 1, m_args.end(),
                           [](const CFormulaListEntry& entry) { return entry.key <= kArgMain; }),
            m_args.end());
    }

    // No arguments at all: the formula falls back to counting.
    bool RequireArguments()
    {
        if (!m_args.empty()) {
            return true;
        }
        if (!Misfit()) {
            return false;
        }
        m_function = kFormulaCnt;
        return true;
    }

    // Drops arguments until one is left: the last ones while the first fits, else the first.
    template <class Fits>
    void ReduceToOne(Fits fits)
    {
        // Each round removes one argument, and the one left may still not fit, so callers test it
        // again. For a plain value, a field and a plain value under HoldsObject, the first goes,
        // then the last, and the field stays.
        while (m_args.size() > 1) {
            if (fits(m_args.front())) {
                m_args.pop_back();
            } else {
                m_args.erase(m_args.begin());
            }
        }
    }

    // A reference needs exactly one argument, and that an object. Repair goes step by step: cut
    // down to one, drop it if it is a plain value, and count when nothing is left.
    void CheckReference()
    {
        if (m_args.size() > 1) {
            if (!Misfit()) {
                return;
            }
            ReduceToOne(HoldsObject);
        }
        if (m_args.size() == 1 && !HoldsObject(m_args.front())) {
            if (!Misfit()) {
                return;
            }
            m_args.clear();
        }
        if (!RequireArguments()) {
            return;
        }
        // The function is tested again here, as RequireArguments may have changed it to
        // kFormulaCnt, which the rule for kFormulaMap must not touch.
        if (m_function == kFormulaRef) {
            if (!ScopeRuleM()) {
                return;
            }
        } else if (m_function == kFormulaMap && m_scope != kScopeSlf) {
            if (!Misfit()) {
                return;
            }
            m_scope = kScopeSlf;
        }
        NumberingRule();
    }

    static bool IsText(const CFormulaListEntry& entry)
    {
        // Judged by the value kind, so a text field passes as well as a plain text.
        return FormulaArgumentValueKind(entry.value) == kVarText;
    }

    // Same course as CheckReference, with text in place of an object: of several arguments the
    // first text is kept, and with no text the formula counts.
    void CheckOneText()
    {
        if (m_args.size() > 1) {
            if (!Misfit()) {
                return;
            }
            ReduceToOne(IsText);
        }
        if (m_args.size() == 1 && !IsText(m_args.front())) {
            if (!Misfit()) {
                return;
            }
            m_args.clear();
        }
        if (!RequireArguments() || !ScopeRuleM()) {
            return;
        }
        NumberingRule();
    }

    void CheckTextSlice()
    {
        // kFormulaSmd takes a text, a start and a count; kFormulaSlt a text and a start;
        // kFormulaSrt a text and a count.
        const size_t wanted = m_function == kFormulaSmd ? 3 : 2;
        bool wrong = false;
        if (m_args.size() != wanted) {
            wrong = true;
            if (!Misfit()) {
                return;
            }
            ReduceToOne(IsText);
            if (!m_args.empty() && !IsText(m_args.front())) {
                m_args.clear();
            }
        } else if (!IsText(m_args.front())) {
            wrong = true;
            if (!Misfit()) {
                return;
            }
            m_args.clear();
        } else {
            // The numeric operands, in number order.
            std::vector<int32_t> numbers;
            if (m_function != kFormulaSrt) {
                numbers.push_back(kArgSliceStart);
            }
            if (m_function != kFormulaSlt) {
                numbers.push_back(kArgSliceCount);
            }
            // The text stands at 0, so operand i is matched with numbers[i - 1]; the size test
            // above makes both lists end together. One wrong operand drops them all.
            for (size_t i = 1; i < m_args.size(); ++i) {
                const CFormulaListEntry& entry = m_args[i];
                if (entry.key != numbers[i - 1] ||
                    FormulaArgumentValueKind(entry.value) != kVarNumber) {
                    wrong = true;
                    if (!Misfit()) {
                        return;
                    }
                    m_args.resize(1);
                    break;
                }
            }
        }
        if (wrong) {
            // A slice that lost its operands cannot keep its function. A kFormulaSmd with just a
            // text and a start ends as kFormulaTrm on that text; with no text left it becomes
            // kFormulaCnt.
            m_function = m_args.size() == 1 ? kFormulaTrm : kFormulaCnt;
        }
        if (!ScopeRuleM()) {
            return;
        }
        NumberingRule();
    }

    void CheckDatePart()
    {
        if (m_args.empty()) {
            if (!RequireArguments() || !ScopeRuleM()) {
                return;
            }
            NumberingRule();
            return;
        }
        const int32_t firstKind = FormulaArgumentValueKind(m_args.front().value);
        // kFormulaEqs on something other than dates is checked as an aggregate. The other date
        // functions go on, and the loop rejects their first argument.
        if (firstKind != kVarDate && firstKind != kVarDateSpan) {
            if (m_function == kFormulaEqs) {
                CheckAggregate();
                return;
            }
        }
        CArguments accepted;
        // The running kind; 0 once an argument did not fit, after which none does.
        int32_t running = kVarEmpty;
        for (size_t i = 0; i < m_args.size(); ++i) {
            CFormulaListEntry& entry = m_args[i];
            const int32_t kind = FormulaArgumentValueKind(entry.value);
            bool fits = false;
            if (i == 0) {
                fits = kind == kVarDate || kind == kVarDateSpan;
                running = fits ? kind : kVarEmpty;
            } else if (entry.key == kArgSecond) {
                // In its types the second operand behaves like an addition: date and span give a
                // date, span and span a span, span and date a date, but two dates do not fit.
                if (running == kVarDate && kind == kVarDateSpan) {
                    fits = true;
                } else if (running == kVarDateSpan && (kind == kVarDateSpan || kind == kVarDate)) {
                    fits = true;
                    running = kind;
                }
            } else if (entry.key == kArgThird) {
                // In its types the third operand behaves like a subtraction: a date less a date
                // gives a span, a date less a span a date, a span less a span a span, and a span
                // less a date does not fit.
                if (running == kVarDate && (kind == kVarDateSpan || kind == kVarDate)) {
                    fits = true;
                    running = kind == kVarDate ? kVarDateSpan : kVarDate;
                } else if (running == kVarDateSpan && kind == kVarDateSpan) {
                    fits = true;
                }
            }
            if (fits) {
                accepted.push_back(entry);
                continue;
            }
            running = kVarEmpty;
            if (!Misfit()) {
                return;
            }
        }
        m_args = std::move(accepted);
        if (!RequireArguments()) {
            return;
        }
        // The outcome of the operands counts, not the first argument: a date with a date as third
        // argument runs to a span, so kFormulaEqs becomes kFormulaDay.
        if (m_function == kFormulaEqs && running != kVarDate) {
            if (!Misfit()) {
                return;
            }
            m_function = kFormulaDay;
        }
        if (!ScopeRuleM()) {
            return;
        }
        NumberingRule();
    }

    void CheckAggregate()
    {
        // The numeric arguments are collected aside and each other one is noted as a misfit;
        // amount fields count as numbers here.
        CArguments numbers;
        for (const CFormulaListEntry& entry : m_args) {
            if (FormulaArgumentValueKind(entry.value) == kVarNumber) {
                numbers.push_back(entry);
            } else if (!Misfit()) {
                return;
            }
        }
        m_args = std::move(numbers);
        if (!RequireArguments()) {
            return;
        }
        // The other aggregates keep whatever scope they have; kFormulaEqs is held to these three.
        if (m_function == kFormulaEqs && m_scope != kScopeMgr && m_scope != kScopeSlf &&
            m_scope != kScopeTop) {
            if (!Misfit()) {
                return;
            }
            m_scope = kScopeMgr;
        }
        NumberingRule();
    }

    CFormula6& m_formula;
    const bool m_repair;
    bool m_valid = true;
    int32_t m_function;
    int32_t m_scope;
    CArguments m_args;
};

}  // namespace

// Call it first without a buffer for the byte count, then with one that holds at least that many
// bytes, as its size is not passed. The formula is packed afresh in each call, so it must not
// change in between.
int32_t PackFormulaArguments(const CFormula6& formula, uint8_t* buffer)
{
    const std::vector<uint8_t> bytes = PackToBytes(formula);
    if (buffer && !bytes.empty()) {
        std::copy(bytes.begin(), bytes.end(), buffer);
    }
    return static_cast<int32_t>(bytes.size());
}

QByteArray PackFormulaArguments(const CFormula6& formula)
{
    const std::vector<uint8_t> bytes = PackToBytes(formula);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Answers the number of bytes left unread, so 0 means the input was used up, or
// kFormulaArgsDamaged. Damage leaves the formula untouched, as it is filled after the loop.
int32_t UnpackFormulaArguments(CFormula6& formula, const uint8_t* buffer, int32_t count,
                               XChProject* project)
{
    if (!buffer || count < 0) {
        return kFormulaArgsDamaged;
    }
    CPackedReader in(buffer, count);
    int32_t function = 0;
    int32_t scope = 0;
    int32_t entries = 0;
    // An entry takes at least 12 bytes, so the count is bounded by what is left before the loop
    // starts: 24 bytes allow at most 2 entries.
    if (!in.ReadInt32(function) || !in.ReadInt32(scope) || !in.ReadInt32(entries) || entries < 0 ||
        entries > in.Remaining() / kMinEntryBytes) {
        return kFormulaArgsDamaged;
    }
    CArguments args;
    int64_t answer = -1;
    for (int32_t i = 0; i < entries; ++i) {
        const int64_t leftAtEntry = in.Remaining();
        int32_t number = 0;
        int32_t reference = 0;
        int32_t word = 0;
        if (!in.ReadInt32(number) || !in.ReadInt32(reference) || !in.ReadInt32(word)) {
            return kFormulaArgsDamaged;
        }
        XVariant value;
        if (reference == kArgRefFieldDef || reference == kArgRefConstant) {
            XPtr<XObj> object;
            // Without a project no reference can be found, and the first one ends the reading.
            if (project && reference == kArgRefFieldDef) {
                XPtr<XChFieldDef> field;
                project->FindFieldDef(word, field);
                object = XPtr<XObj>(field.Get());
            } else if (project) {
                XPtr<XChConstant> constant;
                project->FindConstant(word, constant);
                object = XPtr<XObj>(constant.Get());
            }
            if (!object) {
                // An unknown object ends the reading but is not damage: the arguments before it
                // are kept. The answer covers this entry without its number and all that follows;
                // for a last entry of 12 bytes it is 8.
                answer = leftAtEntry - 4;
                break;
            }
            value.SetObject(object.Get());
        } else if (reference == kArgRefPlain) {
            if (!ReadPlainValue(in, word, value)) {
                return kFormulaArgsDamaged;
            }
        } else {
            return kFormulaArgsDamaged;
        }
        CFormulaListEntry entry;
        entry.key = number;
        entry.value = std::move(value);
        args.push_back(std::move(entry));
    }
    SortAndMerge(args);
    formula.listKind = function;
    formula.listCount = scope;
    formula.entries = std::move(args);
    // Marks the function, scope and arguments as set, also after an early stop.
    formula.mask |= CFormula6::kMaskList;
    return static_cast<int32_t>(answer >= 0 ? answer : in.Remaining());
}

bool CopyFormulaStyle(CFormula6& formula, const CFormulaStyle& style)
{
    CFormula6 converted(0);
    style.ToFormula6(converted);
    // The bits of the fields the style brings are cleared before FillFrom, so that they count as
    // unset there; fields the style lacks keep their bits.
    const uint32_t taken = converted.mask & CFormula6::kAllFieldsMask;
    formula.mask &= ~taken;
    formula.FillFrom(converted);
    return true;
}

int32_t FormulaArgumentValueKind(const XVariant& value)
{
    // A field is judged by its base type, with amounts taken as numbers so that aggregates accept
    // them; a constant by the low four bits of its type word; anything else by its own kind.
    XObj* object = value.GetObject();
    if (XChFieldDef* field = AsField(object)) {
        const int32_t kind = FieldTypeToValueKind(field->GetBaseType());
        return kind == kVarAmount ? kVarNumber : kind;
    }
    if (XChConstant* constant = AsConstant(object)) {
        return static_cast<int32_t>(constant->GetTypeWord()) & kConstantKindBits;
    }
    return value.Kind();
}

int32_t FormulaResultType(const CFormula6& formula, int32_t currentType)
{
    // A numeric result keeps a money or number type the field already has and otherwise becomes
    // kFormulaTypeNumber: a sum leaves a money field as money and turns a text field into a
    // number.
    const int32_t plain = currentType & kTypeFlagMask;
    const int32_t numeric = IsNumericType(currentType) ? plain : kFormulaTypeNumber;
    const CFormulaListEntry* main = MainArgument(formula);
    switch (formula.listKind) {
        case kFormulaUpr:
        case kFormulaTrm:
        case kFormulaSrt:
        case kFormulaLwr:
        case kFormulaSlt:
        case kFormulaSmd:
            return kFormulaTypeText;
        case kFormulaRef: {
            XChFieldDef* field = main ? AsField(main->value.GetObject()) : nullptr;
            // A reference takes over the whole type word of its field; one whose main argument is
            // no field, such as a constant, counts as numeric.
            return field ? static_cast<int32_t>(field->GetTypeWord()) : numeric;
        }
        case kFormulaEqs: {
            const int32_t kind = main ? FormulaArgumentValueKind(main->value) : kVarEmpty;
            return kind == kVarDate || kind == kVarDateSpan ? kFormulaTypeDate : numeric;
        }
        case kFormulaMap:
        case kFormulaNone:
            return plain;
        default:
            return numeric;
    }
}

bool IsFormulaStorable(const CFormula6& formula, int32_t version)
{
    const int32_t function = formula.listKind;
    // The versions are tested from the newest down, and the limits add up: a version below all
    // three thresholds has to pass each test that follows.
    if (version >= kVersionFormulaSlices) {
        return true;
    }
    if (IsOneOf(function, {kFormulaSmd, kFormulaMap, kFormulaSlt, kFormulaSrt})) {
        return false;
    }
    if (version >= kVersionFormulaText) {
        return true;
    }
    if (IsOneOf(function,
                {kFormulaOcr, kFormulaUlv, kFormulaSlv, kFormulaTrm, kFormulaYer, kFormulaUpr,
                 kFormulaLen, kFormulaAlc, kFormulaDay, kFormulaMon, kFormulaLwr})) {
        return false;
    }
    // Before kVersionFormulaText there is room for at most two arguments, by number first an
    // object and then a plain value: a field and a number can be stored, two fields cannot.
    const CArguments args = SortedArguments(formula);
    if (args.size() > 2 || (!args.empty() && !HoldsObject(args[0])) ||
        (args.size() == 2 && HoldsObject(args[1]))) {
        return false;
    }
    if (version >= kVersionFormulaRefs) {
        return true;
    }
    return function != kFormulaEqs && function != kFormulaRef;
}

bool ValidateFormula(CFormula6& formula, bool repair)
{
    return CFormulaCheck(formula, repair).Run();
}

// Answers false as soon as the stop object turns up, leaving the set filled as far as it got; a
// null formula refers to nothing and answers true. Without recursion just the direct references
// are added.
bool CollectFieldReferences(CFieldDefSet& set, const CFormula6* formula, bool byExpression,
                            bool byArguments, bool recursive, XObj* stop)
{
    if (!formula) {
        return true;
    }
    XChFieldDef* stopField = AsField(stop);
    // Formulas still to walk; the first one is the caller's, the others are copies read from
    // the fields met. An explicit list keeps long chains of formulas off the call stack.
    std::vector<const CFormula6*> pending{formula};
    // Owns the formulas that pending points to. They live on the heap, so growth of this vector
    // does not move them while a pointer is still waiting.
    std::vector<std::unique_ptr<CFormula6>> read;
    while (!pending.empty()) {
        const CFormula6* current = pending.back();
        pending.pop_back();
        std::vector<XChFieldDef*> met;
        if (byExpression && current->expression) {
            XPtr<XIterator> fields;
            current->expression->GetReferencedFields(fields);
            XPtr<XObj> next;
            while (fields && fields->Next(next)) {
                if (XChFieldDef* field = AsField(next.Get())) {
                    met.push_back(field);
                }
                next.ResetObjectPtr();
            }
        }
        if (byArguments) {
            for (const CFormulaListEntry& entry : current->entries) {
                if (XChFieldDef* field = AsField(entry.value.GetObject())) {
                    met.push_back(field);
                }
            }
        }
        for (XChFieldDef* field : met) {
            if (field == stopField || static_cast<XObj*>(field) == stop) {
                return false;
            }
            // A field is walked when it first enters the set, which ends the search on formulas
            // that refer to each other in a ring without the stop object. Fields the caller put in
            // beforehand are therefore not followed.
            if (!set.insert(field).second || !recursive) {
                continue;
            }
            auto own = std::make_unique<CFormula6>(0);
            if (field->GetFormula(*own)) {
                pending.push_back(own.get());
                read.push_back(std::move(own));
            }
        }
    }
    return true;
}

bool HasNoCircularReference(const CFormula6* formula, XObj* stop)
{
    // Starts from an empty set, so that no field is skipped. If A refers to B and B's formula to
    // A, the check of A's formula with A as stop meets B, reads its formula, meets A and answers
    // false.
    CFieldDefSet set;
    return CollectFieldReferences(set, formula, true, true, true, stop);
}

}  // namespace ywx
