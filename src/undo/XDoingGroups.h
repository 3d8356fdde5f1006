#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

// Groups of changes inside the project's current doing, each tagged with a change code.
class XDoingGroups : public virtual XObj {
public:
    virtual void BeginDoingGroup(int32_t /*tag*/) {}
    virtual void EndDoingGroup() {}
    // Opens a group and answers whether the open counted; a group that did not is not ended.
    virtual bool OpenDoingGroup(int32_t tag)
    {
        BeginDoingGroup(tag);
        return true;
    }

protected:
    ~XDoingGroups() override = default;
};

// One group of changes for the scope's lifetime; nothing on an object that keeps no groups.
class CDoingGroupScope {
public:
    CDoingGroupScope(XObj* project, int32_t tag) : m_groups(XPtr<XDoingGroups>::Cast(project))
    {
        if (m_groups) {
            m_counted = m_groups->OpenDoingGroup(tag);
        }
    }
    virtual ~CDoingGroupScope()
    {
        if (m_groups && m_counted) {
            m_groups->EndDoingGroup();
        }
    }
    CDoingGroupScope(const CDoingGroupScope&) = delete;
    CDoingGroupScope& operator=(const CDoingGroupScope&) = delete;

private:
    XPtr<XDoingGroups> m_groups;
    bool m_counted = false;
};

}  // namespace ywx
