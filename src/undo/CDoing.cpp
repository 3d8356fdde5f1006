/*
 * Records the changes of one step as variable-length records and plays them back in either
 * direction. The Write functions append to a stream; DetachStream moves its bytes into m_bytes,
 * the only place where replay, release and enumeration look, so it has to run before them. Records
 * name objects by handles from CRecordHandles and own the references they took, which
 * ReleaseRecords gives back. Each record ends in its length, so the buffer is read from its end:
 * undo uses that order, redo reverses it. Start values lie beside the buffer and are set on undo
 * alone, ahead of the records.
 */
#include "undo/CDoing.h"

#include <algorithm>

#include "core/CDataFactory.h"
#include "core/StructureValues.h"
#include "undo/CQvStreamManager.h"
#include "undo/CRecordHandles.h"
#include "undo/ChangeCallbacks.h"
#include "undo/ChangeRecordFormat.h"

namespace ywx {

namespace {

// The longest record: steps keep their length in a signed 32-bit word.
constexpr size_t kMaxRecordLength = nmStream::CQvStream::kMaxSize;
// Bytes of a record's fixed words: code, object, the word at offset 8 and the length.
constexpr size_t kRecordFrameSize = 4 * kRecordWordSize;
// The extra argument with which a start value (an XVariant) is set back on undo.
constexpr int32_t kStartValueExtra = 2;

CRecordHandles& Handles()
{
    return CRecordHandles::Instance();
}

// An absent reference gives null, just like a handle with no object behind it; a caller that must
// tell them apart tests the reference itself.
CDataUnknown* ObjectAt(const uint8_t* reference)
{
    return reference ? Handles().Resolve(ReadRecordWord(reference)) : nullptr;
}

uint32_t HandleAt(const uint8_t* reference)
{
    return reference ? ReadRecordWord(reference) : CRecordHandles::kNullHandle;
}

// Sets a property to a value that lies unaligned inside a buffer: the value is copied into
// aligned memory first, followed by zeros, so that a setter that reads a text up to its end
// finds one.
void SetRecordedValue(CDataUnknown* object, int32_t propertyId, const SRecordValue& value)
{
    // An element size of 0 marks a property that is set without a value.
    if (ValueElementSize(propertyId) == 0) {
        object->SetProperty(propertyId, nullptr, 0);
        return;
    }
    // The extra word guarantees at least one zero byte behind the value: 12 bytes take two words
    // and leave 4 zeros, 16 bytes take three and leave 8.
    std::vector<uint64_t> aligned(value.size / sizeof(uint64_t) + 1, 0);
    if (value.size > 0) {
        std::memcpy(aligned.data(), value.bytes, value.size);
    }
    object->SetProperty(propertyId, aligned.data(), value.count);
}

void AppendBytes(std::vector<uint8_t>& out, const void* bytes, size_t size)
{
    const auto* from = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), from, from + size);
}

// Replays one reference record; undo sets the old side, redo the new one.
void ReplayReference(const SRecordView& record, CDataUnknown* object, bool undo)
{
    CDataUnknown* oldObject = ObjectAt(record.oldReference);
    CDataUnknown* newObject = ObjectAt(record.newReference);
    CDataUnknown* target = undo ? oldObject : newObject;
    CDataUnknown* other = undo ? newObject : oldObject;
    const int32_t id = record.word8;
    if (id == kStructureLinkObject) {
        // When the link is being cleared, the target is null and the type code comes from the
        // other side, so the setter still learns which kind of object is meant.
        CDataUnknown* typed = target ? target : other;
        object->SetProperty(id, target, typed ? typed->GetTypeCode() : kTypeNone);
    } else if (id == kStructureAfter || id == kStructureBefore) {
        CDataUnknown* owner = object->GetOwner();
        if (!owner) {
            return;
        }
        // The owner does the placing, so the object travels with its neighbour in a pair. Undo
        // passes kStructureAfter even for a kStructureBefore record; the old reference is
        // therefore read in the after sense for both, and only redo uses the recorded id.
        SObjectPair pair{object, target};
        owner->SetProperty(undo ? static_cast<int32_t>(kStructureAfter) : id, &pair,
                           object->GetTypeCode());
    } else if (id == kStructureOwner) {
        object->SetProperty(id, target, 0);
    } else if (undo ? record.oldReference != nullptr : record.newReference != nullptr) {
        // Other properties take the target's id, not a pointer. A recorded null sets -1, while a
        // side that the record lacks leaves the property alone.
        const int32_t targetId = target ? target->GetId() : -1;
        object->SetProperty(id, &targetId, 0);
    }
}

