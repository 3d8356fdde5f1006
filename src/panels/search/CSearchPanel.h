#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "core/XUpdator.h"
#include "expressions/CExpression.h"
#include "expressions/ui/IExpressionCtrlOwner.h"
#include "model/XChart.h"
#include "panels/common/CQVPalette.h"
#include "panels/search/CSearchGrid.h"
#include "panels/search/ISearchCriteriaCtrl.h"
#include "panels/search/SearchRun.h"
#include "panels/search/SearchSettings.h"

class QComboBox;
class QLabel;
class QPushButton;

struct TableCellInfo;

namespace ywx {

class CPanelLink;
class ISelectionChange;
class XChIndex;
class XChart;
class XChartApp;
class XProject;

// The form of the Search panel: the two criteria controls, the "Search What:" box, the links,
// the Search button and the results grid. It follows the application's active chart view,
// keeps each document's criteria, mode, area and results in the document, and runs the
// searches.
class CSearchPanel : public QWidget, public INotifyElement, public IExpressionCtrlOwner {
public:
    // Commands and private messages of the form.
    enum ECommand : int {
        kCmdPrint = 13029,
        kCmdPrintPreview = 13031,
        kCmdCopy = 13032,
        kCmdExport = 13033,
        kCmdModifySettings = 13038,
        kCmdSearch = 13040,
        kCmdModeLink = 13050,
        kCmdDefineLink = 13062,
        kCmdSubChartsLink = 13063,
        kCmdDragDropLink = 13064,
    };
    // Where the two criteria controls go, in form coordinates.
    static constexpr QRect kStandardPlaceholder{0, 4, 340, 28};
    static constexpr QRect kAdvancedPlaceholder{0, 4, 340, 132};
    // The settings editor an application may give: (project, index, orphans flag) -> accepted.
    using SettingsEditor = std::function<bool(XProject*, XChIndex*, bool)>;

    CSearchPanel(XChartApp* app, QWidget* parent = nullptr);
    ~CSearchPanel() override;

    // Hides the controls until a project with a search index comes.
    void OnInitialUpdate();

    // ---- Notifications ----
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj* project) override;
    void OnProjectClosing(XObj* project) override;
    // The view the panel follows became (view) or stopped being the active one.
    void OnActiveChartChanged(ISelectionChange* view);

    // ---- The search ----
    void StartSearch() override;
    void RunSearch(bool readCriteria);
    void ExecuteSearch();
    void FillGrid();
    // Fills grid row j from result j.
    void FillRow(int j);
    void ClearResults(bool emptyGrid);
    // The result shown in grid row n - 1; false outside 1 to the number of results.
    bool GetResult(int n, XPtr<XObj>& out) const;
    const nmSearch::ResultList& GetResults() const { return m_results; }
    // Selects the box of result n in the view (n from 1).
    virtual void SelectResultInChart(int n);
    // Opens the link in the cell of data column k and grid row.
    virtual void OpenCellLink(int dataColumn, int row);

    // ---- What the criteria controls ask of their owner ----
    bool ShowResultsMenu(const QPoint& globalPos) override;
    QWidget* FrameSearchButton() const override;
    QWidget* FrameSearchWhatBox() const override;

    // ---- Form ----
    void BuildResultsArea();
    void CreateGrid();
    void ResetSettings();
    void UpdateCriteriaControls(XObj* project);
    void LoadColumns(XObj* project);
    void ShowPlaceholder(bool show);
    void PlaceDefineLink();
    void ResizeGrid();
    void ToggleMode();
    void ApplyMode(bool standard);
    void TransferCriteria(bool toStandard);
    void SaveSettings();
    void TearDown();
    bool IsReadOnlyBacking() const;
    void ToggleSubchartsPanel();
    void ShowDragInfo();
    void EditSearchSettings(bool orphans);
    void ModifySettings();
    void ExportToExcel();
    // Whether the criteria refer to one of the objects whose type changed.
    bool CriteriaReferToAny(const TypeChangeMap& changed) const;
    // The cell formats of an export of every data column: each header cell as text, each column
    // in its field's value type (text when the field is gone). Empty without rows or columns.
    std::vector<TableCellInfo> CollectExportColumns() const;

    // Commands of the form and its context menu; false for a command it does not know.
    bool OnCommand(int commandId);
    bool OnUpdateCommand(int commandId, SCommandState& state) const;

