/*
 * Checks how a chart view builds, paints, scrolls and selects within a scene, and how it talks to
 * the application behind its project. Most tests make a view, run OnInitialUpdate, show a model
 * with ShowChart and then compare pixels, sizes or the number of paints that the test view counts.
 * Where paints are counted, the view is first shown and repainted in full, so that only the step
 * under test can add to the count. Later tests put a host behind the project, and it supplies the
 * backing kind, the locale and the selection listener that the view asks for.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "ChartViewFakes.h"
#include "app/LocaleServices.h"
#include "core/CProject.h"
#include "core/XBackingKind.h"
#include "core/XProjectHost.h"
#include "core/XVariant.h"
#include "scene/CQVChartAttr.h"
#include "scene/CQVPrintElem.h"
#include "scene/CQVSelection.h"
#include "util/XLocaleInfo.h"
#include "view/CViewDC.h"
#include "view/ViewGuards.h"

namespace {

using namespace ywx;
using viewtest::CTestView;
using viewtest::CViewModel;

// qRgb gives an opaque colour, which is the form QImage::pixel returns for the grabbed window, so
// the two can be compared directly.
constexpr QRgb kGrey = qRgb(160, 160, 160);

// Renders the viewport through its paint code instead of reading the screen, so the result does
// not depend on what covers the window.
QImage Grab(CQVView& view)
{
    return view.viewport()->grab().toImage();
}

// A printable page element of a given page count.
class CPagedElement final : public CQVPrintElem {
public:
    explicit CPagedElement(int pages) { SetPageCountValue(pages); }
};

TEST(ChartViewTest, WithoutASceneTheViewIsGreyAndScrollsOverAFixedArea)
{
    CTestView view;
    view.OnInitialUpdate();
    view.ShowExposed();
    EXPECT_EQ(view.GetChart(), nullptr);
    // With no chart to measure, the scroll area falls back to a fixed square.
    EXPECT_EQ(view.GetTotalSize(), QSize(CQVView::kEmptyScrollSize, CQVView::kEmptyScrollSize));
    const QImage image = Grab(view);
    EXPECT_EQ(image.pixel(10, 10), kGrey);
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), kGrey);
    // The chart conversions leave their argument alone without a scene.
    CDPoint point(3.5, 4.5);
    view.DevicePointToChart(point);
    EXPECT_DOUBLE_EQ(point.x, 3.5);
    EXPECT_DOUBLE_EQ(point.y, 4.5);
}

TEST(ChartViewTest, ShowChartBuildsTheSceneAndItsScrollSize)
{
    CTestView view;
    view.OnInitialUpdate();
    // The pair is the chart's size in inches, which the expected scroll size below multiplies by
    // the zoom.
    XPtr<CViewModel> model(new CViewModel(4, {8.0, 4.0}));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    ASSERT_NE(view.Scene(), nullptr);
    EXPECT_EQ(view.GetChartObject(), model.Get());
    EXPECT_EQ(view.HasChart(), &view);
    // Read after ShowChart, because fitting the chart into the window decides the zoom. At 96
    // pixels per inch the 8 by 4 inch chart would scroll over 768 by 384.
    const CDPoint perInch = view.Scene()->GetZoom();
    EXPECT_EQ(view.GetTotalSize(), QSize(qRound(8.0 * perInch.x), qRound(4.0 * perInch.y)));
    // Without a start request the chart is fitted into the window.
    EXPECT_EQ(view.GetZoomMode(), kZoomFit);

    // Another chart replaces the scene; no chart at all leaves none.
    XPtr<CViewModel> other(new CViewModel(2, {2.0, 2.0}));
    ASSERT_TRUE(view.ShowChart(other.Get(), nullptr, nullptr));
    EXPECT_EQ(view.GetChartObject(), other.Get());
    // One element, not two, proves that the first chart's element went away when the second chart
    // was shown.
    EXPECT_EQ(view.GetPrintElements().GetCount(), 1u);
    view.ReleaseElements();
    // False says that no chart is shown now, and the scroll area returns to the size used for an
    // empty view.
    EXPECT_FALSE(view.ShowChart(nullptr, nullptr, nullptr));
    EXPECT_EQ(view.GetTotalSize(), QSize(CQVView::kEmptyScrollSize, CQVView::kEmptyScrollSize));
}

TEST(ChartViewTest, ShowChartOfAPositionShowsItsChart)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(2));
    // Only this model's root is tied to its chart. The root of the second model is left without
    // one, which the last step relies on.
    model->m_root->m_chart = model.Get();
    view.ShowChartOf(model->m_root.Get());
    EXPECT_EQ(view.GetChartObject(), model.Get());
    XPtr<CViewModel> other(new CViewModel(2));
    // A chart object may be passed as well as a position, and it is then shown itself.
    view.ShowChartOf(other.Get());
    EXPECT_EQ(view.GetChartObject(), other.Get());
    view.ShowChartOf(other->m_root.Get());  // a position without a chart changes nothing
    EXPECT_EQ(view.GetChartObject(), other.Get());
}

TEST(ChartViewTest, AStartRequestSelectsTheRootBoxOnActivation)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(3));
    // Sets the start request, which has to stand before the chart is shown and is acted on only at
    // activation.
    model->m_pending = true;
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    // Showing the chart alone must not select anything yet. This separates the work of ShowChart
    // from that of OnActivated.
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    view.OnActivated(nullptr);
    ASSERT_EQ(view.GetSelection()->Count(), 1);
    // The cast brings the root to the XObj base, so both sides compare the same address even where
    // a class has several bases.
    EXPECT_EQ(view.GetSelection()->GetPrimary()->GetData(),
              static_cast<XObj*>(model->m_root.Get()));
    // The request also ends the fitted zoom that a chart without one gets.
    EXPECT_EQ(view.GetZoomMode(), kZoomFree);
}

TEST(ChartViewTest, PaintHandsTheSceneThePaintRectangleAsItsVisibleArea)
{
    CTestView view;
    view.OnInitialUpdate();
    // At 20 inches a side the chart is far larger than the window, so the part repainted below
    // lies wholly over the chart.
    XPtr<CViewModel> model(new CViewModel(4, {20.0, 20.0}));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    // A fixed zoom takes the place of the fitted one. The scroll to the corner comes after it,
    // because zooming about the centre can move the scroll position.
    view.ZoomToFactorAtCentre(1.0f);
    view.ScrollToPosition(0, 0);
    view.ShowExposed();
    const QRect part(40, 30, 100, 50);
    // repaint works at once and not through the event queue, so the scene has its visible area by
    // the next line.
    view.viewport()->repaint(part);
    ASSERT_TRUE(view.Scene()->m_lastVisible.has_value());
    // The paint rectangle in chart units, grown by two logical units.
    CDRect expected(part.x(), part.y(), part.x() + part.width(), part.y() + part.height());
    view.DeviceRectToChart(expected);
    const CDRect visible = *view.Scene()->m_lastVisible;
    // Two device units turned into chart units. At a zoom of 96 per inch this is about 0.021 inch,
    // and the one value serves both axes because they share the same scale.
    const double twoUnits = 2.0 / view.Scene()->GetZoom().x;
    EXPECT_NEAR(visible.left, expected.left - twoUnits, 1e-9);
    EXPECT_NEAR(visible.top, expected.top - twoUnits, 1e-9);
    EXPECT_NEAR(visible.right, expected.right + twoUnits, 1e-9);
    EXPECT_NEAR(visible.bottom, expected.bottom + twoUnits, 1e-9);

    // The page shows white where the chart lies and grey beyond the page.
    view.ScrollToPosition(1 << 20, 1 << 20);
    // The position asked for lies far past the end, so a white pixel near the corner shows that
    // the view stopped at its last valid position and still shows the page.
    const QImage image = Grab(view);
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(ChartViewTest, ASmallChartLeavesTheGreyAroundItsPage)
{
    CTestView view;
    view.OnInitialUpdate();
    // One inch a side is smaller than the window at factor 1, so the page sits in the middle with
    // grey on its sides.
    XPtr<CViewModel> model(new CViewModel(2, {1.0, 1.0}));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    view.ZoomToFactorAtCentre(1.0f);
    view.ShowExposed();
    const QImage image = Grab(view);
    EXPECT_EQ(image.pixel(2, 2), kGrey);
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 255, 255));
}

TEST(ChartViewTest, UpdateNowPaintsOnlyWhatWasInvalidated)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(3, {20.0, 20.0}));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    view.ShowExposed();
    // Uses up what showing the window left to paint. Otherwise the UpdateNow below could paint for
    // that reason and the count would be off.
    view.viewport()->repaint();
    const int before = view.m_paints;
    view.UpdateNow();
    // With nothing invalid, UpdateNow must not paint at all.
    EXPECT_EQ(view.m_paints, before);

    view.InvalidateDeviceRect(QRect(10, 10, 20, 20));
    view.UpdateNow();
    EXPECT_EQ(view.m_paints, before + 1);
    EXPECT_TRUE(view.m_lastPaintFast);
    // The fast mode is on only while UpdateNow paints. If it stayed set, ordinary paints would
    // take the fast path too.
    EXPECT_FALSE(view.IsFastRepaint());
    // A second call finds nothing left, because the first one used up the invalid rectangle.
    view.UpdateNow();
    EXPECT_EQ(view.m_paints, before + 1);

    // Many small rectangles make one repaint of what they cover.
    for (int i = 0; i < 1000; ++i) {
        // Spreads the rectangles over the window: i = 100 gives x = 700 % 380 = 320 and y = 1300 %
        // 280 = 180. The thousand calls must still add only one paint.
        view.InvalidateDeviceRect(QRect((i * 7) % 380, (i * 13) % 280, 3, 3));
    }
    view.UpdateNow();
    EXPECT_EQ(view.m_paints, before + 2);
}

TEST(ChartViewTest, TheFastRepaintMatchesTheDirectOne)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(2, {1.0, 1.0}));
    // A page without a fill of its own: the paper is what the window shows under the chart.
    CQVChartAttr noFill;
    // With both fills off, a wrong background in the fast path would stay visible and not be
    // covered by the page's own colour.
    noFill.drawPageBackground = false;
    noFill.drawPageAreaBackground = false;
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, &noFill));
    view.ZoomToFactorAtCentre(1.0f);
    view.ShowExposed();
    const QImage direct = Grab(view);
    // Capturing is on for this one update only, so the kept image is the fast paint and not a
    // later one.
    view.m_capture = true;
    view.InvalidateDeviceRect(view.viewport()->rect());
    view.UpdateNow();
    view.m_capture = false;
    // Without this check the test could compare two direct paints and pass without having touched
    // the fast path.
    ASSERT_TRUE(view.m_lastPaintFast);
    const QImage& fast = view.m_captured;
    // Equal sizes make the same pixel coordinates valid in both images.
    ASSERT_EQ(fast.size(), direct.size());
    // The paper beside the box, where the chart paints nothing, shows the window's own
    // background in both paints.
    CDPoint paper(0.1, 0.1);
    // Turns the spot 0.1 inch into the chart into window pixels, wherever the centred page has
    // been placed.
    view.ChartPointToDevice(paper);
    const QPoint onPaper(static_cast<int>(paper.x), static_cast<int>(paper.y));
    EXPECT_EQ(direct.pixel(onPaper), qRgb(255, 255, 255));
    // Takes the grey near two opposite corners, the middle of the page and the bare paper, so each
    // kind of background is compared.
    for (const QPoint p : {QPoint(2, 2), QPoint(fast.width() / 2, fast.height() / 2),
                           QPoint(fast.width() - 3, fast.height() - 3), onPaper}) {
        EXPECT_EQ(fast.pixel(p), direct.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST(ChartViewTest, ClearSelectionEmptiesAndRepaintsOnce)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(3, {20.0, 20.0}));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    view.ShowExposed();
    view.viewport()->repaint();
    const int before = view.m_paints;
    view.ClearSelection(true, true, false);  // nothing selected: nothing happens
    EXPECT_EQ(view.m_paints, before);

    CQVBoxList boxes;
    // The selection holds scene boxes, so a real one has to be taken from the scene before there
    // is something to clear.
    view.Scene()->CollectBoxes(boxes, false);
    ASSERT_FALSE(boxes.IsEmpty());
    view.GetSelection()->Add(boxes.GetHead());
    view.ClearSelection(true, true, false);
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    // No UpdateNow follows the call, so the one paint must have happened inside ClearSelection.
    EXPECT_EQ(view.m_paints, before + 1);
}

TEST(ChartViewTest, AChartShownAfterAReleasedSceneHasASelection)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(2));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    view.ReleaseScene();
    // The selection goes together with the scene, so callers have to expect null between a release
    // and the next chart.
    EXPECT_EQ(view.GetSelection(), nullptr);
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    ASSERT_NE(view.GetSelection(), nullptr);
    CQVBoxList boxes;
    view.Scene()->CollectBoxes(boxes, false);
    ASSERT_FALSE(boxes.IsEmpty());
    // Adding a box proves that the new selection can be used with the new scene, and not just that
    // it exists.
    view.GetSelection()->Add(boxes.GetHead());
    EXPECT_FALSE(view.GetSelection()->IsEmpty());
}

TEST(ChartViewTest, ElementMarksRepaintTheElementAndTheirMargin)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(2, {20.0, 20.0}));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    view.ZoomToFactorAtCentre(1.0f);
    view.ScrollToPosition(0, 0);
    view.ShowExposed();
    view.viewport()->repaint();
    CQVBoxList boxes;
    view.Scene()->CollectBoxes(boxes, false);
    ASSERT_FALSE(boxes.IsEmpty());
    const int before = view.m_paints;
    // Without an element there is no area to invalidate, so the update after it finds nothing to
    // paint.
    view.SetElementMarks(nullptr, 1, 2);
    view.UpdateNow();
    EXPECT_EQ(view.m_paints, before);

    view.SetElementMarks(boxes.GetHead(), 1, 2);
    view.UpdateNow();
    EXPECT_EQ(view.m_paints, before + 1);
    // The box is (0.25, 0.25)-(1.25, 1) inches; its repaint reaches 2 pixels around it.
    CDRect box;
    boxes.GetHead()->GetRect(box);
    view.ChartRectToDevice(box);
    // The margin equals the second mark value, 2. At 96 pixels per inch and with the chart
    // starting at the window's corner, the left and right edges at 24 and 120 would move out to 22
    // and 122.
    const QRect expected = RoundRectToDevice(box).adjusted(-2, -2, 2, 2);
    EXPECT_EQ(view.m_lastPaintRect, expected);
}

TEST(ChartViewTest, PrintElementsByPage)
{
    // The element list works without a scene, so no chart is shown and the initial update is left
    // out.
    CTestView view;
    view.GetPrintElements().AddTail(new CPagedElement(2));
    view.GetPrintElements().AddTail(new CPagedElement(3));
    CQVPrintElem* first = view.GetPrintElements().GetHead();
    CQVPrintElem* second = view.GetPrintElements().GetTail();
    // With 2 and 3 pages, indexes 0 and 1 fall to the first element and 2 to 4 to the second,
    // while 5 lies past the end. An index of -1 stands for the current page, which is still 0
    // here.
    const struct {
        int index;
        CQVPrintElem* expected;
    } cases[] = {{0, first}, {1, first}, {2, second}, {4, second}, {5, nullptr}, {-1, first}};
    for (const auto& c : cases) {
        EXPECT_EQ(view.GetPrintElement(c.index), c.expected) << c.index;
    }
    EXPECT_EQ(view.GetTotalPageCount(), 5);
    view.SetCurrentPage(3);
    EXPECT_EQ(view.GetPrintElement(-1), second);
    // Page 3 less the 2 pages of the first element leaves page 1 of the second, counted from 0.
    EXPECT_EQ(view.GetPageInElement(), 1);

    // The first element answers index 0 even without pages.
    CTestView empty;
    empty.GetPrintElements().AddTail(new CPagedElement(0));
    EXPECT_EQ(empty.GetPrintElement(0), empty.GetPrintElements().GetHead());
    // Only index 0 gets this exception; any later index of an element without pages is past the
    // end.
    EXPECT_EQ(empty.GetPrintElement(1), nullptr);
}

// The application's services as a project sees them: a backing of a chosen kind, and the
// selection listener, which counts the notices it gets while a view is its current one.
class CListeningHost final : public CObj,
                             public XIFHolder,
                             public XBacking,
                             public XBackingKind,
                             public ISelectionListener {
public:
    // Null until a test sets a locale, which is how the tests cover an application without that
    // service.
    XLocaleInfo* GetLocaleInfoIf() override { return m_locale.Get(); }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
    XBacking* GetBackingIf() override { return this; }
    // Reports an empty table: a count of 0 goes with a null pointer, so the caller has nothing to
    // walk through.
    int32_t GetIdTable(int32_t /*kind*/, const SOptionKey** keys) override
    {
        *keys = nullptr;
        return 0;
    }
    int32_t GetBackingKind() override { return m_backingKind; }
    CQVView* GetCurrentView() override { return m_current; }
    // The pointers are kept for comparison only. The host takes no ownership of the change or the
    // view.
    void OnSelectionChanged(ISelectionChange* change, CQVView* view) override
    {
        ++m_notices;
        m_lastChange = change;
        m_lastView = view;
    }
    // Starts as a reader, so a test that needs editing has to switch the kind itself.
    int32_t m_backingKind = XBackingKind::kReader;
    XPtr<XLocaleInfo> m_locale;
    // While this is null no view is the listener's current one, so the setup of a test adds no
    // notices.
    CQVView* m_current = nullptr;
    int m_notices = 0;
    ISelectionChange* m_lastChange = nullptr;
    CQVView* m_lastView = nullptr;
};

