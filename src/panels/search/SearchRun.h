#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"

class QMimeData;
class QObject;

namespace ywx {

class CExpression;
class XChart;
class XChPerson;
class XChPosition;
class XObj;

// The search of the Search panel without its windows: the "Search What:" areas, the walk over
// the chart, the filters, the row icons and the drag record. The panel and the benchmarks share
// it.
namespace nmSearch {

// Item data of the area box; the walker is told the mode of WalkerModeOfArea.
enum ESearchArea : int32_t {
    kAreaAllOrphans = 2,
    kAreaEntireChart = 3,
    kAreaAllRecords = 4,
    kAreaActiveSubChart = 100,
    kAreaOrphansWithManager = 101,
    kAreaOrphansWithoutManager = 102,
};

struct SSearchAreaItem {
    int stringId;
    int32_t itemData;
};
// The areas in the order the box lists them.
const std::array<SSearchAreaItem, 6>& SearchAreaItems();
// Box indexes of the two areas a reset may select.
constexpr int kOrphansWithoutManagerIndex = 3;
constexpr int kAllRecordsIndex = 5;
// The text "Orphans w/o Mgr" that sizes the box's drop-down list.
constexpr int kWidestAreaStringId = 12162;

// The walker mode (PosSearchRequest::EMode) an area item searches with.
int32_t WalkerModeOfArea(int32_t itemData);

// Icons of the grid's two leading columns, in the order of the panel's image list.
enum ERowIcon : int {
    kIconBlank = 0,
    kIconPlacedPerson = 1,
    kIconOrphan = 2,
    kIconOrphanWithManager = 3,
    kIconGoToBox = 4,
};

// What one run is asked.
struct SSearchInput {
    XChart* chart = nullptr;
    CExpression* criteria = nullptr;
    int32_t areaItem = kAreaAllRecords;
    // The top object of the sub-chart the view shows; read for the active sub-chart only.
    XObj* displayedRoot = nullptr;
};

using ResultList = std::vector<XPtr<XObj>>;
using RawResultList = std::vector<XPtr<XChPosition>>;

// The person a result stands for: the person of a position's record, or the result itself.
XPtr<XChPerson> GetResultPerson(XObj* result);
// Whether the person waits in the staging area of the chart's hierarchy.
bool IsOrphanIn(XChPerson* person, XChart* chart);
bool IsUnplacedIn(XChPerson* person, XChart* chart);
// Whether the person's staging-area entry in the chart sits below another person's entry.
bool OrphanEntryHasManager(XChPerson* person, XChart* chart);
// Whether the person is linked to a manager.
bool HasLinkedManager(XChPerson* person);
// The manager test of the two orphan areas: the staging-area entry's manager for an orphan of
// the chart, the person's own link otherwise.
bool HasManagerFor(XChPerson* person, XChart* chart);
// The icon of a result's person-card column.
int RowIconOf(XObj* result, XChart* chart);
// The result's value of a field as shown in the grid: the text of a text value, else empty.
QString ResultFieldText(XObj* result, int32_t fieldId);

// Runs the walker over the area and filters: results without person go, and the two orphan
// areas keep the orphans with, or without, a manager. Both lists are emptied first; raw is the
// walker's scratch list.
void ExecuteSearch(const SSearchInput& input, ResultList& results, RawResultList& raw);

// The record a drag of a result carries: the panel's instance stamp, the flag and the person's
// storage key, 16 bytes little-endian.
struct SearchDragRecord {
    uint32_t stamp = 0;
    uint32_t flag = 0;
    int64_t storageKey = 0;
};
constexpr int kSearchDragRecordSize = 16;
// The registered name of the private clipboard format.
QString SearchDragFormatName();
// The MIME type the format travels under.
QString SearchDragMimeType();
// Flag 1, or 0 while the panel's editable-backing byte is set.
uint32_t DragFlagFor(bool editableBacking);
QByteArray EncodeDragRecord(const SearchDragRecord& record);
// False unless the bytes are exactly one record.
bool DecodeDragRecord(const QByteArray& bytes, SearchDragRecord& out);
// The record of a drop: only data that a widget of this program dragged (dragSource not
// null) and that holds exactly one record under the format.
bool ReadDroppedRecord(const QMimeData* data, const QObject* dragSource, SearchDragRecord& out);

// Where the Drag & Drop dialog of size (w, h) goes beside the link's screen rectangle: above it
// when there is room above, else below; right-aligned when there is room to the left, else
// left-aligned.
QRect PlaceBesideLink(const QRect& link, int width, int height);

}  // namespace nmSearch
}  // namespace ywx
