/*
 * Ties the cached value records back to their cache: a field set on a record goes to ReadProperty
 * and is then reported to the factory, which files the record by its new value. It also finds the
 * id under which a record's value is known in another factory.
 */
#include "core/CDataCached.h"

#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "styles/XProperty.h"
#include "undo/XAction.h"

namespace ywx {

namespace {
// The field of a picture property that holds the picture.
constexpr uint32_t kPictureImageField = 0x1;
}  // namespace

CDataCached::CDataCached(CDataUnknown* owner, int32_t id) : CDataUnknown(owner, id)
{
    SetUserBits(GetUserBits() | kUserCachedValue);
}

int32_t CDataCached::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    ReadProperty(propertyId, value, extra);
    if (CDataFactory* factory = GetDataFactory()) {
        factory->NoteRecordChanged(*this);
    }
    return kRecordChanged;
}

void CDataCached::AcceptAction(XAction& action)
{
    WriteProperties(action);
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
}

int32_t IdInFactory(const XPtr<CDataCached>& record, CDataUnknown* targetFactory)
{
    if (!record) {
        return 0;
    }
    CDataFactory* target = targetFactory ? targetFactory->GetDataFactory() : nullptr;
    if (target && record->GetDataFactory() == target) {
        return record->GetId();
    }
    // A record of another factory is carried over by value: only the image field is read out of it
    // and interned in the target.
    XPtr<XProperty> picture;
    if (!targetFactory || !CreateProperty(&picture, kPropPictureImage)) {
        return kNextFreeId;
    }
    picture->SetMask(kPictureImageField);
    XVariant holder = XVariant::InitObject(picture.Get());
    record->GetValue(holder);
    return targetFactory->InternValue(picture.Get(), kTypePictureUrl);
}

}  // namespace ywx
