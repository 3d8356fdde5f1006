/*
 * Turns the byte text of a calculated field's formula into the operation, scope and field number
 * of a formula style. Parsing runs once, in the constructor: a small parser walks the bytes with
 * one forward position, never steps back, and hands over a result only when the grammar accepts
 * the text. A refused text therefore leaves the start values in place. Three-letter words are
 * packed into integers, so functions and scopes are checked by comparing codes with fixed lists.
 */
#include "storage/qvx/QvxForm.h"

#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace QVX {

namespace {

// A field reference is two bytes, this introducer and then the field number. As 0xFF is refused as
// a number, 0 to 254 remain.
constexpr uint8_t kFieldIntroducer = 0x01;
constexpr uint8_t kFieldStop = 0xFF;

constexpr std::array<int32_t, 10> kFunctions = {
    kFunctionSum, kFunctionAvg, kFunctionCmp, kFunctionCnt, kFunctionFot,
    kFunctionMax, kFunctionMin, kFunctionPrd, kFunctionStd, kFunctionVar};
constexpr int32_t kFunctionAmt = FormulaCode('a', 'm', 't');  // another spelling of sum
// Kept apart from the functions because a code can be valid in one place only: "lvl" passes as a
// scope but is refused after the "@".
constexpr std::array<int32_t, 11> kScopes = {kScopeAll, kScopeAme, kScopeAmi, kScopeBre,
                                             kScopeBrn, kScopeLvl, kScopeMgr, kScopeSib,
                                             kScopeSub, kScopeSui, kScopeTop};
// Functions whose field number is dropped after parsing. A cnt call may name a field in the text,
// yet the style then carries -1.
constexpr std::array<int32_t, 6> kNoOperandFunctions = {kFunctionNone, kFunctionCnt, kFunctionAlc,
                                                        kFunctionLvl,  kFunctionOcr, kFunctionSlv};

template <size_t N>
bool Contains(const std::array<int32_t, N>& list, int32_t code)
{
    for (const int32_t c : list) {
        if (c == code) {
            return true;
        }
    }
    return false;
}

// What one parse stores: a function, a scope and, when set, a field.
struct CParsed {
    int32_t function = kFunctionNone;
    int32_t scope = kScopeNone;
    int32_t field = -1;
};

class CParser {
public:
    CParser(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // formula = call | field "/" formula. The division form is handled in a loop so that the
    // nesting depth never depends on the text.
    std::optional<CParsed> ParseFormula()
    {
        // Fields in reading order, so the last one stands nearest the call.
        std::vector<int32_t> dividends;
        SkipSpaces();
        while (Peek() == kFieldIntroducer) {
            const std::optional<int32_t> field = ParseField();
            if (!field) {
                return std::nullopt;
            }
            SkipSpaces();
            if (!Take('/')) {
                return std::nullopt;
            }
            dividends.push_back(*field);
            SkipSpaces();
        }
        std::optional<CParsed> result = ParseCall();
        if (!result) {
            return std::nullopt;
        }
        // Works outwards from the call. For 3 / 3 / @sum(all, 3) the inner division turns sum into
        // fot and the outer one changes nothing; for 5 / 3 / @sum(all, 3) the 3 gives fot and the
        // 5 ends the loop. A call without a field holds -1, which no dividend equals.
        for (auto it = dividends.rbegin(); it != dividends.rend(); ++it) {
            if (*it != result->field) {
                break;  // a different field keeps what the inner formula stored
            }
            if (result->function == kFunctionSum) {
                result->function = kFunctionFot;
            }
        }
        return result;
    }

private:
    // The end reads as -1, which equals no byte value, not even 0xFF, so callers can compare
    // without a bounds check of their own.
    int Peek() const { return m_pos < m_size ? m_data[m_pos] : -1; }
    bool Take(char c)
    {
        if (Peek() != static_cast<uint8_t>(c)) {
            return false;
        }
        ++m_pos;
        return true;
    }
    void SkipSpaces()
    {
        while (Peek() == ' ') {
            ++m_pos;
        }
    }

    std::optional<int32_t> ParseField()
    {
        if (!Take(static_cast<char>(kFieldIntroducer)) || m_pos >= m_size) {
            return std::nullopt;
        }
        // The number is taken raw, with no spaces skipped before it: a 0x20 here is field 32, not
        // a blank.
        const uint8_t number = m_data[m_pos++];
        if (number == kFieldStop) {
            return std::nullopt;
        }
        return number;
    }

    std::optional<int32_t> ParseCode()
    {
        // The position never passes the size, so this subtraction cannot wrap.
        if (m_size - m_pos < 3) {
            return std::nullopt;
        }
        int32_t code = 0;
        for (int i = 0; i < 3; ++i) {
            const uint8_t c = m_data[m_pos++];
            if (!std::isalpha(c)) {
                return std::nullopt;
            }
            // "Sum" grows from 0x73 over 0x7375 to 0x73756D, the same value FormulaCode gives for
            // the lower-case letters.
            code = (code << 8) | std::tolower(c);
        }
        return code;
    }

    std::optional<CParsed> ParseCall()
    {
        if (!Take('@')) {
            return std::nullopt;
        }
        SkipSpaces();
        std::optional<int32_t> function = ParseCode();
        // An empty result compares unequal here and is refused by the next check.
        if (function == kFunctionAmt) {
            function = kFunctionSum;
        }
        if (!function || !Contains(kFunctions, *function)) {
            return std::nullopt;
        }
        SkipSpaces();
        if (!Take('(')) {
            return std::nullopt;
        }
        SkipSpaces();
        const std::optional<int32_t> scope = ParseCode();
        if (!scope || !Contains(kScopes, *scope)) {
            return std::nullopt;
        }
        CParsed parsed{*function, *scope, -1};
        SkipSpaces();
        // Only cnt may close right after its scope; the other functions need a comma and a field.
        if (*function == kFunctionCnt && Peek() == ')') {
            ++m_pos;
            return FinishCall(parsed);
        }
        if (!Take(',')) {
            return std::nullopt;
        }
        SkipSpaces();
        const std::optional<int32_t> field = ParseField();
        if (!field) {
            return std::nullopt;
        }
        // Neither a closing bracket nor the bytes after it are looked at in this case, and the
        // field stays -1.
        if (*field == 0) {
            return parsed;  // field 0 ends the text at once, with function and scope only
        }
        parsed.field = *field;
        SkipSpaces();
        if (!Take(')')) {
            return std::nullopt;
        }
        return FinishCall(parsed);
    }

    // Only spaces may follow, up to the end or a NUL.
    std::optional<CParsed> FinishCall(const CParsed& parsed)
    {
        SkipSpaces();
        if (m_pos < m_size && m_data[m_pos] != 0) {
            return std::nullopt;
        }
        return parsed;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace

CQvxForm::CQvxForm(const uint8_t* text, size_t length)
{
    const CFormulaValues start;
    mask = ywx::CFormulaStyle::kMaskOperation | ywx::CFormulaStyle::kMaskRange;
    operation = start.function;
    operationArg = start.scope;
    rangeKind = start.count;
    rangeValue = start.number;
    rangeMin = start.lowerBound;
    rangeMax = start.upperBound;
    // A record of exactly the prefix size holds no text, so it keeps the start values just like a
    // text that is refused.
    if (text && length > kRecordPrefixSize) {
        CParser parser(text + kRecordPrefixSize, length - kRecordPrefixSize);
        if (const std::optional<CParsed> parsed = parser.ParseFormula()) {
            operation = parsed->function;
            operationArg = parsed->scope;
            m_fieldNumber = parsed->field;
        }
    }
    if (Contains(kNoOperandFunctions, operation)) {
        m_fieldNumber = -1;
    }
}

// Built afresh from the style's current members on each call, so a later change to the operation
// or range shows up here.
CFormulaValues CQvxForm::Values() const
{
    CFormulaValues values;
    values.function = operation;
    values.scope = operationArg;
    values.count = rangeKind;
    values.number = rangeValue;
    values.lowerBound = rangeMin;
    values.upperBound = rangeMax;
    values.field = m_fieldNumber;
    return values;
}

}  // namespace QVX
