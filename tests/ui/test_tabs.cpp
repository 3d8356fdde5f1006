#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QStyleOptionSlider>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

#include "../view/ChartViewFakes.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/XVariant.h"
#include "ui/tabs/CQVExtScrollBar.h"
#include "ui/tabs/CQVExtTabOneNoteWnd.h"
#include "ui/tabs/CReaderTabPageContainer.h"
#include "ui/tabs/CScrollTab.h"
#include "ui/tabs/CSpinButton.h"
#include "ui/tabs/IGetScrollData.h"

namespace {

using nmQVUI::Tab::CQVExtTabOneNoteWnd;
using nmQVUI::Tab::STabColours;
using nmQVUI::Tab::STabShape;
using nmQVUI::View::CQVExtScrollBar;
using nmQVUI::View::CQVTabPageContainer;
using nmQVUI::View::CReaderTabPageContainer;
using nmQVUI::View::CScrollTab;
using nmQVUI::View::IGetScrollData;

void TabsShowExposed(QWidget& widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// Fixed line and page sizes.
class CTabsFixedSteps final : public IGetScrollData {
public:
    CTabsFixedSteps(QSize line, QSize page) : m_line(line), m_page(page) {}
    QSize GetLineSize() override { return m_line; }
    QSize GetPageSize() override { return m_page; }

private:
    QSize m_line;
    QSize m_page;
};

// A chart view that shows a project of the test's.
class CTabsProjectView final : public viewtest::CTestView {
public:
    explicit CTabsProjectView(ywx::CProject* project) : m_project(project) {}
    ywx::CProject* GetChartProject() override { return m_project; }

private:
    ywx::CProject* m_project;
};

// A reader's container with chart views as pages, shown.
class TabsContainerTest : public qvtest::CProjectTest {
protected:
    TabsContainerTest()
    {
        qvtest::EnsureViewTestApp();
        m_project = MakeProject();
        m_container = std::make_unique<CReaderTabPageContainer>();
        EXPECT_TRUE(m_container->Create());
        m_container->resize(800, 500);
    }

    CTabsProjectView* AddView(const QString& caption)
    {
        QWidget* page = m_container->AddPage(
            [this](QWidget* parent) {
                auto* view = new CTabsProjectView(m_project.Get());
                view->setParent(parent);
                view->OnInitialUpdate();
                return view;
            },
            caption);
        return static_cast<CTabsProjectView*>(page);
    }

    CScrollTab& Strip() { return *dynamic_cast<CScrollTab*>(m_container->GetTabWnd()); }
    CQVExtScrollBar& Bar(Qt::Orientation orientation)
    {
        return *m_container->GetScrollBarCtrl(orientation);
    }
    static QPoint Position(CTabsProjectView* view) { return view->GetDeviceScrollPosition(); }

    XPtr<ywx::CProject> m_project;
    std::unique_ptr<CReaderTabPageContainer> m_container;
};

QPoint CentreOf(const CQVExtScrollBar& bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
}

// ---- Scroll bar ----

TEST(TabsScrollBarTest, StepsComeFromTheStepSourceAlongTheBar)
{
    qvtest::EnsureViewTestApp();
    CTabsFixedSteps steps({7, 13}, {50, 170});
    CTabsFixedSteps none({0, 0}, {0, 0});
    struct SCase {
        Qt::Orientation orientation;
        CQVExtScrollBar::ETrackedArea part;
        IGetScrollData* source;
        int maximum;
        int expected;
    };
    const SCase cases[] = {
        {Qt::Vertical, CQVExtScrollBar::kPartLineOn, &steps, 1000, 13},
        {Qt::Horizontal, CQVExtScrollBar::kPartLineBack, &steps, 1000, 7},
        {Qt::Vertical, CQVExtScrollBar::kPartPageOn, &steps, 1000, 170},
        {Qt::Horizontal, CQVExtScrollBar::kPartPageBack, &steps, 1000, 50},
        // Without a source a line is 1 and a page the bar's page.
        {Qt::Vertical, CQVExtScrollBar::kPartLineOn, nullptr, 1000, 1},
        {Qt::Vertical, CQVExtScrollBar::kPartPageOn, nullptr, 1000, 90},
        // A source without a scroll view answers nothing: the step is 1.
        {Qt::Vertical, CQVExtScrollBar::kPartLineOn, &none, 1000, 1},
        {Qt::Vertical, CQVExtScrollBar::kPartPageOn, &none, 1000, 1},
        // A range shorter than the step moves by the range.
        {Qt::Vertical, CQVExtScrollBar::kPartLineOn, &steps, 5, 5},
        {Qt::Vertical, CQVExtScrollBar::kPartPageOn, &steps, 30, 30},
        {Qt::Vertical, CQVExtScrollBar::kPartThumb, &steps, 1000, 0},
    };
    for (const SCase& c : cases) {
        CQVExtScrollBar bar(c.orientation);
        bar.setRange(0, c.maximum);
        bar.setPageStep(90);
        bar.SetStepSource(c.source);
        EXPECT_EQ(bar.StepOf(c.part), c.expected) << int(c.part) << " max " << c.maximum;
    }
}

TEST(TabsScrollBarTest, HoldingTheArrowStepsAtOnceThenAfterTheDelayThenRepeatedly)
{
    qvtest::EnsureViewTestApp();
    CTabsFixedSteps steps({7, 13}, {50, 170});
    CQVExtScrollBar bar(Qt::Vertical);
    bar.resize(CQVExtScrollBar::SystemExtent(), 300);
    bar.setRange(0, 10000);
    bar.setPageStep(100);
    bar.SetStepSource(&steps);
    TabsShowExposed(bar);

    const QPoint arrow = CentreOf(bar, QStyle::SC_ScrollBarAddLine);
    ASSERT_EQ(bar.PartAt(arrow), CQVExtScrollBar::kPartLineOn);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(bar.value(), 13);
    QTest::qWait(150);
    EXPECT_EQ(bar.value(), 13);  // the repeat waits for its delay
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() >= 26; }, 3000));
    // Timers may fire a little early, never much.
    EXPECT_GE(clock.elapsed(), CQVExtScrollBar::kRepeatDelay * 9 / 10);
    // Three more ticks take three intervals; a late look at the first one shortens that a little.
    QElapsedTimer repeat;
    repeat.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() >= 65; }, 3000));
    EXPECT_GE(repeat.elapsed(), CQVExtScrollBar::kRepeatInterval * 5 / 2);
    EXPECT_EQ(bar.value() % 13, 0);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, arrow);
    const int released = bar.value();
    EXPECT_EQ(bar.TrackedPart(), CQVExtScrollBar::kPartNone);
    QTest::qWait(150);
    EXPECT_EQ(bar.value(), released);
}

