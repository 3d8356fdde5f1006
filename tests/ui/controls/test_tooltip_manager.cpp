// The chart view's rich tooltips on the sample chart, as a user meets them: resting on a box
// arms the profile balloon, which shows after the initial delay beside the box with the field
// under the mouse highlighted, and goes when the mouse leaves the box.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "../../app/FirstLightSupport.h"
#include "../../panels/SidePanelFakes.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "model/CChart.h"
#include "panels/info/CHtmlProfileToolTip.h"
#include "panels/info/CStandardProfileTooltip.h"
#include "platform/settings/RegistryStore.h"
#include "reports/CProfile.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVChart.h"
#include "styles/CProfileStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/controls/CQVTooltipManager.h"

namespace {

using namespace ywx;

// The reader application whose active chart view is the test frame's.
class CTipTestApp final : public CQuorvinReaderApp {
public:
    using CQuorvinReaderApp::CQuorvinReaderApp;
    CQVView* GetActiveChartView() override
    {
        return m_frame != nullptr ? m_frame->GetActiveChartView() : nullptr;
    }
    CQVRMainFrame* m_frame = nullptr;
};

// Waits for a condition the event loop brings about; false when it does not come.
template <class Condition>
bool TipEventually(Condition condition)
{
    for (int i = 0; i < 200 && !condition(); ++i) {
        QTest::qWait(25);
    }
    return condition();
}

class TooltipManagerTest : public ::testing::Test {
protected:
    static constexpr int32_t kTipProfileId = 7001;

    TooltipManagerTest()
    {
        qvtest::EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = XPtr<CTipTestApp>(new CTipTestApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        m_app->m_frame = m_frame.get();
        m_frame->resize(900, 700);
        m_frame->show();
    }
    ~TooltipManagerTest() override
    {
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_app->m_frame = nullptr;
        m_frame.reset();
        ClearPaletteCreators();
    }

    CQuorvinReaderView* OpenView()
    {
        const QString path = m_dir.filePath("tips.qvml");
        QFile::copy(qvtest::SampleChartPath(), path);
        m_document = m_app->GetDocManager()->OpenDocumentFile(path);
        if (m_document == nullptr) {
            return nullptr;
        }
        auto* view = dynamic_cast<CQuorvinReaderView*>(m_frame->GetActiveChartView());
        if (view != nullptr) {
            view->ZoomToFactorAtCentre(1.0f);
            // The page's middle may be empty: bring the first box with a field into the view.
            CQVBoxList boxes;
            view->GetChart()->CollectBoxes(boxes, false);
            for (CQVBox* box : boxes) {
                if (box->FindFirstField(nullptr) != nullptr) {
                    view->CenterOnElement(box, true);
                    break;
                }
            }
        }
        return view;
    }

    // The first field of a box that lies wholly in the viewport; its centre in client pixels.
    static CQVField* VisibleField(CQuorvinReaderView& view, QPoint& centre)
    {
        CQVBoxList boxes;
        view.GetChart()->CollectBoxes(boxes, false);
        for (CQVBox* box : boxes) {
            CQVField* field = box->FindFirstField(nullptr);
            if (field == nullptr) {
                continue;
            }
            CDRect rect;
            field->GetRect(rect);
            view.ChartRectToDevice(rect);
            const QRect pixels = rect.ToRectF().toAlignedRect();
            if (pixels.width() > 4 && view.viewport()->rect().contains(pixels)) {
                centre = pixels.center();
                return field;
            }
        }
        return nullptr;
    }

    // A profile of the chart with one line, of the given kind (an HTML one reads a template).
    void MakeChartProfile(int32_t fieldId, int32_t kind, const QString& location = QString())
    {
        CProject& project = *m_document->GetProject();
        CCommitScope step(&project);
        CDataUnknown* made = project.CreateObject(&project, kTypeProfile, kTipProfileId, nullptr);
        auto* profile = dynamic_cast<CProfile*>(made);
        ASSERT_NE(profile, nullptr);
        ASSERT_TRUE(profile->CreateItem(nullptr, fieldId, nullptr));
        XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(CProfileStyle::kMaskProfileKind);
        style.profileKind = kind;
        if (!location.isEmpty()) {
            style.mask |= CProfileStyle::kMaskLayoutData;
            style.layoutData = XVariant::InitString(location);
        }
        profile->SetStyle(style);
        auto* chart = dynamic_cast<CChart*>(m_view->GetChartObject());
        ASSERT_NE(chart, nullptr);
        const int32_t id = kTipProfileId;
        chart->SetPropertyById(kChartPropProfile, &id, 0);
    }

    // Opens the sample, finds a field and hit-tests it with the cursor resting there.
    void Prepare(int32_t kind = 0, const QString& location = {})
    {
        m_view = OpenView();
        ASSERT_NE(m_view, nullptr);
        QPoint centre;
        CQVField* field = VisibleField(*m_view, centre);
        ASSERT_NE(field, nullptr);
        MakeChartProfile(field->GetFieldId(), kind, location);
        QCoreApplication::processEvents();
        m_field = VisibleField(*m_view, m_centre);
        ASSERT_NE(m_field, nullptr);
        QCursor::setPos(m_view->viewport()->mapToGlobal(m_centre));
        ASSERT_TRUE(m_view->HitTestChart(m_centre, m_hit));
    }

    QTemporaryDir m_dir;
    XPtr<CTipTestApp> m_app;
    std::unique_ptr<CQVRMainFrame> m_frame;
    CQuorvinReaderDoc* m_document = nullptr;
    CQuorvinReaderView* m_view = nullptr;
    CQVField* m_field = nullptr;
    QPoint m_centre;
    CHitTestInfo m_hit;
};

TEST_F(TooltipManagerTest, RestingOnABoxShowsItsProfileBesideItWithTheFieldHighlighted)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    if (QCursor::pos() != m_view->viewport()->mapToGlobal(m_centre)) {
        GTEST_SKIP() << "the platform cannot place the cursor";
    }
    ASSERT_TRUE(m_view->ShowBoxTip(m_hit));
    CQVTooltipManager& tips = m_view->GetTooltipManager();
    EXPECT_EQ(tips.GetCurrentIndex(), CQVTooltipManager::kRendererStandardProfile);
    EXPECT_TRUE(tips.HasTool());
    EXPECT_EQ(tips.GetInitialDelay(), 500);
    EXPECT_TRUE(tips.IsPending());
    EXPECT_FALSE(tips.IsTooltipVisible());

