#include "expressions/CNotifyTypeChanged.h"

namespace expression {

CNotifyTypeChanged::~CNotifyTypeChanged()
{
    DetachNotify();
    if (m_changes != 0 && m_owner) {
        m_owner->OnExpressionChanged();
    }
}

void CNotifyTypeChanged::OnNotify(ywx::XNotification& notification)
{
    if (!m_owner || !m_expression || notification.GetProject() != m_owner->GetOwnerProject()) {
        return;
    }
    CTypeChangeMap changes;
    if (!notification.GetChanges(changes)) {
        return;
    }
    if (m_expression->ApplyChanges(changes)) {
        ++m_changes;
    }
}

}  // namespace expression
