#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace nsProp {

// An observer of a property: told before and after each change. The answers are not used.
template <class T>
class IDelegate {
public:
    virtual ~IDelegate() = default;
    // The property still holds the old value.
    virtual bool OnChanging(const T* oldValue, const T* newValue) = 0;
    // The property already holds the new value.
    virtual bool OnChanged(const T* oldValue, const T* newValue) = 0;
};

// Decides whether a proposed value is a change of the current one.
template <class T>
class IValueChangeChecker {
public:
    virtual ~IValueChangeChecker() = default;
    virtual bool IsChange(const T* current, const T* proposed) = 0;
};

// Plain inequality: values, texts by their characters (case-sensitive), pointers and shared
// pointers by the address they hold, so a new object with equal contents is a change.
template <class T>
class StandardValueChecker final : public IValueChangeChecker<T> {
public:
    bool IsChange(const T* current, const T* proposed) override { return !(*current == *proposed); }
};

template <class T>
std::shared_ptr<IValueChangeChecker<T>> MakeStandardChecker()
{
    return std::make_shared<StandardValueChecker<T>>();
}

// An observable value. Observers are called in the order they attached; one that detaches
// while a change is being announced is not called again, and one that attaches meanwhile hears
// only the later changes.
template <class T>
class CProperty {
public:
    explicit CProperty(T initial = T(),
                       std::shared_ptr<IValueChangeChecker<T>> checker = MakeStandardChecker<T>())
        : m_value(std::move(initial)), m_checker(std::move(checker))
    {
    }
    CProperty(const CProperty&) = delete;
    CProperty& operator=(const CProperty&) = delete;

    const T& Get() const { return m_value; }

    void Set(const T& proposed)
    {
        if (m_checker && !m_checker->IsChange(&m_value, &proposed)) {
            return;
        }
        // The proposed value may live in an observer that the passes destroy.
        const T next = proposed;
        ++m_passes;
        const size_t count = m_observers.size();
        for (size_t i = 0; i < count && i < m_observers.size(); ++i) {
            if (IDelegate<T>* observer = m_observers[i]) {
                observer->OnChanging(&m_value, &next);
            }
        }
        T old = std::move(m_value);
        m_value = next;
        for (size_t i = 0; i < count && i < m_observers.size(); ++i) {
            if (IDelegate<T>* observer = m_observers[i]) {
                observer->OnChanged(&old, &m_value);
            }
        }
        if (--m_passes == 0 && m_holes) {
            std::erase(m_observers, nullptr);
            m_holes = false;
        }
    }

    void Attach(IDelegate<T>* observer)
    {
        if (observer == nullptr) {
            return;
        }
        for (IDelegate<T>* attached : m_observers) {
            if (attached == observer) {
                return;
            }
        }
        m_observers.push_back(observer);
    }

    void Detach(IDelegate<T>* observer)
    {
        for (IDelegate<T>*& attached : m_observers) {
            if (attached == observer) {
                // During a pass the slot is emptied, so that the walk's indexes stay valid.
                if (m_passes > 0) {
                    attached = nullptr;
                    m_holes = true;
                } else {
                    std::erase(m_observers, observer);
                }
                return;
            }
        }
    }

    size_t ObserverCount() const
    {
        size_t count = 0;
        for (IDelegate<T>* attached : m_observers) {
            count += attached != nullptr ? 1 : 0;
        }
        return count;
    }

private:
    std::vector<IDelegate<T>*> m_observers;
    T m_value;
    std::shared_ptr<IValueChangeChecker<T>> m_checker;
    int m_passes = 0;
    bool m_holes = false;
};

}  // namespace nsProp
