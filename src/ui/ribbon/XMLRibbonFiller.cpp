/*
 * Builds the ribbon's pages, groups and controls from XML. BuildRoot starts the inherited walk,
 * and CreateNode picks a branch by element name: some elements insert a new node and return it,
 * others change the parent and return that, and null drops the element with its subtree. The
 * lookups, supplied by a derived class, turn id attributes into commands, images and styles. Since
 * a node is made before its children are visited, child elements such as hotkey, tooltip and menu
 * can still alter it.
 */
#include "ui/ribbon/XMLRibbonFiller.h"

#include <libxml/tree.h>

namespace nmQVUI::Ribbons {

using EKind = CRibbonNode::EKind;

void XMLRibbonFiller::SplitMnemonic(const QString& caption, QString& text, QString& keyTip)
{
    // Both outputs are cleared before caption is read, so caption must not be the same string as
    // either of them.
    text.clear();
    keyTip.clear();
    const qsizetype marker = caption.indexOf(QLatin1Char('&'));
    // Just the first "&" is examined. "Save &As" has it at 5 and gives the text "Save As" with key
    // "A"; "R & D" has a space after it, so the text stays whole and the key is "R". An "&" at the
    // very end is not usable either.
    if (marker >= 0 && marker + 1 < caption.size() && caption[marker + 1] != QLatin1Char(' ')) {
        text = caption.left(marker) + caption.mid(marker + 1);
        keyTip = caption.mid(marker + 1, 1);
        return;
    }
    // No usable marker: the caption keeps its text and the first character is the key.
    text = caption;
    if (!caption.isEmpty() && caption[0] != QLatin1Char(' ')) {
        keyTip = caption.left(1);
    }
}

std::unique_ptr<CRibbonNode> XMLRibbonFiller::BuildRoot(xmlDoc& document)
{
    auto root = std::make_unique<CRibbonNode>(EKind::kTabPageCollection);
    WalkDocument(document, *root);
    // An empty root keeps its default selection, since index 0 would name no child.
    if (!root->Children().empty()) {
        root->m_selectedPage = 0;
    }
    return root;
}

CRibbonNode* XMLRibbonFiller::CreateNode(xmlNode& element, CRibbonNode& parent)
{
    const QString name = ElementName(element);
    // Text and comment nodes have no element name, so the white space between elements ends here.
    if (name.isEmpty()) {
        return nullptr;
    }
    // The outer wrapper makes no node; its pages go directly under the root.
    if (name == QLatin1String("ribbons")) {
        return &parent;
    }
    if (name == QLatin1String("ribbon")) {
        auto page = std::make_unique<CRibbonNode>(EKind::kTabPage, 0);
        ReadCaption(element, page->m_textInToolbar);
        return parent.InsertNode(std::move(page));
    }
    if (name == QLatin1String("group")) {
        QString id;
        QString caption;
        ReadCaption(element, caption);
        ReadIdAttribute(element, id);
        SRibbonGroupRecord record;
        if (!LookupGroup(id, record)) {
            return nullptr;
        }
        auto group = std::make_unique<CRibbonNode>(EKind::kGroup, record.commandId);
        if (record.imageId != -1) {
            group->m_largeImage = record.imageId;
        }
        group->m_textInToolbar = caption;
        return parent.InsertNode(std::move(group));
    }
    // Subgroups and labels are not looked up by id. They take their command ids from
    // NextCommandId, which is therefore called in document order.
    if (name == QLatin1String("subgroup")) {
        return parent.InsertNode(std::make_unique<CRibbonNode>(EKind::kToolGroup, NextCommandId()));
    }
    if (name == QLatin1String("button")) {
        return MakeButton(element, parent);
    }
    if (name == QLatin1String("combo")) {
        return MakeCombo(element, parent);
    }
    if (name == QLatin1String("menu")) {
        return OpenMenu(element, parent);
    }
    if (name == QLatin1String("menuitem")) {
        return MakeMenuItem(element, parent);
    }
    if (name == QLatin1String("label")) {
        auto label = std::make_unique<CRibbonNode>(EKind::kLabel, NextCommandId());
        ReadCaption(element, label->m_textInToolbar);
        label->m_excludeFromQuickAccess = true;
        return parent.InsertNode(std::move(label));
    }
    if (name == QLatin1String("checkbox")) {
        QString id;
        QString caption;
        ReadCaption(element, caption);
        ReadIdAttribute(element, id);
        int commandId = 0;
        if (!LookupCheckBox(id, commandId)) {
            return nullptr;
        }
        auto box = std::make_unique<CRibbonNode>(EKind::kRibbonNode, commandId);
        box->m_textInToolbar = caption;
        // Unlike MakeButton, this does not clear the rules first: a normal-level rule is appended
        // and the small and large ones are removed, so any normal rule the node already had stays.
        box->Rules().push_back(CRibbonNode::MakeRule(CRibbonNode::kLevelNormal, kButtonStage));
        box->RemoveRulesOfLevel(CRibbonNode::kLevelSmall);
        box->RemoveRulesOfLevel(CRibbonNode::kLevelLarge);
        box->ModifyFlags(CRibbonNode::kFlagCheckBox);
        return parent.InsertNode(std::move(box));
    }
    if (name == QLatin1String("tooltip")) {
        return AttachToolTip(element, parent);
    }
    if (name == QLatin1String("hotkey")) {
        return ApplyHotkey(element, parent);
    }
    if (name == QLatin1String("launcher")) {
        QString id;
        ReadIdAttribute(element, id);
        int commandId = 0;
        if (!LookupLauncher(id, commandId)) {
            return nullptr;
        }
        return parent.InsertNode(std::make_unique<CRibbonNode>(EKind::kLauncher, commandId));
    }
    if (name == QLatin1String("gallery")) {
        return MakeGallery(element, parent);
    }
    if (name == QLatin1String("separator")) {
        // The XML parent has to decide the kind. OpenMenu makes no node of its own, so the parent
        // node cannot tell whether a menu element lies in between.
        const EKind kind =
            ParentName(element) == QLatin1String("menu") ? EKind::kCommand : EKind::kRibbonNode;
        parent.InsertNode(std::make_unique<CRibbonNode>(kind, 0));
        return &parent;
    }
    if (name == QLatin1String("custom")) {
        return nullptr;
    }
    // Marks the parent and gives it one child with command 0; the element's own children, if they
    // make nodes, go under that same parent.
    if (name == QLatin1String("custompopup")) {
        parent.ModifyFlags(CRibbonNode::kFlagCustomPopup);
        parent.InsertNode(std::make_unique<CRibbonNode>(EKind::kCommand, 0));
        return &parent;
    }
    // Goes through the button path, so its id has to be known to LookupButton.
    if (name == QLatin1String("fontcolorpicker")) {
        return MakeButton(element, parent);
    }
    return nullptr;
}

CRibbonNode* XMLRibbonFiller::MakeButton(xmlNode& element, CRibbonNode& parent)
{
    QString id;
    QString caption;
    ReadCaption(element, caption);
    ReadIdAttribute(element, id);
    RibbonButtonRecord record;
    if (!LookupButton(id, record)) {
        return nullptr;
    }
    auto button = std::make_unique<CRibbonNode>(EKind::kRibbonNode, record.commandId);
    button->m_textInToolbar = caption;
    int level = CRibbonNode::kLevelNormal;
    // The low two bits choose the image, and the normal-level bit matters only with a small one.
    // Style 6 (2 + 4) gives a small image at normal level with the picture beside the text; style
    // 2 gives a small image at small level. Values 0 and 3 set no image and keep the normal level.
    switch (record.style & kStyleImageMask) {
        case kStyleLargeImage:
            button->m_largeImage = record.imageId;
            level = CRibbonNode::kLevelLarge;
            break;
        case kStyleSmallImage:
            button->m_smallImage = record.imageId;
            if (record.style & kStyleNormalLevel) {
                level = CRibbonNode::kLevelNormal;
                button->ModifyFlags(CRibbonNode::kFlagPictureBeside);
            } else {
                level = CRibbonNode::kLevelSmall;
            }
            break;
        default:
            break;
    }
    if (record.style & kStyleLargeFlag) {
        button->ModifyFlags(CRibbonNode::kFlagLargeStyle);
    }
    // The button ends up with exactly one rule, whatever rules the node was constructed with.
    button->Rules().clear();
    button->Rules().push_back(CRibbonNode::MakeRule(level, kButtonStage));
    return parent.InsertNode(std::move(button));
}

// Marks the parent as having a menu and returns it, so the menu's items become direct children of
// the button's node.
CRibbonNode* XMLRibbonFiller::OpenMenu(xmlNode& element, CRibbonNode& parent)
{
    uint32_t flag = CRibbonNode::kFlagSplitMenu;
    if (element.parent != nullptr && ParentName(element) == QLatin1String("button")) {
        QString id;
        ReadIdAttribute(*element.parent, id);
        RibbonButtonRecord record;
        // The node does not keep the style, so the button's record is looked up a second time;
        // LookupButton must answer the same for a repeated id. Style 9 (1 + 8) has the whole-menu
        // bit and gives kFlagMenuOnly. A menu under any element other than a button,
        // fontcolorpicker included, keeps kFlagSplitMenu.
        if (LookupButton(id, record) && (record.style & kStyleWholeMenu)) {
            flag = CRibbonNode::kFlagMenuOnly;
        }
    }
    parent.ModifyFlags(flag);
    return &parent;
}

CRibbonNode* XMLRibbonFiller::MakeMenuItem(xmlNode& element, CRibbonNode& parent)
{
    QString id;
    QString caption;
    ReadCaption(element, caption);
    ReadIdAttribute(element, id);
    SRibbonMenuItemRecord record;
    if (!LookupMenuItem(id, record)) {
        return nullptr;
    }
    auto item = std::make_unique<CRibbonNode>(EKind::kCommand, record.commandId);
    // The menu text keeps its "&", while the toolbar text has the marker removed. A hotkey element
    // below the item is visited later and replaces the key tip derived here.
    item->m_textInMenu = caption;
    SplitMnemonic(caption, item->m_textInToolbar, item->m_keyTip);
    if (record.imageId != -1) {
        item->m_smallImage = record.imageId;
        // One item with an image is enough to set this on the parent that holds all the items.
        parent.ModifyFlags(CRibbonNode::kFlagPictureBeside);
    }
    // The placeholder is still inserted and keeps its position among the children; it is just
    // flagged as hidden.
    if (record.commandId == kHiddenPlaceholderCommand) {
        item->ModifyFlags(CRibbonNode::kFlagHidden);
    }
    return parent.InsertNode(std::move(item));
}

CRibbonNode* XMLRibbonFiller::MakeCombo(xmlNode& element, CRibbonNode& parent)
{
    QString id;
    ReadIdAttribute(element, id);
    RibbonComboRecord record;
    if (!LookupCombo(id, record)) {
        return nullptr;
    }
    auto combo = std::make_unique<CRibbonNode>(EKind::kCombo, record.commandId);
    combo->m_excludeFromQuickAccess = true;
    combo->ModifyFlags(record.extraFlags | CRibbonNode::kFlagResizable);
    // The record starts with editable at 0, so a combo is read-only unless the lookup says
    // otherwise.
    if (record.editable == 0) {
        combo->ModifyFlags(CRibbonNode::kFlagReadOnly);
    }
    combo->m_textFieldWidth = record.textFieldWidth;
    combo->m_dropDownWidth = record.dropDownWidth;
    return parent.InsertNode(std::move(combo));
}

CRibbonNode* XMLRibbonFiller::MakeGallery(xmlNode& element, CRibbonNode& parent)
{
    QString id;
    QString caption;
    ReadCaption(element, caption);
    ReadIdAttribute(element, id);
    SRibbonGalleryRecord record;
    if (!LookupGallery(id, record)) {
        return nullptr;
    }
    auto gallery = std::make_unique<CRibbonNode>(EKind::kGallery, record.commandId);
    gallery->m_textInToolbar = caption;
    gallery->ModifyFlags2(CRibbonNode::kFlagGallerySecond);
    gallery->m_largeImage = record.imageId;
    gallery->m_gallerySize = kGallerySize;
    gallery->RemoveRulesOfLevel(CRibbonNode::kLevelSmall);
    gallery->RemoveRulesOfLevel(CRibbonNode::kLevelNormal);
    // One rule per column count, endColumn excluded; an empty range adds none. With itemStep 48
    // and columns 3 to 6 the widths are 3 * 60 + 16 = 196, then 256 and 316, with stages 3, 4 and
    // 5. Each rule goes in at the front, so the list begins with 316 and any large-level rules
    // left over follow at the end.
    for (int i = record.firstColumn; i < record.endColumn; ++i) {
        const uint32_t width = uint32_t(i * (record.itemStep + 12) + 16);
        // The mask keeps the top bit of the rule clear whatever the width is.
        const uint32_t rule = ((width << CRibbonNode::kLevelShift) & 0x7FFFFFFF) |
                              (uint32_t(i - record.firstColumn + 3) & CRibbonNode::kStageMask);
        gallery->Rules().insert(gallery->Rules().begin(), rule);
    }
    return parent.InsertNode(std::move(gallery));
}

CRibbonNode* XMLRibbonFiller::AttachToolTip(xmlNode& element, CRibbonNode& parent)
{
    auto tip = std::make_unique<SScreenTip>();
    ReadCaption(element, tip->title);
    ReadMainText(element, tip->body);
    QString id;
    int imageId = -1;
    // Here an unknown or missing id costs the tip only its picture; the tip itself is still
    // attached.
    if (ReadIdAttribute(element, id) && LookupToolTipImage(id, imageId)) {
        tip->pictureId = imageId;
    }
    // True when the element exists, even if its text is empty.
    tip->hasSecondary = ReadSecondaryText(element, tip->secondary);
    // A later tooltip under the same parent replaces an earlier one.
    parent.m_screenTip = std::move(tip);
    return &parent;
}

}  // namespace nmQVUI::Ribbons
