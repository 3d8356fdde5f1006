/*
 * Drives the photo search panel through its scope buttons, list and dock, over a chart built from
 * fakes. The fixture puts persons into boxes, hangs one shared picture on them and shows the
 * panel. The tests then read the panel's model row by row, or look at which boxes a fake view was
 * sent to. The picture field has to be made before the boxes, because a box made without it gets
 * no photo, and the panel only lists boxes that were there when it last rebuilt.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "panels/directory/CXFindByPhoto.h"
#include "panels/directory/DirectoryFakes.h"
#include "ui/panels/CPaletteHolderBar.h"

namespace qvtest {
namespace {

using namespace ywx;

// A view that is also the selection action the panel goes to boxes through.
class CPhotoView final : public ISelectionChange, public ISelectAction {
public:
    CProject* GetChartProject() override { return m_project; }
    XChScenario* GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return nullptr;
    }
    XChHierarchy* GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return nullptr;
    }
    XObj* GetChartDataObject() override { return nullptr; }
    XChart* GetChartObject() override { return nullptr; }
    CQVSelection* GetSelection() override { return nullptr; }
    XObj* GetReservedObject() override { return nullptr; }
    IConstantEdit* GetConstantEdit() override { return nullptr; }
    // Keeps the targets in call order, so a test can count the jumps and compare the last one.
    void GoTo(XObj* object) override { m_wentTo.push_back(object); }
    XObj* GetReserved() override { return nullptr; }

    CProject* m_project = nullptr;
    std::vector<XObj*> m_wentTo;
};

// The same view as a window that can be closed.
class CPhotoWindowView final : public QObject, public ISelectionChange, public ISelectAction {
public:
    CProject* GetChartProject() override { return nullptr; }
    XChScenario* GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return nullptr;
    }
    XChHierarchy* GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return nullptr;
    }
    XObj* GetChartDataObject() override { return nullptr; }
    XChart* GetChartObject() override { return nullptr; }
    CQVSelection* GetSelection() override { return nullptr; }
    XObj* GetReservedObject() override { return nullptr; }
    IConstantEdit* GetConstantEdit() override { return nullptr; }
    // Counts into an int that the test owns, so the count can still be read after the view is
    // deleted. The pointer must be set before the first jump.
    void GoTo(XObj*) override { ++*m_visits; }
    XObj* GetReserved() override { return nullptr; }
    int* m_visits = nullptr;
};

// Holds the fake chart and the panel under test. Boxes share one picture and so one image, which
// means that a change to m_image reaches the photos of all of them.
class FindByPhotoTest : public ReportModelTest {
protected:
    FindByPhotoTest()
    {
        // Qt needs an application object before the first widget is constructed, so this comes
        // before the panel.
        qvtest::EnsureWidgetTestApp();
        m_app = XPtr<CDirTestApp>(new CDirTestApp(m_host.Get()));
        m_chart = XPtr<CDirChart>(new CDirChart);
        m_subChart = XPtr<CDirSubChart>(new CDirSubChart);
        m_subChart->m_chart = XPtr<XChart>(m_chart.Get());
        m_picture = XPtr<CFakePicture>(new CFakePicture(&m_image));
        m_panel = std::make_unique<CXFindByPhoto>(nullptr, m_app.Get());
        m_panel->Create(m_app.Get(), nullptr);
        m_panel->resize(450, 274);
    }
    // Destroys the panel while the persons are still alive. They are declared after it, so member
    // destruction alone would release them first. After a test has released the panel, this does
    // nothing.
    ~FindByPhotoTest() override { m_panel.reset(); }

    // A box of the person with a photo, or without one.
    CDirPosition* Box(CDirPerson* person, bool photo = true)
    {
        auto* box = new CDirPosition(person);
        m_chart->m_positions.emplace_back(box);
        // Without a picture field the box is still added to the chart, just with no photo,
        // whatever the caller asked for.
        if (photo && m_pictureField) {
            auto* value = new CDirValue(m_project.Get(), 900, m_pictureField);
            value->m_value = XVariant::InitObject(m_picture.Get());
            auto* field = new CDirPictureField;
            field->m_value = XPtr<XObj>(static_cast<CDataUnknown*>(value));
            // The field is filed under the id of its definition, the same id that the project's
            // picture field carries.
            box->m_fields[m_pictureField->GetId()] = XPtr<XChField>(field);
        }
        return box;
    }
    CDirPerson* Person()
    {
        // Ids count up from 100, so two calls give two different persons; several boxes for one
        // person come from passing the same pointer to Box.
        auto* person = new CDirPerson(m_project.Get(), m_nextId++);
        m_persons.emplace_back(person);
        return person;
    }

    // Shows the panel over the whole chart.
    void ShowWholeChart()
    {
        // Showing comes first, because a hidden panel only turns stale when it gets a source and
        // keeps its old rows.
        m_panel->OnShowChanged(true);
        m_panel->SetSource(m_project.Get(), m_subChart.Get(), nullptr);
        m_panel->GetChartButton()->click();
        // A fatal assertion in a helper leaves only the helper, so the calling test still runs on
        // after a failure here.
        ASSERT_EQ(m_panel->GetScope(), CXFindByPhoto::kScopeChart);
    }
    std::vector<XChPosition*> Listed()
    {
        std::vector<XChPosition*> positions;
        // Reads the rows in model order, so comparing the result checks the order as well as the
        // content.
        for (int row = 0; row < m_panel->GetPhotoModel()->rowCount(); ++row) {
            positions.push_back(m_panel->GetPhotoModel()->PositionAt(row));
        }
        return positions;
    }

    // Stays null until a test makes the field; Box reads it at each call.
    CFieldDef* m_pictureField = nullptr;
    XPtr<CDirTestApp> m_app;
    XPtr<CDirChart> m_chart;
    XPtr<CDirSubChart> m_subChart;
    CDirWideImage m_image;
    XPtr<CFakePicture> m_picture;
    std::unique_ptr<CXFindByPhoto> m_panel;
    std::vector<XPtr<CDirPerson>> m_persons;
    int32_t m_nextId = 100;
};

// Six boxes give two rows: Ann's three boxes shrink to her first, the group and the person without
// a photo drop out, and Bob's box stays.
TEST_F(FindByPhotoTest, EachPersonIsListedOnceWithItsFirstBoxAndGroupsGiveNoPhoto)
{
    m_pictureField = MakeField(kTypeWordPicture);
    CDirPerson* ann = Person();
    CDirPosition* first = Box(ann);
    Box(ann);
    Box(ann);
    CDirPosition* group = Box(Person());
    group->m_linkKind = 6;
    Box(Person(), false);
    CDirPosition* bob = Box(Person());
    ShowWholeChart();
    EXPECT_EQ(Listed(), (std::vector<XChPosition*>{first, bob}));

    // A picture that cannot be shown gives no photo.
    m_image.m_ok = false;
    // Going to the other scope and back makes the panel collect its rows again, now with the image
    // that reports failure.
    m_panel->GetSubChartButton()->click();
    m_panel->GetChartButton()->click();
    EXPECT_TRUE(Listed().empty());
}

// No picture field is made here, so the project has no definition to look for and the box carries
// no picture.
TEST_F(FindByPhotoTest, WithoutAPictureFieldTheListStaysEmpty)
{
    CDirPerson* ann = Person();
    Box(ann);
    ShowWholeChart();
    EXPECT_TRUE(Listed().empty());
}

TEST_F(FindByPhotoTest, AWidePhotoIsShownWholeOnTransparentWhite)
{
    m_pictureField = MakeField(kTypeWordPicture);
    Box(Person());
    ShowWholeChart();
    CFindByPhotoModel* model = m_panel->GetPhotoModel();
    const QModelIndex index = model->index(0, 0);
    const QPixmap pixmap = model->data(index, Qt::DecorationRole).value<QPixmap>();
    ASSERT_EQ(pixmap.size(), QSize(72, 72));
    // Converts to plain ARGB so that alpha and colour can be read from single pixels whatever
    // format the pixmap used.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // A wide picture fitted whole into the 72 by 72 square leaves bands above and below it. Column
    // 36, row 2 lies in the upper band and must be transparent, while the centre at 36, 36 lies in
    // the picture.
    EXPECT_EQ(qAlpha(image.pixel(36, 2)), 0);
    EXPECT_EQ(image.pixelColor(36, 36), QColor(Qt::red));
    // Made once, then kept.
    model->data(index, Qt::DecorationRole);
    // Two reads of the decoration have happened by now, yet the image was asked for a thumbnail
    // once.
    EXPECT_EQ(m_image.m_thumbnails, 1);
}

TEST_F(FindByPhotoTest, AHiddenPanelRebuildsWhenShown)
{
    m_pictureField = MakeField(kTypeWordPicture);
    Box(Person());
    ShowWholeChart();
    ASSERT_EQ(Listed().size(), 1u);
    m_panel->OnShowChanged(false);
    Box(Person());
    // The source is set again after the second box was added. Being hidden, the panel only notes
    // that it is stale, so one row remains until it is shown and rebuilds to two.
    m_panel->SetSource(m_project.Get(), m_subChart.Get(), nullptr);
    EXPECT_TRUE(m_panel->IsStale());
    EXPECT_EQ(Listed().size(), 1u);
    m_panel->OnShowChanged(true);
    EXPECT_FALSE(m_panel->IsStale());
    EXPECT_EQ(Listed().size(), 2u);

    // Closing the project must empty the list at once and disable it, so that no row still points
    // into that project.
    m_panel->OnProjectClosing(m_project.Get());
    EXPECT_TRUE(Listed().empty());
    EXPECT_FALSE(m_panel->GetPhotoList()->isEnabled());
}

TEST_F(FindByPhotoTest, SelectionScopeWithNothingSelectedFallsBackToTheSubChart)
{
    m_panel->OnShowChanged(true);
    // Nothing is selected, so the test enables the button itself; a click on a disabled button has
    // no effect in Qt.
    m_panel->GetSelectionButton()->setEnabled(true);
    m_panel->GetSelectionButton()->click();
    EXPECT_EQ(m_panel->GetScope(), CXFindByPhoto::kScopeSelection);
    // With no active chart there can be no selection, so the panel must leave that scope and check
    // the sub-chart button instead.
    m_panel->OnActiveChartChanged(nullptr);
    EXPECT_TRUE(m_panel->GetSubChartButton()->isChecked());
    EXPECT_FALSE(m_panel->GetSelectionButton()->isEnabled());
    EXPECT_EQ(m_panel->GetScope(), CXFindByPhoto::kScopeSubChart);
}

TEST_F(FindByPhotoTest, AKeyMoveBeforeAnyClickLeavesTheView)
{
    m_pictureField = MakeField(kTypeWordPicture);
    CDirPosition* first = Box(Person());
    CDirPosition* second = Box(Person());
    CPhotoView view;
    view.m_project = m_project.Get();
    m_panel->OnActiveChartChanged(&view);
    ShowWholeChart();
    CMyListCtrl* list = m_panel->GetPhotoList();
    CFindByPhotoModel* model = m_panel->GetPhotoModel();

    // Moves the current row as an arrow key would. Before the first click this must not move the
    // view.
    list->setCurrentIndex(model->index(1, 0));
    EXPECT_TRUE(view.m_wentTo.empty());

    // The click goes to the box of the current row, which is row 1 and so the second box.
    m_panel->OnListClick();
    ASSERT_EQ(view.m_wentTo.size(), 1u);
    EXPECT_EQ(view.m_wentTo.back(), static_cast<XObj*>(second));
    // The change that follows a click is the click's own.
    list->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(view.m_wentTo.size(), 1u);
    // Later key moves go to their box.
    list->setCurrentIndex(model->index(1, 0));
    list->setCurrentIndex(model->index(0, 0));
    // One jump from the click and two from the later moves make three; the move right after the
    // click added none.
    ASSERT_EQ(view.m_wentTo.size(), 3u);
    EXPECT_EQ(view.m_wentTo.back(), static_cast<XObj*>(first));
}

TEST_F(FindByPhotoTest, AClosedViewIsNotGoneTo)
{
    m_pictureField = MakeField(kTypeWordPicture);
    Box(Person());
    int visits = 0;
    auto* view = new CPhotoWindowView;
    view->m_visits = &visits;
    m_panel->OnActiveChartChanged(view);
    ShowWholeChart();
    m_panel->GetPhotoList()->setCurrentIndex(m_panel->GetPhotoModel()->index(0, 0));
    m_panel->OnListClick();
    EXPECT_EQ(visits, 1);
    // The panel is not told about the deletion. The next click must notice that the view is gone,
    // which leaves the count at 1.
    delete view;
    m_panel->OnListClick();
    EXPECT_EQ(visits, 1);
}

TEST_F(FindByPhotoTest, CloseShowsOnlyWhileFloatingAndTheSizesAreFixed)
{
    QMainWindow frame;
    auto* bar = new nmQVUI::CPaletteHolderBar(1, &frame);
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    // The dock takes ownership of its widget, so the fixture has to give the panel up or it would
    // be deleted twice. The frame deletes the dock and the panel with it when the test ends.
    bar->setWidget(m_panel.release());
    auto* panel = static_cast<CXFindByPhoto*>(bar->widget());
    frame.show();
    panel->UpdateCloseButton();
    // isHidden reads the button's own hidden state, so the result does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(panel->GetCloseButton()->isHidden());
    bar->setFloating(true);
    panel->UpdateCloseButton();
    EXPECT_FALSE(panel->GetCloseButton()->isHidden());

    EXPECT_EQ(panel->GetMinSize().width(), 450);
    EXPECT_EQ(panel->GetDefaultSize(), panel->GetMinSize());
    EXPECT_EQ(panel->GetHelpContextId(), CXFindByPhoto::kHelpDefault);
    EXPECT_EQ(panel->GetPaletteId(), CQVPalette::kFindByPhoto);
}

}  // namespace
}  // namespace qvtest
