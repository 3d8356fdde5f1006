/*
 * Keeps the fields that one summary of a grouping level sums, together with its text style. The
 * list of fields, the count per field and the report's own index of summed fields change together
 * in Append and RemoveFirst. Edits come in through ChangeMembership, which records them for undo
 * and adds no repeats, while a loader's entries go straight to Append. The report is told of
 * fields only between Attach and unComplete, with m_noted marking that span.
 */
#include "reports/CRepSummary.h"

#include <algorithm>
#include <iterator>

#include "core/ExactCast.h"
#include "core/XIterator.h"
#include "core/XRefMapper.h"
#include "model/ModelSupport.h"
#include "reports/CReport.h"
#include "reports/ReportProperties.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

constexpr int32_t kSummaryPropIds[] = {kPropTextStyle};
// The membership flags of property -52.
constexpr int32_t kLinkAdd = 0;
constexpr int32_t kLinkRemove = 1;

}  // namespace

bool CRepSummary::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CRepSummary(owner, id));
    return true;
}

CRepSummary::CRepSummary(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

CRepSummary::~CRepSummary()
{
    std::vector<CDataUnknown*> fields;
    // The list is emptied before the first release, so that nothing a release sets off can reach a
    // field already given up.
    fields.swap(m_fields);
    m_counts.clear();
    for (CDataUnknown* field : fields) {
        field->Release();
    }
}

void CRepSummary::Announce(uint32_t flags)
{
    // A summary's changes are changes of the report its level belongs to.
    CDataUnknown* level = GetOwner();
    ywx::NotifyChanged(level ? level->GetOwner() : nullptr, flags);
}

bool CRepSummary::GetTextStyle(CTextStyle& style)
{
    return GetRecordStyle(style, kPropTextStyle, 0);
}

bool CRepSummary::GetFields(XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(
        new CListIterator<CDataUnknown>(static_cast<XChRepSummary*>(this), &m_fields));
    return true;
}

int32_t CRepSummary::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kSummaryPropIds;
    }
    return static_cast<int32_t>(std::size(kSummaryPropIds));
}

bool CRepSummary::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    if (property.GetPropId() != kPropTextStyle) {
        property.SetMask(0);
        property.ClearFieldMask(~0u);
        return false;
    }
    return FillTextStyle(m_text, property);
}

void CRepSummary::SetStyle(XProperty& property)
{
    if (property.GetPropId() == kPropTextStyle) {
        ApplyTextStyle(*this, m_text, property, kRepSummaryPropFont, kRepSummaryPropFormat);
    }
}

// The summary belongs to a level and the level to a report, so the report is two owners up. An
// owner of another type there gives null.
CReport* CRepSummary::Report() const
{
    CDataUnknown* level = GetOwner();
    CDataUnknown* report = level ? level->GetOwner() : nullptr;
    return report ? ExactCast<CReport>(report) : nullptr;
}

void CRepSummary::Append(CDataUnknown* field)
{
    field->AddRef();
    m_fields.push_back(field);
    ++m_counts[field];
    // Before attaching, the report is not told: Attach reports the whole list at once, and an
    // entry told here as well would be counted twice.
    if (CReport* report = m_noted ? Report() : nullptr) {
        report->NoteSummedField(field, this, 1);
    }
}

void CRepSummary::RemoveFirst(CDataUnknown* field)
{
    auto at = std::find(m_fields.begin(), m_fields.end(), field);
    if (at == m_fields.end()) {
        return;
    }
    m_fields.erase(at);
    auto counted = m_counts.find(field);
    // The count goes away with the last entry, because Lists asks only whether the key exists. For
    // the list A, B, A, removing A once leaves a count of 1 and A still listed; removing it again
    // erases the key.
    if (counted != m_counts.end() && --counted->second <= 0) {
        m_counts.erase(counted);
    }
    if (CReport* report = m_noted ? Report() : nullptr) {
        report->NoteSummedField(field, this, -1);
    }
    // The reference goes last, since the field is still handed to the report above.
    field->Release();
}

