/*
 * Keeps a picture as a shared record: either its address, or its bytes in the factory's stream
 * store with a format code, a prefix, the length and a digest. The create methods fill a
 * CPictureImage property and intern it; hashes narrow the search and IsEqualTo decides. SetName
 * fills a record through the same ReadProperty that takes stored properties. WriteProperties runs
 * the other way and also serves GetName, where CPictGetValue collects what is written. A record
 * takes a picture only while its kind is none, and the kind must arrive before the address.
 */
#include "styles/CPictureUrl.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/CDataFactory.h"
#include "core/ResultCodes.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/FileResult.h"
#include "storage/XWriteFailure.h"
#include "styles/CPictGetValue.h"
#include "styles/CPictStream.h"
#include "styles/CPictureImage.h"
#include "styles/FormatRecordSupport.h"
#include "util/IQvImage.h"
#include "util/IQvImgMgr.h"
#include "util/IQvStreamMgr.h"

namespace ywx {

namespace {

using P = CPictureImage;

XPropT<P>* PictureOf(XProperty* property)
{
    return KindPropertyOf<P, kPropPictureImage>(property);
}

// A stored text: count characters when positive, else up to its terminator; at most the cap.
QString StoredText(const void* value, int32_t count)
{
    if (!value) {
        return {};
    }
    const auto* text = static_cast<const char16_t*>(value);
    qsizetype length = 0;
    // A count of 0 means the text is searched for its terminator, so an empty text must still
    // point at one, as QString::utf16 does.
    if (count > 0) {
        length = std::min(count, CPictureUrl::kMaxTextLength);
    } else {
        while (length < CPictureUrl::kMaxTextLength && text[length] != u'\0') {
            ++length;
        }
    }
    return QString::fromUtf16(text, length);
}

// A picture's bytes are tens of kilobytes: they are digested eight bytes at a time in four
// independent lanes, where a byte at a time made hashing a large chart's photos a visible part
// of reading it. The digest only picks the records compared byte for byte, and is never stored.
uint64_t BytesDigest(const void* bytes, size_t size)
{
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    constexpr int kRotation = 31;
    constexpr size_t kLanes = 4;
    constexpr size_t kWord = sizeof(uint64_t);
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint64_t lanes[kLanes] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                              0x082EFA98EC4E6C89ull};
    // The multiplier is odd, so for a given word the step maps different lane values to different
    // results; the rotation brings the high bits, where the product mixes best, down to the low
    // end.
    auto mix = [](uint64_t lane, uint64_t word) {
        return std::rotl((lane ^ word) * kMultiplier, kRotation);
    };
    size_t at = 0;
    for (; at + kLanes * kWord <= size; at += kLanes * kWord) {
        for (size_t lane = 0; lane < kLanes; ++lane) {
            uint64_t word;
            // Copied rather than read through a cast pointer, because the bytes need not be
            // aligned to a word.
            std::memcpy(&word, p + at + lane * kWord, kWord);
            lanes[lane] = mix(lanes[lane], word);
        }
    }
    // At most three whole words are left, and they go to the lanes from the first on. For 45 bytes
    // the loop above takes 32, this one takes 8 and the tail takes 5.
    for (size_t lane = 0; at + kWord <= size; at += kWord, lane = (lane + 1) % kLanes) {
        uint64_t word;
        std::memcpy(&word, p + at, kWord);
        lanes[lane] = mix(lanes[lane], word);
    }
    // The last bytes, fewer than a word, with their count so that trailing zeros tell.
    uint64_t tail = 0;
    if (at < size) {
        std::memcpy(&tail, p + at, size - at);
    }
    CValueHash hash;
    for (const uint64_t lane : lanes) {
        hash.Add(lane);
    }
    return hash.Add(tail).Add(size).Value();
}

// While a picture is interned, the digest of the bytes that the search for an equal record
// worked out: the record made for the picture stores those very bytes and takes the digest
// instead of reading them all again.
struct SInternDigest {
    bool open = false;
    // Compared as an address only, never read through.
    const void* bytes = nullptr;
    size_t size = 0;
    uint64_t digest = 0;
};
// One per thread, so that pictures interned on different threads do not exchange digests.
thread_local SInternDigest t_internDigest;

class CInternDigestScope {
public:
    // The former state is saved and put back at the end, so a nested interning does not spoil the
    // digest of the outer one.
    CInternDigestScope() : m_saved(t_internDigest) { t_internDigest = SInternDigest{true}; }
    ~CInternDigestScope() { t_internDigest = m_saved; }
    CInternDigestScope(const CInternDigestScope&) = delete;
    CInternDigestScope& operator=(const CInternDigestScope&) = delete;

private:
    SInternDigest m_saved;
};

// Always works the digest out, and notes it only inside a CInternDigestScope.
uint64_t DigestWhileInterning(const void* bytes, size_t size)
{
    const uint64_t digest = BytesDigest(bytes, size);
    if (t_internDigest.open) {
        t_internDigest.bytes = bytes;
        t_internDigest.size = size;
        t_internDigest.digest = digest;
    }
    return digest;
}

uint64_t StoredBytesDigest(const void* bytes, size_t size)
{
    SInternDigest& known = t_internDigest;
    // The match is by address and size, so the buffer must not change between the search and the
    // storing. A spent entry has a null address, which the last test keeps from matching null
    // bytes.
    if (known.open && known.bytes == bytes && known.size == size && bytes) {
        // The digest is handed out once; a later buffer at the same address is digested anew.
        known.bytes = nullptr;
        return known.digest;
    }
    return BytesDigest(bytes, size);
}

// Takes in just what IsEqualTo compares: an embedded picture's name is left out, as is the format
// of an address. Otherwise equal pictures under two names would hash apart and be stored twice.
uint64_t HashPicture(int32_t kind, int32_t format, const QString& name, uint64_t digest)
{
    CValueHash hash;
    hash.AddInt(kind);
    if (kind == ywxpu::IPUPicture::kKindEmbedded) {
        hash.AddInt(format).Add(digest);
    } else if (kind != ywxpu::IPUPicture::kKindNone) {
        hash.AddText(name);
    }
    return hash.Value();
}

QString NameOf(const P& picture)
{
    QString text;
    picture.pictureUrl.GetString(text);
    return text;
}

}  // namespace

