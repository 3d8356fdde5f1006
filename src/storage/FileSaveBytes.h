#pragma once

#include <QString>

#include <memory>

#include "platform/io/SafeFileWriter.h"
#include "storage/FileBytesError.h"
#include "storage/XSaveBytes.h"

namespace ywx {

// A file as a byte sink. The first call decides its form: Write makes a plain file, GetStorage a
// compound file. Bytes go to a temporary file beside the target, which replaces the target only
// when Close finds every write and the flush successful; otherwise the target stays untouched.
class CFileSaveBytes final : public XSaveBytes {
public:
    explicit CFileSaveBytes(const QString& path);
    ~CFileSaveBytes() override;
    CFileSaveBytes(const CFileSaveBytes&) = delete;
    CFileSaveBytes& operator=(const CFileSaveBytes&) = delete;

    bool GetStorage(std::shared_ptr<qvplatform::XCompoundStorage>& storage) override;
    bool Write(int size, const void* data) override;
    bool Close(int status) override;

    int ErrorWord() const { return m_error; }

private:
    QString m_path;
    std::shared_ptr<qvplatform::XCompoundStorage> m_storage;
    qvplatform::CSafeFileWriter m_file;
    bool m_opened = false;
    int m_error = kBytesNotOpened;
};

}  // namespace ywx
