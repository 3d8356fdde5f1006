#pragma once

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "expressions/CExpression.h"

namespace expression {

// What the expression editor offers the sink that keeps its expression up to date.
class IExpressionChangeOwner {
public:
    virtual ~IExpressionChangeOwner() = default;
    // The project whose changes concern the edited expression.
    virtual ywx::XObj* GetOwnerProject() = 0;
    // The edited expression changed because fields or constants changed under it.
    virtual void OnExpressionChanged() = 0;
};

// Applies the type changes of the owner project's committed changes to the expression an
// editor edits, and tells the editor, once, when the sink ends, if anything changed.
class CNotifyTypeChanged final : public ywx::INotifyElement {
public:
    CNotifyTypeChanged(IExpressionChangeOwner* owner, ywx::CExpression* expression)
        : m_owner(owner), m_expression(expression)
    {
    }
    ~CNotifyTypeChanged() override;

    void OnChange(ywx::XUpdator& record) override;
    void OnNotify(int32_t /*first*/, int32_t /*second*/) override {}
    void OnProjectOpened(ywx::XObj* /*project*/) override {}
    void OnProjectClosing(ywx::XObj* /*project*/) override {}
    int ChangeCount() const { return m_changes; }

private:
    IExpressionChangeOwner* m_owner;
    ywx::XPtr<ywx::CExpression> m_expression;
    int m_changes = 0;
};

}  // namespace expression