TEST(TabsScrollBarTest, HoldingAPageAreaStopsWhenTheThumbReachesTheCursor)
{
    qvtest::EnsureViewTestApp();
    CTabsFixedSteps steps({7, 13}, {50, 170});
    CQVExtScrollBar bar(Qt::Vertical);
    bar.resize(CQVExtScrollBar::SystemExtent(), 300);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.SetStepSource(&steps);
    TabsShowExposed(bar);

    const QPoint arrow = CentreOf(bar, QStyle::SC_ScrollBarAddLine);
    const QPoint cursor(arrow.x(), 180);
    ASSERT_EQ(bar.PartAt(cursor), CQVExtScrollBar::kPartPageOn);
    QTest::mousePress(&bar, Qt::LeftButton, {}, cursor);
    EXPECT_EQ(bar.value(), 170);
    // What the repeat timer does, a step per tick, without waiting for it: the held part, not
    // the action, decides the step.
    EXPECT_EQ(bar.TrackedPart(), CQVExtScrollBar::kPartPageOn);
    for (int i = 0; i < 10; ++i) {
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    const int stopped = bar.value();
    EXPECT_LT(stopped, bar.maximum());
    EXPECT_EQ(stopped % 170, 0);
    EXPECT_NE(bar.PartAt(cursor), CQVExtScrollBar::kPartPageOn);
    // The step before the last one still left the cursor below the thumb.
    bar.setValue(stopped - 170);
    EXPECT_EQ(bar.PartAt(cursor), CQVExtScrollBar::kPartPageOn);
    bar.setValue(stopped);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, cursor);

    // Without a source the arrow steps by 1; keys step by the source's sizes.
    CQVExtScrollBar plain(Qt::Vertical);
    plain.resize(CQVExtScrollBar::SystemExtent(), 300);
    plain.setRange(0, 1000);
    TabsShowExposed(plain);
    QTest::mousePress(&plain, Qt::LeftButton, {}, CentreOf(plain, QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(plain.value(), 1);
    QTest::mouseRelease(&plain, Qt::LeftButton, {}, CentreOf(plain, QStyle::SC_ScrollBarAddLine));
    bar.setValue(0);
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(bar.value(), 13);
    QTest::keyClick(&bar, Qt::Key_PageDown);
    EXPECT_EQ(bar.value(), 183);
}

// ---- Tab painting ----

TEST(TabsShapeTest, TheOutlinesFollowTheItemRectangle)
{
    const QRect item(QPoint(100, 0), QPoint(159, 18));  // L 100, T 0, R 160, B 19
    const int L = 100, T = 0, R = 160, B = 19;
    const QPolygon outer{{L, T},         {L, B - 3},      {L + 3, B},     {R - 5, B},
                         {R - 4, B - 1}, {R - 3, B - 1},  {R - 2, B - 2}, {R - 1, B - 2},
                         {R + 1, B - 4}, {R + 16, T + 1}, {R + 17, T + 1}};
    const QPolygon inner{{L + 1, T},     {L + 1, B - 3}, {L + 3, B - 1}, {R - 5, B - 1},
                         {R - 4, B - 2}, {R - 3, B - 2}, {R - 2, B - 3}, {R - 1, B - 3},
                         {R + 1, B - 5}, {R + 14, T + 1}};
    const QPolygon fill{{L + 2, T},     {L + 2, B - 2}, {R - 5, B - 2}, {R - 4, B - 3},
                        {R - 3, B - 3}, {R - 2, B - 4}, {R - 1, B - 4}, {R + 1, B - 6},
                        {R + 15, T},    {R + 16, T},    {R + 16, T},    {R + 16, T},
                        {L, T}};
    const QPoint leftBy1(1, 0);
    const QPoint leftBy16(16, 0);

    // The first tab: as the rectangle says.
    STabShape first = CQVExtTabOneNoteWnd::BuildTabShape(item, true, false, false);
    EXPECT_EQ(first.outer, outer);
    EXPECT_EQ(first.inner, inner);
    EXPECT_EQ(first.fill, fill);

    // Any other tab starts one pixel further right.
    STabShape middle = CQVExtTabOneNoteWnd::BuildTabShape(item, false, false, false);
    EXPECT_EQ(middle.outer[0], outer[0] + leftBy1);
    EXPECT_EQ(middle.outer[2], outer[2] + leftBy1);
    EXPECT_EQ(middle.outer[3], outer[3]);
    EXPECT_EQ(middle.fill[12], fill[12] + leftBy1);

    // The selected tab's fill closes one pixel higher.
    STabShape selected = CQVExtTabOneNoteWnd::BuildTabShape(item, true, false, true);
    EXPECT_EQ(selected.fill[11], QPoint(R + 16, T - 1));
    EXPECT_EQ(selected.fill[12], QPoint(L, T - 1));
    EXPECT_EQ(selected.outer, outer);

    // A single tab is first and last: its left edge stays, its slope ends 16 pixels inside.
    STabShape single = CQVExtTabOneNoteWnd::BuildTabShape(item, true, true, false);
    for (int i = 0; i < outer.size(); ++i) {
        EXPECT_EQ(single.outer[i], i >= 3 ? outer[i] - leftBy16 : outer[i]) << i;
    }
    for (int i = 0; i < inner.size(); ++i) {
        EXPECT_EQ(single.inner[i], i >= 3 ? inner[i] - leftBy16 : inner[i]) << i;
    }
    for (int i = 0; i < fill.size(); ++i) {
        EXPECT_EQ(single.fill[i], i >= 2 && i <= 9 ? fill[i] - leftBy16 : fill[i]) << i;
    }
}

// A strip whose selected tab is red and the others blue.
class CTabsColouredStrip final : public CQVExtTabOneNoteWnd {
public:
    STabColours GetItemColours(int /*index*/, bool selected) const override
    {
        const QColor fill = selected ? QColor(Qt::red) : QColor(Qt::blue);
        // The text in the fill's colour leaves the fill alone.
        return {Qt::black, Qt::white, fill, fill, fill};
    }
};

TEST(TabsStripTest, TabsMeasureTheirCaptionsAndTheSelectedOneLiesOnTop)
{
    qvtest::EnsureViewTestApp();
    CTabsColouredStrip strip;
    strip.resize(600, strip.GetStripHeight());
    const int b = CQVExtTabOneNoteWnd::ButtonExtent();
    EXPECT_GE(b, 12);
    EXPECT_EQ(strip.GetButtonArea(), QRect(0, 0, 4 * b + 8, 16));
    EXPECT_EQ(strip.GetItemHeight(), 19);

    strip.ItemInsert("&Alpha");
    strip.ItemInsert("Alpha");
    strip.ItemInsert("Gamma");
    const QFontMetrics metrics(strip.font());
    // The mnemonic marker takes no room; the last tab is 16 wider.
    const auto width = [&](const char* text) { return metrics.size(0, text).width(); };
    // A caption needs its width and the text's margins: 7 on the first tab, which no slope
    // covers, 16 on the others.
    EXPECT_EQ(strip.ItemMeasureWidth(0), width("Alpha") + 7 + 11);
    EXPECT_EQ(strip.ItemMeasureWidth(1), width("Alpha") + 16 + 11);
    EXPECT_EQ(strip.ItemMeasureWidth(2), width("Gamma") + 16 + 11 + 16);
    EXPECT_EQ(strip.ItemGetRect(0), QRect(4 * b + 8, 0, strip.ItemMeasureWidth(0), 19));
    EXPECT_EQ(strip.ItemGetRect(1).left(), strip.ItemGetRect(0).left() + strip.ItemMeasureWidth(0));

    const int leftOfMiddle = strip.ItemGetRect(1).left();
    const int rightOfMiddle = strip.ItemGetRect(2).left();
    const int inBody = strip.ItemGetRect(0).left() + 8;
    // Where the left tab's slope covers the middle tab, and the middle tab's slope the right one.
    const QPoint overLeftSlope(leftOfMiddle + 5, 3);
    const QPoint overRightSlope(rightOfMiddle + 5, 3);

    strip.SelectionSet(1);
    QImage image = strip.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(overLeftSlope)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(overRightSlope)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(inBody, 8)), QColor(Qt::blue));

    // Unselected, the middle tab lies under its left neighbour's slope.
    strip.SelectionSet(2);
    image = strip.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(overLeftSlope)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(overRightSlope)), QColor(Qt::red));

    // A click picks a tab; a right click does not.
    QTest::mouseClick(&strip, Qt::RightButton, {}, strip.ItemGetRect(0).center());
    EXPECT_EQ(strip.SelectionGet(), 2);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.ItemGetRect(0).center());
    EXPECT_EQ(strip.SelectionGet(), 0);
}

