/*
 * Turns an area choice and criteria into a filtered list of results, and supplies what the grid
 * then asks of each result: its person, icon and field texts. ExecuteSearch translates the area
 * into a walker mode, lets SearchPositions fill the lists, then drops entries by the same orphan
 * and manager tests that RowIconOf uses, so icons and area filters agree. The functions keep no
 * state between calls; the lists belong to the caller. The rest packs and unpacks the drag record
 * and places a dialog beside a link.
 */
#include "panels/search/SearchRun.h"

#include <QMimeData>
#include <QObject>
#include <QtEndian>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "expressions/PosSearchRequest.h"
#include "expressions/SearchPositions.h"
#include "model/RecordLinks.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChStagingAreaItem.h"
#include "model/XChart.h"
#include "ui/controls/COleDataSourceEx.h"

namespace ywx::nmSearch {

namespace {

// The order is the box order, and kOrphansWithoutManagerIndex (3) and kAllRecordsIndex (5) point
// into it, so moving a row means changing those constants too.
constexpr std::array<SSearchAreaItem, 6> kAreas = {{
    {12056, kAreaEntireChart},
    {12398, kAreaActiveSubChart},
    {12147, kAreaOrphansWithManager},
    {12162, kAreaOrphansWithoutManager},
    {12203, kAreaAllOrphans},
    {12205, kAreaAllRecords},
}};

CDataUnknown* ChartData(XChart* chart)
{
    return chart ? chart->AsDataObject() : nullptr;
}

// The text of a value object: its shown value when that is a text.
QString ValueText(XObj* value)
{
    CDataUnknown* data = value ? value->AsDataObject() : nullptr;
    XVariant shown;
    if (!data || !data->GetName(shown) || shown.Kind() != kVarText) {
        return {};
    }
    return shown.Text();
}

}  // namespace

const std::array<SSearchAreaItem, 6>& SearchAreaItems()
{
    return kAreas;
}

int32_t WalkerModeOfArea(int32_t itemData)
{
    // Items 2, 3 and 4 serve as walker modes unchanged; only those from 100 up need translating.
    // Both manager areas become kPersons, so the mode no longer tells them apart and ExecuteSearch
    // must keep looking at the area item.
    switch (itemData) {
        case kAreaActiveSubChart:
            return PosSearchRequest::kAroundStarts;
        case kAreaOrphansWithManager:
        case kAreaOrphansWithoutManager:
            return PosSearchRequest::kPersons;
        default:
            return itemData;
    }
}

XPtr<XChPerson> GetResultPerson(XObj* result)
{
    if (!result) {
        return {};
    }
    // A position whose record has no linked person gives null here; it does not fall through to
    // the cast below.
    if (auto position = XPtr<XChPosition>::Cast(result)) {
        XPtr<XChPerson> person;
        GetRecordLinkedObject(position.Get(), person);
        return person;
    }
    return XPtr<XChPerson>::Cast(result);
}

bool IsOrphanIn(XChPerson* person, XChart* chart)
{
    return person && person->IsInStagingArea(ChartData(chart));
}

bool IsUnplacedIn(XChPerson* person, XChart* chart)
{
    return person && person->IsAbsentFrom(ChartData(chart));
}

bool OrphanEntryHasManager(XChPerson* person, XChart* chart)
{
    XPtr<XChStagingAreaItem> entry;
    if (!person || !person->FindStagingAreaItem(ChartData(chart), entry) || !entry) {
        return false;
    }
    XPtr<XChStagingAreaItem> parent;
    XPtr<XChPerson> manager;
    // A top-level entry, or one whose parent entry has no person, counts as having no manager.
    return entry->GetParent(parent) && parent && parent->GetPerson(manager) && manager;
}

bool HasLinkedManager(XChPerson* person)
{
    XPtr<XChPerson> manager;
    return person && person->GetLinkTarget(manager);
}

bool HasManagerFor(XChPerson* person, XChart* chart)
{
    return IsOrphanIn(person, chart) ? OrphanEntryHasManager(person, chart)
                                     : HasLinkedManager(person);
}

int RowIconOf(XObj* result, XChart* chart)
{
    const XPtr<XChPerson> person = GetResultPerson(result);
    if (!chart || !person) {
        return kIconPlacedPerson;
    }
    if (IsOrphanIn(person.Get(), chart)) {
        return OrphanEntryHasManager(person.Get(), chart) ? kIconOrphanWithManager : kIconOrphan;
    }
    // Someone absent from the chart is judged by their own link, since the staging-area test above
    // has already failed for them.
    if (IsUnplacedIn(person.Get(), chart)) {
        return HasLinkedManager(person.Get()) ? kIconOrphanWithManager : kIconOrphan;
    }
    return kIconPlacedPerson;
}

QString ResultFieldText(XObj* result, int32_t fieldId)
{
    // Positions reach a value through their field format and persons through their field values,
    // so each kind needs its own lookup. A missing field or value leaves the cell empty.
    if (auto position = XPtr<XChPosition>::Cast(result)) {
        XPtr<XChField> field;
        XPtr<XObj> value;
        if (!position->FindFieldFormat(fieldId, &field) || !field || !field->GetValue(value)) {
            return {};
        }
        return ValueText(value.Get());
    }
    if (auto person = XPtr<XChPerson>::Cast(result)) {
        XPtr<XChFieldVal> value;
        if (!person->FindFieldValue(fieldId, value) || !value) {
            return {};
        }
        return ValueText(value.Root());
    }
    return {};
}

void ExecuteSearch(const SSearchInput& input, ResultList& results, RawResultList& raw)
{
    // Cleared before the chart check, so a run without a chart leaves no results of an earlier
    // search behind.
    results.clear();
    raw.clear();
    if (!input.chart) {
        return;
    }
    const int32_t mode = WalkerModeOfArea(input.areaItem);
    PosSearchRequest request(&raw, XPtr<XObj>(input.chart), input.criteria, nullptr);
    request.secondList = &results;
    request.maxResults = -1;
    request.firstLevel = 0;
    request.lastLevel = std::numeric_limits<int32_t>::max();
    request.reserved = 0;
    request.includeHidden = 1;
    request.followLinks = input.areaItem == kAreaActiveSubChart ? 0 : 1;
    request.includePeers = 0;
    request.includeUnplacedPersons =
        (mode == PosSearchRequest::kPersons || mode == PosSearchRequest::kChartThenPersons) ? 1 : 0;
    request.mode = mode;
    // Only this area gives the walk a start: an iterator over the displayed root, matching the
    // kAroundStarts mode.
    if (input.areaItem == kAreaActiveSubChart) {
        request.start = XPtr<XIterator>(new CFakeIterator(input.displayedRoot));
    }
    SearchPositions(request);

    // One pass keeps what has a person; the orphan areas keep only persons without a box in
    // the chart (the walker's person mode lists the placed ones too), and the two manager areas
    // only their side of the manager test.
    const bool managerFilter =
        input.areaItem == kAreaOrphansWithManager || input.areaItem == kAreaOrphansWithoutManager;
    const bool orphansOnly = managerFilter || input.areaItem == kAreaAllOrphans;
    const bool keepWithManager = input.areaItem == kAreaOrphansWithManager;
    // The list is compacted in place and keeps its order. With A, B, C and B rejected, C moves
    // from slot 2 to slot 1, kept ends at 2 and the resize cuts the tail. As kept never passes i,
    // no unread entry is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const XPtr<XChPerson> person = GetResultPerson(results[i].Get());
        if (!person) {
            continue;
        }
        if (orphansOnly && !IsOrphanIn(person.Get(), input.chart) &&
            !IsUnplacedIn(person.Get(), input.chart)) {
            continue;
        }
        // For 101 keepWithManager is true and those without a manager go; for 102 it is false and
        // those with one go.
        if (managerFilter && HasManagerFor(person.Get(), input.chart) != keepWithManager) {
            continue;
        }
        // Skips moving an entry onto itself, which happens until the first rejection.
        if (kept != i) {
            results[kept] = std::move(results[i]);
        }
        ++kept;
    }
    results.resize(kept);
}

