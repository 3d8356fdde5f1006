#pragma once

#include <cstdint>

namespace ywx {

class XChartApp;
class XObj;
class XUpdator;

// A notification sink: a document, panel or service that hears of the changes of open
// projects while it is attached to the application. Its destructor detaches it.
class INotifyElement {
public:
    INotifyElement() = default;
    INotifyElement(const INotifyElement&) = delete;
    INotifyElement& operator=(const INotifyElement&) = delete;
    virtual ~INotifyElement();

    // Stores the owner and joins its sinks, at the head of the list or at its tail. A sink
    // attached elsewhere leaves that owner first.
    virtual void Attach(XChartApp* owner, bool atHead);
    // Leaves the owner's sinks and forgets it; null stands for the stored owner.
    virtual void Detach(XChartApp* owner);
    // Kept for a question the reader never asks.
    virtual bool IsReservedSink() { return false; }
    // One committed change of a project; the record answers its project.
    virtual void OnChange(XUpdator& record) = 0;
    virtual void OnNotify(int32_t first, int32_t second) = 0;
    virtual void OnProjectOpened(XObj* project) = 0;
    virtual void OnProjectClosing(XObj* project) = 0;

    XChartApp* GetOwner() const { return m_owner; }
    bool IsAttached() const { return m_owner != nullptr; }

private:
    XChartApp* m_owner = nullptr;
};

}  // namespace ywx
