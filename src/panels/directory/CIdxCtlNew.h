#pragma once

#include <QHash>
#include <QSet>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/XChartApp.h"
#include "core/XPtr.h"
#include "expressions/ui/CTextFormatRecord.h"
#include "ui/panels/CQVPanelGridWnd.h"

class QMimeData;

namespace ywx {

class CDataUnknown;
class XChFieldDef;
class XChFieldVal;
class XChIndex;
class XChIndexItem;
class XChPerson;
class XChPosition;
class XChSubChart;
class XChart;
class XIterator;
class XObj;

// One column of the index grid: the field it shows and how.
struct CIdxColumn {
    int32_t fieldId = -1;
    bool isLink = false;
    int32_t baseType = 0;
    XPtr<XChIndexItem> item;
    CTextFormatRecord cellFormat;
    // The cell format as applied once: every cell of the column copies it.
    std::shared_ptr<const CQVGridCell> cellLook;
    CTextFormatRecord headerFormat;
    int32_t width = 0;
};

// The grid of the Directory panel: a row per person with a column per item of the shown index
// (directory). Rows hold counted references to their persons; a hash finds a person's row. A
// fill only lists the persons: a row's texts are made when it is first shown, sorted, copied,
// exported or printed, and kept until its person changes. The row header shows whether and how
// the person stands in the active chart. Read-only: the reader writes nothing back.
class CIdxCtlNew : public CQVPanelGridWnd, public IQVEditor {
public:
    // The panel's listing modes.
    enum EMode : int32_t {
        kModeDynamic = 0,
        kModeSelectionOnly = 1,
        kModeOrphans = 2,
        kModeEntireChart = 3,
        kModeAllRecords = 4,
    };
    // Filters of FillFromCollection.
    enum EFilter : int32_t {
        kFilterAll = 0,
        kFilterPlaced = 1,
        kFilterUnplacedOrOrphan = 2,
    };
    // Images of the icon list: the corner cell, then the row icons.
    enum EIcon : int32_t {
        kIconCorner = 0,
        kIconPlaced = 1,
        kIconUnplaced = 2,
        kIconUnplacedWithManager = 3,
    };
    static constexpr int kRowHeight = 30;
    static constexpr int kHeaderColumnWidth = 24;
    static constexpr int kHeaderRowHeight = 30;
    static constexpr int kFallbackColumnWidth = 100;
    static constexpr int kMaxSortKeys = 3;
    // Look of the cells and the headers.
    static constexpr COLORREF kSelectedText = 0x000000;
    static constexpr COLORREF kSelectedBackground = 0xC8F1F8;
    static constexpr COLORREF kHeaderText = 0x353535;
    static constexpr COLORREF kHeaderBackground = 0xECE6DB;
    static constexpr int32_t kHeaderWeight = 700;
    // Resource ids.
    static constexpr int kIconsBitmapId = 12199;
    static constexpr int kStrLinkFailed = 12340;
    static constexpr int kStrSortField = 12462;

    static CIdxCtlNew* Create(XChartApp* app, QWidget* parent, const QRect& rect);
    CIdxCtlNew(XChartApp* app, QWidget* parent);
    ~CIdxCtlNew() override;

    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    bool GetElementSwitch() const { return m_elementSwitch; }
    void SetElementSwitch(bool on) { m_elementSwitch = on; }
    XChIndex* GetIndex() const { return m_index.Get(); }
    // The chart the row icons, the drag test and the orphan filter are relative to.
    void SetReferenceChart(XChart* chart);
    XChart* GetReferenceChart() const { return m_referenceChart.Get(); }

    // ---- Filling ----
    bool FillFromCollection(XIterator* persons, int32_t filter);
    bool FillFromBoxes(const std::vector<XPtr<XChPosition>>& boxes, bool wholeBranches,
                       CDataUnknown* limit);
    bool FillFromChart(XChart* chart);
    bool FillFromSubChart(XChSubChart* subChart);
    void AddBranch(XChPosition* box, CDataUnknown* limit);
    void AddPersonRow(XChPerson* person);
    void RemovePersonRow(XChPerson* person);
    // Removes the rows of all the persons in one pass.
    void RemovePersonRows(const std::vector<XPtr<XChPerson>>& persons);
    // Drop the texts of the person's row (of every row): they are made again when next shown or
    // read.
    void RefreshPersonRow(XChPerson* person);
    void RefreshAllRows();
    void RefreshIcons();
    // Adds the persons not listed yet in the modes that take new persons; answers whether the
    // mode does.
    bool Refill(XIterator* persons);
    void SetIndex(XChIndex* index);