void ReplayStructure(const SRecordView& record, CDataUnknown* object, bool undo)
{
    CDataFactory* factory = object->GetDataFactory();
    switch (record.word8) {
        case kStructureLink: {
            // With flag 1, redo passes 1 and undo 0; with flag 0 it is the other way round.
            const bool flag = record.flag != 0;
            object->SetProperty(kStructureLink, ObjectAt(record.oldReference),
                                (undo ? !flag : flag) ? 1 : 0);
            break;
        }
        case kStructureAfter:
        case kStructureBefore: {
            if (!factory) {
                break;
            }
            // Undo of an addition removes the object, redo of it adds it back; the other way
            // round for a removal.
            if ((record.word8 == kStructureAfter) == undo) {
                factory->RemoveObject(object);
            } else {
                factory->AddObject(object);
            }
            break;
        }
        default:
            break;
    }
}

void ReplayRecord(const SRecordView& record, bool undo)
{
    if (record.unknown) {
        return;
    }
    CDataUnknown* object = ObjectAt(record.object);
    if (!object) {
        return;
    }
    // Keeps the object referenced until the replay ends, since a removal or a setter may drop
    // other references to it.
    XPtr<CDataUnknown> hold(object);
    switch (record.kind) {
        case kRecordProperty:
            // A record with one side acts in one direction only: without an old side, undo leaves
            // the property as it is.
            if (undo && (record.sides & kSideOld)) {
                SetRecordedValue(object, record.word8, record.oldValue);
            } else if (!undo && (record.sides & kSideNew)) {
                SetRecordedValue(object, record.word8, record.newValue);
            }
            break;
        case kRecordReference:
            ReplayReference(record, object, undo);
            break;
        case kRecordStructure:
            ReplayStructure(record, object, undo);
            break;
        case kRecordCallback:
            if (ChangeCallback callback =
                    FindChangeCallback(static_cast<int32_t>(record.callback))) {
                // The last argument is the word the callback returned when the record was written,
                // not the data it was given then.
                callback(undo ? kCallbackUndo : kCallbackRedo, object, record.word8,
                         static_cast<int32_t>(record.data));
            }
            break;
        default:
            break;
    }
}

// The handles a record mentions besides its object, in the order they are released.
void OtherHandles(const SRecordView& record, std::vector<uint32_t>& out)
{
    // Cleared here so that callers can reuse one vector over a whole loop of records.
    out.clear();
    if (record.kind == kRecordReference) {
        if (record.oldReference) {
            out.push_back(HandleAt(record.oldReference));
        }
        if (record.newReference) {
            out.push_back(HandleAt(record.newReference));
        }
    } else if (record.kind == kRecordStructure && record.word8 == kStructureLink) {
        out.push_back(HandleAt(record.oldReference));
    }
}

}  // namespace

// The step starts with a stream of its own; the Write functions return false once that stream is
// gone.
CDoing::CDoing(const QString& name, const QString& secondName)
    : m_name(name), m_secondName(secondName)
{
    nmStream::GetStreamManager().AcquireStream(&m_stream);
}

// Builds a finished step: no stream is acquired, so nothing can be added, and a buffer that
// InitFromBuffer refuses leaves the step empty.
CDoing::CDoing(const uint8_t* bytes, int32_t length)
{
    InitFromBuffer(*this, bytes, length);
}

CDoing::~CDoing()
{
    // An owner releases its steps before it destroys them; one that did not must still not
    // leak the references the records hold.
    if (m_stream) {
        // ReleaseRecords reads only m_bytes, so records still in the stream must be moved there
        // first.
        DetachStream();
    }
    if (!m_bytes.empty() || !m_startValues.empty()) {
        ReleaseRecords();
    }
}

