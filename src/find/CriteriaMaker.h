#pragma once

#include <QString>
#include <array>
#include <memory>

#include "core/XPtr.h"
#include "expressions/CExpression.h"
#include "find/FindEnums.h"
#include "find/FindUtils.h"
#include "find/Property.h"

namespace ywx {
class XChFieldDef;
}

namespace nsFind {

class CAdvFindExpression;
class FindInfoSettings;

// Turns the advanced rows, with the common match-case and whole-word options, into the
// criteria expression of a chart's find settings, again after every change of what it reads.
class CriteriaMaker {
public:
    // Rebuilds the maker's expression after a change of one watched property.
    template <class T>
    class Watcher final : public Utils::BaseDelegate<T> {
    public:
        Watcher(nsProp::CProperty<T>* property, CriteriaMaker* maker)
            : Utils::BaseDelegate<T>(property), m_maker(maker)
        {
        }
        bool OnChanged(const T* /*oldValue*/, const T* /*newValue*/) override
        {
            if (m_maker != nullptr) {
                m_maker->Rebuild();
            }
            return true;
        }

    private:
        CriteriaMaker* m_maker;
    };

    // The watchers of one row's properties.
    class ExpressionWatcher {
    public:
        ExpressionWatcher(CAdvFindExpression& row, CriteriaMaker* maker);

    private:
        std::shared_ptr<Watcher<ECondition>> m_condition;
        std::shared_ptr<Watcher<EAdvOperation>> m_operation;
        std::shared_ptr<Watcher<ywx::XChFieldDef*>> m_field;
        std::shared_ptr<Watcher<QString>> m_contents;
    };
    using MainSettingsWatcher = Watcher<int>;

    CriteriaMaker(nsProp::CProperty<ywx::XPtr<ywx::CExpression>>* target,
                  FindInfoSettings* settings, nsProp::CProperty<int>* matchCase,
                  nsProp::CProperty<int>* wholeWord);
    ~CriteriaMaker();
    CriteriaMaker(const CriteriaMaker&) = delete;
    CriteriaMaker& operator=(const CriteriaMaker&) = delete;

    // Builds the expression from the rows as they stand and sets the target.
    void Rebuild();
    // The expression of the rows; null when the first row gives no condition.
    ywx::XPtr<ywx::CExpression> Build() const;

private:
    nsProp::CProperty<ywx::XPtr<ywx::CExpression>>* m_target;
    nsProp::CProperty<int>* m_matchCase;
    nsProp::CProperty<int>* m_wholeWord;
    FindInfoSettings* m_settings;
    std::array<std::shared_ptr<ExpressionWatcher>, 4> m_rowWatchers;
    std::array<std::shared_ptr<MainSettingsWatcher>, 2> m_optionWatchers;
};

}  // namespace nsFind
