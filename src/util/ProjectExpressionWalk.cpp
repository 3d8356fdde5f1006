/*
 * Walks a project's stored expressions and hands them one by one to a callback.
 * ForEachProjectExpression runs the stages of CWalk in a fixed order, and each stage starts only
 * if the one before ended with kGoOn. Inside the walk, callback answers become EStep values, which
 * pass up through the nested loops unchanged and turn back into a number at the end. Restriction
 * sets go through ForEachRestrictionExpression, which callers can also use alone.
 */
#include "util/ProjectExpressionWalk.h"

#include "core/XDataUnknown.h"
#include "core/XProject.h"
#include "definitions/XChClamping.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChScenario.h"
#include "expressions/CExpression.h"
#include "model/XChHierarchy.h"
#include "model/XChart.h"
#include "reports/XChReport.h"
#include "styles/CFormula6.h"
#include "styles/CSplitStyle.h"
#include "util/ObjectNames.h"
#include "util/XIterT.h"

namespace ywx {

namespace {

// What an answer of the callback, or of a restriction walk, means for the main walk.
enum class EStep { kGoOn, kStop, kAbort };

// Only -1 and 1 end the main walk; any other number counts as going on.
EStep StepOf(int32_t answer)
{
    if (answer == kWalkAbort) {
        return EStep::kAbort;
    }
    return answer == kWalkStop ? EStep::kStop : EStep::kGoOn;
}

// Holds the callback and its data for the length of one walk. Each stage returns kGoOn once its
// objects run out, or at once the step that ended it.
class CWalk {
public:
    CWalk(ProjectExpressionCallback callback, void* userData)
        : m_callback(callback), m_userData(userData)
    {
    }

    EStep Visit(CExpression* expression, int32_t kind, const QString& owner)
    {
        return StepOf(m_callback(expression, kind, owner, m_userData));
    }

    EStep FormulaFields(XProject& project)
    {
        XIterT<XChFieldDef> fields;
        project.GetFieldDefs(&fields.Iterator());
        while (fields.Next()) {
            XChFieldDef* field = fields.Current().Get();
            // The kind is tested before the formula is fetched, so other field definitions are
            // passed over without asking them for one.
            if (field == nullptr || field->GetKind() != kFieldDefKindFormula) {
                continue;
            }
            // The formula is a local of the loop body, so it is still there while the callback
            // uses the raw expression pointer taken from it.
            CFormula6 formula(0);
            field->GetFormula(formula);
            if (!formula.expression) {
                continue;
            }
            const EStep step =
                Visit(formula.expression.Get(), kExprOfFormulaField, GetInterfaceObjectName(field));
            if (step != EStep::kGoOn) {
                return step;
            }
        }
        return EStep::kGoOn;
    }

    EStep Groups(XProject& project)
    {
        XIterT<XChExpGroup> groups;
        project.GetRefGroups(&groups.Iterator());
        while (groups.Next()) {
            XChExpGroup* group = groups.Current().Get();
            if (group == nullptr) {
                continue;
            }
            XPtr<CExpression> expression;
            group->GetExpression(expression);
            // A group without an expression is passed over, so the callback is not handed a null
            // expression.
            if (!expression) {
                continue;
            }
            const EStep step = Visit(expression.Get(), kExprOfGroup, GetInterfaceObjectName(group));
            if (step != EStep::kGoOn) {
                return step;
            }
        }
        return EStep::kGoOn;
    }

    EStep Reports(XProject& project)
    {
        XIterT<XChReport> reports;
        project.GetReports(&reports.Iterator());
        while (reports.Next()) {
            XChReport* report = reports.Current().Get();
            // Reports that carry a definition text are left out here, even if they could also give
            // an expression.
            if (report == nullptr || report->HasDefinitionText()) {
                continue;
            }
            XPtr<CExpression> expression;
            report->GetExpression(expression);
            if (!expression) {
                continue;
            }
            const EStep step =
                Visit(expression.Get(), kExprOfReport, GetInterfaceObjectName(report));
            if (step != EStep::kGoOn) {
                return step;
            }
        }
        return EStep::kGoOn;
    }

    // Passes the raw callback on instead of going through Visit, because the owner name has to
    // come from each item's group, which only the inner walk sees.
    EStep Restrictions(XChClamping* set, int32_t kind)
    {
        // A chart or hierarchy without a restriction set simply has nothing to visit.
        if (set == nullptr) {
            // The early return is needed: ForEachRestrictionExpression answers -1 for a null set,
            // which StepOf would read as an abort of the whole project walk.
            return EStep::kGoOn;
        }
        return StepOf(ForEachRestrictionExpression(set, kind, m_callback, m_userData));
    }