// Succeeds only if the stream took the whole record. On false the callers give back the handles
// they acquired for it.
bool CDoing::WriteRecord(const std::vector<uint8_t>& record)
{
    size_t written = 0;
    return m_stream &&
           m_stream->Write(record.data(), record.size(), &written) == nmStream::kStreamOk &&
           written == record.size();
}

// Checks and measures both sides before it takes the handle, so an early refusal has nothing to
// undo. Unknown side bits or no side at all are refused. For 4-byte elements with a stored count,
// 3 old and 5 new ones give 16 + (4 + 12) + (4 + 20) = 56 bytes.
bool CDoing::WritePropertyRecord(uint32_t sides, CDataUnknown* object, int32_t propertyId,
                                 const void* oldValue, int32_t oldCount, const void* newValue,
                                 int32_t newCount)
{
    if (!m_stream || !object || sides == 0 || (sides & ~kSidesBoth)) {
        return false;
    }
    struct SSide {
        bool present;
        const void* value;
        int32_t count;
        size_t size;
    };
    SSide parts[] = {{(sides & kSideOld) != 0, oldValue, oldCount, 0},
                     {(sides & kSideNew) != 0, newValue, newCount, 0}};
    const size_t element = ValueElementSize(propertyId);
    const bool storesCount = ValueStoresCount(propertyId);
    size_t length = kRecordFrameSize;
    for (SSide& part : parts) {
        if (!part.present) {
            continue;
        }
        // Without a stored count a reader must know the size from the property alone, so the
        // caller's count is replaced by one element, or by none when elements have no size.
        if (!storesCount) {
            part.count = element > 0 ? 1 : 0;
        }
        // The limit is divided instead of the count multiplied, so that a huge count is refused
        // before the product below could overflow.
        if (part.count < 0 ||
            (element > 0 && static_cast<size_t>(part.count) > kMaxRecordLength / element)) {
            return false;
        }
        part.size = static_cast<size_t>(part.count) * element;
        if (part.size > 0 && !part.value) {
            return false;
        }
        length += (storesCount ? kRecordWordSize : 0) + part.size;
        // Tested after each side, because two sides that fit alone can be too long together.
        if (length > kMaxRecordLength) {
            return false;
        }
    }
    // From here on only the write itself can fail, and that path releases the handle.
    const uint32_t handle = Handles().Acquire(object);
    m_scratch.clear();
    m_scratch.reserve(length);
    AppendRecordWord(m_scratch, kRecordProperty | sides);
    AppendRecordWord(m_scratch, handle);
    AppendRecordWord(m_scratch, static_cast<uint32_t>(propertyId));
    for (const SSide& part : parts) {
        if (!part.present) {
            continue;
        }
        if (storesCount) {
            AppendRecordWord(m_scratch, static_cast<uint32_t>(part.count));
        }
        AppendBytes(m_scratch, part.value, part.size);
    }
    // The length counts its own word and comes last, which lets a reader start at the end of the
    // buffer and step back record by record.
    AppendRecordWord(m_scratch, static_cast<uint32_t>(length));
    if (!WriteRecord(m_scratch)) {
        Handles().Release(handle);
        return false;
    }
    return true;
}

// A null old or new object is still written as a side, which keeps "was null" apart from "not
// recorded". With both sides the record has six words, 24 bytes; with one side, 20.
bool CDoing::WriteReferenceRecord(uint32_t sides, CDataUnknown* object, int32_t propertyId,
                                  CDataUnknown* oldObject, CDataUnknown* newObject)
{
    if (!m_stream || !object || sides == 0 || (sides & ~kSidesBoth)) {
        return false;
    }
    // Collects each handle acquired for this record, so a failed write can give back exactly
    // those.
    std::vector<uint32_t> taken;
    taken.push_back(Handles().Acquire(object));
    m_scratch.clear();
    AppendRecordWord(m_scratch, kRecordReference | sides);
    AppendRecordWord(m_scratch, taken.front());
    AppendRecordWord(m_scratch, static_cast<uint32_t>(propertyId));
    if (sides & kSideOld) {
        taken.push_back(Handles().Acquire(oldObject));
        AppendRecordWord(m_scratch, taken.back());
    }
    if (sides & kSideNew) {
        taken.push_back(Handles().Acquire(newObject));
        AppendRecordWord(m_scratch, taken.back());
    }
    AppendRecordWord(m_scratch, static_cast<uint32_t>(m_scratch.size() + kRecordWordSize));
    if (!WriteRecord(m_scratch)) {
        for (uint32_t handle : taken) {
            Handles().Release(handle);
        }
        return false;
    }
    return true;
}

