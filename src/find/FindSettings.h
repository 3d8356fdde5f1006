#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "find/FindEnums.h"
#include "find/FindUtils.h"
#include "find/Property.h"

namespace ywx {
class XChFieldDef;
class XChSubChart;
class XProject;
}  // namespace ywx

namespace nsFind {

class CAdvFindExpression;
class CriteriaMaker;
class EditFieldCorrector;
class FindInfoSettings;
class FindsHistories;

// The field definitions the field lists offer: null ("Any Field") first, then the project's
// definitions in the project's order.
class CProviderFieldDefs {
public:
    explicit CProviderFieldDefs(ywx::XProject* project);
    const std::vector<ywx::XChFieldDef*>& GetFieldDefs() const { return m_fieldDefs; }
    // Whether the list holds exactly the project's definitions (in any order).
    bool IsUpToDate(ywx::XProject* project) const;

private:
    std::vector<ywx::XChFieldDef*> m_fieldDefs;
    // The list holds its definitions, so that a row or the settings never name a deleted one.
    std::vector<ywx::XPtr<ywx::XChFieldDef>> m_held;
};

// The searched texts of this run of the program, most recent first. The objects carry no data:
// the common settings take a new one for every text added, so that its observers hear of it.
class FindsHistories {
public:
    // The process-wide list.
    static QStringList& ProcessHistory();
};

// Moves the text to the front of the history (an equal entry changes place with the first
// one; a new text goes in front) and answers a new history object.
std::shared_ptr<FindsHistories> AddHistory(const std::shared_ptr<FindsHistories>& current,
                                           const QString& text);

// The settings every page of the find window and every chart share.
class CommonSettings {
public:
    CommonSettings();
    CommonSettings(const CommonSettings&) = delete;
    CommonSettings& operator=(const CommonSettings&) = delete;

    nsProp::CProperty<bool> Shown{false};
    nsProp::CProperty<EFindMode> Mode{kModeNone};
    nsProp::CProperty<ESearchType> SearchType{kSearchOneByOne};
    nsProp::CProperty<QString> FindWhat{QString()};
    nsProp::CProperty<QString> Caption{QString()};
    nsProp::CProperty<int> MatchCase{0};
    nsProp::CProperty<int> WholeWord{0};
    nsProp::CProperty<int> AvailableModes{0};
    nsProp::CProperty<std::shared_ptr<FindInfoSettings>> CurrentSettings{nullptr};
    nsProp::CProperty<std::shared_ptr<EditFieldCorrector>> FieldCorrector{nullptr};
    nsProp::CProperty<std::shared_ptr<FindsHistories>> Histories;
};

// Sets a property back to a stored value when the find window leaves the Replace page.
template <class T>
class ResetModePropHandler final : public Utils::BaseDelegate<EFindMode> {
public:
    ResetModePropHandler(nsProp::CProperty<EFindMode>* mode, nsProp::CProperty<T>* target,
                         const T& value)
        : BaseDelegate<EFindMode>(mode), m_target(target), m_value(value)
    {
    }
    bool OnChanging(const EFindMode* oldValue, const EFindMode* newValue) override
    {
        if (*oldValue == kModeReplace && *newValue != kModeReplace && m_target != nullptr) {
            m_target->Set(m_value);
        }
        return true;
    }

private:
    nsProp::CProperty<T>* m_target;
    T m_value;
};

// The settings of the Replace page.
class ReplaceSettings {
public:
    explicit ReplaceSettings(std::shared_ptr<CommonSettings> common);
    ReplaceSettings(const ReplaceSettings&) = delete;
    ReplaceSettings& operator=(const ReplaceSettings&) = delete;

