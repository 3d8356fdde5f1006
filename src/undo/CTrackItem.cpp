/*
 * Describes one tracked change by its flags, text and time, and lists the doings that make it up.
 * CTrackDoing adds and removes itself through AddDoing and RemoveDoing; the list holds plain
 * pointers in id order, so a doing must be taken out before it goes away and must keep its id
 * while listed. The info objects for the change kinds come from one cached object built out of the
 * listed doings, which is dropped when the flags or the list change. Outside a replay, removing
 * the item removes its doings first.
 */
#include "undo/CTrackItem.h"

#include "core/CProject.h"
#include "undo/TrackInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "core/XProject.h"
#include "model/ModelSupport.h"
#include "undo/CTrackDoing.h"
#include "undo/CTracking.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/TrackCodes.h"
#include "util/XLocaleInfo.h"

namespace ywx {

bool CTrackItem::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CTrackItem(owner, id));
    return true;
}

// A new item starts with the current user's name and the current time; whichever service is not
// there leaves its field at the default.
CTrackItem::CTrackItem(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id)
{
    XProject* project = ProjectOf(this);
    XIFHolder* services = project ? project->GetApplicationServices() : nullptr;
    if (!services) {
        return;
    }
    if (XUserInfo* user = services->GetUserInfoIf()) {
        user->GetUserName(m_text);
    }
    if (XLocaleInfo* locale = services->GetLocaleInfoIf()) {
        // The clock counts in days: 0.500001 times 86400 is 43200.0864, which rounds to 43200
        // seconds and gives back 0.5.
        constexpr double kSecondsPerDay = 86400.0;
        // To the second: the time shown with the change has no finer unit.
        m_time = std::round(locale->GetNow() * kSecondsPerDay) / kSecondsPerDay;
    }
}

int32_t CTrackItem::GetTypeCode()
{
    return kTypeTrackItem;
}

int32_t CTrackItem::GetChangeKind()
{
    return ChangeKindOf(m_flags);
}

const QString& CTrackItem::GetText(const QString* given, QString& out)
{
    // The result refers either to the caller's given text or to out, so both must live as long as
    // it is used; out is not touched when a text is given.
    if (given) {
        return *given;
    }
    out = m_text;
    return out;
}

bool CTrackItem::GetInfo(int32_t kind, XPtr<XObj>* out)
{
    if (!out || GetChangeKind() != kind) {
        return false;
    }
    // A wrong kind has returned by now with the caller's pointer untouched; a build that fails
    // after this leaves it null.
    out->ResetObjectPtr();
    XPtr<XObj> info;
    if (!GetTrackInfo(&info)) {
        return false;
    }
    *out = info;
    return !out->IsNull();
}

bool CTrackItem::GetAddInfo(XPtr<XObj>* out)
{
    return GetInfo(kChangeAdd, out);
}

bool CTrackItem::GetDeleteInfo(XPtr<XObj>* out)
{
    return GetInfo(kChangeDelete, out);
}

bool CTrackItem::GetEditInfo(XPtr<XObj>* out)
{
    return GetInfo(kChangeEdit, out);
}

bool CTrackItem::GetMoveInfo(XPtr<XObj>* out)
{
    return GetInfo(kChangeMove, out);
}

bool CTrackItem::GetAssignInfo(XPtr<XObj>* out)
{
    return GetInfo(kChangeAssign, out);
}

bool CTrackItem::GetTrackInfo(XPtr<XObj>* out)
{
    if (!out) {
        return false;
    }
    // Built once from the doings as they are at the first request; a change of the doings
    // drops it.
    if (!m_trackInfo && !IsDetached()) {
        MemberChangeMap changes;
        CollectChangedValues(changes);
        CDataFactory* factory = GetDataFactory();
        XPtr<nmTrack::CTrackInfo> info;
        // A failed build is not remembered, so the next request tries again.
        if (nmTrack::CreateTrackInfo(info, factory ? dynamic_cast<CProject*>(factory) : nullptr,
                                     m_flags, changes)) {
            m_trackInfo = XPtr<XObj>(static_cast<nmTrack::ICaster*>(info.Get()));
        }
    }
    *out = m_trackInfo;
    return !out->IsNull();
}

bool CTrackItem::CanReject()
{
    auto* tracking = dynamic_cast<CTracking*>(GetOwner());
    return tracking && tracking->CanRejectItem(this);
}

