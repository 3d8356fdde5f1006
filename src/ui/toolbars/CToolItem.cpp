/*
 * Ties a toolbar item to a reference-counted initialiser: the item owns one reference until it is
 * replaced or destroyed, and set-up and update calls pass through it.
 */
#include "ui/toolbars/CToolItem.h"

#include "ui/toolbars/CToolBarInit.h"

namespace nmQVUI::DataFilling {

CToolItem::~CToolItem()
{
    if (m_init) {
        m_init->Release();
    }
}

void CToolItem::InitBar(ToolBar::CQVExtToolBar* bar)
{
    if (m_init) {
        m_init->InitBar(bar);
    }
}

void CToolItem::UpdateBar(ToolBar::CQVExtToolBar* bar)
{
    if (m_init) {
        m_init->UpdateBar(bar);
    }
}

void CToolItem::SetInitializer(CItemInit* init)
{
    if (init == m_init) {
        return;
    }
    // Taken before the old reference is dropped, in case releasing the old initialiser also lets
    // go of the new one.
    if (init) {
        init->AddRef();
    }
    if (m_init) {
        m_init->Release();
    }
    m_init = init;
}

}  // namespace nmQVUI::DataFilling
