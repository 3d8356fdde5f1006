#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

#include "core/XChartApp.h"
#include "core/XPtr.h"
#include "panels/comments/CExtGridCellRichEdit.h"
#include "panels/comments/CommentEntry.h"
#include "ui/grid/CQVGridWnd.h"

class QIcon;
class QMouseEvent;

namespace ywx {

class CCommentPanel;
class XChart;
class XUpdator;

// The list of the Comments panel: one row per comment that is attached to a box, with the
// box's sub-chart, the person in the box, the comment's author and its formatted text. Moving
// the focus to a row shows that comment's box in the chart view.
class CCommentControlNew : public CQVGridWnd, public IQVEditor {
public:
    enum EColumn : int {
        kColumnSubChart = 0,
        kColumnName = 1,
        kColumnAuthor = 2,
        kColumnComment = 3,
        kColumnCount = 4,
    };
    static constexpr int kColumnHeaderStrings = 61226;  // to 61229, column by column
    static constexpr int kColumnWidths[kColumnCount] = {100, 100, 100, 200};
    static constexpr int kRowHeaderWidth = 19;
    static constexpr int kMinRowHeight = 19;
    // The row headers' picture: a grey card with a person.
    static constexpr int kRowHeaderImage = 1;
    // What the drawings' change query asks for; any change of a drawing answers it.
    static constexpr uint32_t kDrawingChangeMask = 0x4000;

    CCommentControlNew(CCommentPanel* panel, XChartApp* app, QWidget* parent = nullptr);
    ~CCommentControlNew() override;

    void SetupColumns();
    // Lists the chart's comments again; empties the list without a chart or project.
    void Refill();
    void CollectComments();
    // Writes the rows of the entries.
    void FillRows();
    // Takes each box's sub-chart again, then writes the rows.
    void RefreshSubCharts();
    // Fits the row to its comment's formatted text: at least 19 pixels.
    void FitRowHeight(int row);

    XChart* GetChart() const { return m_chart.Get(); }
    void SetChart(XChart* chart);
    XObj* GetProject() const { return m_project.Get(); }
    void SetProject(XObj* project);
    const std::vector<CommentEntry>& GetEntries() const { return m_entries; }
    // The Comment cell of the row; null outside the rows.
    const CExtGridCellRichEdit* GetRichCell(int row) const;

    // Previous Comment and Next Comment: the focus to column 3 of the row above or below.
    bool CanGoPrevious() const;
    bool CanGoNext() const;
    void GoPrevious();
    void GoNext();

    // IQVEditor: the list never edits, and any edit it is asked to end ends at once.
    bool BeginEdit(XChartApp* /*app*/) override { return true; }
    bool EndEdit(XChartApp* /*app*/) override { return true; }
    bool IsEditing() override { return false; }

    // Formatted-text heights measured so far, by text, style and width.
    int GetMeasureCount() const { return m_measures; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The Comment column prints its formatted text, as the screen shows it.
    void PaintPrintCell(QPainter& painter, const QRect& rect, int column, int row,
                        bool headerColumn, bool headerRow, uint32_t area,
                        uint32_t paintFlags) const override;

private:
    void OnFocusChanged(int row, int column, int oldRow, int oldColumn);
    // The selection rules of a click on a data cell; false when the click is none of them.
    bool OnCellMouseClick(QMouseEvent* event);
    bool MeasureRow(int row, int& height);

    CCommentPanel* m_panel;
    XChartApp* m_app;
    XPtr<XChart> m_chart;
    XPtr<XObj> m_project;
    std::vector<CommentEntry> m_entries;
    std::vector<CExtGridCellRichEdit> m_cells;
    // Heights by formatted text, style and width: rows that show the same text measure once.
    QHash<QString, int> m_heights;
    int m_measures = 0;
};

// The pictures of the list's row headers: a blank page, and a person card in grey, red and
// yellow, 16 by 16.
QList<QIcon> MakeCommentHeaderImages();

}  // namespace ywx
