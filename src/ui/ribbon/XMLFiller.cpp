/*
 * Loads a ribbon resource, decodes it, parses it with libxml2 and walks the XML tree to build
 * command nodes. Fill drives the sequence and hands the parsed document to BuildRoot, which a
 * derived class overrides to make a root and call WalkDocument; the walk then calls the derived
 * CreateNode for the nodes it reaches. The base versions of both hooks return null. The XML tree
 * lives only until Fill returns, so nodes must copy what they need from it.
 */
#include "ui/ribbon/XMLFiller.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <QFile>
#include <vector>

namespace nmQVUI::Ribbons {

namespace {

// Resources are small; anything larger is not one of ours.
constexpr qint64 kMaxResourceBytes = 4 * 1024 * 1024;

QString FromXml(const xmlChar* text)
{
    return text != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

struct SDocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

QString XMLFiller::ResourcePath(int resourceId)
{
    return QStringLiteral(":/ribbon/%1.xml").arg(resourceId);
}

bool XMLFiller::LoadResource(QByteArray& bytes) const
{
    QFile file(ResourcePath(m_resourceId));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxResourceBytes) {
        return false;
    }
    bytes = file.readAll();
    return true;
}

std::unique_ptr<CRibbonNode> XMLFiller::Fill(CQVCustomizeSite* site)
{
    QByteArray bytes;
    // LoadResource can be overridden, so the upper limit is applied to the bytes as well as to the
    // file. The lower limit makes the two reads of the byte-order mark below valid.
    if (!LoadResource(bytes) || bytes.size() < 2 || bytes.size() > kMaxResourceBytes) {
        return nullptr;
    }
    // UTF-16 little-endian after its byte-order mark.
    if (uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE || bytes.size() % 2 != 0) {
        return nullptr;
    }
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The parser reads a UTF-8 copy; the encoding given overrides the one the text names.
    const QByteArray utf8 = text.toUtf8();
    // The size fits an int: 4 MiB of UTF-16 is at most 2 Mi code units, and at 3 UTF-8 bytes a
    // unit that is about 6 MiB. Malformed XML gives a null document and no message.
    const std::unique_ptr<xmlDoc, SDocumentFree> document(
        xmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        return nullptr;
    }
    // The site is set just for the duration of BuildRoot; a hook called outside Fill finds null.
    m_site = site;
    std::unique_ptr<CRibbonNode> root = BuildRoot(*document);
    m_site = nullptr;
    return root;
}

std::unique_ptr<CRibbonNode> XMLFiller::BuildRoot(xmlDoc& /*document*/)
{
    return nullptr;
}

CRibbonNode* XMLFiller::CreateNode(xmlNode& /*element*/, CRibbonNode& /*parent*/)
{
    return nullptr;
}

void XMLFiller::WalkChildren(xmlNode& element, CRibbonNode& parent)
{
    // Depth first in document order, with an explicit stack of (next child, its parent node).
    struct SLevel {
        xmlNode* next;
        CRibbonNode* parent;
    };
    std::vector<SLevel> stack{{element.children, &parent}};
    while (!stack.empty()) {
        SLevel& level = stack.back();
        xmlNode* child = level.next;
        if (child == nullptr) {
            stack.pop_back();
            continue;
        }
        // Step to the sibling before the push below: push_back may move the vector's storage,
        // after which this reference is no longer valid.
        level.next = child->next;
        CRibbonNode* under = CreateNode(*child, *level.parent);
        // The first level counts towards the limit, so with 64 levels open an element still gets
        // its node but its children are not visited.
        if (under != nullptr && child->children != nullptr && stack.size() < size_t(kMaxDepth)) {
            stack.push_back({child->children, under});
        }
    }
}

void XMLFiller::WalkDocument(xmlDoc& document, CRibbonNode& parent)
{
    // A stand-alone parent that borrows the document's children for the walk. The children's own
    // parent pointers still lead to the document, which is not an element, so ParentName is empty
    // for a top element.
    xmlNode holder{};
    holder.type = XML_DOCUMENT_NODE;
    holder.children = document.children;
    WalkChildren(holder, parent);
}

QString XMLFiller::ElementName(const xmlNode& node)
{
    return node.type == XML_ELEMENT_NODE ? FromXml(node.name) : QString();
}

bool XMLFiller::ReadIdAttribute(const xmlNode& element, QString& out)
{
    // xmlGetProp returns an allocated copy that must go back through xmlFree. A missing attribute
    // leaves out untouched, while an empty one still counts as found.
    xmlChar* value = xmlGetProp(&element, reinterpret_cast<const xmlChar*>("id"));
    if (value == nullptr) {
        return false;
    }
    out = FromXml(value);
    xmlFree(value);
    return true;
}

QString XMLFiller::ElementText(const xmlNode& element)
{
    xmlChar* content = xmlNodeGetContent(&element);
    const QString text = FromXml(content);
    xmlFree(content);
    return text;
}

bool XMLFiller::ReadChildText(const xmlNode& element, const char* name, QString& out)
{
    const QString wanted = QString::fromLatin1(name);
    // Looks at direct children and stops at the first match, so the caption inside a button's
    // tooltip is not taken for the button's own. Without a match out keeps its value.
    for (const xmlNode* child = element.children; child != nullptr; child = child->next) {
        if (ElementName(*child) == wanted) {
            out = ElementText(*child);
            return true;
        }
    }
    return false;
}

CRibbonNode* XMLFiller::ApplyHotkey(const xmlNode& element, CRibbonNode& parent)
{
    parent.m_keyTip = ElementText(element);
    return &parent;
}

QString XMLFiller::ParentName(const xmlNode& element)
{
    return element.parent != nullptr ? ElementName(*element.parent) : QString();
}

}  // namespace nmQVUI::Ribbons
