#pragma once

#include <memory>

#include "ui/ribbon/IFiller.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/toolbars/CDataHoldersMap.h"

namespace nmQVUI::Ribbons {

// A command button of the ribbon's own areas, from string and picture ids (-1 for none).
std::unique_ptr<CRibbonNode> MakeCommandNode(int captionStringId, int tipTitleStringId, int command,
                                             char16_t keyLetter, uint32_t flags, int smallImage,
                                             int largeImage, int tipBodyStringId);
// A group of the ribbon's own making.
std::unique_ptr<CRibbonNode> MakeGroupNode(int command, const QString& caption,
                                           const QString& keyTip, int image);

// The quick access toolbar: Print.
class CQuickAccessBtnItem : public IFiller {
public:
    static constexpr int kPrintCommand = 57607;
    std::unique_ptr<CRibbonNode> Fill(CQVCustomizeSite* site) override;
};

// The right end of the tab row: About, Help and the document window's buttons.
class CRbnRightBtnItem : public IFiller {
public:
    static constexpr int kAboutCommand = 57664;
    static constexpr int kHelpCommand = 32806;
    static constexpr uint32_t kFixedRuleStage = 10;
    static constexpr uint32_t kFixedRuleWide = 0x8000;
    std::unique_ptr<CRibbonNode> Fill(CQVCustomizeSite* site) override;
};

}  // namespace nmQVUI::Ribbons

namespace nmQVUI::ToolBar {

// The file menu's recent documents, from the frame's list each time the menu opens.
class CGalleryRecentFilesHandleBit : public IGalleryRibbonHandleBit {
public:
    // The property that marks a popup as the ribbon's file menu, and its value.
    static constexpr const char* kTrackFlagsProperty = "qvTrackFlags";
    static constexpr int kFileMenuTrackFlag = 0x200000;
    // The item data role that keeps an entry's index.
    static constexpr int kIndexRole = 0x0100;

    explicit CGalleryRecentFilesHandleBit(DataFilling::IRecentDocServer* frame) : m_frame(frame) {}

    // The gallery window is a tree: a "Recent Documents" group with an entry per document.
    void FillGallery(QWidget* galleryWindow, QMenu* popup, IGalleryButton* button) override;
    void OnGalleryItemClick(QWidget* galleryWindow, QMenu* popup, IGalleryButton* button,
                            int item) override;

private:
    DataFilling::IRecentDocServer* m_frame;
};

// The reader's holders map: the recent documents serve every gallery.
class CReaderDataHoldersMap : public CDataHoldersMap {
public:
    CReaderDataHoldersMap(DataFilling::IRecentDocServer* frame, ywx::XChartApp* app);

    IGalleryRibbonHandleBit* GetDefaultGalleryHandler() override { return m_recent.get(); }
    void OnHolderEntry(int /*first*/, int /*second*/) override {}

private:
    std::shared_ptr<CGalleryRecentFilesHandleBit> m_recent;
};

}  // namespace nmQVUI::ToolBar
