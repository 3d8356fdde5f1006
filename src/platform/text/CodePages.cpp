/*
 * Converts text between UTF-16 and the bytes of Windows code pages, and maps code pages to
 * charsets and code-page set bits. A requested page is first resolved to one that can be
 * converted; windows-1252 and UTF-8 then go to table-driven code, and the others go through an ICU
 * converter. Converters, ASCII tables and per-character sets are cached per thread, so calls need
 * no locking. The set functions work from one charset table and try a character against each
 * page's converter to learn which pages can hold it.
 */
#include "platform/text/CodePages.h"

#include "platform/text/CodePageConverters.h"
#include "platform/text/TableCodePages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace qvplatform {
namespace {

// Lets the unique_ptr close the converter, so a thread's converters are released when its map is
// destroyed at thread exit.
struct CConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, CConverterClose>;

// ICU names of the code pages that are not "windows-N".
struct CCodePageName {
    int codePage;
    const char* name;
};
// Searched only by exact number. A page absent here gets the "windows-N" name, so an entry is
// needed just where ICU knows the page by another name.
constexpr std::array kNamedCodePages{
    CCodePageName{kCodePageOem, "ibm-437"},
    CCodePageName{kCodePageOemMultilingual, "ibm-850"},
    CCodePageName{kCodePageJapanese, "windows-31j"},
    CCodePageName{kCodePageChineseSimplified, "gbk"},
    CCodePageName{kCodePageKorean, "windows-949"},
    CCodePageName{kCodePageChineseTraditional, "big5"},
    CCodePageName{kCodePageUtf16, "UTF-16LE"},
    CCodePageName{1201, "UTF-16BE"},
    CCodePageName{kCodePageMacRoman, "macintosh"},
    CCodePageName{20127, "US-ASCII"},
    CCodePageName{20866, "KOI8-R"},
    CCodePageName{21866, "KOI8-U"},
    CCodePageName{28591, "ISO-8859-1"},
    CCodePageName{28592, "ISO-8859-2"},
    CCodePageName{28595, "ISO-8859-5"},
    CCodePageName{28597, "ISO-8859-7"},
    CCodePageName{28605, "ISO-8859-15"},
    CCodePageName{50220, "ISO-2022-JP"},
    CCodePageName{51932, "EUC-JP"},
    CCodePageName{51949, "EUC-KR"},
    CCodePageName{54936, "GB18030"},
    CCodePageName{kCodePageUtf8, "UTF-8"},
};

// The system's charset table: each character set with its code page and code-page set bit.
struct CCharsetEntry {
    uint8_t charset;
    int codePage;
    uint32_t set;
};
// Each charset, code page and set bit occurs once, so the first match of a search in either
// direction is the only one. Keep it so when adding a row, or the result would depend on the order
// of rows.
constexpr std::array kCharsets{
    CCharsetEntry{kCharsetAnsi, kCodePageWestern, kCpsLatin1},
    CCharsetEntry{kCharsetEastEurope, kCodePageCentralEurope, kCpsLatin2},
    CCharsetEntry{kCharsetRussian, kCodePageCyrillic, kCpsCyrillic},
    CCharsetEntry{kCharsetGreek, kCodePageGreek, kCpsGreek},
    CCharsetEntry{kCharsetTurkish, kCodePageTurkish, kCpsTurkish},
    CCharsetEntry{kCharsetHebrew, kCodePageHebrew, kCpsHebrew},
    CCharsetEntry{kCharsetArabic, kCodePageArabic, kCpsArabic},
    CCharsetEntry{kCharsetBaltic, kCodePageBaltic, kCpsBaltic},
    CCharsetEntry{kCharsetVietnamese, kCodePageVietnamese, kCpsVietnamese},
    CCharsetEntry{kCharsetThai, kCodePageThai, kCpsThai},
    CCharsetEntry{kCharsetShiftJis, kCodePageJapanese, kCpsJapanese},
    CCharsetEntry{kCharsetGb2312, kCodePageChineseSimplified, kCpsChineseSimplified},
    CCharsetEntry{kCharsetHangeul, kCodePageKorean, kCpsKorean},
    CCharsetEntry{kCharsetChineseBig5, kCodePageChineseTraditional, kCpsChineseTraditional},
    CCharsetEntry{kCharsetJohab, kCodePageJohab, kCpsJohab},
    CCharsetEntry{kCharsetSymbol, kCodePageSymbol, kCpsSymbol},
};

// Private-use characters through which symbol fonts are reached.
constexpr char32_t kSymbolFirst = 0xF020;
constexpr char32_t kSymbolLast = 0xF0FF;
// Bounds the memory of each thread's character cache in CodePageSetOfChar.
constexpr size_t kCharCacheLimit = 65536;
constexpr char kSubstitute = '?';

// For example, 1250 is not in the table and becomes "windows-1250", while 936 is found and becomes
// "gbk".
std::string IcuName(int codePage)
{
    for (const auto& n : kNamedCodePages) {
        if (n.codePage == codePage) {
            return n.name;
        }
    }
    return "windows-" + std::to_string(codePage);
}

// Converters are not thread-safe, so every thread keeps its own, opened on first use.
UConverter* Converter(int codePage)
{
    thread_local std::map<int, ConverterPtr> converters;
    auto it = converters.find(codePage);
    if (it != converters.end()) {
        return it->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = nullptr;
    // The symbol page has no converter, so it is recorded as null without asking ICU.
    if (codePage != kCodePageSymbol) {
        c = ucnv_open(IcuName(codePage).c_str(), &status);
        if (U_FAILURE(status)) {
            c = nullptr;
        }
    }
    // Failures are stored too: a null entry makes later calls for an unknown page return at once
    // instead of trying to open it again. The map keeps ownership, so callers must not close the
    // pointer or hand it to another thread.
    converters.emplace(codePage, ConverterPtr(c));
    return c;
}

// Resolves the page that is really used: 0, the symbol page and pages ICU cannot open all become
// the ANSI page. Applying it twice gives the same answer, so the converter functions may resolve a
// page that their caller has already resolved.
int EffectiveCodePage(int codePage)
{
    // The pages converted by table need no converter to be known.
    if (codePage == kCodePageWestern || codePage == kCodePageUtf8) {
        return codePage;
    }
    if (codePage == kCodePageNone || !Converter(codePage)) {
        return AnsiCodePage();
    }
    return codePage;
}

// True when the converter represents every character of the text exactly.
bool EncodesExactly(UConverter* c, QStringView text)
{
    ucnv_resetFromUnicode(c);
    UErrorCode status = U_ZERO_ERROR;
    // With the stop callback an unrepresentable character ends in an error instead of a silent
    // substitute, which is what makes the test possible. The callback stays set on the cached
    // converter, but it concerns only the direction from Unicode.
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    char buffer[16];
    status = U_ZERO_ERROR;
    ucnv_fromUChars(c, buffer, sizeof buffer, reinterpret_cast<const UChar*>(text.utf16()),
                    static_cast<int32_t>(text.size()), &status);
    // An overflow still counts as success: the buffer is only scratch space, and running out of
    // room does not mean that the character has no encoding.
    return U_SUCCESS(status) || status == U_BUFFER_OVERFLOW_ERROR;
}

}  // namespace

int AnsiCodePage()
{
    return kCodePageWestern;
}

// Stricter than the conversions: page 0 is reported as unsupported here, although BytesToText and
// TextToBytes accept it as the ANSI page.
bool IsCodePageSupported(int codePage)
{
    if (codePage == kCodePageWestern || codePage == kCodePageUtf8) {
        return true;
    }
    return codePage != kCodePageNone && Converter(codePage) != nullptr;
}

QString BytesToText(QByteArrayView bytes, int codePage)
{
    if (bytes.isEmpty()) {
        return {};
    }
    const int effective = EffectiveCodePage(codePage);
    if (effective == kCodePageWestern) {
        return Windows1252ToText(bytes);
    }
    if (effective == kCodePageUtf8) {
        return Utf8ToText(bytes);
    }
    return BytesToTextByConverter(bytes, effective);
}

QString BytesToTextByConverter(QByteArrayView bytes, int codePage)
{
    if (bytes.isEmpty()) {
        return {};
    }
    UConverter* c = Converter(EffectiveCodePage(codePage));
    // The converter is shared by all calls of this thread, so shift state left by earlier input
    // must not affect these bytes.
    ucnv_resetToUnicode(c);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    // No code page turns one byte into more than two UTF-16 units.
    QString out(bytes.size() * 2, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    // After an error the text becomes empty, so no uninitialized part of the buffer reaches the
    // caller.
    out.resize(U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING ? 0 : n);
    return out;
}

QByteArray TextToBytes(QStringView text, int codePage, bool* lossless)
{
    // Set before the early return, so empty text counts as lossless.
    if (lossless) {
        *lossless = true;
    }
    if (text.isEmpty()) {
        return {};
    }
    const int effective = EffectiveCodePage(codePage);
    if (effective == kCodePageWestern) {
        return TextToWindows1252(text, lossless);
    }
    if (effective == kCodePageUtf8) {
        return TextToUtf8(text, lossless);
    }
    return TextToBytesByConverter(text, effective, lossless);
}

// Tests each character first and then converts it, writing '?' where the test fails. For example,
// "A€" in KOI8-R gives "A?" and sets lossless to false, since that page has no euro sign.
QByteArray TextToBytesByConverter(QStringView text, int codePage, bool* lossless)
{
    if (lossless) {
        *lossless = true;
    }
    QByteArray out;
    if (text.isEmpty()) {
        return out;
    }
    UConverter* c = Converter(EffectiveCodePage(codePage));
    // Room for the worst case is reserved once; the loop tracks the bytes written in used, and the
    // final resize cuts off the rest.
    const int32_t maxBytes = UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(c));
    out.resize(maxBytes);
    // Convert in pieces of whole characters so that each unrepresentable one is noticed.
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = 1;
        // A surrogate pair must stay together, as its halves cannot be encoded apart. It also
        // yields one '?' rather than two when the page lacks the character.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            len = 2;
        }
        const QStringView ch = text.mid(i, len);
        if (EncodesExactly(c, ch)) {
            ucnv_resetFromUnicode(c);
            UErrorCode status = U_ZERO_ERROR;
            const int32_t n = ucnv_fromUChars(
                c, out.data() + used, static_cast<int32_t>(out.size() - used),
                reinterpret_cast<const UChar*>(ch.utf16()), static_cast<int32_t>(len), &status);
            used += U_FAILURE(status) ? 0 : n;
        } else {
            out[used++] = kSubstitute;
            if (lossless) {
                *lossless = false;
            }
        }
        i += len;
    }
    out.resize(used);
    return out;
}

