#include "platform/text/CodePages.h"

#include "platform/text/CodePageConverters.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <map>
#include <memory>
#include <unordered_map>

namespace qvplatform {
namespace {

struct CConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, CConverterClose>;

// ICU names of the code pages that are not "windows-N".
struct CCodePageName {
    int codePage;
    const char* name;
};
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
constexpr size_t kCharCacheLimit = 65536;
constexpr char kSubstitute = '?';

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
    if (codePage != kCodePageSymbol) {
        c = ucnv_open(IcuName(codePage).c_str(), &status);
        if (U_FAILURE(status)) {
            c = nullptr;
        }
    }
    converters.emplace(codePage, ConverterPtr(c));
    return c;
}

int EffectiveCodePage(int codePage)
{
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
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    char buffer[16];
    status = U_ZERO_ERROR;
    ucnv_fromUChars(c, buffer, sizeof buffer, reinterpret_cast<const UChar*>(text.utf16()),
                    static_cast<int32_t>(text.size()), &status);
    return U_SUCCESS(status) || status == U_BUFFER_OVERFLOW_ERROR;
}

// windows-1252 both ways by table, as its converter maps it: every byte to the character it
// reads as, and every character to what the converter writes for it exactly (a byte, or
// nothing for the characters it leaves out). Texts of Western files are converted in bulk,
// and a converter call per character costs more than the rest of the reading around it. Built
// once from the converter itself.
struct SWesternTables {
    static constexpr uint16_t kNone = 0;          // no exact byte: '?'
    static constexpr uint16_t kNothing = 0xFFFF;  // written as nothing
    static constexpr uint16_t kAsk = 0xFFFE;      // anything else: the converter is asked
    std::array<char16_t, 256> toText{};
    // The byte plus one, or one of the codes above.
    std::array<uint16_t, 65536> toByte{};
};

const SWesternTables& WesternTables()
{
    static const SWesternTables tables = [] {
        SWesternTables t;
        UErrorCode status = U_ZERO_ERROR;
        ConverterPtr c(ucnv_open(IcuName(kCodePageWestern).c_str(), &status));
        if (U_FAILURE(status) || !c) {
            t.toByte.fill(SWesternTables::kAsk);
            return t;
        }
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            UChar text[4] = {};
            status = U_ZERO_ERROR;
            ucnv_resetToUnicode(c.get());
            ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                                &status);
            status = U_ZERO_ERROR;
            const int32_t n = ucnv_toUChars(c.get(), text, 4, &byte, 1, &status);
            t.toText[static_cast<size_t>(b)] = n == 1 ? text[0] : char16_t{0xFFFD};
        }
        for (uint32_t u = 0; u < 0x10000; ++u) {
            const UChar unit = static_cast<UChar>(u);
            if (QChar::isSurrogate(u) ||
                !EncodesExactly(c.get(),
                                QStringView(reinterpret_cast<const char16_t*>(&unit), 1))) {
                continue;
            }
            char out[8] = {};
            ucnv_resetFromUnicode(c.get());
            status = U_ZERO_ERROR;
            const int32_t n = ucnv_fromUChars(c.get(), out, sizeof out, &unit, 1, &status);
            t.toByte[u] = U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING
                              ? SWesternTables::kAsk
                          : n == 0 ? SWesternTables::kNothing
                          : n == 1 ? static_cast<uint16_t>(static_cast<uint8_t>(out[0]) + 1)
                                   : SWesternTables::kAsk;
        }
        return t;
    }();
    return tables;
}

