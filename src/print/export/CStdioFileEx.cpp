/*
 * Encodes text and passes it to a CSafeFileWriter, which Open starts and Close commits. The flags
 * given to Open settle line ends and encoding for every later WriteString, and the byte count
 * tells whether the byte-order mark is still due.
 */
#include "print/export/CStdioFileEx.h"

#include <cerrno>

#include "platform/io/SafeFileWriter.h"

CStdioFileEx::CStdioFileEx() = default;

CStdioFileEx::CStdioFileEx(const QString& path, uint32_t flags)
{
    Open(path, flags);
}

CStdioFileEx::~CStdioFileEx()
{
    if (m_writer) {
        m_writer->Discard();
    }
}

// Opening again discards a file still under way. After a failure no writer is kept, so IsOpen is
// false and Error gives the cause, EINVAL for unsuitable flags or an empty path.
bool CStdioFileEx::Open(const QString& path, uint32_t flags)
{
    if (m_writer) {
        m_writer->Discard();
        m_writer.reset();
    }
    m_flags = flags;
    m_position = 0;
    m_error = 0;
    // Only new files are written: the export's one use.
    if ((flags & kModeWrite) == 0 || (flags & kModeCreate) == 0 || path.isEmpty()) {
        m_error = EINVAL;
        return false;
    }
    auto writer = std::make_unique<qvplatform::CSafeFileWriter>();
    m_error = writer->Begin(path);
    if (m_error != 0) {
        return false;
    }
    m_writer = std::move(writer);
    return true;
}

bool CStdioFileEx::IsOpen() const
{
    return m_writer && m_writer->IsOpen();
}

bool CStdioFileEx::Write(const QByteArray& bytes)
{
    if (!IsOpen()) {
        return false;
    }
    if (!m_writer->Write(bytes.constData(), bytes.size())) {
        m_error = m_writer->Error();
        return false;
    }
    m_position += bytes.size();
    return true;
}

bool CStdioFileEx::WriteString(const QString& text)
{
    if (!IsOpen()) {
        return false;
    }
    QString body = text;
    if ((m_flags & kTypeText) != 0) {
        // Text files end their lines with CR LF: a line feed without its carriage return gets one.
        QString lines;
        lines.reserve(body.size());
        for (qsizetype i = 0; i < body.size(); ++i) {
            // Text from earlier calls is not looked at, so a CR LF pair has to arrive within one
            // call.
            if (body[i] == QLatin1Char('\n') && (i == 0 || body[i - 1] != QLatin1Char('\r'))) {
                lines += QLatin1Char('\r');
            }
            lines += body[i];
        }
        body = std::move(lines);
    }
    if ((m_flags & kUnicode) != 0) {
        QByteArray bytes;
        // Nothing written yet, so the mark goes first, even when the text is empty.
        if (m_position == 0) {
            bytes.append('\xFF').append('\xFE');
        }
        bytes.reserve(bytes.size() + body.size() * 2);
        for (const QChar c : body) {
            const char16_t unit = c.unicode();
            // Low byte first: "A" (0x0041) becomes 41 00.
            bytes.append(static_cast<char>(unit & 0xFF)).append(static_cast<char>(unit >> 8));
        }
        return Write(bytes);
    }
    // UTF-8 is also the locale's encoding here, so plain files lose no character either.
    return Write(body.toUtf8());
}

bool CStdioFileEx::Close()
{
    if (!m_writer) {
        return false;
    }
    const int error = m_writer->Commit();
    // Released whatever the outcome, so a second Close returns false.
    m_writer.reset();
    if (error != 0) {
        m_error = error;
        return false;
    }
    return true;
}