    // The tool is the box with its right edge at its frame's, on the screen; the anchor is the
    // middle of that right edge.
    auto* box = dynamic_cast<CQVBox*>(m_hit.GetElement());
    ASSERT_NE(box, nullptr);
    CDRect rect;
    box->GetRect(rect);
    rect.right = std::min(rect.right, box->GetFrameRect().right);
    m_view->ChartRectToDevice(rect);
    const QRect client = rect.ToRectF().toAlignedRect();
    const QRect screen(m_view->viewport()->mapToGlobal(client.topLeft()), client.size());
    EXPECT_EQ(tips.GetToolRect(), screen);
    auto* renderer = dynamic_cast<CStandardProfileTooltip*>(
        tips.GetRenderer(CQVTooltipManager::kRendererStandardProfile));
    ASSERT_NE(renderer, nullptr);
    QPoint anchor;
    renderer->GetAnchor(anchor);
    EXPECT_EQ(anchor, QPoint(screen.left() + screen.width(), screen.top() + screen.height() / 2));
    EXPECT_EQ(renderer->GetArrowSide(), CProfileTooltip::kArrowLeft);
    EXPECT_EQ(tips.GetDirection(), IXToolTipOwner::kDirectionRight);

    // After the delay the balloon shows to the right of the anchor with the grid inside.
    ASSERT_TRUE(TipEventually([&] { return tips.IsTooltipVisible(); }));
    CQVToolTipWnd* window = tips.GetTooltipWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->x(), anchor.x());
    // One line makes a small balloon: the grid's fitted size, the pointer and the frame.
    EXPECT_LT(window->height(), 200);
    EXPECT_LT(window->width(), 700);
    EXPECT_GE(window->height(), 30);
    EXPECT_TRUE(renderer->IsShown());
    ProfilePanel::CProfileCtl* grid = renderer->GetProfileCtl();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->parentWidget(), window);
    EXPECT_EQ(grid->GetRowsCount(), 1);
    EXPECT_FALSE(window->GetBacking().isNull());
    CDRect fieldRect;
    m_field->GetRect(fieldRect);
    const CDRect& tint = m_view->GetChart()->GetHighlight();
    EXPECT_DOUBLE_EQ(tint.left, fieldRect.left);
    EXPECT_DOUBLE_EQ(tint.bottom, fieldRect.bottom);

    // While it shows, another request is refused and the balloon stays.
    EXPECT_FALSE(m_view->ShowBoxTip(m_hit));
    EXPECT_TRUE(tips.IsTooltipVisible());
    // It never hides by time; it hides when the mouse moves off the box.
    QTest::qWait(50);
    EXPECT_TRUE(tips.IsTooltipVisible());
    const QPoint outside = screen.topLeft() - QPoint(5, 5);
    QCursor::setPos(outside);
    QMouseEvent move(QEvent::MouseMove, m_view->viewport()->mapFromGlobal(outside), outside,
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    tips.RelayMouseMessage(&move);
    EXPECT_FALSE(tips.IsTooltipVisible());
    EXPECT_FALSE(renderer->IsShown());
    EXPECT_EQ(m_view->GetChart()->GetHighlight().Width(), 0.0);
    EXPECT_EQ(renderer->GetProfile(), nullptr);

    // Armed again, the cursor now off every box: nothing shows.
    ASSERT_TRUE(m_view->ShowBoxTip(m_hit));
    QCursor::setPos(m_view->viewport()->mapToGlobal(QPoint(1, 1)));
    EXPECT_FALSE(tips.Popup());
    EXPECT_FALSE(tips.IsTooltipVisible());
    // A click hides a pending tooltip too.
    QCursor::setPos(m_view->viewport()->mapToGlobal(m_centre));
    ASSERT_TRUE(m_view->ShowBoxTip(m_hit));
    QMouseEvent press(QEvent::MouseButtonPress, m_centre, m_view->viewport()->mapToGlobal(m_centre),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    tips.RelayMouseMessage(&press);
    EXPECT_FALSE(tips.IsPending());
    tips.RelayMouseMessage(nullptr);
}

TEST_F(TooltipManagerTest, RequestsChooseTheirRendererAndRefuseWhatTheyCannotShow)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    CQVTooltipManager& tips = m_view->GetTooltipManager();
    // Disabled, nothing is armed.
    tips.SetChart(m_view->GetChart());
    tips.SetEnabled(false);
    EXPECT_FALSE(tips.ShowTooltipForHit(CQVTooltipManager::kRequestProfile, m_view, &m_hit, true));
    EXPECT_EQ(tips.GetRenderer(CQVTooltipManager::kRendererStandardProfile), nullptr);
    tips.SetEnabled(true);
    EXPECT_FALSE(tips.ShowTooltipForHit(CQVTooltipManager::kRequestProfile, nullptr, &m_hit, true));
    EXPECT_FALSE(tips.ShowTooltipForHit(CQVTooltipManager::kRequestProfile, m_view, nullptr, true));

    // The flag false puts the pointer on the right: the balloon lies left of its anchor.
    ASSERT_TRUE(tips.ShowTooltipForHit(CQVTooltipManager::kRequestProfile, m_view, &m_hit, false));
    auto* profile = dynamic_cast<CProfileTooltip*>(
        tips.GetRenderer(CQVTooltipManager::kRendererStandardProfile));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetArrowSide(), CProfileTooltip::kArrowRight);
    EXPECT_EQ(tips.GetDirection(), IXToolTipOwner::kDirectionLeft);
    tips.SetAnchorPoint(QPoint(40, 50));
    QPoint anchor;
    profile->GetAnchor(anchor);
    EXPECT_EQ(anchor, QPoint(40, 50));

    // A comment request takes the comment renderer and drops the profile's anchor; a box
    // without a comment gives nothing to show.
    auto* box = dynamic_cast<CQVBox*>(m_hit.GetElement());
    EXPECT_FALSE(tips.ShowTooltipAt(CQVTooltipManager::kRequestComment, m_view, box,
                                    tips.GetToolRect(), true));
    EXPECT_EQ(tips.GetCurrentIndex(), CQVTooltipManager::kRendererComment);
    profile->GetAnchor(anchor);
    EXPECT_EQ(anchor, QPoint(-1, -1));
    EXPECT_EQ(tips.GetObject(), nullptr);
    EXPECT_FALSE(m_view->ShowCommentTip(box));

    // Other kinds choose nothing.
    EXPECT_FALSE(tips.ShowTooltip(7, m_view, true));
    EXPECT_EQ(tips.GetCurrentIndex(), -1);

    // Without the chart's profile a profile request has no object and shows nothing.
    {
        CProject& project = *m_document->GetProject();
        CCommitScope step(&project);
        const int32_t none = -1;
        dynamic_cast<CChart*>(m_view->GetChartObject())
            ->SetPropertyById(kChartPropProfile, &none, 0);
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_view->HitTestChart(m_centre, m_hit));
    tips.SetChart(m_view->GetChart());
    EXPECT_FALSE(tips.ShowTooltipForHit(CQVTooltipManager::kRequestProfile, m_view, &m_hit, true));

    tips.Reset();
    EXPECT_EQ(tips.GetChart(), nullptr);
    EXPECT_EQ(tips.GetRenderer(CQVTooltipManager::kRendererStandardProfile), nullptr);
    EXPECT_FALSE(tips.HasTool());
}