QString SearchDragFormatName()
{
    return QStringLiteral("CF_Quorvin5.searchfmt");
}

QString SearchDragMimeType()
{
    return COleDataSourceEx::MimeTypeOfFormat(SearchDragFormatName());
}

uint32_t DragFlagFor(bool editableBacking)
{
    return editableBacking ? 0 : 1;
}

QByteArray EncodeDragRecord(const SearchDragRecord& record)
{
    // Fields are written one by one at offsets 0, 4 and 8, so neither struct padding nor the
    // host's byte order reaches the data. A stamp of 0x01020304 becomes the bytes 04 03 02 01.
    QByteArray bytes(kSearchDragRecordSize, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint32>(record.stamp, out);
    qToLittleEndian<quint32>(record.flag, out + 4);
    qToLittleEndian<qint64>(record.storageKey, out + 8);
    return bytes;
}

bool DecodeDragRecord(const QByteArray& bytes, SearchDragRecord& out)
{
    // Checked first because the reads below use fixed offsets; on a mismatch out stays untouched.
    if (bytes.size() != kSearchDragRecordSize) {
        return false;
    }
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    out.stamp = qFromLittleEndian<quint32>(in);
    out.flag = qFromLittleEndian<quint32>(in + 4);
    out.storageKey = qFromLittleEndian<qint64>(in + 8);
    return true;
}

bool ReadDroppedRecord(const QMimeData* data, const QObject* dragSource, SearchDragRecord& out)
{
    const QString type = SearchDragMimeType();
    if (!data || !dragSource || !data->hasFormat(type)) {
        return false;
    }
    return DecodeDragRecord(data->data(type), out);
}

QRect PlaceBesideLink(const QRect& link, int width, int height)
{
    const int l = link.x();
    const int t = link.y();
    // Computed from the width because QRect::right() would give one pixel less; the same holds for
    // the bottom edge.
    const int r = link.x() + link.width();
    const int b = link.y() + link.height();
    // For a link at (300, 200) sized 80 by 16 and a 200 by 150 dialog, top is 200 - 150 = 50 and
    // left is 380 - 200 = 180. With the link at y 100 the difference is -50, so the dialog goes
    // below, at 116. A difference of exactly 0 also counts as no room.
    const int top = t - height > 0 ? t - height : b;
    const int left = r - width > 0 ? r - width : l;
    return QRect(left, top, width, height);
}

}  // namespace ywx::nmSearch
