#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "find/ControlBindings.h"
#include "find/FindEnums.h"
#include "find/FindSettings.h"
#include "find/FindUtils.h"
#include "find/Synchronizers.h"

class QComboBox;

namespace ywx {
class XChFieldDef;
}

namespace nsFind {

class CAdvFindExpression;
class IComboInit;

namespace Utils {

// "Option(s) Selected:   " with the options set; empty when neither is. Only 1 counts as set.
QString OptionSummaryText(int matchCase, int wholeWord);

// Gives the focus back to the control last focused on a page when the property takes the
// trigger value (the page becoming current).
template <class T>
class FocusSetterHandler final : public BaseTrigger<T> {
public:
    FocusSetterHandler(const T& triggerValue, nsProp::CProperty<T>* property, QWidget* window)
        : BaseTrigger<T>(triggerValue, property), m_window(window)
    {
        if (property != nullptr) {
            const T current = property->Get();
            OnChanging(&current, &current);
        }
    }
    bool OnChanging(const T* /*oldValue*/, const T* newValue) override
    {
        if (*newValue == this->TriggerValue() && !m_window.isNull()) {
            m_window->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    void SetWindow(QWidget* window) { m_window = window; }
    QWidget* GetWindow() const { return m_window.data(); }

private:
    QPointer<QWidget> m_window;
};

// Writes the option summary into a label when the watched property says it is due.
template <class T>
class ChangeCaseAndWholeWatcher : public BaseDelegate<T> {
public:
    ChangeCaseAndWholeWatcher(nsProp::CProperty<T>* watched, QWidget* label,
                              nsProp::CProperty<int>* matchCase, nsProp::CProperty<int>* wholeWord)
        : BaseDelegate<T>(watched), m_label(label), m_matchCase(matchCase), m_wholeWord(wholeWord)
    {
    }

protected:
    // Runs the reaction once with the current value; subclasses call it from their constructor.
    void Start()
    {
        if (this->Property() != nullptr) {
            const T current = this->Property()->Get();
            this->OnChanging(&current, &current);
        }
    }
    void WriteSummary(bool clear)
    {
        if (m_label.isNull()) {
            return;
        }
        const int matchCase = m_matchCase != nullptr ? m_matchCase->Get() : 0;
        const int wholeWord = m_wholeWord != nullptr ? m_wholeWord->Get() : 0;
        SetControlText(m_label.data(), clear ? QString() : OptionSummaryText(matchCase, wholeWord));
    }

private:
    QPointer<QWidget> m_label;
    nsProp::CProperty<int>* m_matchCase;
    nsProp::CProperty<int>* m_wholeWord;
};

// The Find page's summary, refreshed each time the page becomes current.
class ChangeCaseAndWholeWatcherForFind final : public ChangeCaseAndWholeWatcher<EFindMode> {
public:
    ChangeCaseAndWholeWatcherForFind(nsProp::CProperty<EFindMode>* mode, QWidget* label,
                                     nsProp::CProperty<int>* matchCase,
                                     nsProp::CProperty<int>* wholeWord);
    bool OnChanging(const EFindMode* oldValue, const EFindMode* newValue) override;
};

// The Replace page's summary: cleared while the options panel shows the options itself.
class ChangeCaseAndWholeWatcherForReplace final : public ChangeCaseAndWholeWatcher<bool> {
public:
    ChangeCaseAndWholeWatcherForReplace(nsProp::CProperty<bool>* optionsShown, QWidget* label,
                                        nsProp::CProperty<int>* matchCase,
                                        nsProp::CProperty<int>* wholeWord);
    bool OnChanging(const bool* oldValue, const bool* newValue) override;
};

using FindInfoSettingsPtr = std::shared_ptr<FindInfoSettings>;

// Disables the "Find what" edit while the current chart's blank fields are to be replaced.
class FWhatDisablerFindInfoWatcher final : public BaseDelegate<FindInfoSettingsPtr> {
public:
    FWhatDisablerFindInfoWatcher(nsProp::CProperty<FindInfoSettingsPtr>* current, QWidget* edit);
    ~FWhatDisablerFindInfoWatcher() override;
    bool OnChanging(const FindInfoSettingsPtr* oldValue,
                    const FindInfoSettingsPtr* newValue) override;

private:
    std::shared_ptr<WindowDisablerTrigger<int>> m_disabler;
    QPointer<QWidget> m_edit;
};

// Fills a row's comparison box from the row's list of comparisons, showing the row's one.
class ListConditionProviderHandler final : public BaseDelegate<std::shared_ptr<IComboInit>> {
public:
    ListConditionProviderHandler(nsProp::CProperty<std::shared_ptr<IComboInit>>* list,
                                 nsProp::CProperty<ECondition>* condition, QComboBox* combo);
    bool OnChanging(const std::shared_ptr<IComboInit>* oldValue,
                    const std::shared_ptr<IComboInit>* newValue) override;

private:
    QPointer<QComboBox> m_combo;
    nsProp::CProperty<ECondition>* m_condition;
};

// Disables a row's contents edit for the comparisons that take no contents; otherwise the
// edit is enabled while the row has an operator.
class AdvExpressionValueDisabler final : public BaseDelegate<ECondition> {
public:
    AdvExpressionValueDisabler(std::shared_ptr<CAdvFindExpression> row, QWidget* edit);
    ~AdvExpressionValueDisabler() override;
    bool OnChanging(const ECondition* oldValue, const ECondition* newValue) override;

private:
    QPointer<QWidget> m_edit;
    std::shared_ptr<CAdvFindExpression> m_row;
};

// Lists the fields the current chart offers for replacement in "Replace in:" and shows the
// chosen one.
class FillComboByFindInfoWatcher final : public BaseDelegate<FindInfoSettingsPtr> {
public:
    // No pictures, no fields of flag bit 18 and no formula fields.
    class FieldsFilter final : public FieldDefProviderHandler::IFieldsFilter {
    public:
        bool Accept(ywx::XChFieldDef* field) override;
    };

    FillComboByFindInfoWatcher(nsProp::CProperty<FindInfoSettingsPtr>* current, QComboBox* combo);
    ~FillComboByFindInfoWatcher() override;
    bool OnChanging(const FindInfoSettingsPtr* oldValue,
                    const FindInfoSettingsPtr* newValue) override;

private:
    QPointer<QComboBox> m_combo;
    std::shared_ptr<FieldDefProviderHandler> m_filler;
    std::shared_ptr<ComboSelSetterHandler<ywx::XChFieldDef*>> m_selector;
};

// Binds "Replace blank fields" to the current chart: its check state, its enabled state (only
// with a field chosen) and its reset when the options panel collapses.
class AddReplaceBlankHandlerWatcher final : public BaseDelegate<FindInfoSettingsPtr> {
public:
    AddReplaceBlankHandlerWatcher(nsProp::CProperty<FindInfoSettingsPtr>* current,
                                  nsProp::CProperty<bool>* optionsShown, CFindPageDlg* panel,
                                  int* replaceBlank);
    ~AddReplaceBlankHandlerWatcher() override;
    bool OnChanging(const FindInfoSettingsPtr* oldValue,
                    const FindInfoSettingsPtr* newValue) override;

private:
    void Release();

    QPointer<CFindPageDlg> m_panel;
    int* m_replaceBlank;
    nsProp::CProperty<bool>* m_optionsShown;
    std::shared_ptr<SimpleValueChangeHandler<int, int>> m_binding;
    std::shared_ptr<WindowDisablerTrigger<ywx::XChFieldDef*>> m_disabler;
    std::shared_ptr<ChangePropertyHandler<bool>> m_collapseReset;
};

// Disables the "Selection" radio while the current chart has no box selected.
class SelAreaDisablerHandler final : public BaseDelegate<FindInfoSettingsPtr> {
public:
    SelAreaDisablerHandler(nsProp::CProperty<FindInfoSettingsPtr>* current, QWidget* radio);
    ~SelAreaDisablerHandler() override;
    bool OnChanging(const FindInfoSettingsPtr* oldValue,
                    const FindInfoSettingsPtr* newValue) override;

private:
    QPointer<QWidget> m_radio;
    std::shared_ptr<WindowDisablerTrigger<ESelectionState>> m_disabler;
};

}  // namespace Utils
}  // namespace nsFind
