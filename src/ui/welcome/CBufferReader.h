#pragma once

#include <QFile>
#include <QString>
#include <array>
#include <cstdint>

namespace ywx::Utils {

// Reads a page template byte by byte with a short look-ahead, so that tags and variable names
// can be tested before they are taken. A template larger than kMaxTemplateBytes, or one that
// cannot be opened, is unreadable: IsOpen answers false and ErrorText tells why.
class CBufferReader {
public:
    static constexpr int kBufferSize = 256;
    static constexpr qint64 kMaxTemplateBytes = 1024 * 1024;

    CBufferReader(const QString& path, const QString& welcomeFolder);
    CBufferReader(const CBufferReader&) = delete;
    CBufferReader& operator=(const CBufferReader&) = delete;

    bool IsOpen() const { return m_file.isOpen(); }
    const QString& ErrorText() const { return m_error; }
    const QString& WelcomeFolder() const { return m_welcomeFolder; }

    bool IsAtEnd() const;
    // The next byte; 0 at the end.
    char ReadByte();
    // Whether the unread bytes begin with the text, letter case aside; on a match they are
    // taken. A text longer than the buffer can hold never matches.
    bool MatchAhead(const char* text);
    void Refill();

private:
    QFile m_file;
    QString m_welcomeFolder;
    QString m_error;
    std::array<char, kBufferSize> m_buffer{};
    int m_position = kBufferSize;
    int m_count = kBufferSize;
    // Bytes left to read within the size limit.
    qint64 m_left = 0;
};

}  // namespace ywx::Utils
