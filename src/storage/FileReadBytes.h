#pragma once

#include <QString>

#include <memory>

#include "platform/io/FileByteStream.h"
#include "storage/FileBytesError.h"
#include "storage/XReadBytes.h"

namespace ywx {

// A file as a byte source: a plain file gives its bytes, a compound file gives its storage and
// no plain bytes. The file is only ever opened for reading.
class CFileReadBytes final : public XReadBytes {
public:
    CFileReadBytes(const QString& path, bool openNow);
    ~CFileReadBytes() override;
    CFileReadBytes(const CFileReadBytes&) = delete;
    CFileReadBytes& operator=(const CFileReadBytes&) = delete;

    bool GetStorage(std::shared_ptr<qvplatform::XCompoundStorage>& storage) override;
    int Read(int size, void* buffer) override;
    bool Close(int status) override;
    bool Rewind() override;
    int64_t BytesLeft() override;
    int64_t CopyAhead(int64_t offset, void* buffer, int64_t size) override;
    bool Skip(int64_t count) override;

    int ErrorWord() const { return m_error; }
    const QString& Path() const { return m_path; }

private:
    void Open();

    QString m_path;
    std::shared_ptr<qvplatform::XCompoundStorage> m_storage;
    qvplatform::CFileByteStream m_file;
    bool m_opened = false;
    bool m_keepOpen = false;
    int m_error = kBytesNotOpened;
};

}  // namespace ywx