// ---- The strip's split ----

TEST_F(TabsContainerTest, TheBarTakesItsShareOfTheStripWithinItsLimits)
{
    CScrollTab& strip = Strip();
    const int extent = CQVExtScrollBar::SystemExtent();
    EXPECT_EQ(CScrollTab::MinimumBarWidth(), int(extent * 3.5));
    EXPECT_EQ(strip.GetItemHeight(), extent > 18 ? extent : 19);
    EXPECT_DOUBLE_EQ(strip.GetRatio(), 0.7);
    const int minimum = CScrollTab::MinimumBarWidth();
    struct SCase {
        int width;
        double ratio;
        int expected;
    };
    const SCase cases[] = {
        {800, 0.7, 560},
        {801, 0.5, 401},  // rounded
        {800, 0.0, minimum},
        {800, -3.0, minimum},
        {800, 1.5, 795},  // a share above 1 leaves the splitter
        {800, 1e300, 795},
        {minimum + 3, 0.7, minimum - 2},  // narrower than the minimum and the splitter
    };
    for (const SCase& c : cases) {
        strip.resize(c.width, strip.GetStripHeight());
        strip.SetRatio(c.ratio);
        const int w = strip.GetScrollBarWidth();
        EXPECT_EQ(w, c.expected) << c.width << " " << c.ratio;
        const QRect bar = strip.GetScrollBarRect();
        EXPECT_EQ(bar.left(), c.width - w);
        EXPECT_EQ(bar.left() + bar.width(), std::max(bar.left(), c.width - extent));
        EXPECT_EQ(bar.height(), extent);
        EXPECT_EQ(strip.GetSplitterRect(), QRect(c.width - w - 5, 0, 5, extent));
        EXPECT_EQ(strip.GetScrollBarCtrl(Qt::Horizontal)->geometry(), bar);
        EXPECT_EQ(strip.GetSplitter()->geometry(), strip.GetSplitterRect());
        EXPECT_EQ(strip.GetRowRight(), std::max(strip.GetRowLeft(), c.width - w - 5));
    }
    EXPECT_EQ(strip.GetScrollBarCtrl(Qt::Vertical), nullptr);

    // A strip without width yet has no share to clamp to: the ratio stays a number.
    strip.resize(0, strip.GetStripHeight());
    strip.SetRatio(0.01);
    strip.OnSpinBegin();
    strip.OnSpinMove(10);
    strip.OnSpinEnd();
    EXPECT_DOUBLE_EQ(strip.GetRatio(), 0.01);
}

