// The field-value design-item kind (14): a text, a field definition whose value is shown, a
// picture or no value, each carried by its own property; an undecided kind follows the first
// value that is set.

#include <QString>

#include "core/CDataFactory.h"
#include "core/XVersion.h"
#include "definitions/CDesignItem.h"
#include "definitions/DesignItemKinds.h"
#include "definitions/XChFieldDef.h"
#include "styles/CFieldValStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// The field definition and the picture carry an int32 object id, the text carries UTF-16
// characters with their count, and the kind is one byte.
enum EValueKindId : int32_t {
    kIdFieldDef = 810,
    kIdText = 819,
    kIdPicture = 842,
    kIdNoValue = 880,
    kIdValueKind = 896,
};

enum EValueKind : int32_t {
    kValueText = 0,
    kValueFieldDef = 1,
    kValuePicture = 2,
    kValueNone = 3,
    kValueUndecided = 4,
};

// The two bits are independent: an item may have a kind without a value, and WriteValue handles
// each part by its own bit.
constexpr uint32_t kMaskKind = CFieldValStyle::kMaskSourceMode;
constexpr uint32_t kMaskValue = CFieldValStyle::kMaskSourceValue;
constexpr uint32_t kAllFields = CFieldValStyle::kAllFieldsMask;
constexpr int32_t kVersionValueKind = 0xA00F2;
// Taken when an action names no format version; being above kVersionValueKind, it makes WriteValue
// store the kind.
constexpr int32_t kCurrentVersion = 0xB00F2;
// Projects from this version on keep an undecided kind when a value comes in.
constexpr int kVersionKeepsUndecided = 25;
// Field definitions of this data type hold pictures.
constexpr int32_t kDataTypePicture = 5;
// Means no object in both directions: IdOf answers it for a missing object, and SetObjectValue
// takes it as a request to clear.
constexpr int32_t kNoId = -1;
constexpr int32_t kDefaultPictureId = 0;

CFieldValStyle* HeldRecord(CDesignItem& item)
{
    auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(item.Held());
    return typed ? &typed->GetRecord() : nullptr;
}

CDataUnknown* ValueObject(const CFieldValStyle& record)
{
    XObj* object = record.sourceValue.GetObject();
    return object ? object->AsDataObject() : nullptr;
}

int32_t IdOf(CDataUnknown* object)
{
    return object ? object->GetId() : kNoId;
}

// The id of the object in the item's factory; a picture of another factory is interned here
// first.
int32_t LocalId(CDesignItem& item, XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    if (!data) {
        return kNoId;
    }
    // An id has meaning within one factory, so a picture from elsewhere needs an id of the item's
    // factory. Ids of 0 or less from that step count as no object.
    if (data->GetDataFactory() == item.GetDataFactory()) {
        return data->GetId();
    }
    XPtr<CDataCached> picture = XPtr<CDataCached>::Cast(static_cast<XObj*>(data));
    const int32_t id = IdInFactory(picture, item.GetDataFactory());
    return id > 0 ? id : kNoId;
}

void PrepareValue(CDesignItem& item, int32_t kind)
{
    EnsureHeldStyle(item, kind);
    if (XProperty* held = item.Held()) {
        // Clearing first makes the flag word exactly the fields of this style, with no older flags
        // left in it.
        held->ClearFieldMask(~0U);
        held->OrFieldMask(kAllFields);
    }
}

// Sends the kind before the value, because a change of kind clears the old value through its own
// property. In the other order, a picture put on a text item would be stored first and then wiped
// when the kind leaves text and SetTextValue stores the empty text.
void ApplyValue(CDesignItem& item, XProperty& style)
{
    auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(&style);
    if (!typed) {
        return;
    }
    const CFieldValStyle& given = typed->GetRecord();
    if (style.GetMask() & kMaskKind) {
        const auto kind = static_cast<uint8_t>(given.sourceMode);
        item.SetProperty(kIdValueKind, &kind, 0);
    }
    if ((style.GetMask() & kMaskValue) == 0) {
        return;
    }
    switch (given.sourceMode) {
        case kValueText:
            if (given.sourceValue.Kind() == kVarText) {
                const QString& text = given.sourceValue.Text();
                item.SetProperty(kIdText, text.utf16(), static_cast<int32_t>(text.size()));
            } else if (given.sourceValue.Kind() == kVarEmpty) {
                // An empty value goes as a null text, which SetTextValue tells apart from a text
                // of length 0.
                item.SetProperty(kIdText, nullptr, 0);
            }
            break;
        case kValueFieldDef: {
            // A missing object gives -1, which clears the held value. The id is taken as it is,
            // while a picture goes through LocalId.
            const int32_t id = IdOf(ValueObject(given));
            item.SetProperty(kIdFieldDef, &id, 0);
            break;
        }
        case kValuePicture: {
            const int32_t id = LocalId(item, given.sourceValue.GetObject());
            item.SetProperty(kIdPicture, &id, 0);
            break;
        }
        case kValueNone: {
            const int32_t none = 0;
            item.SetProperty(kIdNoValue, &none, 0);
            break;
        }
        default:
            break;
    }
}

