#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// One table template (.qvt): INI text read and written by the profile rules (section and key
// names compare without case, the first match wins, values trimmed, at most 1023 characters).
// Values are UTF-8 when the "format" of "metadata" is "CF_UTF8", else windows-1252. Writes are
// kept in memory until Commit, which replaces the file as a whole.
class TableTemplateFile {
public:
    enum EMode : int { kWriteMode = 0, kReadMode = 1 };

    // Keeps the path and clears the UTF-8 flag. Read mode loads the file (a missing file, or
    // one over 1 MiB, reads as empty) and takes the flag from "format"; write mode starts an
    // empty file. False only when a read finds a file it cannot read.
    bool Open(const QString& path, int mode);

    void SetUtf8(bool on) { m_utf8 = on; }
    bool IsUtf8() const { return m_utf8; }
    // "format" becomes "CF_UTF8" or "CF_TEXT" by the flag.
    bool WriteFormat();
    // False for names or values that a line cannot hold (line breaks, "=" in a key).
    bool WriteValue(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    // The characters read, 0 when the key is missing (out then takes the default).
    int ReadValue(const QString& section, const QString& key, const QString& defaultValue,
                  QString& out) const;
    // The leading whole number of the value; the default when the key is missing.
    int ReadInt(const QString& section, const QString& key, int defaultValue) const;

    // Writes the file through a temporary file; the errno of a failure, 0 on success.
    int Commit();

    const QString& Path() const { return m_path; }
    // The lines of the file: no file holds more entries than this.
    int LineCount() const { return static_cast<int>(m_lines.size()); }

private:
    // The raw bytes of the first matching value; false when there is none.
    bool FindRaw(const QString& section, const QString& key, QByteArray& out) const;

    int m_readMode = kWriteMode;
    bool m_utf8 = false;
    QString m_path;
    QList<QByteArray> m_lines;
    // The first value of each section and key (lower case, joined by a line feed), built on
    // the first read after a change, so reading many keys costs one pass over the file.
    mutable QHash<QByteArray, QByteArray> m_index;
    mutable bool m_indexed = false;
};

// Names of the template's sections and keys.
namespace nmTableTemplate {
inline constexpr const char* kMetadata = "metadata";
inline constexpr const char* kLabels = "labels";
inline constexpr const char* kKeyOrders = "keyorders";
inline constexpr const char* kFormat = "format";
inline constexpr const char* kFormatUtf8 = "CF_UTF8";
inline constexpr const char* kFormatText = "CF_TEXT";
inline constexpr const char* kNumLabels = "numLabels";
inline constexpr const char* kHeaders = "headers";
inline constexpr const char* kReporting = "reporting";
inline constexpr const char* kApply = "apply";
inline constexpr const char* kManager = "manager";
inline constexpr const char* kLabel = "label%1";
inline constexpr const char* kType = "type%1";
inline constexpr const char* kKey = "key%1";
inline constexpr const char* kOrder = "order%1";
inline constexpr const char* kRegular = "REGULAR";
inline constexpr const char* kAscending = "Ascending";
inline constexpr const char* kDescending = "Descending";
}  // namespace nmTableTemplate
