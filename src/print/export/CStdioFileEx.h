#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace qvplatform {
class CSafeFileWriter;
}

// A text file written as a whole: in UTF-16 LE with a byte-order mark, in UTF-8, or in the
// locale's encoding (UTF-8 here, so nothing is lost). The file appears only on Close, so a
// failed export never leaves half a file.
class CStdioFileEx {
public:
    // The file flags this writer knows.
    enum EFlags : uint32_t {
        kModeWrite = 0x0001,
        kModeCreate = 0x1000,
        kTypeText = 0x4000,
        kTypeBinary = 0x8000,
        kUnicode = 0x100000,  // UTF-16 LE after a byte-order mark
        kUtf8 = 0x200000,     // UTF-8 without a mark, unless kUnicode is set
    };
    // What the export opens its files with.
    static constexpr uint32_t kExportFlags = kModeCreate | kModeWrite | kTypeBinary;

    CStdioFileEx();
    // Opens at once; IsOpen tells whether that worked.
    CStdioFileEx(const QString& path, uint32_t flags);
    // Drops a file that was not closed.
    ~CStdioFileEx();
    CStdioFileEx(const CStdioFileEx&) = delete;
    CStdioFileEx& operator=(const CStdioFileEx&) = delete;

    // False when the file cannot be created (the caller reports "File creating error").
    bool Open(const QString& path, uint32_t flags);
    bool IsOpen() const;
    // False when the bytes could not be written.
    bool WriteString(const QString& text);
    // Puts the file in place; false when that failed, and nothing is left behind.
    bool Close();
    int Error() const { return m_error; }

private:
    bool Write(const QByteArray& bytes);

    std::unique_ptr<qvplatform::CSafeFileWriter> m_writer;
    uint32_t m_flags = 0;
    int64_t m_position = 0;
    int m_error = 0;
};