void CPictGetValue::OnProperty(int32_t propertyId, const void* value, int32_t length)
{
    if (!m_target || !value) {
        return;
    }
    switch (propertyId) {
        // The format code stands for the embedded kind too, since WriteProperties writes no
        // separate kind for embedded pictures.
        case CPictureUrl::kIdFormatCode:
            m_target->pictureKind = CPictureUrl::kKindEmbedded;
            m_target->pictureParam = LoadValue<uint8_t>(value);
            break;
        case CPictureUrl::kIdBytes:
            m_target->pictureData = XVariant::InitBytes(length, value);
            break;
        case CPictureUrl::kIdName:
        case CPictureUrl::kIdPath:
            m_target->pictureUrl = XVariant::InitString(StoredText(value, length));
            break;
        case CPictureUrl::kIdKind:
            m_target->pictureKind = LoadValue<uint8_t>(value);
            m_target->pictureParam = 0;
            break;
        default:
            break;
    }
}

CPictureUrl::CPictureUrl(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CPictureUrl::Create(CDataUnknown* owner, int32_t id)
{
    return new CPictureUrl(owner, id);
}

IQvImgMgr* CPictureUrl::Manager() const
{
    CDataFactory* factory = GetDataFactory();
    return factory ? factory->GetPictureManager() : nullptr;
}

IQvStreamMgr* CPictureUrl::Store() const
{
    IQvImgMgr* manager = Manager();
    return manager ? manager->GetStreamManager() : nullptr;
}

void CPictureUrl::StoreBytes(const void* bytes, int32_t count)
{
    // The old values go first, so a failure leaves number 0 and length 0 rather than a reference
    // to other bytes.
    pictureNumber = 0;
    byteLength = 0;
    block.clear();
    m_bytesDigest = 0;
    IQvStreamMgr* store = Store();
    std::unique_ptr<qvplatform::ByteStream> stream;
    int32_t number = 0;
    if (store && bytes && count > 0) {
        stream = store->CreateStream(&number, false);
    }
    const bool written = stream && stream->Write(bytes, count) == count;
    // The stream is closed before the store is asked to destroy it or the number is put to use.
    stream.reset();
    if (!written) {
        // Bytes that no store keeps would be lost without a word when the project is saved.
        if (store && number != 0) {
            store->DestroyStream(number, false);
        }
        SetLastError(kErrBytesNotKept);
        return;
    }
    pictureNumber = number;
    byteLength = count;
    // The prefix lets IsEqualTo turn away many different pictures without opening the store, and a
    // block that is not empty tells GetImage that there is a picture.
    block = QByteArray(static_cast<const char*>(bytes), std::min(count, kPrefixSize));
    m_bytesDigest = StoredBytesDigest(bytes, static_cast<size_t>(count));
}

void CPictureUrl::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kIdFormatCode:
            if (value) {
                kind = kKindEmbedded;
                formatCode = LoadValue<uint8_t>(value);
            }
            break;
        case kIdBytes:
            StoreBytes(value, extra);
            break;
        case kIdName:
            name = StoredText(value, extra);
            break;
        case kIdKind:
            if (value) {
                kind = LoadValue<uint8_t>(value);
                formatCode = 0;
            }
            break;
        // The kind must have been read before the address, because it selects the manager call
        // below.
        case kIdPath: {
            pictureNumber = 0;
            name = StoredText(value, extra);
            // The address is kept as written, letter case included.
            block = QByteArray(reinterpret_cast<const char*>(name.utf16()),
                               (name.size() + 1) * static_cast<qsizetype>(sizeof(char16_t)));
            // The block counts the terminator in: the address "ab" takes (2 + 1) * 2 = 6 bytes,
            // and an empty one still takes 2.
            byteLength = static_cast<int32_t>(block.size());
            if (IQvImgMgr* manager = Manager()) {
                if (kind == kKindPath) {
                    manager->GetFilePicture(name, true);
                } else if (kind == kKindUrl) {
                    manager->GetUrlPicture(name, true);
                }
            }
            break;
        }
        default:
            break;
    }
}

