#pragma once

#include <memory>

#include "find/FindSettings.h"
#include "find/FindUtils.h"

namespace nsFind {

class IFindHolder;

// How the processors and pages of the find window reach its settings and the find holder.
class IFindSettingsContainer {
public:
    virtual ~IFindSettingsContainer() = default;
    virtual IFindHolder* GetHolder() = 0;
    virtual std::shared_ptr<CommonSettings> GetCommonSettings() = 0;
    virtual std::shared_ptr<ReplaceSettings> GetReplaceSettings() = 0;
    virtual std::shared_ptr<AdvancedSettings> GetAdvancedSettings() = 0;
    // The height of the find window, in dialog units.
    virtual void SetHeight(int height) = 0;
};

namespace Utils {

// Gives the find window a height when the property takes the trigger value; leaving the value
// changes nothing.
template <class T>
class HeightChangerTrigger final : public BaseTrigger<T> {
public:
    HeightChangerTrigger(const T& triggerValue, int height, nsProp::CProperty<T>* property,
                         IFindSettingsContainer* container)
        : BaseTrigger<T>(triggerValue, property), m_container(container), m_height(height)
    {
        if (property != nullptr) {
            OnChanging(&this->TriggerValue(), &property->Get());
        }
    }
    bool OnChanging(const T* /*oldValue*/, const T* newValue) override
    {
        if (m_container != nullptr && *newValue == this->TriggerValue()) {
            m_container->SetHeight(m_height);
        }
        return true;
    }

private:
    IFindSettingsContainer* m_container;
    int m_height;
};

}  // namespace Utils
}  // namespace nsFind
