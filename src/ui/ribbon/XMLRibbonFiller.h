#pragma once

#include "ui/ribbon/XMLFiller.h"

namespace nmQVUI::Ribbons {

// What the lookups answer for an element's id; -1 stands for no image or no value.
struct SRibbonGroupRecord {
    int imageId = -1;
    int commandId = 0;
};
struct RibbonButtonRecord {
    int commandId = 0;
    int imageId = -1;
    int style = 0;
};
struct SRibbonMenuItemRecord {
    int commandId = 0;
    int imageId = -1;
};
struct RibbonComboRecord {
    int commandId = 0;
    int editable = 0;
    int textFieldWidth = 0;
    int dropDownWidth = 0;
    uint32_t extraFlags = 0;
};
struct SRibbonGalleryRecord {
    int commandId = 0;
    int imageId = -1;
    int itemStep = 0;
    int firstColumn = 0;
    int endColumn = 0;
};

// The tab pages of the ribbon from their resource. The concrete filler's lookups turn the ids
// of the elements into commands, pictures and styles; an element whose id is unknown is skipped
// with its subtree.
class XMLRibbonFiller : public XMLFiller {
public:
    // Button style bits.
    static constexpr int kStyleImageMask = 0x3;
    static constexpr int kStyleLargeImage = 1;
    static constexpr int kStyleSmallImage = 2;
    static constexpr int kStyleNormalLevel = 4;
    static constexpr int kStyleWholeMenu = 8;
    static constexpr int kStyleLargeFlag = 0x10;
    // The stage every button rule names.
    static constexpr int kButtonStage = 10;
    static constexpr int kHiddenPlaceholderCommand = 32996;
    static constexpr int kGallerySize = 290;

    using XMLFiller::XMLFiller;

    virtual bool LookupGroup(const QString& id, SRibbonGroupRecord& out) = 0;
    virtual bool LookupButton(const QString& id, RibbonButtonRecord& out) = 0;
    virtual bool LookupMenuItem(const QString& id, SRibbonMenuItemRecord& out) = 0;
    virtual bool LookupCombo(const QString& id, RibbonComboRecord& out) = 0;
    virtual bool LookupCheckBox(const QString& id, int& commandId) = 0;
    virtual bool LookupLauncher(const QString& id, int& commandId) = 0;
    virtual bool LookupToolTipImage(const QString& id, int& imageId) = 0;
    virtual bool LookupGallery(const QString& id, SRibbonGalleryRecord& out) = 0;
    virtual int NextCommandId() = 0;

    // A menu item's caption as its text and key tip: the first "&" followed by anything but
    // a space marks the key. Without a usable marker the caption stays whole and its first
    // character is the key, unless that is a space.
    static void SplitMnemonic(const QString& caption, QString& text, QString& keyTip);

protected:
    std::unique_ptr<CRibbonNode> BuildRoot(xmlDoc& document) override;
    CRibbonNode* CreateNode(xmlNode& element, CRibbonNode& parent) override;

private:
    CRibbonNode* MakeButton(xmlNode& element, CRibbonNode& parent);
    CRibbonNode* MakeMenuItem(xmlNode& element, CRibbonNode& parent);
    CRibbonNode* MakeCombo(xmlNode& element, CRibbonNode& parent);
    CRibbonNode* MakeGallery(xmlNode& element, CRibbonNode& parent);
    CRibbonNode* AttachToolTip(xmlNode& element, CRibbonNode& parent);
    CRibbonNode* OpenMenu(xmlNode& element, CRibbonNode& parent);
};

}  // namespace nmQVUI::Ribbons
