#pragma once

#include <QString>
#include <cstdint>

namespace qvplatform {

// Writes a file through a temporary file beside it that replaces the target only once every
// byte is on disk, so that a failed save never damages the file it was meant to replace.
class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Creates the temporary file; the errno of a failure, 0 on success.
    int Begin(const QString& target);
    // Appends bytes; false when the write failed (the error is kept).
    bool Write(const void* data, int64_t size);
    // Flushes to disk, closes and renames over the target; the errno of the first failure,
    // 0 on success. The temporary file is removed on failure.
    int Commit();
    // Drops the temporary file and leaves the target as it was.
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    int Error() const { return m_error; }

private:
    QString m_target;
    QByteArray m_tempName;
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace qvplatform
