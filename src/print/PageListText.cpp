/*
 * Turns a typed page list into numbers and range markers, and such a list back into text. One walk
 * goes through the characters and decides each step from the classes of the previous and the
 * current one. Validation runs it without storing anything, and parsing runs it into a list of its
 * own.
 */
#include "print/PageListText.h"

#include <limits>

#include "layout/PrintRange.h"

namespace ywx {

namespace {

// What each character of a page list is.
enum ECharClass : int {
    kClassDigit = 0,
    kClassComma = 1,
    kClassDash = 2,
    kClassOther = 3,
};

// The pair of the previous and the current class, previous * 10 + current.
constexpr int kPairDigitDigit = 0;
constexpr int kPairDigitComma = 1;
constexpr int kPairDigitDash = 2;
constexpr int kPairCommaDigit = 10;
constexpr int kPairCommaDash = 12;
constexpr int kPairDashDigit = 20;
constexpr int kPairDashDash = 22;

ECharClass ClassOf(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        return kClassDigit;
    }
    if (c == QLatin1Char(',')) {
        return kClassComma;
    }
    if (c == QLatin1Char('-')) {
        return kClassDash;
    }
    return kClassOther;
}

// One walk serves validation and parsing: with out null nothing is stored.
bool WalkPageList(const QString& text, std::vector<int32_t>* out)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    const qsizetype length = trimmed.size();
    // Starting as if after a dash lets a digit open the first number, while a leading "," or "-"
    // is refused.
    int previous = kClassDash;
    qsizetype numberStart = 0;
    // The text is read with one virtual "-" after its last character, which ends the last number.
    for (qsizetype i = 0; i <= length; ++i) {
        const bool isVirtual = i == length;
        const ECharClass current = isVirtual ? kClassDash : ClassOf(trimmed.at(i));
        if (current == kClassOther) {
            return false;
        }
        // For "5-12" the "5" starts a number, the "-" stores 5 and the marker, the "1" starts the
        // next number, the "2" continues it, and the virtual dash stores 12: 5, -1, 12. Pairs
        // without a case, such as ",," and "-,", are refused.
        switch (previous * 10 + current) {
            case kPairDigitDigit:
                break;
            case kPairDigitComma:
            case kPairDigitDash: {
                // Numbers of 32 bits only; 0 is no page.
                int64_t number = 0;
                for (qsizetype d = numberStart; d < i; ++d) {
                    number = number * 10 + (trimmed.at(d).unicode() - u'0');
                    // Tested after each digit, so the 64-bit number cannot overflow however many
                    // digits follow. The largest number accepted is 2147483646.
                    if (number >= std::numeric_limits<int32_t>::max()) {
                        return false;
                    }
                }
                if (number == 0) {
                    return false;
                }
                if (out != nullptr) {
                    out->push_back(static_cast<int32_t>(number));
                    // A typed dash opens a range, the virtual one merely ends the text: "5" gives
                    // 5 alone, "5-" gives 5, -1.
                    if (current == kClassDash && !isVirtual) {
                        out->push_back(PrintRange::kRangeMarker);
                    }
                }
                break;
            }
            case kPairCommaDigit:
            case kPairDashDigit:
                numberStart = i;
                break;
            case kPairCommaDash:
            case kPairDashDash:
                // Only the closing virtual "-": a list may end with "," or "-".
                if (!isVirtual) {
                    return false;
                }
                break;
            default:
                return false;
        }
        previous = current;
    }
    return true;
}

}  // namespace

bool IsValidPageList(const QString& text)
{
    return WalkPageList(text, nullptr);
}

bool ParsePageList(const QString& text, std::vector<int32_t>& out)
{
    // Numbers are stored before the rest of the text is checked, so they go into a separate list;
    // "1,2,x" fails after two of them, and out stays untouched.
    std::vector<int32_t> parsed;
    if (!WalkPageList(text, &parsed)) {
        return false;
    }
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

QString FormatPageList(const std::vector<int32_t>& list)
{
    QString text;
    for (size_t i = 0; i < list.size(); ++i) {
        const int32_t element = list[i];
        if (element == PrintRange::kRangeMarker) {
            text += QLatin1Char('-');
            continue;
        }
        // A comma goes only between two numbers; after a marker the dash already separates them.
        // An open range 5, -1 reads "5-".
        if (i > 0 && list[i - 1] != PrintRange::kRangeMarker) {
            text += QLatin1Char(',');
        }
        text += QString::number(element);
    }
    return text;
}

}  // namespace ywx
