/*
 * Sorts a project's field definitions into used and unused, and deletes the unused ones in one
 * command. The constructor does the whole search: forAllData hands objects to Apply, which passes
 * them to the collector registered for their type code, and the formulas of the fields found that
 * way add further uses. Collectors therefore have to be registered before an action is built,
 * since a type without one adds no uses and its fields could look unused.
 */
#include "storage/CollectUnusedFieldDefs.h"

#include <unordered_map>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/FormulaChecks.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChFieldVal.h"
#include "styles/CFormula6.h"

namespace ywx {

namespace {

// The table is created on the first call, so registration does not depend on the order of static
// initialisation.
std::unordered_map<int32_t, CCollectFDAction::ReferenceCollector>& Collectors()
{
    static std::unordered_map<int32_t, CCollectFDAction::ReferenceCollector> collectors;
    return collectors;
}

void CollectFieldValue(CDataUnknown& object, CCollectFDAction::CFieldDefSet& used)
{
    XPtr<XChFieldVal> value = XPtr<XChFieldVal>::Cast(static_cast<XObj*>(&object));
    XPtr<XChFieldDef> field;
    if (!value || !value->GetFieldDef(field) || !field) {
        return;
    }
    XVariant data;
    if (object.GetValue(data) && data.Kind() != kVarEmpty) {
        used.insert(field.Get());
    }
}

}  // namespace

void CCollectFDAction::RegisterReferences(int32_t typeCode, ReferenceCollector collector)
{
    // A second registration for the same type code replaces the first.
    Collectors()[typeCode] = collector;
}

void CCollectFDAction::RegisterBuiltInReferences()
{
    RegisterReferences(kTypeFieldVal, &CollectFieldValue);
}

CCollectFDAction::CCollectFDAction(CProject& project) : m_project(&project)
{
    project.forAllData(*this);
    XPtr<XIterator> fields;
    project.GetFieldDefs(&fields);
    std::vector<XPtr<XChFieldDef>> all;
    if (fields) {
        fields->Reset();
        XPtr<XObj> next;
        while (fields->Next(next)) {
            // Next stores without releasing what the pointer held.
            XPtr<XObj> current = std::move(next);
            if (XPtr<XChFieldDef> field = XPtr<XChFieldDef>::Cast(current.Get())) {
                all.push_back(field);
            }
        }
    }
    // What the formulas of used fields refer to is used too.
    CFieldDefSet referenced;
    // The references go to a set of their own because inserting into m_used during this loop could
    // rehash it and invalidate the iterator.
    for (XChFieldDef* field : m_used) {
        CFormula6 formula(CFormula6::kMaskExpression | CFormula6::kMaskList);
        if (field->GetFormula(formula)) {
            CollectFieldReferences(referenced, &formula, true, true, true, nullptr);
        }
    }
    for (const XPtr<XChFieldDef>& field : all) {
        // With A used, A's formula referring to B, and C met nowhere, only C lands in m_unused.
        if (!m_used.contains(field.Get()) && !referenced.contains(field.Get())) {
            m_unused.push_back(field);
        }
    }
}

void CCollectFDAction::Apply(CDataUnknown& object)
{
    const auto found = Collectors().find(object.GetTypeCode());
    if (found != Collectors().end() && found->second) {
        found->second(object, m_used);
    }
}

int32_t CCollectFDAction::DeleteUnused()
{
    if (m_unused.empty()) {
        return kResultOk;
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const XPtr<XChFieldDef>& field : m_unused) {
        list->Add(detail::RootOf(field.Get()));
    }
    list->Reset();
    auto* project = static_cast<CProject*>(m_project.Get());
    XCommand command(kCmdDeleteObjects);
    command.SetTarget(list.Get());
    project->ExecuteCommand(command);
    return project->GetLastError();
}

}  // namespace ywx
