/*
 * Keeps the direction of one sort key of a report as a byte, nonzero for descending. SetName turns
 * the key's main value into that byte and passes it to SetPropertyById, which stores it and tells
 * the owning report; GetName and IsDescending read it back. Attach starts a new key as ascending,
 * except on replay.
 */
#include "reports/CRepSortItem.h"

#include "core/ResultCodes.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "reports/ReportProperties.h"
#include "reports/ReportSupport.h"

namespace ywx {

bool CRepSortItem::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CRepSortItem(owner, id));
    return true;
}

CRepSortItem::CRepSortItem(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

int32_t CRepSortItem::GetFieldDef(XPtr<XChFieldDef>& out)
{
    return FindFieldOfId(*this, GetId(), out);
}

bool CRepSortItem::IsDescending()
{
    XVariant value;
    return GetValue(value) && value.GetBool();
}

bool CRepSortItem::GetName(XVariant& out)
{
    out.SetBool(m_descend != 0);
    return true;
}

void CRepSortItem::SetName(const XVariant& value)
{
    bool descend = false;
    switch (value.Kind()) {
        case kVarInt:
            descend = value.GetInt() != 0;
            break;
        case kVarBool:
            descend = value.GetBool();
            break;
        // An empty value gives ascending and sets no error.
        case kVarEmpty:
            break;
        default:
            SetLastError(kErrValueRejected);
            break;
    }
    const uint8_t flag = descend ? 1 : 0;
    SetProperty(kRepSortPropDescend, &flag, 0);
}

int32_t CRepSortItem::SetPropertyById(int32_t propertyId, const void* value, int32_t /*extra*/)
{
    if (propertyId != kRepSortPropDescend || !value) {
        return 0;
    }
    XPtr<CDataUnknown> self(this);
    // Every nonzero byte becomes 1, so that 1 and 5 are the same direction and going from one to
    // the other is no change.
    const uint8_t flag = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
    if (StoreNumber(*this, propertyId, m_descend, &flag)) {
        ywx::NotifyChanged(GetOwner(), kReportChangedContent);
    }
    return 0;
}

bool CRepSortItem::Attach()
{
    XPtr<CDataUnknown> self(this);
    CStructureRecordOnExit onExit(this);
    if (!IsReplayingAny(this)) {
        m_descend = 0;
    }
    return CDataHolded::Attach();
}

void CRepSortItem::unComplete()
{
    XPtr<CDataUnknown> self(this);
    // The move to the end is recorded before the detaching, so that undo first attaches the key at
    // the end and then returns it to its old place.
    if (!IsReplayingAny(this)) {
        PlaceItemLast(*this);
    }
    CStructureRecordOnEntry onEntry(this);
    CDataHolded::unComplete();
}

void CRepSortItem::WriteReferences(XAction& action)
{
    ReferItemField(*this, action);
    CDataHolded::WriteReferences(action);
}

void CRepSortItem::WriteProperties(XAction& action)
{
    action.OnProperty(kRepSortPropDescend, &m_descend, 0);
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
