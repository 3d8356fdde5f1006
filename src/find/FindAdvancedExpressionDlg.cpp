/*
 * Shows one advanced row as an operator box, a field box, a condition box and a contents edit, and
 * keeps them in step with the row of the bound settings. Changes of the row reach the controls
 * through the handlers that BindToSettings creates; choices of the user reach the row through the
 * On... methods, which set its properties. OnInitControls has to fill the operator box before a
 * binding can select an entry in it.
 */
#include "find/FindAdvancedExpressionDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "find/AdvFindExpression.h"
#include "find/ControlBindings.h"
#include "find/FindPageHandlers.h"
#include "find/FindSettings.h"
#include "find/Synchronizers.h"
#include "ui/dialogs/DialogUnits.h"

namespace nsFind {

namespace {

constexpr int kStrAnd = 12073;
constexpr int kStrOr = 12074;

// Column widths of the row, in dialog units, under the page's headings.
constexpr int kOperatorWidth = 32;
constexpr int kComboWidth = 88;
constexpr int kContentsWidth = 134;

}  // namespace

// The row index is fixed here, and each binding looks up the row at that index. No settings are
// bound yet, so until BindToSettings runs the user's choices go nowhere. findWhat may be null.
CFindAdvancedExpressionDlg::CFindAdvancedExpressionDlg(int rowIndex,
                                                       nsProp::CProperty<QString>* findWhat,
                                                       QWidget* parent)
    : CFindPageDlg(nullptr, parent, QSize(374, 19)), m_findWhat(findWhat), m_rowIndex(rowIndex)
{
    setObjectName(FindControlName(kTemplateId));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_operator = Named(new QComboBox(this), kOperatorCombo);
    m_field = Named(new QComboBox(this), kFieldCombo);
    m_condition = Named(new QComboBox(this), kConditionCombo);
    m_contentsEdit = Named(new QLineEdit(this), kContentsEdit);
    const auto width = [this](int units) {
        return ywx::MapDialogRect(*this, QRect(0, 0, units, 0)).width();
    };
    m_operator->setFixedWidth(width(kOperatorWidth));
    m_field->setFixedWidth(width(kComboWidth));
    m_condition->setFixedWidth(width(kComboWidth));
    m_contentsEdit->setFixedWidth(width(kContentsWidth));
    row->addWidget(m_operator);
    row->addWidget(m_field);
    row->addWidget(m_condition);
    row->addWidget(m_contentsEdit);
    // The controls take 32 + 88 + 88 + 134 = 342 dialog units plus spacing; the stretch absorbs
    // the remaining width, so they stay together at the start of the row.
    row->addStretch();

    // These signals report actions of the user only. Selections and text set by the handlers do
    // not raise them, so a change coming from the row is not written back to it.
    connect(m_operator, &QComboBox::activated, this, [this] { OnOperatorChosen(); });
    connect(m_field, &QComboBox::activated, this, [this] { OnFieldChosen(); });
    connect(m_condition, &QComboBox::activated, this, [this] { OnConditionChosen(); });
    connect(m_contentsEdit, &QLineEdit::textEdited, this, [this] { OnContentsEdited(); });
}

// Unbinds while the controls and m_contents, which the handlers point to, still exist.
CFindAdvancedExpressionDlg::~CFindAdvancedExpressionDlg()
{
    BindToSettings(nullptr);
    m_settings.reset();
}

void CFindAdvancedExpressionDlg::OnInitControls()
{
    // The operator box is sorted: the blank entry, "and", "or".
    m_operator->addItem(QString(), Utils::ComboItemData(kOperationBlank));
    m_operator->addItem(ywx::LoadResString(kStrAnd), Utils::ComboItemData(kOperationAnd));
    m_operator->addItem(ywx::LoadResString(kStrOr), Utils::ComboItemData(kOperationOr));
    // An operation without an entry, such as kOperationFirstRow, leaves this blank entry selected.
    m_operator->setCurrentIndex(0);
}

void CFindAdvancedExpressionDlg::DoDataExchange(bool save)
{
    // Saving moves the edit's text into m_contents; otherwise m_contents is shown in the edit.
    ExchangeText(save, m_contentsEdit, m_contents);
}

void CFindAdvancedExpressionDlg::BindToSettings(const std::shared_ptr<FindInfoSettings>& settings)
{
    // Binding the same settings again keeps the present handlers. Null settings, or settings
    // without this row, leave the page with no handlers at all.
    if (settings == m_settings) {
        return;
    }
    const std::shared_ptr<CAdvFindExpression> row =
        settings ? settings->GetRow(m_rowIndex) : nullptr;
    m_operatorDisablers.clear();
    // The handlers of the previous row go before it may go.
    m_contentsDisabler.reset();
    m_operatorSelector.reset();
    m_contentsBinding.reset();
    m_conditionSelector.reset();
    m_fieldSelector.reset();
    m_conditionFiller.reset();
    m_fieldFiller.reset();
    m_operatorShower.reset();
    m_enabledDisabler.reset();
    if (row) {
        using namespace Utils;
        m_enabledDisabler =
            std::make_shared<WindowDisablerTrigger<bool>>(true, m_operator, &row->Enabled, false);
        m_operatorShower = std::make_shared<WindowShowerTrigger<EAdvOperation>>(
            kOperationFirstRow, m_operator, &row->Operation, true);
        // The boxes are filled before their selections are set.
        m_fieldFiller =
            std::make_shared<FieldDefProviderHandler>(&settings->FieldDefs, m_field, nullptr);
        m_conditionFiller = std::make_shared<ListConditionProviderHandler>(
            &row->ConditionList, &row->Condition, m_condition);
        // A selector looks for its value among the items as soon as it is made and changes nothing
        // if no item carries it. On a box not yet filled, the row's field would therefore not be
        // shown.
        m_fieldSelector =
            std::make_shared<ComboSelSetterHandler<ywx::XChFieldDef*>>(&row->Field, m_field);
        m_conditionSelector =
            std::make_shared<ComboSelSetterHandler<ECondition>>(&row->Condition, m_condition);
        // Copies the row's contents into m_contents at once and refreshes the edit if they differ.
        m_contentsBinding = std::make_shared<SimpleValueChangeHandler<QString, QString>>(
            this, &m_contents, &row->Contents);
        m_operatorSelector =
            std::make_shared<ComboSelSetterHandler<EAdvOperation>>(&row->Operation, m_operator);
        // These three controls depend on the row's own operator, whereas the operator box above
        // depends on Enabled.
        for (QWidget* control : {static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_condition),
                                 static_cast<QWidget*>(m_contentsEdit)}) {
            m_operatorDisablers.push_back(std::make_shared<WindowDisablerTrigger<EAdvOperation>>(
                kOperationBlank, control, &row->Operation, true));
        }
        m_contentsDisabler = std::make_shared<AdvExpressionValueDisabler>(row, m_contentsEdit);
    }
    // This may release the earlier settings and their row, so it has to follow the resets above.
    // The On... methods find their row through this member.
    m_settings = settings;
}

