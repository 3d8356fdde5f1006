/*
 * Keeps an INI file in memory as a list of raw lines without their line ends. Open fills the list,
 * WriteValue changes it and Commit turns it back into a file, so edits are lost without a Commit.
 * Reads look up an index of the lines that FindRaw builds when needed and WriteValue marks stale.
 * The UTF-8 flag decides how values are encoded, so it has to be set before the first value is
 * written.
 */
#include "print/export/TableTemplateFile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/io/SafeFileWriter.h"
#include "platform/text/CodePages.h"
#include "util/IniLines.h"

namespace {

constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
constexpr qsizetype kMaxValueLength = 1023;

bool SameName(const QByteArray& a, const QString& b)
{
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

bool HoldsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

bool TableTemplateFile::Open(const QString& path, int mode)
{
    m_utf8 = false;
    m_path = path;
    m_readMode = mode;
    m_lines.clear();
    m_indexed = false;
    if (mode != kReadMode) {
        return true;
    }
    const QFileInfo info(path);
    // Leaves the list empty and reports success, so reads then give their defaults. A file of
    // exactly 1048576 bytes still loads.
    if (!info.exists() || !info.isFile() || info.size() > kMaxTemplateBytes) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Asking for one byte past the limit shows a file that grew after its size was taken, without
    // reading all of it.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    if (bytes.size() > kMaxTemplateBytes) {
        return true;
    }
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        m_lines.append(line);
    }
    QString format;
    // The flag is still false here, so the name is decoded as windows-1252; being ASCII, it reads
    // the same in UTF-8.
    ReadValue(QString::fromLatin1(nmTableTemplate::kMetadata),
              QString::fromLatin1(nmTableTemplate::kFormat), QString(), format);
    // The name is compared as the 16-character buffer it was read into would hold it.
    m_utf8 = format.left(15).compare(QLatin1String(nmTableTemplate::kFormatUtf8),
                                     Qt::CaseInsensitive) == 0;
    return true;
}

bool TableTemplateFile::WriteFormat()
{
    const bool utf8 = m_utf8;
    // The format name is plain ASCII in either encoding.
    return WriteValue(
        QString::fromLatin1(nmTableTemplate::kMetadata),
        QString::fromLatin1(nmTableTemplate::kFormat),
        QString::fromLatin1(utf8 ? nmTableTemplate::kFormatUtf8 : nmTableTemplate::kFormatText));
}

bool TableTemplateFile::WriteValue(const QString& section, const QString& key, const QString& value)
{
    if (section.isEmpty() || key.isEmpty() || key.contains(QLatin1Char('=')) ||
        HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) {
        return false;
    }
    const QByteArray bytes =
        m_utf8 ? value.toUtf8() : qvplatform::TextToBytes(value, qvplatform::kCodePageWestern);
    const QByteArray entry = key.toUtf8() + '=' + bytes;
    m_indexed = false;
    const ywx::Ini::SEntrySlot slot = ywx::Ini::FindEntrySlot(m_lines, section, key, &SameName);
    if (slot.line >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling even where only the
        // case differs.
        m_lines[slot.line] = entry;
        return true;
    }
    // The section exists without the key: the entry goes in at sectionEnd, and the lines from
    // there on move down by one. A missing section is added at the end, header first.
    if (slot.sectionEnd >= 0) {
        m_lines.insert(slot.sectionEnd, entry);
    } else {
        m_lines.append('[' + section.toUtf8() + ']');
        m_lines.append(entry);
    }
    return true;
}

bool TableTemplateFile::WriteInt(const QString& section, const QString& key, int value)
{
    return WriteValue(section, key, QString::number(value));
}

bool TableTemplateFile::FindRaw(const QString& section, const QString& key, QByteArray& out) const
{
    if (!m_indexed) {
        m_index.clear();
        QByteArray current;
        // Entries above the first section header belong to no section and are left out.
        bool inSection = false;
        for (const QByteArray& line : m_lines) {
            QByteArray name;
            if (ywx::Ini::SectionOf(line, name)) {
                current = name.toLower();
                inSection = true;
                continue;
            }
            QByteArray k;
            QByteArray v;
            if (inSection && ywx::Ini::EntryOf(line, k, v)) {
                // No line holds a line feed, so the joint is unambiguous: section "ab" with key
                // "c" gives "ab\nc", section "a" with key "bc" gives "a\nbc".
                const QByteArray id = current + '\n' + k.toLower();
                if (!m_index.contains(id)) {
                    m_index.insert(id, v);
                }
            }
        }
        m_indexed = true;
    }
    const auto found =
        m_index.constFind(section.toUtf8().toLower() + '\n' + key.toUtf8().toLower());
    if (found == m_index.constEnd()) {
        out.clear();
        return false;
    }
    out = found.value();
    return true;
}

// A key with an empty value also returns 0, but leaves out empty instead of giving the default.
int TableTemplateFile::ReadValue(const QString& section, const QString& key,
                                 const QString& defaultValue, QString& out) const
{
    QByteArray raw;
    if (!FindRaw(section, key, raw)) {
        out = defaultValue.left(kMaxValueLength);
        return 0;
    }
    out = (m_utf8 ? QString::fromUtf8(raw)
                  : qvplatform::BytesToText(raw, qvplatform::kCodePageWestern))
              .left(kMaxValueLength);
    return static_cast<int>(out.size());
}

int TableTemplateFile::ReadInt(const QString& section, const QString& key, int defaultValue) const
{
    QByteArray raw;
    if (!FindRaw(section, key, raw)) {
        return defaultValue;
    }
    // As the profile reader: the leading digits, after an optional sign; none gives 0.
    qsizetype i = 0;
    bool negative = false;
    if (i < raw.size() && (raw[i] == '-' || raw[i] == '+')) {
        negative = raw[i] == '-';
        ++i;
    }
    // Clamping at each digit keeps the product far inside 64 bits however long the number is:
    // "3000000000" gives 2147483647, and "-12pt" gives -12.
    int64_t value = 0;
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i) {
        value = value * 10 + (raw[i] - '0');
        if (value > INT32_MAX) {
            value = INT32_MAX;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

int TableTemplateFile::Commit()
{
    QByteArray bytes;
    for (const QByteArray& line : m_lines) {
        bytes += line;
        bytes += "\r\n";
    }
    qvplatform::CSafeFileWriter writer;
    if (const int error = writer.Begin(m_path)) {
        return error;
    }
    if (!writer.Write(bytes.constData(), bytes.size())) {
        // Read before Discard so that the cleanup cannot change it; EIO stands in for a zero,
        // which the caller would take as success.
        const int error = writer.Error();
        writer.Discard();
        return error != 0 ? error : EIO;
    }
    return writer.Commit();
}
