#pragma once

#include <memory>

#include "find/FindUtils.h"
#include "find/Property.h"

namespace nsFind {

class IFindProcessor;

// Tells whether a result list is stale for the search a processor would run now.
class IBuildHandler {
public:
    virtual ~IBuildHandler() = default;
    virtual bool NeedsRebuild(IFindProcessor* processor) = 0;
};

namespace Utils {

// Keeps bits of its owner's change set equal to "the property now differs from its value when
// this fixer was made": a value changed and changed back clears them again.
template <class T>
class ChangeFixerHandler final : public BaseDelegate<T> {
public:
    ChangeFixerHandler(int* changes, int setMask, int clearMask, nsProp::CProperty<T>* property,
                       std::shared_ptr<nsProp::IValueChangeChecker<T>> checker = nullptr)
        : BaseDelegate<T>(property),
          m_changes(changes),
          m_setMask(setMask),
          m_clearMask(clearMask),
          m_reference(property != nullptr ? property->Get() : T()),
          m_checker(std::move(checker))
    {
        OnChanged(&m_reference, &m_reference);
    }

    bool OnChanged(const T* /*oldValue*/, const T* newValue) override
    {
        if (m_changes == nullptr) {
            return true;
        }
        const bool differs =
            m_checker ? m_checker->IsChange(newValue, &m_reference) : !(*newValue == m_reference);
        if (differs) {
            *m_changes |= m_setMask;
        } else {
            *m_changes &= ~m_clearMask;
        }
        return true;
    }

private:
    int* m_changes;
    int m_setMask;
    int m_clearMask;
    T m_reference;
    std::shared_ptr<nsProp::IValueChangeChecker<T>> m_checker;
};

}  // namespace Utils
}  // namespace nsFind
