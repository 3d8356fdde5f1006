#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "storage/copy/CMarker.h"
#include "storage/copy/XStorage.h"

namespace ywx {
struct CChartFileInfo;
}

namespace ZD5 {

class CWriter;

// Turns the walk of a project into object-stream records (direct mode, through a writer), or
// hands the walk's calls to another storage (forwarding mode). Construction runs the marking
// pass; WriteAll the writing pass. The marks are taken back when the storage goes.
class CSaveStorage final : public ywx::XStorage, public ywx::CAutoObj, public IMarkController {
public:
    // Direct mode: records go to the writer, which gives the version the objects write.
    CSaveStorage(CWriter* writer, ywx::IMarkedOverseer* overseer, const ywx::CChartFileInfo& info);
    // Forwarding mode: every call goes to the target storage, which is kept while this lives.
    CSaveStorage(ywx::XStorage* target, ywx::IMarkedOverseer* overseer);
    ~CSaveStorage() override;
    CSaveStorage(const CSaveStorage&) = delete;
    CSaveStorage& operator=(const CSaveStorage&) = delete;

    // Writes the walk from the overseer's root; false, with the error, when marking or a write
    // failed.
    bool WriteAll(int32_t* error = nullptr);
    int32_t GetError() const { return m_error; }

    // IMarkController
    void MarkObject(ywx::CDataUnknown* object) override;

    // XStorage
    bool BeginObject(int32_t typeCode, int32_t id, bool real) override;
    void PutProperty(int32_t propertyId, const void* value, int32_t count) override;
    void EndObject(int32_t typeCode, int32_t id, bool real) override;

private:
    void MarkAll();
    void WriteProperty(int32_t propertyId, const void* value, int32_t count);
    // Appends a packed integer to the record being built; false (error 105) for a value that
    // has no packed form.
    bool PackInt(int32_t value);
    void Emit(const void* bytes, size_t count);
    void Flush();

    int32_t m_error = 0;
    std::unique_ptr<ywx::CMarker> m_marker;
    ywx::IMarkedOverseer* m_overseer;
    bool m_enabled = true;
    bool m_inObject = false;
    int32_t m_formatId = -1;
    QString m_versionText;
    CWriter* m_writer = nullptr;
    bool m_writeFailed = false;
    ywx::XPtr<ywx::XStorage> m_target;
    // A record is gathered here and written in one piece.
    uint8_t m_record[64];
    size_t m_recordSize = 0;
    std::vector<uint8_t> m_narrow;
};

}  // namespace ZD5