// A view showing a chart of a project made with the host above.
struct SProjectView {
    // The model gets its project before it is shown, so the view can find the application from the
    // start. EXPECT is used because the ASSERT macros return from the function, which a
    // constructor does not allow.
    SProjectView()
    {
        model->m_data = project.Get();
        view.OnInitialUpdate();
        EXPECT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    }
    // Members are made in this order: the project needs the host, and the view, made last, is
    // destroyed first while the model it shows still exists.
    XPtr<CListeningHost> host{new CListeningHost};
    XPtr<CProject> project{new CProject(host.Get())};
    XPtr<CViewModel> model{new CViewModel(2)};
    CTestView view;
};

TEST(ChartViewTest, TheListenerHearsOnceWhenTheOutermostSuspensionEnds)
{
    SProjectView shown;
    CTestView& view = shown.view;
    CListeningHost& listener = *shown.host;
    ASSERT_EQ(view.GetChartProject(), shown.project.Get());
    // Set only now, after the chart is up, so the count starts from 0.
    listener.m_current = &view;
    {
        // The inner guards end first and must stay silent. Only the end of this one brings the
        // count of suspensions back to zero and sends the notice.
        ScopedRedrawOff outer(&view);
        {
            ScopedRedrawOff inner(&view);
            ScopedRedrawOff kept(&view, true);
        }
        EXPECT_EQ(listener.m_notices, 0);
    }
    EXPECT_EQ(listener.m_notices, 1);
    EXPECT_EQ(listener.m_lastView, &view);
    // The view itself serves as the change object, and the cast picks the base that the listener
    // was given.
    EXPECT_EQ(listener.m_lastChange, static_cast<ISelectionChange*>(&view));

    {
        // Declared before the redraw guard, so it is still in force when that guard ends and would
        // otherwise send a notice.
        ViewInitGuard init;
        ScopedRedrawOff off(&view);
    }
    EXPECT_EQ(listener.m_notices, 1);  // views being made tell nobody

    CTestView other;
    listener.m_current = &other;
    {
        ScopedRedrawOff off(&view);
    }
    EXPECT_EQ(listener.m_notices, 1);  // not the listener's view

    // A chart outside any project has no application to tell.
    listener.m_current = &view;
    XPtr<CViewModel> loose(new CViewModel(2));
    // The loose model was given no project, so the way from the chart to the listener ends there,
    // even though the listener names this view as current.
    ASSERT_TRUE(view.ShowChart(loose.Get(), nullptr, nullptr));
    {
        ScopedRedrawOff off(&view);
    }
    EXPECT_EQ(listener.m_notices, 1);
}

