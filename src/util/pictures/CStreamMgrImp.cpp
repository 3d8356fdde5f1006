#include "util/pictures/CStreamMgrImp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace ywx {

// The temporary file and the index of the streams in it. Streams that are still being written
// hold it too, so that they can hand their bytes over even after the store is gone.
//
// A chart read from a file stores tens of megabytes of pictures while it is built: their bytes
// go to the file on a thread of its own, a batch at a time, so that the reading thread does not
// wait for the file. A stream is indexed as soon as its writer is released; until its bytes are
// in the file it is read from the bytes waiting to go there (less than a batch may wait for
// good).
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
        {
            // Bytes still waiting are of no use once the file goes.
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_writer.joinable()) {
            m_writer.join();
        }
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

    // Indexes the bytes under the name and hands them to the writing thread; written here when
    // no thread can be had or too many bytes are waiting already.
    void Commit(const QString& name, const QByteArray& bytes)
    {
        std::unique_lock lock(m_lock);
        if (m_writing.erase(name) == 0) {
            return;  // destroyed while it was written
        }
        const SExtent extent{m_end, bytes.size()};
        m_end += bytes.size();
        m_streams[name] = extent;
        if (bytes.isEmpty()) {
            return;
        }
        if (m_waitingBytes + bytes.size() <= kMostWaitingBytes && StartWriterLocked()) {
            m_waiting.emplace(extent.offset, SWaiting{bytes, name});
            m_waitingBytes += bytes.size();
            // Waking the writer costs the releasing thread about as much as a small write:
            // it is woken for a batch of bytes, and writes all there are once awake. Bytes
            // short of a batch stay readable in memory.
            const bool wake = m_writerIdle && m_waitingBytes >= kWakeBytes;
            lock.unlock();
            if (wake) {
                m_wake.notify_one();
            }
            return;
        }
        if (!WriteAt(extent.offset, bytes)) {
            m_streams.erase(name);  // the stream is lost; opening it finds nothing
        }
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

    // Reads within one stream's extent.
    int64_t ReadAt(int64_t offset, void* buffer, int64_t size)
    {
        {
            std::lock_guard lock(m_lock);
            auto it = m_waiting.upper_bound(offset);
            if (it != m_waiting.begin()) {
                --it;
                const int64_t end = it->first + it->second.bytes.size();
                if (offset < end) {
                    const int64_t n = std::min(size, end - offset);
                    std::memcpy(buffer, it->second.bytes.constData() + (offset - it->first),
                                static_cast<size_t>(n));
                    return n;
                }
            }
        }
        const ssize_t n = ::pread(m_fd, buffer, static_cast<size_t>(size), offset);
        return n < 0 ? -1 : n;
    }

private:
    // Bytes waiting for the writing thread at most: past that a stream is written by the thread
    // that releases it, so that a slow disk does not hold every picture of a file in memory.
    static constexpr qsizetype kMostWaitingBytes = qsizetype(64) << 20;
    // Bytes waiting before the writer is woken.
    static constexpr qsizetype kWakeBytes = qsizetype(512) << 10;

    struct SWaiting {
        QByteArray bytes;
        QString name;
    };

    bool WriteAt(int64_t offset, const QByteArray& bytes)
    {
        int64_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(m_fd, bytes.constData() + done,
                                       static_cast<size_t>(bytes.size() - done), offset + done);
            if (n <= 0) {
                return false;
            }
            done += n;
        }
        return true;
    }

    bool StartWriterLocked()
    {
        if (m_writer.joinable()) {
            return true;
        }
        try {
            m_writer = std::thread([this] { Write(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // The writing thread: each waiting stream in turn, kept where readers find it until its
    // bytes are in the file.
    void Write()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_writerIdle = true;
            m_wake.wait(lock, [this] { return m_stop || m_waitingBytes >= kWakeBytes; });
            m_writerIdle = false;
            while (!m_stop && !m_waiting.empty()) {
                // Only this thread takes streams off the map: the first stays where it is.
                const auto first = m_waiting.begin();
                const int64_t offset = first->first;
                const SWaiting next = first->second;
                lock.unlock();
                const bool written = WriteAt(offset, next.bytes);
                lock.lock();
                m_waiting.erase(offset);
                m_waitingBytes -= next.bytes.size();
                if (!written) {
                    // The stream is lost, unless its name was given to another meanwhile.
                    const auto it = m_streams.find(next.name);
                    if (it != m_streams.end() && it->second.offset == offset) {
                        m_streams.erase(it);
                    }
                }
            }
            if (m_stop) {
                return;
            }
        }
    }

    int m_fd = -1;
    int64_t m_end = 0;
    std::mutex m_lock;
    std::map<QString, SExtent> m_streams;
    std::map<QString, bool> m_writing;
    // By offset in the file.
    std::map<int64_t, SWaiting> m_waiting;
    qsizetype m_waitingBytes = 0;
    std::condition_variable m_wake;
    bool m_writerIdle = false;
    bool m_stop = false;
    std::thread m_writer;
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