namespace {

// Returns a shared pointer, so the row stays alive while a property is being set, even if a
// handler rebinds the page meanwhile.
std::shared_ptr<CAdvFindExpression> BoundRow(const std::shared_ptr<FindInfoSettings>& settings,
                                             int index)
{
    return settings ? settings->GetRow(index) : nullptr;
}

}  // namespace

void CFindAdvancedExpressionDlg::OnOperatorChosen()
{
    const std::shared_ptr<CAdvFindExpression> row = BoundRow(m_settings, m_rowIndex);
    const int index = m_operator->currentIndex();
    // The index is -1 when nothing is selected; the row then keeps its operation.
    if (row && index >= 0) {
        row->Operation.Set(Utils::ComboItemValue<EAdvOperation>(m_operator->itemData(index)));
    }
}

void CFindAdvancedExpressionDlg::OnFieldChosen()
{
    const std::shared_ptr<CAdvFindExpression> row = BoundRow(m_settings, m_rowIndex);
    const int index = m_field->currentIndex();
    if (row && index >= 0) {
        // The provider handler fills this box, so it also reads the field back from the item.
        // Setting the field installs a new condition list, which can change the row's condition
        // too.
        row->Field.Set(Utils::FieldDefProviderHandler::FieldOfItem(*m_field, index));
    }
}

void CFindAdvancedExpressionDlg::OnConditionChosen()
{
    const std::shared_ptr<CAdvFindExpression> row = BoundRow(m_settings, m_rowIndex);
    const int index = m_condition->currentIndex();
    if (row && index >= 0) {
        row->Condition.Set(Utils::ComboItemValue<ECondition>(m_condition->itemData(index)));
    }
}

void CFindAdvancedExpressionDlg::OnContentsEdited()
{
    // Brings the typed text into m_contents before the row is set. The contents binding then finds
    // the member already equal and leaves the edit alone while the user types.
    UpdateData(true);
    const std::shared_ptr<CAdvFindExpression> row = BoundRow(m_settings, m_rowIndex);
    if (!row) {
        return;
    }
    row->Contents.Set(m_contents);
    // The typed text also becomes the common search text. Without a bound row the method has
    // returned before this, and neither property changes.
    if (m_findWhat != nullptr) {
        m_findWhat->Set(m_contents);
    }
}

}  // namespace nsFind
