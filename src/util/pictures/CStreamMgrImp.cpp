#include "util/pictures/CStreamMgrImp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace ywx {

// The temporary file and the index of the streams in it. Streams that are still being written
// hold it too, so that they can hand their bytes over even after the store is gone.
class CScratchFile {
public:
    struct SExtent {
        int64_t offset = 0;
        int64_t length = 0;
    };

    CScratchFile()
    {
        const QByteArray folder = QFile::encodeName(QDir::tempPath());
#ifdef O_TMPFILE
        m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
#endif
        if (m_fd < 0) {
            QByteArray pattern = folder + "/~qvstreams-XXXXXX";
            m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (m_fd >= 0) {
                ::fchmod(m_fd, S_IRUSR | S_IWUSR);
                ::unlink(pattern.constData());
            }
        }
    }
    ~CScratchFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CScratchFile(const CScratchFile&) = delete;
    CScratchFile& operator=(const CScratchFile&) = delete;

    bool IsOpen() const
    {
        return m_fd >= 0;
    }

    bool Reserve(const QString& name)
    {
        std::lock_guard lock(m_lock);
        if (m_streams.count(name) != 0 || m_writing.count(name) != 0) {
            return false;
        }
        m_writing.insert({name, true});
        return true;
    }

    // Appends the bytes and indexes them under the name.
    void Commit(const QString& name, const QByteArray& bytes)
    {
        std::lock_guard lock(m_lock);
        if (m_writing.erase(name) == 0) {
            return;  // destroyed while it was written
        }
        SExtent extent{m_end, bytes.size()};
        int64_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(m_fd, bytes.constData() + done,
                                       static_cast<size_t>(bytes.size() - done), m_end + done);
            if (n <= 0) {
                return;  // the stream is lost; opening it finds nothing
            }
            done += n;
        }
        m_end += bytes.size();
        m_streams[name] = extent;
    }

    bool Find(const QString& name, SExtent& extent)
    {
        std::lock_guard lock(m_lock);
        const auto it = m_streams.find(name);
        if (it == m_streams.end()) {
            return false;
        }
        extent = it->second;
        return true;
    }

    bool Remove(const QString& name)
    {
        std::lock_guard lock(m_lock);
        return m_streams.erase(name) != 0 || m_writing.erase(name) != 0;
    }

    int64_t ReadAt(int64_t offset, void* buffer, int64_t size)
    {
        const ssize_t n = ::pread(m_fd, buffer, static_cast<size_t>(size), offset);
        return n < 0 ? -1 : n;
    }

private:
    int m_fd = -1;
    int64_t m_end = 0;
    std::mutex m_lock;
    std::map<QString, SExtent> m_streams;
    std::map<QString, bool> m_writing;
};

namespace {

// A stream being written: its bytes stay in memory and go to the file when it is released.
class CWriteStream final : public qvplatform::ByteStream {
public:
    CWriteStream(std::shared_ptr<CScratchFile> file, QString name)
        : m_file(std::move(file)), m_name(std::move(name))
    {
    }
    ~CWriteStream() override { m_file->Commit(m_name, m_bytes); }

