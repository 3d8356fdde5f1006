/*
 * Turns deleted objects into one byte block and makes them again from it. AddSoul serialises an
 * object into the in-memory list, and WriteSouls lays that list out as a block. ResurrectSouls and
 * ReserveSoulIds both start from ParseSouls, which reads the same layout, so a malformed block
 * changes nothing in the project. A change to the layout must be made in WriteSouls and ParseSouls
 * together, as the two share no description of it beyond a few constants.
 */
#include "undo/CSoulManager.h"

#include <climits>
#include <cstring>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/copy/ObjectSerializers.h"

namespace ywx {

namespace {

// The object types whose bodies come back: those Track Changes follows when they are deleted.
constexpr int32_t kResurrectedTypes[] = {kTypeFieldVal, kTypeFieldFmt, kTypeRecord,
                                         kTypePosition, kTypePerson,   kTypeDrawing};

bool IsResurrectedType(int32_t typeCode)
{
    for (int32_t type : kResurrectedTypes) {
        if (type == typeCode) {
            return true;
        }
    }
    return false;
}

// Writes the word lowest byte first, whatever the byte order of the machine, and moves the cursor
// on by four: 0x0102 becomes 02 01 00 00. The room is not checked here; WriteSouls sizes the block
// beforehand.
void PutWord(uint8_t*& at, uint32_t word)
{
    for (int i = 0; i < 4; ++i) {
        *at++ = static_cast<uint8_t>(word >> (8 * i));
    }
}

uint32_t GetWord(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

size_t SizeOf(const std::shared_ptr<CUndoBuf>& buffer)
{
    return buffer ? buffer->GetSize() : 0;
}

// Reads one length-prefixed part; false when the declared length runs past the end. A length
// of 0 or less takes no bytes.
bool ReadPart(const uint8_t* bytes, size_t length, size_t& at, std::shared_ptr<CUndoBuf>& out)
{
    if (length - at < 4) {
        return false;
    }
    const auto declared = static_cast<int32_t>(GetWord(bytes + at));
    at += 4;
    out.reset();
    if (declared <= 0) {
        return true;
    }
    // Compared with the bytes that remain, not by adding to the cursor, so a huge declared length
    // cannot overflow the sum.
    if (static_cast<size_t>(declared) > length - at) {
        return false;
    }
    out = std::make_shared<CUndoBuf>(bytes + at, static_cast<size_t>(declared));
    at += static_cast<size_t>(declared);
    return true;
}

// Whether the owner keeps objects of the type as its own.
bool HoldsType(CDataUnknown* owner, int32_t typeCode)
{
    XPtr<XIterator> list;
    owner->GetObjects(typeCode, &list);
    return !list.IsNull();
}

}  // namespace

CSoulManager::CSoulManager()
{
    XPtr<XObj> made;
    if (CProject::MakeStreamWriterSerializer(made)) {
        m_writer = XPtr<XObjectWriter>::Cast(made.Get());
    }
}

CSoulManager::CSoulManager(XPtr<XObjectWriter> writer) : m_writer(std::move(writer)) {}

CSoulManager::~CSoulManager() = default;

bool CSoulManager::AddSoul(CDataUnknown* object, std::shared_ptr<CUndoBuf> extra)
{
    if (!object || !m_writer) {
        return false;
    }
    qvplatform::CMemoryByteStream stream;
    if (m_writer->WriteObject(object, stream) != 0) {
        return false;
    }
    int64_t end = 0;
    // The body length is stored in 32 bits and read back as signed; a size above INT32_MAX would
    // come back negative and be taken for an empty part.
    if (!stream.Seek(0, qvplatform::SeekOrigin::End, &end) || end <= 0 || end > INT32_MAX) {
        return false;
    }
    const std::vector<uint8_t>& bytes = stream.Bytes();
    if (bytes.size() < static_cast<size_t>(end)) {
        return false;
    }
    SSoul soul;
    soul.owner = MakeUnid(object->GetOwner());
    soul.key = MakeObjectKey(object->GetTypeCode(), object->GetId());
    soul.body = std::make_shared<CUndoBuf>(bytes.data(), static_cast<size_t>(end));
    soul.extra = std::move(extra);
    m_souls.push_back(std::move(soul));
    return true;
}

void CSoulManager::WriteSouls(std::shared_ptr<CUndoBuf>& out) const
{
    // One byte for the marker, then each soul's share. A soul with a 10-byte body and no extra
    // takes 24 + 8 + 4 + 4 + 10 = 50 bytes, so a block of it alone has 51. The writes below rely
    // on this sum and do not check the end.
    size_t size = 1;
    for (const SSoul& soul : m_souls) {
        size += kSoulFixedSize + SizeOf(soul.body) + SizeOf(soul.extra);
    }
    std::vector<uint8_t> block(size);
    uint8_t* at = block.data();
    *at++ = kBlockMarker;
    for (const SSoul& soul : m_souls) {
        WriteUnid(soul.owner, at);
        at += kUnidSize;
        PutWord(at, static_cast<uint32_t>(KeyId(soul.key)));
        PutWord(at, static_cast<uint32_t>(KeyType(soul.key)));
        for (const std::shared_ptr<CUndoBuf>* part : {&soul.body, &soul.extra}) {
            const size_t partSize = SizeOf(*part);
            PutWord(at, static_cast<uint32_t>(partSize));
            // A missing part and an empty one both leave just a zero length, and ParseSouls gives
            // both back as null.
            if (partSize != 0) {
                std::memcpy(at, (*part)->GetBytes(), partSize);
                at += partSize;
            }
        }
    }
    out = std::make_shared<CUndoBuf>(block.data(), block.size());
}

bool CSoulManager::ParseSouls(const uint8_t* bytes, int32_t length, std::vector<SSoul>& out)
{
    out.clear();
    if (!bytes || length < 1 || bytes[0] != kBlockMarker) {
        return false;
    }
    const auto size = static_cast<size_t>(length);
    size_t at = 1;
    // Souls gather in a local list and are handed over at the end, so a block that breaks off
    // midway leaves out empty. A block of just the marker is valid and holds no souls.
    std::vector<SSoul> souls;
    while (at < size) {
        if (size - at < kUnidSize + 8) {
            return false;
        }
        SSoul soul;
        soul.owner = ReadUnid(bytes + at);
        at += kUnidSize;
        const auto id = static_cast<int32_t>(GetWord(bytes + at));
        const auto type = static_cast<int32_t>(GetWord(bytes + at + 4));
        at += 8;
        soul.key = MakeObjectKey(type, id);
        if (!ReadPart(bytes, size, at, soul.body) || !ReadPart(bytes, size, at, soul.extra)) {
            return false;
        }
        souls.push_back(std::move(soul));
    }
    out.swap(souls);
    return true;
}

void CSoulManager::ResurrectSouls(CProject* project, const uint8_t* bytes, int32_t length,
                                  IResurrectHandler* handler, XObjectReader* reader)
{
    std::vector<SSoul> souls;
    if (!project || !ParseSouls(bytes, length, souls) || souls.empty()) {
        return;
    }
    XPtr<XObjectReader> ownReader(reader);
    if (!ownReader) {
        XPtr<XObj> made;
        if (CProject::MakeStreamReaderSerializer(made)) {
            ownReader = XPtr<XObjectReader>::Cast(made.Get());
        }
    }
    CUnidResolver resolver(project);
    for (SSoul& soul : souls) {
        const int32_t type = KeyType(soul.key);
        if (!IsResurrectedType(type)) {
            continue;
        }
        XPtr<CDataUnknown> owner = resolver.Resolve(soul.owner);
        // A soul whose object is already there is skipped, so running the same block twice does
        // not make a second copy. Skipped souls bring no handler calls.
        if (!owner || !HoldsType(owner.Get(), type) ||
            owner->FindObject(type, KeyId(soul.key), nullptr)) {
            continue;
        }
        // The handler gets extra by reference: what PreResurect changes in it, PostResurect sees.
        // The souls are local copies, so the stored block stays as it was.
        if (handler) {
            handler->PreResurect(soul.key, owner.Get(), soul.extra);
        }
        // The reader fills the object it is given from the body's first record: the object is
        // made under its owner first, as a read makes it, and filled from its own body.
        XPtr<CDataUnknown> made;
        project->ExecuteCommand(XCommand::InitKind3ForKey(owner.Get(), type, KeyId(soul.key)));
        owner->FindObject(type, KeyId(soul.key), &made);
        // If the command made no object, or there is no body or reader, the filling is left out,
        // but PostResurect is still called.
        if (ownReader && soul.body && made) {
            ownReader->ReadObject(made.Get(), soul.body->GetBytes(),
                                  static_cast<int32_t>(soul.body->GetSize()));
        }
        if (handler) {
            handler->PostResurect(soul.key, owner.Get(), soul.extra);
        }
    }
}

void CSoulManager::ReserveSoulIds(CProject* project, const uint8_t* bytes, int32_t length)
{
    std::vector<SSoul> souls;
    if (!project || !ParseSouls(bytes, length, souls)) {
        return;
    }
    for (const SSoul& soul : souls) {
        // The types are not filtered here: ids of souls that ResurrectSouls would pass over are
        // reserved as well.
        project->NoteUsedId(KeyType(soul.key), KeyId(soul.key));
    }
}

}  // namespace ywx
