// The shared chart scene of the reader and the change handling of the views that show it: how a
// committed change is classified, which views hear of it and in which order, and what each view
// keeps across the update.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../ListIterators.h"
#include "FirstLightSupport.h"
#include "app/CQVREditChart.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CXObjList.h"
#include "app/ChangeRecordQueries.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/INotifyElement.h"
#include "core/XCommand.h"
#include "core/XUpdator.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "scene/CQVSelection.h"
#include "scene/ChartDrawContext.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "view/CQVView.h"
#include "view/CViewDC.h"
#include "view/ChartUpdateHint.h"
#include "view/ViewInterfaces.h"

using namespace ywx;

namespace {

// A change record made by hand: per object its flags; Enumerate lists the flagged positions
// with any bit of the kind.
class CFakeChange final : public CObj, public XUpdator {
public:
    explicit CFakeChange(XObj* project) : m_project(project) {}
    uint32_t GetFlags(XObj* object) override
    {
        const auto it = m_flags.find(object);
        return it != m_flags.end() ? it->second : 0;
    }
    bool Enumerate(int32_t kind, int32_t /*typeCode*/, XPtr<XIterator>* out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (XObj* position : m_positions) {
            if ((GetFlags(position) & static_cast<uint32_t>(kind)) != 0) {
                list->Add(position);
            }
        }
        list->Reset();
        *out = XPtr<XIterator>::Cast(list.Root());
        return true;
    }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect& out) override { out = {}; }
    void Reset() override {}

    void Flag(XObj* object, uint32_t flags) { m_flags[object] |= flags; }
    void FlagPosition(XObj* position, uint32_t flags)
    {
        Flag(position, flags);
        m_positions.push_back(position);
    }

private:
    XObj* m_project;
    std::map<XObj*, uint32_t> m_flags;
    std::vector<XObj*> m_positions;
};

// Deletes the scene when its last view leaves, as a document does.
class CFakeOwner final : public IEditChartOwner {
public:
    void RemoveScene(CQVREditChart* scene) override
    {
        ++removed;
        delete scene;
    }
    int removed = 0;
};

// A view that writes down when it hears of a change.
class CLoggingView final : public CQVView {
public:
    CLoggingView(std::vector<std::string>& log, std::string name)
        : m_log(log), m_name(std::move(name))
    {
        resize(500, 400);
        SetZoomLimits(kDefaultMinZoom, kDefaultMaxZoom);
    }
    void OnModelChanging(ChartUpdateHint& hint) override
    {
        m_log.push_back(m_name + ":changing");
        CQVView::OnModelChanging(hint);
    }
    void OnModelChanged(ChartUpdateHint& hint) override
    {
        m_log.push_back(m_name + ":changed");
        CQVView::OnModelChanged(hint);
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Hands every committed change of the application's projects to the scene, as a document does.
class CSceneSink final : public INotifyElement {
public:
    void OnChange(XUpdator& record) override
    {
        if (scene != nullptr) {
            scene->OnModelChange(&record);
        }
    }
    void OnNotify(int32_t, int32_t) override {}
    void OnProjectOpened(XObj*) override {}
    void OnProjectClosing(XObj*) override {}
    CQVEditChartBase* scene = nullptr;
};

// The sample chart opened by a program of its own, with a shared scene of its chart.
struct SEditSample {
    explicit SEditSample(const QString& path = qvtest::SampleChartPath())
    {
        qvtest::EnsureReaderStarted();
        app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), dir.path()));
        app->SetCreatesWindows(false);
        if (!app->OpenDocumentFile(path)) {
            ADD_FAILURE() << app->GetStartError().toStdString();
            return;
        }
        scene = new CQVREditChart(app->GetOpenChart(), nullptr, &owner);
        scene->Rebuild();
        sink.scene = scene;
        sink.Attach(app.Get(), false);
    }
    ~SEditSample()
    {
        sink.Detach(nullptr);
        views.clear();
        if (owner.removed == 0) {
            delete scene;
        }
    }
    CLoggingView& AddView(const std::string& name)
    {
        views.push_back(std::make_unique<CLoggingView>(log, name));
        views.back()->ShowSharedScene(scene);
        return *views.back();
    }
    std::vector<CQVBox*> Boxes() const
    {
        CQVBoxList list;
        scene->CollectBoxes(list, false);
        std::vector<CQVBox*> boxes;
        for (CQVBox* box : list) {
            if (box->GetPosition() != nullptr && box->GetPosition()->AsDataObject() != nullptr) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
    CProject* Project() const { return scene->GetChartData(); }
    XObj* ChartObject() const
    {
        XPtr<XChSubChart> shown;
        return scene->GetSubChart(shown) && shown ? static_cast<XObj*>(shown.Get())
                                                  : static_cast<XObj*>(scene->GetModelChart());
    }

    QTemporaryDir dir;
    XPtr<CQuorvinReaderApp> app;
    CFakeOwner owner;
    CQVREditChart* scene = nullptr;
    CSceneSink sink;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<CLoggingView>> views;
};

// One case of the hint's classification: flags of the chart's data object and of the chart
// object shown, and how many positions carry which mask.
struct SHintCase {
    const char* name;
    uint32_t dataFlags;
    uint32_t chartFlags;
    int positions;
    uint32_t positionMask;
    int level;
    int purpose;
    int repaintMode;
    size_t rects;
};

}  // namespace

