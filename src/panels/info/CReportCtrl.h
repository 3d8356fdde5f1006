#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"
#include "core/XVariant.h"
#include "model/XChart.h"
#include "panels/info/CXARObjList.h"
#include "panels/info/IGridTextStyleHolder.h"
#include "panels/info/IReportWrap.h"
#include "styles/CTextStyle.h"
#include "ui/panels/CQVPanelGridWnd.h"

class QContextMenuEvent;

namespace ywx {
class XChReport;
}  // namespace ywx

namespace Report {

class CReportRelationship;
class CReportRowAccess;
class CReportSheetModel;

namespace ReportControl {

// A detail column: where it stands and the header it was given when it was added.
struct ColDescr {
    int column = 0;
    QString header;
};

// The report's columns by field: keyed by the field definition for a chart report, by the
// field reference for a predefined one, in the order the fill first meets each field.
class CColumnMap {
public:
    // Identity of a column's field.
    struct SKey {
        const void* object = nullptr;
        int32_t fieldId = 0;
        bool operator==(const SKey& other) const
        {
            return object == other.object && fieldId == other.fieldId;
        }
    };

    void Clear(bool byItem);
    bool IsByItem() const { return m_byItem; }
    const ColDescr* Find(const SKey& key) const;
    // The column of the key, added at nextColumn (which advances) when new.
    int Add(const SKey& key, int& nextColumn, std::shared_ptr<CItemBase> item);
    const std::vector<std::pair<SKey, ColDescr>>& Columns() const { return m_columns; }
    std::vector<std::pair<SKey, ColDescr>>& Columns() { return m_columns; }
    // The item that gave the column its header and style, or null.
    CItemBase* ItemOf(int column) const;
    // Hands over the items by column, leaving none.
    std::map<int, std::shared_ptr<CItemBase>> TakeItems() { return std::move(m_items); }

private:
    struct SKeyHash {
        size_t operator()(const SKey& key) const
        {
            return std::hash<const void*>()(key.object) ^ (std::hash<int32_t>()(key.fieldId) << 1);
        }
    };
    bool m_byItem = false;
    std::unordered_map<SKey, size_t, SKeyHash> m_index;
    std::vector<std::pair<SKey, ColDescr>> m_columns;
    std::map<int, std::shared_ptr<CItemBase>> m_items;
};

// One grouping level's state during a fill.
struct GoupVal {
    ywx::XVariant value;
    int firstRow = 0;   // index in the sorted rows where the group began
    int headerRow = 0;  // grid row of the group's header
};

}  // namespace ReportControl

// The report grid of the Reports panel: one report definition filled for a chart, its display
// mode and the panel's selection, as group headers with counts, detail rows, summary rows and a
// total count. Rows are held compactly (a text per cell, a style per row and per column) and
// shown through a table model; inner rows and columns 0 and 1 exist but are hidden, as the
// copies and printing expect. Refreshes asked for while the grid is busy or hidden wait.
class CReportCtrl : public ywx::CQVPanelGridWnd, public IGridTextStyleHolder {
public:
    enum EDisplayMode : int32_t {
        kModeDynamic = 0,
        kModeSelectionOnly = 1,
        kModeOrphans = 2,
        kModeEntireChart = 3,
        kModeAllRecords = 4,
    };
    static constexpr int kControlId = 32766;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kMinColumnWidth = 100;
    static constexpr ywx::COLORREF kHeaderTextColor = 0x353535;
    static constexpr ywx::COLORREF kHeaderFillColor = 0xECE6DB;
    static constexpr ywx::COLORREF kSelectedTextColor = 0x000000;
    static constexpr ywx::COLORREF kSelectedBackground = 0xC8F1F8;
    static constexpr int kCellTextAlignment = 24;
    // The first inner row and column that hold the report.
    static constexpr int kFirstDataIndex = 2;

    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    // The report to show: a chart report, wrapped as the report model decides. The same
    // report again only resets the styles. Nothing is filled until RefreshReport.
    void SetReport(ywx::XChReport* report);
    // The same with a view made elsewhere; report is the object it stands for.
    void SetReportWrap(std::shared_ptr<IReportWrap> wrap, ywx::XChReport* report);
    ywx::XChReport* GetReportObject() const { return m_reportObject.Get(); }
    bool HasReport() const { return m_report != nullptr; }
    void ClearReport();
    void ResetStyles();

    void SetDisplayMode(int32_t mode) { m_displayMode = mode; }
    int32_t GetDisplayMode() const { return m_displayMode; }
    void SetLimitToSubChart(bool limit) { m_limitToSubChart = limit; }
    bool IsLimitedToSubChart() const { return m_limitToSubChart; }
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }

    // Fills the grid; waits while deferred. The chart may be null.
    void RefreshReport(ywx::XChart* chart, ywx::CXARObjList* selection);
    void ClearGrid(bool redraw);
    void BeginUpdate() { ++m_updateCounter; }
    void EndUpdate();
    void RefreshIfPending(bool force);
    bool IsRefreshPending() const { return m_refreshPending; }
    // Whether a refresh asked for now would wait.
    bool IsRefreshDeferred() const { return IsDeferred(false); }
    // Fills run so far, for those who watch that a change refreshed once.
    int GetFillCount() const { return m_fillCount; }

