/*
 * Keeps two registries keyed by command id, one of toolbar data holders and one of gallery
 * handlers. CreateHolder chooses a holder class by kind and files the new object through
 * AddHolder, where FindHolder later finds it. Both gallery calls let HandlerFor pick the handler
 * for the button's effective command, or the default one, and pass their arguments on unchanged.
 */
#include "ui/toolbars/CDataHoldersMap.h"

#include "ui/toolbars/CFontFaceNameHolder.h"
#include "ui/toolbars/CFontSizeHolderEx.h"
#include "ui/toolbars/CGroupsHolder.h"
#include "ui/toolbars/CLevelHolder.h"
#include "ui/toolbars/CScaleHolderEx.h"

namespace nmQVUI::ToolBar {

CDataHoldersMap::~CDataHoldersMap() = default;

IGalleryRibbonHandleBit* CDataHoldersMap::HandlerFor(IGalleryButton* button)
{
    // A null button is looked up as command 0, so it gets the default handler unless one is
    // registered under 0.
    const int commandId = button != nullptr ? button->GetEffectiveCommandId() : 0;
    const auto found = m_galleryHandlers.find(commandId);
    // A command registered with a null handler yields null here rather than the default, which is
    // why the callers test the result.
    return found != m_galleryHandlers.end() ? found->second.get() : GetDefaultGalleryHandler();
}

void CDataHoldersMap::FillGallery(QWidget* galleryWindow, QMenu* popup, IGalleryButton* button)
{
    if (IGalleryRibbonHandleBit* handler = HandlerFor(button)) {
        handler->FillGallery(galleryWindow, popup, button);
    }
}

void CDataHoldersMap::OnGalleryItemClick(QWidget* galleryWindow, QMenu* popup,
                                         IGalleryButton* button, int item)
{
    if (IGalleryRibbonHandleBit* handler = HandlerFor(button)) {
        handler->OnGalleryItemClick(galleryWindow, popup, button, item);
    }
}

void CDataHoldersMap::CreateHolder(IComboRedrawSite* site, int kind, int commandId)
{
    std::shared_ptr<CToolbarDataHolder> holder;
    switch (kind) {
        case kKindFontSize:
            holder = std::make_shared<CFontSizeHolderEx>(site, commandId);
            break;
        case kKindFontFace:
            holder = std::make_shared<CFontFaceNameHolder>(site, commandId);
            break;
        case kKindScale:
            holder = std::make_shared<CScaleHolderEx>(site, commandId);
            break;
        case kKindLevel:
            holder = std::make_shared<CLevelHolder>(site, commandId);
            break;
        case kKindGroups:
            holder = std::make_shared<CGroupsHolder>(site, commandId, m_app);
            break;
        default:
            // An unknown kind leaves the map untouched, so a holder already filed under the
            // command stays.
            return;
    }
    AddHolder(commandId, std::move(holder));
}

std::shared_ptr<CToolbarDataHolder> CDataHoldersMap::FindHolder(int commandId) const
{
    const auto found = m_holders.find(commandId);
    return found != m_holders.end() ? found->second : nullptr;
}

void CDataHoldersMap::AddHolder(int commandId, std::shared_ptr<CToolbarDataHolder> holder)
{
    // Replaces an earlier holder of the same command; the old one lives on only while someone else
    // still shares it.
    m_holders[commandId] = std::move(holder);
}

void CDataHoldersMap::AddGalleryHandler(int commandId,
                                        std::shared_ptr<IGalleryRibbonHandleBit> handler)
{
    // Replacing a handler gives up the map's share of the old one, so the raw pointer from
    // HandlerFor is meant for immediate use, not for keeping.
    m_galleryHandlers[commandId] = std::move(handler);
}

}  // namespace nmQVUI::ToolBar