TEST(ChartViewTest, ConstantsAreEditableOnlyWithTheApplicationsEditingBacking)
{
    SProjectView shown;
    // The last row is a kind that is neither of the two named ones. It shows that editing needs an
    // exact match and not merely something other than a reader.
    const struct {
        int32_t kind;
        bool editable;
    } cases[] = {{XBackingKind::kEditing, true}, {XBackingKind::kReader, false}, {2, false}};
    for (const auto& c : cases) {
        // Changed under a view that is already open, so the view has to ask for the kind on each
        // call and may not remember it.
        shown.host->m_backingKind = c.kind;
        XPtr<XIterator> constants;
        EXPECT_EQ(shown.view.GetConstants(constants), c.editable) << c.kind;
    }
    CTestView empty;
    XPtr<XIterator> none;
    // A view without a chart has no project to ask, so the answer is false here as well.
    EXPECT_FALSE(empty.GetConstants(none));
}

TEST(ChartViewTest, ConstantsConvertWithTheApplicationsLocaleAndKeepTheirKindWithout)
{
    SProjectView shown;
    // The view is its own editor for constants, and the calls go through that interface as a
    // caller's would.
    IConstantEdit& edit = shown.view;
    // Without a locale service only a value of the wanted kind passes, unchanged.
    XVariant same = XVariant::InitString(QStringLiteral("2.5"));
    EXPECT_TRUE(edit.ConvertConstant(same, kVarText, kVarText));
    EXPECT_EQ(same.Text(), QStringLiteral("2.5"));
    XVariant other = XVariant::InitString(QStringLiteral("2.5"));
    EXPECT_FALSE(edit.ConvertConstant(other, kVarNumber, kVarText));
    // A failed conversion empties the value it was given, so a caller that still needs the old one
    // has to keep a copy.
    EXPECT_EQ(other.Kind(), kVarEmpty);

    // Given to the host after the view was opened, so the locale has to be looked up at the time
    // of the conversion. US English reads the dot in "2.5" as the decimal sign.
    shown.host->m_locale =
        XPtr<XLocaleInfo>(new CLocaleServices(QLocale(QLocale::English, QLocale::UnitedStates)));
    XVariant text = XVariant::InitString(QStringLiteral("2.5"));
    ASSERT_TRUE(edit.ConvertConstant(text, kVarNumber, kVarText));
    EXPECT_EQ(text.Kind(), kVarNumber);
    EXPECT_DOUBLE_EQ(text.GetDouble(), 2.5);
}

