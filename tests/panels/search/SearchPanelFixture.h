/*
 * Gives the search tests a small chart held in memory and objects that answer the panel's
 * questions or record what it did. The fixture's constructor builds boxes, persons and
 * staging-area entries, then installs a factory, so a panel created afterwards gets
 * CSpCriteriaCtrl editors unless a test registers others. The index is left to MakeSearchIndex,
 * which a test calls before the panel is told about the chart. CSpPanel reads its active view and
 * settings holders from public members, so these are filled before a chart change is signalled.
 * Views and the panel keep raw pointers, so the test must keep the objects behind them alive.
 */
#pragma once

// A chart of real model objects with a search index, and the fakes the Search panel works
// with in tests: the application, the chart view, the document's settings keeping and the
// criteria control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "WidgetTestApp.h"
#include "core/XBackingKind.h"
#include "core/XChartApp.h"
#include "core/XProjectHost.h"
#include "definitions/XChIndex.h"
#include "expressions/RealChartFixture.h"
#include "model/XChStagingAreaItem.h"
#include "panels/search/CSearchPanel.h"
#include "panels/search/ISearchCriteriaCtrl.h"
#include "panels/search/SearchSettings.h"
#include "view/ViewInterfaces.h"

namespace qvtest {

// The backing of the application, of a kind the test chooses.
class CSpBacking final : public ywx::CObj, public ywx::XBacking, public ywx::XBackingKind {
public:
    // Answers with an empty table: a count of 0 and, if the caller passed a place for it, a null
    // key pointer.
    int32_t GetIdTable(int32_t, const ywx::SOptionKey** keys) override
    {
        if (keys) {
            *keys = nullptr;
        }
        return 0;
    }
    int32_t GetBackingKind() override { return kind; }
    // Public so that a test can assign it at any time, even under an open panel, whose commands
    // are then expected to follow the new kind.
    int32_t kind = ywx::XBackingKind::kReader;
};

// The application's sink list and its backing.
class CSpApp final : public ywx::CObj, public ywx::XChartApp {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    // Hands out a plain pointer; the member goes on owning the backing, so it is usable only while
    // this application object lives.
    ywx::XBacking* GetBackingIf() override { return backing.Get(); }
    // Keeps no check for duplicates: a sink added twice stands in the list twice. The flag is
    // ignored.
    void AddNotifySink(ywx::INotifyElement* sink, bool) override { sinks.push_back(sink); }
    void RemoveNotifySink(ywx::INotifyElement* sink) override
    {
        // Takes out each entry equal to the sink, so one call undoes repeated additions; a sink
        // that was not added changes nothing.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    bool HasNotifySink(ywx::INotifyElement* sink) override
    {
        return std::find(sinks.begin(), sinks.end(), sink) != sinks.end();
    }
    std::vector<ywx::INotifyElement*> sinks;
    ywx::XPtr<CSpBacking> backing{new CSpBacking};
};

// A chart view as the panel reads it: its project, its model chart and the top object shown.
class CSpView final : public ywx::ISelectionChange {
public:
    // The three pointers are kept as given and not owned. Without a root argument GetDisplayedRoot
    // answers null.
    CSpView(ywx::CProject* project, ywx::XChart* chart, ywx::XObj* root = nullptr)
        : m_project(project), m_chart(chart), m_root(root)
    {
    }
    ywx::CProject* GetChartProject() override { return m_project; }
    ywx::XChScenario* GetScenario(ywx::XPtr<ywx::XChScenario>& out) override
    {
        // Empties the caller's pointer as well as returning null, so an object left in it from an
        // earlier call cannot pass for this view's scenario.
        out.ResetObjectPtr();
        return nullptr;
    }
    ywx::XChHierarchy* GetHierarchy(ywx::XPtr<ywx::XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return nullptr;
    }
    ywx::XObj* GetChartDataObject() override { return nullptr; }
    ywx::XChart* GetChartObject() override { return m_chart; }
    ywx::CQVSelection* GetSelection() override { return nullptr; }
    ywx::XObj* GetReservedObject() override { return nullptr; }
    ywx::IConstantEdit* GetConstantEdit() override { return nullptr; }
    ywx::XObj* GetDisplayedRoot() override { return m_root; }

private:
    ywx::CProject* m_project;
    ywx::XChart* m_chart;
    ywx::XObj* m_root;
};

// A document's keeping of the settings, as the document base keeps them.
class CSpHolder final : public ywx::ISearchDataHolder {
public:
    // Returns false until something has been stored, and then leaves the caller's settings as they
    // were.
    bool GetSearchData(ywx::SearchSettings& out) const override
    {
        if (!stored.valid) {
            return false;
        }
        out = stored;
        return true;
    }
    // Works as a recorder: the mark goes into showResultsAreaOnRestore, and force can raise
    // resultsShown to 1 but does not lower a 1 that came with the settings.
    void SetSearchData(const ywx::SearchSettings& settings, uint8_t mark, bool force) override
    {
        stored = settings;
        // Set after the copy, which would otherwise overwrite it with the caller's own flag and
        // could make GetSearchData refuse the data.
        stored.valid = 1;
        stored.showResultsAreaOnRestore = mark;
        if (force) {
            stored.resultsShown = 1;
        }
        ++stores;
    }
    ywx::SearchSettings stored;
    // Counts the calls, so a test can tell a single save from repeated ones with equal content.
    int stores = 0;
};

// A criteria control that answers the criteria it was given or told to hold.
class CSpCriteriaCtrl final : public ywx::ISearchCriteriaCtrl {
public:
    // Builds a widget with two line edits as its children, so both go when the widget goes. The
    // parent owns the widget as well, which is why it is held in a QPointer.
    CSpCriteriaCtrl(bool advanced, QWidget* parent, const QRect& rect)
        : advanced(advanced), widget(new QWidget(parent))
    {
        widget->setGeometry(rect);
        auto* layout = new QVBoxLayout(widget);
        first = new QLineEdit(widget);
        last = new QLineEdit(widget);
        layout->addWidget(first);
        layout->addWidget(last);
    }
    // If the Qt parent was destroyed first, the QPointer is already null and the delete does
    // nothing; otherwise the widget is removed here.
    ~CSpCriteriaCtrl() override { delete widget.data(); }
    QWidget* GetWidget() override { return widget; }
    // Has three outcomes: false with the output untouched when valid is off, true with an
    // expression, and true with a null pointer, which means that no criteria are set.
    bool GetCriteria(ywx::XPtr<ywx::CExpression>& out, bool /*strict*/) override
    {
        if (!valid) {
            return false;
        }
        out = criteria;
        return true;
    }
    // Keeps the very object it is given, so tests can compare criteria by pointer after they have
    // passed through the panel.
    void SetCriteria(ywx::CExpression* given) override { criteria = given; }
    void SetProject(ywx::XObj* given) override { project = given; }
    void ClearRows() override { criteria = nullptr; }
    void EnableControls() override {}
    void RefreshRow(int) override {}
    // The widget itself counts as inside, as does a descendant at any depth. A null window, or a
    // widget already destroyed, gives false.
    bool ContainsWindow(const QWidget* window) const override
    {
        return window && widget && (window == widget.data() || widget->isAncestorOf(window));
    }
    QWidget* GetFirstFieldBox() override { return first; }
    QWidget* GetLastInput() override { return last; }