TEST(EditChartTest, TheHintFollowsTheChangeRecordsFlags)
{
    SEditSample sample;
    ASSERT_NE(sample.scene, nullptr);
    const std::vector<CQVBox*> boxes = sample.Boxes();
    ASSERT_GE(boxes.size(), 21u);
    ASSERT_NE(sample.ChartObject(), sample.scene->GetData()) << "the chart object is a sub-chart";
    const SHintCase cases[] = {
        {"full update with the chart gone", 0x800, 0x2, 0, 0, 256, 0, 0, 0},
        {"full update", 0x800, 0, 0, 0, 255, 0, 0, 0},
        {"rebuild", 0x80, 0x300, 0, 0, 255, 0, 0, 0},
        {"model relayout", 0x1000, 0, 0, 0, 0, 64, 0, 0},
        {"boxes reset", 0x2000, 0, 0, 0, 0, 128, 0, 0},
        {"data repaint", 0x100, 0, 0, 0, 0, 0, 1, 0},
        {"chart relayout only", 0, 0x300, 0, 0, 64, 0, 0, 0},
        {"chart bit 0x40 is left out", 0, 0x40, 0, 0, 0, 0, 0, 0},
        {"chart 0x20", 0, 0x20, 0, 0, 255, 0, 0, 0},
        {"chart 0x2000 alone", 0, 0x2000, 0, 0, 0, 0, 0, 0},
        {"chart layout bits", 0, 0x840, 0, 0, 0, 64, 0, 0},
        {"chart bit 4 sets the low purpose bits", 0, 0x1004, 0, 0, 0, 64 | 0x3F, 0, 0},
        {"combined code without positions", 0, 0x6C00, 0, 0, 255, 0, 0, 0},
        {"combined code with a new position", 0, 0x6C00, 1, 0x1, 32, 0, 0, 0},
        {"combined code keeping bit 0x80", 0, 0x6E80, 1, 0x1, 255, 0, 0, 0},
        {"a replaced position", 0, 0, 1, 0x8000, 255, 0, 0, 0},
        {"many highlighted positions", 0, 0, 21, 0x2000, 255, 0, 0, 0},
        {"a few highlighted positions", 0, 0, 20, 0x2000, 0, 64, 0, 0},
        {"a moved position", 0, 0, 1, 0x800, 0, 64, 0, 0},
        {"one changed text", 0, 0, 1, 0x4, 0, 0, 32, 1},
        {"four changed texts", 0, 0, 4, 0x4, 0, 0, 32, 4},
        {"five changed texts", 0, 0, 5, 0x4, 0, 0, 1, 0},
    };
    for (const SHintCase& c : cases) {
        SCOPED_TRACE(c.name);
        XPtr<CFakeChange> change(new CFakeChange(sample.Project()));
        change->Flag(sample.scene->GetData(), c.dataFlags);
        change->Flag(sample.ChartObject(), c.chartFlags);
        for (int i = 0; i < c.positions; ++i) {
            change->FlagPosition(boxes[static_cast<size_t>(i)]->GetPosition(), c.positionMask);
        }
        const ChartUpdateHint hint(sample.scene, change.Get());
        EXPECT_EQ(hint.level, c.level);
        EXPECT_EQ(hint.layout.GetPurpose(), c.purpose);
        EXPECT_EQ(hint.repaintMode, c.repaintMode);
        EXPECT_EQ(hint.repaintRects.size(), c.rects);
    }
    // A change record asked for what it did not record answers 0.
    XPtr<CFakeChange> empty(new CFakeChange(sample.Project()));
    EXPECT_EQ(GetObjectChangeFlags(empty.Get(), sample.scene->GetData()), 0u);
    EXPECT_EQ(GetObjectChangeCode(empty.Get(), sample.scene->GetData()), 0u);
    EXPECT_EQ(GetObjectChangeFlags(nullptr, sample.scene->GetData()), 0u);
}

