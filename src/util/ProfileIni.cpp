#include "util/ProfileIni.h"

#include <QFileInfo>

#include "util/PathUtils.h"

namespace ywx {

namespace {

constexpr qint64 kMaxProfileBytes = 1024 * 1024;
constexpr qsizetype kMaxValueLength = 1023;

bool LoadLines(const QString& path, CTextLines& lines)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > kMaxProfileBytes) {
        return false;
    }
    return ReadTextFileLines(path, lines);
}

// The section's name when the line is a section header.
bool SectionOf(const QString& line, QString& name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('['))) {
        return false;
    }
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

// The key and value of a "key=value" line.
bool EntryOf(const QString& line, QString& key, QString& value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return false;
    }
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return !key.isEmpty();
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
        return defaultValue.left(kMaxValueLength);
    }
    bool inSection = false;
    for (const QString& line : file.lines) {
        QString name;
        if (SectionOf(line, name)) {
            inSection = SameName(name, section);
            continue;
        }
        QString k;
        QString v;
        if (inSection && EntryOf(line, k, v) && SameName(k, key)) {
            return v.left(kMaxValueLength);
        }
    }
    return defaultValue.left(kMaxValueLength);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value)
{
    if (section.isEmpty() || key.isEmpty() || key.contains(QLatin1Char('=')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        return false;
    }
    CTextLines file;
    if (QFileInfo::exists(path) && !LoadLines(path, file)) {
        return false;
    }
    // A file that ends with a line break reads with an empty last line; writing adds it back.
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionEnd = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        QString name;
        if (SectionOf(file.lines[i], name)) {
            if (inSection) {
                break;
            }
            inSection = SameName(name, section);
            if (inSection) {
                sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        QString k;
        QString v;
        if (EntryOf(file.lines[i], k, v) && SameName(k, key)) {
            file.lines[i] = entry;
            return WriteTextFileLines(path, file);
        }
        if (!file.lines[i].trimmed().isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (sectionEnd >= 0) {
        file.lines.insert(sectionEnd, entry);
    } else {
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