TEST(ChartViewTest, AReaderOpensNoStepForConstants)
{
    SProjectView shown;
    IConstantEdit& edit = shown.view;
    // 0 means that no step was opened. The host's default kind, reader, is what refuses it.
    EXPECT_EQ(edit.BeginEdit(QStringLiteral("Constants")), 0);
}

TEST(ChartViewTest, RefreshGuardsNestAndTheOuterOneRepaints)
{
    CTestView view;
    view.OnInitialUpdate();
    XPtr<CViewModel> model(new CViewModel(2, {20.0, 20.0}));
    ASSERT_TRUE(view.ShowChart(model.Get(), nullptr, nullptr));
    view.ShowExposed();
    view.viewport()->repaint();
    const int before = view.m_paints;
    {
        ViewRefreshGuard outer(&view);
        {
            ViewRefreshGuard inner(&view);
            // While the outer guard is in force the inner one does nothing, so its end leaves the
            // invalid rectangle waiting.
            EXPECT_FALSE(inner.IsActive());
            view.InvalidateDeviceRect(QRect(0, 0, 10, 10));
        }
        EXPECT_EQ(view.m_paints, before);
    }
    EXPECT_EQ(view.m_paints, before + 1);
    {
        ViewRefreshGuard skipped(&view);
        view.InvalidateDeviceRect(QRect(0, 0, 10, 10));
        // The guard then ends without painting although a rectangle is invalid, so the count stays
        // where the outer guard left it.
        skipped.SkipRefresh();
    }
    EXPECT_EQ(view.m_paints, before + 1);
}

}  // namespace