    // ---- Rows ----
    XChPerson* GetRowPerson(int row) const;
    int FindPersonRow(XChPerson* person) const;
    int GetRowIcon(int row) const;
    int RowIconOf(XChPerson* person) const;
    const CIdxColumn* GetColumnRecord(int column) const;

    // ---- Links ----
    bool GetLinkAddress(int column, int row, QString& address) const;
    // Opens through the application's link opener; "Unable to open link" when it fails.
    void OpenLink(const QString& address);
    // The text last shown because a link failed; empty after a link opened.
    const QString& GetLastLinkError() const { return m_lastLinkError; }

    // ---- Selection and commands ----
    bool SelectAll();
    // Sorts the rows by up to three (column, ascending) keys; values are read once per row.
    void SortRows(const std::vector<std::pair<int, bool>>& keys);
    const std::vector<std::pair<int, bool>>& GetSortOrder() const { return m_sortOrder; }
    // The field names the Sort dialog is offered: "name (Column n)".
    QStringList SortFieldNames() const;
    bool CanSort() const;
    // Runs the registered Sort dialog; false on Cancel or without one.
    bool Sort();

    // Header clicks, as the row header and the corner report them.
    void OnRowHeaderClick(int row, Qt::KeyboardModifiers modifiers);
    void OnRowHeaderDoubleClick(int row);
    void OnCornerClick();
    // Run when a row header is double-clicked: the panel's Navigate To Person.
    void SetNavigateHandler(std::function<void()> handler) { m_navigate = std::move(handler); }

    // ---- Dragging ----
    // Whether a drag may start from the row header of the row.
    bool CanDragRow(int row) const;
    // The drag data of the row's person with the tag; null when the row may not be dragged.
    QMimeData* MakeDragData(int row, uint32_t tag) const;
    void SetDragTag(uint32_t tag) { m_dragTag = tag; }
    void StartRowDrag(int row);

    // Removes the rows only; the columns stay.
    void RemoveAll() override;

    // ---- IQVEditor ----
    bool BeginEdit(XChartApp*) override { return true; }
    bool EndEdit(XChartApp*) override { return true; }
    bool IsEditing() override { return false; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    int PrintHeaderColumnWidth() const override { return 0; }

private:
    class CRowHeader;
    friend class CRowHeader;

    void FreeColumns();
    void EnsureHeaderRowHeight();
    // False when an edit elsewhere cannot be ended: the click is ignored.
    bool TakesClick();
    void BuildColumn(int column, XChIndexItem* item);
    bool ListPerson(XChPerson* person);
    void FillRow(int row);
    void FillCell(int column, int row);
    // Gives the cell the column's look.
    void StyleCell(int column, int row, const CIdxColumn& record);
    // Puts the rows in the order of the persons given (persons not listed go); each row keeps
    // the texts made so far.
    void RebuildRows(const std::vector<XPtr<XChPerson>>& order);
    void ReindexRows();
    void BeginFill();
    void EndFill();
    XPtr<XChFieldVal> ValueOf(XChPerson* person, int column) const;
    static void VisitElement(XChPosition* position, void* context);
    void ApplyIndexStyle();
    bool IsUnplacedOrOrphan(XChPerson* person) const;

    XChartApp* m_app;
    std::map<int, CIdxColumn> m_columns;
    XPtr<XChIndex> m_index;
    XPtr<XChart> m_referenceChart;
    int32_t m_mode = kModeDynamic;
    bool m_elementSwitch = false;
    QSet<XChPerson*> m_listed;
    std::vector<XPtr<XChPerson>> m_rowPersons;
    std::vector<uint8_t> m_rowIcons;
    QHash<XChPerson*, int> m_rowOf;
    std::vector<std::pair<int, bool>> m_sortOrder;
    std::function<void()> m_navigate;
    uint32_t m_dragTag = 0;
    QString m_lastLinkError;
    CRowHeader* m_rowHeader = nullptr;
};

}  // namespace ywx