TEST(EditChartTest, ViewsHearOfAChangeInAttachmentOrderAndTheLastOneDeletesTheScene)
{
    SEditSample sample;
    ASSERT_NE(sample.scene, nullptr);
    CLoggingView& a = sample.AddView("a");
    CLoggingView& b = sample.AddView("b");
    sample.scene->AddView(&a);  // already attached: one entry
    EXPECT_EQ(sample.scene->GetViews(), (std::vector<CQVView*>{&a, &b}));
    CLoggingView stranger(sample.log, "x");
    EXPECT_FALSE(sample.scene->RemoveView(&stranger));
    EXPECT_FALSE(sample.scene->RemoveView(nullptr));

    const std::vector<CQVBox*> boxes = sample.Boxes();
    ASSERT_FALSE(boxes.empty());
    XPtr<CFakeChange> text(new CFakeChange(sample.Project()));
    text->FlagPosition(boxes.front()->GetPosition(), 0x4);
    sample.scene->OnModelChange(text.Get());
    EXPECT_EQ(sample.log,
              (std::vector<std::string>{"a:changing", "b:changing", "a:changed", "b:changed"}));

    // A change of another project, or one that asks for a full rebuild, reaches no view.
    sample.log.clear();
    XPtr<CFakeChange> elsewhere(new CFakeChange(sample.app.Get()));
    elsewhere->FlagPosition(boxes.front()->GetPosition(), 0x4);
    sample.scene->OnModelChange(elsewhere.Get());
    XPtr<CFakeChange> rebuild(new CFakeChange(sample.Project()));
    rebuild->Flag(sample.scene->GetData(), 0x2);
    rebuild->FlagPosition(boxes.front()->GetPosition(), 0x4);
    sample.scene->OnModelChange(rebuild.Get());
    EXPECT_TRUE(sample.log.empty());
    EXPECT_TRUE(sample.scene->NeedsRelayout());

    // The views leave as they close; the last one takes the scene with it.
    sample.views.front().reset();
    EXPECT_EQ(sample.owner.removed, 0);
    EXPECT_EQ(sample.scene->GetViews(), (std::vector<CQVView*>{&b}));
    sample.views.back().reset();
    EXPECT_EQ(sample.owner.removed, 1);
}

