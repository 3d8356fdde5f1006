/*
 * Keeps a sink's stored owner and its place in that owner's sink list in step.
 */
#include "core/INotifyElement.h"

#include "core/XChartApp.h"

namespace ywx {

INotifyElement::~INotifyElement()
{
    if (m_owner) {
        // The qualified name states what a destructor gets anyway: overrides of derived classes no
        // longer run here.
        INotifyElement::Detach(m_owner);
    }
}

void INotifyElement::Attach(XChartApp* owner, bool atHead)
{
    if (m_owner && m_owner != owner) {
        Detach(m_owner);
    }
    m_owner = owner;
    if (m_owner) {
        m_owner->AddNotifySink(this, atHead);
    }
}

void INotifyElement::Detach(XChartApp* owner)
{
    XChartApp* from = owner ? owner : m_owner;
    if (from) {
        from->RemoveNotifySink(this);
    }
    m_owner = nullptr;
}

}  // namespace ywx
