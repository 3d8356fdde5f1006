#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "find/FindEnums.h"
#include "find/FindPageDlg.h"
#include "find/Property.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nsFind {

namespace Utils {
template <class T>
class FocusSetterHandler;
class ChangeCaseAndWholeWatcherForFind;
template <class M, class P>
class SimpleValueChangeHandler;
template <class T, void (QWidget::*SetFlag)(bool)>
class WindowFlagTrigger;
}  // namespace Utils

// The Find page: the text to find, all matches at once or one at a time, and the way to
// Advanced Find. Its controls follow the common settings.
class CFindFindDlg final : public CFindPageDlg {
public:
    // Control ids.
    enum : int {
        kTemplateId = 13112,
        kIdOk = 1,
        kIdCancel = 2,
        kFindWhatEdit = 12928,
        kFindWhatLabel = 12929,
        kOptionSummary = 12925,
        kSelectAllRadio = 12944,
        kFirstMatchRadio = 12942,
        kAdvancedButton = 12935,
    };

    CFindFindDlg(IFindProcessor* processor, QWidget* parent);
    ~CFindFindDlg() override;

    void OnOK() override;
    void OnCancel() override;

    QString m_findWhat;
    int m_searchType = 0;

protected:
    void OnInitControls() override;
    void DoDataExchange(bool save) override;
    void OnControlFocused(QWidget* control) override;

private:
    void OnSearchTypeClicked();
    void OnFindWhatEdited();

    QLineEdit* m_edit;
    QButtonGroup* m_radios;
    std::shared_ptr<nsProp::IDelegate<EFindMode>> m_pageShower;
    std::shared_ptr<nsProp::IDelegate<QString>> m_findWhatBinding;
    std::vector<std::shared_ptr<nsProp::IDelegate<ESearchType>>> m_searchTypeBindings;
    std::shared_ptr<Utils::FocusSetterHandler<EFindMode>> m_focusSetter;
    std::shared_ptr<Utils::ChangeCaseAndWholeWatcherForFind> m_optionsWatcher;
};

}  // namespace nsFind
