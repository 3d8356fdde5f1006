/*
 * Tests the find holder and what hangs on it: settings that follow each other between charts, the
 * field list of a combo box, the advanced search, and the find window driven by clicks and keys.
 * The fixture loads two charts with overlapping field names and searches the first through a fake
 * view, which must be registered before the holder can find a state for its sub-chart. From there
 * OnSelection picks the current state, property changes and Execute calls run the search, and the
 * view records the outcome. Holder and application are made on first use, so tests that need
 * neither never create them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "FindChartDocs.h"
#include "FindFakes.h"
#include "WidgetTestApp.h"
#include "app/ChartAppImpl.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "find/AdvFindExpression.h"
#include "find/FindAdvancedExpressionDlg.h"
#include "find/FindAdvancedFindDlg.h"
#include "find/FindBaseDlg.h"
#include "find/FindHolder.h"
#include "find/FindInfo.h"
#include "find/FindPageDlg.h"
#include "find/FindProcessors.h"
#include "find/Synchronizers.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "storage/xml/ContentReadFixture.h"
#include "util/ObjectNames.h"

namespace {

using namespace nsFind;

// Tests refer to these by index: 0 Name, 1 Dept, 2 Salary, 3 Photo.
const std::vector<qvtest::SFindDocField> kHolderFieldsA = {
    {"Name", "name"}, {"Dept", "title"}, {"Salary", "amount"}, {"Photo", "photo"}};
// The same names but one in another case, one of another type and one missing.
const std::vector<qvtest::SFindDocField> kHolderFieldsB = {
    {"Name", "name"}, {"dept", "title"}, {"Salary", "text"}};

// Values follow the field order above and stop at Salary, so nobody has a photo. Three people are
// in Sales, two of them named Smith, and everyone but "Cy Smith" earns more than 1000; the
// advanced search results below come from these numbers.
const std::vector<std::vector<const char*>> kHolderPeople = {
    {"Ann Chief", "Board", "5000"},  {"Bo Smith", "Sales", "1200"}, {"Cy Smith", "Sales", "800"},
    {"Di Jones", "Support", "1500"}, {"Ed Brown", "Sales", "2500"},
};

class CHolderRecord final : public ywx::CObj, public ywx::XUpdator {
public:
    uint32_t GetFlags(ywx::XObj*) override { return 0; }
    bool Enumerate(int32_t, int32_t, ywx::XPtr<ywx::XIterator>*) override { return false; }
    ywx::XObj* GetProject() override { return nullptr; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(ywx::TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    ywx::CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(ywx::SUpdateRect& out) override { out = {}; }
    void Reset() override {}
};

// Two charts whose fields share names, the first searched through a fake view.
class FindHolderChartTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override
    {
        // The Find command shows the find window.
        qvtest::EnsureWidgetTestApp();
        // Load fills m_project, so chart B is loaded first and moved aside; a fresh project then
        // takes its place and receives chart A. All later uses of m_project therefore mean A.
        ASSERT_EQ(Load(qvtest::FindChartDocumentOf(kHolderFieldsB, {{"B person", "x", "y"}})), 0);
        m_projectB = m_project;
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        // The new project is attached before it is loaded.
        m_project->Attach();
        ASSERT_EQ(Load(qvtest::FindChartDocumentOf(kHolderFieldsA, kHolderPeople)), 0);
        ASSERT_TRUE(m_project->GetMainSubChart(&m_subChart) && m_subChart);
        m_view.shown = m_subChart.Get();
        ywx::VisitIfMember(
            m_subChart.Get(),
            [](ywx::XChPosition* position, void* context) {
                static_cast<std::vector<ywx::XChPosition*>*>(context)->push_back(position);
            },
            &m_view.positions);
        // These lists hold plain pointers that are valid only while the two projects live, so both
        // projects are kept as members.
        m_fieldsA = Fields(m_project.Get());
        m_fieldsB = Fields(m_projectB.Get());
        ASSERT_EQ(m_fieldsA.size(), 4u);
        ASSERT_EQ(m_fieldsB.size(), 3u);
    }
    void TearDown() override
    {
        // The holder goes before chart B is released, so it cannot be left with references into a
        // chart that is gone.
        m_holder.reset();
        m_projectB = {};
    }

    static std::vector<ywx::XChFieldDef*> Fields(ywx::XProject* project)
    {
        std::vector<ywx::XChFieldDef*> out;
        ywx::XPtr<ywx::XIterator> fields;
        project->GetFieldDefs(&fields);
        // A null iterator gives an empty list, which the size checks in SetUp turn into a failure.
        for (ywx::XPtr<ywx::XObj> next; fields && fields->Next(next);) {
            out.push_back(next->AsFieldDef());
        }
        return out;
    }
    std::vector<ywx::XObj*> Boxes(std::initializer_list<size_t> indexes) const
    {
        std::vector<ywx::XObj*> out;
        for (size_t i : indexes) {
            // The bounds-checked access throws on a wrong index instead of passing a stray pointer
            // to the holder. Index 0 is the root, so people start at 1.
            out.push_back(m_view.positions.at(i));
        }
        return out;
    }
    FindHolder& Holder()
    {
        // Made once and reused, so a test may call this repeatedly and still work on one holder.
        // The application comes first because the holder is built on it.
        if (!m_holder) {
            m_app = ywx::XPtr<ywx::CChartAppImpl>(
                new ywx::CChartAppImpl(QLocale::c(), m_appDir.path()));
            m_holder = std::make_unique<FindHolder>(m_app.Get());
        }
        return *m_holder;
    }

    QTemporaryDir m_appDir;
    ywx::XPtr<ywx::CChartAppImpl> m_app;
    ywx::XPtr<ywx::CProject> m_projectB;
    ywx::XPtr<ywx::XChSubChart> m_subChart;
    std::vector<ywx::XChFieldDef*> m_fieldsA;
    std::vector<ywx::XChFieldDef*> m_fieldsB;
    qvtest::CFindFakeCallback m_view;
    std::unique_ptr<FindHolder> m_holder;
};

TEST_F(FindHolderChartTest, OtherChartsFollowTheCurrentOneByFieldName)
{
    // Both settings objects share one common object. That is the link between them: whichever is
    // current there leads, and the other follows.
    auto common = std::make_shared<CommonSettings>();
    auto a = std::make_shared<FindInfoSettings>(common);
    auto b = std::make_shared<FindInfoSettings>(common);
    a->FieldDefs.Set(std::make_shared<CProviderFieldDefs>(m_project.Get()));
    b->FieldDefs.Set(std::make_shared<CProviderFieldDefs>(m_projectB.Get()));
    common->CurrentSettings.Set(a);

    struct SCase {
        size_t fieldA;
        ywx::XChFieldDef* expectedB;
    };
    // Salary comes last for a reason: the condition step after the loop needs row 2 of both charts
    // to stand on their Salary fields. The cases before it also show that a field without a
    // partner clears B's choice to null and does not leave the previous one.
    const SCase cases[] = {
        {0, m_fieldsB[0]},  // Name: the same name
        {1, nullptr},       // Dept: "dept" differs in case
        {3, nullptr},       // Photo: B has none
        {2, m_fieldsB[2]},  // Salary
    };
    for (const SCase& c : cases) {
        a->GetRow(2)->Field.Set(m_fieldsA[c.fieldA]);
        EXPECT_EQ(b->GetRow(2)->Field.Get(), c.expectedB) << c.fieldA;
    }
    // A's Salary offers "greater than", B's (a text) does not: B takes its first condition.
    a->GetRow(2)->Condition.Set(kConditionGreater);
    // The leading chart must keep its own condition even though the follower could not take it.
    EXPECT_EQ(a->GetRow(2)->Condition.Get(), kConditionGreater);
    EXPECT_EQ(b->GetRow(2)->Condition.Get(), kConditionContains);
    a->GetRow(1)->Operation.Set(kOperationAnd);
    EXPECT_EQ(b->GetRow(1)->Operation.Get(), kOperationAnd);
    a->GetRow(3)->Contents.Set(QStringLiteral("z"));
    EXPECT_EQ(b->GetRow(3)->Contents.Get(), QStringLiteral("z"));

    // The text to find reaches every chart's first row, the current one's too.
    common->FindWhat.Set(QStringLiteral("Smith"));
    EXPECT_EQ(a->GetRow(0)->Contents.Get(), QStringLiteral("Smith"));
    EXPECT_EQ(b->GetRow(0)->Contents.Get(), QStringLiteral("Smith"));

    // Once B is current, A follows B and B no longer follows A.
    common->CurrentSettings.Set(b);
    a->GetRow(3)->Contents.Set(QStringLiteral("from a"));
    // B still has the "z" it took while it was following, so A's new text did not get through.
    EXPECT_EQ(b->GetRow(3)->Contents.Get(), QStringLiteral("z"));
    b->GetRow(3)->Contents.Set(QStringLiteral("from b"));
    EXPECT_EQ(a->GetRow(3)->Contents.Get(), QStringLiteral("from b"));
    // The common object would otherwise go on holding B's settings at the end of the test.
    common->CurrentSettings.Set(nullptr);
}

TEST_F(FindHolderChartTest, AFieldListFillsAComboBox)
{
    // Needed only if no application object exists yet. QApplication keeps using argc and argv
    // after construction, so they are static, and the object itself is deliberately never deleted.
    if (QApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "qv-find-tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    // A provider without a project has no fields, so the combo starts with its "Any Field" entry
    // alone, and that entry stands for a null field.
    nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>> provider{
        std::make_shared<CProviderFieldDefs>(nullptr)};
    QComboBox combo;
    struct CNoDept final : Utils::FieldDefProviderHandler::IFieldsFilter {
        // The filter works by name and drops Dept, a field in the middle, so that a gap in the
        // chart's list has to be closed in the combo.
        bool Accept(ywx::XChFieldDef* field) override
        {
            return ywx::GetInterfaceObjectName(field) != QStringLiteral("Dept");
        }
    };
    Utils::FieldDefProviderHandler handler(&provider, &combo, std::make_shared<CNoDept>());
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Any Field"));
    EXPECT_EQ(Utils::FieldDefProviderHandler::FieldOfItem(combo, 0), nullptr);

    provider.Set(std::make_shared<CProviderFieldDefs>(m_project.Get()));
    // Four entries are "Any Field" plus Name, Salary and Photo. The provider was replaced through
    // the property, so this also shows that the handler refills the combo.
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Name"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Salary"));
    // Item 2 matches field index 2 by chance: "Any Field" pushes the items down by one and the
    // missing Dept pulls them up again.
    EXPECT_EQ(Utils::FieldDefProviderHandler::FieldOfItem(combo, 2), m_fieldsA[2]);
}

TEST_F(FindHolderChartTest, AdvancedFindTestsTheCriteriaOrRunsThePlainSearch)
{
    qvtest::CFindFakeContainer container;
    CFProcAdvFind advanced(&container);
    FindInfo info(&m_view, container.common, container.replace);
    // The processor reads its rows from the current settings, so the find state's own settings are
    // made current; the criteria set below then apply to the state that is executed.
    container.common->CurrentSettings.Set(info.GetSettings());
    container.common->SearchType.Set(kSearchSelectAll);
    FindInfoSettings& settings = *info.GetSettings();
    settings.FieldDefs.Set(std::make_shared<CProviderFieldDefs>(m_project.Get()));

    // One "contains" row is the plain text search, over its field or all fields.
    container.common->FindWhat.Set(QStringLiteral("Smith"));
    // The text to find is copied into the first row, and with no field chosen there the search
    // covers all fields.
    EXPECT_EQ(advanced.GetSearchKind(), kSearchKindAllFields);
    EXPECT_EQ(advanced.GetFindWhat(), QStringLiteral("Smith"));
    advanced.AttachFindState(&info, false);
    EXPECT_TRUE(info.Execute(0));
    // The two matches are "Bo Smith" and "Cy Smith".
    EXPECT_EQ(m_view.selected.size(), 2u);
    settings.GetRow(0)->Field.Set(m_fieldsA[1]);
    EXPECT_EQ(advanced.GetSearchKind(), kSearchKindOneField);
    EXPECT_EQ(advanced.GetSearchField(), m_fieldsA[1]);

    // Dept contains "Sales" and Salary greater than 1000.
    settings.GetRow(0)->Contents.Set(QStringLiteral("Sales"));
    settings.GetRow(1)->Operation.Set(kOperationAnd);
    settings.GetRow(1)->Field.Set(m_fieldsA[2]);
    settings.GetRow(1)->Condition.Set(kConditionGreater);
    settings.GetRow(1)->Contents.Set(QStringLiteral("1000"));
    // A second row can no longer be expressed as a plain text search, so the kind changes and no
    // single search field is reported.
    EXPECT_EQ(advanced.GetSearchKind(), kSearchKindCriteria);
    EXPECT_EQ(advanced.GetSearchField(), nullptr);
    // The count is taken first because the attach below passes false for force: a build after it
    // must come from the changed criteria alone.
    const int builds = info.GetBuildCount();
    advanced.AttachFindState(&info, false);
    EXPECT_EQ(info.GetBuildCount(), builds + 1);
    EXPECT_TRUE(info.Execute(0));
    // Boxes 2 and 5 are Bo with 1200 and Ed with 2500. Cy is in Sales too, but 800 is not above
    // 1000.
    std::vector<ywx::XChPosition*> expected = {m_view.positions.at(2), m_view.positions.at(5)};
    EXPECT_EQ(m_view.selected, expected);

    // "or" widens it.
    settings.GetRow(1)->Operation.Set(kOperationOr);
    advanced.AttachFindState(&info, false);
    info.Execute(0);
    // Sales brings Bo, Cy and Ed, and the salary test adds Ann with 5000 and Di with 1500, so all
    // five people match.
    EXPECT_EQ(m_view.selected.size(), 5u);
    container.common->CurrentSettings.Set(nullptr);
}

TEST_F(FindHolderChartTest, TheFindCommandShowsTheFindPages)
{
    FindHolder& holder = Holder();
    struct SCase {
        EFindMode before;
        EFindMode after;
    };
    for (const SCase c : {SCase{kModeNone, kModeFind}, SCase{kModeReplace, kModeFind},
                          SCase{kModeAdvanced, kModeAdvanced}, SCase{kModeFind, kModeFind}}) {
        // The mode is forced before each call to see what the command makes of it: an Advanced
        // page already chosen is kept, while none and Replace both turn into Find.
        holder.GetMode()->Set(c.before);
        holder.ShowFindUI(false);
        EXPECT_EQ(holder.GetMode()->Get(), c.after) << c.before;
        EXPECT_EQ(holder.GetAvailableModes()->Get(), 5);
        EXPECT_EQ(holder.GetCaption()->Get(), QStringLiteral("Find"));
        EXPECT_TRUE(holder.GetShown()->Get());
    }
    holder.ShowFindUI(true);
    // The set of modes on offer grows from 5 to 7 once Replace is allowed, and the caption changes
    // with it, although the window is already open.
    EXPECT_EQ(holder.GetAvailableModes()->Get(), 7);
    EXPECT_EQ(holder.GetCaption()->Get(), QStringLiteral("Find and Replace"));
    // The window shown since the first command keeps its pages.
    QWidget* window = holder.GetDialog()->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(holder.GetDialog()->ParentForMode(kModeFind), window);
    EXPECT_NE(holder.GetDialog()->GetPage(kModeFind), nullptr);
    // The window was built by the first command, without Replace. Allowing it later does not add
    // the page; that takes a new window.
    EXPECT_EQ(holder.GetDialog()->GetPage(kModeReplace), nullptr);
    holder.GetShown()->Set(false);
    // Setting Shown to false destroys the window and does not merely hide it, which is what lets
    // the next command build one with other pages.
    EXPECT_EQ(holder.GetDialog()->GetWindow(), nullptr);
    // Opened again with Replace, the window has the Replace page.
    holder.ShowFindUI(true);
    EXPECT_NE(holder.GetDialog()->GetPage(kModeReplace), nullptr);
    holder.GetShown()->Set(false);
    EXPECT_TRUE(m_app->HasNotifySink(&holder));
}

TEST_F(FindHolderChartTest, FindNextWorksOnTheChartLastReported)
{
    FindHolder& holder = Holder();
    // Before any chart reported its selection there is nothing to search.
    EXPECT_FALSE(holder.Execute(IFindHolder::kExecuteNext));
    // A query is refused as well, since there is no current state to answer it.
    EXPECT_FALSE(holder.Execute(IFindHolder::kExecuteQuery));

    // The returned handle stands for the view's registration. Registering the same view again
    // gives the same handle, and no second find state is made.
    const std::shared_ptr<void> registration = holder.RegisterCallback(&m_view);
    ASSERT_TRUE(registration);
    EXPECT_EQ(holder.RegisterCallback(&m_view), registration);
    EXPECT_EQ(holder.GetFindInfoCount(), 1u);
    // The area is set to "selection" before an empty selection is reported, so the holder has to
    // correct a choice that has become impossible.
    holder.GetReplaceSettings()->SearchArea.Set(kAreaSelection);
    holder.OnSelection(m_subChart.Get(), {});
    ASSERT_TRUE(holder.GetCurrent());
    const std::shared_ptr<FindInfoSettings> settings = holder.GetCurrent()->GetSettings();
    // The current state's settings and the current settings of the common object must be the same
    // object, since processors read one and the dialogs the other.
    EXPECT_EQ(holder.GetCommonSettings()->CurrentSettings.Get(), settings);
    EXPECT_EQ(settings->SubChart.Get(), m_subChart.Get());
    ASSERT_TRUE(settings->FieldDefs.Get());
    // The chart has four fields; the list carries one entry more.
    EXPECT_EQ(settings->FieldDefs.Get()->GetFieldDefs().size(), 5u);
    // Without a selection the Replace page searches the sub-chart shown.
    EXPECT_EQ(holder.GetReplaceSettings()->SearchArea.Get(), kAreaActiveSubChart);

    holder.ShowFindUI(false);
    holder.GetFindWhat()->Set(QStringLiteral("Smith"));
    EXPECT_TRUE(holder.Execute(IFindHolder::kExecuteNext));
    FindInfo& state = *holder.GetCurrent();
    // The first command builds the match list. The query and the second command below reuse it, so
    // the count stays at 1.
    EXPECT_EQ(state.GetBuildCount(), 1);
    EXPECT_EQ(m_view.goneTo.size(), 1u);
    // A query reports whether there is something to find but does not move: only the command after
    // it adds a second visited box.
    EXPECT_TRUE(holder.Execute(IFindHolder::kExecuteQuery));
    EXPECT_TRUE(holder.Execute(IFindHolder::kExecuteNext));
    EXPECT_EQ(state.GetBuildCount(), 1);
    EXPECT_EQ(m_view.goneTo.size(), 2u);

    // A burst of changes marks the list stale once; the next query builds it again.
    CHolderRecord record;
    holder.OnChange(record);
    holder.OnChange(record);
    // Changes only set a mark and do not rebuild, so many changes in a row cost a single build at
    // the next query: the count goes from 1 to 2, not 3.
    EXPECT_TRUE(state.IsStale());
    holder.Execute(IFindHolder::kExecuteQuery);
    EXPECT_EQ(state.GetBuildCount(), 2);
    holder.Execute(IFindHolder::kExecuteNext);
    EXPECT_EQ(state.GetBuildCount(), 2);

    // While a replacement runs, changes keep the list.
    holder.GetReplaceSettings()->ReplaceType.Set(kReplaceTypeReplace);
    // The list was rebuilt just before, so a state that is still not stale shows that this record
    // was ignored. The replacement itself causes such changes, and it is still working through the
    // list.
    holder.OnChange(record);
    EXPECT_FALSE(state.IsStale());
    holder.GetReplaceSettings()->ReplaceType.Set(kReplaceTypeFind);

    // Closing the view releases its state and empties the current settings.
    holder.UnregisterCallback(&m_view);
    // One view was registered, so its removal leaves no state, and every later command fails as it
    // did at the start.
    EXPECT_EQ(holder.GetFindInfoCount(), 0u);
    EXPECT_FALSE(holder.GetCurrent());
    EXPECT_FALSE(holder.GetCommonSettings()->CurrentSettings.Get());
    EXPECT_FALSE(holder.Execute(IFindHolder::kExecuteNext));
}

TEST_F(FindHolderChartTest, OnlyAnotherSetOfBoxesIsASelectionChange)
{
    FindHolder& holder = Holder();
    const std::shared_ptr<void> registration = holder.RegisterCallback(&m_view);
    holder.OnSelection(m_subChart.Get(), Boxes({1, 2}));
    const std::shared_ptr<FindInfoSettings> settings = holder.GetCurrent()->GetSettings();
    EXPECT_TRUE(settings->SelectionChanged.Get());
    EXPECT_EQ(settings->SelectionState.Get(), kSomethingSelected);
    // The flag is cleared by hand so that the next report has to raise it again; the holder does
    // not lower it here.
    settings->SelectionChanged.Set(false);

    // The same two boxes in reverse order are the same selection, so the comparison must not
    // depend on order. Swapping box 1 for box 3 below is a real change.
    holder.OnSelection(m_subChart.Get(), Boxes({2, 1}));
    EXPECT_FALSE(settings->SelectionChanged.Get());
    holder.OnSelection(m_subChart.Get(), Boxes({2, 3}));
    EXPECT_TRUE(settings->SelectionChanged.Get());
    settings->SelectionChanged.Set(false);

    // A project opening forgets the last selection.
    holder.OnProjectOpened(nullptr);
    // The same boxes as in the last report would normally be no change. They count as one here
    // because there is no longer anything to compare them with.
    holder.OnSelection(m_subChart.Get(), Boxes({2, 3}));
    EXPECT_TRUE(settings->SelectionChanged.Get());

    // A sub-chart no view shows has no find state.
    holder.OnSelection(nullptr, {});
    // No view shows a null sub-chart, so the current state is dropped instead of being left on the
    // previous chart.
    EXPECT_FALSE(holder.GetCurrent());
    EXPECT_FALSE(holder.GetCommonSettings()->CurrentSettings.Get());
    holder.UnregisterCallback(&m_view);
}

TEST_F(FindHolderChartTest, MessagesGoThroughTheHolder)
{
    FindHolder& holder = Holder();
    std::vector<QString> shown;
    // The runner is set on the class, not on one holder, and it captures a local list by
    // reference. It must be removed before the test ends.
    FindHolder::SetMessageRunner([&shown](const QString& text, const QString& caption, int) {
        shown.push_back(caption + QStringLiteral(": ") + text);
        return IFindHolderLink::kIdYes;
    });
    // A null caption is passed on as an empty one, hence the entry ": t" in the list below.
    EXPECT_EQ(holder.ShowMessage(QStringLiteral("t"), nullptr, IFindHolderLink::kMbYesNo),
              IFindHolderLink::kIdYes);
    const QString caption = QStringLiteral("Find");
    EXPECT_EQ(holder.ShowMessage(QStringLiteral("u"), &caption, IFindHolderLink::kMbOk),
              IFindHolderLink::kIdYes);
    FindHolder::SetMessageRunner(nullptr);
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral(": t"), QStringLiteral("Find: u")}));
}

TEST_F(FindHolderChartTest, TheApplicationMakesOneHolderAndDeletesIt)
{
    ywx::XPtr<ywx::CChartAppImpl> app(new ywx::CChartAppImpl(QLocale::c(), m_appDir.path()));
    // Asking whether a holder exists must not create one; the first GetFindHolder call does that,
    // and later calls return the same object.
    EXPECT_FALSE(app->HasFindHolder());
    FindHolder* holder = app->GetFindHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(app->GetFindHolder(), holder);
    EXPECT_TRUE(app->HasFindHolder());
    // The new holder is also registered for the application's notifications. The pointer is plain
    // and stays the application's, so the test does not delete it.
    EXPECT_TRUE(app->HasNotifySink(holder));
}

}  // namespace

namespace {

// Chooses the item of the text as the keyboard does.
void ChooseHolderItem(QComboBox* combo, const QString& text)
{
    // A failed ASSERT leaves this helper only; the calling test carries on and fails at its next
    // check.
    ASSERT_NE(combo, nullptr);
    const int wanted = combo->findText(text);
    ASSERT_GE(wanted, 0) << text.toStdString();
    // One key press per row, as a user would do, so the items in between are selected for a moment
    // and their bindings run too. The loop relies on each press moving the index.
    while (combo->currentIndex() < wanted) {
        QTest::keyClick(combo, Qt::Key_Down);
    }
    while (combo->currentIndex() > wanted) {
        QTest::keyClick(combo, Qt::Key_Up);
    }
}

template <class W = QWidget>
W* HolderControl(QWidget* page, int id)
{
    // A missing page gives null instead of a crash, and the click helper then reports it.
    return page != nullptr ? page->findChild<W*>(FindControlName(id)) : nullptr;
}

void ClickHolderControl(QWidget* control)
{
    ASSERT_NE(control, nullptr);
    // Near the left edge: a check box or radio button takes clicks on its box and text only.
    const QPoint at(std::min(8, control->width() / 2), control->height() / 2);
    // The point lies 8 pixels in, or at the middle for narrow controls: a width of 100 gives x =
    // 8, a width of 10 gives x = 5.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(FindHolderChartTest, TheFindWindowSearchesTheChartShown)
{
    FindHolder& holder = Holder();
    QStringList messages;
    // Messages are collected and answered with OK, so no message box can block the test, and the
    // final check can show that none appeared.
    FindHolder::SetMessageRunner([&messages](const QString& text, const QString&, int) {
        messages << text;
        return int(IFindHolderLink::kIdOk);
    });
    const std::shared_ptr<void> registration = holder.RegisterCallback(&m_view);
    // The chart has to be reported before the window opens, so that the dialogs have settings and
    // a field list to work with.
    holder.OnSelection(m_subChart.Get(), {});
    holder.ShowFindUI(false);
    ASSERT_NE(holder.GetDialog()->GetWindow(), nullptr);
    QWidget* find = holder.GetDialog()->GetPage(kModeFind);
    ASSERT_NE(find, nullptr);

    // All matching boxes at once, and the window stays open.
    QTest::keyClicks(HolderControl(find, 12928), QStringLiteral("Smith"));
    // Control 12944 chooses finding all at once, 12942 below goes back to one at a time, and
    // control 1 starts the search.
    ClickHolderControl(HolderControl(find, 12944));
    ClickHolderControl(HolderControl(find, 1));
    ASSERT_EQ(m_view.selected.size(), 2u);
    const std::vector<ywx::XChPosition*> smiths = m_view.selected;
    EXPECT_TRUE(holder.GetShown()->Get());

    // One at a time.
    ClickHolderControl(HolderControl(find, 12942));
    ClickHolderControl(HolderControl(find, 1));
    ClickHolderControl(HolderControl(find, 1));
    // Two clicks visit the two boxes in the same order in which the search for all had listed
    // them.
    EXPECT_EQ(m_view.goneTo, smiths);

    // Advanced Find: the department, then the name too.
    ClickHolderControl(HolderControl(find, 12944));
    ClickHolderControl(HolderControl(find, 12935));
    // The click on 12935 has just switched the window to the advanced page, so the page exists
    // now; the cast relies on that mode having this dialog type.
    auto* advanced = static_cast<CFindAdvancedFindDlg*>(holder.GetDialog()->GetPage(kModeAdvanced));
    ASSERT_TRUE(advanced->isVisible());
    QWidget* row0 = advanced->GetRow(0);
    QWidget* row1 = advanced->GetRow(1);
    ChooseHolderItem(HolderControl<QComboBox>(row0, 12960), QStringLiteral("Dept"));
    auto* contents0 = HolderControl<QLineEdit>(row0, 12957);
    // The first row already holds "Smith" from the Find page, because the text to find is shared
    // with it. Without clearing, the typed text would be added to it.
    contents0->clear();
    QTest::keyClicks(contents0, QStringLiteral("Sales"));
    ClickHolderControl(HolderControl(advanced, 13150));
    // Bo, Cy and Ed are in Sales.
    EXPECT_EQ(m_view.selected.size(), 3u);
    // The operation is chosen first, then the field and the text of the second row. That row has
    // no text yet, so it needs no clearing.
    ChooseHolderItem(HolderControl<QComboBox>(row1, 12933), QStringLiteral("and"));
    ChooseHolderItem(HolderControl<QComboBox>(row1, 12960), QStringLiteral("Name"));
    QTest::keyClicks(HolderControl(row1, 12957), QStringLiteral("Smith"));
    ClickHolderControl(HolderControl(advanced, 13150));
    // Of the three Sales people only Bo and Cy are named Smith, which is the same pair as in the
    // plain search.
    EXPECT_EQ(m_view.selected, smiths);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // Cancel closes the window through Shown.
    ClickHolderControl(HolderControl(advanced, 2));
    EXPECT_FALSE(holder.GetShown()->Get());
    EXPECT_EQ(holder.GetDialog()->GetWindow(), nullptr);
    // The runner refers to the local message list, so it is removed before that list goes out of
    // scope.
    FindHolder::SetMessageRunner(nullptr);
    holder.UnregisterCallback(&m_view);
}

}  // namespace
