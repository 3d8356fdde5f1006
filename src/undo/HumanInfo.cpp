/*
 * Answers what a person or chart box is called, holds and shows for a tracked change, whether the
 * objects still exist or have been removed. MakeHumanInfo looks at one subject, the box or else
 * the person, and picks the source of the answers. For an attached subject, CHumInfo reads the
 * live model at each call. For a detached one, CDelHumInfo searches the tracking's object index
 * once, in its constructor, and afterwards serves only what it gathered there. In both classes the
 * text and variant getters go through FindFieldValue, so the lookup order there decides what they
 * return.
 */
#include "undo/HumanInfo.h"

#include <algorithm>

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/RecordLinks.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChart.h"
#include "undo/CTrackDoing.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/TrackCodes.h"
#include "util/ObjectNames.h"

namespace nmTrack {

using namespace ywx;

namespace {

// Field definitions of this kind belong to the box rather than the person.
constexpr int32_t kFieldDefKindBox = 3;

// A null object, or one without a data object, counts as gone just like a detached one.
bool IsGone(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return !data || data->IsDetached();
}

// The first comment drawing decides: if its value is not text the answer is false, and later
// drawings are not tried. The output is written only on success.
bool CommentOf(XChPosition* box, QString& out)
{
    XPtr<XIterator> drawings;
    if (!box) {
        return false;
    }
    box->GetDrawings(drawings);
    XPtr<XObj> next;
    while (drawings && drawings->Next(next)) {
        const XPtr<XChDrawing> drawing = XPtr<XChDrawing>::Cast(next.Get());
        if (!drawing || drawing->GetDrawingType() != kDrawingComment) {
            continue;
        }
        XVariant value;
        GetValueOfInterface(next.Get(), value);
        if (value.Kind() != kVarText) {
            return false;
        }
        out = value.Text();
        return true;
    }
    return false;
}

}  // namespace

CHumInfo::CHumInfo(XChPosition* box, XChPerson* person, bool withRecordPerson)
    : m_person(person), m_box(box)
{
    // The record's person is looked up only when none was passed, so an explicit person is never
    // replaced.
    if (withRecordPerson && box && !person) {
        GetRecordLinkedObject(box, m_person);
    }
}

// A held box is returned whatever the context is. Otherwise the person's records are searched for
// the first position shown in the context chart, so a person without a box can give different
// positions for different charts.
XChPosition* CHumInfo::GetPosition(XChart* context)
{
    if (m_box) {
        return m_box.Get();
    }
    if (!m_person || !context) {
        return nullptr;
    }
    XPtr<XChHierarchy> contextHierarchy;
    context->GetHierarchy(contextHierarchy);
    XPtr<XIterator> records;
    m_person->GetRecords(records);
    XPtr<XObj> next;
    while (records && records->Next(next)) {
        auto* record = dynamic_cast<CRecord*>(next->AsDataObject());
        if (!record) {
            continue;
        }
        XPtr<XChHierarchy> hierarchy;
        record->GetHierarchy(hierarchy);
        // A record is skipped only when both hierarchies are known and differ. If either is
        // missing, the chart comparison below decides alone.
        if (hierarchy && contextHierarchy && hierarchy.Get() != contextHierarchy.Get()) {
            continue;
        }
        for (XChPosition* shown : record->Positions()) {
            XPtr<XChart> chart;
            if (shown && shown->GetChart(&chart) && chart.Get() == context) {
                return shown;
            }
        }
    }
    return nullptr;
}

int32_t CHumInfo::GetPersonId()
{
    return m_person ? m_person->GetId() : -1;
}

// Compares by identity, with null matching only null, so a person the constructor looked up must
// be passed here too. A match still fails once either object is detached, which keeps an info
// built for live objects from being reused after their removal.
bool CHumInfo::IsFor(XChPosition* box, XChPerson* person)
{
    if (m_box.Get() != box || m_person.Get() != person) {
        return false;
    }
    return (!box || !IsGone(box)) && (!person || !IsGone(person));
}

bool CHumInfo::FindFieldValue(int32_t fieldId, XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    XPtr<XChFieldVal> value;
    if (m_person && m_person->FindFieldValue(fieldId, value) && value) {
        out = XPtr<XObj>(value.Get());
        return true;
    }
    XPtr<XChField> entry;
    XPtr<XChFieldDef> definition;
    // The person had no such value, so the box's field serves, but only if its definition is of
    // the box kind. Any other definition yields false, even though the box has an entry for the
    // field.
    if (m_box && m_box->FindFieldFormat(fieldId, &entry) && entry &&
        entry->GetFieldDef(definition) && definition && definition->GetKind() == kFieldDefKindBox) {
        return entry->GetValue(out) && out;
    }
    return false;
}

bool CHumInfo::GetFieldText(int32_t fieldId, QString& out)
{
    XPtr<XObj> value;
    if (!FindFieldValue(fieldId, value)) {
        return false;
    }
    // Success means that a value object was found; the text itself may still be empty.
    // GetFieldVariant differs in passing on the result of the conversion.
    GetValidatedValueText(value.Get(), out);
    return true;
}

bool CHumInfo::GetFieldVariant(int32_t fieldId, XVariant& out)
{
    XPtr<XObj> value;
    if (!FindFieldValue(fieldId, value)) {
        return false;
    }
    return GetValueOfInterface(value.Get(), out);
}

bool CHumInfo::GetCommentText(QString& out)
{
    // A held box is the only source, with no fallback to the person's records. Without a box, only
    // the first position of the person's first record is asked.
    if (m_box) {
        return CommentOf(m_box.Get(), out);
    }
    if (!m_person) {
        return false;
    }
    XPtr<XIterator> records;
    m_person->GetRecords(records);
    XPtr<XObj> next;
    if (!records || !records->Next(next)) {
        return false;
    }
    auto* record = dynamic_cast<CRecord*>(next->AsDataObject());
    if (!record || record->Positions().empty()) {
        return false;
    }
    return CommentOf(*record->Positions().begin(), out);
}

void CHumInfo::GetPersonName(QString& out)
{
    out = GetInterfaceObjectName(m_person.Get());
}

// The box takes precedence as subject: a detached box gives a rebuilt info even if the person is
// still live, and the person argument is then not used. With a live box and withPerson false the
// person is dropped, so GetPersonId of the result answers -1.
bool MakeHumanInfo(XPtr<IHumanInfo>& out, XChPerson* person, XChPosition* box, bool withPerson)
{
    out.ResetObjectPtr();
    XObj* subject = box ? static_cast<XObj*>(box) : static_cast<XObj*>(person);
    if (!subject) {
        return false;
    }
    CDataUnknown* data = subject->AsDataObject();
    if (data && data->IsDetached()) {
        out = XPtr<IHumanInfo>(new CTracking::CDelHumInfo(data, withPerson));
    } else if (withPerson) {
        out = XPtr<IHumanInfo>(new CHumInfo(box, person, true));
    } else if (box) {
        out = XPtr<IHumanInfo>(new CHumInfo(box, nullptr, false));
    } else {
        out = XPtr<IHumanInfo>(new CHumInfo(nullptr, person, false));
    }
    return !out.IsNull();
}

}  // namespace nmTrack

