/*
 * Passes the type changes of each update of the owner's project to the edited expression and
 * counts the updates that altered it, which the destructor reads to decide whether to notify.
 */
#include "expressions/CNotifyTypeChanged.h"

#include "core/XUpdator.h"

namespace expression {

CNotifyTypeChanged::~CNotifyTypeChanged()
{
    Detach(nullptr);
    if (m_changes != 0 && m_owner) {
        m_owner->OnExpressionChanged();
    }
}

void CNotifyTypeChanged::OnChange(ywx::XUpdator& record)
{
    if (!m_owner || !m_expression || record.GetProject() != m_owner->GetOwnerProject()) {
        return;
    }
    ywx::TypeChangeMap recorded;
    if (!record.GetTypeChanges(recorded)) {
        return;
    }
    CTypeChangeMap changes;
    for (const auto& [object, change] : recorded) {
        changes[object] = ywx::XPtr<ITypeChange>(new ywx::CTypeChange(change));
    }
    if (m_expression->ApplyChanges(changes)) {
        // An update counts once, however many of its type changes altered the expression.
        ++m_changes;
    }
}

}  // namespace expression
