#pragma once

#include <QString>

namespace ywx::Ini {

// The line rules of INI files, shared by the settings files (decoded text, QString) and the
// export templates (raw bytes, QByteArray, decoded once the file's encoding is known).

// The section's name when the line is a section header.
template <class Text>
bool SectionOf(const Text& line, Text& name)
{
    using Char = typename Text::value_type;
    const Text trimmed = line.trimmed();
    if (!trimmed.startsWith(Char('['))) {
        return false;
    }
    const qsizetype close = trimmed.indexOf(Char(']'));
    name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

// The key and value of a "key=value" line.
template <class Text>
bool EntryOf(const Text& line, Text& key, Text& value)
{
    using Char = typename Text::value_type;
    const qsizetype eq = line.indexOf(Char('='));
    if (eq < 0) {
        return false;
    }
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return !key.isEmpty();
}

// Where a key's line goes: `line` is the index of the line that holds the key in the section
// (to be replaced), else -1; `sectionEnd` is the line after the section's last non-empty one
// (where a new key goes), or -1 when the file has no such section. Names compare through
// `same(name, wanted)`, which ignores case.
struct SEntrySlot {
    qsizetype line = -1;
    qsizetype sectionEnd = -1;
};

template <class Lines, class Same>
SEntrySlot FindEntrySlot(const Lines& lines, const QString& section, const QString& key, Same same)
{
    using Text = typename Lines::value_type;
    SEntrySlot slot;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Text name;
        if (SectionOf(lines[i], name)) {
            if (inSection) {
                break;
            }
            inSection = same(name, section);
            if (inSection) {
                slot.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        Text k;
        Text v;
        if (EntryOf(lines[i], k, v) && same(k, key)) {
            slot.line = i;
            return slot;
        }
        if (!lines[i].trimmed().isEmpty()) {
            slot.sectionEnd = i + 1;
        }
    }
    return slot;
}

}  // namespace ywx::Ini
