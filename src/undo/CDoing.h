#pragma once

#include <QString>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "undo/BufObjEnumer.h"
#include "undo/CUndoBuf.h"
#include "undo/IQvStream.h"
#include "undo/XChDoing.h"

namespace ywx {

class CDataUnknown;

// Key of a changed member: property id, object and record kind.
struct CPduAidData {
    int32_t propertyId = 0;
    CDataUnknown* object = nullptr;
    uint32_t recordKind = 0;

    auto operator<=>(const CPduAidData&) const = default;
};

// The recorded values of one member; a reference record's value is its 4-byte record handle.
struct SMemberChanges {
    std::shared_ptr<CUndoBuf> newValue;
    std::shared_ptr<CUndoBuf> oldValue;
};

using MemberChangeMap = std::map<CPduAidData, SMemberChanges>;

// One recorded step: the change records of one edit in a byte buffer, played backwards (undo),
// forwards (redo) or released. While it records, the records go into a pooled change stream;
// DetachStream moves them into the doing's own buffer. Records name objects by record handle
// (each mention holds a reference) and callbacks by their registered index. The owner destroys
// the doing; counting does nothing.
class CDoing final : public XChDoing, public CAutoObj {
public:
    enum EReplay : int32_t {
        kReplayRelease = 0,
        kReplayUndo = 1,
        kReplayRedo = 2,
    };
    // Where the bytes handed to ConvertBuffer come from. Stored bytes never bring callbacks.
    enum EBufferSource : int32_t {
        kBufferInMemory = 0,
        kBufferStored = 1,
    };

    // Rewrites the object references of a buffer into another form (the stored form of steps
    // and back).
    class IBufObjConverter {
    public:
        // Side 0: the size of a reference in the source buffer; side 1: in the target; other
        // sides -1.
        virtual int32_t GetReferenceSize(int32_t side) = 0;
        virtual bool ConvertReference(const uint8_t* source, uint8_t* target) = 0;
        virtual void Write(const uint8_t* bytes, size_t length) = 0;

    protected:
        ~IBufObjConverter() = default;
    };

    CDoing(const QString& name, const QString& secondName);
    // A closed step made from the bytes of another step held in memory.
    CDoing(const uint8_t* bytes, int32_t length);
    ~CDoing() override;
    CDoing(const CDoing&) = delete;
    CDoing& operator=(const CDoing&) = delete;

    // XChDoing
    const QString& GetName() override { return m_name; }
    const QString& GetSecondName() override { return m_secondName; }
    void EnumerateChanges(XChangeVisitor& visitor) override;

    void SetName(const QString& name) { m_name = name; }
    void SetSecondName(const QString& name) { m_secondName = name; }

    // Writers: each appends one whole record or nothing and answers whether it wrote. They
    // need an open stream and an object.
    bool WritePropertyRecord(uint32_t sides, CDataUnknown* object, int32_t propertyId,
                             const void* oldValue, int32_t oldCount, const void* newValue,
                             int32_t newCount);
    bool WriteReferenceRecord(uint32_t sides, CDataUnknown* object, int32_t propertyId,
                              CDataUnknown* oldObject, CDataUnknown* newObject);
    // Codes -36 (added) and -20 (removed) take no second object; -52 takes one and a flag.
    bool WriteStructureRecord(CDataUnknown* object, int32_t code, CDataUnknown* second,
                              int32_t flag);
    bool WriteCallbackRecord(CDataUnknown* object, int32_t argument, int32_t callbackIndex,
                             int64_t data);

    // Remembers the first value of a two-coordinate property within this step.
    void AddStartValue(CDataUnknown* object, int32_t propertyId, double first, double second,
                       int32_t value);

    // Ends recording; true when the step holds at least one byte.
    bool DetachStream();
    void Replay(int32_t direction);

    bool IsRecording() const { return static_cast<bool>(m_stream); }
    const uint8_t* GetBuffer() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    int32_t GetBufferLength() const { return static_cast<int32_t>(m_bytes.size()); }

    // Copies the bytes of a step held in memory into a doing that holds none; every object
    // the records name gains one reference per mention. False for empty or damaged bytes,
    // for records that name a dead handle and for callbacks that are not registered; a null
    // handle (an object that was not found) is kept and never replayed.
    static bool InitFromBuffer(CDoing& doing, const uint8_t* bytes, int32_t length);
    // The values of the members the step changed, for the requested sides; where several
    // records touch a member, the earliest record's values are kept.
    static bool GetChangedValues(CDoing& doing, MemberChangeMap& map, uint32_t sides);
    // Rewrites a buffer through the converter, from its last record to its first (so the
    // output is in reverse order). False for empty or damaged bytes, for a reference that
    // does not convert, and for a callback record in stored bytes.
    static bool ConvertBuffer(IBufObjConverter& converter, const uint8_t* bytes, int32_t length,
                              EBufferSource source);
    // Hands the records to the visitor from last to first; false for a null or damaged
    // buffer.
    static bool WalkRecordsBackward(const uint8_t* bytes, int32_t length,
                                    Utils::IEachDoingItem& visitor);

private:
    struct SStartValue {
        int32_t propertyId = 0;
        XVariant value;
    };
    struct SStartValues {
        XPtr<CDataUnknown> object;
        std::vector<SStartValue> values;
    };

    bool WriteRecord(const std::vector<uint8_t>& record);
    void UndoRecords();
    void RedoRecords();
    void ReleaseRecords();

    std::map<CDataUnknown*, SStartValues> m_startValues;
    QString m_name;
    QString m_secondName;
    XPtr<nmStream::IQvStream> m_stream;
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_scratch;  // a record being built, kept to save allocations
};

}  // namespace ywx
