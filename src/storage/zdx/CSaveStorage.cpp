/*
 * Writes a project as object-stream records, or hands the same calls on to another storage. The
 * constructor runs the marking pass; WriteAll then starts the walk at the overseer's root, and the
 * marker calls back BeginObject, PutProperty and EndObject. In direct mode these pack their values
 * into the small m_record buffer, which Flush and Emit pass to the writer. The first error stays
 * in m_error, and after a failed write nothing more goes out.
 */
#include "storage/zdx/CSaveStorage.h"

#include <cstring>
#include <vector>

#include "core/TypeCodes.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/zdx/CWriter.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace ZD5 {

namespace {

constexpr int32_t kPropProjectFormat = 36;
constexpr int32_t kPropProjectVersionText = 99;
constexpr int32_t kEndMark = -1;
constexpr char16_t kFirstWideUnit = 0x100;

}  // namespace

// A null writer is accepted: the marker then works with the newest version, and the first Emit
// that has data fails.
CSaveStorage::CSaveStorage(CWriter* writer, ywx::IMarkedOverseer* overseer,
                           const ywx::CChartFileInfo& info)
    : m_overseer(overseer),
      m_formatId(info.kind),
      m_versionText(info.producerName),
      m_writer(writer)
{
    m_marker =
        std::make_unique<ywx::CMarker>(this, writer ? writer->GetTargetVersion() : kVersionNewest);
    if (m_overseer) {
        m_overseer->FillSaveInfo(*m_marker);
    }
    MarkAll();
}

// Nothing is packed in this mode, so m_error can only come from the marking pass.
CSaveStorage::CSaveStorage(ywx::XStorage* target, ywx::IMarkedOverseer* overseer)
    : m_overseer(overseer), m_target(target)
{
    m_marker = std::make_unique<ywx::CMarker>(this, kVersionNewest);
    if (m_overseer) {
        m_overseer->FillSaveInfo(*m_marker);
    }
    MarkAll();
}

CSaveStorage::~CSaveStorage()
{
    // The mark bit is the objects' attached bit: once the walk is done they read as attached
    // again.
    m_marker->RestoreMarks();
}

void CSaveStorage::MarkAll()
{
    m_error = ywx::MarkRoots(*this, m_overseer);
}

void CSaveStorage::MarkObject(ywx::CDataUnknown* object)
{
    if (m_error == 0) {
        m_marker->MarkIfUnmarked(object);
    }
}

// Nothing is walked when marking failed. The last Flush is needed because EndObject may leave up
// to half a buffer waiting; in forwarding mode the buffer is empty and it does nothing.
bool CSaveStorage::WriteAll(int32_t* error)
{
    if (m_error == 0 && m_overseer) {
        m_marker->MarkOwned(m_overseer->GetRoot());
        Flush();
    }
    if (error) {
        *error = m_error;
    }
    return m_error == 0;
}

void CSaveStorage::Emit(const void* bytes, size_t count)
{
    if (count == 0) {
        return;
    }
    if (m_writeFailed || !m_writer || !m_writer->WriteBytes(bytes, count)) {
        if (!m_writeFailed && m_error == 0) {
            m_error = ywx::kFileWriteFailed;
        }
        m_writeFailed = true;
    }
}

// The size is reset even when the write failed, so that PackInt finds room again.
void CSaveStorage::Flush()
{
    Emit(m_record, m_recordSize);
    m_recordSize = 0;
}

// Room for the longest form is made first, as the encoder writes straight into the record.
bool CSaveStorage::PackInt(int32_t value)
{
    if (m_recordSize + kPackedMaxSize > sizeof(m_record)) {
        Flush();
    }
    const size_t size = EncodePackedInt(value, m_record + m_recordSize);
    if (size == 0) {
        // No packed form: the save is refused rather than written as something else.
        if (m_error == 0) {
            m_error = ywx::kFileWriteFailed;
        }
        m_writeFailed = true;
        return false;
    }
    m_recordSize += size;
    return true;
}

// Answers the state from before this call. When the marking pass enters the project the answer is
// still true, and objects begun inside it get false until EndObject for the project turns
// m_enabled on again.
bool CSaveStorage::BeginObject(int32_t typeCode, int32_t id, bool real)
{
    const bool answer = m_enabled;
    if (real) {
        if (m_target) {
            m_target->BeginObject(typeCode, id, real);
        } else {
            PackInt(typeCode);
            PackInt(id);
        }
        m_inObject = true;
    } else if (typeCode == ywx::kTypeProject) {
        // The project's own children are marked from the overseer's lists, not from the project.
        m_enabled = false;
    }
    return answer;
}