TEST_F(TabsContainerTest, DraggingTheSplitterMovesTheSplitAndKeepsItInTheProject)
{
    TabsShowExposed(*m_container);
    CTabsProjectView* view = AddView("Chart");
    ASSERT_NE(view, nullptr);
    m_container->FinishUpdate();
    m_container->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_container.get()));
    view->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view);

    CScrollTab& strip = Strip();
    QWidget* splitter = strip.GetSplitter();
    const double client = strip.width();
    const QPoint start = splitter->mapToGlobal(splitter->rect().center());
    const auto moveTo = [&](int dx) {
        QTest::mouseMove(splitter, splitter->mapFromGlobal(start + QPoint(dx, 0)));
    };
    const auto stored = [&] {
        ywx::XVariant value;
        EXPECT_TRUE(m_project->GetOption(1206, -1, value));
        EXPECT_EQ(value.Kind(), ywx::kVarNumber);
        return value.GetDouble();
    };

    QTest::mousePress(splitter, Qt::LeftButton, {}, splitter->rect().center());
    moveTo(-20);
    EXPECT_DOUBLE_EQ(strip.GetRatio(), 0.7 - 20 / client);
    EXPECT_DOUBLE_EQ(stored(), strip.GetRatio());
    EXPECT_EQ(strip.GetScrollBarWidth(), int(client * strip.GetRatio() + 0.5));
    EXPECT_EQ(strip.GetScrollBarCtrl(Qt::Horizontal)->geometry(), strip.GetScrollBarRect());
    EXPECT_EQ(splitter->geometry(), strip.GetSplitterRect());

    moveTo(2000);
    EXPECT_EQ(strip.GetScrollBarWidth(), int(client) - 5);
    moveTo(-4000);
    EXPECT_EQ(strip.GetScrollBarWidth(), CScrollTab::MinimumBarWidth());
    EXPECT_LT(strip.GetRatio(), 0);
    EXPECT_DOUBLE_EQ(stored(), strip.GetRatio());
    QTest::mouseRelease(splitter, Qt::LeftButton, {},
                        splitter->mapFromGlobal(start + QPoint(-4000, 0)));
    EXPECT_DOUBLE_EQ(strip.GetRatio(), CScrollTab::MinimumBarWidth() / client);
    // The project keeps the split the strip shows, not the one below the minimum.
    EXPECT_DOUBLE_EQ(stored(), strip.GetRatio());
    EXPECT_EQ(QApplication::focusWidget(), view);

    // A wider bar again; the project opened again in another window shows the same split.
    QTest::mousePress(splitter, Qt::LeftButton, {}, splitter->rect().center());
    const QPoint here = splitter->mapToGlobal(splitter->rect().center());
    QTest::mouseMove(splitter, splitter->mapFromGlobal(here + QPoint(150, 0)));
    QTest::mouseRelease(splitter, Qt::LeftButton, {},
                        splitter->mapFromGlobal(here + QPoint(150, 0)));
    const double kept = strip.GetRatio();
    EXPECT_DOUBLE_EQ(kept, (CScrollTab::MinimumBarWidth() + 150) / client);
    EXPECT_DOUBLE_EQ(stored(), kept);
    CReaderTabPageContainer other;
    ASSERT_TRUE(other.Create());
    other.resize(m_container->size());
    other.SyncRatioFromProject(m_project.Get());
    other.RecalcLayout();
    auto* otherStrip = dynamic_cast<CScrollTab*>(other.GetTabWnd());
    EXPECT_DOUBLE_EQ(otherStrip->GetRatio(), kept);
    EXPECT_EQ(otherStrip->GetScrollBarRect(), strip.GetScrollBarRect());
}