    // Makes three passes, so that all chart restrictions come before the hierarchies' and all
    // splits come last. With charts A and B and hierarchy H, the order is A and B restrictions, H
    // restrictions, A split, B split.
    EStep Scenario(XChScenario& scenario)
    {
        XIterT<XChart> charts;
        scenario.GetCharts(charts.Iterator());
        while (charts.Next()) {
            if (XChart* chart = charts.Current().Get()) {
                XPtr<XChClamping> set;
                chart->GetClamping(set);
                const EStep step = Restrictions(set.Get(), kExprOfChartRestriction);
                if (step != EStep::kGoOn) {
                    return step;
                }
            }
        }
        XIterT<XChHierarchy> hierarchies;
        scenario.GetHierarchies(hierarchies.Iterator());
        while (hierarchies.Next()) {
            if (XChHierarchy* hierarchy = hierarchies.Current().Get()) {
                XPtr<XChClamping> set;
                hierarchy->GetRestrictionSet(set);
                const EStep step = Restrictions(set.Get(), kExprOfHierarchyRestriction);
                if (step != EStep::kGoOn) {
                    return step;
                }
            }
        }
        // The first iterator has run to its end, so the second pass over the charts asks for a
        // fresh one.
        XIterT<XChart> again;
        scenario.GetCharts(again.Iterator());
        while (again.Next()) {
            XChart* chart = again.Current().Get();
            if (chart == nullptr) {
                continue;
            }
            CSplitStyle split(0);
            chart->GetSplitStyle(split);
            // The split value is held as a general object; a chart is visited only when the cast
            // yields an expression.
            const XPtr<CExpression> expression =
                XPtr<CExpression>::Cast(split.splitValue.GetObject());
            if (!expression) {
                continue;
            }
            // The owner name is left empty, so a callback can recognise a split only by its kind.
            const EStep step = Visit(expression.Get(), kExprOfChartSplit, QString());
            if (step != EStep::kGoOn) {
                return step;
            }
        }
        return EStep::kGoOn;
    }

    EStep Scenarios(XProject& project)
    {
        XIterT<XChScenario> scenarios;
        project.GetScenarios(&scenarios.Iterator());
        while (scenarios.Next()) {
            if (XChScenario* scenario = scenarios.Current().Get()) {
                // A step that ends one scenario also ends the loop over the remaining ones.
                const EStep step = Scenario(*scenario);
                if (step != EStep::kGoOn) {
                    return step;
                }
            }
        }
        return EStep::kGoOn;
    }

private:
    ProjectExpressionCallback m_callback;
    void* m_userData;
};

}  // namespace

int32_t ForEachProjectExpression(XProject* project, ProjectExpressionCallback callback,
                                 void* userData)
{
    if (project == nullptr || callback == nullptr) {
        return kWalkAbort;
    }
    CWalk walk(callback, userData);
    EStep step = walk.FormulaFields(*project);
    if (step == EStep::kGoOn) {
        step = walk.Groups(*project);
    }
    if (step == EStep::kGoOn) {
        step = walk.Reports(*project);
    }
    if (step == EStep::kGoOn) {
        step = walk.Scenarios(*project);
    }
    // A stop and a complete walk both give 0. A caller that must tell them apart has to note the
    // stop in its own user data.
    return step == EStep::kAbort ? kWalkAbort : kWalkGoOn;
}

// Goes from item to group to expression and skips an item where any of these is absent. A set with
// nothing to visit gives 0.
int32_t ForEachRestrictionExpression(XChClamping* set, int32_t kind,
                                     ProjectExpressionCallback callback, void* userData)
{
    if (set == nullptr || callback == nullptr) {
        return kWalkAbort;
    }
    XIterT<XChClampingItem> items;
    set->GetItems(items.Iterator());
    while (items.Next()) {
        XChClampingItem* item = items.Current().Get();
        if (item == nullptr) {
            continue;
        }
        XPtr<XChExpGroup> group;
        item->GetExpGroup(group);
        if (!group) {
            continue;
        }
        XPtr<CExpression> expression;
        group->GetExpression(expression);
        if (!expression) {
            continue;
        }
        const int32_t answer =
            callback(expression.Get(), kind, GetInterfaceObjectName(group.Get()), userData);
        // Any answer but 0 ends this set and is returned as it is, so that StepOf can tell a stop
        // from an abort. An answer such as 7 ends the set, but StepOf then lets the project walk
        // go on to the next one.
        if (answer != kWalkGoOn) {
            return answer;
        }
    }
    return kWalkGoOn;
}

}  // namespace ywx
