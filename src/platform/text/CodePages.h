#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace qvplatform {

// Windows code page numbers that the program names in logic.
enum ECodePage : int {
    kCodePageNone = 0,  // "the ANSI code page" where a caller passes 0
    kCodePageSymbol = 42,
    kCodePageOem = 437,
    kCodePageOemMultilingual = 850,
    kCodePageThai = 874,
    kCodePageJapanese = 932,
    kCodePageChineseSimplified = 936,
    kCodePageKorean = 949,
    kCodePageChineseTraditional = 950,
    kCodePageUtf16 = 1200,
    kCodePageCentralEurope = 1250,
    kCodePageCyrillic = 1251,
    kCodePageWestern = 1252,
    kCodePageGreek = 1253,
    kCodePageTurkish = 1254,
    kCodePageHebrew = 1255,
    kCodePageArabic = 1256,
    kCodePageBaltic = 1257,
    kCodePageVietnamese = 1258,
    kCodePageJohab = 1361,
    kCodePageMacRoman = 10000,
    kCodePageUtf8 = 65001,
};

// GDI character sets of font records.
enum ECharset : uint8_t {
    kCharsetAnsi = 0,
    kCharsetDefault = 1,
    kCharsetSymbol = 2,
    kCharsetMac = 77,
    kCharsetShiftJis = 128,
    kCharsetHangeul = 129,
    kCharsetJohab = 130,
    kCharsetGb2312 = 134,
    kCharsetChineseBig5 = 136,
    kCharsetGreek = 161,
    kCharsetTurkish = 162,
    kCharsetVietnamese = 163,
    kCharsetHebrew = 177,
    kCharsetArabic = 178,
    kCharsetBaltic = 186,
    kCharsetRussian = 204,
    kCharsetThai = 222,
    kCharsetEastEurope = 238,
    kCharsetOem = 255,
};

// Code-page set bits: one bit per code page, in the numbering of font signatures.
enum ECodePageSet : uint32_t {
    kCpsNone = 0,
    kCpsLatin1 = 0x00000001,
    kCpsLatin2 = 0x00000002,
    kCpsCyrillic = 0x00000004,
    kCpsGreek = 0x00000008,
    kCpsTurkish = 0x00000010,
    kCpsHebrew = 0x00000020,
    kCpsArabic = 0x00000040,
    kCpsBaltic = 0x00000080,
    kCpsVietnamese = 0x00000100,
    kCpsThai = 0x00010000,
    kCpsJapanese = 0x00020000,
    kCpsChineseSimplified = 0x00040000,
    kCpsKorean = 0x00080000,
    kCpsChineseTraditional = 0x00100000,
    kCpsJohab = 0x00200000,
    kCpsSymbol = 0x80000000,
};

// The system's ANSI code page. Linux has none; chart files come from Western systems, so
// windows-1252 stands in unless a file names another.
int AnsiCodePage();

// True when single-byte or multibyte text of the code page can be converted.
bool IsCodePageSupported(int codePage);

// Bytes of a code page to UTF-16. Code page 0 is the ANSI code page; an unknown code page falls
// back to it. Bytes that the code page does not define become U+FFFD.
QString BytesToText(QByteArrayView bytes, int codePage);

// UTF-16 to bytes of a code page (0: the ANSI code page). Characters that the code page cannot
// represent become '?'; lossless, when given, tells whether every character was represented.
QByteArray TextToBytes(QStringView text, int codePage, bool* lossless = nullptr);

// The bytes the code page writes for the 128 ASCII characters when it writes each as one byte,
// as most do (not UTF-16, say), so that ASCII text converts by this table alone; nullptr when it
// does not. Most pages write ASCII as itself; a few swap control characters. Kept for the
// thread's life.
const std::array<char, 128>* AsciiBytesOf(int codePage);

// The character set's code page as the system's charset table gives it; 0 when it has none.
int CodePageOfCharset(uint8_t charset);

// The code page's character set as the system's charset table gives it; found tells whether the
// table holds the code page (the charset is then kCharsetAnsi when not).
uint8_t CharsetOfCodePage(int codePage, bool* found = nullptr);

// The code-page set of one code page (0 when it has no bit) and the code pages that can
// represent one character (a UTF-16 unit or a whole surrogate pair).
uint32_t CodePageSetOfCodePage(int codePage);
uint32_t CodePageSetOfChar(char32_t ch);

// One code page out of a set: the preferred one when the set holds it, else the set's lowest
// bit; 0 for an empty set.
int CodePageOfSet(uint32_t set, int preferred);

}  // namespace qvplatform
