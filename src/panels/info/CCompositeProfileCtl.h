#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "panels/info/CCellGrid.h"
#include "panels/info/IProfileControl.h"
#include "styles/CBoxStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"

namespace ywx {

class IProfileViewHost;
class XChartApp;
class XChProfile;
class XChProject;
class XObj;

namespace ProfilePanel {

// A composite profile: its main sub-profiles side by side (or stacked), each in a profile
// grid, and its second list in a row of tabs below them. The cells are laid out from the
// profile's style and scroll vertically in steps of 10 pixels. The profile's item, project,
// application and styles go down to every cell.
class CCompositeProfileCtl : public QAbstractScrollArea, public IProfileControl {
public:
    static constexpr int kCellMargin = 3;
    static constexpr int kScrollUnit = 10;

    explicit CCompositeProfileCtl(QWidget* parent);
    ~CCompositeProfileCtl() override;

    // IProfileControl
    XChProfile* GetProfile() override { return m_profile.Get(); }
    void SetProfile(XChProfile* profile) override;
    XObj* GetItem() override { return m_item.Get(); }
    void SetItem(XObj* item) override;
    XChProject* GetContext() override { return m_context.Get(); }
    void SetContext(XChProject* context) override;
    XChartApp* GetApp() override { return m_app; }
    void SetApp(XChartApp* app) override;
    void OnBeforeProfileEdit() override {}
    void OnBeforeProfileChange() override {}
    void ClearSelection() override;
    bool CanExecuteAction(int action) override;
    bool ExecuteAction(int action) override;
    void Redraw() override;
    QWidget* GetWindow() override { return this; }
    int GetKind() override { return kViewComposite; }
    QSize GetPreferredSize() override { return {GetTotalWidth(), GetTotalHeight()}; }
    // Stores the flag only: ending a batch does not repaint by itself.
    void SetUpdating(bool updating) override { m_updating = updating; }
    void DeactivateCells() override;

    virtual int GetTotalWidth() const { return m_cells.GetTotalWidth(); }
    virtual int GetTotalHeight() const { return m_cells.GetTotalHeight(); }
    virtual int GetRowCount() const { return m_cells.GetRowCount(); }
    virtual int GetColumnCount() const { return m_cells.GetColumnCount(); }
    virtual QRect GetTotalRect() const { return m_cells.GetTotalRect(); }
    virtual ICellControl* GetCell(int row, int column) const
    {
        return m_cells.GetCell(row, column);
    }
    // Draws every cell at its place less the scroll offset; nothing while updating.
    virtual void DrawCells(QPainter& painter);
    virtual void RecalcLayout();

    const CCellGrid& Cells() const { return m_cells; }
    bool IsUpdating() const { return m_updating; }
    bool IsProportional() const { return m_proportional; }
    const CBoxStyle& BoxStyle() const { return m_boxStyle; }
    // How often the cells were painted (a paint while updating does not count).
    int PaintedCount() const { return m_paintCount; }
    // The column widths that weights give over a client width: weight i of n, times the
    // width, over the sum of all weights (64-bit; a negative weight counts as 0). Columns from
    // n on get 0; with a sum of 0 every column gets width / columns.
    static std::vector<int> WeightedWidths(const std::vector<int32_t>& weights, int columns,
                                           int clientWidth);
    // The weights of a style's layout data: 32-bit integers, little-endian.
    static std::vector<int32_t> ReadWeights(const CProfileStyle& style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    IProfileViewHost* FindHost() const;
    void UpdateScrollBar();
    void ResetEqualWidths();
    void ApplyWeights(const CProfileStyle& style);
    int ClientWidth() const;

    XPtr<XChProfile> m_profile;
    XPtr<XObj> m_item;
    XPtr<XChProject> m_context;
    XChartApp* m_app = nullptr;
    CCellGrid m_cells;
    CBoxStyle m_boxStyle{0};
    XPropAuto<CTextStyleProperty> m_textStyle{0};
    bool m_proportional = false;
    bool m_updating = false;
    int m_paintCount = 0;
};

}  // namespace ProfilePanel
}  // namespace ywx
