#pragma once

#include "ui/ribbon/XMLFileMenuFiller.h"
#include "ui/ribbon/XMLRibbonFiller.h"

namespace nmQVUI::Ribbons {

// A fresh command id for the ribbon's groups, tool groups and labels: one counter for the
// whole program, starting after 62000 and never reset.
int NextRibbonCommandId();

// The reader's tab pages: its tables of groups, buttons, menu items and combos.
class CRBRibbonFiller : public XMLRibbonFiller {
public:
    static constexpr int kResourceId = 152;

    CRBRibbonFiller() : XMLRibbonFiller(kResourceId) {}

    bool LookupGroup(const QString& id, SRibbonGroupRecord& out) override;
    bool LookupButton(const QString& id, RibbonButtonRecord& out) override;
    bool LookupMenuItem(const QString& id, SRibbonMenuItemRecord& out) override;
    bool LookupCombo(const QString& id, RibbonComboRecord& out) override;
    bool LookupCheckBox(const QString& /*id*/, int& /*commandId*/) override { return false; }
    bool LookupLauncher(const QString& /*id*/, int& /*commandId*/) override { return false; }
    bool LookupToolTipImage(const QString& /*id*/, int& /*imageId*/) override { return false; }
    bool LookupGallery(const QString& /*id*/, SRibbonGalleryRecord& /*out*/) override
    {
        return false;
    }
    int NextCommandId() override { return NextRibbonCommandId(); }
};

// The reader's file menu and its table of entries.
class CFileMenuBtnItem : public XMLFileMenuFiller {
public:
    static constexpr int kResourceId = 153;

    CFileMenuBtnItem() : XMLFileMenuFiller(kResourceId) {}

    bool LookupFileMenuItem(const QString& id, FileMenuItemRecord& out) override;
};

}  // namespace nmQVUI::Ribbons
