/*
 * Turns the font families that Qt reports into a flat list of entries, one for each pair of family
 * and character set, and answers lookups on it. Fill filters the families and passes them to
 * AddReportedFont, which also works out which families hold nothing but symbol entries;
 * FinishEnumeration settles the last one. That verdict relies on a family's entries arriving one
 * after another, since just the previous name and one flag are kept between calls.
 * GetInstalledFontCatalogue owns the shared instance and fills it once.
 */
#include "boxes/style/CInstalledFontCatalogue.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <iterator>

#include "platform/text/CodePages.h"
#include "util/TextEncodings.h"

namespace ywx {

namespace {

struct SWritingSystemCharset {
    QFontDatabase::WritingSystem system;
    uint8_t charset;
};

// The character set that stands for each writing system a family reports; writing systems
// without one give no entry.
constexpr std::array kWritingSystemCharsets{
    SWritingSystemCharset{QFontDatabase::Latin, qvplatform::kCharsetAnsi},
    SWritingSystemCharset{QFontDatabase::Symbol, qvplatform::kCharsetSymbol},
    SWritingSystemCharset{QFontDatabase::Japanese, qvplatform::kCharsetShiftJis},
    SWritingSystemCharset{QFontDatabase::Korean, qvplatform::kCharsetHangeul},
    SWritingSystemCharset{QFontDatabase::SimplifiedChinese, qvplatform::kCharsetGb2312},
    SWritingSystemCharset{QFontDatabase::TraditionalChinese, qvplatform::kCharsetChineseBig5},
    SWritingSystemCharset{QFontDatabase::Greek, qvplatform::kCharsetGreek},
    SWritingSystemCharset{QFontDatabase::Vietnamese, qvplatform::kCharsetVietnamese},
    SWritingSystemCharset{QFontDatabase::Hebrew, qvplatform::kCharsetHebrew},
    SWritingSystemCharset{QFontDatabase::Arabic, qvplatform::kCharsetArabic},
    SWritingSystemCharset{QFontDatabase::Cyrillic, qvplatform::kCharsetRussian},
    SWritingSystemCharset{QFontDatabase::Thai, qvplatform::kCharsetThai},
};

// Faces of vertical writing are listed under their name with this prefix.
constexpr QChar kVerticalFacePrefix = u'@';

// Face names compare case-insensitively over at most this many characters.
constexpr qsizetype kFaceCompareLength = kLogFontFaceSize;

bool SameFace(QStringView a, QStringView b)
{
    return a.left(kFaceCompareLength).compare(b.left(kFaceCompareLength), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Leaves charset untouched when the writing system has no row in the table, so the caller must
// test the result before using it.
bool CInstalledFontCatalogue::CharsetOfWritingSystem(QFontDatabase::WritingSystem system,
                                                     uint8_t& charset)
{
    for (const SWritingSystemCharset& entry : kWritingSystemCharsets) {
        if (entry.system == system) {
            charset = entry.charset;
            return true;
        }
    }
    return false;
}

void CInstalledFontCatalogue::Fill(const QList<SReportedFamily>& families)
{
    // Restarts the run tracking, so that the first family below counts as new and no earlier name
    // is judged again.
    m_previousName.clear();
    m_allSymbol = true;
    for (const SReportedFamily& family : families) {
        if (!family.scalable || family.name.startsWith(kVerticalFacePrefix)) {
            continue;
        }
        const QString name = family.name.left(kMaxFaceLength);
        for (const QFontDatabase::WritingSystem system : family.writingSystems) {
            uint8_t charset = 0;
            if (CharsetOfWritingSystem(system, charset)) {
                AddReportedFont(name, charset);
            }
        }
    }
    FinishEnumeration();
}

// The name change marks a family's start. A family reporting Latin and then Symbol gets flags 0x41
// and 0x40, and its Latin entry clears m_allSymbol, so it stays out of m_symbolOnly. A family with
// Symbol alone keeps the flag set and is recorded when the next name arrives.
void CInstalledFontCatalogue::AddReportedFont(const QString& faceName, uint8_t charset)
{
    CEnumFontInfo entry;
    entry.faceName = faceName;
    entry.charset = charset;
    entry.flags = CEnumFontInfo::kEntryKind;
    if (faceName != m_previousName) {
        // A new family: judge the one before it.
        if (!m_previousName.isEmpty() && m_allSymbol) {
            m_symbolOnly.insert(m_previousName);
        }
        m_allSymbol = true;
        m_previousName = faceName;
        entry.flags |= CEnumFontInfo::kFirstOfFamily;
    }
    if (charset != qvplatform::kCharsetSymbol) {
        m_allSymbol = false;
    }
    m_entries.push_back(std::move(entry));
}

// The last family has no successor whose arrival would judge it, so this has to run after the
// final AddReportedFont.
void CInstalledFontCatalogue::FinishEnumeration()
{
    if (!m_previousName.isEmpty() && m_allSymbol) {
        m_symbolOnly.insert(m_previousName);
    }
}

// The pointer leads into m_entries, so it holds only until the vector grows again.
const CEnumFontInfo* CInstalledFontCatalogue::GetEntryAt(int index) const
{
    if (index < 0 || index >= GetEntryCount()) {
        return nullptr;
    }
    return &m_entries[static_cast<size_t>(index)];
}

// The stored names were cut to kMaxFaceLength in Fill, so a longer name finds no match here.
bool CInstalledFontCatalogue::IsSymbolOnlyFont(QStringView faceName) const
{
    return m_symbolOnly.contains(faceName.toString());
}

// Tries the code pages from the lowest bit upwards. An exact face match in a later page still wins
// over a fallback noted in an earlier one, because the fallback is applied after the whole set has
// been searched.
bool CInstalledFontCatalogue::FindFontForCodePages(uint32_t codePages, QString& faceName,
                                                   uint8_t& charset, int& codePage) const
{
    uint32_t remaining = codePages;
    if (remaining == qvplatform::kCpsNone) {
        remaining = qvplatform::CodePageSetOfCodePage(CharsetToCodePage(charset));
    }

    const CEnumFontInfo* fallback = nullptr;
    int fallbackCodePage = qvplatform::kCodePageNone;
    bool found = false;
    while (remaining != qvplatform::kCpsNone && !found) {
        // Isolates the lowest set bit: for 0x0C the negation ends in 0xF4, so the result is 0x04
        // and 0x08 remains for the next round.
        const uint32_t lowest = remaining & (~remaining + 1);
        remaining &= ~lowest;
        const int page = qvplatform::CodePageOfSet(lowest, qvplatform::kCodePageNone);
        if (page == qvplatform::kCodePageNone) {
            // A bit that names no code page has no character set to look in.
            continue;
        }
        // Both outputs are overwritten before the search, which is why they hold the last page
        // tried when nothing matches.
        codePage = page;
        charset = CodePageToCharset(page);
        for (const CEnumFontInfo& entry : m_entries) {
            if (entry.charset != charset) {
                continue;
            }
            if (SameFace(entry.faceName, faceName)) {
                // faceName keeps the caller's spelling, although the comparison ignores case.
                found = true;
                break;
            }
            if (!fallback) {
                fallback = &entry;
                fallbackCodePage = page;
            }
        }
    }
    if (!found && fallback) {
        // Later rounds may have moved charset and codePage on, so both are put back to those of
        // the fallback entry.
        faceName = fallback->faceName;
        charset = fallback->charset;
        codePage = fallbackCodePage;
        found = true;
    }
    return found;
}

const CInstalledFontCatalogue& GetInstalledFontCatalogue()
{
    static CInstalledFontCatalogue catalogue;
    static bool filled = false;
    // The font database needs a GUI application; without one the catalogue stays empty until a
    // later call can fill it.
    if (!filled && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        catalogue.Fill(ReportInstalledFamilies());
        filled = true;
    }
    return catalogue;
}

QList<CInstalledFontCatalogue::SReportedFamily> ReportInstalledFamilies()
{
    QList<CInstalledFontCatalogue::SReportedFamily> families;
    const QStringList names = QFontDatabase::families();
    families.reserve(names.size());
    for (const QString& name : names) {
        families.push_back(
            {name, QFontDatabase::isScalable(name), QFontDatabase::writingSystems(name)});
    }
    return families;
}

void SetLogFontFaceName(LOGFONTW& font, QStringView name)
{
    // Zeroing the whole array first supplies the terminator, as the copy below writes at most
    // kMaxFaceLength units and adds none itself.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    const qsizetype n = std::min<qsizetype>(name.size(), CInstalledFontCatalogue::kMaxFaceLength);
    std::copy_n(name.utf16(), n, font.lfFaceName);
}

}  // namespace ywx
