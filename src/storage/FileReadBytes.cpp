/*
 * Gives a file's content either as plain bytes or, when its head carries the compound-file
 * signature, as a storage object, but not as both. Read, BytesLeft and GetStorage open the file
 * themselves, while CopyAhead and Skip work only on one that is already open. The four byte calls
 * share one error word with Close and Rewind: while it is set they refuse, and Close or Rewind
 * clears it when it only marks the end of the file.
 */
#include "storage/FileReadBytes.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

#include "platform/io/CompoundStorage.h"

namespace ywx {

CFileReadBytes::CFileReadBytes(const QString& path, bool openNow)
    : m_path(path), m_keepOpen(openNow)
{
    if (openNow) {
        Open();
    }
}

CFileReadBytes::~CFileReadBytes()
{
    // Close leaves a file opened through openNow open, so the flag has to drop first or the file
    // would not be released here.
    m_keepOpen = false;
    Close(kBytesNoError);
}

void CFileReadBytes::Open()
{
    if (m_opened) {
        return;
    }
    // A path that cannot be inspected opens nothing and keeps the initial error word.
    const QFileInfo info(m_path);
    if (!m_path.isEmpty() && info.exists()) {
        std::array<uint8_t, qvplatform::kCompoundFileSignature.size()> head{};
        const int64_t got = qvplatform::ReadFileHead(m_path, head.data(), head.size());
        if (got < 0) {
            m_error = kBytesOpenFailed;
        } else if (qvplatform::HasCompoundFileSignature(head.data(), got)) {
            qvplatform::XCompoundFileProvider* provider = qvplatform::CompoundFileProvider();
            int error = kBytesNoCompoundSupport;
            if (provider) {
                error = kBytesNoError;
                m_storage = provider->Open(m_path, &error);
                // A provider that returns no storage and gives no reason still has to count as a
                // failed open.
                if (!m_storage && error == kBytesNoError) {
                    error = kBytesOpenFailed;
                }
            }
            m_error = error;
        } else {
            const int rc = m_file.Open(m_path, qvplatform::CFileByteStream::Mode::ReadOnly);
            m_error = rc == 0 ? kBytesNoError : kBytesOpenFailed;
        }
    }
    // Set after a failure too, so a bad file is not probed again by each call.
    m_opened = true;
}

bool CFileReadBytes::GetStorage(std::shared_ptr<qvplatform::XCompoundStorage>& storage)
{
    Open();
    storage = m_storage;
    return storage != nullptr;
}

int CFileReadBytes::Read(int size, void* buffer)
{
    Open();
    if (m_error != kBytesNoError || m_storage || !m_file.IsOpen() || size <= 0 || !buffer) {
        return 0;
    }
    const int64_t n = m_file.Read(buffer, size);
    if (n < 0) {
        m_error = kBytesReadFailed;
        return 0;
    }
    // A short read still hands over what it got: asking 10 bytes with 4 left returns 4 and sets
    // the end-of-file word, and the next Read returns 0.
    if (n < size) {
        m_error = kBytesEndOfFile;
    }
    return static_cast<int>(n);
}

int64_t CFileReadBytes::BytesLeft()
{
    Open();
    if (m_error != kBytesNoError || m_storage || !m_file.IsOpen()) {
        return -1;
    }
    const int64_t place = m_file.Position();
    const int64_t size = m_file.Size();
    return place < 0 || size < 0 ? -1 : std::max<int64_t>(size - place, 0);
}

// Does not open the file, so an earlier call must have done so. The offset counts from the current
// place: at place 100, offset 20 copies from byte 120.
int64_t CFileReadBytes::CopyAhead(int64_t offset, void* buffer, int64_t size)
{
    if (m_error != kBytesNoError || m_storage || !m_file.IsOpen() || offset < 0) {
        return -1;
    }
    // Asking the place does not move it: the copies of several threads agree on it.
    const int64_t place = m_file.Position();
    return place < 0 ? -1 : m_file.ReadAt(place + offset, buffer, size);
}

bool CFileReadBytes::Skip(int64_t count)
{
    if (m_error != kBytesNoError || m_storage || !m_file.IsOpen() || count < 0) {
        return false;
    }
    return m_file.Seek(count, qvplatform::SeekOrigin::Current);
}

bool CFileReadBytes::Close(int status)
{
    // Reaching the end is a normal way to finish reading, so it does not fail the close; an
    // earlier real error outranks status.
    if (m_error == kBytesEndOfFile) {
        m_error = kBytesNoError;
    }
    if (m_error == kBytesNoError) {
        m_error = status;
    }
    if (m_opened && !m_keepOpen) {
        m_file.Close();
        m_storage.reset();
        m_opened = false;
    }
    return m_error == kBytesNoError;
}

bool CFileReadBytes::Rewind()
{
    // A file that is not open needs no seek, as the next Open starts at its beginning.
    if (!m_opened) {
        return true;
    }
    if (m_error == kBytesEndOfFile) {
        m_error = kBytesNoError;
    }
    if (m_error == kBytesNoError && m_file.IsOpen() &&
        !m_file.Seek(0, qvplatform::SeekOrigin::Begin)) {
        m_error = kBytesReadFailed;
    }
    return m_error == kBytesNoError;
}

}  // namespace ywx