// Accepts a link, an addition (kStructureAfter) or a removal (kStructureBefore). A link record
// also holds the second object and the flag and takes 24 bytes; the other two are just the 16-byte
// frame.
bool CDoing::WriteStructureRecord(CDataUnknown* object, int32_t code, CDataUnknown* second,
                                  int32_t flag)
{
    const bool link = code == kStructureLink;
    if (!m_stream || !object || (!link && code != kStructureAfter && code != kStructureBefore)) {
        return false;
    }
    const uint32_t handle = Handles().Acquire(object);
    const uint32_t secondHandle = link ? Handles().Acquire(second) : CRecordHandles::kNullHandle;
    m_scratch.clear();
    // These records have no separate old and new values; both bits are set so that
    // GetChangedValues finds them whichever side it is asked for.
    AppendRecordWord(m_scratch, kRecordStructure | kSidesBoth);
    AppendRecordWord(m_scratch, handle);
    AppendRecordWord(m_scratch, static_cast<uint32_t>(code));
    if (link) {
        AppendRecordWord(m_scratch, secondHandle);
        AppendRecordWord(m_scratch, flag != 0 ? 1 : 0);
    }
    AppendRecordWord(m_scratch, static_cast<uint32_t>(m_scratch.size() + kRecordWordSize));
    if (!WriteRecord(m_scratch)) {
        Handles().Release(secondHandle);
        Handles().Release(handle);
        return false;
    }
    return true;
}

// Lets the callback turn its data into one 32-bit word, and stores that word with the callback's
// index. The 64-bit data itself is not kept, so later calls get only the word.
bool CDoing::WriteCallbackRecord(CDataUnknown* object, int32_t argument, int32_t callbackIndex,
                                 int64_t data)
{
    const ChangeCallback callback = FindChangeCallback(callbackIndex);
    if (!m_stream || !object || !callback) {
        return false;
    }
    const uint32_t handle = Handles().Acquire(object);
    const int32_t word = callback(kCallbackRecord, object, argument, data);
    m_scratch.clear();
    AppendRecordWord(m_scratch, kRecordCallback | kSidesBoth);
    AppendRecordWord(m_scratch, handle);
    AppendRecordWord(m_scratch, static_cast<uint32_t>(argument));
    AppendRecordWord(m_scratch, static_cast<uint32_t>(callbackIndex));
    AppendRecordWord(m_scratch, static_cast<uint32_t>(word));
    AppendRecordWord(m_scratch, static_cast<uint32_t>(m_scratch.size() + kRecordWordSize));
    if (!WriteRecord(m_scratch)) {
        // The callback has already answered kCallbackRecord, so it gets the matching release call,
        // while the handle is still held.
        callback(kCallbackRelease, object, argument, word);
        Handles().Release(handle);
        return false;
    }
    return true;
}

// Keeps only the first value given for each property of an object, so undo returns to the state
// before the first change: after calls with 10 and then 20, it sets 10.
void CDoing::AddStartValue(CDataUnknown* object, int32_t propertyId, double first, double second,
                           int32_t value)
{
    if (!object) {
        return;
    }
    auto it = m_startValues.find(object);
    if (it == m_startValues.end()) {
        // The map is keyed by the raw pointer; the XPtr in the entry keeps the object alive, so
        // the key cannot come to mean another object.
        it = m_startValues.emplace(object, SStartValues{XPtr<CDataUnknown>(object), {}}).first;
    }
    std::vector<SStartValue>& values = it->second.values;
    const bool known = std::any_of(values.begin(), values.end(), [propertyId](const auto& start) {
        return start.propertyId == propertyId;
    });
    if (!known) {
        values.push_back({propertyId, XVariant::InitIntDoubles(value, first, second)});
    }
}

