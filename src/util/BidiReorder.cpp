/*
 * Detects text that needs complex drawing and rewrites it into display order with ICU's
 * bidirectional algorithm. IsComplexText walks the code points and serves ReorderTextToVisual as
 * an early exit. ICU then splits the text into visual runs, which are copied from left to right
 * into new buffers. The caller's text and values are replaced after the last check that can fail,
 * so a false result leaves both untouched.
 */
#include "util/BidiReorder.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace ywx {

namespace {

// Lets unique_ptr close the ICU object on every way out of the function, the early failures
// included.
struct SBidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// The scripts whose letters are shaped or combined when drawn.
bool IsShapedScript(UScriptCode script)
{
    switch (script) {
        case USCRIPT_ARABIC:
        case USCRIPT_HEBREW:
        case USCRIPT_SYRIAC:
        case USCRIPT_THAANA:
        case USCRIPT_NKO:
        case USCRIPT_DEVANAGARI:
        case USCRIPT_BENGALI:
        case USCRIPT_GURMUKHI:
        case USCRIPT_GUJARATI:
        case USCRIPT_ORIYA:
        case USCRIPT_TAMIL:
        case USCRIPT_TELUGU:
        case USCRIPT_KANNADA:
        case USCRIPT_MALAYALAM:
        case USCRIPT_SINHALA:
        case USCRIPT_THAI:
        case USCRIPT_LAO:
        case USCRIPT_TIBETAN:
        case USCRIPT_MYANMAR:
        case USCRIPT_KHMER:
        case USCRIPT_MONGOLIAN:
        case USCRIPT_TAI_LE:
        case USCRIPT_NEW_TAI_LUE:
        case USCRIPT_BUGINESE:
        case USCRIPT_BALINESE:
        case USCRIPT_JAVANESE:
            return true;
        default:
            return false;
    }
}

bool IsComplexCodePoint(UChar32 c)
{
    // Direction is tested first, so a right-to-left letter counts even when its script is not in
    // the list above. Left-to-right scripts such as Devanagari are found by the script test below.
    switch (u_charDirection(c)) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
            return true;
        default:
            break;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    // A failed script lookup counts as not complex.
    return U_SUCCESS(status) && IsShapedScript(script);
}

// Brackets of a right-to-left run turn round so that they still enclose their content.
char16_t MirrorBracket(char16_t c)
{
    // Swaps these four ASCII pairs alone; other paired signs, such as angle quotes, keep their
    // form.
    switch (c) {
        case u'(':
            return u')';
        case u')':
            return u'(';
        case u'<':
            return u'>';
        case u'>':
            return u'<';
        case u'[':
            return u']';
        case u']':
            return u'[';
        case u'{':
            return u'}';
        case u'}':
            return u'{';
        default:
            return c;
    }
}

}  // namespace

bool IsComplexText(const QString& text)
{
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        // U16_NEXT moves i on by one unit, or by two for a surrogate pair, which is why the loop
        // header has no step.
        U16_NEXT(units, i, n, c);
        if (IsComplexCodePoint(c)) {
            return true;
        }
    }
    return false;
}

bool ReorderTextToVisual(QString& text, std::span<uint32_t> values)
{
    const qsizetype size = text.size();
    // ICU takes lengths as 32-bit integers, so a longer text is refused before the casts below.
    if (size == 0 || size > INT32_MAX) {
        return false;
    }
    if (!values.empty() && values.size() != static_cast<size_t>(size)) {
        return false;
    }
    // Passing this test does not mean that the order will change: purely Devanagari text goes
    // through the analysis, comes out the same and still returns true.
    if (!IsComplexText(text)) {
        return false;
    }
    const auto n = static_cast<int32_t>(size);
    // ICU keeps this pointer instead of copying the text, and append reads through it too, so the
    // text must not be changed until all runs are written.
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, SBidiCloser> bidi(ubidi_openSized(n, 0, &status));
    if (U_FAILURE(status) || !bidi) {
        return false;
    }
    // The paragraph is taken as left to right, as a line drawn from the left is.
    ubidi_setPara(bidi.get(), units, n, UBIDI_LTR, nullptr, &status);
    if (U_FAILURE(status)) {
        return false;
    }
    const int32_t runs = ubidi_countRuns(bidi.get(), &status);
    if (U_FAILURE(status) || runs < 0) {
        return false;
    }

    std::vector<char16_t> outText;
    outText.reserve(static_cast<size_t>(n));
    std::vector<uint32_t> outValues;
    if (!values.empty()) {
        outValues.reserve(values.size());
    }
    // Copies units from logical position at to the end of the output and takes their values along,
    // which keeps both buffers in step.
    const auto append = [&](int32_t at, int32_t count, bool mirror) {
        for (int32_t k = 0; k < count; ++k) {
            const char16_t c = units[at + k];
            outText.push_back(mirror ? MirrorBracket(c) : c);
            if (!values.empty()) {
                outValues.push_back(values[static_cast<size_t>(at + k)]);
            }
        }
    };
    // The runs come in display order; a right-to-left run is written from its end, one
    // character (a surrogate pair counts as one) at a time.
    for (int32_t run = 0; run < runs; ++run) {
        int32_t start = 0;
        int32_t length = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), run, &start, &length);
        // Written as n - length so that the test itself cannot overflow; append indexes the units
        // without further checks.
        if (start < 0 || length < 0 || start > n - length) {
            return false;
        }
        if (direction != UBIDI_RTL) {
            append(start, length, false);
            continue;
        }
        int32_t end = start + length;
        // Takes characters from the end of the run: logical A, B, "(" is written as ")", B, A.
        while (end > start) {
            int32_t first = end - 1;
            // The test against start keeps the step back from leaving the run.
            if (first > start && U16_IS_TRAIL(units[first]) && U16_IS_LEAD(units[first - 1])) {
                --first;
            }
            // A pair is copied with its lead unit first, since reversing the two would break the
            // character. Mirroring applies to single units, as the brackets handled are one unit
            // each.
            append(first, end - first, end - first == 1);
            end = first;
        }
    }
    // The runs together must cover the whole text; a gap or an overlap that changes the total is
    // treated as a failure.
    if (outText.size() != static_cast<size_t>(n)) {
        return false;
    }
    text = QString(reinterpret_cast<const QChar*>(outText.data()), n);
    // Without values outValues is empty and this copies nothing.
    std::copy(outValues.begin(), outValues.end(), values.begin());
    return true;
}

}  // namespace ywx
