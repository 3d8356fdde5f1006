/*
 * Implements a byte stream directly on a POSIX file descriptor. Open must succeed before anything
 * else works: until then, and after Close, the descriptor is -1 and the other operations report
 * failure. Read, Write and Seek share the position the kernel keeps for the descriptor, while
 * ReadAt passes its own offset and leaves that position alone. Both kinds of read run through one
 * loop that handles short counts and interruptions.
 */
#include "platform/io/FileByteStream.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <limits>

namespace qvplatform {

namespace {
// One system call moves at most this much, so that counts always fit the return type.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

// Reads with step(bytes read so far, bytes wanted) until size bytes are read or the end is met,
// asking again after an interruption: the count read, -1 when nothing was read before a failure.
template <typename Step>
int64_t ReadInSteps(int64_t size, Step&& step)
{
    int64_t total = 0;
    while (total < size) {
        // A request of 2.5 GiB goes out as steps of 1, 1 and 0.5 GiB; a short count just makes the
        // next step start later.
        const int64_t want = std::min(size - total, kMaxTransfer);
        const ssize_t n = step(total, static_cast<size_t>(want));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Bytes already read are reported rather than lost, so a count below size can mean an
            // error as well as the end of the file.
            return total ? total : -1;
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    return total;
}
}  // namespace

CFileByteStream::~CFileByteStream()
{
    Close();
}

int CFileByteStream::Open(const QString& path, Mode mode)
{
    // The previous file is closed even if the new open fails, so a failed Open leaves the stream
    // closed.
    Close();
    if (path.isEmpty()) {
        return ENOENT;
    }
    const QByteArray name = QFile::encodeName(path);
    const int flags = (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        return errno;
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so the kind of file is checked here, and only
    // regular files are kept.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : err;
    }
    m_fd = fd;
    return 0;
}

void CFileByteStream::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Resetting the descriptor lets Close run again, as the destructor does, without closing a
        // number the system may have reused.
        m_fd = -1;
    }
}

bool CFileByteStream::Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition)
{
    if (m_fd < 0) {
        return false;
    }
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current) {
        whence = SEEK_CUR;
    } else if (origin == SeekOrigin::End) {
        whence = SEEK_END;
    }
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        return false;
    }
    if (newPosition) {
        *newPosition = static_cast<int64_t>(pos);
    }
    return true;
}

int64_t CFileByteStream::Read(void* buffer, int64_t size)
{
    if (m_fd < 0 || size < 0 || (size > 0 && !buffer)) {
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    return ReadInSteps(size,
                       [&](int64_t done, size_t want) { return ::read(m_fd, out + done, want); });
}

int64_t CFileByteStream::ReadAt(int64_t offset, void* buffer, int64_t size) const
{
    if (m_fd < 0 || offset < 0 || size < 0 || (size > 0 && !buffer)) {
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    return ReadInSteps(size, [&](int64_t done, size_t want) {
        // The offset advances with the bytes done, because pread does not move the position.
        return ::pread(m_fd, out + done, want, static_cast<off_t>(offset + done));
    });
}

int64_t CFileByteStream::Write(const void* data, int64_t size)
{
    if (m_fd < 0 || size < 0 || (size > 0 && !data)) {
        return -1;
    }
    int64_t total = 0;
    const auto* in = static_cast<const char*>(data);
    while (total < size) {
        const int64_t want = std::min(size - total, kMaxTransfer);
        const ssize_t n = ::write(m_fd, in + total, static_cast<size_t>(want));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Unlike a read, a failed write reports -1 even when earlier steps have already
            // changed the file and moved the position.
            return -1;
        }
        total += n;
    }
    return total;
}

bool CFileByteStream::SetSize(int64_t size)
{
    // Fails on a stream opened ReadOnly, since ftruncate needs a descriptor open for writing.
    return m_fd >= 0 && size >= 0 && ::ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

int64_t ReadFileHead(const QString& path, void* buffer, int64_t size)
{
    CFileByteStream file;
    if (file.Open(path, CFileByteStream::Mode::ReadOnly) != 0) {
        return -1;
    }
    // A file shorter than size gives a smaller count; the destructor closes the file on return.
    return file.Read(buffer, size);
}

}  // namespace qvplatform
