/*
 * Keeps an edited list of values with its history, and packs it into bytes and back. A Score holds
 * the current pairs and the removed ones; a ScoreItem holds the value now and the one before its
 * first edit, an empty old value meaning that none is recorded. Converting goes through
 * SetNewValue, so it counts as an edit. Write and the reading constructor must keep the same
 * order: version, kind, current pairs, removed pairs.
 */
#include "entities/ValueMapping.h"

#include <algorithm>

#include "definitions/XChFieldDef.h"

namespace nsField {

using ywx::XVariant;

namespace {

// Base types whose values the definition can show as text.
constexpr int32_t kBaseText = 1;
constexpr int32_t kBasePersonName = 2;
constexpr int32_t kBaseMoney = 3;
constexpr int32_t kBaseNumber = 4;
constexpr int32_t kBaseDate = 6;
// Highest tag whose payload the packed form knows.
constexpr int32_t kLastPackedTag = ywx::kVarDate;
// The least bytes a packed pair takes: its flag and one tag byte.
constexpr size_t kMinPairSize = 2;

bool HasTextForm(int32_t baseType)
{
    return baseType == kBaseText || baseType == kBasePersonName || baseType == kBaseMoney ||
           baseType == kBaseNumber || baseType == kBaseDate;
}

XVariant DefaultValueOfKind(int kind)
{
    XVariant value;
    value.Clear(kind);
    return value;
}

bool ReadItems(CBufCursor& cursor, std::vector<ScoreItemPtr>& out)
{
    int32_t count = 0;
    if (!BufGetInt32(cursor, count)) {
        return false;
    }
    // Two bytes per pair bound the count before anything is reserved: with 9 bytes left, 9 / 2 =
    // 4, so a count of 5 is refused.
    if (count < 0 || cursor.Remaining() / kMinPairSize < static_cast<size_t>(count)) {
        cursor.damaged = true;
        return false;
    }
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_shared<ScoreItem>();
        if (!item->Read(cursor)) {
            return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}

}  // namespace

int CTypeFieldDefConverter::GetValueKind()
{
    return m_fieldDef ? ywx::GetFieldValueKind(m_fieldDef->GetTypeWord()) : ywx::kVarEmpty;
}

void CTypeFieldDefConverter::Convert(XVariant& value)
{
    // Without a definition the value stays as it is, although GetValueKind then answers the empty
    // kind.
    if (!m_fieldDef) {
        return;
    }
    const uint32_t typeWord = m_fieldDef->GetTypeWord();
    QString text;
    // Formatting is tried only if the value already has the kind the field expects. In every other
    // case, and when formatting fails, the value is replaced by empty text.
    if (HasTextForm(m_fieldDef->GetBaseType()) && value.Kind() == ywx::GetFieldValueKind(typeWord)) {
        XVariant formatted = value;
        if (m_fieldDef->FormatValueAsText(formatted) && formatted.Kind() == ywx::kVarText) {
            text = formatted.Text();
        }
    }
    value.SetString(text);
}

bool ScoreItem::GetOldValue(XVariant& out) const
{
    if (m_oldValue.Kind() == ywx::kVarEmpty) {
        return false;
    }
    out = m_oldValue;
    return true;
}

void ScoreItem::SetNewValue(const XVariant& value)
{
    // Going from A to B to C keeps A: the first call moves A here, the second finds the place
    // taken and only replaces B. While the current value is empty there is nothing to keep, so a
    // later edit can still fill the old value.
    if (m_oldValue.Kind() == ywx::kVarEmpty) {
        m_oldValue = m_newValue;
    }
    m_newValue = value;
}

void ScoreItem::ApplyConverter(ITypeConverter* converter)
{
    if (!converter) {
        return;
    }
    XVariant value = m_newValue;
    converter->Convert(value);
    SetNewValue(value);
}

std::shared_ptr<ScoreItem> ScoreItem::Clone(bool withHistory) const
{
    auto clone = std::make_shared<ScoreItem>(m_newValue);
    if (withHistory) {
        clone->m_oldValue = m_oldValue;
    }
    return clone;
}

bool ScoreItem::Matches(const ScoreItem& other) const
{
    // Only the current values are compared; two pairs with different histories can match.
    return &other == this || other.m_newValue.IsEqual(m_newValue);
}

int ScoreItem::Write(uint8_t** cursor, bool withHistory) const
{
    // The flag tells Read whether an old value follows. With history, an empty old value still
    // takes its tag byte, so the layout depends on the flag alone.
    int size = BufPutByte(cursor, withHistory ? 1 : 0);
    size += WriteValue(cursor, m_newValue);
    if (withHistory) {
        size += WriteValue(cursor, m_oldValue);
    }
    return size;
}

bool ScoreItem::Read(CBufCursor& cursor)
{
    uint8_t flag = 0;
    // Both values are read into locals, so a buffer that ends early leaves the pair unchanged.
    XVariant newValue;
    XVariant oldValue;
    if (!BufGetByte(cursor, flag) || !ReadValue(cursor, newValue)) {
        return false;
    }
    if (flag != 0 && !ReadValue(cursor, oldValue)) {
        return false;
    }
    m_newValue = std::move(newValue);
    m_oldValue = std::move(oldValue);
    return true;
}

int WriteValue(uint8_t** cursor, const XVariant& value)
{
    const int32_t tag = value.Kind();
    // The tag is cut to one byte and ReadValue widens it as signed, so -1 travels as 0xFF and
    // comes back as -1.
    int size = BufPutByte(cursor, static_cast<uint8_t>(tag));
    switch (tag) {
        case ywx::kVarText:
            size += BufPutText(cursor, value.Text());
            break;
        case ywx::kVarBool:
            size += BufPutByte(cursor, value.GetBool() ? 1 : 0);
            break;
        case ywx::kVarInt:
            size += BufPutInt32(cursor, value.GetInt());
            break;
        case ywx::kVarAmount:
            size += BufPutInt32(cursor, static_cast<int32_t>(value.Low()));
            size += BufPutInt32(cursor, static_cast<int32_t>(value.High()));
            break;
        case ywx::kVarNumber:
        case ywx::kVarDate:
            size += BufPutDouble(cursor, value.GetDouble());
            break;
        // Any other kind is packed as its tag alone, which ReadValue expects too.
        default:
            break;
    }
    return size;
}

bool ReadValue(CBufCursor& cursor, XVariant& out)
{
    uint8_t byte = 0;
    if (!BufGetByte(cursor, byte)) {
        return false;
    }
    const auto tag = static_cast<int32_t>(static_cast<int8_t>(byte));
    if (tag < ywx::kVarEmpty || tag > kLastPackedTag) {
        // Unknown tags carry no payload; only the tag is kept.
        out.Clear(tag);
        return true;
    }
    switch (tag) {
        case ywx::kVarText: {
            QString text;
            // The answer is not used because a negative count also gives false without being
            // damage; such a count yields empty text, and only a damaged cursor fails the read.
            BufGetText(cursor, text);
            if (cursor.damaged) {
                return false;
            }
            out.SetString(text);
            return true;
        }
        case ywx::kVarBool: {
            uint8_t flag = 0;
            if (!BufGetByte(cursor, flag)) {
                return false;
            }
            out.SetBool(flag != 0);
            return true;
        }
        case ywx::kVarInt: {
            int32_t value = 0;
            if (!BufGetInt32(cursor, value)) {
                return false;
            }
            out.AssignInt(value);
            return true;
        }
        case ywx::kVarAmount: {
            int32_t low = 0;
            int32_t high = 0;
            if (!BufGetInt32(cursor, low) || !BufGetInt32(cursor, high)) {
                return false;
            }
            out.AssignAmount(static_cast<uint32_t>(low), static_cast<uint32_t>(high));
            return true;
        }
        case ywx::kVarNumber:
        case ywx::kVarDate: {
            double value = 0;
            if (!BufGetDouble(cursor, value)) {
                return false;
            }
            // Numbers and dates share the same eight-byte payload, so the tag must be passed on to
            // tell them apart.
            out.SetTypedDouble(value, static_cast<ywx::EVariantKind>(tag));
            return true;
        }
        default:
            out.Clear(tag);
            return true;
    }
}

Score::Score(const uint8_t* data, size_t size)
{
    if (!data) {
        return;
    }
    CBufCursor cursor(data, size);
    int32_t version = 0;
    uint8_t kind = 0;
    // Both lists are read into locals, so a buffer that breaks off among the removed pairs does
    // not leave the current ones filled in.
    std::vector<ScoreItemPtr> items;
    std::vector<ScoreItemPtr> removed;
    if (!BufGetInt32(cursor, version) || !BufGetByte(cursor, kind) || !ReadItems(cursor, items) ||
        !ReadItems(cursor, removed)) {
        // A damaged mapping changes nothing: it stays empty.
        m_damaged = true;
        return;
    }
    m_kind = kind;
    m_items = std::move(items);
    m_removed = std::move(removed);
}

ScoreItemPtr Score::GetItem(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return m_items[static_cast<size_t>(index)];
}

ScoreItemPtr Score::AddItem(int index)
{
    auto item = std::make_shared<ScoreItem>(DefaultValueOfKind(m_kind));
    const int count = GetCount();
    // An index outside the list moves to the nearer end: in a list of three, -1 inserts at the
    // front and 10 appends.
    const int place = std::clamp(index, 0, count);
    m_items.insert(m_items.begin() + place, item);
    return item;
}

void Score::RemoveItem(int index)
{
    if (index < 0 || index >= GetCount()) {
        return;
    }
    // The pair must be saved before the erase; it keeps its history, and the removed list stays in
    // order of removal.
    m_removed.push_back(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
}

void Score::ApplyConverter(ITypeConverter* converter)
{
    if (!converter) {
        return;
    }
    m_kind = converter->GetValueKind();
    // Removed pairs are not converted and keep the values they had when taken out.
    for (const ScoreItemPtr& item : m_items) {
        item->ApplyConverter(converter);
    }
}

std::shared_ptr<Score> Score::Clone(bool withHistory) const
{
    auto clone = std::make_shared<Score>(m_kind);
    // Pairs are cloned rather than shared, so edits to the copy do not reach this mapping.
    for (const ScoreItemPtr& item : m_items) {
        clone->m_items.push_back(item->Clone(withHistory));
    }
    if (withHistory) {
        for (const ScoreItemPtr& item : m_removed) {
            clone->m_removed.push_back(item->Clone(withHistory));
        }
    }
    return clone;
}

int Score::Write(uint8_t* buffer, bool withHistory) const
{
    uint8_t* cursor = buffer;
    // For a null buffer the cursor is null as well, so the puts below only add up sizes. An empty
    // mapping measures 4 + 1 + 4 + 4 = 13 bytes. Measure and fill with the same withHistory, or
    // the sizes can differ.
    uint8_t** at = buffer ? &cursor : nullptr;
    int size = BufPutInt32(at, kScoreVersion);
    size += BufPutByte(at, static_cast<uint8_t>(m_kind));
    size += BufPutInt32(at, GetCount());
    for (const ScoreItemPtr& item : m_items) {
        size += item->Write(at, withHistory);
    }
    // The second count is written as 0 even without history, because the constructor reads two
    // lists in any case.
    size += BufPutInt32(at, withHistory ? static_cast<int32_t>(m_removed.size()) : 0);
    if (withHistory) {
        for (const ScoreItemPtr& item : m_removed) {
            size += item->Write(at, withHistory);
        }
    }
    return size;
}

}  // namespace nsField
