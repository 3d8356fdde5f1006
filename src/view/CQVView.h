#pragma once

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <memory>
#include <optional>

#include "scene/ElementLists.h"
#include "scene/IChartDrawView.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"
#include "view/QVSECPanView.h"
#include "view/QVSECPanWnd.h"
#include "view/ViewInterfaces.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace ywx {

class CHitTestInfo;
class CQVBox;
class CQVChart;
class CQVElement;
class CQVPrintElem;
class CQVSelection;
class CXObjList;
class CProject;
class XChart;
class XChPosition;
class XChProject;
class XChartApp;
struct CQVChartAttr;
struct ChartDrawContext;
struct ChartUpdateHint;
class ViewRefreshGuard;
struct ViewAnchorRecord;

// The window that shows one chart: it owns the chart scene built from a model chart, the
// selection of scene elements and the mapping between chart inches, logical units (screen
// pixels at zoom 1) and device pixels. Zoom and scrolling come from its bases; the scene paints
// only what its index finds in the paint rectangle.
class CQVView : public QVSECPanView,
                public IChartDrawView,
                public IScaleProvider,
                public ISelectAction,
                public ISelectionChange,
                public IConstantEdit,
                public ITreeDataHolder {
public:
    // The zoom factors the zoom commands step through, ascending.
    static constexpr float kZoomSteps[] = {0.1f, 0.25f, 0.5f, 0.75f, 1.0f,  1.25f, 1.5f,
                                           2.0f, 4.0f,  8.0f, 10.0f, 16.0f, 20.0f};
    // Zoom factors closer than this count as equal.
    static constexpr double kZoomTolerance = 1e-6;
    // The default zoom limits of every view.
    static constexpr float kDefaultMinZoom = 0.0002f;
    static constexpr float kDefaultMaxZoom = 20.0f;
    // The largest page side, in device pixels, that the maximum zoom allows.
    static constexpr double kMaxPageDevice = 32000.0;
    // Without a scene the view scrolls over this many logical units.
    static constexpr int kEmptyScrollSize = 4096;
    // The grey around the paper.
    static constexpr QRgb kBackgroundColour = 0xFFA0A0A0;
    // The wheel delta of one notch; a zoom step needs this much.
    static constexpr int kWheelNotch = 120;
    // Editor kinds of SetEditedElement.
    static constexpr int kEditorLabel = 2;

    explicit CQVView(QWidget* parent = nullptr);
    ~CQVView() override;

    // Sets the zoom limits, enables panning, makes the selection and shows the chart; the
    // window that creates the view calls it once.
    virtual void OnInitialUpdate();

    // ---- The scene ----
    // Shows a chart: the scene is built for the model chart (GetChartToShow when null) from
    // root (the whole chart when null) with the display options (the defaults when null), then
    // laid out. True when a scene is shown afterwards.
    virtual bool ShowChart(XChart* chart, XChPosition* root, const CQVChartAttr* options);
    // Sets the scroll sizes, zoom limits and start position after the scene changed.
    virtual void RecalcLayout();
    virtual void ShowChartOf(XObj* object);
    virtual void ShowStartBox();
    virtual void BuildScene(XChart* chart, XChPosition* root, const CQVChartAttr* options);
    // After a relayout: new scroll sizes keep the client centre where it was.
    virtual void RefreshScrollSizes(bool refreshOverview);
    virtual bool KeepsAnchorOnRelayout() const { return m_keepAnchor; }
    virtual void SetKeepAnchor(bool keep) { m_keepAnchor = keep; }
    virtual void SuspendContainerScrollBars() {}
    virtual void ResumeContainerScrollBars() {}
    virtual void SetScrollBarsManaged(bool flag) { m_scrollBarsManaged = !flag; }
    virtual CQVBox* GetCurrentBox() const;
    virtual CQVBox* GetSingleBox() const;
    virtual CQVView* FindThumbnailView() { return nullptr; }
    // The scene shown; null without one.
    virtual CQVChart* GetChart() const;
    // The model chart the scene was built for; null without a scene.
    XChart* GetChartObject() override;
    XObj* GetChartDataObject() override;
    virtual bool IsDrawingProject() const;
    CQVSelection* GetSelection() override { return m_selection; }
    virtual CQVSelection* CreateSelection();
    virtual bool IsActivePage() const { return true; }
    virtual void OnModelChange(XObj* /*change*/) {}
    virtual void OnSelectionNotify(int /*a*/, int /*b*/) {}
    virtual void OnProjectNotify(XObj* project);
    virtual CQVView* HasChart() { return GetChart() != nullptr ? this : nullptr; }
    virtual void OnActivated(CQVView* previous);
    void ResetToolTipPoint() { m_lastToolTipPoint = QPoint(-1, -1); }
    virtual int PageSetup(bool /*flag*/) { return 2; }
    virtual void ApplyPageDefaults() {}
    virtual bool ShowBoxTip(const CHitTestInfo& /*hit*/) { return false; }
    // The chart view keeps the cursor of its click mode; nothing to refresh.
    virtual void RefreshCursor() {}
    virtual bool UsesFormMouseActivation() { return false; }
    // The person of a box that a callout lets the user choose; the chart view chooses none (0).
    virtual int GetPersonIndexAt(CQVBox* /*box*/) { return 0; }
    // Repaints the element's area, grown by 2 pixels for the marks around it.
    virtual void SetElementMarks(CQVElement* element, int a, int b);
    virtual bool ShowCommentTip(CQVBox* /*box*/) { return false; }
    virtual bool CreateLinkOpenerHelper(XObj** out);
    virtual XChart* GetChartToShow() { return GetChartObject(); }
    // Empties the element list (deleting the elements it owns) and resets the click mode.
    virtual void ReleaseElements();
    // The outermost redraw suspension ended: the selection listener hears of the view once.
    virtual void OnRedrawResumed();
    // Deletes the anchor record and the selection, then the elements.
    void ReleaseScene();
    void SetEditedElement(CQVElement* element, int kind);
    CQVElement* GetEditedElement() const { return m_editedElement; }

    // ---- Selection (CQVViewSelect.cpp) ----
    // Every change below runs inside a redraw suspension and a refresh batch: the selection
    // listener hears of it once and the view repaints once, when the outermost change ends.
    // Clears the selection and repaints what it covered; with focus the view takes the focus.
    virtual void ClearSelection(bool redraw, bool invalidate, bool focus);
    // Repaints the selected elements; unless forced, only while the selection is shown.
    virtual void InvalidateSelection(bool force);
    virtual void InvalidateElements(const CQVElementList& elements);
    virtual void InvalidateElement(CQVElement* element);
    // Marks a device rectangle, grown by the selection marks around it, for repainting;
    // UpdateNow paints what was marked.
    virtual void InvalidateDeviceRect(const QRect& rect);
    // Makes the element the focus of the selection (with exclusive the only element, with
    // members the inner boxes of a multi-record box too) and scrolls a box that lies partly
    // outside the window into view. Nothing happens for the focus element when not exclusive.
    virtual void SelectElement(CQVElement* element, bool exclusive, bool redraw, bool withMembers,
                               bool focus);
    virtual void DeselectElement(CQVElement* element, bool redraw);
    // Centres the element; without keepZoom a small box is zoomed up.
    virtual void ScrollToElement(CQVElement* element, bool keepZoom);
    // Centres the selected boxes; zooms out when they do not fit the window.
    virtual void ShowElements(const CQVSelection& selection);
    // Selects and centres the box of a model object, switching to the chart that shows it and
    // expanding the branches above it as needed.
    virtual void GoToObject(XObj* object, bool keepZoom, bool announce);
    // The box of one of the record's persons, in the shown chart when it has one.
    virtual void GoToRecord(XObj* record);
    virtual void SelectPositions(XIterator* positions);
    virtual void SelectAndAnnounce(CQVElement* element);
    virtual void ExpandAncestorsOf(CQVElement* element);
    virtual void ExpandAncestorsOfAll(const CQVElementList& elements);
    virtual bool CanToggleBranch();
    // Shows the branch of the selected box alone, or the whole chart again.
    virtual void ToggleBranch();
    // Shows another chart in this view; position, when given, is centred. Answers this view,
    // or null without a chart.
    virtual CQVView* OpenSubChart(XObj* chart, XObj* position);
    // The Select commands: replaces the selection by what CollectByKind finds.
    virtual void SelectByKind(int kind);
    // The elements of a Select rule into list; answers whether any were found.
    virtual bool CollectByKind(CQVElementList& list, int kind, CQVElement* focus,
                               const CQVBoxList& boxes);

    // ---- Model changes (CQVViewChanges.cpp) ----
    // Told by the scene before and after it applies a change.
    virtual void OnModelChanging(ChartUpdateHint& hint);
    virtual void OnModelChanged(ChartUpdateHint& hint);
    virtual void RememberViewAnchor(const ChartUpdateHint& hint);
    virtual void RestoreViewAnchor(const ChartUpdateHint& hint);
    // Keeps the model objects of the selection and empties it without touching its elements,
    // which the change is about to replace.
    virtual void SaveSelection();
    // Selects the elements of the kept objects again; false when one of them is gone.
    virtual bool RestoreSelection();
    bool HasSavedSelection() const;
    // The scene was rebuilt in full under the view (an update that failed): the selection is
    // taken again from its model objects, the scroll sizes refreshed and the window repainted.
    void PrepareForSceneRebuild();
    void OnSceneRebuilt();

    // ---- Interaction (CQVViewInteraction.cpp) ----
    enum EClickMode : int {
        kClickNormal = 0,
        kClickZoomRect = 1,  // the next press tracks a zoom rectangle
        kClickTracking = 2,  // while the rectangle is tracked
        kClickRecords = 3,   // clicks pick records of the anchor box
    };
    // Scroll codes: the low byte the horizontal, the high byte the vertical action.
    enum EScrollCode : int {
        kScrollPageUp = 0x02FF,
        kScrollPageDown = 0x03FF,
        kScrollLineLeft = 0xFF00,
        kScrollLineUp = 0x00FF,
        kScrollLineRight = 0xFF01,
        kScrollLineDown = 0x01FF,
    };
    // A left press on the chart: selects, expands, follows links, opens charts, shows comments.
    virtual void OnChartClick(Qt::KeyboardModifiers flags, QPoint point);
    // A press in record mode; false when it left the anchor box's records.
    virtual bool OnRecordClick(Qt::KeyboardModifiers flags, QPoint point);
    // Tracks a zoom rectangle from the point and zooms to it; a click zooms in one step.
    void ZoomToRubberBand(Qt::KeyboardModifiers flags, QPoint point);
    void SetClickMode(int mode);
    int GetClickMode() const { return m_clickMode; }
    CQVBox* GetAnchorBox() const { return m_anchorBox; }
    virtual void ToggleBoxCollapsed(CQVBox* box, QPoint point);
    // Lays the scene out again and refreshes the scroll sizes.
    void RelayoutScene();
    // Scrolls so that the box's centre lies at the client point.
    void KeepBoxAtPoint(CQVBox* box, int x, int y);
    void CenterOnElement(CQVElement* element, bool keepZoom);
    // The scroll code of a key (0 for a key that does not scroll).
    static int ScrollCodeForKey(int key);
    virtual void ScrollByKey(int key);
    virtual void OnTabKey() {}
    virtual void OnReturnKey() {}
    virtual void OnInsertKey() {}
    virtual void OnDeleteKey() {}
    virtual void OnPageUpKey() { ScrollByKey(Qt::Key_PageUp); }
    virtual void OnPageDownKey() { ScrollByKey(Qt::Key_PageDown); }
    virtual void OnLeftKey() { ScrollByKey(Qt::Key_Left); }
    virtual void OnUpKey() { ScrollByKey(Qt::Key_Up); }
    virtual void OnRightKey() { ScrollByKey(Qt::Key_Right); }
    virtual void OnDownKey() { ScrollByKey(Qt::Key_Down); }
    virtual void OnHomeKey();
    virtual void OnEndKey();
    virtual void OnAddKey() { ZoomIn(); }
    virtual void OnSubtractKey() { ZoomOut(); }
    // The topmost box (the first of the smallest top) and the bottommost one (the largest
    // bottom, the larger right edge among equal bottoms); null without boxes.
    CQVBox* FindTopmostBox() const;
    CQVBox* FindBottommostBox() const;
    // The tooltip of a client point: -1 for none, else the tool's identity; text receives what
    // the tooltip shows. The same point answers as before without a new hit test.
    int OnToolHitTest(QPoint point, QString* text);
    // Sets the cursor a client point calls for; false when nothing on the chart asks for one.
    bool UpdateCursorAt(QPoint point, Qt::KeyboardModifiers modifiers);
    // The cursor of a resource id of the chart view; an unknown id gives the arrow.
    static QCursor LoadViewCursor(int id);
    // Scrolls to the box once the current event has been handled.
    void PostRevealBox(CQVBox* box);
    // Hit tests the scene at a client point; false, info empty, without a scene or a hit.
    virtual bool HitTestChart(QPoint point, CHitTestInfo& info);
    // Opens a link with the application's link opener; false when it could not be opened.
    virtual bool OpenLinkText(const QString& address, XObj* helper);
    // Tells the user a link could not be opened.
    virtual void ShowLinkError();

    // Shows a scene another object owns (a document's shared scene): the view draws and
    // selects in it and never deletes it.
    void ShowSharedScene(CQVChart* scene);
    // Whether the view owns the scene it shows.
    bool OwnsScene() const { return m_ownsElements; }
    // Scrolls one bar to a device position as a dragged thumb would.
    virtual void ScrollBarTo(bool horizontal, int position);

    // ---- Drawing ----
    void OnDraw(CViewDC& dc) override;
    // The chart painting proper; printing code passes the page number.
    virtual void DrawChart(CViewDC& dc, int page);
    // Paints at once what this view invalidated, from the off-screen copy when it can.
    virtual void UpdateNow();
    // Draws an element at scale 1 on a prepared surface (the chart previews of file dialogs).
    void DrawSceneToDC(CViewDC& dc, CQVPrintElem* element);
    // The paper grey around the page, leaving the page's rectangle to the chart.
    void EraseBackground(CViewDC& dc);
    // Whether the next paint may come from the off-screen copy.
    bool IsFastRepaint() const { return m_fastRepaint; }

    // ---- Print elements and pages ----
    // index < 0: the current page's element; 0: the first; else the element whose pages hold
    // the index; null when none does.
    CQVPrintElem* GetPrintElement(int index) const;
    CQVPrintElementList& GetPrintElements() { return m_printElements; }
    // The page object of the first element that carries one; the reader's scenes carry none.
    XObj* GetPageObject() const { return nullptr; }
    bool IsPageMode() const { return GetPageObject() != nullptr; }
    int GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(int page) { m_currentPage = page; }
    int GetFirstPageOfKind(int kind, bool flag) const;
    int GetChartStartPage(int32_t chartId, bool flag) const;
    int GetPageInElement() const;
    int GetTotalPageCount() const;

    // ---- Conversions (CQVViewZoom.cpp) ----
    virtual void DeviceToLogicalSize(QSize& size);
    virtual void DeviceToLogicalRect(QRect& rect);
    virtual void DeviceToLogicalPoint(QPoint& point);
    virtual void LogicalToDeviceSize(QSize& size);
    virtual void LogicalToDeviceRect(QRect& rect);
    virtual void LogicalToDevicePoint(QPoint& point);
    void ChartRectToDevice(CDRect& rect);
    void ChartPointToDevice(CDPoint& point);
    void ChartSizeToDevice(CDSize& size);
    void DevicePointToChart(CDPoint& point);
    void DeviceRectToChart(CDRect& rect);
    void DeviceSizeToChart(CDSize& size);
    void LogicalPointToChart(CDPoint& point) const;
    void LogicalRectToChart(CDRect& rect) const;
    void LogicalSizeToChart(CDSize& size) const;
    void ChartRectToLogical(CDRect& rect) const;
    void ChartSizeToLogical(CDSize& size) const;
    void ChartPointToLogical(CDPoint& point) const;

    // ---- Zoom (CQVViewZoom.cpp) ----
    // The next step of the zoom table above (up) or below the current factor.
    float ZoomToStep(bool up) const;
    void ZoomInBy(std::optional<QPoint> centre, float factor) override;
    void ZoomOutBy(std::optional<QPoint> centre, float factor) override;
    void ZoomToRect(QRect logical) override;
    void ZoomToFit() override;
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();
    void FitPageWidth();
    void ZoomToFactor(float factor, std::optional<QPoint> point);
    void ZoomToFactorAtCentre(float factor);
    void ZoomActualSize() { ZoomToFactorAtCentre(1.0f); }
    virtual void ZoomToContent();
    // The limits in force: the stored pair (the default where unset), the maximum lowered so
    // the page stays within the largest device size, but never below 1.
    void GetZoomLimits(float& minimum, float& maximum) const;
    bool IsZoomInRange(float factor) const;
    // The wheel over the chart: one zoom step per notch (smaller deltas add up) at the point,
    // which stays under the mouse; a zero delta does nothing.
    bool ZoomWithWheel(Qt::KeyboardModifiers flags, int delta, QPoint screenPoint) override;

    // ---- Scrolling (CQVViewZoom.cpp) ----
    // Scrolls so the device position is the top-left corner (clamped per axis; negative: 0).
    void ScrollToPosition(int x, int y);
    void EnsureRectVisible(const QRect& rect, std::optional<QPoint> point);
    void EnsurePointVisible(int x, int y);
    int QueryScrollBar(Qt::Orientation bar, int request) override;
    // Centres the logical rectangle; keepTop centres on its top edge; zoomSmall zooms a
    // rectangle under 150 pixels up to that size.
    void CenterOnRect(const QRect& logical, bool keepTop, bool zoomSmall);
    void ScrollToBox(CQVBox* box, bool keepTop, bool zoomSmall);
    void ToggleThumbnail();
    void ShowThumbnailAt(int right, int top);

    // ---- IChartDrawView ----
    int GetZoomMode() const override { return SECZoomView::GetZoomMode(); }
    double GetZoomFactor() const override { return SECZoomView::GetZoomFactor(); }
    QSize GetClientSize() const override;
    CDSize GetPageSize() const override;
    bool ShowsPageFrameOnly() const override { return false; }
    CDPoint DevicePointToChart(QPoint device) override;
    int GetInPlaceEditingFlag() const override;
    int GetCurrentPageIndex() const override { return m_currentPage; }

    // ---- IScaleProvider ----
    double GetFitScale() override;
    double GetFitWidthScale() override;
    double GetMinScale() override;
    double GetMaxScale() override;
    double GetScale() override { return SECZoomView::GetZoomFactor(); }

    // ---- ISelectAction ----
    void GoTo(XObj* object) override { GoToObject(object, false, false); }
    XObj* GetReserved() override { return nullptr; }

    // ---- ISelectionChange ----
    CProject* GetChartProject() override;
    XChScenario* GetScenario(XPtr<XChScenario>& out) override;
    XChHierarchy* GetHierarchy(XPtr<XChHierarchy>& out) override;
    XObj* GetReservedObject() override { return nullptr; }
    IConstantEdit* GetConstantEdit() override { return this; }
    XObj* GetDisplayedRoot() override;

    // ---- IConstantEdit ----
    bool ConvertConstant(XVariant& value, int targetKind, int fieldKind) override;
    bool GetConstants(XPtr<XIterator>& out) override;
    // A reader writes no constants: no step opens and nothing is set.
    int64_t BeginEdit(const QString& /*stepName*/) override { return 0; }
    void SetConstant(XChConstant* /*constant*/, const QString* /*name*/, const XVariant& /*value*/,
                     uint32_t /*typeWord*/) override
    {
    }
    void EndEdit(int64_t /*handle*/) override {}

    // ---- ITreeDataHolder ----
    TreeData* GetTreeData(TreeData** out) override;

    // ---- What the overview asks ----
    XChartApp* GetChartApp() const override;

    // ---- Redraw control ----
    int GetRedrawSuspension() const { return m_redrawSuspension; }
    // The program-wide count of views being created and initially updated.
    static int GetViewInitCount();

protected:
    // Makes the scene of a model chart; derived views make their own scene classes.
    virtual CQVChart* CreateScene(XChart* chart, const CQVChartAttr* options);
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ScopedRedrawOff;
    friend class ViewRefreshGuard;
    friend class SizeChangeGuard;
    friend class ViewInitGuard;

    // The scene drawn on a prepared surface, with the visible rectangle in the context.
    void PaintScene(QPainter& painter, const CViewDC& dc, CQVPrintElem* element,
                    ChartDrawContext& context);
    // The box to draw again over the chart while a label of it is edited; null otherwise.
    CQVBox* GetEditedLabelBox() const;
    // Fills the device area grey except the paper, which keeps what is under it; the direct
    // and the off-screen paints share it.
    void FillAroundPaper(QPainter& painter, const QRect& area, bool printing);
    // The page's rectangle in device pixels (deflated by 3), which the grey leaves alone.
    QRect GetPaperDeviceRect();
    // A client surface prepared with the view's mapping, for conversions.
    CViewDC PreparedDC();
    // The scene's page extent in logical units, bounded.
    QSize SceneTotalSize() const;
    // The scene element of a model object as a lookup with the walk flags finds it.
    CQVElement* FindSceneElement(XObj* object, int walkFlags) const;
    // Whether a box lies partly outside the visible chart area.
    bool IsPartlyOutside(CQVElement* element);
    // The link address of a free drawing that offers one; empty otherwise.
    static QString FreeObjectLink(CQVElement* element, QString* text);
    // The folder links of the document are resolved against; empty without one.
    QString LinkBaseFolder() const;
    // Tells the application's panels that the view's selection or chart changed.
    void NotifyPanels(int notice);
    // Whether the application's listener (or the application) follows this view.
    bool IsFollowedView();
    // The chart-flag click on a box: its part.
    void OnBoxClick(CQVBox* box, const CHitTestInfo& hit, Qt::KeyboardModifiers flags, QPoint point,
                    bool extend);
    void ApplyClickSelection(CQVElement* element, bool extend);
    CDPoint SceneScale() const;
    // Marks a device rectangle, as it stands, for repainting.
    void InvalidateDeviceArea(const QRect& rect);

    bool m_ownsElements = true;
    CQVPrintElementList m_printElements{true};
    int m_currentPage = 0;
    CQVSelection* m_selection = nullptr;  // owned
    bool m_keepAnchor = true;
    bool m_scrollBarsManaged = true;
    CQVBox* m_anchorBox = nullptr;
    QPoint m_lastToolTipPoint{-1, -1};
    int m_lastToolTipResult = -1;
    int m_clickMode = 0;
    int m_redrawSuspension = 0;
    // The wheel delta not yet used for a zoom step.
    int m_wheelDelta = 0;
    bool m_showStartPending = false;
    bool m_fastRepaint = false;
    TreeData m_treeData;
    CQVElement* m_editedElement = nullptr;
    int m_editedKind = 0;
    ViewRefreshGuard* m_refreshGuard = nullptr;
    bool m_refreshBatchActive = false;
    bool m_sizeChangeActive = false;
    bool m_rootRevealRequested = false;
    // What this view invalidated since its last paint; UpdateNow paints it.
    QRegion m_pendingUpdate;
    // The element kept at its place on the screen across a relayout.
    std::unique_ptr<ViewAnchorRecord> m_viewAnchor;
    // The model objects of the selection while a change replaces its elements.
    std::unique_ptr<CXObjList> m_savedSelection;
    QString m_lastToolTipText;
    // The wheel delta over the horizontal scroll bar not yet used for a line.
    int m_barWheelDelta = 0;
};

}  // namespace ywx
