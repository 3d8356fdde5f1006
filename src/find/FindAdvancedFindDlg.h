#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "find/FindEnums.h"
#include "find/FindPageDlg.h"
#include "find/FindUtils.h"
#include "find/Property.h"

class QButtonGroup;
class QCheckBox;

namespace nsFind {

class CFindAdvancedExpressionDlg;
class FindInfoSettings;

// The Advanced Find page: up to four criteria rows, the search type, case and whole word, and
// where to search. Shown in the Advanced Find mode in place of the tabs.
class CFindAdvancedFindDlg final : public CFindPageDlg {
public:
    enum : int {
        kTemplateId = 13256,
        kIdCancel = 2,
        kOperatorHeading = 12934,
        kFieldHeading = 12943,
        kConditionHeading = 12959,
        kContentsHeading = 12961,
        kSelectAllRadio = 12944,
        kFirstMatchRadio = 12942,
        kMatchCaseCheck = 12941,
        kWholeWordCheck = 12940,
        kEntireChartRadio = 12938,
        kSubChartRadio = 12937,
        kSelectionRadio = 12936,
        kSearchWhereGroup = 12939,
        kFindButton = 13150,
        kStandardButton = 12935,
        kRowsPlaceholder = 13149,
    };

    // Makes the four rows under the headings and binds them to the current chart's settings.
    class AdvancedDataSetter final : public Utils::BaseDelegate<std::shared_ptr<FindInfoSettings>> {
    public:
        AdvancedDataSetter(nsProp::CProperty<std::shared_ptr<FindInfoSettings>>* current,
                           nsProp::CProperty<QString>* findWhat, CFindAdvancedFindDlg* page);
        ~AdvancedDataSetter() override;
        bool OnChanging(const std::shared_ptr<FindInfoSettings>* oldValue,
                        const std::shared_ptr<FindInfoSettings>* newValue) override;
        CFindAdvancedExpressionDlg* GetRow(int index) const;

    private:
        std::array<std::shared_ptr<CFindAdvancedExpressionDlg>, 4> m_rows;
    };

    CFindAdvancedFindDlg(IFindProcessor* processor, QWidget* parent);
    ~CFindAdvancedFindDlg() override;

    // Enter: the search, then the find window closes.
    void OnOK() override;
    void OnCancel() override;
    void Search();
    // Row 0 to 3; null before the page is initialised.
    CFindAdvancedExpressionDlg* GetRow(int index) const;

    int m_searchType = 0;
    int m_wholeWord = 0;
    int m_matchCase = 0;
    int m_searchArea = 0;

protected:
    void OnInitControls() override;
    void DoDataExchange(bool save) override;

private:
    void OnClicked(int id);

    QButtonGroup* m_typeGroup;
    QButtonGroup* m_areaGroup;
    QCheckBox* m_wholeWordBox;
    QCheckBox* m_matchCaseBox;
    QWidget* m_placeholder;
    std::vector<std::shared_ptr<nsProp::IDelegate<EFindMode>>> m_modeWatchers;
    std::vector<std::shared_ptr<nsProp::IDelegate<ESearchType>>> m_searchTypeWatchers;
    std::shared_ptr<nsProp::IDelegate<int>> m_wholeWordBinding;
    std::shared_ptr<nsProp::IDelegate<int>> m_matchCaseBinding;
    std::shared_ptr<nsProp::IDelegate<ESearchArea>> m_areaBinding;
    std::shared_ptr<nsProp::IDelegate<ESearchType>> m_entireChartDisabler;
    std::shared_ptr<AdvancedDataSetter> m_rowsSetter;
};

}  // namespace nsFind
