/*
 * Takes the output of a save as a plain file or as a compound storage and makes it final only in
 * Close. Whichever of Write and GetStorage comes first fixes the form through the shared opened
 * flag. The first error after that is kept and decides between commit and discard.
 */
#include "storage/FileSaveBytes.h"

#include "platform/io/CompoundStorage.h"

namespace ywx {

CFileSaveBytes::CFileSaveBytes(const QString& path) : m_path(path) {}

CFileSaveBytes::~CFileSaveBytes()
{
    // A sink dropped without Close belongs to a save that did not finish: the target is kept.
    m_file.Discard();
}

bool CFileSaveBytes::GetStorage(std::shared_ptr<qvplatform::XCompoundStorage>& storage)
{
    if (!m_opened) {
        qvplatform::XCompoundFileProvider* provider = qvplatform::CompoundFileProvider();
        int error = kBytesNoCompoundSupport;
        if (provider) {
            error = kBytesNoError;
            m_storage = provider->Create(m_path, &error);
            if (!m_storage && error == kBytesNoError) {
                error = kBytesCreateFailed;
            }
        }
        m_error = error;
        m_opened = true;
    }
    // Null after a plain Write came first, so the caller gets false and the plain file goes on
    // undisturbed.
    storage = m_storage;
    return storage != nullptr;
}

bool CFileSaveBytes::Write(int size, const void* data)
{
    if (!m_opened) {
        m_storage.reset();
        m_opened = true;
        m_error = m_file.Begin(m_path) == 0 ? kBytesNoError : kBytesCreateFailed;
    }
    if (m_error != kBytesNoError || m_storage) {
        return false;
    }
    // A size of zero passes and writes nothing, but as the first call it has already begun the
    // file, so an empty file can be committed.
    if (size < 0 || (size > 0 && !data)) {
        m_error = kBytesShortWrite;
        return false;
    }
    if (size > 0 && !m_file.Write(data, size)) {
        m_error = kBytesShortWrite;
    }
    return m_error == kBytesNoError;
}

bool CFileSaveBytes::Close(int status)
{
    // The caller's status counts only if nothing failed before; a non-zero one keeps both forms
    // from being committed. A sink that was never written to still holds kBytesNotOpened and
    // answers false.
    if (m_error == kBytesNoError) {
        m_error = status;
    }
    if (m_opened) {
        if (m_file.IsOpen()) {
            if (m_error == kBytesNoError) {
                if (m_file.Commit() != 0) {
                    m_error = kBytesFlushFailed;
                }
            } else {
                m_file.Discard();
            }
        }
        if (m_storage) {
            if (m_error == kBytesNoError) {
                m_error = m_storage->Commit();
            }
            m_storage.reset();
        }
        m_opened = false;
    }
    return m_error == kBytesNoError;
}

}  // namespace ywx
