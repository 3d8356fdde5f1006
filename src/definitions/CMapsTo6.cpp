/*
 * Turns source values into result values through a table of key texts, and converts its entries to
 * and from packed bytes. MakeKey gives the key for adding, looking up and testing the default, so
 * a value that fits the key type and an entry made from an equal value meet at the same text.
 * While letter case is ignored, a second map leads from the folded key to the stored one, and both
 * maps must change together. A new key type or a new owner can change the keys, so both operations
 * add the entries again through AddMapping instead of editing them in place.
 */
#include "definitions/CMapsTo6.h"

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XRefMapper.h"
#include "definitions/PackedBytes.h"
#include "definitions/ValueConversions.h"
#include "definitions/XChFieldDef.h"

namespace ywx {

namespace {

constexpr int32_t kTypeWordText = 0x0101;
constexpr int32_t kTypeWordPersonName = 0x0702;
constexpr int32_t kFormulaBit = 0x10000;
constexpr int32_t kBaseTypeMask = 0xFF;
constexpr int32_t kBasePersonName = 2;

// The low byte alone picks the converter and the value kind, so 0x0702 and 0x10702 both have base
// 2.
int32_t BaseOf(int32_t type)
{
    return type & kBaseTypeMask;
}

int32_t ValueKindOf(int32_t type)
{
    return FieldTypeToValueKind(BaseOf(type));
}

// Null both for a value without an object and for an object that is not a data object; callers
// treat the two alike.
CDataUnknown* DataObjectOf(const XVariant& value)
{
    XObj* object = value.GetObject();
    return object ? object->AsDataObject() : nullptr;
}

// Writes the kind as a tag, then the content that kind needs. UnpackValue must read the same
// fields in the same order, so a change here has to be made there too.
void PackValue(CPackedWriter& out, const XVariant& value)
{
    out.WriteInt32(value.Kind());
    switch (value.Kind()) {
        case kVarObject: {
            CDataUnknown* data = DataObjectOf(value);
            // The record itself is not written, only its id; -1 stands for a value with no data
            // object behind it.
            out.WriteInt32(data ? data->GetId() : -1);
            break;
        }
        case kVarText:
            out.WriteText(value.Text());
            break;
        case kVarAmount:
            out.WriteInt32(static_cast<int32_t>(value.Low()));
            out.WriteInt32(static_cast<int32_t>(value.High()));
            break;
        case kVarNumber:
        case kVarDate:
            out.WriteDouble(value.GetDouble());
            break;
        // The remaining kinds are stored as the bare tag and come back from UnpackValue as an
        // empty value.
        default:
            break;
    }
}

// False means the bytes cannot be used. A well-formed object id that finds no picture still counts
// as read and gives an empty value, so the reader stays in step for the value that follows.
bool UnpackValue(CPackedReader& in, CDataUnknown* project, XVariant& out)
{
    int32_t tag = 0;
    if (!in.ReadInt32(tag)) {
        return false;
    }
    switch (tag) {
        case kVarObject: {
            int32_t id = 0;
            if (!in.ReadInt32(id)) {
                return false;
            }
            XPtr<CDataUnknown> picture;
            if (project && project->FindObject(kTypePictureUrl, id, &picture) && picture) {
                out.SetObject(picture.Get());
            } else {
                out.Clear();
            }
            return true;
        }
        case kVarText: {
            QString text;
            if (!in.ReadText(text)) {
                return false;
            }
            out.SetString(text);
            return true;
        }
        case kVarAmount: {
            int32_t low = 0;
            int32_t high = 0;
            if (!in.ReadInt32(low) || !in.ReadInt32(high)) {
                return false;
            }
            out.AssignAmount(static_cast<uint32_t>(low), static_cast<uint32_t>(high));
            return true;
        }
        case kVarNumber:
        case kVarDate: {
            double number = 0;
            if (!in.ReadDouble(number)) {
                return false;
            }
            // Numbers and dates share one layout, and the tag is what restores the right kind.
            out.SetTypedDouble(number, static_cast<EVariantKind>(tag));
            return true;
        }
        default:
            // A tag outside the known range means the position in the data can no longer be relied
            // on, so the reader is marked damaged as well.
            if (tag < kVarEmpty || tag > kVarDateSpan) {
                in.MarkDamaged();
                return false;
            }
            out.Clear();
            return true;
    }
}

}  // namespace

CMapsTo6::CMapsTo6(CDataUnknown* owner)
    : m_owner(owner), m_keyType(kTypeWordText), m_resultType(kTypeWordText)
{
}

XPtr<CMapsTo6> CMapsTo6::Copy() const
{
    return Clone(true);
}

// The entry map and the folded map are copied as a pair, since Find follows a folded key into the
// entries.
XPtr<CMapsTo6> CMapsTo6::Clone(bool withEntries) const
{
    XPtr<CMapsTo6> copy(new CMapsTo6(m_owner));
    copy->m_sourceField = m_sourceField;
    copy->m_keyType = m_keyType;
    copy->m_resultType = m_resultType;
    copy->m_defaultKey = m_defaultKey;
    copy->m_hasDefault = m_hasDefault;
    copy->m_caseSensitive = m_caseSensitive;
    if (withEntries) {
        copy->m_entries = m_entries;
        copy->m_folded = m_folded;
    }
    return copy;
}

// Works on copies of the entries, because Clear empties the maps and also drops the default key
// from which GetEntries works out each entry's default mark.
void CMapsTo6::RemapObjects(XRefMapper& mapper, CDataUnknown* newOwner)
{
    auto remap = [&mapper](XVariant& value) {
        if (value.Kind() != kVarObject) {
            return true;
        }
        CDataUnknown* data = DataObjectOf(value);
        XPtr<CDataUnknown> counterpart = data ? mapper.MapObject(data) : XPtr<CDataUnknown>();
        if (!counterpart) {
            return false;
        }
        value.SetObject(counterpart.Get());
        return true;
    };
    // Picture keys are made from the picture's id, so the table is built again under the new
    // owner.
    const std::vector<CValueMapEntry> entries = GetEntries();
    Clear();
    // The owner has to change before entries are added: BelongsHere compares each object's root
    // with it and would refuse the mapped pictures under the old one.
    m_owner = newOwner;
    for (CValueMapEntry entry : entries) {
        if (remap(entry.source) && remap(entry.result)) {
            AddMapping(entry.source, entry.result, entry.isDefault);
        }
    }
}

void CMapsTo6::SetSourceField(XChFieldDef* field)
{
    m_sourceField = XPtr<XChFieldDef>(field);
}

// Fails when the value's kind is not the one the key type calls for, when a picture has no record,
// or when the value has no text form. A picture with record id 57 gets the key "57".
bool CMapsTo6::MakeKey(const XVariant& source, QString& key) const
{
    if (source.Kind() != ValueKindOf(m_keyType)) {
        return false;
    }
    if (source.Kind() == kVarObject) {
        // A picture is known by its record's id within the project.
        CDataUnknown* data = DataObjectOf(source);
        if (!data) {
            return false;
        }
        key = QString::number(data->GetId());
        return true;
    }
    // The conversion changes its argument, so it runs on a copy and the caller's value keeps its
    // kind.
    XVariant text = source;
    if (!ValueToText(text, m_sourceField.Get(), m_owner)) {
        return false;
    }
    key = text.Text();
    return true;
}

// Values that are not objects pass. An object needs a data object whose factory has this owner as
// its root; with no owner set, an object from anywhere is accepted.
bool CMapsTo6::BelongsHere(const XVariant& value) const
{
    if (value.Kind() != kVarObject && value.Kind() != kVarObjectWord) {
        return true;
    }
    CDataUnknown* data = DataObjectOf(value);
    if (!data) {
        return false;
    }
    CDataFactory* factory = data->GetDataFactory();
    return !m_owner || (factory && factory->GetRootObject() == m_owner);
}

bool CMapsTo6::SameKey(const QString& a, const QString& b) const
{
    return m_caseSensitive ? a == b : a.compare(b, Qt::CaseInsensitive) == 0;
}

// Tries the exact spelling first and the folded form only when case is ignored. With "Red" stored,
// "RED" misses the entries, folds to "red", which leads to "Red" and so to its slot.
const CMapsTo6::SSlot* CMapsTo6::Find(const QString& key) const
{
    const auto exact = m_entries.find(key);
    if (exact != m_entries.end()) {
        return &exact->second;
    }
    if (m_caseSensitive) {
        return nullptr;
    }
    const auto folded = m_folded.find(key.toCaseFolded());
    if (folded == m_folded.end()) {
        return nullptr;
    }
    const auto entry = m_entries.find(folded->second);
    return entry == m_entries.end() ? nullptr : &entry->second;
}

// All checks come before the first change, so a refused pair leaves the table as it was. A key
// that is already there gets the new source and result.
bool CMapsTo6::AddMapping(const XVariant& source, const XVariant& result, bool makeDefault)
{
    QString key;
    if (result.Kind() != ValueKindOf(m_resultType) || !BelongsHere(source) ||
        !BelongsHere(result) || !MakeKey(source, key)) {
        return false;
    }
    if (!m_caseSensitive) {
        const QString fold = key.toCaseFolded();
        const auto old = m_folded.find(fold);
        if (old != m_folded.end()) {
            // Keys that differ only in case count as one, so the older spelling goes: adding "RED"
            // after "Red" erases "Red" and points the folded "red" at "RED".
            m_entries.erase(old->second);
        }
        m_folded[fold] = key;
    }
    m_entries[key] = SSlot{source, result};
    if (makeDefault) {
        m_defaultKey = key;
        m_hasDefault = true;
    }
    return true;
}

// The default also serves a source that yields no key at all, such as one of the wrong kind. On
// false, out is left untouched.
bool CMapsTo6::Lookup(const XVariant& source, XVariant& out, bool useDefault) const
{
    QString key;
    const SSlot* slot = MakeKey(source, key) ? Find(key) : nullptr;
    if (!slot && useDefault && m_hasDefault) {
        slot = Find(m_defaultKey);
    }
    if (!slot) {
        return false;
    }
    out = slot->result;
    return true;
}

bool CMapsTo6::IsDefaultKey(const XVariant& source) const
{
    QString key;
    return m_hasDefault && MakeKey(source, key) && SameKey(key, m_defaultKey);
}

// The folded map is filled only while case is ignored, so switching with entries present would
// leave the two maps out of step.
bool CMapsTo6::SetCaseSensitive(bool on)
{
    if (!m_entries.empty()) {
        return false;
    }
    m_caseSensitive = on;
    return true;
}

std::vector<CValueMapEntry> CMapsTo6::GetEntries() const
{
    std::vector<CValueMapEntry> entries;
    entries.reserve(m_entries.size());
    for (const auto& [key, slot] : m_entries) {
        entries.push_back({slot.source, slot.result, m_hasDefault && SameKey(key, m_defaultKey)});
    }
    return entries;
}

void CMapsTo6::Clear()
{
    m_entries.clear();
    m_folded.clear();
    m_defaultKey.clear();
    m_hasDefault = false;
}

// Person names are keyed as plain text. Entries whose source does not convert are dropped, and if
// two sources end in the same key, the one later in the old key order stays.
bool CMapsTo6::SetKeyType(int32_t type)
{
    if (type == kTypeWordPersonName) {
        type = kTypeWordText;
    }
    const ValueConverter convert = ConverterForBaseType(BaseOf(type));
    if (!convert) {
        return false;
    }
    // The entries are made again under the new type, into a fresh table that replaces the old.
    XPtr<CMapsTo6> rebuilt = Clone(false);
    rebuilt->m_keyType = type;
    // The clone brings the old default key along. Clearing the flag means a default exists
    // afterwards only if its entry survives the conversion and AddMapping sets it again.
    rebuilt->m_hasDefault = false;
    for (const auto& [key, slot] : m_entries) {
        XVariant source = slot.source;
        if (!convert(source, m_sourceField.Get(), m_owner)) {
            continue;
        }
        rebuilt->AddMapping(source, slot.result, m_hasDefault && SameKey(key, m_defaultKey));
    }
    m_keyType = type;
    m_entries = std::move(rebuilt->m_entries);
    m_folded = std::move(rebuilt->m_folded);
    m_defaultKey = rebuilt->m_defaultKey;
    m_hasDefault = rebuilt->m_hasDefault;
    return true;
}

// Keys do not depend on the results, so the results are converted in place and the maps keep their
// shape.
bool CMapsTo6::SetResultType(int32_t type, XChFieldDef* format)
{
    if (BaseOf(type) == kBasePersonName) {
        // The formula bit lies outside the base type and must survive the change to text: 0x10702
        // becomes 0x10101.
        type = kTypeWordText | (type & kFormulaBit);
    }
    const ValueConverter convert = ConverterForBaseType(BaseOf(type));
    if (!convert) {
        return false;
    }
    for (auto& [key, slot] : m_entries) {
        convert(slot.result, format, m_owner);
    }
    m_resultType = type;
    return true;
}

QByteArray CMapsTo6::PackEntry(const CValueMapEntry& entry)
{
    CPackedWriter out;
    out.WriteUInt8(entry.isDefault ? kValueMapEntryDefault : 0);
    PackValue(out, entry.source);
    PackValue(out, entry.result);
    const std::vector<uint8_t>& bytes = out.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

bool CMapsTo6::UnpackEntry(const uint8_t* data, int32_t count, CDataUnknown* project,
                           CValueMapEntry& out)
{
    if (!data || count <= 0) {
        return false;
    }
    CPackedReader in(data, count);
    uint8_t flag = 0;
    CValueMapEntry entry;
    // Bytes left over after the second value make the entry invalid, just as missing ones do.
    // Reading goes into a local entry, so out changes only on success.
    if (!in.ReadUInt8(flag) || !UnpackValue(in, project, entry.source) ||
        !UnpackValue(in, project, entry.result) || in.Remaining() != 0) {
        return false;
    }
    entry.isDefault = (flag & kValueMapEntryDefault) != 0;
    out = std::move(entry);
    return true;
}

bool CMapsTo6::AddPackedEntry(const uint8_t* data, int32_t count)
{
    CValueMapEntry entry;
    return UnpackEntry(data, count, m_owner, entry) &&
           AddMapping(entry.source, entry.result, entry.isDefault);
}

}  // namespace ywx
