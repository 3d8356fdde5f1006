#pragma once

#include <memory>

#include "find/FindEnums.h"
#include "find/FindPageDlg.h"
#include "find/Property.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace nsFind {

namespace Utils {
class FillComboByFindInfoWatcher;
class AddReplaceBlankHandlerWatcher;
class SelAreaDisablerHandler;
}  // namespace Utils

// The options panel of the Replace page: the field to replace in, blank fields, whole word and
// case, and where to search. Shown while the Replace settings say the options are shown.
class CFindReplaceMore final : public CFindPageDlg {
public:
    enum : int {
        kTemplateId = 13257,
        kSeparator = 12920,
        kReplaceInLabel = 12919,
        kReplaceInCombo = 12918,
        kReplaceBlankCheck = 13110,
        kWholeWordCheck = 12917,
        kMatchCaseCheck = 12916,
        kEntireChartRadio = 12923,
        kSubChartRadio = 12922,
        kSelectionRadio = 12921,
        kSearchWhereGroup = 12924,
    };

    CFindReplaceMore(IFindProcessor* processor, QWidget* parent);
    ~CFindReplaceMore() override;

    void OnCancel() override;

    int m_wholeWord = 0;
    int m_matchCase = 0;
    int m_replaceBlank = 0;
    int m_searchArea = 0;

protected:
    void OnInitControls() override;
    void DoDataExchange(bool save) override;

private:
    void OnClicked(int id);
    void OnFieldChosen();

    QComboBox* m_fields;
    QCheckBox* m_blank;
    QCheckBox* m_wholeWordBox;
    QCheckBox* m_matchCaseBox;
    QButtonGroup* m_area;
    std::shared_ptr<nsProp::IDelegate<bool>> m_panelShower;
    std::shared_ptr<nsProp::IDelegate<int>> m_wholeWordBinding;
    std::shared_ptr<nsProp::IDelegate<int>> m_matchCaseBinding;
    std::shared_ptr<nsProp::IDelegate<ESearchArea>> m_areaBinding;
    std::shared_ptr<Utils::FillComboByFindInfoWatcher> m_fieldListWatcher;
    std::shared_ptr<Utils::AddReplaceBlankHandlerWatcher> m_blankWatcher;
    std::shared_ptr<Utils::SelAreaDisablerHandler> m_selectionWatcher;
};

}  // namespace nsFind
