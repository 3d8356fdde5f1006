#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/XChartApp.h"
#include "core/XPtr.h"
#include "panels/info/CProfileItemCellControl.h"
#include "panels/info/CQVImageGridCell.h"
#include "panels/info/IProfileControl.h"
#include "panels/info/ProfileRow.h"
#include "styles/CProfileStyle.h"
#include "ui/grid/CQVGridWnd.h"

struct TableCellInfo;

namespace ywx {

class XChProfile;
class XChProject;

namespace ProfilePanel {

// The standard view of a profile: a two-column grid of label and value, one row per line of
// the profile, for the element the panel shows. Every cell is read-only here: the reader has no
// editing services, so the editing hooks refuse. Links open when their value is clicked;
// the profile copies, goes to a spreadsheet and prints.
class CProfileCtl : public CQVGridWnd, public IProfileControl, public IQVEditor {
public:
    static constexpr int kColumnLabel = 0;
    static constexpr int kColumnValue = 1;
    static constexpr int kColumnCount = 2;
    // FitToContent gives no column less than this.
    static constexpr int kMinFitWidth = 50;
    // Hands the table text and the type of each line to the spreadsheet; answers whether a
    // sheet was made. Tests replace it; the default shows "Can't open Excel application" when
    // no spreadsheet can be started.
    using SpreadsheetSender = std::function<bool(QWidget* parent, const QString& text,
                                                 const std::vector<TableCellInfo>& types)>;

    explicit CProfileCtl(QWidget* parent, bool tooltipMode = false);
    ~CProfileCtl() override;

    static SpreadsheetSender SetSpreadsheetSender(SpreadsheetSender sender);

    // IProfileControl
    XChProfile* GetProfile() override { return m_profile.Get(); }
    void SetProfile(XChProfile* profile) override;
    XObj* GetItem() override { return m_item.Get(); }
    void SetItem(XObj* item) override;
    XChProject* GetContext() override { return m_context.Get(); }
    void SetContext(XChProject* context) override;
    XChartApp* GetApp() override { return m_host; }
    void SetApp(XChartApp* app) override { m_host = app; }
    void OnBeforeProfileEdit() override {}
    void OnBeforeProfileChange() override {}
    void ClearSelection() override;
    bool CanExecuteAction(int action) override;
    bool ExecuteAction(int action) override;
    void Redraw() override { CQVGridWnd::Redraw(); }
    QWidget* GetWindow() override { return this; }
    int GetKind() override { return kViewGrid; }
    IQVEditor* GetEditor() override { return this; }
    QSize GetPreferredSize() override { return {GetContentWidth(), GetContentHeight()}; }
    void DeactivateCells() override;

    // IQVEditor: the grid opens no in-place editor in the reader.
    bool BeginEdit(XChartApp* app) override;
    bool EndEdit(XChartApp* app) override;
    bool IsEditing() override { return m_editing; }

    // The sum of the row heights and of the column widths.
    virtual int GetContentHeight();
    virtual int GetContentWidth();
    virtual void InitGrid();
    virtual void SetupColumns();

    // Widths from the cells' measures, at least kMinFitWidth each; over maxWidth (when
    // positive) column 1 gives way. Rows are fitted again.
    void FitToContent(int maxWidth = -1);
    // Opens the link of a row, as a click on its value does (through the event loop).
    void PostOpenLink(int row);
    void OpenLink(int row);

    bool IsTooltipMode() const { return m_tooltipMode; }
    bool ShowsGridLines() const { return m_gridLines; }
    int GetRowsCount() const { return static_cast<int>(m_rows.size()); }
    const ProfileRow* GetProfileRow(int row) const;
    const CProfileItemCellControl* TextCell(int row) const;
    const CQVImageGridCell* PictureCell(int row) const;
    // Whether the cell at (column, row) shows the row's value.
    bool IsValueCell(int column, int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SRowCells {
        std::unique_ptr<CProfileItemCellControl> text;
        std::unique_ptr<CQVImageGridCell> picture;
    };

    void RebuildRows();
    void Refill();
    void FillRow(int index);
    void ApplyProportionalWidths();
    bool SendToSpreadsheet();
    bool Copy();
    void MoveFocusToNextRow();
    // The text a link of the row names, and what a text without a web prefix opens.
    QString LinkTextOf(const ProfileRow& row) const;
    bool FindLinkTarget(const ProfileRow& row, QString& target, bool& silent) const;
    void ShowLinkFailure();

    XPtr<XChProfile> m_profile;
    XPtr<XObj> m_item;
    XPtr<XChProject> m_context;
    std::vector<std::unique_ptr<ProfileRow>> m_rows;
    std::vector<SRowCells> m_cells;
    CProfileStyle m_profileStyle{0};
    XChartApp* m_host = nullptr;
    bool m_tooltipMode;
    bool m_editing = false;
    bool m_gridLines = false;
    // The share of the width each column takes while the widths follow the window.
    bool m_proportional = true;
};

}  // namespace ProfilePanel
}  // namespace ywx
