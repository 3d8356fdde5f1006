/*
 * Saves a file by filling a temporary one in the target's folder and renaming it over the target.
 * Begin comes first, then the writes, then Commit or Discard. An error is kept in m_error, which
 * makes later writes fail and stops Commit from renaming.
 */
#include "platform/io/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qvplatform {

namespace {
// Permissions of a new file: owner read and write.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR;
}  // namespace

CSafeFileWriter::~CSafeFileWriter()
{
    Discard();
}

int CSafeFileWriter::Begin(const QString& target)
{
    // Drops an unfinished earlier save, so that one writer can serve several saves in turn.
    Discard();
    m_error = 0;
    if (target.isEmpty()) {
        return m_error = ENOENT;
    }
    QFileInfo info(target);
    // Saving over a link replaces the file it points to, not the link.
    if (info.isSymLink() && info.exists()) {
        info = QFileInfo(info.canonicalFilePath());
    }
    m_target = info.absoluteFilePath();
    if (info.isDir()) {
        return m_error = EISDIR;
    }
    // Hidden name in the target's own folder, so that the rename never crosses file systems.
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                           info.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp fills in the X characters in place, so pattern holds the real name afterwards.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return m_error = errno;
    }
    m_fd = fd;
    m_tempName = pattern;
    struct stat st {};
    const QByteArray targetName = QFile::encodeName(m_target);
    // Takes over the permissions of an existing target, which the rename would otherwise replace
    // with those of the temporary file.
    const mode_t mode =
        ::stat(targetName.constData(), &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
    ::fchmod(m_fd, mode);
    return 0;
}

bool CSafeFileWriter::Write(const void* data, int64_t size)
{
    if (m_fd < 0 || m_error != 0 || size < 0 || (size > 0 && !data)) {
        if (m_error == 0) {
            m_error = EBADF;
        }
        return false;
    }
    const auto* in = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < size) {
        // write may take fewer bytes than asked, so the loop goes on from done.
        const ssize_t n = ::write(m_fd, in + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_error = errno;
            return false;
        }
        done += n;
    }
    return true;
}

int CSafeFileWriter::Commit()
{
    if (m_fd < 0) {
        return m_error ? m_error : EBADF;
    }
    // Must come before the rename, or a crash could leave the target's name on incomplete content.
    if (m_error == 0 && ::fsync(m_fd) != 0) {
        m_error = errno;
    }
    // Closes even after an error, but keeps the earlier error.
    if (::close(m_fd) != 0 && m_error == 0) {
        m_error = errno;
    }
    m_fd = -1;
    if (m_error == 0 &&
        std::rename(m_tempName.constData(), QFile::encodeName(m_target).constData()) != 0) {
        m_error = errno;
    }
    if (m_error != 0) {
        ::unlink(m_tempName.constData());
    }
    m_tempName.clear();
    return m_error;
}

void CSafeFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.isEmpty()) {
        ::unlink(m_tempName.constData());
        m_tempName.clear();
    }
}

}  // namespace qvplatform
