/*
 * Turns the file menu's XML into a tree of CRibbonNode objects. BuildRoot makes the root and
 * starts the walk, which calls CreateNode for each XML node it reaches; the pointer CreateNode
 * returns is where that element's children go. Items become new nodes, while the other known
 * elements fill fields of the parent and return it.
 */
#include "ui/ribbon/XMLFileMenuFiller.h"

#include <libxml/tree.h>

namespace nmQVUI::Ribbons {

using EKind = CRibbonNode::EKind;

std::unique_ptr<CRibbonNode> XMLFileMenuFiller::BuildRoot(xmlDoc& document)
{
    auto root = std::make_unique<CRibbonNode>(EKind::kFileRoot);
    WalkDocument(document, *root);
    return root;
}

CRibbonNode* XMLFileMenuFiller::CreateNode(xmlNode& element, CRibbonNode& parent)
{
    const QString name = ElementName(element);
    if (name == QLatin1String("filemenu")) {
        parent.m_fileWidths[0] = kFileMenuWidth;
        parent.m_fileWidths[1] = kFileMenuWidth;
        return &parent;
    }
    if (name == QLatin1String("item")) {
        QString id;
        QString caption;
        ReadCaption(element, caption);
        ReadIdAttribute(element, id);
        FileMenuItemRecord record;
        // An item without an id attribute is looked up with an empty id; a failed lookup drops the
        // item together with its sub-menu.
        if (!LookupFileMenuItem(id, record)) {
            return nullptr;
        }
        auto item = std::make_unique<CRibbonNode>(EKind::kRibbonNode, record.commandId);
        item->m_textInMenu = caption;
        item->ModifyFlags(record.flags);
        item->m_largeImage = record.imageId;
        return parent.InsertNode(std::move(item));
    }
    if (name == QLatin1String("text")) {
        parent.m_description = ElementText(element);
        return &parent;
    }
    if (name == QLatin1String("hotkey")) {
        return ApplyHotkey(element, parent);
    }
    if (name == QLatin1String("menucaption")) {
        parent.m_subMenuCaption = ElementText(element);
        return &parent;
    }
    // The walk visits the tip's own children afterwards, but their names match no branch here, so
    // they make no nodes.
    if (name == QLatin1String("tooltip")) {
        auto tip = std::make_unique<SScreenTip>();
        ReadCaption(element, tip->title);
        ReadMainText(element, tip->body);
        parent.m_screenTip = std::move(tip);
        return &parent;
    }
    return nullptr;
}

}  // namespace nmQVUI::Ribbons