TEST(EditChartTest, AViewKeepsItsSelectionAndTheSelectedBoxInPlaceAcrossARelayout)
{
    for (const int zoomMode : {kZoomFree, kZoomFit}) {
        SCOPED_TRACE(zoomMode);
        SEditSample sample;
        ASSERT_NE(sample.scene, nullptr);
        CLoggingView& view = sample.AddView("v");
        view.SetZoomMode(kZoomFree);
        view.SetZoomFactor(1.0f);
        view.RefreshScrollSizes(false);
        if (zoomMode == kZoomFit) {
            view.FitToWindow();
        }
        const std::vector<CQVBox*> boxes = sample.Boxes();
        ASSERT_GE(boxes.size(), 3u);
        // The root's branch spacing places the second box of the sample: a wider one moves it.
        CQVBox* parent = boxes.front();
        CQVBox* chosen = boxes[1];
        XObj* shown = chosen->GetData();
        view.GetSelection()->Add(chosen);
        if (zoomMode == kZoomFree) {
            view.ScrollToBox(chosen, false, false);
        }
        const auto centreOf = [&view](CQVElement* element) {
            CDRect rect;
            element->GetRect(rect);
            CDPoint centre = rect.Center();
            view.ChartPointToDevice(centre);
            return centre;
        };
        const CDPoint before = centreOf(chosen);
        const QPoint scrollBefore = view.GetDeviceScrollPosition();
        CDRect chartBefore;
        chosen->GetRect(chartBefore);

        CSpacingStyle spacing(CSpacingStyle::kMaskHorizSpacing | CSpacingStyle::kMaskVertSpacing);
        spacing.horizSpacing = 0.9;
        spacing.vertSpacing = 0.8;
        XPtr<XProperty> property;
        CSpacingStyle* typed = CreateProperty(&property, kPropBranchSpacing)
                                   ? RecordOf<CSpacingStyle>(property.Get())
                                   : nullptr;
        ASSERT_NE(typed, nullptr);
        typed->CopyFrom(spacing);
        property->SetMask(spacing.mask);
        CDataUnknown* root = parent->GetPosition()->AsDataObject();
        {
            // One undoable step: its record is broadcast when it ends.
            CCommitScope commit(sample.Project());
            sample.Project()->ExecuteCommand(XCommand::InitKind6WithObject(property.Get(), root));
        }
        ASSERT_FALSE(sample.log.empty()) << "the change reached no view";

        // The selection is the box of the same position, even though the element was replaced.
        CQVSelection* selection = view.GetSelection();
        ASSERT_EQ(selection->Count(), 1);
        CQVElement* again = selection->GetPrimary();
        EXPECT_EQ(again->GetData(), shown);
        CDRect chartAfter;
        again->GetRect(chartAfter);
        ASSERT_FALSE(chartAfter == chartBefore)
            << "the change moved nothing: the case tests nothing";
        if (zoomMode == kZoomFree) {
            const CDPoint after = centreOf(again);
            EXPECT_LE(std::fabs(after.x - before.x), 1.0);
            EXPECT_LE(std::fabs(after.y - before.y), 1.0);
        } else {
            EXPECT_EQ(view.GetZoomMode(), kZoomFit);
            EXPECT_EQ(view.GetDeviceScrollPosition(), scrollBefore);
        }
    }
}

TEST(EditChartTest, ASelectionWhoseObjectIsGoneIsNotRestored)
{
    SEditSample sample;
    ASSERT_NE(sample.scene, nullptr);
    CLoggingView& view = sample.AddView("v");
    const std::vector<CQVBox*> boxes = sample.Boxes();
    ASSERT_GE(boxes.size(), 2u);
    view.GetSelection()->Add(boxes[0]);
    view.GetSelection()->Add(boxes[1]);
    view.SaveSelection();
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    EXPECT_TRUE(view.RestoreSelection());
    EXPECT_EQ(view.GetSelection()->Count(), 2);
    // The objects come back in the order they were selected, the focus last.
    EXPECT_EQ(view.GetSelection()->GetPrimary(), boxes[1]);

    // An object that no element shows any more is left out, and the answer says so.
    view.GetSelection()->Add(boxes[0]);
    view.SaveSelection();
    sample.scene->ClearScene();
    EXPECT_FALSE(view.RestoreSelection());
    EXPECT_TRUE(view.GetSelection()->IsEmpty());
    EXPECT_FALSE(view.HasSavedSelection());
}

TEST(EditChartTest, AnObjectListWalksLikeAModelIteration)
{
    SEditSample sample;
    ASSERT_NE(sample.scene, nullptr);
    const std::vector<CQVBox*> boxes = sample.Boxes();
    ASSERT_GE(boxes.size(), 2u);
    CXObjList list;
    list.AddTail(boxes[0]->GetData());
    list.AddHead(boxes[1]->GetData());
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_TRUE(list.Reset());
    XPtr<XObj> item;
    std::vector<XObj*> walked;
    while (list.Next(item)) {
        walked.push_back(item.Get());
    }
    EXPECT_EQ(walked, (std::vector<XObj*>{boxes[1]->GetData(), boxes[0]->GetData()}));
    list.RemoveAll();
    EXPECT_FALSE(list.Reset());
}