    // ---- What the frame and the grid read ----
    CSearchGrid* GetGrid() const { return m_grid; }
    // The frame the form lives in, when it is the Search panel's frame.
    QWidget* GetHostFrame() const { return m_hostFrame; }
    void SetHostFrame(QWidget* frame) { m_hostFrame = frame; }
    ISearchCriteriaCtrl* GetStandardCtrl() const { return m_standardCtrl.get(); }
    ISearchCriteriaCtrl* GetAdvancedCtrl() const { return m_advancedCtrl.get(); }
    ISearchCriteriaCtrl* GetCurrentCtrl() const;
    CPanelLink* GetModeLink() const { return m_modeLink; }
    CPanelLink* GetSubChartsLink() const { return m_subChartsLink; }
    CPanelLink* GetDragDropLink() const { return m_dragDropLink; }
    CPanelLink* GetDefineLink() const { return m_defineLink; }
    QComboBox* GetAreaBox() const { return m_areaBox; }
    QLabel* GetAreaLabel() const { return m_areaLabel; }
    QPushButton* GetSearchButton() const { return m_searchButton; }
    bool IsStandardMode() const { return m_standardMode; }
    bool IsResultsAreaBuilt() const { return m_resultsAreaBuilt; }
    bool IsSearchDone() const { return m_searchDone; }
    bool DrawsNoResultsText() const { return m_drawNoResultsText; }
    bool IsEditableBacking() const { return m_editableBacking; }
    uint32_t GetInstanceStamp() const { return m_instanceStamp; }
    int32_t GetSelectedArea() const;
    XObj* GetProject() const { return m_project; }
    ISelectionChange* GetView() const { return m_view; }
    XChart* GetModelChart() const;
    CExpression* GetCriteria() const { return m_criteria.Get(); }
    XChartApp* GetApp() const { return m_app; }
    bool HasSearchIndex() const;
    // The project's search index, made when create is set and it is missing.
    bool GetSearchIndex(XPtr<XChIndex>& out, bool create) const;
    // The index item behind a data column; null when there is none.
    XPtr<XObj> GetColumnIndexItem(int dataColumn) const;
    const std::vector<int32_t>& GetColumnIds() const { return m_columnIds; }
    // The font of the no-results text.
    QFont NoResultsFont() const;
    void SetSettingsEditor(SettingsEditor editor) { m_settingsEditor = std::move(editor); }
    // Images of the grid's icon columns, in ERowIcon order.
    static QList<QIcon> RowIcons();

protected:
    // The active chart view as the panel sees it; null without one.
    virtual ISelectionChange* ActiveView() const;
    // The keeping of the search settings of the view's document; null without one.
    virtual ISearchDataHolder* DataHolderOf(ISelectionChange* view) const;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetLinkText(CPanelLink* link, const QString& text, bool disabled);
    void UpdateLinkTips();
    void MakeCriteriaControls();
    void DestroyCriteriaControls();
    void DeleteGrid();
    void SetControlsShown(bool shown);
    void PostSearchAgain();
    void PostResizeGrid();
    void RelayoutFrame();
    void SelectArea(int32_t itemData);
    XProject* ProjectInterface() const;
    QString ColumnName(XObj* item) const;

    XChartApp* m_app;
    XPtr<CExpression> m_criteria;
    std::unique_ptr<ISearchCriteriaCtrl> m_standardCtrl;
    std::unique_ptr<ISearchCriteriaCtrl> m_advancedCtrl;
    XObj* m_project = nullptr;
    ISelectionChange* m_view = nullptr;
    bool m_standardMode = true;
    std::vector<int32_t> m_columnIds;
    nmSearch::ResultList m_results;
    nmSearch::RawResultList m_rawResults;
    // What the rows are filled with: which data columns have an index item, and the chart.
    std::vector<uint8_t> m_shownColumns;
    XPtr<XChart> m_fillChart;
    uint32_t m_instanceStamp;
    SettingsEditor m_settingsEditor;
    ISearchDataHolder* m_dataHolder = nullptr;
    CPanelLink* m_modeLink;
    CPanelLink* m_subChartsLink;
    CPanelLink* m_dragDropLink;
    CPanelLink* m_defineLink;
    QComboBox* m_areaBox;
    QLabel* m_areaLabel;
    QPushButton* m_searchButton;
    QPointer<CSearchGrid> m_grid;
    QPointer<QWidget> m_hostFrame;
    bool m_resultsAreaBuilt = false;
    bool m_activeViewKnown = false;
    bool m_initialAreaOrphans = false;
    bool m_searchDone = false;
    bool m_drawNoResultsText = false;
    bool m_gridLines = true;
    bool m_editableBacking = true;
    bool m_spareFlag = true;
    bool m_savedMatchCase = false;
    bool m_savedWholeWord = false;
    bool m_subChartsShown = false;
    bool m_searchAgainPosted = false;
    bool m_resizePosted = false;
};

}  // namespace ywx