void WriteEmptyText(XAction& action)
{
    static const char16_t kEmpty[] = u"";
    action.OnProperty(kIdText, kEmpty, 0);
}

// Before value kinds were stored, an item without a value under a restriction of a picture
// field wrote the project's default picture.
void WriteOldNoValue(CDesignItem& item, XAction& action)
{
    // Climbs the owners to the nearest restriction, whose id is then looked up as that of a field
    // definition. The step limit ends the climb should the owners form a ring; the type is tested
    // again afterwards because the loop may also end with no owner or at the limit.
    CDataUnknown* set = item.GetOwner();
    constexpr int kMaxSteps = 1 << 16;
    for (int steps = 0; set && set->GetTypeCode() != kTypeClamping && steps < kMaxSteps; ++steps) {
        set = set->GetOwner();
    }
    XPtr<XChFieldDef> field;
    if (set && set->GetTypeCode() == kTypeClamping &&
        item.FindObjectTyped(kTypeFieldDef, set->GetId(), field) && field &&
        field->GetDataType() == kDataTypePicture) {
        XPtr<CDataUnknown> picture;
        item.FindObjectTyped(kTypePictureUrl, kDefaultPictureId, picture);
        const int32_t id = IdOf(picture.Get());
        action.OnProperty(kIdPicture, &id, 0);
        return;
    }
    WriteEmptyText(action);
}

// Writes the kind and the value, each if its mask bit is set. For a version before 0xA00F2 the
// kind byte is left out, so there the property that carries the value is what shows the kind.
void WriteValue(CDesignItem& item, XAction& action)
{
    CFieldValStyle* held = HeldRecord(item);
    if (!held) {
        return;
    }
    const int32_t* given = action.GetFormatVersion();
    const int32_t version = given ? *given : kCurrentVersion;
    const uint32_t mask = item.Held()->GetMask();
    if (mask & kMaskKind) {
        if (version >= kVersionValueKind) {
            const auto kind = static_cast<uint8_t>(held->sourceMode);
            action.OnProperty(kIdValueKind, &kind, 0);
        } else if (held->sourceMode == kValueNone) {
            WriteOldNoValue(item, action);
        }
    }
    if ((mask & kMaskValue) == 0) {
        return;
    }
    switch (held->sourceMode) {
        case kValueText:
            if (held->sourceValue.Kind() == kVarText) {
                const QString& text = held->sourceValue.Text();
                action.OnProperty(kIdText, text.utf16(), static_cast<int32_t>(text.size()));
            }
            break;
        case kValueFieldDef: {
            const int32_t id = IdOf(ValueObject(*held));
            action.OnProperty(kIdFieldDef, &id, 0);
            break;
        }
        case kValuePicture: {
            const int32_t id = IdOf(ValueObject(*held));
            action.OnProperty(kIdPicture, &id, 0);
            break;
        }
        case kValueNone:
            if (version < kVersionValueKind) {
                WriteEmptyText(action);
            } else {
                const uint8_t yes = 1;
                action.OnProperty(kIdNoValue, &yes, 0);
            }
            break;
        default:
            break;
    }
}

int ProjectVersionNumber(CDesignItem& item)
{
    auto* version = dynamic_cast<XVersion*>(item.GetDataFactory());
    // A factory without a version counts as 25, so an undecided kind stays undecided there.
    return version ? version->GetVersionFlag() : kVersionKeepsUndecided;
}

// Takes -1, or an id that finds nothing, as a request to clear; a null pointer changes nothing.
// When neither side has an object the answer is 0, so clearing leaves a held text in place.
int32_t SetObjectValue(CDesignItem& item, CFieldValStyle& held, int32_t id, int32_t typeCode,
                       const void* value)
{
    if (!value) {
        return 0;
    }
    XPtr<CDataUnknown> found;
    const int32_t objectId = *static_cast<const int32_t*>(value);
    if (objectId != kNoId) {
        item.FindObjectTyped(typeCode, objectId, found);
    }
    CDataUnknown* current = ValueObject(held);
    if (found.Get() == current) {
        return 0;
    }
    if (CDataFactory* factory = item.GetDataFactory()) {
        factory->RecordReferenceChange(&item, id, current, found.Get());
    }
    if (found) {
        held.sourceValue.SetObject(found.Root());
    } else {
        held.sourceValue.Clear();
    }
    // The bit is set even after a clear, so that WriteValue puts out the id -1 for a field or
    // picture kind.
    item.Held()->SetMask(item.Held()->GetMask() | kMaskValue);
    return kItemChanged;
}

