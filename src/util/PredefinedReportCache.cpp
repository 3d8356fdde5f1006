/*
 * Keeps report definitions from a folder in memory, keyed by the name inside each file. Refresh
 * lists the folder and passes each file to ReadPredefinedReport, which loads the bytes under a
 * size limit and leaves the XML work to ParsePredefinedReport. Lookups and walks then use the map
 * alone, so changes on disk show only after another Refresh.
 */
#include "util/PredefinedReportCache.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/io/BoundedFileRead.h"
#include "util/UserFolders.h"

namespace Report {

namespace {

// Lets DocPtr release the parsed tree on every way out of the parser function.
struct SDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, SDocFree>;

QString FromXml(const xmlChar* text)
{
    return text != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// The first element child of node whose local name is name.
xmlNode* FindChildElement(xmlNode* first, const char* name)
{
    // The argument is the head of a sibling list, so callers pass a node's children and not the
    // node itself.
    for (xmlNode* node = first; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && node->name != nullptr &&
            xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)) != 0) {
            return node;
        }
    }
    return nullptr;
}

// The text under an element, without following entity references: a file must not be able to
// make a short name expand into a huge one.
QString ElementText(xmlNode* element)
{
    QString text;
    // An explicit stack replaces recursion, so deeply nested markup does not use up the call
    // stack. Children go on last to first and so come off in document order: "A<b>B</b>C" gives
    // "ABC". Entity reference nodes match neither branch below and add nothing.
    std::vector<xmlNode*> stack;
    for (xmlNode* child = element->last; child != nullptr; child = child->prev) {
        stack.push_back(child);
    }
    while (!stack.empty()) {
        xmlNode* node = stack.back();
        stack.pop_back();
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            text += FromXml(node->content);
        } else if (node->type == XML_ELEMENT_NODE) {
            for (xmlNode* child = node->last; child != nullptr; child = child->prev) {
                stack.push_back(child);
            }
        }
    }
    return text.trimmed();
}

}  // namespace

QString GetPredefinedReportsFolder()
{
    QString folder = ywx::GetChartFolder();
    // Without this check an unknown chart folder would turn into "/Reports" at the root of the
    // file system.
    if (folder.isEmpty()) {
        return QString();
    }
    folder.chop(1);  // the chart folder ends with its separator
    return folder + QStringLiteral("/Reports");
}

bool ReadPredefinedReport(const QString& path, QString& xml, QString& name)
{
    xml.clear();
    name.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes;
    if (!qvplatform::ReadWholeFileWithin(file, PredefinedReportCache::kMaxFileBytes, bytes)) {
        return false;
    }
    // The parser takes the document's origin as a URL, so the path is made absolute and encoded; a
    // blank becomes %20.
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    return ParsePredefinedReport(bytes, url, xml, name);
}

bool ParsePredefinedReport(const QByteArray& bytes, const QByteArray& baseUrl, QString& xml,
                           QString& name)
{
    xml.clear();
    name.clear();
    // Callers may pass bytes that never went through the file reader, so the limit is checked
    // again. It also keeps the size within int for the cast below.
    if (bytes.size() > PredefinedReportCache::kMaxFileBytes) {
        return false;
    }
    // No network, no DTD loading and no entity substitution: a report file only holds data.
    const DocPtr doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()),
                                   baseUrl.isEmpty() ? nullptr : baseUrl.constData(), nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        return false;
    }
    xmlChar* dumped = nullptr;
    int size = 0;
    // The tree is written out anew as UTF-8, so the decoding below fits whatever encoding the file
    // itself used. If the dump fails, xml stays empty while the result is still true; Refresh
    // tests for that.
    xmlDocDumpMemoryEnc(doc.get(), &dumped, &size, "UTF-8");
    if (dumped != nullptr) {
        xml = QString::fromUtf8(reinterpret_cast<const char*>(dumped), size);
        xmlFree(dumped);
    }
    // Comments and processing instructions can stand beside the root, so the root is searched for
    // among the document's children.
    xmlNode* report = FindChildElement(doc->children, "report");
    if (report != nullptr) {
        if (xmlNode* nameNode = FindChildElement(report->children, "name")) {
            name = ElementText(nameNode);
        }
    }
    return true;
}

PredefinedReportCache::PredefinedReportCache() : PredefinedReportCache(GetPredefinedReportsFolder())
{
}

PredefinedReportCache::PredefinedReportCache(const QString& folder) : m_folder(folder)
{
    // The class is final, so this virtual call from a constructor can only reach the Refresh
    // below.
    Refresh();
}

bool PredefinedReportCache::Contains(const QString& name) const
{
    return m_reports.find(name) != m_reports.end();
}

QString PredefinedReportCache::GetReportXml(const QString& name) const
{
    const auto found = m_reports.find(name);
    return found != m_reports.end() ? found->second : QString();
}

void PredefinedReportCache::ForEach(const ReportVisitor& visitor) const
{
    if (!visitor) {
        return;
    }
    // The visitor gets references into the map and must not refresh this cache, which would
    // invalidate the loop.
    for (const auto& [name, xml] : m_reports) {
        if (!visitor(name, xml)) {
            return;
        }
    }
}

void PredefinedReportCache::Refresh()
{
    // Clearing comes first, so a folder that is unset or gone leaves an empty cache and no stale
    // reports.
    m_reports.clear();
    if (m_folder.isEmpty()) {
        return;
    }
    const QDir dir(m_folder);
    QStringList files =
        dir.entryList({QStringLiteral("*.qvxr")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    // One order on every system, so that "the later file wins" means the same everywhere.
    std::sort(files.begin(), files.end());
    for (const QString& file : files) {
        QString xml;
        QString name;
        if (ReadPredefinedReport(dir.filePath(file), xml, name) && !name.isEmpty() &&
            !xml.isEmpty()) {
            // Assignment overwrites: if a.qvxr and b.qvxr both carry the name "Sales", the text
            // from b.qvxr remains.
            m_reports[name] = xml;
        }
    }
}

}  // namespace Report
