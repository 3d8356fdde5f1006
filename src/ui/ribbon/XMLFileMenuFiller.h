#pragma once

#include "ui/ribbon/XMLFiller.h"

namespace nmQVUI::Ribbons {

struct FileMenuItemRecord {
    int commandId = 0;
    int imageId = -1;
    uint32_t flags = 0;
};

// The ribbon's file menu from its resource: entries, their sub-menus, captions and tips.
class XMLFileMenuFiller : public XMLFiller {
public:
    // The width of the menu's two columns.
    static constexpr int kFileMenuWidth = 250;

    using XMLFiller::XMLFiller;

    virtual bool LookupFileMenuItem(const QString& id, FileMenuItemRecord& out) = 0;

protected:
    std::unique_ptr<CRibbonNode> BuildRoot(xmlDoc& document) override;
    CRibbonNode* CreateNode(xmlNode& element, CRibbonNode& parent) override;
};

}  // namespace nmQVUI::Ribbons