// Ends recording and takes over the bytes. A repeated call changes nothing and again tells whether
// the step holds any records.
bool CDoing::DetachStream()
{
    if (!m_stream) {
        return !m_bytes.empty();
    }
    XPtr<nmStream::IQvStream> stream = std::move(m_stream);
    const uint32_t size = stream->GetSize();
    if (size > 0) {
        m_bytes.resize(size);
        size_t read = 0;
        stream->Read(m_bytes.data(), size, &read);
        m_bytes.resize(read);
    }
    stream.ResetObjectPtr();
    return !m_bytes.empty();
}

// Any other direction does nothing. After kReplayRelease the step is empty, so a later undo or
// redo has no effect.
void CDoing::Replay(int32_t direction)
{
    switch (direction) {
        case kReplayUndo:
            UndoRecords();
            break;
        case kReplayRedo:
            RedoRecords();
            break;
        case kReplayRelease:
            ReleaseRecords();
            break;
        default:
            break;
    }
}

// Sets the start values first and then takes the records back from newest to oldest, so each one
// meets the state that its change left behind.
void CDoing::UndoRecords()
{
    for (auto& [key, start] : m_startValues) {
        XPtr<CDataUnknown> object = start.object;
        for (const SStartValue& value : start.values) {
            object->SetProperty(value.propertyId, &value.value, kStartValueExtra);
        }
    }
    std::vector<SRecordView> records;
    // If the buffer cannot be split into records as a whole, none of them is replayed.
    if (!ListRecordsBackward(GetBuffer(), m_bytes.size(), kMemoryReferenceSize, records)) {
        return;
    }
    for (const SRecordView& record : records) {
        ReplayRecord(record, true);
    }
}

// Start values play no part here; redo relies on the records alone.
void CDoing::RedoRecords()
{
    std::vector<SRecordView> records;
    if (!ListRecordsBackward(GetBuffer(), m_bytes.size(), kMemoryReferenceSize, records)) {
        return;
    }
    // The list runs from newest to oldest, so it is walked in reverse: records written as A, B, C
    // are listed C, B, A and replayed A, B, C.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        ReplayRecord(*it, false);
    }
}

// Each member is swapped into a local before its references go. A second call, even one set off by
// a release in here, then finds nothing, and no reference is given back twice.
void CDoing::ReleaseRecords()
{
    std::map<CDataUnknown*, SStartValues> startValues;
    startValues.swap(m_startValues);
    startValues.clear();
    std::vector<uint8_t> bytes;
    bytes.swap(m_bytes);
    std::vector<SRecordView> records;
    // A damaged buffer cannot be in memory; should one be, what lies behind the damage is
    // released and the rest is dropped.
    ListRecordsBackward(bytes.empty() ? nullptr : bytes.data(), bytes.size(), kMemoryReferenceSize,
                        records);
    std::vector<uint32_t> others;
    for (const SRecordView& record : records) {
        // InitFromBuffer takes no references for an unknown record, so none are released for it
        // either.
        if (record.unknown) {
            continue;
        }
        const uint32_t handle = HandleAt(record.object);
        if (record.kind == kRecordCallback) {
            if (ChangeCallback callback =
                    FindChangeCallback(static_cast<int32_t>(record.callback))) {
                // Must come before the releases below, while the handle can still lead the
                // callback to its object.
                callback(kCallbackRelease, Handles().Resolve(handle), record.word8,
                         static_cast<int32_t>(record.data));
            }
        }
        OtherHandles(record, others);
        for (uint32_t other : others) {
            Handles().Release(other);
        }
        Handles().Release(handle);
    }
}

// Reports start values first, then records from newest to oldest. Repeats are not merged, so a
// visitor can be told of the same property more than once; callback records are not reported.
void CDoing::EnumerateChanges(XChangeVisitor& visitor)
{
    for (auto& [key, start] : m_startValues) {
        for (const SStartValue& value : start.values) {
            visitor.OnMemberChange(start.object.Get(), value.propertyId);
        }
    }
    std::vector<SRecordView> records;
    ListRecordsBackward(GetBuffer(), m_bytes.size(), kMemoryReferenceSize, records);
    for (const SRecordView& record : records) {
        if (record.unknown) {
            continue;
        }
        CDataUnknown* object = ObjectAt(record.object);
        if (!object) {
            continue;
        }
        switch (record.kind) {
            case kRecordProperty:
            case kRecordReference:
                visitor.OnMemberChange(object, record.word8);
                break;
            case kRecordStructure:
                if (record.word8 == kStructureLink) {
                    visitor.OnMemberChange(object, kStructureLink);
                } else {
                    // The second argument is true for an addition and false for a removal.
                    visitor.OnLifeChange(object, record.word8 == kStructureAfter);
                }
                break;
            default:
                break;
        }
    }
}