bool CPictureUrl::SetEmbedded(int32_t format, int32_t byteCount, const void* bytes,
                              const QString& pictureName)
{
    // The record keeps the format code in a byte: a code it cannot hold would be stored as
    // another one and never compare equal to its own value again.
    if (kind != kKindNone || format < kFirstFormatCode || format > kLastFormatCode) {
        return false;
    }
    // ReadProperty loads the code as a stored property, so it is passed as the single byte
    // expected there.
    const uint8_t formatByte = static_cast<uint8_t>(format);
    ReadProperty(kIdFormatCode, &formatByte, 0);
    ReadProperty(kIdBytes, bytes, byteCount);
    ReadProperty(kIdName, pictureName.utf16(), static_cast<int32_t>(pictureName.size()));
    return true;
}

bool CPictureUrl::SetPath(int32_t pathKind, const QString& path)
{
    if (kind != kKindNone) {
        return false;
    }
    const uint8_t kindByte = static_cast<uint8_t>(pathKind);
    ReadProperty(kIdKind, &kindByte, 0);
    ReadProperty(kIdPath, path.utf16(), static_cast<int32_t>(path.size()));
    return true;
}

void CPictureUrl::SetName(const XVariant& value)
{
    XPropT<P>* property = KindPropertyOf<P, kPropPictureImage>(value);
    if (!property || (property->GetMask() & kPictureBit) == 0) {
        SetLastError(kErrRefused);
        return;
    }
    // A record that already has a picture is not overwritten, since holders that share it would
    // see theirs change.
    if (kind != kKindNone) {
        SetLastError(kErrAlreadySet);
        return;
    }
    const P& picture = property->GetRecord();
    if (picture.pictureKind == kKindEmbedded) {
        const QByteArray& bytes = picture.pictureData.Bytes();
        if (!SetEmbedded(picture.pictureParam, static_cast<int32_t>(bytes.size()),
                         bytes.constData(), NameOf(picture))) {
            SetLastError(kErrRefused);
        }
    } else {
        // The kind was found to be none above, so SetPath does not refuse here.
        SetPath(picture.pictureKind, NameOf(picture));
    }
}

bool CPictureUrl::GetName(XVariant& out)
{
    XPropT<P>* property = KindPropertyOf<P, kPropPictureImage>(out);
    if (!property) {
        return false;
    }
    if (property->GetMask() & kPictureBit) {
        // The record writes itself into the getter just as it would into a file, so the bytes are
        // fetched from the store.
        CPictGetValue getter(&property->GetRecord());
        WriteProperties(getter);
        property->SetMask(property->GetMask() | kPictureBit);
    }
    return true;
}

bool CPictureUrl::ReadBytes(QByteArray& out)
{
    // Emptied first, so a caller that gets false does not see older bytes.
    out.clear();
    IQvStreamMgr* store = Store();
    if (kind != kKindEmbedded || pictureNumber == 0 || !store) {
        return false;
    }
    std::unique_ptr<qvplatform::ByteStream> stream = store->OpenStream(pictureNumber);
    CPictStream bytes(kIdBytes, stream.get());
    return bytes.Deliver([&](int32_t, const uint8_t* data, int64_t size) {
        out = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    });
}