void CSaveStorage::PutProperty(int32_t propertyId, const void* value, int32_t count)
{
    if (m_target) {
        m_target->PutProperty(propertyId, value, count);
    } else {
        ywx::CDataUnknown* current = m_marker->GetCurrent();
        if (current && current->GetTypeCode() == ywx::kTypeProject) {
            // The project carries the format and the version of this save, not its own.
            if (propertyId == kPropProjectVersionText) {
                value = m_versionText.utf16();
                count = static_cast<int32_t>(m_versionText.size());
            } else if (propertyId == kPropProjectFormat) {
                value = &m_formatId;
            }
        }
        WriteProperty(propertyId, value, count);
    }
    if (propertyId == kEndOfProperties) {
        m_inObject = false;
    }
}

void CSaveStorage::EndObject(int32_t typeCode, int32_t id, bool real)
{
    if (real) {
        if (m_target) {
            m_target->EndObject(typeCode, id, real);
        } else {
            PackInt(kEndMark);
            PackInt(kEndMark);
            // Small objects share a write: of the 64 bytes, 20 pending ones wait for the next
            // object, while 40 go out now.
            if (m_recordSize > sizeof(m_record) / 2) {
                Flush();
            }
        }
    } else if (typeCode == ywx::kTypeProject) {
        m_enabled = true;
    }
}

void CSaveStorage::WriteProperty(int32_t propertyId, const void* value, int32_t count)
{
    int32_t kind = propertyId & kKindMask;
    if (count < 0) {
        count = 0;
    }
    std::vector<uint8_t>& narrow = m_narrow;
    if (kind == kKindText && count > 0 && value) {
        // Texts of units below 256 travel as one byte per unit.
        const auto* units = static_cast<const char16_t*>(value);
        narrow.resize(static_cast<size_t>(count));
        // One unit too large, such as 20AC, ends the loop, and the text keeps its wide form.
        bool fits = true;
        for (int32_t i = 0; i < count && fits; ++i) {
            char16_t unit = 0;
            std::memcpy(&unit, units + i, sizeof(unit));
            fits = unit < kFirstWideUnit;
            narrow[static_cast<size_t>(i)] = static_cast<uint8_t>(unit);
        }
        if (fits) {
            kind = kKindNarrowText;
            propertyId = (propertyId & ~kKindMask) | kKindNarrowText;
            value = narrow.data();
        }
    }
    // The end of the properties is an id with no value behind it. CReader::ReadRecords adds the
    // bias back.
    if (!PackInt(propertyId - kPropertyIdBias) || propertyId == kEndOfProperties) {
        return;
    }
    if (kind == kKindPackedInt) {
        int32_t packed = 0;
        if (value) {
            std::memcpy(&packed, value, sizeof(packed));
        }
        PackInt(packed);
        return;
    }
    if (kind >= kKindFirstEmpty) {
        return;
    }
    const size_t element = kind == kKindNarrowText ? 1 : size_t{1} << ElementShift(kind);
    if (kind != kKindNarrowText && !IsArrayKind(kind)) {
        // A null value is written as zeros, since the reader expects the full width for this kind.
        uint8_t single[sizeof(uint64_t)] = {};
        if (value) {
            std::memcpy(single, value, element);
        }
        if (m_recordSize + element > sizeof(m_record)) {
            Flush();
        }
        std::memcpy(m_record + m_recordSize, single, element);
        m_recordSize += element;
        return;
    }
    // Computed in 64 bits: 300000000 elements of 8 bytes make 2400000000, more than an int32_t
    // holds.
    const int64_t length = value ? static_cast<int64_t>(count) * static_cast<int64_t>(element) : 0;
    if (length > static_cast<int64_t>(kPackedMax) + kLengthBias) {
        // This number has no packed form, so PackInt refuses it and records the error for the
        // value that is too long.
        PackInt(kPackedMax + 1);
        return;
    }
    if (!PackInt(static_cast<int32_t>(length) - kLengthBias)) {
        return;
    }
    if (length == 0) {
        return;
    }
    // With 10 bytes pending, a value of 50 is appended and makes 60. One of 60 would make 70, so
    // the record is flushed first, which keeps the order, and the value goes out directly.
    if (m_recordSize + static_cast<size_t>(length) <= sizeof(m_record)) {
        std::memcpy(m_record + m_recordSize, value, static_cast<size_t>(length));
        m_recordSize += static_cast<size_t>(length);
        return;
    }
    Flush();
    Emit(value, static_cast<size_t>(length));
}

}  // namespace ZD5
