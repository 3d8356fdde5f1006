#pragma once

#include <QByteArray>
#include <QString>

#include "ui/ribbon/IFiller.h"

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace nmQVUI::Ribbons {

// Builds the command tree of an XML resource of the program: UTF-16 little-endian text with a
// byte-order mark, read without network access, DTD or entity expansion. Every element makes
// a node through CreateNode; an element CreateNode refuses is skipped with everything below it.
class XMLFiller : public IFiller {
public:
    // The most elements a resource may nest, so that a damaged one cannot exhaust the stack of
    // nodes being built.
    static constexpr int kMaxDepth = 64;

    explicit XMLFiller(int resourceId) : m_resourceId(resourceId) {}

    std::unique_ptr<CRibbonNode> Fill(CQVCustomizeSite* site) override;

    int GetResourceId() const { return m_resourceId; }

    // ":/ribbon/<id>.xml".
    static QString ResourcePath(int resourceId);

protected:
    // The bytes of the resource; false when there is none.
    virtual bool LoadResource(QByteArray& bytes) const;
    virtual std::unique_ptr<CRibbonNode> BuildRoot(xmlDoc& document);
    // Makes and inserts the element's node; answers the node its children go under, or null
    // to skip them.
    virtual CRibbonNode* CreateNode(xmlNode& element, CRibbonNode& parent);
    // Creates the nodes of the element's children, in document order, under the parent.
    void WalkChildren(xmlNode& element, CRibbonNode& parent);
    // WalkChildren over the document's own children.
    void WalkDocument(xmlDoc& document, CRibbonNode& parent);

    // The element's local name; empty for anything but an element.
    static QString ElementName(const xmlNode& node);
    static bool ReadIdAttribute(const xmlNode& element, QString& out);
    static bool ReadChildText(const xmlNode& element, const char* name, QString& out);
    static bool ReadCaption(const xmlNode& element, QString& out)
    {
        return ReadChildText(element, "caption", out);
    }
    static bool ReadMainText(const xmlNode& element, QString& out)
    {
        return ReadChildText(element, "maintext", out);
    }
    static bool ReadSecondaryText(const xmlNode& element, QString& out)
    {
        return ReadChildText(element, "sectext", out);
    }
    static QString ElementText(const xmlNode& element);
    // The element's text as the parent's key tip; answers the parent.
    static CRibbonNode* ApplyHotkey(const xmlNode& element, CRibbonNode& parent);
    // The name of the element's parent element; empty at the top.
    static QString ParentName(const xmlNode& element);

    int m_resourceId;
    CQVCustomizeSite* m_site = nullptr;
};

}  // namespace nmQVUI::Ribbons