    bool Seek(int64_t offset, qvplatform::SeekOrigin origin, int64_t* newPosition) override
    {
        int64_t target = 0;
        if (!qvplatform::SeekTarget(offset, origin, m_pos, static_cast<int64_t>(m_bytes.size()),
                                    target)) {
            return false;
        }
        m_pos = target;
        if (newPosition != nullptr) {
            *newPosition = m_pos;
        }
        return true;
    }
    int64_t Read(void* buffer, int64_t size) override
    {
        if (size < 0) {
            return -1;
        }
        const int64_t n = std::clamp<int64_t>(m_bytes.size() - m_pos, 0, size);
        std::memcpy(buffer, m_bytes.constData() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    int64_t Write(const void* data, int64_t size) override
    {
        if (size < 0 || m_pos + size > kMaxStreamBytes) {
            return -1;
        }
        if (m_pos + size > m_bytes.size()) {
            m_bytes.resize(m_pos + size);
        }
        std::memcpy(m_bytes.data() + m_pos, data, static_cast<size_t>(size));
        m_pos += size;
        return size;
    }
    bool SetSize(int64_t size) override
    {
        if (size < 0 || size > kMaxStreamBytes) {
            return false;
        }
        const qsizetype old = m_bytes.size();
        m_bytes.resize(size);
        if (size > old) {
            std::memset(m_bytes.data() + old, 0, static_cast<size_t>(size - old));
        }
        return true;
    }

private:
    // One picture's bytes are bounded; a stream that grows past this is refused.
    static constexpr int64_t kMaxStreamBytes = 1LL << 30;

    std::shared_ptr<CScratchFile> m_file;
    QString m_name;
    QByteArray m_bytes;
    int64_t m_pos = 0;
};

// A stored stream, read-only.
class CReadStream final : public qvplatform::ByteStream {
public:
    CReadStream(std::shared_ptr<CScratchFile> file, CScratchFile::SExtent extent)
        : m_file(std::move(file)), m_extent(extent)
    {
    }

    bool Seek(int64_t offset, qvplatform::SeekOrigin origin, int64_t* newPosition) override
    {
        int64_t target = 0;
        if (!qvplatform::SeekTarget(offset, origin, m_pos, static_cast<int64_t>(m_extent.length),
                                    target)) {
            return false;
        }
        m_pos = target;
        if (newPosition != nullptr) {
            *newPosition = m_pos;
        }
        return true;
    }
    int64_t Read(void* buffer, int64_t size) override
    {
        if (size < 0) {
            return -1;
        }
        const int64_t n = std::clamp<int64_t>(m_extent.length - m_pos, 0, size);
        if (n == 0) {
            return 0;
        }
        const int64_t got = m_file->ReadAt(m_extent.offset + m_pos, buffer, n);
        if (got > 0) {
            m_pos += got;
        }
        return got;
    }
    int64_t Write(const void*, int64_t) override { return -1; }
    bool SetSize(int64_t) override { return false; }

private:
    std::shared_ptr<CScratchFile> m_file;
    CScratchFile::SExtent m_extent;
    int64_t m_pos = 0;
};

}  // namespace

CStreamMgrImp::CStreamMgrImp() : m_file(std::make_shared<CScratchFile>())
{
    if (!m_file->IsOpen()) {
        m_file.reset();
    }
}

CStreamMgrImp::~CStreamMgrImp() = default;

QString CStreamMgrImp::StreamName(int32_t number, bool kind)
{
    const uint64_t value = (static_cast<uint64_t>(kind ? 1 : 0) << 32) |
                           static_cast<uint64_t>(static_cast<uint32_t>(number));
    return QString::number(value, 16);
}

bool CStreamMgrImp::IsOpen() const
{
    return m_file != nullptr;
}

std::unique_ptr<qvplatform::ByteStream> CStreamMgrImp::CreateStream(int32_t* number, bool kind)
{
    if (number != nullptr) {
        *number = 0;
    }
    if (!m_file) {
        return nullptr;
    }
    const int32_t next = ++m_counter;
    const QString name = StreamName(next, kind);
    if (!m_file->Reserve(name)) {
        return nullptr;
    }
    if (number != nullptr) {
        *number = next;
    }
    return std::make_unique<CWriteStream>(m_file, name);
}

std::unique_ptr<qvplatform::ByteStream> CStreamMgrImp::OpenStream(int32_t number)
{
    if (!m_file) {
        return nullptr;
    }
    CScratchFile::SExtent extent;
    if (m_file->Find(StreamName(number, false), extent) ||
        m_file->Find(StreamName(number, true), extent)) {
        return std::make_unique<CReadStream>(m_file, extent);
    }
    return nullptr;
}

int32_t CStreamMgrImp::DestroyStream(int32_t number, bool tryBoth)
{
    if (!m_file) {
        return kStreamNoStore;
    }
    if (m_file->Remove(StreamName(number, false))) {
        return kStreamOk;
    }
    if (tryBoth) {
        return m_file->Remove(StreamName(number, true)) ? kStreamOk : kStreamNotFound;
    }
    return kStreamNotFound;
}

void CStreamMgrImp::DestroyStore()
{
    delete this;
}

}  // namespace ywx
