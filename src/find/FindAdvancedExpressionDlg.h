#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "find/FindEnums.h"
#include "find/FindPageDlg.h"
#include "find/Property.h"

class QComboBox;
class QLineEdit;

namespace ywx {
class XChFieldDef;
}

namespace nsFind {

class FindInfoSettings;

// One criteria row of the Advanced Find page: how it joins the rows above, a field, a
// comparison and the contents. It shows the row of its index of the current chart's settings.
class CFindAdvancedExpressionDlg final : public CFindPageDlg {
public:
    enum : int {
        kTemplateId = 13258,
        kOperatorCombo = 12933,
        kFieldCombo = 12960,
        kConditionCombo = 12958,
        kContentsEdit = 12957,
    };

    // findWhat is given for the first row only, whose contents are the text to find.
    CFindAdvancedExpressionDlg(int rowIndex, nsProp::CProperty<QString>* findWhat, QWidget* parent);
    ~CFindAdvancedExpressionDlg() override;

    // Shows row rowIndex of settings; empty settings leave the controls as they are, unbound.
    void BindToSettings(const std::shared_ptr<FindInfoSettings>& settings);
    const std::shared_ptr<FindInfoSettings>& GetSettings() const { return m_settings; }

    QString m_contents;

protected:
    void OnInitControls() override;
    void DoDataExchange(bool save) override;

private:
    void OnOperatorChosen();
    void OnFieldChosen();
    void OnConditionChosen();
    void OnContentsEdited();

    QComboBox* m_operator;
    QComboBox* m_field;
    QComboBox* m_condition;
    QLineEdit* m_contentsEdit;
    nsProp::CProperty<QString>* m_findWhat;
    std::shared_ptr<FindInfoSettings> m_settings;
    int m_rowIndex;
    std::shared_ptr<nsProp::IDelegate<bool>> m_enabledDisabler;
    std::shared_ptr<nsProp::IDelegate<EAdvOperation>> m_operatorShower;
    std::shared_ptr<void> m_fieldFiller;
    std::shared_ptr<void> m_conditionFiller;
    std::shared_ptr<nsProp::IDelegate<ywx::XChFieldDef*>> m_fieldSelector;
    std::shared_ptr<nsProp::IDelegate<ECondition>> m_conditionSelector;
    std::shared_ptr<nsProp::IDelegate<QString>> m_contentsBinding;
    std::shared_ptr<nsProp::IDelegate<EAdvOperation>> m_operatorSelector;
    std::shared_ptr<nsProp::IDelegate<ECondition>> m_contentsDisabler;
    std::vector<std::shared_ptr<nsProp::IDelegate<EAdvOperation>>> m_operatorDisablers;
};

}  // namespace nsFind