int32_t CTrackItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kItemPropFlags: {
            if (!value) {
                break;
            }
            int16_t flags = 0;
            std::memcpy(&flags, value, sizeof(flags));
            if (flags != m_flags) {
                if (CDataFactory* factory = GetDataFactory()) {
                    factory->RecordValueChange(this, kItemPropFlags, &m_flags, &flags, 0, 0);
                }
                m_flags = flags;
                m_trackInfo.ResetObjectPtr();
            }
            break;
        }
        case kItemPropText:
            if (value) {
                const auto* text = static_cast<const char16_t*>(value);
                // A positive extra is the length in UTF-16 units; otherwise the text runs to its
                // terminating zero. Text and time are set without a record and leave the cached
                // info alone, as neither goes into building it.
                m_text = extra > 0 ? QString::fromUtf16(text, extra) : QString::fromUtf16(text);
            }
            break;
        case kItemPropTime:
            if (value) {
                std::memcpy(&m_time, value, sizeof(m_time));
            }
            break;
        default:
            CDataHolded::SetPropertyById(propertyId, value, extra);
            break;
    }
    return 0;
}

bool CTrackItem::Attach()
{
    XPtr<CDataUnknown> pin(this);
    XPtr<XChTracking> tracking(dynamic_cast<CTracking*>(GetOwner()));
    CUndoLocker locker(tracking.Get());
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

void CTrackItem::unComplete()
{
    XPtr<CDataUnknown> pin(this);
    XPtr<XChTracking> tracking(dynamic_cast<CTracking*>(GetOwner()));
    CUndoLocker locker(tracking.Get());
    CDataFactory* factory = GetDataFactory();
    // A replay skips both steps: the owner is not told and the listed doings are not removed from
    // here.
    if (factory && !factory->IsReplaying()) {
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair pair{this, nullptr};
            owner->SetPropertyById(kStructureBefore, &pair, kTypeTrackItem);
        }
        // Each doing takes itself out of the list as it leaves; one that stays is taken out
        // here, so that the loop ends.
        while (!m_doings.empty()) {
            // The pointer keeps the doing alive across its removal, so the comparison below does
            // not look at an address that another object has taken over.
            XPtr<CDataUnknown> first(m_doings.front());
            factory->RemoveObject(first.Get());
            if (!m_doings.empty() && m_doings.front() == first.Get()) {
                RemoveDoing(m_doings.front());
            }
        }
    }
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

void CTrackItem::WriteProperties(XAction& action)
{
    action.OnProperty(kItemPropFlags, &m_flags, 0);
    action.OnProperty(kItemPropTime, &m_time, 0);
    action.OnProperty(kItemPropText, m_text.utf16(), static_cast<int32_t>(m_text.size()));
    CDataHolded::WriteProperties(action);
}

void CTrackItem::AddDoing(CTrackDoing* doing)
{
    if (!doing) {
        return;
    }
    // The list stays in id order; doings mostly come with rising ids, so the search is a
    // binary one and the insert lands at the end.
    const int32_t id = doing->GetId();
    // Equal ids go behind those already listed: with 3, 5, 5, 9 a new 5 lands before the 9. A
    // doing added twice is listed twice.
    auto at =
        std::upper_bound(m_doings.begin(), m_doings.end(), id,
                         [](int32_t key, CTrackDoing* listed) { return key < listed->GetId(); });
    m_doings.insert(at, doing);
    m_trackInfo.ResetObjectPtr();
}

void CTrackItem::RemoveDoing(CTrackDoing* doing)
{
    if (!doing) {
        return;
    }
    // Only the listings of the doing's id can be the doing.
    const int32_t id = doing->GetId();
    // With 3, 5, 5, 9 and a doing of id 5 the range covers both fives, and the pointer then picks
    // the right one.
    auto first =
        std::lower_bound(m_doings.begin(), m_doings.end(), id,
                         [](CTrackDoing* listed, int32_t key) { return listed->GetId() < key; });
    auto last = first;
    while (last != m_doings.end() && (*last)->GetId() == id) {
        ++last;
    }
    // Every listing of the doing in the range goes; for one that is not listed the erased range is
    // empty.
    m_doings.erase(std::remove(first, last, doing), last);
    m_trackInfo.ResetObjectPtr();
}

bool CTrackItem::EnumerateDoings(IDoingEnumerator* enumerator)
{
    if (!enumerator) {
        return false;
    }
    // A visit may change the list; the walk goes over a copy.
    const std::vector<CTrackDoing*> doings = m_doings;
    auto visit = [&](auto begin, auto end) {
        for (auto it = begin; it != end; ++it) {
            // A visit that answers true ends the walk, and the result is then false; true means
            // that all doings were visited.
            if (enumerator->Visit(*it)) {
                return false;
            }
        }
        return true;
    };
    return enumerator->IsReverse() ? visit(doings.rbegin(), doings.rend())
                                   : visit(doings.begin(), doings.end());
}

void CTrackItem::CollectChangedValues(MemberChangeMap& map)
{
    // The doings fill one map in rising id order.
    const std::vector<CTrackDoing*> doings = m_doings;
    for (CTrackDoing* doing : doings) {
        doing->Keeper().GetLiveChangedValues(map, kSidesBoth);
    }
}

}  // namespace ywx
