#pragma once

#include <QString>
#include <memory>

#include "find/FindEnums.h"
#include "find/FindPageDlg.h"
#include "find/Property.h"

class QLineEdit;

namespace nsFind {

class CFindReplaceMore;

namespace Utils {
template <class T>
class FocusSetterHandler;
class ChangeCaseAndWholeWatcherForReplace;
class FWhatDisablerFindInfoWatcher;
}  // namespace Utils

// The Replace page: the text to find and its replacement, Find Next, Replace and Replace All,
// and the options panel below. Its controls follow the common and Replace settings.
class CFindReplaceDlg final : public CFindPageDlg {
public:
    enum : int {
        kTemplateId = 13255,
        kIdCancel = 2,
        kFindWhatEdit = 12928,
        kFindWhatLabel = 12929,
        kReplaceWithEdit = 12926,
        kReplaceWithLabel = 12927,
        kOptionSummary = 12925,
        kReplaceButton = 13148,
        kReplaceAllButton = 12915,
        kMoreButton = 12914,
        kFindNextButton = 12913,
    };

    CFindReplaceDlg(IFindProcessor* processor, QWidget* parent);
    ~CFindReplaceDlg() override;

    // Enter: one Replace, then the find window closes.
    void OnOK() override;
    void OnCancel() override;
    // One run with the search and replace types; both are restored afterwards.
    void Run(ESearchType searchType, EReplaceType replaceType);

    CFindReplaceMore* GetOptionsPanel() const { return m_panel; }

    QString m_findWhat;
    QString m_replaceWith;

protected:
    void OnInitControls() override;
    void DoDataExchange(bool save) override;
    void OnControlFocused(QWidget* control) override;

private:
    void OnEdited();

    QLineEdit* m_findEdit;
    QLineEdit* m_replaceEdit;
    // A child of the page: it goes with it.
    CFindReplaceMore* m_panel;
    std::shared_ptr<nsProp::IDelegate<EFindMode>> m_pageShower;
    std::shared_ptr<nsProp::IDelegate<QString>> m_findWhatBinding;
    std::shared_ptr<nsProp::IDelegate<QString>> m_replaceWithBinding;
    std::shared_ptr<nsProp::IDelegate<bool>> m_lessRenamer;
    std::shared_ptr<nsProp::IDelegate<bool>> m_moreRenamer;
    std::shared_ptr<Utils::FWhatDisablerFindInfoWatcher> m_findWhatDisabler;
    std::shared_ptr<Utils::FocusSetterHandler<EFindMode>> m_focusSetter;
    std::shared_ptr<Utils::ChangeCaseAndWholeWatcherForReplace> m_optionsWatcher;
};

}  // namespace nsFind