namespace {

// A scene whose own update fails half-way.
class CFailingScene final : public CQVEditChartBase {
public:
    using CQVEditChartBase::CQVEditChartBase;
    void ApplyModelUpdate(ChartUpdateHint& /*hint*/) override
    {
        throw std::runtime_error("update failed");
    }
};

}  // namespace

TEST(EditChartTest, AFailedUpdateRebuildsTheSceneAndKeepsTheViewsSelection)
{
    SEditSample sample;
    ASSERT_NE(sample.scene, nullptr);
    auto scene = std::make_unique<CFailingScene>(sample.app->GetOpenChart(), nullptr);
    scene->Rebuild();
    CLoggingView view(sample.log, "v");
    view.ShowSharedScene(scene.get());
    CQVBoxList boxes;
    scene->CollectBoxes(boxes, false);
    ASSERT_FALSE(boxes.IsEmpty());
    CQVBox* box = boxes.GetHead();
    XObj* shown = box->GetData();
    view.GetSelection()->Add(box);
    const int rebuilds = scene->GetRebuildCount();

    XPtr<CFakeChange> change(new CFakeChange(sample.Project()));
    change->Flag(scene->GetData(), 0x80);  // a full update: the selection is saved first
    EXPECT_NO_THROW(scene->OnModelChange(change.Get()));
    EXPECT_EQ(sample.log, (std::vector<std::string>{"v:changing"}));
    EXPECT_EQ(scene->GetRebuildCount(), rebuilds + 1);
    ASSERT_EQ(view.GetSelection()->Count(), 1);
    EXPECT_EQ(view.GetSelection()->GetPrimary()->GetData(), shown);
    view.ReleaseElements();
}

namespace {

// The view of a sample on the screen at 100 %.
CLoggingView& ShownView(SEditSample& sample)
{
    CLoggingView& view = sample.AddView("v");
    view.SetZoomMode(kZoomFree);
    view.SetZoomFactor(1.0f);
    view.RefreshScrollSizes(false);
    view.show();
    QCoreApplication::processEvents();
    return view;
}

QPoint DevicePointOf(CQVView& view, CDPoint point)
{
    view.ChartPointToDevice(point);
    return QPoint(static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

QRect DeviceRectOf(CQVView& view, CQVElement* element)
{
    CDRect rect;
    element->GetRect(rect);
    view.ChartRectToDevice(rect);
    return RoundRectToDevice(rect).normalized();
}

// The box that shows the object now; a change may have replaced the element.
CQVBox* BoxShowing(SEditSample& sample, XObj* object)
{
    for (CQVBox* box : sample.Boxes()) {
        if (box->GetData() == object) {
            return box;
        }
    }
    return nullptr;
}

// Answers as told and remembers what it was asked to open.
class CRecordingOpener final : public ILinkOpener {
public:
    bool OpenLink(const QString& link, bool /*useBrowser*/, bool /*onWorker*/,
                  const QString& /*folder*/, bool /*preferBrowserForHtml*/,
                  XObj* /*helper*/) override
    {
        opened.push_back(link);
        return true;
    }
    std::vector<QString> opened;
};

}  // namespace

// Disabled: the project refuses to expand a collapsed position through its box (its last error
// becomes "refused", and every later edit is refused with it).
TEST(EditChartTest, AClickOnTheExpandButtonOfACollapsedBoxExpandsItUnderTheMouse)
{
    SEditSample sample;
    ASSERT_NE(sample.scene, nullptr);
    CLoggingView& view = ShownView(sample);
    // A manager below the top: there is room to scroll on every side of it.
    XObj* shown = nullptr;
    for (CQVBox* box : sample.Boxes()) {
        if (box->GetChildCount() > 0 && box != sample.Boxes().front()) {
            shown = box->GetData();
            break;
        }
    }
    ASSERT_NE(shown, nullptr) << "the sample has no manager below the top";
    {
        CCommitScope commit(sample.Project());
        BoxShowing(sample, shown)->SetCollapsed(true);
    }
    CQVBox* box = BoxShowing(sample, shown);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsCollapsed());
    view.RelayoutScene();
    view.ScrollToBox(box, false, false);
    ChartDrawContext context;
    context.InitFromView(&view);
    CDRect button;
    box->GetDecorationRect(&button, &context, CQVBox::kDecorationExpand);
    ASSERT_GT(button.Width(), 0.0) << "the collapsed box shows no expand button";
    const QPoint click = DevicePointOf(view, button.Center());
    const QRect before = DeviceRectOf(view, box);
    ASSERT_TRUE(view.UpdateCursorAt(click, Qt::NoModifier)) << "no expand cursor over the button";

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, click);
    // The project took the change: it refuses nothing afterwards.
    EXPECT_EQ(sample.Project()->GetLastError(), 0);
    box = BoxShowing(sample, shown);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsCollapsed());
    ASSERT_EQ(view.GetSelection()->Count(), 1);
    EXPECT_EQ(view.GetSelection()->GetPrimary()->GetData(), shown);
    // The box is still where the mouse is, not moved away with its branch.
    const QRect after = DeviceRectOf(view, box);
    EXPECT_LE((after.center() - before.center()).manhattanLength(),
              before.height() + before.width() / 2);
    EXPECT_TRUE(after.adjusted(-2, -2, 2, 2).contains(click) ||
                (after.center() - click).manhattanLength() <= before.height())
        << "the box left the mouse";
}