const std::array<char, 128>* AsciiBytesOf(int codePage)
{
    static constexpr std::array<char, 128> kItself = [] {
        std::array<char, 128> bytes{};
        for (size_t c = 0; c < bytes.size(); ++c) {
            bytes[c] = static_cast<char>(c);
        }
        return bytes;
    }();
    const int effective = EffectiveCodePage(codePage);
    if (effective == kCodePageWestern || effective == kCodePageUtf8) {
        return &kItself;
    }
    // The optional tells "tested, but not one byte each" from "not tested yet", so a page that
    // fails is not tested again.
    thread_local std::map<int, std::optional<std::array<char, 128>>> known;
    auto it = known.find(effective);
    if (it == known.end()) {
        std::array<char, 128> bytes{};
        bool single = true;
        for (size_t c = 0; c < bytes.size() && single; ++c) {
            const char16_t unit = static_cast<char16_t>(c);
            // The call sets single to false when the character had to be replaced; the next line
            // also rejects results of another length. UTF-16LE writes two bytes for the first
            // character, so the loop ends there.
            const QByteArray one =
                TextToBytesByConverter(QStringView(&unit, 1), effective, &single);
            single = single && one.size() == 1;
            bytes[c] = single ? one[0] : '\0';
        }
        it = known.emplace(effective, single ? std::optional(bytes) : std::nullopt).first;
    }
    // Map nodes do not move when others are added, so the pointer stays valid while the thread
    // lives. It must not be used after that thread ends.
    return it->second ? &*it->second : nullptr;
}