TEST_F(TabsContainerTest, AReleaseWithoutAPressStillEndsTheDrag)
{
    TabsShowExposed(*m_container);
    CTabsProjectView* view = AddView("Chart");
    m_container->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_container.get()));
    view->setFocus();
    CScrollTab& strip = Strip();
    strip.SetRatio(0.01);
    strip.GetSplitter()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), strip.GetSplitter());
    QTest::mouseRelease(strip.GetSplitter(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(strip.GetRatio(), double(CScrollTab::MinimumBarWidth()) / strip.width());
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(TabsContainerTest, OnlyAUsableStoredSplitIsTaken)
{
    struct SCase {
        ywx::XVariant stored;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const SCase cases[] = {
        {ywx::XVariant::InitTypedDouble(0.4, ywx::kVarNumber), 0.4},
        {ywx::XVariant::InitTypedDouble(1.5, ywx::kVarNumber), 1.5},
        {ywx::XVariant::InitTypedDouble(nan, ywx::kVarNumber), 0.7},
        {ywx::XVariant::InitTypedDouble(inf, ywx::kVarNumber), 0.7},
        {ywx::XVariant::InitTypedDouble(-0.2, ywx::kVarNumber), 0.7},
        {ywx::XVariant::InitString("0.3"), 0.7},
    };
    for (const SCase& c : cases) {
        CReaderTabPageContainer container;
        ASSERT_TRUE(container.Create());
        container.resize(800, 400);
        ASSERT_TRUE(m_project->SetOption(1206, -1, c.stored));
        container.SyncRatioFromProject(m_project.Get());
        auto* strip = dynamic_cast<CScrollTab*>(container.GetTabWnd());
        EXPECT_DOUBLE_EQ(strip->GetRatio(), c.expected);
        if (c.expected > 1) {
            EXPECT_EQ(strip->GetScrollBarWidth(), strip->width() - 5);
        }
    }
    // Without the value, or without a project, nothing changes.
    m_project->RemoveOption(1206, -1);
    m_container->SyncRatioFromProject(m_project.Get());
    m_container->SyncRatioFromProject(nullptr);
    EXPECT_DOUBLE_EQ(Strip().GetRatio(), 0.7);
}

// ---- Pages and their scroll positions ----

TEST_F(TabsContainerTest, EachPageKeepsItsScrollPositions)
{
    TabsShowExposed(*m_container);
    // No page: nothing selected, and the bars scroll nothing.
    EXPECT_EQ(m_container->GetSelectedPageHwnd(), nullptr);
    QWidget* none = nullptr;
    EXPECT_FALSE(m_container->GetSelectedPageWnd(none));
    Bar(Qt::Vertical).setValue(5);
    m_container->ForwardCurrentMessage(Qt::Vertical, 5);

    CTabsProjectView* a = AddView("A");
    m_container->FinishUpdate();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m_container->GetSelectedPageHwnd(), a);
    EXPECT_TRUE(a->isVisible());
    // The page fills the area above the strip, left of the vertical bar.
    const int extent = CQVExtScrollBar::SystemExtent();
    const int stripHeight = Strip().GetStripHeight();
    EXPECT_EQ(Strip().geometry(), QRect(0, 500 - stripHeight, 800, stripHeight));
    EXPECT_EQ(Bar(Qt::Vertical).geometry(), QRect(800 - extent, 0, extent, 500 - stripHeight));
    EXPECT_EQ(m_container->GetPageArea(), QRect(0, 0, 800 - extent, 500 - stripHeight));
    EXPECT_EQ(a->viewport()->size(), m_container->GetPageArea().size());
    EXPECT_EQ(a->viewport()->mapTo(m_container.get(), QPoint(0, 0)), QPoint(0, 0));

    // The shared bars show the page's range and scroll it.
    ASSERT_GT(Bar(Qt::Vertical).maximum(), 300);
    EXPECT_EQ(Bar(Qt::Vertical).maximum(), a->verticalScrollBar()->maximum());
    EXPECT_EQ(Bar(Qt::Horizontal).maximum(), a->horizontalScrollBar()->maximum());
    Bar(Qt::Vertical).setValue(200);
    Bar(Qt::Horizontal).setValue(120);
    EXPECT_EQ(Position(a), QPoint(120, 200));

    // A real press on the vertical bar's arrow steps by the page's line size.
    CQVExtScrollBar& vertical = Bar(Qt::Vertical);
    const int line = a->GetLineDeviceSize().height();
    ASSERT_GT(line, 1);
    const QPoint arrow = CentreOf(vertical, QStyle::SC_ScrollBarAddLine);
    QTest::mousePress(&vertical, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(&vertical, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(Position(a), QPoint(120, 200 + line));
    vertical.setValue(200);
    // And the strip's bar scrolls the page sideways by its line width.
    CQVExtScrollBar& horizontal = Bar(Qt::Horizontal);
    const QPoint right = CentreOf(horizontal, QStyle::SC_ScrollBarAddLine);
    QTest::mousePress(&horizontal, Qt::LeftButton, {}, right);
    QTest::mouseRelease(&horizontal, Qt::LeftButton, {}, right);
    EXPECT_EQ(Position(a).x(), 120 + a->GetLineDeviceSize().width());
    horizontal.setValue(120);

    // A page shown for the first time keeps where the bars stood.
    CTabsProjectView* b = AddView("B");
    EXPECT_EQ(m_container->GetSelectedPageHwnd(), b);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(Position(b), QPoint(120, 200));
    EXPECT_EQ(Bar(Qt::Vertical).value(), 200);
    EXPECT_EQ(Bar(Qt::Horizontal).value(), 120);

    Bar(Qt::Vertical).setValue(30);
    Bar(Qt::Horizontal).setValue(10);
    EXPECT_EQ(Position(b), QPoint(10, 30));
    EXPECT_EQ(Position(a), QPoint(120, 200));

    // Back and forth: each page's positions come back on both bars.
    ASSERT_TRUE(m_container->SelectPage(0));
    EXPECT_EQ(Bar(Qt::Vertical).value(), 200);
    EXPECT_EQ(Bar(Qt::Horizontal).value(), 120);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    m_container->SelectPageByWnd(b);
    EXPECT_EQ(Bar(Qt::Vertical).value(), 30);
    EXPECT_EQ(Bar(Qt::Horizontal).value(), 10);
    EXPECT_EQ(Position(b), QPoint(10, 30));
    // A click on a tab switches too.
    nmQVUI::Tab::CQVExtTabOneNoteWnd& strip = Strip();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.ItemGetRect(0).center());
    EXPECT_EQ(m_container->GetSelectedPageHwnd(), a);
    EXPECT_EQ(Bar(Qt::Vertical).value(), 200);

    // A closed page's positions go with it; its neighbour is selected.
    EXPECT_TRUE(m_container->HasSavedPositions(b));
    const QObject* gone = a;
    m_container->RemovePage(0);
    EXPECT_FALSE(m_container->HasSavedPositions(gone));
    EXPECT_EQ(m_container->GetPageCount(), 1);
    EXPECT_EQ(Strip().ItemGetCount(), 1);
    EXPECT_EQ(m_container->GetSelectedPageHwnd(), b);
    EXPECT_EQ(Bar(Qt::Vertical).value(), 30);

    // A view that gave up a bar while its content fitted scrolls that axis again once hosted.
    QWidget* fitted = m_container->AddPage(
        [this](QWidget* parent) {
            auto* view = new CTabsProjectView(m_project.Get());
            view->setParent(parent);
            view->OnInitialUpdate();
            view->ShowScrollBarCtrl(Qt::Horizontal, false);
            return view;
        },
        "Fitted");
    auto* fittedView = static_cast<CTabsProjectView*>(fitted);
    EXPECT_TRUE(fittedView->IsScrollableAxis(Qt::Horizontal));
    EXPECT_EQ(fittedView->viewport()->size(), m_container->GetPageArea().size());
    Bar(Qt::Horizontal).setValue(40);
    EXPECT_EQ(Position(fittedView).x(), 40);

    // A page that cannot be made leaves the pages as they are.
    EXPECT_EQ(m_container->AddPage([](QWidget*) { return nullptr; }, "X"), nullptr);
    EXPECT_EQ(m_container->GetPageCount(), 2);
}

}  // namespace