    bool CanPrint();
    // The copy of the selection (the grid from row and column 2 when nothing is selected) as
    // the table writer's HTML document without its offsets header, and as text with tabs
    // between cells and CR LF between rows.
    void BuildCopy(QByteArray& html, QString& text, bool forExcel);
    // Puts the copy on the clipboard as text/html and text/plain (text only for Excel); false
    // when there is nothing to copy.
    bool CopyToClipboard(bool forExcel);
    // Which of the copied columns (from 0) keep their text as text in a spreadsheet.
    std::vector<int> TextColumnsOfCopy();

    // Where the rows and their values come from; the model by default.
    void SetRowAccess(std::unique_ptr<CReportRowAccess> access);
    // Run on a right click in the grid: the panel shows its menu there.
    void SetContextMenuHandler(std::function<void(QPoint)> handler)
    {
        m_contextMenu = std::move(handler);
    }

    // ---- The sheet ----
    // The sheet's rows and columns; the base grid's counts follow them after every fill.
    int SheetRows() const;
    int SheetColumns() const;
    bool GetCellText(int column, int row, QString& text) override;
    bool GetColumnHeaderText(int column, QString& text) const override;
    bool SetColumnHeaderText(int column, const QString& text) override;
    // The text at (column, row); empty outside the sheet.
    QString CellText(int column, int row) const;
    int GetMaxRow() const { return m_maxRow; }
    int GetMaxColumn() const { return m_maxColumn; }

    // ---- IGridTextStyleHolder ----
    const ywx::CTextStyle* GetCellTextStyle(int row, int column) override;
    bool IsTextColumn(int row, int column, bool force) override;
    bool GetRowBackground(int row, int column, ywx::COLORREF& colour) override;
    void ReleaseTextStyle(const ywx::CTextStyle*) override {}
    bool GetCellTextOf(int row, int column, QString& text) override;

    // Printing makes every cell of the sheet a cell of the base grid first.
    bool PreparePrintPages(const QPaintDevice& device, bool preview) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CReportSheetModel;
    struct SFill;

    bool IsDeferred(bool force) const;
    void Fill(ywx::XChart* chart, ywx::CXARObjList* selection);
    void Finish();
    void ProcessGroupBreaks(SFill& fill, int& row, int index);
    void WriteSummaryRows(SFill& fill, CGroup& group, int level, int& row, int first, int end);
    QString SummaryText(SFill& fill, CFieldDef& field, int kind, int first, int end);
    void SortRows(SFill& fill);
    ywx::XVariant LevelValue(SFill& fill, int level, int index, QString* text);
    QString DetailText(SFill& fill, CItemBase& item, int index);
    ReportControl::CColumnMap::SKey KeyOf(const std::shared_ptr<CFieldDef>& field,
                                          const void* item) const;

    void SetText(int row, int column, const QString& text);
    void ClearRow(int row);
    int AddStyle(const ywx::CTextStyle& style);
    // The style index of a cell by the row-then-column rule; -1 for none.
    int StyleIndexOf(int row, int column) const;
    QFont FontOfStyle(const ywx::CTextStyle& style) const;
    void ApplyColumnWidths();

    int32_t m_displayMode = kModeDynamic;
    bool m_limitToSubChart = false;
    std::shared_ptr<IReportWrap> m_report;
    ywx::XPtr<ywx::XChReport> m_reportObject;
    bool m_exporting = false;
    bool m_shown = false;
    ywx::CBackgroundValue m_firstBackground;
    ywx::CBackgroundValue m_secondBackground;
    // The item that gives each column its header and text style; kept after a fill for copies.
    std::map<int, std::shared_ptr<CItemBase>> m_columnItems;
    ReportControl::CColumnMap m_columnMap;
    std::vector<std::shared_ptr<CGroup>> m_groups;
    std::vector<ReportControl::GoupVal> m_groupState;
    std::shared_ptr<CGroup> m_reportGroup;
    std::vector<ywx::XPtr<ywx::XObj>> m_rows;
    std::map<CSummary*, int> m_summaryStyles;

    // The sheet: texts per row, headers per column, styles by index.
    std::vector<std::vector<QString>> m_cells;
    std::vector<QString> m_headers;
    std::vector<ywx::CTextStyle> m_styles;
    std::vector<QFont> m_fonts;
    std::vector<int> m_rowStyles;
    std::vector<int> m_columnStyles;
    std::vector<int> m_widths;
    int m_maxRow = 0;
    int m_maxColumn = 1;
    int m_countColumn = -1;
    // The style of the header row (row 1) in copies.
    int m_headerStyle = -1;

    int m_updateCounter = 0;
    bool m_refreshPending = false;
    ywx::XPtr<ywx::XChart> m_pendingChart;
    ywx::XPtr<ywx::CXARObjList> m_pendingSelection;
    int m_fillCount = 0;

    std::unique_ptr<CReportRowAccess> m_access;
    std::unique_ptr<CReportRelationship> m_relationship;
    CReportSheetModel* m_sheetModel = nullptr;
    std::function<void(QPoint)> m_contextMenu;
};

}  // namespace Report
