/*
 * Keeps one grouping level of a report: four numbers, a font and text format pair, and a map of
 * summaries by id. Styles set from outside are broken into single properties, and SetPropertyById
 * stores each one and tells the report when something changed. Summaries enter and leave the map
 * through AttachChild and DetachChild, which the lookups and the writers then rely on. Attach
 * gives a new level its defaults and unComplete takes its summaries out before the level itself
 * goes; both leave the contents alone during a replay.
 */
#include "reports/CRepGroupItem.h"

#include <iterator>
#include <vector>

#include "core/CDataUnknownTyped.h"
#include "core/XRefMapper.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "model/ObjectMap.h"
#include "reports/CRepSummary.h"
#include "reports/ReportProperties.h"
#include "reports/XChRepSummary.h"
#include "styles/CRepGroupStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

constexpr int32_t kGroupPropIds[] = {kPropRepGroupStyle, kPropTextStyle};

// The settings a grouping level keeps, by their field of the group settings record.
struct SGroupField {
    // One row ties a bit of the style's mask to the property that stores the value and to the
    // style member that carries it.
    uint32_t maskBit;
    int32_t propertyId;
    int32_t CRepGroupStyle::*field;
};
// GetStyle pairs these rows by index with its own list of members: flags, type, options, width.
// Reordering or inserting a row here without the same change there would return one setting under
// another's mask bit.
constexpr SGroupField kGroupFields[] = {
    {CRepGroupStyle::kMaskFlags, kRepGroupPropFlags, &CRepGroupStyle::flags},
    {CRepGroupStyle::kMaskType, kRepGroupPropType, &CRepGroupStyle::type},
    {CRepGroupStyle::kMaskOptions, kRepGroupPropOptions, &CRepGroupStyle::options},
    {CRepGroupStyle::kMaskWidth, kRepGroupPropWidth, &CRepGroupStyle::width},
};

}  // namespace

bool CRepGroupItem::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CRepGroupItem(owner, id));
    return true;
}

CRepGroupItem::CRepGroupItem(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

// Entries can still be in the map at this point, because unComplete does not empty it during a
// replay or without a factory.
CRepGroupItem::~CRepGroupItem()
{
    MapReleaseAll(m_summaries);
}

void CRepGroupItem::Announce(uint32_t flags)
{
    // A level's changes are changes of its report.
    ywx::NotifyChanged(GetOwner(), flags);
}

// ---- XChRepGroupItem ----

int32_t CRepGroupItem::GetFieldDef(XPtr<XChFieldDef>& out)
{
    return FindFieldOfId(*this, GetId(), out);
}

bool CRepGroupItem::GetGroupStyle(CRepGroupStyle& style)
{
    return GetRecordStyle(style, kPropRepGroupStyle, 0);
}

bool CRepGroupItem::GetTextStyle(CTextStyle& style)
{
    return GetRecordStyle(style, kPropTextStyle, 0);
}

bool CRepGroupItem::GetSummaries(XPtr<XIterator>& out)
{
    // The class has two bases, so the cast settles which of them is handed to the iterator.
    MakeMapIterator(static_cast<XChRepGroupItem*>(this), m_summaries, out);
    return true;
}

bool CRepGroupItem::FindSummary(int32_t id, XPtr<XChRepSummary>& out)
{
    return LookupObjectById(m_summaries, id, out);
}

// Finds the summary or creates it under the asked id. Creation counts as success only if the new
// object really got that id and out is set; callers should go by the result, not by out alone.
bool CRepGroupItem::GetSummary(int32_t id, XPtr<XChRepSummary>& out)
{
    if (FindSummary(id, out)) {
        return true;
    }
    // Holds the level while the new summary is being created and attached to it.
    XPtr<CDataUnknown> self(this);
    return CreateObjectTyped(kTypeRepSummary, out, id) == id && out;
}

// ---- Styles ----

int32_t CRepGroupItem::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kGroupPropIds;
    }
    return static_cast<int32_t>(std::size(kGroupPropIds));
}