int32_t SetTextValue(CDesignItem& item, CFieldValStyle& held, const void* value, int32_t extra)
{
    const bool heldIsText = held.sourceValue.Kind() == kVarText;
    const QString before = heldIsText ? held.sourceValue.Text() : QString();
    const auto* text = static_cast<const char16_t*>(value);
    // No text over no text answers 0 and is not recorded, yet it turns the item into a text item
    // with an empty text. SetValueKind can reach this when it clears a text kind that has no text
    // value.
    if (!heldIsText && !text) {
        held.sourceMode = kValueText;
        held.sourceValue.SetString(QStringLiteral(""));
        return 0;
    }
    // Exactly the given number of characters; none stores the empty text.
    const QString after = text && extra > 0 ? QString::fromUtf16(text, extra) : QStringLiteral("");
    CDataFactory* factory = item.GetDataFactory();
    // With text on both sides one entry covers the change, and equal texts make none. When one
    // side is missing, before and after are recorded separately with null for that side, so that
    // no text and empty text stay different in the history.
    if (heldIsText && text) {
        if (before == after) {
            return 0;
        }
        if (factory) {
            factory->RecordValueChange(&item, kIdText, before.utf16(), after.utf16(),
                                       static_cast<int32_t>(before.size()),
                                       static_cast<int32_t>(after.size()));
        }
    } else if (factory) {
        factory->RecordValueBefore(&item, kIdText, heldIsText ? before.utf16() : nullptr,
                                   heldIsText ? static_cast<int32_t>(before.size()) : 0);
        factory->RecordValueAfter(&item, kIdText, text ? after.utf16() : nullptr,
                                  text ? static_cast<int32_t>(after.size()) : 0);
    }
    held.sourceValue.SetString(after);
    item.Held()->SetMask(item.Held()->GetMask() | kMaskValue);
    return kItemChanged;
}

// Reads the kind as one byte, the form in which ApplyValue and the undo entries pass it. While the
// mask lacks the kind bit, the kind is stored without an undo entry; after that, a repeat of the
// current kind answers 0.
int32_t SetValueKind(CDesignItem& item, CFieldValStyle& held, const void* value)
{
    if (!value) {
        return 0;
    }
    const int32_t kind = *static_cast<const uint8_t*>(value);
    XProperty* property = item.Held();
    if ((property->GetMask() & kMaskKind) == 0) {
        held.sourceMode = kind;
        return kItemChanged;
    }
    const int32_t old = held.sourceMode;
    if (kind == old) {
        return 0;
    }
    CDataFactory* factory = item.GetDataFactory();
    // The old value is cleared through its own property, so its undo entry comes ahead of that of
    // the kind. While recording is suspended the value is left alone and just the kind changes.
    if (factory && !factory->IsRecordingSuspended()) {
        const int32_t none = kNoId;
        switch (old) {
            case kValueText:
                item.SetProperty(kIdText, nullptr, 0);
                break;
            case kValueFieldDef:
                item.SetProperty(kIdFieldDef, &none, 0);
                break;
            case kValuePicture:
                item.SetProperty(kIdPicture, &none, 0);
                break;
            default:
                break;
        }
    }
    if (factory) {
        const auto before = static_cast<uint8_t>(old);
        const auto after = static_cast<uint8_t>(kind);
        factory->RecordValueChange(&item, kIdValueKind, &before, &after, 0, 0);
    }
    // Stored last, since clearing the text above may itself set the mode to text.
    held.sourceMode = kind;
    return kItemChanged;
}

int32_t SetValue(CDesignItem& item, int32_t id, const void* value, int32_t extra)
{
    CFieldValStyle* held = HeldRecord(item);
    if (!held) {
        return 0;
    }
    // In projects below 25 the first value decides the kind before it is stored: a picture,
    // property 842, turns kind 4 into 2. The kind is recorded on its own and stays decided even if
    // the value itself then changes nothing.
    if (held->sourceMode == kValueUndecided &&
        (id == kIdFieldDef || id == kIdText || id == kIdPicture) &&
        ProjectVersionNumber(item) < kVersionKeepsUndecided) {
        const int32_t decided =
            id == kIdFieldDef ? kValueFieldDef : (id == kIdText ? kValueText : kValuePicture);
        if (CDataFactory* factory = item.GetDataFactory()) {
            const auto before = static_cast<uint8_t>(kValueUndecided);
            const auto after = static_cast<uint8_t>(decided);
            factory->RecordValueChange(&item, kIdValueKind, &before, &after, 0, 0);
        }
        held->sourceMode = decided;
    }
    switch (id) {
        case kIdFieldDef:
            return SetObjectValue(item, *held, id, kTypeFieldDef, value);
        case kIdPicture:
            return SetObjectValue(item, *held, id, kTypePictureUrl, value);
        case kIdText:
            return SetTextValue(item, *held, value, extra);
        case kIdValueKind:
            return SetValueKind(item, *held, value);
        default:
            return 0;
    }
}

}  // namespace

void RegisterFieldValueKind()
{
    const DesignItemKindHandlers handlers{&PrepareValue, &ApplyValue, &WriteValue, &SetValue};
    SetDesignItemKindHandlers(kPropFieldValStyle, handlers);
}

}  // namespace ywx