// Fills an empty step with a copy of existing records. It adds one mention for every handle that
// ReleaseRecords will later give back, so the copy and its source can be released independently.
bool CDoing::InitFromBuffer(CDoing& doing, const uint8_t* bytes, int32_t length)
{
    if (!bytes || length < 1) {
        return false;
    }
    // Moves recorded changes into m_bytes, so that the test below also refuses a step whose
    // records were still in its stream.
    if (doing.m_stream) {
        doing.DetachStream();
    }
    if (!doing.m_bytes.empty()) {
        return false;
    }
    std::vector<SRecordView> records;
    if (!ListRecordsBackward(bytes, static_cast<size_t>(length), kMemoryReferenceSize, records)) {
        return false;
    }
    // Every record is checked before any reference is taken, so a refusal changes nothing.
    CRecordHandles& handles = Handles();
    std::vector<uint32_t> others;
    for (const SRecordView& record : records) {
        if (record.unknown) {
            continue;
        }
        // A record about an object that no longer resolves keeps a null reference and is
        // passed over when the step replays.
        const uint32_t objectHandle = HandleAt(record.object);
        if (objectHandle != CRecordHandles::kNullHandle && !handles.IsLive(objectHandle)) {
            return false;
        }
        OtherHandles(record, others);
        for (uint32_t other : others) {
            if (other != CRecordHandles::kNullHandle && !handles.IsLive(other)) {
                return false;
            }
        }
        // Without its callback a record could be neither replayed nor released properly, so the
        // whole buffer is refused.
        if (record.kind == kRecordCallback &&
            !FindChangeCallback(static_cast<int32_t>(record.callback))) {
            return false;
        }
    }
    doing.m_bytes.assign(bytes, bytes + length);
    for (const SRecordView& record : records) {
        if (record.unknown) {
            continue;
        }
        // The views still point into the caller's bytes, not into m_bytes, so that buffer has to
        // stay valid until this loop ends.
        handles.AddMention(HandleAt(record.object));
        OtherHandles(record, others);
        for (uint32_t other : others) {
            handles.AddMention(other);
        }
    }
    return true;
}

// Sorts the step's changes by property, object and record kind, keeping only the requested sides.
// It reads m_bytes, so a step that is still recording gives false. Structure records get an entry
// without values; callback records get none.
bool CDoing::GetChangedValues(CDoing& doing, MemberChangeMap& map, uint32_t sides)
{
    if (doing.m_bytes.empty()) {
        return false;
    }
    std::vector<SRecordView> records;
    ListRecordsBackward(doing.GetBuffer(), doing.m_bytes.size(), kMemoryReferenceSize, records);
    for (const SRecordView& record : records) {
        if (record.unknown || record.kind == kRecordCallback || (record.sides & sides) == 0) {
            continue;
        }
        SMemberChanges& entry =
            map[CPduAidData{record.word8, ObjectAt(record.object), record.kind}];
        if (record.kind == kRecordProperty) {
            if ((record.sides & sides & kSideOld) != 0) {
                // Older records come later in the list and overwrite this, so the value from
                // before the first change under this key remains.
                entry.oldValue =
                    std::make_shared<CUndoBuf>(record.oldValue.bytes, record.oldValue.size);
            }
            if ((record.sides & sides & kSideNew) != 0) {
                entry.newValue =
                    std::make_shared<CUndoBuf>(record.newValue.bytes, record.newValue.size);
            }
        } else if (record.kind == kRecordReference) {
            if ((sides & kSideOld) && record.oldReference) {
                // The stored value is the handle as it stands in the record. No mention is added
                // for it, so the map does not help to keep the handle live.
                entry.oldValue =
                    std::make_shared<CUndoBuf>(record.oldReference, kMemoryReferenceSize);
            }
            if ((sides & kSideNew) && record.newReference) {
                entry.newValue =
                    std::make_shared<CUndoBuf>(record.newReference, kMemoryReferenceSize);
            }
        }
    }
    return true;
}