bool CPictureUrl::IsEqualTo(XProperty* property)
{
    XPropT<P>* typed = PictureOf(property);
    if (!typed) {
        return false;
    }
    const P& picture = typed->GetRecord();
    if (picture.pictureKind != kind) {
        return false;
    }
    switch (kind) {
        case kKindNone:
            return true;
        case kKindPath:
        case kKindUrl:
            return NameOf(picture) == name;
        case kKindEmbedded: {
            const QByteArray& bytes = picture.pictureData.Bytes();
            // Cheap checks come first: format, length and prefix turn away different pictures
            // before the stored bytes are read.
            if (picture.pictureParam != formatCode || bytes.size() != byteLength ||
                !bytes.startsWith(block)) {
                return false;
            }
            QByteArray stored;
            // Bytes that cannot be read count as different.
            return ReadBytes(stored) && stored == bytes;
        }
        default:
            return false;
    }
}

uint64_t CPictureUrl::HashProperty(XProperty& property)
{
    XPropT<P>* typed = PictureOf(&property);
    if (!typed) {
        return 0;
    }
    const P& picture = typed->GetRecord();
    const QByteArray& bytes = picture.pictureData.Bytes();
    // The bytes are digested just for embedded pictures; other kinds do not use the value.
    const uint64_t digest =
        picture.pictureKind == kKindEmbedded
            ? DigestWhileInterning(bytes.constData(), static_cast<size_t>(bytes.size()))
            : 0;
    return HashPicture(picture.pictureKind, picture.pictureParam, NameOf(picture), digest);
}

uint64_t CPictureUrl::HashRecord(CDataCached& record)
{
    auto& r = static_cast<CPictureUrl&>(record);
    // Uses the digest saved by StoreBytes, so hashing a record opens no stream.
    return HashPicture(r.kind, r.formatCode, r.name, r.m_bytesDigest);
}

void CPictureUrl::WriteProperties(XAction& action)
{
    switch (kind) {
        case kKindPath:
        case kKindUrl:
            action.OnProperty(kIdKind, &kind, 0);
            action.OnProperty(kIdPath, name.utf16(), static_cast<int32_t>(name.size()));
            break;
        case kKindEmbedded: {
            action.OnProperty(kIdFormatCode, &formatCode, 0);
            IQvStreamMgr* store = Store();
            std::unique_ptr<qvplatform::ByteStream> stream;
            if (store && pictureNumber != 0) {
                stream = store->OpenStream(pictureNumber);
            }
            if (stream) {
                CPictStream bytes(kIdBytes, stream.get());
                // Both the stream and its wrapper are local, so the action must take the bytes
                // during this call.
                action.OnPropertyOnDemand(bytes);
            } else if (auto* failure = dynamic_cast<XWriteFailure*>(&action)) {
                // An action that can report failures learns that the bytes are not there; the name
                // is still written after this.
                failure->OnWriteFailed(kFileNoData);
            }
            action.OnProperty(kIdName, name.utf16(), static_cast<int32_t>(name.size()));
            break;
        }
        default:
            break;
    }
}

IQvImage* CPictureUrl::GetImage()
{
    IQvImgMgr* manager = Manager();
    // The block is empty when no bytes were stored or after DropStorageKey; then the manager is
    // not asked.
    if (!manager || block.isEmpty()) {
        return nullptr;
    }
    switch (kind) {
        case kKindPath:
            return manager->GetFilePicture(name, false);
        case kKindUrl:
            return manager->GetUrlPicture(name, false);
        case kKindEmbedded:
            // With its format the manager makes the picture of the stored bytes on first use;
            // asked without one it only finds a picture that something else already made.
            return manager->GetStoredPicture(pictureNumber, formatCode);
        default:
            return nullptr;
    }
}

IQvImgMgr* CPictureUrl::GetPictureManager(bool refresh)
{
    CDataFactory* factory = GetDataFactory();
    if (refresh && factory) {
        XPtr<XIterator> pictures;
        factory->GetCachedRecords(kTypePictureUrl, pictures);
        XPtr<XObj> next;
        while (pictures && pictures->Next(next)) {
            if (auto* picture = dynamic_cast<CPictureUrl*>(next.Get())) {
                // The result is not used: asking is enough to have the manager make a stored
                // picture not yet made.
                picture->GetImage();
            }
            next.ResetObjectPtr();
        }
    }
    return Manager();
}