QByteArray WesternBytes(QStringView text, bool* lossless)
{
    const SWesternTables& t = WesternTables();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const uint16_t mapped = t.toByte[u];
        if (mapped == SWesternTables::kNothing) {
            continue;
        }
        if (mapped != SWesternTables::kNone && mapped != SWesternTables::kAsk) {
            out.append(static_cast<char>(mapped - 1));
            continue;
        }
        // A pair stands for one character, which the converter judges; so does a character
        // the table does not hold.
        qsizetype len = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            len = 2;
        }
        if (len == 2 || mapped == SWesternTables::kAsk) {
            bool exact = true;
            out.append(TextToBytesByConverter(text.mid(i, len), kCodePageWestern, &exact));
            if (!exact && lossless) {
                *lossless = false;
            }
        } else {
            out.append(kSubstitute);
            if (lossless) {
                *lossless = false;
            }
        }
        i += len - 1;
    }
    return out;
}

// UTF-8 represents every character; a surrogate without its partner is none.
QByteArray Utf8Bytes(QStringView text, bool* lossless)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                u = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            } else {
                out.append(kSubstitute);
                if (lossless) {
                    *lossless = false;
                }
                continue;
            }
        }
        if (u < 0x80) {
            out.append(static_cast<char>(u));
        } else if (u < 0x800) {
            out.append(static_cast<char>(0xC0 | (u >> 6)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.append(static_cast<char>(0xE0 | (u >> 12)));
            out.append(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (u >> 18)));
            out.append(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

}  // namespace

int AnsiCodePage()
{
    return kCodePageWestern;
}

bool IsCodePageSupported(int codePage)
{
    return codePage != kCodePageNone && Converter(codePage) != nullptr;
}

QString BytesToText(QByteArrayView bytes, int codePage)
{
    if (bytes.isEmpty()) {
        return {};
    }
    const int effective = EffectiveCodePage(codePage);
    if (effective == kCodePageWestern) {
        const SWesternTables& t = WesternTables();
        QString out(bytes.size(), Qt::Uninitialized);
        char16_t* to = reinterpret_cast<char16_t*>(out.data());
        for (const char b : bytes) {
            *to++ = t.toText[static_cast<uint8_t>(b)];
        }
        return out;
    }
    return BytesToTextByConverter(bytes, effective);
}

QString BytesToTextByConverter(QByteArrayView bytes, int codePage)
{
    if (bytes.isEmpty()) {
        return {};
    }
    UConverter* c = Converter(EffectiveCodePage(codePage));
    ucnv_resetToUnicode(c);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    // No code page turns one byte into more than two UTF-16 units.
    QString out(bytes.size() * 2, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    out.resize(U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING ? 0 : n);
    return out;
}

QByteArray TextToBytes(QStringView text, int codePage, bool* lossless)
{
    if (lossless) {
        *lossless = true;
    }
    if (text.isEmpty()) {
        return {};
    }
    const int effective = EffectiveCodePage(codePage);
    if (effective == kCodePageWestern) {
        return WesternBytes(text, lossless);
    }
    if (effective == kCodePageUtf8) {
        return Utf8Bytes(text, lossless);
    }
    return TextToBytesByConverter(text, effective, lossless);
}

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
    const int32_t maxBytes = UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(c));
    out.resize(maxBytes);
    // Convert in pieces of whole characters so that each unrepresentable one is noticed.
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = 1;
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
    if (ch >= kSymbolFirst && ch <= kSymbolLast) {
        return kCpsSymbol;
    }
    thread_local std::unordered_map<char32_t, uint32_t> cache;
    if (const auto it = cache.find(ch); it != cache.end()) {
        return it->second;
    }
    char16_t units[2];
    qsizetype n = 1;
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
    if (cache.size() >= kCharCacheLimit) {
        cache.clear();
    }
    cache.emplace(ch, set);
    return set;
}

int CodePageOfSet(uint32_t set, int preferred)
{
    if (set == kCpsNone) {
        return kCodePageNone;
    }
    const uint32_t preferredBit = CodePageSetOfCodePage(preferred);
    if (preferredBit != kCpsNone && (set & preferredBit) != 0) {
        return preferred;
    }
    const uint32_t lowest = set & (~set + 1);
    for (const auto& e : kCharsets) {
        if (e.set == lowest) {
            return e.codePage;
        }
    }
    return kCodePageNone;
}

}  // namespace qvplatform
