/*
 * Adapts CExpressionCtrl to the ISearchCriteriaCtrl interface, so that the panel's code can work
 * without knowing the editor class. RegisterSearchCriteriaCtrl installs a factory that makes one
 * adapter per call, and the adapter creates its editor and forwards calls to it. The editor is
 * also a child of the parent widget and can be destroyed before the adapter, so the methods test
 * the QPointer before they use it.
 */
#include "expressions/ui/CSearchCriteriaCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

#include "expressions/ui/CCriteriaEdit.h"
#include "expressions/ui/CExpressionCtrl.h"
#include "panels/search/ISearchCriteriaCtrl.h"

namespace ywx {

namespace {

// The Search panel's view of an expression editor in mode 0 or 1. The editor is a child of
// the panel's window and goes with this object.
class CSearchCriteriaCtrl final : public ISearchCriteriaCtrl {
public:
    CSearchCriteriaCtrl(XObj* project, bool advanced, QWidget* parent, const QRect& rect)
    {
        ExpressionCtrlParams params;
        params.fieldSource = project;
        params.mode =
            advanced ? ExpressionCtrlParams::ModeRows : ExpressionCtrlParams::ModeSingleRow;
        params.options = ExpressionCtrlParams::kOptionIncludeFlagged;
        m_ctrl = new CExpressionCtrl(params, parent);
        // Placed at the rectangle's corner in its own size.
        m_ctrl->move(rect.topLeft());
        // The larger of both sizes wins in each direction: a hint of 300x200 and a rectangle of
        // 400x150 give 400x200.
        m_ctrl->resize(m_ctrl->sizeHint().expandedTo(rect.size()));
    }
    // If the parent has already deleted the editor, the pointer is null and the delete does
    // nothing.
    ~CSearchCriteriaCtrl() override { delete m_ctrl.data(); }

    QWidget* GetWidget() override { return m_ctrl; }
    bool GetCriteria(XPtr<CExpression>& out, bool strict) override
    {
        // Without an editor the answer is false and out stays as it was; strict decides whether
        // the editor shows messages.
        return m_ctrl && m_ctrl->GetExpression(out, strict);
    }
    void SetCriteria(CExpression* criteria) override
    {
        if (m_ctrl) {
            // The true is noPrompt.
            m_ctrl->SetExpression(criteria, true);
        }
    }
    void SetProject(XObj* project) override
    {
        if (m_ctrl) {
            m_ctrl->SetFieldSource(project);
        }
    }
    void ClearRows() override
    {
        if (m_ctrl) {
            m_ctrl->ResetAndDisable(true);
        }
    }
    void EnableControls() override
    {
        if (m_ctrl) {
            m_ctrl->EnableAll();
        }
    }
    void RefreshRow(int row) override
    {
        // RowCount is 1 in single-row mode and 4 otherwise, so row 2 is ignored in the former and
        // refilled in the latter.
        if (m_ctrl && row >= 0 && row < m_ctrl->RowCount()) {
            m_ctrl->FillValueList(row);
        }
    }
    bool ContainsWindow(const QWidget* window) const override
    {
        return m_ctrl && m_ctrl->IsEditorControl(window);
    }
    void SetOwner(IExpressionCtrlOwner* owner) override
    {
        if (m_ctrl) {
            m_ctrl->SetOwner(owner);
            // Both settings follow the owner: passing null turns them off again.
            m_ctrl->SetRightClickToOwner(owner != nullptr);
            m_ctrl->SetKeepMinimumSize(owner != nullptr);
        }
    }
    QWidget* GetFirstFieldBox() override { return m_ctrl ? m_ctrl->FieldBox(0) : nullptr; }
    QWidget* GetLastInput() override
    {
        if (!m_ctrl) {
            return nullptr;
        }
        if (m_ctrl->Mode() != ExpressionCtrlParams::ModeSingleRow) {
            return m_ctrl->WholeWordBox();
        }
        // A disabled contents box cannot take the focus, so the comparison box then counts as the
        // last input.
        CCriteriaEdit* contents = m_ctrl->ContentsBox(0);
        return contents->isEnabled() ? static_cast<QWidget*>(contents)
                                     : static_cast<QWidget*>(m_ctrl->ComparisonBox(0));
    }

private:
    QPointer<CExpressionCtrl> m_ctrl;
};

}  // namespace

void RegisterSearchCriteriaCtrl()
{
    SetSearchCriteriaCtrlFactory([](XObj* project, bool advanced, QWidget* parent,
                                    const QRect& rect) -> std::unique_ptr<ISearchCriteriaCtrl> {
        return std::make_unique<CSearchCriteriaCtrl>(project, advanced, parent, rect);
    });
}

}  // namespace ywx