bool CPictureUrl::FindEmbedded(XPtr<CPictureUrl>* out, int32_t number)
{
    CDataFactory* factory = GetDataFactory();
    XPtr<XIterator> pictures;
    // Number 0 marks a record without stored bytes and is not searched for; the iterator then
    // stays null and the loop is skipped.
    if (factory && number != 0) {
        factory->GetCachedRecords(kTypePictureUrl, pictures);
    }
    XPtr<XObj> next;
    while (pictures && pictures->Next(next)) {
        auto* picture = dynamic_cast<CPictureUrl*>(next.Get());
        if (picture && picture->kind == kKindEmbedded && picture->pictureNumber == number) {
            return XStoreAddRef(picture, out);
        }
        next.ResetObjectPtr();
    }
    return XQueryFail(out);
}

bool CPictureUrl::FindById(XPtr<CPictureUrl>* out, int32_t id)
{
    CDataFactory* factory = GetDataFactory();
    CDataCached* record = factory ? factory->FindCachedRecord(kTypePictureUrl, id) : nullptr;
    return CastAssign<CPictureUrl>(record, out);
}

bool CPictureUrl::InternPicture(XPtr<CPictureUrl>* out, XProperty* property)
{
    // Must be open across InternValue: the search hashes the property and notes the digest, and
    // the new record's StoreBytes picks it up.
    const CInternDigestScope digest;
    XPtr<CDataCached> record;
    InternValue(property, kTypePictureUrl, &record);
    return CastAssign<CPictureUrl>(record.Get(), out);
}

bool CPictureUrl::InternAddress(CDataUnknown* holder, XPtr<CPictureUrl>* out, const QString& text,
                                int32_t pathKind)
{
    XPtr<XProperty> property;
    if (!holder || text.isEmpty() || !CreateProperty(&property, kPropPictureImage)) {
        return XQueryFail(out);
    }
    P& picture = dynamic_cast<XPropT<P>&>(*property).GetRecord();
    // SetName and GetName look at this bit; without it a new record would refuse the property.
    property->SetMask(kPictureBit);
    picture.pictureKind = pathKind;
    picture.pictureParam = 0;
    picture.pictureUrl = XVariant::InitString(text);
    XPtr<CDataCached> record;
    // No digest scope is needed here, as an address has no bytes to digest.
    holder->InternValue(property.Get(), kTypePictureUrl, &record);
    return CastAssign<CPictureUrl>(record.Get(), out);
}

bool CPictureUrl::CreateFromPath(XPtr<CPictureUrl>* out, const QString& text, int32_t pathKind)
{
    return InternAddress(this, out, text, pathKind);
}

bool CPictureUrl::CreateFromStream(XPtr<CPictureUrl>* out, int32_t format,
                                   qvplatform::ByteStream* stream, const QString& pictureName)
{
    // Format 0 is refused before the stream is read; the full range is checked in CreateEmbedded.
    if (!stream || format == 0) {
        return XQueryFail(out);
    }
    QByteArray bytes;
    CPictStream source(format, stream);
    const bool read = source.Deliver([&](int32_t, const uint8_t* data, int64_t size) {
        bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    });
    if (!read) {
        return XQueryFail(out);
    }
    return CreateEmbedded(out, format, static_cast<int32_t>(bytes.size()), bytes.constData(),
                          pictureName);
}

bool CPictureUrl::CreateEmbedded(XPtr<CPictureUrl>* out, int32_t format, int32_t byteCount,
                                 const void* bytes, const QString& pictureName)
{
    XPtr<XProperty> property;
    // The same format range as in SetEmbedded, checked early so that a property no record would
    // take is not interned.
    if (!bytes || byteCount <= 0 || format < kFirstFormatCode || format > kLastFormatCode ||
        !CreateProperty(&property, kPropPictureImage)) {
        return XQueryFail(out);
    }
    P& picture = dynamic_cast<XPropT<P>&>(*property).GetRecord();
    property->SetMask(kPictureBit);
    picture.pictureKind = kKindEmbedded;
    picture.pictureParam = format;
    picture.pictureData = XVariant::InitBytes(byteCount, bytes);
    picture.pictureUrl = XVariant::InitString(pictureName);
    return InternPicture(out, property.Get());
}

void CPictureUrl::DropStorageKey()
{
    // Must come before the fields are cleared: GetImage finds the picture by kind, number or name
    // and returns null once the block is empty.
    if (IQvImage* image = GetImage()) {
        image->Release();
    }
    block.clear();
    // Back to none, so the record can be set again, and its hash no longer depends on the digest
    // or name left in place.
    kind = kKindNone;
    formatCode = 0;
    pictureNumber = 0;
    byteLength = 0;
}

}  // namespace ywx