TEST_F(TooltipManagerTest, ADeletedProfileIsDroppedAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_TRUE(m_view->ShowBoxTip(m_hit));
    CQVTooltipManager& tips = m_view->GetTooltipManager();
    auto* profile = dynamic_cast<CProfileTooltip*>(
        tips.GetRenderer(CQVTooltipManager::kRendererStandardProfile));
    ASSERT_NE(profile, nullptr);
    XChProfile* shown = profile->GetProfile();
    ASSERT_NE(shown, nullptr);
    // The renderer hears of the project's changes through the application.
    EXPECT_TRUE(profile->IsAttached());
    qvtest::CSidePanelUpdate other(nullptr);
    profile->OnChange(other);
    EXPECT_EQ(profile->GetProfile(), shown);
    qvtest::CSidePanelUpdate deleted(nullptr);
    deleted.m_deleted[kTypeProfile].push_back(shown);
    profile->OnChange(deleted);
    EXPECT_EQ(profile->GetProfile(), nullptr);
}

TEST_F(TooltipManagerTest, AnHtmlProfileShowsItsPageAndReadsItsTemplateOnce)
{
    const QString path = m_dir.filePath("tip.htm");
    {
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body><p>Tooltip page</p></body></html>");
    }
    ASSERT_NO_FATAL_FAILURE(Prepare(CProfileStyle::kProfileHtml, path));
    if (QCursor::pos() != m_view->viewport()->mapToGlobal(m_centre)) {
        GTEST_SKIP() << "the platform cannot place the cursor";
    }
    ASSERT_TRUE(m_view->ShowBoxTip(m_hit));
    CQVTooltipManager& tips = m_view->GetTooltipManager();
    EXPECT_EQ(tips.GetCurrentIndex(), CQVTooltipManager::kRendererHtmlProfile);
    auto* html = dynamic_cast<ProfilePanel::CHtmlProfileToolTip*>(
        tips.GetRenderer(CQVTooltipManager::kRendererHtmlProfile));
    ASSERT_NE(html, nullptr);
    ASSERT_TRUE(TipEventually([&] { return tips.IsTooltipVisible(); }));
    ProfilePanel::CHtmlToolTipCtrl* page = html->GetHtmlView();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetShownHtml().contains(QStringLiteral("Tooltip page")));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(page->GetTemplateLocation(), path);
    EXPECT_GT(page->width(), 0);
    const int reads = page->GetTemplateReads();

    // Shown again for the same profile, the page is rendered, not read again.
    tips.HideCurrent();
    ASSERT_TRUE(m_view->ShowBoxTip(m_hit));
    ASSERT_TRUE(TipEventually([&] { return tips.IsTooltipVisible(); }));
    EXPECT_EQ(page->GetTemplateReads(), reads);
    EXPECT_TRUE(page->GetShownHtml().contains(QStringLiteral("Tooltip page")));
}

}  // namespace
