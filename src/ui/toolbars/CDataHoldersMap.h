#pragma once

#include <map>
#include <memory>

#include "ui/toolbars/IGalleryBehaviors.h"

namespace ywx {
class XChartApp;
}

namespace nmQVUI::ToolBar {

class CToolbarDataHolder;
class IComboRedrawSite;

// The data holders of the combo commands, by command id, and the gallery handlers of the
// ribbon's galleries. The main frame owns it.
class CDataHoldersMap : public IGalleryBehaviors {
public:
    // The kinds CreateHolder makes.
    enum EHolderKind : int {
        kKindFontSize = 0,
        kKindFontFace = 1,
        kKindScale = 2,
        kKindLevel = 3,
        kKindGroups = 4,
    };

    // The groups holder hears the application's notices through the application given.
    explicit CDataHoldersMap(ywx::XChartApp* app = nullptr) : m_app(app) {}
    ~CDataHoldersMap() override;

    // Forwards to the handler of the button's command, else to the default handler.
    void FillGallery(QWidget* galleryWindow, QMenu* popup, IGalleryButton* button) override;
    void OnGalleryItemClick(QWidget* galleryWindow, QMenu* popup, IGalleryButton* button,
                            int item) override;

    // Makes the holder of the kind for the command, replacing one stored there; an unknown
    // kind makes nothing.
    virtual void CreateHolder(IComboRedrawSite* site, int kind, int commandId);
    // Kept for the bars that pass a second argument; the reader's bars do nothing with it.
    virtual void OnHolderEntry(int first, int second) = 0;

    std::shared_ptr<CToolbarDataHolder> FindHolder(int commandId) const;
    void AddHolder(int commandId, std::shared_ptr<CToolbarDataHolder> holder);
    void AddGalleryHandler(int commandId, std::shared_ptr<IGalleryRibbonHandleBit> handler);

    ywx::XChartApp* GetApp() const { return m_app; }

private:
    IGalleryRibbonHandleBit* HandlerFor(IGalleryButton* button);

    ywx::XChartApp* m_app;
    std::map<int, std::shared_ptr<CToolbarDataHolder>> m_holders;
    std::map<int, std::shared_ptr<IGalleryRibbonHandleBit>> m_galleryHandlers;
};

}  // namespace nmQVUI::ToolBar
