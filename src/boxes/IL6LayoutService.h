#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {
class CDataFactory;
}

namespace ywxl6 {

class ILSBoxLayout;

// The project's box content layout service, as the data model needs it: a normalised copy of a
// layout, made as a new layout object (type 4010) of the factory. The box layer installs it once
// at start-up.
class IL6LayoutService {
public:
    // Null when no copy could be made.
    virtual ywx::XPtr<ILSBoxLayout> MakeLayoutCopy(ywx::CDataFactory& factory,
                                                   ywx::XObj* source) = 0;

protected:
    ~IL6LayoutService() = default;
};

inline IL6LayoutService*& LayoutServiceSlot()
{
    static IL6LayoutService* service = nullptr;
    return service;
}

// Answers the service installed before.
inline IL6LayoutService* SetLayoutService(IL6LayoutService* service)
{
    IL6LayoutService* old = LayoutServiceSlot();
    LayoutServiceSlot() = service;
    return old;
}

}  // namespace ywxl6