void CRepSummary::ChangeMembership(CDataUnknown* field, bool remove)
{
    // Lists must equal remove for there to be anything to do: adding a listed field gives true
    // against false and removing an unlisted one gives false against true, and both end here.
    if (!field || field->GetTypeCode() != kTypeFieldDef || Lists(field) != remove) {
        return;
    }
    // Removing the entry gives up its reference, so the field is held until the change has been
    // announced.
    XPtr<CDataUnknown> hold(field);
    if (CDataFactory* factory = GetDataFactory()) {
        if (remove) {
            factory->RecordLinkSet(this, field);
        } else {
            factory->RecordLinkCleared(this, field);
        }
    }
    if (remove) {
        RemoveFirst(field);
    } else {
        Append(field);
    }
    Announce(kReportChangedContent);
}

int32_t CRepSummary::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    XPtr<CDataUnknown> self(this);
    switch (propertyId) {
        case kRepSummaryPropField: {
            // A loader's list entry: appended as it stands, repeats included, not recorded.
            XPtr<CDataUnknown> field;
            if (value) {
                FindObjectTyped(kTypeFieldDef, *static_cast<const int32_t*>(value), field);
            }
            if (field) {
                Append(field.Get());
            }
            return 0;
        }
        case kStructureLink: {
            auto* field = static_cast<CDataUnknown*>(const_cast<void*>(value));
            ChangeMembership(field, extra == kLinkRemove);
            return 0;
        }
        case kRepSummaryPropFont:
            if (SetRecordReference(*this, propertyId, kTypeLogFont, m_text.font, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        case kRepSummaryPropFormat:
            if (SetRecordReference(*this, propertyId, kTypeTextFmt, m_text.format, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        default:
            return 0;
    }
}

void CRepSummary::OnObjectDeleted(CDataUnknown* object)
{
    if (!object || object->GetTypeCode() != kTypeFieldDef) {
        return;
    }
    XPtr<CDataUnknown> self(this);
    // A list that names the field more than once (as a file may) loses every entry: one left
    // behind would keep the deleted field.
    while (Lists(object)) {
        // Each pass takes out one entry, so a field listed three times takes three passes and
        // leaves three records for undo.
        SetPropertyById(kStructureLink, object, kLinkRemove);
    }
}

bool CRepSummary::Attach()
{
    XPtr<CDataUnknown> self(this);
    CStructureRecordOnExit onExit(this);
    if (!IsReplayingAny(this)) {
        SetDefaultTextRecords(*this, m_text, kPropTextStyle, kTypeRepSummary);
    }
    if (!CDataHolded::Attach()) {
        return false;
    }
    // Each entry is reported by itself: the list A, B, A leaves the report with 2 for A and 1 for
    // B.
    if (CReport* report = Report()) {
        for (CDataUnknown* field : m_fields) {
            report->NoteSummedField(field, this, 1);
        }
        m_noted = true;
    }
    return true;
}

void CRepSummary::unComplete()
{
    XPtr<CDataUnknown> self(this);
    // Each field leaves through the recorded path, so that undo gives the list back.
    while (!m_fields.empty()) {
        CDataUnknown* first = m_fields.front();
        const size_t before = m_fields.size();
        SetPropertyById(kStructureLink, first, kLinkRemove);
        // The recorded path does nothing for an entry that is not a field definition. Such an
        // entry is taken out directly, otherwise the loop would not end.
        if (m_fields.size() == before) {
            RemoveFirst(first);
        }
    }
    // Cleared only after the list is empty, because RemoveFirst tells the report of each removal
    // only while this is set.
    m_noted = false;
    CStructureRecordOnEntry onEntry(this);
    CDataHolded::unComplete();
}

void CRepSummary::RemapReferences(XRefMapper& mapper)
{
    RemapTextRecords(mapper, m_text);
}

void CRepSummary::WriteReferences(XAction& action)
{
    // Walks a copy, so that a change to the list during OnReference cannot invalidate the loop.
    for (CDataUnknown* field : std::vector<CDataUnknown*>(m_fields)) {
        action.OnReference(field);
    }
    ReferTextRecords(action, m_text);
    CDataHolded::WriteReferences(action);
}

void CRepSummary::WriteProperties(XAction& action)
{
    // One property per entry, in list order and with repeats, which is the form the
    // kRepSummaryPropField case reads back through Append.
    for (CDataUnknown* field : m_fields) {
        const int32_t id = field->GetId();
        action.OnProperty(kRepSummaryPropField, &id, 0);
    }
    WriteTextRecords(action, m_text, kRepSummaryPropFont, kRepSummaryPropFormat);
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