    bool advanced;
    // Turned off by a test to imitate input that cannot be read as criteria.
    bool valid = true;
    ywx::XPtr<ywx::CExpression> criteria;
    ywx::XObj* project = nullptr;
    QPointer<QWidget> widget;
    // The two line edits are the ends at which Tab enters and leaves the control. They are plain
    // pointers, good only while the widget exists.
    QLineEdit* first = nullptr;
    QLineEdit* last = nullptr;
};

// The panel with the active view and the documents of the test.
class CSpPanel : public ywx::CSearchPanel {
public:
    using CSearchPanel::CSearchPanel;
    ywx::ISelectionChange* ActiveView() const override { return active; }
    // Uses find rather than the index operator, so asking about an unknown view gives null and
    // adds no entry.
    ywx::ISearchDataHolder* DataHolderOf(ywx::ISelectionChange* view) const override
    {
        const auto it = holders.find(view);
        return it != holders.end() ? it->second : nullptr;
    }
    // Records the number instead of touching a chart. Numbers count from 1: a click on the grid's
    // second row, index 1, is recorded as 2.
    void SelectResultInChart(int n) override { selected.push_back(n); }

    ywx::ISelectionChange* active = nullptr;
    std::map<ywx::ISelectionChange*, ywx::ISearchDataHolder*> holders;
    std::vector<int> selected;
};

// A staging-area entry of a person, below a manager's entry or at the top.
class CSpParkedItem final : public ywx::CObj, public ywx::XChStagingAreaItem {
public:
    // A null parent puts the entry at the top of the staging area; GetParent then returns false.
    CSpParkedItem(ywx::CDataUnknown* hierarchy, ywx::XChPerson* person,
                  ywx::XChStagingAreaItem* parent)
        : m_hierarchy(hierarchy), m_person(person), m_parent(parent)
    {
    }
    ywx::CDataUnknown* GetItemHierarchy() override { return m_hierarchy; }
    // The return value follows the pointer, so an entry made with a null person answers false and
    // an empty output.
    bool GetPerson(ywx::XPtr<ywx::XChPerson>& out) override
    {
        out = m_person;
        return static_cast<bool>(out);
    }
    bool GetParent(ywx::XPtr<ywx::XChStagingAreaItem>& out) override
    {
        out = m_parent;
        return static_cast<bool>(out);
    }

private:
    ywx::CDataUnknown* m_hierarchy;
    ywx::XChPerson* m_person;
    // Held by smart pointer, unlike the hierarchy and the person, so a manager's entry stays alive
    // as long as an entry below it does.
    ywx::XPtr<ywx::XChStagingAreaItem> m_parent;
};

// Root T (Ann) with A (Bob) below it and a vacant box V; two orphans: Olga, whose staging-area
// entry sits below Ann's, and Otto at the top of the staging area. The search index lists the
// Name field.
class SearchPanelFixture : public RealChartTest {
protected:
    // The order matters: the Name field has to exist before values and orphans are written, the
    // boxes before Ann can be looked up, and the persons before their staging-area entries are
    // made.
    SearchPanelFixture()
    {
        qvtest::EnsureWidgetTestApp();
        // Stays open until the constructor ends and covers the model changes below. Orphan opens
        // its own set-up inside this one, so the two nest here.
        CChartSetUp setUp(*m_project);
        m_name = DataField(kTextWord);
        const QString label = QStringLiteral("Name");
        m_name->SetProperty(ywx::kPropIdName, label.utf16(), static_cast<int32_t>(label.size()));
        m_t = Box(m_root, 10);
        m_a = Box(m_t, 11);
        m_v = Box(m_root, 12);
        SetValue(m_t, m_name, ywx::XVariant::InitString(QStringLiteral("Ann")));
        SetValue(m_a, m_name, ywx::XVariant::InitString(QStringLiteral("Bob")));
        m_olga = Orphan(QStringLiteral("Olga"));
        m_otto = Orphan(QStringLiteral("Otto"));
        // Serves just as the parent of Olga's entry: it is not added to Ann's own entries.
        m_managerEntry =
            ywx::XPtr<CSpParkedItem>(new CSpParkedItem(m_hierarchy, PersonOf(m_t), nullptr));
        m_olgaEntry = ywx::XPtr<CSpParkedItem>(
            new CSpParkedItem(m_hierarchy, m_olga.Get(), m_managerEntry.Get()));
        m_ottoEntry =
            ywx::XPtr<CSpParkedItem>(new CSpParkedItem(m_hierarchy, m_otto.Get(), nullptr));
        // The orphans now refer to entries owned by the fixture's members, and the destructor has
        // to undo this before those members go.
        Person(m_olga)->AddStagingAreaItem(m_olgaEntry.Get());
        Person(m_otto)->AddStagingAreaItem(m_ottoEntry.Get());
        // The factory is shared by the whole process. It captures nothing, so it does not depend
        // on this fixture's lifetime, and it passes ownership of each control to the caller.
        ywx::SetSearchCriteriaCtrlFactory(
            [](ywx::XObj*, bool advanced, QWidget* parent, const QRect& rect) {
                return std::unique_ptr<ywx::ISearchCriteriaCtrl>(
                    new CSpCriteriaCtrl(advanced, parent, rect));
            });
    }
    ~SearchPanelFixture() override
    {
        // Leaves no factory behind for the next test, whichever one was installed last.
        ywx::SetSearchCriteriaCtrlFactory({});
        CChartSetUp setUp(*m_project);
        // Runs in the destructor's body, while the entries and persons still exist; members are
        // destroyed only after it.
        Person(m_olga)->RemoveStagingAreaItem(m_olgaEntry.Get());
        Person(m_otto)->RemoveStagingAreaItem(m_ottoEntry.Get());
    }
    // Reaches the concrete class behind the interface. The cast gives null for a null pointer or
    // another implementation, and the callers here use the result unchecked.
    static ywx::CPerson* Person(const ywx::XPtr<ywx::XChPerson>& person)
    {
        return dynamic_cast<ywx::CPerson*>(person.Get());
    }
    // Creates a person in the scenario without putting it in a box, then writes its Name through
    // the field's id, so m_name must be set first. If there is no person or no value for the
    // field, the name is not written.
    ywx::XPtr<ywx::XChPerson> Orphan(const QString& name)
    {
        ywx::XPtr<ywx::XChPerson> person;
        {
            // The inner block ends this set-up before the field value is looked up; the write
            // below opens a new one.
            CChartSetUp setUp(*m_project);
            m_scenario->CreatePerson(person);
        }
        ywx::XPtr<ywx::XChFieldVal> value;
        if (person && person->FindFieldValue(m_name->GetId(), value)) {
            CChartSetUp setUp(*m_project);
            dynamic_cast<ywx::CFieldVal*>(value.Get())->SetName(ywx::XVariant::InitString(name));
        }
        return person;
    }
    // Lists the Name field in the project's search index.
    void MakeSearchIndex()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on without the index entry.
        ywx::XPtr<ywx::XChIndex> index;
        ASSERT_TRUE(m_project->GetBuiltInIndex1(&index, true));
        CChartSetUp setUp(*m_project);
        ASSERT_TRUE(index->CreateItem(nullptr, m_name->GetId(), nullptr));
    }
    // The Name of each result, in order.
    static std::vector<QString> Names(const ywx::nmSearch::ResultList& results, int32_t field)
    {
        std::vector<QString> names;
        for (const auto& result : results) {
            const auto person = ywx::nmSearch::GetResultPerson(result.Get());
            names.push_back(person ? ywx::nmSearch::ResultFieldText(person.Root(), field)
                                   : QStringLiteral("-"));
        }
        return names;
    }

    ywx::CFieldDef* m_name = nullptr;
    ywx::CPosition* m_t = nullptr;
    ywx::CPosition* m_a = nullptr;
    ywx::CPosition* m_v = nullptr;
    ywx::XPtr<ywx::XChPerson> m_olga;
    ywx::XPtr<ywx::XChPerson> m_otto;
    ywx::XPtr<CSpParkedItem> m_managerEntry;
    ywx::XPtr<CSpParkedItem> m_olgaEntry;
    ywx::XPtr<CSpParkedItem> m_ottoEntry;
};

}  // namespace qvtest
