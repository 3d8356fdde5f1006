#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <utility>

#include "find/Property.h"

namespace nsFind {

namespace Utils {

// The base of every observer: attached to its property for exactly its own lifetime.
template <class T>
class BaseDelegate : public nsProp::IDelegate<T> {
public:
    explicit BaseDelegate(nsProp::CProperty<T>* property) : m_property(property)
    {
        if (m_property != nullptr) {
            m_property->Attach(this);
        }
    }
    ~BaseDelegate() override
    {
        if (m_property != nullptr) {
            m_property->Detach(this);
        }
    }
    BaseDelegate(const BaseDelegate&) = delete;
    BaseDelegate& operator=(const BaseDelegate&) = delete;

    bool OnChanging(const T* /*oldValue*/, const T* /*newValue*/) override { return true; }
    bool OnChanged(const T* /*oldValue*/, const T* /*newValue*/) override { return true; }

protected:
    nsProp::CProperty<T>* Property() const { return m_property; }

private:
    nsProp::CProperty<T>* m_property;
};

// An observer that reacts when the property takes, or leaves, one value.
template <class T>
class BaseTrigger : public BaseDelegate<T> {
public:
    BaseTrigger(const T& triggerValue, nsProp::CProperty<T>* property)
        : BaseDelegate<T>(property), m_trigger(triggerValue)
    {
    }

protected:
    const T& TriggerValue() const { return m_trigger; }

private:
    T m_trigger;
};

// Something to run when a property takes a value.
class ITrigAction {
public:
    virtual ~ITrigAction() = default;
    virtual void Execute() = 0;
};

// Sets a property to a stored value, through its checker and observers.
template <class T>
class PropValueSetter final : public ITrigAction {
public:
    PropValueSetter(const T& value, nsProp::CProperty<T>* target) : m_value(value), m_target(target)
    {
    }
    void Execute() override
    {
        if (m_target != nullptr) {
            m_target->Set(m_value);
        }
    }

private:
    T m_value;
    nsProp::CProperty<T>* m_target;
};

// Runs the actions registered under the value the property changes to, in registration order.
template <class T>
class ChangePropertyHandler final : public BaseDelegate<T> {
public:
    explicit ChangePropertyHandler(nsProp::CProperty<T>* property) : BaseDelegate<T>(property) {}

    // An action under the current value runs at once.
    void AddAction(const T& value, std::shared_ptr<ITrigAction> action)
    {
        if (!action) {
            return;
        }
        m_actions.emplace(value, action);
        if (this->Property() != nullptr && this->Property()->Get() == value) {
            action->Execute();
        }
    }

    bool OnChanging(const T* /*oldValue*/, const T* newValue) override
    {
        auto [first, last] = m_actions.equal_range(*newValue);
        // Copies: an action may add actions of its own.
        std::vector<std::shared_ptr<ITrigAction>> run;
        for (auto it = first; it != last; ++it) {
            run.push_back(it->second);
        }
        for (const auto& action : run) {
            action->Execute();
        }
        return true;
    }

private:
    std::multimap<T, std::shared_ptr<ITrigAction>> m_actions;
};

// Sets a flag of a window (shown, enabled) while the property holds the trigger value, and
// clears it when the property leaves that value; inverted, the other way round.
template <class T, void (QWidget::*SetFlag)(bool)>
class WindowFlagTrigger final : public BaseTrigger<T> {
public:
    WindowFlagTrigger(const T& triggerValue, QWidget* window, nsProp::CProperty<T>* property,
                      bool invert)
        : BaseTrigger<T>(triggerValue, property), m_window(window), m_invert(invert)
    {
        if (property != nullptr) {
            OnChanging(&this->TriggerValue(), &property->Get());
        }
    }
    bool OnChanging(const T* oldValue, const T* newValue) override
    {
        if (m_window.isNull()) {
            return true;
        }
        if (*newValue == this->TriggerValue()) {
            (m_window.data()->*SetFlag)(!m_invert);
        } else if (*oldValue == this->TriggerValue()) {
            (m_window.data()->*SetFlag)(m_invert);
        }
        return true;
    }

private:
    QPointer<QWidget> m_window;
    bool m_invert;
};

// Shows a window while the property holds the trigger value (hides it, inverted).
template <class T>
using WindowShowerTrigger = WindowFlagTrigger<T, &QWidget::setVisible>;
// Enables a window while the property holds the trigger value (disables it, with the flag).
template <class T>
using WindowDisablerTrigger = WindowFlagTrigger<T, &QWidget::setEnabled>;

}  // namespace Utils
}  // namespace nsFind
