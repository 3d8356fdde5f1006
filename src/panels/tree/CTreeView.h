#pragma once

#include <QPicture>
#include <QString>
#include <QTreeView>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/XPtr.h"
#include "panels/tree/CTreeColumnStyle.h"
#include "panels/tree/CTreeModel.h"
#include "panels/tree/ITreeViewSide.h"
#include "ui/grid/CGridPages.h"
#include "ui/grid/CPrintableGridT.h"
#include "ui/grid/CProfUIScrollBars.h"
#include "ui/grid/TLockedGrid.h"

namespace ywx {

class CTreeFrame;
class XChIndex;
class XChFieldDef;
class XChPosition;
class XChart;
class XChartApp;
class XObj;

// The Tree panel's grid: the chart shown in the active chart view as an outline, a row per box of
// kinds 2 to 4 nested by reporting line (assistants first), a column per tree-settings field. The
// focused row's box becomes the chart view's selected box and the reverse; the panel's level box
// chooses how many levels are open. The tree is read-only. It also builds the text sent to a
// spreadsheet, prints the open rows and drags rows out as position ids.
class CTreeView : public TLockedGrid<CPrintableGridT<CProfUIScrollBars<QTreeView>>> {
public:
    using CBase = TLockedGrid<CPrintableGridT<CProfUIScrollBars<QTreeView>>>;
    using SideProvider = std::function<ITreeViewSide*()>;

    static constexpr int kWindowId = 0x7FFE;
    static constexpr int kFirstColumnMinWidth = 200;
    static constexpr int kColumnMinWidth = 50;
    // Best fit stops here: the indent of a very deep row would make the first column absurd.
    static constexpr int kMostColumnWidth = 2000;
    // Above this many closed ancestors a selection opens them all in one pass.
    static constexpr int kBulkExpandFrom = 32;

    explicit CTreeView(XChartApp* app, QWidget* parent = nullptr);
    ~CTreeView() override;

    // Where the grid reads the active chart view; none: no view.
    void SetSideProvider(SideProvider provider) { m_sideProvider = std::move(provider); }
    ITreeViewSide* ActiveSide() const { return m_sideProvider ? m_sideProvider() : nullptr; }

    // Shows the chart (rebuilding when it differs or when forced) and lets the frame lay out.
    void SetChart(XChart* chart, bool force);
    XChart* GetChart() const { return m_chart.Get(); }
    // Refills the grid from the chart; nothing while a selection is being passed.
    virtual void Rebuild();
    // Follows a selection made in the chart view: one position selects its row.
    void SelectPositions(const std::vector<XChPosition*>& positions);
    // Opens the row's ancestors and selects the whole row, scrolled into view.
    void SelectRow(int32_t row);
    // The same once the current event has been handled.
    void PostSelectRow(int32_t row);
    void ClearSelectionAndFocus();

    // The export text; rebuilt by BuildExportText and valid until the next rebuild.
    virtual void BuildExportText();
    const QString& GetExportText() const { return m_exportText; }
    bool IsExportValid() const { return m_exportValid; }
    void SetExportValid(bool valid) { m_exportValid = valid; }
    int GetExportBuildCount() const { return m_exportBuilds; }

    virtual void ShowContextMenu(QPoint globalPoint);
    virtual CTreeFrame* FindTreeFrame() const { return m_frame; }
    void SetTreeFrame(CTreeFrame* frame) { m_frame = frame; }
    virtual bool IsStagingAreaView() const { return false; }
    // A staging view lists its selected items; the tree has none.
    virtual bool GetSelectedItems(std::vector<XObj*>& /*out*/) const { return false; }
    // The project's tree settings, attached, else in any state; false without a chart.
    virtual bool GetTreeSettings(XPtr<XChIndex>& out);
    virtual int32_t GetItemLevel(int32_t row) const;

    XChPosition* GetRowPosition(int32_t row) const;
    int32_t GetRowCount() const { return m_model->Rows().RowCount(); }
    int32_t GetFirstTopRow() const { return m_model->Rows().Child(CTreeRows::kNoRow, 0); }
    CTreeModel* GetTreeModel() const { return m_model; }
    const std::vector<int32_t>& GetColumnFields() const { return m_columnFields; }

    // Levels: rows of a level below the chosen one are open.
    int32_t GetChosenLevel() const { return m_chosenLevel; }
    void SetChosenLevel(int32_t level) { m_chosenLevel = level; }
    int32_t GetDeepestLevel() const { return m_model->Rows().DeepestLevel(); }
    int32_t GetDeepestVisibleLevel() const { return m_model->Rows().DeepestVisibleLevel(); }
    void SetLevelApplying(bool on) { m_levelApplying = on; }
    bool IsLevelApplying() const { return m_levelApplying; }
    bool IsSyncing() const { return m_syncing; }
    // Opens or closes the rows of the subtree of row for the chosen level and clears the
    // selection. ApplyLevelToAll does it for every top row in one pass.
    void ApplyLevel(int32_t row);
    void ApplyLevelToAll();
    void BestFitColumns();
    bool IsRowExpanded(int32_t row) const;
    // Opens or closes a row as the user would.
    void ExpandRow(int32_t row, bool expand);

    // Tab and Enter go to column 0 of the next shown row, Shift+Tab to the previous, wrapping.
    void MoveFocusDown();
    void MoveFocusUp();
    int32_t GetFocusRow() const;

    // Printing: the open rows, all columns and the header row, whole rows and columns per page
    // over the whole page.
    bool IsPrintable() const override;
    bool PreparePrintPages(const QPaintDevice& device, bool preview) override;
    bool PreparePrintPages(QSize pageSize);
    int PreparedPageCount() const override { return m_printPages.PageCount(); }
    void DrawPreparedPage(QPainter& painter, int page) override;
    // A prepared page as a recorded picture, its frame the page in screen pixels.
    QPicture RecordPage(int page);
    const CGridPages& PreparedPages() const { return m_printPages; }

protected:
    // For a derived tree that fills its own rows: takes them with their columns.
    void ResetRows(CTreeRows rows, std::vector<STreeColumn> columns);
    void SetExportText(QString text) { m_exportText = std::move(text); }
    void BuildColumns(std::vector<STreeColumn>& columns);
    XChartApp* GetApp() const { return m_app; }

    // The text of a position's value for a field, formatted; empty without a value.
    virtual QString ReadValueText(XChPosition* position, int32_t fieldId);
    virtual bool FindFieldDef(int32_t fieldId, XPtr<XChFieldDef>& out);
    XChPosition* TopPosition() const;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void RestoreExpansion();
    // Hands the rows' open state to the view after a change of many rows at once.
    void PublishExpansion();
    void RememberExpansion(int32_t row);
    void OnItemExpand(int32_t row, bool expanded);
    bool HitsExpander(const QModelIndex& index, QPoint point) const;
    void OnFocusChanged();
    void FollowChosenLevel();
    void DrawPrintedRow(QPainter& painter, int32_t row, int y, int height,
                        const SGridBand& columns);

    XChartApp* m_app;
    CTreeFrame* m_frame = nullptr;
    SideProvider m_sideProvider;
    CTreeModel* m_model;
    QString m_exportText;
    bool m_exportValid = false;
    int m_exportBuilds = 0;
    int32_t m_chosenLevel = -1;
    // Counted, so that a chart deleted while the panel is hidden is never read freed.
    XPtr<XChart> m_chart;
    std::vector<int32_t> m_columnFields;
    std::vector<CTreeViewCell> m_prototypeCells;
    ITreeDataHolder::TreeData* m_expansionMemory = nullptr;
    bool m_syncing = false;
    bool m_levelApplying = false;
    CGridPages m_printPages;
    std::vector<int32_t> m_printRows;
    int m_printDpiX = 96;
    int m_printDpiY = 96;
};

// Makes the tree grid as the panel's child.
CTreeView* CreateTreeView(XChartApp* app, CTreeFrame* frame);

}  // namespace ywx