// Disabled: a box never raises its content-hit flag when it measures a link field, so no click,
// cursor or tooltip of the view ever reaches a link field.
TEST(EditChartTest, ALinkFieldsTooltipDoublesAmpersandsOnceItsBoxIsSelected)
{
    // The sample with its title field made a link field and one title holding ampersands.
    QTemporaryDir dir;
    QFile source(qvtest::SampleChartPath());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    const QByteArray titleDef = R"(uid="2" type="title")";
    const QByteArray title = ">Chief Executive<";
    ASSERT_TRUE(text.contains(titleDef) && text.contains(title));
    text.replace(titleDef, R"(uid="2" type="link")");
    text.replace(title, ">R&amp;D &amp; Sales<");
    const QString path = dir.filePath(QStringLiteral("links.qvml"));
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    copy.close();

    SEditSample sample(path);
    ASSERT_NE(sample.scene, nullptr);
    CLoggingView& view = ShownView(sample);
    // The point over the root's title, found as a user finds it: where the link shows.
    CQVBox* root = nullptr;
    QPoint over(-1, -1);
    for (CQVBox* box : sample.Boxes()) {
        view.ScrollToBox(box, false, false);
        const QRect rect = DeviceRectOf(view, box) & view.viewport()->rect();
        for (int y = rect.top(); y <= rect.bottom() && over.x() < 0; y += 3) {
            for (int x = rect.left(); x <= rect.right() && over.x() < 0; x += 3) {
                CDPoint point(x, y);
                view.DevicePointToChart(point);
                CQVField* field = box->HitTestField(point, nullptr);
                if (field != nullptr && field->GetLinkText().contains(QLatin1Char('&'))) {
                    root = box;
                    over = QPoint(x, y);
                }
            }
        }
        if (root != nullptr) {
            break;
        }
    }
    ASSERT_NE(root, nullptr) << "no box shows the link";
    ASSERT_TRUE(view.viewport()->rect().contains(over));

    QString tip;
    view.ResetToolTipPoint();
    EXPECT_GE(view.OnToolHitTest(over, &tip), 0);
    EXPECT_EQ(tip, QStringLiteral("R&D & Sales"));

    // Ctrl+click follows the link and selects the box; its tooltip then tells how to follow it.
    CRecordingOpener opener;
    SetLinkOpener(&opener);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, over);
    SetLinkOpener(nullptr);
    EXPECT_EQ(opener.opened, (std::vector<QString>{QStringLiteral("R&D & Sales")}));
    ASSERT_TRUE(view.GetSelection()->Contains(root));
    view.ResetToolTipPoint();
    EXPECT_GE(view.OnToolHitTest(over, &tip), 0);
    EXPECT_EQ(tip, QStringLiteral("R&&&D &&& Sales (CTRL + Click to follow link)"));
}
