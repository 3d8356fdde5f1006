/*
 * Checks how a composite profile, a profile made of other profiles, is laid out as a grid of child
 * views. Entries of m_main get a grid view each, while the entries of m_tabs share one tab view. A
 * test fills these lists, sets options or weights on the style, and then calls SetProfile, which
 * turns the lists into cells, so later changes need another call. The width arithmetic, the cell
 * grid and the tab view are also tested on their own, without the composite view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <climits>
#include <memory>
#include <vector>

#include "WidgetTestApp.h"
#include "core/ProjectFixture.h"
#include "entities/CFieldVal.h"
#include "panels/info/CCellGrid.h"
#include "panels/info/CCompositeProfileCtl.h"
#include "panels/info/CProfileTabCtl.h"
#include "panels/info/CStandardProfileControl.h"
#include "panels/info/IProfileViewHost.h"
#include "panels/info/ProfileViewFakes.h"

using namespace ywx;
using ywx::ProfilePanel::CCompositeProfileCtl;
using ywx::ProfilePanel::CStandardProfileControl;

namespace {

constexpr int32_t kCpNameField = 7101;

// The Profile panel as far as its views ask for it: which child view took the last click.
class CCpPanel final : public QWidget, public IProfileViewHost {
public:
    IProfileControl* GetActiveChildView() override { return m_active; }
    void SetActiveChildView(IProfileControl* view) override { m_active = view; }
    IProfileControl* m_active = nullptr;
};

// A cell of a fixed preferred size.
class CCpCell final : public ICellControl {
public:
    CCpCell(int width, int height) : m_width(width), m_height(height) {}
    void Draw(QPainter&, const QRect&) override {}
    int GetPreferredHeight() override { return m_height; }
    int GetPreferredWidth() override { return m_width; }
    IProfileControl* GetProfileControl() override { return nullptr; }
    void SetBoxStyle(const CBoxStyle*) override {}
    const CBoxStyle* GetBoxStyle() override { return nullptr; }
    void SetTextStyle(const CTextStyle*) override {}
    const CTextStyle* GetTextStyle() override { return nullptr; }
    int m_width;
    int m_height;
};

class CompositeProfileTest : public qvtest::CProjectTest {
protected:
    CompositeProfileTest()
    {
        qvtest::EnsureWidgetTestApp();
        m_project = MakeProject();
        m_context = XPtr<qvtest::CPvProject>(new qvtest::CPvProject);
        m_context->m_defs[kCpNameField] =
            XPtr<qvtest::CPvFieldDef>(new qvtest::CPvFieldDef(kCpNameField, kBaseTypeText));
        m_panel = std::make_unique<CCpPanel>();
        m_panel->resize(440, 500);
        // The panel is the view's parent and deletes it, which is why m_view stays a plain pointer
        // that the destructor does not touch.
        m_view = new CCompositeProfileCtl(m_panel.get());
        m_view->resize(440, 500);
        m_panel->show();
        QApplication::processEvents();
        m_composite = MakeProfile(QStringLiteral("Composite"), 0);
        m_composite->m_style.mask = CProfileStyle::kMaskProfileKind;
        m_composite->m_style.profileKind = CProfileStyle::kProfileComposite;
    }
    ~CompositeProfileTest() override
    {
        // Destroys the view with its panel first, while the profile and context it was given still
        // exist. The project goes last because the profiles were built on it.
        m_panel.reset();
        m_composite.ResetObjectPtr();
        m_context.ResetObjectPtr();
        m_project.ResetObjectPtr();
    }

    // A grid profile with the given number of lines.
    XPtr<qvtest::CPvProfile> MakeProfile(const QString& name, int lines)
    {
        XPtr<qvtest::CPvProfile> profile(new qvtest::CPvProfile(m_project.Get(), ++m_nextId, 9400));
        profile->m_name = name;
        for (int i = 0; i < lines; ++i) {
            XPtr<qvtest::CPvLine> line(new qvtest::CPvLine(m_project.Get(), kCpNameField, 9401));
            line->m_name = QStringLiteral("Line %1").arg(i);
            profile->m_lines.push_back(line);
        }
        return profile;
    }
    // Appends to both lists, so a second call adds to what the first left, with names starting
    // again at 0. Main profiles have two lines each; tab i has 1 + i lines, so three tabs have 1,
    // 2 and 3 lines and their pages differ in length.
    void AddSubProfiles(int main, int tabs)
    {
        for (int i = 0; i < main; ++i) {
            m_composite->m_main.push_back(MakeProfile(QStringLiteral("Main %1").arg(i), 2));
        }
        for (int i = 0; i < tabs; ++i) {
            m_composite->m_tabs.push_back(MakeProfile(QStringLiteral("Tab %1").arg(i), 1 + i));
        }
    }
    // Stores the weights as the style's layout data, four bytes each with the lowest byte first: 2
    // becomes 02 00 00 00, and {1, 1, 2} makes 12 bytes. The relative-widths option and both mask
    // bits are set along with them; the data without the option leaves the columns equal, as the
    // side-by-side test shows.
    void SetWeights(const std::vector<int32_t>& weights)
    {
        CProfileStyle& style = m_composite->m_style;
        style.mask |= CProfileStyle::kMaskOption10 | CProfileStyle::kMaskLayoutData;
        style.profileOptions |= CProfileStyle::kOptionRelativeWidths;
        QByteArray bytes;
        for (const int32_t weight : weights) {
            const auto word = static_cast<uint32_t>(weight);
            for (int shift = 0; shift < 32; shift += 8) {
                bytes.append(static_cast<char>((word >> shift) & 0xFF));
            }
        }
        style.layoutData = XVariant::InitBytes(static_cast<int32_t>(bytes.size()), bytes.data());
    }
    // Answers -1 where the grid has no cell, so a missing cell fails a comparison instead of
    // crashing the test. A cell that is there must have a profile control.
    int Kind(int row, int column) const
    {
        ICellControl* cell = m_view->GetCell(row, column);
        return cell ? cell->GetProfileControl()->GetKind() : -1;
    }

    XPtr<CProject> m_project;
    XPtr<qvtest::CPvProject> m_context;
    XPtr<qvtest::CPvProfile> m_composite;
    std::unique_ptr<CCpPanel> m_panel;
    CCompositeProfileCtl* m_view = nullptr;
    int32_t m_nextId = 7600;
};

TEST(CompositeWeights, WidthsFollowWeightsInSixtyFourBits)
{
    struct SCase {
        std::vector<int32_t> weights;
        int columns;
        std::vector<int> widths;
    };
    // Each share is 400 * weight / sum, rounded down: {1, 1, 2} sums to 4 and gives 100, 100, 200.
    // The sum covers surplus weights too, so {1, 1, 2, 4} divides by 8 and leaves 200 pixels
    // unused. A column without a weight gets 0, as does every column when the list is empty, but
    // weights that are all 0 mean equal shares, 400 / 3 = 133.
    const SCase cases[] = {
        {{1, 1, 2}, 3, {100, 100, 200}},
        {{0, 0, 0}, 3, {133, 133, 133}},
        {{1, 1}, 3, {200, 200, 0}},
        {{}, 2, {0, 0}},
        // Weights from a damaged file: no overflow, a negative weight counts as 0.
        {{INT_MAX, INT_MAX}, 2, {200, 200}},
        {{-5, 1, 1}, 3, {0, 200, 200}},
        {{1, 1, 2, 4}, 3, {50, 50, 100}},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(CCompositeProfileCtl::WeightedWidths(c.weights, c.columns, 400), c.widths);
    }
}

TEST(CompositeCellGrid, RectanglesAndTotalsKeepTheMargins)
{
    CCellGrid grid;
    grid.SetMargin(3);
    grid.SetSize(2, 2);
    EXPECT_TRUE(grid.IsConsistent());
    grid.SetCell(0, 0, std::make_unique<CCpCell>(100, 40));
    grid.SetCell(0, 1, std::make_unique<CCpCell>(50, 60));
    grid.SetCell(1, 0, std::make_unique<CCpCell>(80, 20));
    // Takes the sizes from the cells: a column is as wide as its widest cell, max(100, 80) = 100,
    // and a row as high as its highest, max(40, 60) = 60. Position (1, 1) stays empty and adds
    // nothing, so column 1 is 50 wide and row 1 is 20 high.
    grid.RefreshSizes();
    EXPECT_EQ(grid.GetColumnWidth(0), 100);
    EXPECT_EQ(grid.GetRowHeight(0), 60);
    EXPECT_EQ(grid.GetRowHeight(1), 20);
    // left = SumWidths(0, c) + m(2c + 1), top likewise.
    EXPECT_EQ(grid.GetCellRect(0, 1), QRect(100 + 3 * 3, 3, 50, 60));
    EXPECT_EQ(grid.GetCellRect(1, 0), QRect(3, 60 + 3 * 3, 100, 20));
    EXPECT_EQ(grid.GetTotalWidth(), 150 + 2 * 3 * 2);
    EXPECT_EQ(grid.GetTotalHeight(), 80 + 2 * 3 * 2);
    // A span of two covers both columns and the two margins that meet between them: 100 + 50 + 6 =
    // 156.
    grid.SetSpan(1, 0, 2);
    EXPECT_EQ(grid.GetCellRect(1, 0).width(), 150 + 2 * 3);
    // Outside the grid.
    EXPECT_EQ(grid.GetCell(5, 0), nullptr);
    EXPECT_EQ(grid.GetSpan(-1, 0), 1);
    // A range that runs past the last column gives 0, not the 150 of the columns that do exist.
    EXPECT_EQ(grid.SumWidths(0, 3), 0);
    EXPECT_EQ(grid.GetColumnWidth(4), 0);
    grid.SetMargin(-1);
    EXPECT_EQ(grid.GetMargin(), 3);
    grid.SetSize(1, 0);
    EXPECT_EQ(grid.GetRowHeight(0), 0);
    EXPECT_EQ(grid.GetTotalHeight(), 0);
}

// Weights divide the whole viewport width with no margin taken off, whereas equal columns share
// what is left after the margins. At a client width of 400, the weights 1, 1, 2 would give 100,
// 100 and 200 before margins.
TEST_F(CompositeProfileTest, SideBySideWeightedColumnsOverTheClient)
{
    AddSubProfiles(3, 0);
    SetWeights({1, 1, 2});
    m_view->SetProfile(m_composite.Get());
    EXPECT_EQ(m_view->GetKind(), IProfileControl::kViewComposite);
    ASSERT_EQ(m_view->GetColumnCount(), 3);
    ASSERT_EQ(m_view->GetRowCount(), 1);
    const int client = m_view->viewport()->width();
    EXPECT_EQ(m_view->Cells().GetColumnWidth(0), client / 4);
    EXPECT_EQ(m_view->Cells().GetColumnWidth(2), 2 * client / 4);
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(Kind(0, column), IProfileControl::kViewGrid);
        EXPECT_EQ(m_view->GetCell(0, column)->GetProfileControl()->GetProfile(),
                  m_composite->m_main[static_cast<size_t>(column)].Get());
    }
    EXPECT_EQ(m_view->GetPreferredSize(), QSize(m_view->GetTotalWidth(), m_view->GetTotalHeight()));

    // An unweighted profile first puts every column back to the equal width.
    m_composite->m_style.profileOptions = 0;
    // The weights and mask bits are still in the style; clearing the option alone has to bring the
    // equal widths back.
    m_view->SetProfile(m_composite.Get());
    const int equal = (client - 2 * CCompositeProfileCtl::kCellMargin * 3) / 3;
    ASSERT_GT(equal, 0);
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(m_view->Cells().GetColumnWidth(column), equal);
    }
}

// Three main profiles take a row each and both tabs share a fourth, so five sub-profiles make four
// rows.
TEST_F(CompositeProfileTest, StackedLayoutPutsTheTabsLast)
{
    AddSubProfiles(3, 2);
    m_composite->m_style.mask |= CProfileStyle::kMaskOption8;
    m_composite->m_style.profileOptions |= CProfileStyle::kOptionSingleColumn;
    m_view->SetProfile(m_composite.Get());
    ASSERT_EQ(m_view->GetColumnCount(), 1);
    ASSERT_EQ(m_view->GetRowCount(), 4);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Kind(row, 0), IProfileControl::kViewGrid);
    }
    EXPECT_EQ(Kind(3, 0), IProfileControl::kViewTabs);
    auto* tabs = dynamic_cast<CProfileTabCtl*>(m_view->GetCell(3, 0));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->PageCount(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Tab 1"));
}

// Walks one view through three states in turn: tabs alone, one main profile alone, then nothing.
// The order matters because cell (0, 0) first holds a tab view, which the second step must
// replace.
TEST_F(CompositeProfileTest, TabListAloneAndEmptyProfiles)
{
    AddSubProfiles(0, 1);
    m_view->SetProfile(m_composite.Get());
    EXPECT_EQ(m_view->GetColumnCount(), 1);
    EXPECT_EQ(m_view->GetRowCount(), 1);
    EXPECT_EQ(Kind(0, 0), IProfileControl::kViewTabs);
    // The one column takes the client width less its margins.
    EXPECT_EQ(m_view->Cells().GetColumnWidth(0),
              m_view->viewport()->width() - 2 * CCompositeProfileCtl::kCellMargin);
    EXPECT_EQ(m_view->Cells().GetSpan(0, 0), 1);

    // A later profile that needs a grid there replaces the tab view.
    AddSubProfiles(1, 0);
    m_composite->m_tabs.clear();
    m_view->SetProfile(m_composite.Get());
    EXPECT_EQ(Kind(0, 0), IProfileControl::kViewGrid);

    m_composite->m_main.clear();
    m_view->SetProfile(m_composite.Get());
    EXPECT_EQ(m_view->GetColumnCount(), 1);
    EXPECT_EQ(m_view->GetRowCount(), 0);
    EXPECT_EQ(m_view->GetTotalHeight(), 0);
}

// Comparing the address shows that clearing the profile reuses the cell; a rebuilt cell would also
// leave first dangling in the last check.
TEST_F(CompositeProfileTest, NullProfileKeepsTheCellsButEmptiesThem)
{
    AddSubProfiles(2, 0);
    m_view->SetProfile(m_composite.Get());
    ICellControl* first = m_view->GetCell(0, 0);
    m_view->SetProfile(nullptr);
    EXPECT_EQ(m_view->GetCell(0, 0), first);
    EXPECT_EQ(first->GetProfileControl()->GetProfile(), nullptr);
}

TEST_F(CompositeProfileTest, ItemContextAndApplicationReachEveryCell)
{
    // Makes two grids and one tab view. The context and the item are set after SetProfile, so they
    // have to reach cells that already exist.
    AddSubProfiles(2, 1);
    m_view->SetProfile(m_composite.Get());
    XPtr<qvtest::CPvPosition> position(new qvtest::CPvPosition);
    m_view->SetContext(m_context.Get());
    m_view->SetItem(position.Get());
    int cells = 0;
    m_view->Cells().ForEachView([&](int, int, ICellControl& cell) {
        ++cells;
        EXPECT_EQ(cell.GetProfileControl()->GetItem(), position.Get());
        EXPECT_EQ(cell.GetProfileControl()->GetContext(), m_context.Get());
        EXPECT_EQ(cell.GetBoxStyle(), &m_view->BoxStyle());
    });
    EXPECT_EQ(cells, 3);
    m_view->SetProfile(nullptr);
}

TEST_F(CompositeProfileTest, ActionsGoToTheActiveChildOnly)
{
    AddSubProfiles(2, 0);
    m_view->SetContext(m_context.Get());
    m_view->SetProfile(m_composite.Get());
    // No child is active yet, so every action number from 0 up to print preview is refused, even
    // though the context is set.
    for (int action = 0; action <= IProfileControl::kActionPrintPreview; ++action) {
        EXPECT_FALSE(m_view->CanExecuteAction(action)) << action;
        EXPECT_FALSE(m_view->ExecuteAction(action)) << action;
    }
    // The cells refuse copying, so a child that answers for itself is needed to see the
    // question forwarded.
    class CCpAnswering final : public ProfilePanel::CProfileCtl {
    public:
        CCpAnswering() : CProfileCtl(nullptr) {}
        bool CanExecuteAction(int action) override { return action == kActionCopy; }
    } child;
    // The child is a local, so this pointer must be gone before it is destroyed; the SetProfile
    // call below clears it.
    m_panel->m_active = &child;
    EXPECT_TRUE(m_view->CanExecuteAction(IProfileControl::kActionCopy));
    EXPECT_FALSE(m_view->CanExecuteAction(IProfileControl::kActionPrint));
    // A new profile forgets the active child.
    m_view->SetProfile(m_composite.Get());
    EXPECT_EQ(m_panel->m_active, nullptr);
}

TEST_F(CompositeProfileTest, NothingIsPaintedWhileUpdating)
{
    AddSubProfiles(2, 0);
    m_view->SetProfile(m_composite.Get());
    // Gets pending paint events out of the way, so the count taken below changes through the
    // explicit repaint() calls alone.
    QApplication::processEvents();
    m_view->viewport()->repaint();
    const int painted = m_view->PaintedCount();
    EXPECT_GT(painted, 0);
    m_view->SetUpdating(true);
    m_view->viewport()->repaint();
    EXPECT_EQ(m_view->PaintedCount(), painted);
    // Ending the batch does not repaint by itself.
    m_view->SetUpdating(false);
    EXPECT_EQ(m_view->PaintedCount(), painted);
    m_view->viewport()->repaint();
    EXPECT_GT(m_view->PaintedCount(), painted);
    // The cells' windows sit where the grid puts them.
    auto* grid = dynamic_cast<CStandardProfileControl*>(m_view->GetCell(0, 1));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(m_view->Cells().GetCellRect(0, 1).contains(grid->geometry().center()));
}

TEST_F(CompositeProfileTest, TabViewSizesAndKeepsItsPage)
{
    AddSubProfiles(0, 3);
    CProfileTabCtl tabs(nullptr);
    EXPECT_EQ(tabs.GetKind(), IProfileControl::kViewTabs);
    EXPECT_EQ(tabs.GetPreferredSize(), QSize(-1, -1));
    EXPECT_FALSE(tabs.CanExecuteAction(IProfileControl::kActionCopy));
    tabs.SetContext(m_context.Get());
    tabs.SetProfile(m_composite.Get());
    ASSERT_EQ(tabs.PageCount(), 3);
    // The preferred height comes from the tallest page, not from the current one, plus the row of
    // tabs.
    int tallest = 0;
    for (int page = 0; page < 3; ++page) {
        tallest = std::max(tallest, tabs.Page(page)->GetContentHeight());
    }
    EXPECT_EQ(tabs.GetPreferredHeight(), tallest + CProfileTabCtl::kTabRowHeightOnProfile);
    // SetItem only ever raises the height.
    tabs.SetItem(nullptr);
    EXPECT_EQ(tabs.GetPreferredHeight(), tallest + CProfileTabCtl::kTabRowHeightOnProfile);

    // The same three pages keep index 2. After one is removed index 2 no longer exists, and the
    // view goes back to page 0 rather than to the last page, 1.
    tabs.setCurrentIndex(2);
    tabs.SetProfile(m_composite.Get());
    EXPECT_EQ(tabs.currentIndex(), 2);
    m_composite->m_tabs.pop_back();
    tabs.SetProfile(m_composite.Get());
    EXPECT_EQ(tabs.PageCount(), 2);
    EXPECT_EQ(tabs.currentIndex(), 0);
    tabs.SetProfile(nullptr);
    EXPECT_EQ(tabs.PageCount(), 2);
    EXPECT_EQ(tabs.Page(0)->GetProfile(), nullptr);
}

}  // namespace