bool CRepGroupItem::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            return FillTextStyle(m_text, property);
        case kPropRepGroupStyle: {
            // The mask is read before it is cleared below; zero asks for all four settings.
            const uint32_t wanted = property.GetMask() != 0 ? property.GetMask() : ~0u;
            property.SetMask(0);
            property.ClearFieldMask(~0u);
            auto* style = RecordOf<CRepGroupStyle>(property);
            if (!style) {
                return false;
            }
            // Same order as kGroupFields. If only the width is asked for, the loop passes over
            // three rows and copies values[3].
            const int32_t values[] = {m_flags, m_type, m_options, m_width};
            uint32_t mask = 0;
            for (size_t i = 0; i < std::size(kGroupFields); ++i) {
                if (wanted & kGroupFields[i].maskBit) {
                    style->*kGroupFields[i].field = values[i];
                    mask |= kGroupFields[i].maskBit;
                }
            }
            // Only the settings copied above are marked as given, whereas the field mask on the
            // next line names all four regardless of what was asked.
            style->mask = mask;
            property.OrFieldMask(CRepGroupStyle::kAllFieldsMask);
            return true;
        }
        default:
            // Clearing both masks keeps a caller that ignores the result from taking old fields
            // for an answer.
            property.SetMask(0);
            property.ClearFieldMask(~0u);
            return false;
    }
}

void CRepGroupItem::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            ApplyTextStyle(*this, m_text, property, kRepGroupPropFont, kRepGroupPropFormat);
            return;
        case kPropRepGroupStyle: {
            const auto* style = RecordOf<CRepGroupStyle>(property);
            if (!style) {
                return;
            }
            // Each property set below may notify the report, so the level is held until the loop
            // has finished with its members.
            XPtr<CDataUnknown> self(this);
            for (const SGroupField& field : kGroupFields) {
                // Fields outside the mask are not touched. Setting two fields that both differ
                // produces two separate announcements.
                if (style->mask & field.maskBit) {
                    SetPropertyById(field.propertyId, &(style->*field.field), 0);
                }
            }
            return;
        }
        default:
            return;
    }
}

// ---- Properties ----