// Rewrites records for references of another size and leaves everything else as it is. Going from
// 4 to 8 bytes, a reference record with both sides holds three references and grows from 24 to 24
// - 12 + 24 = 36 bytes.
bool CDoing::ConvertBuffer(IBufObjConverter& converter, const uint8_t* bytes, int32_t length,
                           EBufferSource source)
{
    if (!bytes || length <= 0) {
        return false;
    }
    const int32_t sourceSize = converter.GetReferenceSize(0);
    const int32_t targetSize = converter.GetReferenceSize(1);
    if (sourceSize <= 0 || targetSize <= 0) {
        return false;
    }
    std::vector<SRecordView> records;
    if (!ListRecordsBackward(bytes, static_cast<size_t>(length), static_cast<size_t>(sourceSize),
                             records)) {
        return false;
    }
    // A callback names a routine of the running program; one read from outside is refused
    // before anything is written.
    if (source == kBufferStored &&
        std::any_of(records.begin(), records.end(),
                    [](const SRecordView& record) { return record.kind == kRecordCallback; })) {
        return false;
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> target(static_cast<size_t>(targetSize));
    // Records go out from newest to oldest, each in a single Write. A reference that fails to
    // convert ends the pass with false, and the records before it have already been written.
    for (const SRecordView& record : records) {
        out.clear();
        size_t converted = 0;
        auto convert = [&](const uint8_t* reference) {
            // The buffer is shared by all references; clearing it keeps bytes of the previous one
            // out of a conversion that fills only part of it.
            std::fill(target.begin(), target.end(), 0);
            if (!converter.ConvertReference(reference, target.data())) {
                return false;
            }
            out.insert(out.end(), target.begin(), target.end());
            ++converted;
            return true;
        };
        AppendBytes(out, record.start, kRecordWordSize);
        if (!convert(record.object)) {
            return false;
        }
        // From here, rest marks the first source byte not yet copied; each converted reference
        // moves it on.
        const uint8_t* rest = record.object + sourceSize;
        AppendBytes(out, rest, kRecordWordSize);
        rest += kRecordWordSize;
        if (!record.unknown) {
            // Only a reference record can have a second reference. In a link record the flag
            // follows the first one and is copied with the remaining bytes.
            for (const uint8_t* reference :
                 {record.oldReference,
                  record.kind == kRecordReference ? record.newReference : nullptr}) {
                if (!reference) {
                    continue;
                }
                if (!convert(reference)) {
                    return false;
                }
                rest = reference + sourceSize;
            }
        }
        // Stops before the old length word, which is replaced by the new length.
        const uint8_t* end = record.start + record.length - kRecordWordSize;
        AppendBytes(out, rest, static_cast<size_t>(end - rest));
        const size_t newLength = record.length - converted * static_cast<size_t>(sourceSize) +
                                 converted * static_cast<size_t>(targetSize);
        // Larger references can push a record that was within the limit beyond it.
        if (newLength > kMaxRecordLength) {
            return false;
        }
        AppendRecordWord(out, static_cast<uint32_t>(newLength));
        converter.Write(out.data(), out.size());
    }
    return true;
}

// Hands over whole records, frame included, from newest to oldest. False means that the buffer
// could not be read; a visitor that stops early still gets true. References must have the
// in-memory size, so a buffer converted to another size does not fit here.
bool CDoing::WalkRecordsBackward(const uint8_t* bytes, int32_t length,
                                 Utils::IEachDoingItem& visitor)
{
    if (!bytes || length < 0) {
        return false;
    }
    std::vector<SRecordView> records;
    if (!ListRecordsBackward(bytes, static_cast<size_t>(length), kMemoryReferenceSize, records)) {
        return false;
    }
    for (const SRecordView& record : records) {
        if (!visitor.OnItem(record.start, record.length)) {
            break;
        }
    }
    return true;
}

}  // namespace ywx
