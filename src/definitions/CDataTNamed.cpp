/*
 * Keeps an object's name and carries it through the property calls. SetName posts the text as a
 * property; SetPropertyById takes it in, records old and new text with the factory and answers a
 * change flag, which is 0 when nothing changed.
 */
#include "definitions/CDataTNamed.h"

namespace ywx {

namespace {

// Storage keys with this type in their high half carry a project-wide storage number.
constexpr int32_t kProjectKeyType = kTypeProject;
constexpr int kKeyTypeShift = 32;
constexpr int64_t kKeyValueMask = 0xFFFFFFFF;

}  // namespace

void CDataTNamed::GetDisplayName(QString& out)
{
    XVariant value;
    GetValue(value);
    value.GetString(out);
}

bool CDataTNamed::GetName(XVariant& out)
{
    out.SetString(m_name);
    return true;
}

void CDataTNamed::SetName(const XVariant& value)
{
    QString text;
    if (value.GetString(text) && !text.isEmpty()) {
        SetProperty(kPropIdName, text.utf16(), static_cast<int32_t>(text.size()));
        return;
    }
    SetProperty(kPropIdName, nullptr, 0);
}

int32_t CDataTNamed::SetNameProperty(const char16_t* text, int32_t count)
{
    QString newName;
    if (text) {
        // A count of zero or less means that the text runs to its terminating null, so a caller
        // without a count must pass terminated text.
        newName = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    }
    // Names compare exactly, case included.
    if (newName == m_name) {
        return 0;
    }
    if (newName.isEmpty()) {
        newName = QString();
    }
    // The record needs the old characters, so it comes before m_name is overwritten.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kPropIdName, m_name.utf16(), newName.utf16(),
                                   static_cast<int32_t>(m_name.size()),
                                   static_cast<int32_t>(newName.size()));
    }
    m_name = newName;
    return kChangedName;
}

int32_t CDataTNamed::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kPropIdName:
            return SetNameProperty(static_cast<const char16_t*>(value), extra);
        case kPropIdStorageNumber: {
            // Only a reader sets the storage number; an edit cannot re-key an object.
            CDataFactory* factory = GetDataFactory();
            if (value && factory && factory->IsRecordingSuspended()) {
                ChangeKey(*static_cast<const int32_t*>(value));
            }
            return 0;
        }
        default:
            return 0;
    }
}

void CDataTNamed::WriteProperties(XAction& action)
{
    if (!m_name.isEmpty()) {
        action.OnProperty(kPropIdName, m_name.utf16(), static_cast<int32_t>(m_name.size()));
    }
    const int64_t key = GetStorageKey();
    // A key of (kProjectKeyType << 32) | 7 passes the test and is written as number 7; keys with
    // another type in the high half are left out.
    if (key != kNoStorageKey && static_cast<int32_t>(key >> kKeyTypeShift) == kProjectKeyType) {
        const int32_t number = static_cast<int32_t>(key & kKeyValueMask);
        action.OnProperty(kPropIdStorageNumber, &number, 0);
    }
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
