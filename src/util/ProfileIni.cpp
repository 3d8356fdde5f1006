/*
 * Reads and writes single INI values on top of a line list of the whole file. Nothing is cached:
 * each call loads the file again, and a write stores all its lines back after changing or adding
 * an entry.
 */
#include "util/ProfileIni.h"

#include <QFileInfo>

#include "util/IniLines.h"
#include "util/PathUtils.h"

namespace ywx {

namespace {

constexpr qint64 kMaxProfileBytes = 1024 * 1024;
constexpr qsizetype kMaxValueLength = 1023;

bool LoadLines(const QString& path, CTextLines& lines)
{
    const QFileInfo info(path);
    // The size is checked before any line is read, so an oversized file costs no memory.
    if (!info.exists() || !info.isFile() || info.size() > kMaxProfileBytes) {
        return false;
    }
    return ReadTextFileLines(path, lines);
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    CTextLines file;
    if (!LoadLines(path, file)) {
        // The length limit holds for the default as well, so callers get at most 1023 characters
        // on every path.
        return defaultValue.left(kMaxValueLength);
    }
    bool inSection = false;
    for (const QString& line : file.lines) {
        QString name;
        if (Ini::SectionOf(line, name)) {
            // The flag is set anew at each header, so entries before the first header are ignored,
            // and a section that appears twice is searched in both places.
            inSection = SameName(name, section);
            continue;
        }
        QString k;
        QString v;
        if (inSection && Ini::EntryOf(line, k, v) && SameName(k, key)) {
            return v.left(kMaxValueLength);
        }
    }
    return defaultValue.left(kMaxValueLength);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value)
{
    // A '=' in the key would move the split between key and value on the next read, and a line
    // break in the value would start a new line in the file.
    if (section.isEmpty() || key.isEmpty() || key.contains(QLatin1Char('=')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        return false;
    }
    CTextLines file;
    // A missing file starts as an empty list. One that exists but does not load must stop the
    // write, or its contents would be replaced by this one entry.
    if (QFileInfo::exists(path) && !LoadLines(path, file)) {
        return false;
    }
    // A file that ends with a line break reads with an empty last line; writing adds it back.
    const QString entry = key + QLatin1Char('=') + value;
    const Ini::SEntrySlot slot = Ini::FindEntrySlot(file.lines, section, key, &SameName);
    if (slot.line >= 0) {
        file.lines[slot.line] = entry;
        return WriteTextFileLines(path, file);
    }
    if (slot.sectionEnd >= 0) {
        file.lines.insert(slot.sectionEnd, entry);
    } else {
        // The empty last line is taken off so that no blank line lands before the new section, and
        // is put back at the end: "[A]", "k=1", "" becomes "[A]", "k=1", "[B]", "x=2", "".
        if (!file.lines.isEmpty() && file.lines.back().isEmpty()) {
            file.lines.removeLast();
        }
        file.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        file.lines.append(entry);
        file.lines.append(QString());
    }
    return WriteTextFileLines(path, file);
}

}  // namespace ywx