int CodePageOfCharset(uint8_t charset)
{
    for (const auto& e : kCharsets) {
        if (e.charset == charset) {
            return e.codePage;
        }
    }
    return kCodePageNone;
}

uint8_t CharsetOfCodePage(int codePage, bool* found)
{
    for (const auto& e : kCharsets) {
        if (e.codePage == codePage) {
            if (found) {
                *found = true;
            }
            return e.charset;
        }
    }
    if (found) {
        *found = false;
    }
    // This is also the genuine answer for windows-1252, so only found tells the two cases apart.
    return kCharsetAnsi;
}

uint32_t CodePageSetOfCodePage(int codePage)
{
    for (const auto& e : kCharsets) {
        if (e.codePage == codePage) {
            return e.set;
        }
    }
    return kCpsNone;
}

uint32_t CodePageSetOfChar(char32_t ch)
{
    // These private-use characters are assigned to the symbol set by range alone, as there is no
    // converter to ask.
    if (ch >= kSymbolFirst && ch <= kSymbolLast) {
        return kCpsSymbol;
    }
    thread_local std::unordered_map<char32_t, uint32_t> cache;
    if (const auto it = cache.find(ch); it != cache.end()) {
        return it->second;
    }
    char16_t units[2];
    qsizetype n = 1;
    // The converters take UTF-16, so a character above U+FFFF is tested as a surrogate pair.
    if (QChar::requiresSurrogates(ch)) {
        units[0] = QChar::highSurrogate(ch);
        units[1] = QChar::lowSurrogate(ch);
        n = 2;
    } else {
        units[0] = static_cast<char16_t>(ch);
    }
    uint32_t set = kCpsNone;
    for (const auto& e : kCharsets) {
        if (e.set == kCpsSymbol) {
            continue;
        }
        if (UConverter* c = Converter(e.codePage); c && EncodesExactly(c, QStringView(units, n))) {
            set |= e.set;
        }
    }
    // The whole cache is dropped when full; entries can be recomputed, so this costs only time.
    if (cache.size() >= kCharCacheLimit) {
        cache.clear();
    }
    cache.emplace(ch, set);
    return set;
}

// For the set 0x00020004 (Japanese and Cyrillic), preferred 932 has bit 0x00020000 in the set and
// is returned. Preferred 1252 has bit 1, which is not in it, so the lowest bit, 0x4, selects 1251.
int CodePageOfSet(uint32_t set, int preferred)
{
    if (set == kCpsNone) {
        return kCodePageNone;
    }
    const uint32_t preferredBit = CodePageSetOfCodePage(preferred);
    if (preferredBit != kCpsNone && (set & preferredBit) != 0) {
        return preferred;
    }
    // Adding one to the complement gives the two's complement negative, and the AND with it leaves
    // only the lowest set bit.
    const uint32_t lowest = set & (~set + 1);
    for (const auto& e : kCharsets) {
        if (e.set == lowest) {
            return e.codePage;
        }
    }
    // Reached when the lowest bit belongs to no row of the table; higher bits are not tried.
    return kCodePageNone;
}

}  // namespace qvplatform
