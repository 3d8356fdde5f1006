#pragma once

#include <QString>

#include "platform/io/ByteStream.h"

namespace qvplatform {

// A plain file opened for reading, or for reading and writing, through its descriptor.
class CFileByteStream final : public ByteStream {
public:
    enum class Mode { ReadOnly, ReadWrite };

    CFileByteStream() = default;
    ~CFileByteStream() override;
    CFileByteStream(const CFileByteStream&) = delete;
    CFileByteStream& operator=(const CFileByteStream&) = delete;

    // Opens an existing regular file; a read-write open never creates or truncates it. Answers
    // the errno of a failure, 0 on success.
    int Open(const QString& path, Mode mode);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    bool Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition = nullptr) override;
    int64_t Read(void* buffer, int64_t size) override;
    // Copies up to size bytes found at offset without moving the position, so that several
    // threads may read apart parts of the file at once; 0 past the end, -1 on failure.
    int64_t ReadAt(int64_t offset, void* buffer, int64_t size) const;
    int64_t Write(const void* data, int64_t size) override;
    bool SetSize(int64_t size) override;

private:
    int m_fd = -1;
};

// Reads the first bytes of a file without keeping it open; the count read, -1 when the file
// cannot be opened.
int64_t ReadFileHead(const QString& path, void* buffer, int64_t size);

}  // namespace qvplatform
