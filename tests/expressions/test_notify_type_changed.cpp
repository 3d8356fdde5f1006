/*
 * Feeds fake change records straight into a CNotifyTypeChanged sink and watches the expression's
 * text, the sink's change count and the calls to its editor. A record alters the expression when
 * it comes from the editor's project and reports type changes. The editor hears of it when the
 * sink is destroyed, so an inner scope ends the sink's life before the editor is checked. The
 * application fake merely stores registered sinks and sends them nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/CTypeChange.h"
#include "core/XChartApp.h"
#include "core/XUpdator.h"
#include "expressions/CNotifyTypeChanged.h"
#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;
using ywx::CExpression;

namespace {

// The application's sink list alone.
class CFakeApp final : public ywx::CObj, public ywx::XChartApp {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    void AddNotifySink(ywx::INotifyElement* sink, bool) override { sinks.push_back(sink); }
    void RemoveNotifySink(ywx::INotifyElement* sink) override
    {
        // Takes out all entries of this sink, and does nothing if there is none.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    bool HasNotifySink(ywx::INotifyElement* sink) override
    {
        return std::find(sinks.begin(), sinks.end(), sink) != sinks.end();
    }
    std::vector<ywx::INotifyElement*> sinks;
};

// A committed change of a project with the type changes it recorded.
class CFakeRecord final : public ywx::CObj, public ywx::XUpdator {
public:
    CFakeRecord(ywx::XObj* project, ywx::TypeChangeMap changes, bool hasChanges)
        : m_project(project), m_changes(std::move(changes)), m_hasChanges(hasChanges)
    {
    }
    uint32_t GetFlags(ywx::XObj*) override { return 0; }
    bool Enumerate(int32_t, int32_t, ywx::XPtr<ywx::XIterator>*) override { return false; }
    ywx::XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(ywx::TypeChangeMap& out) override
    {
        // The map is filled even when the result is false, so a sink that ignored the result would
        // apply changes the record does not report.
        out = m_changes;
        return m_hasChanges;
    }
    int32_t GetScope() override { return 0; }
    ywx::CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(ywx::SUpdateRect& out) override { out = {}; }
    void Reset() override {}

private:
    ywx::XObj* m_project;
    ywx::TypeChangeMap m_changes;
    bool m_hasChanges;
};

class CFakeEditor final : public IExpressionChangeOwner {
public:
    explicit CFakeEditor(ywx::XObj* project) : m_project(project) {}
    ywx::XObj* GetOwnerProject() override { return m_project; }
    void OnExpressionChanged() override { ++told; }
    int told = 0;

private:
    ywx::XObj* m_project;
};

}  // namespace

TEST(NotifyTypeChangedTest, AppliesOwnProjectsChangesAndTellsTheEditorOnceAtTheEnd)
{
    CFakeProject project;
    ywx::XChFieldDef* salary = project.AddField(2, 0x0904, QStringLiteral("Salary"));
    XPtr<CExpression> e = Expr(Bin(Field(salary), kOpGreater, Number(2)));
    ywx::TypeChangeMap removal;
    // An empty value with the flag set stands for a removed field.
    removal[salary] = ywx::CTypeChange(XVariant(), 1);
    CFakeProject otherProject;

    CFakeEditor editor(&project);
    ywx::XPtr<CFakeApp> app(new CFakeApp);
    {
        CNotifyTypeChanged sink(&editor, e.Get());
        sink.Attach(app.Get(), false);
        ASSERT_EQ(1u, app->sinks.size());

        // Carries the very removal that matters to the expression, so only the foreign project can
        // be the reason for ignoring it.
        CFakeRecord elsewhere(&otherProject, removal, true);
        sink.OnChange(elsewhere);
        CFakeRecord noMap(&project, removal, false);
        sink.OnChange(noMap);
        EXPECT_EQ(0, sink.ChangeCount());
        EXPECT_EQ(QStringLiteral("[Salary] > 2"), TextOf(e));

        CFakeRecord mine(&project, removal, true);
        sink.OnChange(mine);
        EXPECT_EQ(1, sink.ChangeCount());
        EXPECT_EQ(QStringLiteral("FALSE"), TextOf(e));
        // The change is already in the expression, but the editor is told only at the sink's end.
        EXPECT_EQ(0, editor.told);
    }
    // Nothing detached the sink by hand; its destructor has to do it, or the application would
    // keep a dangling pointer.
    EXPECT_TRUE(app->sinks.empty());
    EXPECT_EQ(1, editor.told);

    // Nothing changed: the editor is not told.
    {
        // A sink that saw no change must end silently, so told keeps the 1 from before.
        CNotifyTypeChanged quiet(&editor, e.Get());
    }
    EXPECT_EQ(1, editor.told);
}
