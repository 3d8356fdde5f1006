#pragma once

#include "core/XObj.h"
#include "expressions/ITypeChange.h"

namespace ywx {

// One broadcast of the application's notifier.
class XNotification {
public:
    virtual ~XNotification() = default;
    // The project the broadcast is about (may be none).
    virtual XObj* GetProject() = 0;
    // Fills the map of type changes; false when the broadcast carries none.
    virtual bool GetChanges(expression::CTypeChangeMap& out) = 0;
};

class INotifyElement;

// The application's notifier, to which sinks attach.
class XNotifier {
public:
    virtual ~XNotifier() = default;
    virtual void Attach(INotifyElement* sink) = 0;
    virtual void Detach(INotifyElement* sink) = 0;
};

// A notification sink: told of every broadcast while it is attached.
class INotifyElement {
public:
    INotifyElement() = default;
    INotifyElement(const INotifyElement&) = delete;
    INotifyElement& operator=(const INotifyElement&) = delete;
    virtual ~INotifyElement() { DetachNotify(); }

    virtual void OnNotify(XNotification& notification) = 0;

    void AttachNotify(XNotifier* notifier)
    {
        DetachNotify();
        m_notifier = notifier;
        if (m_notifier) {
            m_notifier->Attach(this);
        }
    }
    void DetachNotify()
    {
        if (m_notifier) {
            XNotifier* notifier = m_notifier;
            m_notifier = nullptr;
            notifier->Detach(this);
        }
    }
    bool IsAttached() const { return m_notifier != nullptr; }

private:
    XNotifier* m_notifier = nullptr;
};

}  // namespace ywx