int32_t CRepGroupItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Holds the level across the store and the announcement. The result is 0 on every path, so it
    // does not tell whether anything changed; only the announcement does.
    XPtr<CDataUnknown> self(this);
    switch (propertyId) {
        case kRepGroupPropFlags:
            if (StoreNumber(*this, propertyId, m_flags, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        case kRepGroupPropType:
            if (StoreNumber(*this, propertyId, m_type, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        case kRepGroupPropOptions:
            if (StoreNumber(*this, propertyId, m_options, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        case kRepGroupPropWidth:
            if (StoreNumber(*this, propertyId, m_width, value)) {
                // The width has its own change flag, which lets the report tell it from a change
                // of content.
                Announce(kReportChangedWidth);
            }
            return 0;
        case kRepGroupPropFont:
            if (SetRecordReference(*this, propertyId, kTypeLogFont, m_text.font, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        case kRepGroupPropFormat:
            if (SetRecordReference(*this, propertyId, kTypeTextFmt, m_text.format, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        default:
            // Properties not kept here go to the base, and a nonzero result from it is announced
            // as a change of content.
            if (CDataTNamed::SetPropertyById(propertyId, value, extra) != 0) {
                Announce(kReportChangedContent);
            }
            return 0;
    }
}

// ---- Children ----

void CRepGroupItem::GetObjects(int32_t /*typeCode*/, XPtr<XIterator>& out)
{
    // The type code can be ignored because AttachChild admits summaries only.
    GetSummaries(out);
}

bool CRepGroupItem::FindObject(int32_t /*typeCode*/, int32_t id, XPtr<CDataUnknown>& out)
{
    // Emptied first, so a failed search never leaves an earlier object in out.
    out.ResetObjectPtr();
    const auto it = m_summaries.find(id);
    if (it == m_summaries.end()) {
        return false;
    }
    out = XPtr<CDataUnknown>(it->second);
    return true;
}

bool CRepGroupItem::AttachChild(CDataUnknown* child)
{
    // Null and foreign types are turned away before anything is announced, which keeps the map to
    // summaries and lets the other methods use its entries without checking their type.
    if (!child || child->GetTypeCode() != kTypeRepSummary) {
        return false;
    }
    Announce(kReportChangedContent);
    // A second summary under a taken id (a damaged file) is refused: replacing the first would
    // leave it attached but out of reach.
    return AttachToMap(m_summaries, child);
}

void CRepGroupItem::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    Announce(kReportChangedContent);
    MapDetachChild(m_summaries, child);
}

void CRepGroupItem::OnObjectDeleted(CDataUnknown* object)
{
    if (!object || object->GetTypeCode() != kTypeFieldDef) {
        return;
    }
    // Most levels do not sum the field: each summary answers that without a search.
    std::vector<XPtr<CRepSummary>> summaries;
    // The summaries concerned are collected first and told afterwards. A summary reacting to the
    // deletion could change the map, which would upset a loop running over it, and the held
    // pointers keep each one alive until its turn.
    for (const auto& [id, summary] : m_summaries) {
        if (summary->Lists(object)) {
            summaries.emplace_back(summary);
        }
    }
    for (const XPtr<CRepSummary>& summary : summaries) {
        summary->OnObjectDeleted(object);
    }
}

// ---- Lifecycle ----

bool CRepGroupItem::Attach()
{
    XPtr<CDataUnknown> self(this);
    // Declared after self and therefore destroyed before it, so its work at exit runs once the
    // base has attached and while the level is still held.
    CStructureRecordOnExit onExit(this);
    // In a replay the settings come from what is replayed, so the defaults must not overwrite
    // them.
    if (!IsReplayingAny(this)) {
        m_flags = 0;
        m_type = 0;
        m_options = 0;
        m_width = 0;
        SetDefaultTextRecords(*this, m_text, kPropTextStyle, kTypeRepGroupItem);
    }
    return CDataTNamed::Attach();
}

void CRepGroupItem::unComplete()
{
    XPtr<CDataUnknown> self(this);
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingAny(this)) {
        PlaceItemLast(*this);
        // Starts again from the first entry each time, since every removal changes the map and
        // would invalidate a kept iterator.
        while (!m_summaries.empty()) {
            CRepSummary* first = m_summaries.begin()->second;
            // Keeps the summary alive past RemoveObject, because its pointer is still compared and
            // perhaps detached below.
            XPtr<CDataUnknown> hold(first);
            factory->RemoveObject(first);
            // Guarantees progress: if the same summary stayed first, the loop would never end.
            if (!m_summaries.empty() && m_summaries.begin()->second == first) {
                // A summary that did not leave through its detach is taken out here.
                MapDetachChild(m_summaries, first);
            }
        }
    }
    // Created only now, after the summaries have been removed, so their removal comes before the
    // level's own.
    CStructureRecordOnEntry onEntry(this);
    CDataTNamed::unComplete();
}

// ---- Writing ----

void CRepGroupItem::RemapReferences(XRefMapper& mapper)
{
    RemapTextRecords(mapper, m_text);
}

void CRepGroupItem::WriteReferences(XAction& action)
{
    // Refers to the field and the text records only. Summaries belong to the level and go out
    // whole in WriteChildren.
    ReferItemField(*this, action);
    ReferTextRecords(action, m_text);
    CDataTNamed::WriteReferences(action);
}

void CRepGroupItem::WriteProperties(XAction& action)
{
    action.OnProperty(kRepGroupPropFlags, &m_flags, 0);
    action.OnProperty(kRepGroupPropType, &m_type, 0);
    action.OnProperty(kRepGroupPropOptions, &m_options, 0);
    WriteTextRecords(action, m_text, kRepGroupPropFont, kRepGroupPropFormat);
    action.OnProperty(kRepGroupPropWidth, &m_width, 0);
    CDataTNamed::WriteProperties(action);
}

void CRepGroupItem::WriteChildren(XAction& action)
{
    EnumerateObjectMapToVisitor(m_summaries, action);
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx
