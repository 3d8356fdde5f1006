#pragma once

#include <QList>
#include <QPoint>
#include <cstdint>
#include <utility>
#include <vector>

#include "expressions/ui/CTextFormatRecord.h"
#include "ui/grid/CQVGridWnd.h"

class QMenu;

namespace ywx {

class COleDataSourceEx;
class CSearchPanel;
class XChIndex;
class XChartApp;
class XObj;
class XProject;

// The results grid of the Search panel: one row per found person, two narrow icon columns at
// the left (the arrow that goes to the person's box, and the person card that is dragged), then
// one column per item of the project's search index. The grid shows the panel's results; a row's
// data is its result's number.
class CSearchGrid : public CQVGridWnd {
public:
    // Grid columns 0 and 1 are the icon columns; data column k is grid column k + 2.
    static constexpr int kArrowColumn = 0;
    static constexpr int kCardColumn = 1;
    static constexpr int kLeadingColumns = 2;
    static constexpr int kLeadingColumnWidth = 19;
    static constexpr int kDataColumnWidth = 150;
    // Commands of the context menu, in its order.
    static constexpr int kCmdPrint = 13029;
    static constexpr int kCmdPrintPreview = 13031;
    static constexpr int kCmdCopy = 13032;
    static constexpr int kCmdExport = 13033;
    static constexpr int kCmdModifySettings = 13038;

    explicit CSearchGrid(QWidget* parent = nullptr);
    ~CSearchGrid() override;

    void SetApp(XChartApp* app) { m_app = app; }
    void SetPanel(CSearchPanel* panel) { m_panel = panel; }
    CSearchPanel* GetPanel() const { return m_panel; }
    // The creation set-up, run once the panel knows the grid.
    void OnCreated();
    bool IsSetUp() const { return m_setUp; }

    // Column formats from the index items' text styles; a link field's cells get the hand.
    void BuildColumnStyles(XChIndex* index, XProject* project);
    // The header row, the two icon columns and one data column per name.
    void BuildColumns(const QList<QString>& names);
    int GetDataColumnCount() const { return static_cast<int>(m_dataColumns); }
    // Base texts with the column's format on data columns (grid columns).
    bool SetCellText(int column, int row, const QString& text) override;
    bool SetColumnHeaderText(int column, const QString& text) override;

    // Rows are filled when they are first painted or read (the base grid's row filler): the
    // panel's FillGrid sets the row count and the filler, and each row is filled once.

    // Grid lines, as the index style asks.
    void SetGridLines(bool on);
    bool HasGridLines() const { return m_gridLines; }
    // Row backgrounds of even and odd rows; -1 keeps the view's colour.
    void SetRowBackColour(int32_t colour, bool odd);
    int32_t GetRowBackColour(bool odd) const { return odd ? m_oddRow : m_evenRow; }
    QColor OnQueryCellBackground(const SGridCellPaint& paint) const override;

    // A left click on grid cell (column, row); true when the grid's own handling is skipped.
    bool OnCellClick(int column, int row);
    // Whether a drag may start at the cell: only from the person-card column.
    bool CanStartDataDrag(int column, int row) const;
    // The drag data of the row's person; null without one.
    COleDataSourceEx* MakeDragData(int row) const;
    // The commands of the context menu, the frame's and the backing's removals applied.
    QList<int> ContextMenuCommands() const;
    // Builds the context menu; the chosen command goes to the panel.
    void ShowContextMenu(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    using CFormatPair = std::pair<CTextFormatRecord, CTextFormatRecord>;

    void DoDataDrag(int row);
    const CFormatPair* FormatOfGridColumn(int column) const;

    XChartApp* m_app = nullptr;
    CSearchPanel* m_panel = nullptr;
    bool m_setUp = false;
    int32_t m_evenRow = kDefaultColor;
    int32_t m_oddRow = kDefaultColor;
    bool m_gridLines = true;
    size_t m_dataColumns = 0;
    std::vector<CFormatPair> m_formats;
    // Where a press on the card column may begin a drag; row -1 for none.
    QPoint m_dragPressPos;
    int m_dragRow = -1;
};

}  // namespace ywx