namespace ywx {

namespace {

constexpr int32_t kRemovedCode = kStructureBefore;
constexpr auto kStructureKind = static_cast<int32_t>(kRecordStructure);
constexpr auto kReferenceKind = static_cast<int32_t>(kRecordReference);

// Null at any gap in the chain from object to factory, project and tracking, so callers need a
// single check.
CTracking* TrackingOfObject(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    auto* project = factory ? dynamic_cast<CProject*>(factory) : nullptr;
    XChTracking* tracking = project ? project->GetTrackingObject() : nullptr;
    return tracking ? dynamic_cast<CTracking*>(tracking) : nullptr;
}

CTrackItem* ItemOf(const CTrackObjectIndex::SEntry* entry)
{
    return entry && entry->doing ? entry->doing->GetItem() : nullptr;
}

}  // namespace

// Only a doing whose state has the kChangeOnRecords bit is kept; the others leave the found one
// untouched.
bool CDoingItemEnumer::Visit(CTrackDoing* doing)
{
    if (doing && (doing->GetState() & kChangeOnRecords) != 0) {
        m_found = XPtr<CTrackDoing>(doing);
        return true;
    }
    return false;
}

// Works in two stages. First it collects the steps to read: the one that removed the given object
// and, if wanted, the one that removed the person. Then it gathers the objects those steps
// removed. If the tracking or the removal entry is not found, the info stays empty.
CTracking::CDelHumInfo::CDelHumInfo(CDataUnknown* removed, bool withPerson)
{
    CTracking* tracking = TrackingOfObject(removed);
    if (!tracking) {
        return;
    }
    const CTrackObjectIndex& index = tracking->ObjectIndex();
    const CTrackObjectIndex::SEntry* first = index.Find(removed, kStructureKind, kRemovedCode);
    if (!first) {
        return;
    }
    std::vector<XPtr<CTrackItem>> steps{XPtr<CTrackItem>(ItemOf(first))};
    if (withPerson && ItemOf(first)) {
        // The record the same step removed, whose person link names the removed person.
        CDoingItemEnumer finder;
        ItemOf(first)->EnumerateDoings(&finder);
        CDataUnknown* record = nullptr;
        if (CTrackDoing* onRecords = finder.Found()) {
            for (CDataUnknown* object : index.ObjectsOf(onRecords)) {
                // A doing may also list objects it merely changed, so the removal entry must
                // belong to this very doing.
                if (const auto* entry = index.Find(object, kStructureKind, kRemovedCode);
                    entry && entry->doing == onRecords && object->GetTypeCode() == kTypeRecord) {
                    record = object;
                    break;
                }
            }
        }
        const CTrackObjectIndex::SEntry* link =
            record ? index.Find(record, kReferenceKind, XChRecord::kPropPersonId) : nullptr;
        XPtr<XObj> info;
        if (CTrackItem* linkItem = ItemOf(link); linkItem && linkItem->GetAssignInfo(&info)) {
            XPtr<nmTrack::IInfoBase> assign = XPtr<nmTrack::IInfoBase>::Cast(info.Get());
            XPtr<XChPerson> person;
            XPtr<XChPosition> box;
            auto* typed = dynamic_cast<nmTrack::CTrackInfo*>(info.Get());
            if (typed && typed->GetRoleObjects(0, &person, &box) && person) {
                CDataUnknown* personObject = person->AsDataObject();
                // A person who was not removed has no such entry. Then only the first step is
                // read, and that person does not get into this info by way of the link.
                if (const auto* removal = index.Find(personObject, kStructureKind, kRemovedCode)) {
                    steps.emplace_back(ItemOf(removal));
                }
            }
        }
    }
    // Steps are taken from the back, so the person's removal is read before the box's. Box, person
    // and comment are overwritten by later finds, so the box's step wins there. Field values
    // accumulate instead, and FindFieldValue returns the earliest match, so the person's step wins
    // for those.
    while (!steps.empty()) {
        XPtr<CTrackItem> step = std::move(steps.back());
        steps.pop_back();
        if (!step) {
            continue;
        }
        for (CTrackDoing* doing : step->Doings()) {
            for (CDataUnknown* object : index.ObjectsOf(doing)) {
                const auto* entries = index.EntriesOf(object);
                // All three conditions must hold in one entry: an object that this doing changed
                // and another doing removed would otherwise be taken as removed here.
                const bool removedHere =
                    entries && std::any_of(entries->begin(), entries->end(), [&](const auto& e) {
                        return e.doing == doing && e.recordKind == kStructureKind &&
                               e.code == kRemovedCode;
                    });
                if (!removedHere) {
                    continue;
                }
                switch (object->GetTypeCode()) {
                    case kTypeFieldVal:
                        m_fieldValues.push_back(XPtr<XChFieldVal>::Cast(object));
                        break;
                    case kTypePosition:
                        m_box = XPtr<XChPosition>::Cast(object);
                        break;
                    case kTypeDrawing: {
                        const XPtr<XChDrawing> drawing = XPtr<XChDrawing>::Cast(object);
                        if (drawing && drawing->GetDrawingType() == kDrawingComment) {
                            XVariant value;
                            GetValueOfInterface(object, value);
                            // A comment whose value is not text leaves an empty string, which
                            // GetCommentText reports as no comment.
                            m_comment = value.Kind() == kVarText ? value.Text() : QString();
                        }
                        break;
                    }
                    case kTypePerson:
                        m_person = XPtr<XChPerson>::Cast(object);
                        break;
                    default:
                        break;
                }
            }
        }
    }
}

// The context is ignored: the result is the removed position itself, or null when the steps read
// held none.
XChPosition* CTracking::CDelHumInfo::GetPosition(XChart* /*context*/)
{
    return m_box.Get();
}

int32_t CTracking::CDelHumInfo::GetPersonId()
{
    return m_person ? m_person->GetId() : -1;
}

// The arguments are not compared. The info holds as long as its box and person are each absent or
// detached; once either is attached again, the answer turns false and a new info is needed.
bool CTracking::CDelHumInfo::IsFor(XChPosition* /*box*/, XChPerson* /*person*/)
{
    auto gone = [](XObj* object) {
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        return !data || data->IsDetached();
    };
    return gone(m_box.Get()) && gone(m_person.Get());
}

// Values of the person and of the box lie in one list, so the field definition's kind plays no
// part here, unlike in CHumInfo.
bool CTracking::CDelHumInfo::FindFieldValue(int32_t fieldId, XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    for (const XPtr<XChFieldVal>& value : m_fieldValues) {
        if (value && value->GetId() == fieldId) {
            out = XPtr<XObj>(value.Get());
            return true;
        }
    }
    return false;
}

bool CTracking::CDelHumInfo::GetFieldText(int32_t fieldId, QString& out)
{
    XPtr<XObj> value;
    if (!FindFieldValue(fieldId, value)) {
        return false;
    }
    GetValidatedValueText(value.Get(), out);
    return true;
}

bool CTracking::CDelHumInfo::GetFieldVariant(int32_t fieldId, XVariant& out)
{
    XPtr<XObj> value;
    if (!FindFieldValue(fieldId, value)) {
        return false;
    }
    return GetValueOfInterface(value.Get(), out);
}

// An empty comment and a missing one are the same here: both answer false and leave the output
// unchanged.
bool CTracking::CDelHumInfo::GetCommentText(QString& out)
{
    if (m_comment.isEmpty()) {
        return false;
    }
    out = m_comment;
    return true;
}

}  // namespace ywx
