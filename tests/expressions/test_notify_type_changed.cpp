#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/CTypeChange.h"
#include "expressions/CNotifyTypeChanged.h"
#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;
using ywx::CExpression;

namespace {

class CFakeNotifier final : public ywx::XNotifier {
public:
    void Attach(ywx::INotifyElement* sink) override { sinks.push_back(sink); }
    void Detach(ywx::INotifyElement* sink) override
    {
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    std::vector<ywx::INotifyElement*> sinks;
};

class CFakeNotification final : public ywx::XNotification {
public:
    CFakeNotification(ywx::XObj* project, CTypeChangeMap changes, bool hasChanges)
        : m_project(project), m_changes(std::move(changes)), m_hasChanges(hasChanges)
    {
    }
    ywx::XObj* GetProject() override { return m_project; }
    bool GetChanges(CTypeChangeMap& out) override
    {
        out = m_changes;
        return m_hasChanges;
    }

private:
    ywx::XObj* m_project;
    CTypeChangeMap m_changes;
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
    CTypeChangeMap removal;
    removal[salary] = XPtr<ITypeChange>(new ywx::CTypeChange(XVariant(), 1));
    CFakeProject otherProject;

    CFakeEditor editor(&project);
    CFakeNotifier notifier;
    {
        CNotifyTypeChanged sink(&editor, e.Get());
        sink.AttachNotify(&notifier);
        ASSERT_EQ(1u, notifier.sinks.size());

        CFakeNotification elsewhere(&otherProject, removal, true);
        sink.OnNotify(elsewhere);
        CFakeNotification noMap(&project, removal, false);
        sink.OnNotify(noMap);
        EXPECT_EQ(0, sink.ChangeCount());
        EXPECT_EQ(QStringLiteral("[Salary] > 2"), TextOf(e));

        CFakeNotification mine(&project, removal, true);
        sink.OnNotify(mine);
        EXPECT_EQ(1, sink.ChangeCount());
        EXPECT_EQ(QStringLiteral("FALSE"), TextOf(e));
        EXPECT_EQ(0, editor.told);
    }
    EXPECT_TRUE(notifier.sinks.empty());
    EXPECT_EQ(1, editor.told);

    // Nothing changed: the editor is not told.
    {
        CNotifyTypeChanged quiet(&editor, e.Get());
    }
    EXPECT_EQ(1, editor.told);
}
