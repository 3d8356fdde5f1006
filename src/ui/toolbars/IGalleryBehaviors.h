#pragma once

class QMenu;
class QWidget;

namespace nmQVUI::ToolBar {

// The ribbon button a gallery belongs to, as much as a gallery handler asks of it.
class IGalleryButton {
public:
    virtual ~IGalleryButton() = default;
    virtual int GetEffectiveCommandId() const = 0;
};

// Fills a ribbon gallery and acts on the item the user chose.
class IGalleryRibbonHandleBit {
public:
    virtual ~IGalleryRibbonHandleBit() = default;
    virtual void FillGallery(QWidget* galleryWindow, QMenu* popup, IGalleryButton* button) = 0;
    virtual void OnGalleryItemClick(QWidget* galleryWindow, QMenu* popup, IGalleryButton* button,
                                    int item) = 0;
};

// A gallery handler that finds the handler of each gallery.
class IGalleryBehaviors : public IGalleryRibbonHandleBit {
public:
    virtual IGalleryRibbonHandleBit* GetDefaultGalleryHandler() = 0;
};

}  // namespace nmQVUI::ToolBar