    const std::shared_ptr<CommonSettings>& GetCommon() const { return m_common; }

private:
    std::shared_ptr<CommonSettings> m_common;

public:
    nsProp::CProperty<QString> ReplaceWith{QString()};
    nsProp::CProperty<bool> OptionsShown{false};
    nsProp::CProperty<EReplaceType> ReplaceType{kReplaceTypeFind};
    nsProp::CProperty<ESearchArea> SearchArea{kAreaActiveSubChart};

private:
    // Released before the properties they set.
    std::shared_ptr<ResetModePropHandler<bool>> m_optionsReset;
    std::shared_ptr<ResetModePropHandler<EReplaceType>> m_typeReset;
};

namespace Utils {

class FindInfoSynhronizer;
template <class T>
class ValueCopierHandler;

// Selecting all matches works in the sub-chart shown: choosing that search type moves the
// advanced area off the entire chart.
class SearchAreaByTypeReseter final : public BaseDelegate<ESearchType> {
public:
    SearchAreaByTypeReseter(nsProp::CProperty<ESearchType>* type,
                            nsProp::CProperty<ESearchArea>* area)
        : BaseDelegate<ESearchType>(type), m_area(area)
    {
    }
    bool OnChanging(const ESearchType* oldValue, const ESearchType* newValue) override;

private:
    nsProp::CProperty<ESearchArea>* m_area;
};

}  // namespace Utils

// The settings of the Advanced Find page.
class AdvancedSettings {
public:
    explicit AdvancedSettings(std::shared_ptr<CommonSettings> common);
    AdvancedSettings(const AdvancedSettings&) = delete;
    AdvancedSettings& operator=(const AdvancedSettings&) = delete;

    const std::shared_ptr<CommonSettings>& GetCommon() const { return m_common; }

private:
    std::shared_ptr<CommonSettings> m_common;

public:
    nsProp::CProperty<ESearchArea> SearchArea{kAreaActiveSubChart};

private:
    std::shared_ptr<Utils::SearchAreaByTypeReseter> m_areaReset;
};

// The find settings of one chart view.
class FindInfoSettings {
public:
    // The rows of the advanced search.
    static constexpr int kRowCount = 4;

    explicit FindInfoSettings(std::shared_ptr<CommonSettings> common);
    virtual ~FindInfoSettings();
    FindInfoSettings(const FindInfoSettings&) = delete;
    FindInfoSettings& operator=(const FindInfoSettings&) = delete;

    const std::shared_ptr<CommonSettings>& GetCommon() const { return m_common; }
    // Row index of the advanced search; null outside 0 to kRowCount - 1.
    std::shared_ptr<CAdvFindExpression> GetRow(int index) const
    {
        return index >= 0 && index < kRowCount ? m_rows[size_t(index)] : nullptr;
    }

private:
    std::shared_ptr<CommonSettings> m_common;

public:
    nsProp::CProperty<int> ReplaceBlank{0};
    nsProp::CProperty<ywx::XChFieldDef*> FieldDef{nullptr};
    nsProp::CProperty<ywx::XChSubChart*> SubChart{nullptr};
    nsProp::CProperty<ESelectionState> SelectionState{kNothingSelected};
    nsProp::CProperty<bool> SelectionChanged{false};
    nsProp::CProperty<std::shared_ptr<CProviderFieldDefs>> FieldDefs{nullptr};
    // Without a checker: every assignment, an equal one too, is announced.
    nsProp::CProperty<ywx::XPtr<ywx::CExpression>> Expression{ywx::XPtr<ywx::CExpression>(),
                                                              nullptr};

private:
    // Released by the destructor, in this order, while what they watch still exists.
    std::shared_ptr<Utils::ChangePropertyHandler<ywx::XChFieldDef*>> m_fieldDefReset;
    // Holds the sub-chart named by SubChart while it is named there.
    std::shared_ptr<nsProp::IDelegate<ywx::XChSubChart*>> m_subChartHold;
    std::shared_ptr<Utils::FindInfoSynhronizer> m_synchronizer;
    std::shared_ptr<CriteriaMaker> m_criteriaMaker;
    std::shared_ptr<Utils::ValueCopierHandler<QString>> m_findWhatCopier;
    std::array<std::shared_ptr<CAdvFindExpression>, kRowCount> m_rows;
};

}  // namespace nsFind
