#pragma once

#include <QFontDatabase>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "styles/Win32Values.h"

namespace ywx {

// One installed family in one character set.
struct CEnumFontInfo {
    QString faceName;
    uint8_t charset = 0;
    // Low four bits: kFirstOfFamily for a family's first entry; high four bits: kEntryKind.
    uint8_t flags = 0;

    static constexpr uint8_t kFirstOfFamily = 0x01;
    static constexpr uint8_t kLowMask = 0x0F;
    static constexpr uint8_t kEntryKind = 0x40;
};

// The scalable font families installed on the machine, once per family and character set in the
// order the system lists them. It lists the families for the font pickers, tells whether a family
// offers only the symbol character set, and finds a face for a set of code pages.
class CInstalledFontCatalogue {
public:
    // A face name holds at most this many characters, the size of a logical font's face name.
    static constexpr int kMaxFaceLength = kLogFontFaceSize - 1;

    // One family as the system reports it.
    struct SReportedFamily {
        QString name;
        bool scalable = true;
        QList<QFontDatabase::WritingSystem> writingSystems;
    };

    // Adds the families in the order given: scalable ones only, vertical variants ("@") left
    // out, one entry per writing system that has a character set.
    void Fill(const QList<SReportedFamily>& families);

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Null for an index out of range.
    const CEnumFontInfo* GetEntryAt(int index) const;
    // Exact, case-sensitive match of a family whose every entry is in the symbol set.
    bool IsSymbolOnlyFont(QStringView faceName) const;

    // Finds a face for the code-page set (0: the set of the character set's code page). The
    // preferred face comes back unchanged when it exists in a tried code page's character set;
    // otherwise the first entry of the first tried character set that has one replaces it.
    // False when nothing was found: the face is unchanged and, when code pages were tried, the
    // character set and code page hold the last tried.
    bool FindFontForCodePages(uint32_t codePages, QString& faceName, uint8_t& charset,
                              int& codePage) const;

    // The character set of a writing system; false for one that has none.
    static bool CharsetOfWritingSystem(QFontDatabase::WritingSystem system, uint8_t& charset);

private:
    void AddReportedFont(const QString& faceName, uint8_t charset);
    void FinishEnumeration();

    std::vector<CEnumFontInfo> m_entries;
    QSet<QString> m_symbolOnly;
    // State of one enumeration: the previous entry's name and whether the current family has
    // shown only symbol entries so far.
    QString m_previousName;
    bool m_allSymbol = true;
};

// The process-wide catalogue, filled from the font database on the first call made while a GUI
// application exists; fonts installed later are not listed.
const CInstalledFontCatalogue& GetInstalledFontCatalogue();

// The installed families as the font database lists them.
QList<CInstalledFontCatalogue::SReportedFamily> ReportInstalledFamilies();

// Clears the face name of the logical font and copies the name in, cut to 31 characters so that
// it stays terminated.
void SetLogFontFaceName(LOGFONTW& font, QStringView name);

}  // namespace ywx
