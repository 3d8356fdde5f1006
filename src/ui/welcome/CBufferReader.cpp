/*
 * Serves a file through a 256-byte window that slides forward as bytes are taken. The constructor
 * checks and opens the file, fills the window and steps over a UTF-8 byte order mark. ReadByte and
 * MatchAhead then advance the position, and Refill moves the window on whenever it runs out or is
 * too short for a comparison.
 */
#include "ui/welcome/CBufferReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>

namespace ywx::Utils {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr int kUtf8MarkSize = 3;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

CBufferReader::CBufferReader(const QString& path, const QString& welcomeFolder)
    : m_file(path), m_welcomeFolder(welcomeFolder)
{
    const QFileInfo info(path);
    const char* const context = "CBufferReader";
    if (!info.exists()) {
        m_error = QCoreApplication::translate(context, "%1 was not found.").arg(path);
    } else if (!info.isFile() || !m_file.open(QIODevice::ReadOnly)) {
        m_error = QCoreApplication::translate(context, "%1 cannot be read.").arg(path);
    } else if (m_file.size() > kMaxTemplateBytes) {
        m_file.close();
        m_error = QCoreApplication::translate(context, "%1 is too large to be a page template.")
                      .arg(path);
    }
    // Zero position and count make a reader without a file look finished at once: IsAtEnd answers
    // true and ReadByte gives 0.
    if (!m_file.isOpen()) {
        m_position = m_count = 0;
        return;
    }
    m_left = kMaxTemplateBytes;
    Refill();
    if (m_count >= kUtf8MarkSize && std::memcmp(m_buffer.data(), kUtf8Mark, kUtf8MarkSize) == 0) {
        m_position = kUtf8MarkSize;
        // A file that holds nothing but the mark is emptied here, so it counts as ended from the
        // start.
        if (m_position == m_count) {
            Refill();
        }
    }
}

bool CBufferReader::IsAtEnd() const
{
    // A full buffer means the file may hold more.
    return m_count != kBufferSize && m_position >= m_count;
}

char CBufferReader::ReadByte()
{
    if (m_position >= m_count) {
        return 0;
    }
    const char byte = m_buffer[static_cast<size_t>(m_position++)];
    // Refilling as soon as the last byte is taken keeps IsAtEnd right: after byte 256 of a
    // 256-byte file the count drops to 0 instead of staying at the full size.
    if (m_position == m_count) {
        Refill();
    }
    return byte;
}

// Keeps the unread bytes and adds new ones behind them. With position 250 and count 256, 6 bytes
// move to the front and up to 250 are read after them.
void CBufferReader::Refill()
{
    if (m_position == 0) {
        return;
    }
    const int unread = m_count - m_position;
    if (unread > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_position, static_cast<size_t>(unread));
    }
    qint64 read = 0;
    const qint64 room = std::min<qint64>(kBufferSize - unread, m_left);
    if (m_file.isOpen() && room > 0) {
        // A failed read returns -1 and is counted as no bytes, which ends the input.
        read = std::max<qint64>(0, m_file.read(m_buffer.data() + unread, room));
        m_left -= read;
    }
    m_count = unread + static_cast<int>(read);
    m_position = 0;
}

bool CBufferReader::MatchAhead(const char* text)
{
    const size_t length = std::strlen(text);
    if (length >= kBufferSize) {
        return false;
    }
    const int needed = static_cast<int>(length);
    // Too few bytes in the window may only mean that it must slide; if they are still too few
    // afterwards, the file ends before the text could match.
    if (m_count - m_position < needed) {
        Refill();
        if (m_count - m_position < needed) {
            return false;
        }
    }
    for (int i = 0; i < needed; ++i) {
        if (LowerAscii(m_buffer[static_cast<size_t>(m_position + i)]) != LowerAscii(text[i])) {
            return false;
        }
    }
    m_position += needed;
    if (m_position == m_count) {
        Refill();
    }
    return true;
}

}  // namespace ywx::Utils
