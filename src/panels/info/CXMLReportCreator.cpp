/*
 * Turns the XML text of a predefined report into the contents of a CPreReport. The constructor
 * gathers the standard field names and the project's identified fields; Read parses the text with
 * libxml2 and hands the root to ReadReport, which fills the report section by section.
 * ReadFieldDefs runs first, because it builds the m_fields table through which Lookup resolves the
 * ids of columns, groups, summaries and sort keys. A missing required part throws CReadFailure
 * from whatever depth, and Read turns it into false. An id that the table does not hold only drops
 * the element naming it.
 */
#include "panels/info/CXMLReportCreator.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "core/XChProject.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CParser.h"
#include "expressions/IFieldFinder.h"
#include "panels/info/CPreReport.h"
#include "panels/info/IStandardFields.h"
#include "styles/CRepGroupStyle.h"
#include "styles/CReportStyle.h"

namespace Report {

namespace {

constexpr char kReportGroupIdText[] = "-1";

// The parser context does not own the document it returns, so each of the two has its own deleter.
struct SDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct SContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

bool IsElement(const xmlNode* node, const char* name)
{
    // libxml2 keeps the namespace prefix apart from the name, so an element matches in any
    // namespace. Upper and lower case differ.
    return node->type == XML_ELEMENT_NODE && node->name != nullptr &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)) != 0;
}

// The first child element of that local name; null when there is none.
xmlNode* FindChild(xmlNode* parent, const char* name)
{
    for (xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (IsElement(node, name)) {
            return node;
        }
    }
    return nullptr;
}

// Every child element of that local name, in document order.
std::vector<xmlNode*> ChildrenNamed(xmlNode* parent, const char* name)
{
    std::vector<xmlNode*> found;
    for (xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (IsElement(node, name)) {
            found.push_back(node);
        }
    }
    return found;
}

// All the text under an element, without white space at its ends as the definitions are
// indented. An explicit stack: the file decides how deep elements nest.
QString TextOf(xmlNode* element)
{
    QByteArray bytes;
    std::vector<xmlNode*> stack;
    // Children go on the stack last to first, so that they come off in document order: text a, an
    // element holding c, then text d are read as acd.
    for (xmlNode* child = element->last; child != nullptr; child = child->prev) {
        stack.push_back(child);
    }
    while (!stack.empty()) {
        xmlNode* node = stack.back();
        stack.pop_back();
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
            node->content != nullptr) {
            bytes += reinterpret_cast<const char*>(node->content);
        } else if (node->type == XML_ELEMENT_NODE) {
            for (xmlNode* child = node->last; child != nullptr; child = child->prev) {
                stack.push_back(child);
            }
        }
    }
    return QString::fromUtf8(bytes).trimmed();
}

// A signed decimal number from the start of the text: leading white space and a sign allowed,
// reading stops at the first other character, no digits read as 0. Values beyond 32 bits are
// clamped to the 32-bit range.
int32_t NumberOf(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        negative = text.at(at) == u'-';
        ++at;
    }
    // One more than the largest int32_t, so that the digits of -2147483648 fit before the sign is
    // applied.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9') {
            break;
        }
        // Capping at each digit keeps value far from the int64_t limit however many digits follow:
        // 99999999999 is held at 2147483648 and ends as 2147483647, or with a minus sign as
        // -2147483648.
        value = std::min<int64_t>(value * 10 + (c - u'0'), kLimit);
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Carries no detail. It is thrown by the Required helpers and ReadSummaries and caught in Read.
class CReadFailure {};

xmlNode* Required(xmlNode* parent, const char* name)
{
    xmlNode* child = FindChild(parent, name);
    if (!child) {
        throw CReadFailure();
    }
    return child;
}

QString RequiredText(xmlNode* parent, const char* name)
{
    // Only the element has to exist: an empty one gives an empty text, which NumberOf reads as 0.
    return TextOf(Required(parent, name));
}

QString RequiredAttribute(xmlNode* element, const char* name)
{
    // xmlGetNoNsProp returns a copy that has to be released with xmlFree. The value is not
    // trimmed, unlike element text, so an id attribute must match its key in the field table
    // exactly.
    xmlChar* value = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value) {
        throw CReadFailure();
    }
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Sets the field of a present child through set; answers whether the child was there.
template <class TSet>
bool ReadOptional(xmlNode* parent, const char* name, TSet set)
{
    // Presence alone decides: an empty element still calls set, with an empty text, and so still
    // gets its mask bit from the caller.
    xmlNode* child = FindChild(parent, name);
    if (!child) {
        return false;
    }
    set(TextOf(child));
    return true;
}

uint8_t FlagOf(const QString& text)
{
    // Every non-zero number counts as set, so 2 and -1 both give 1, while a word such as true has
    // no digits and gives 0.
    return NumberOf(text) != 0 ? 1 : 0;
}

// A text style element: every child optional, each sets its field and mask bit. The font starts
// cleared, so that what the element leaves out reads as nothing.
void ReadTextStyle(xmlNode* element, ywx::CTextStyle& style)
{
    using ywx::CTextStyle;
    style.mask = 0;
    style.logFont = ywx::LOGFONTW{};
    // The setters capture nothing, which is what lets them convert to plain function pointers. A
    // further child needs just a row with its name, bit and setter.
    const struct {
        const char* name;
        uint32_t bit;
        void (*set)(CTextStyle&, const QString&);
    } children[] = {
        {"family", CTextStyle::kMaskFaceName,
         [](CTextStyle& s, const QString& t) { s.SetFaceName(t); }},
        {"height", CTextStyle::kMaskHeight,
         [](CTextStyle& s, const QString& t) { s.logFont.lfHeight = NumberOf(t); }},
        {"weight", CTextStyle::kMaskWeight,
         [](CTextStyle& s, const QString& t) { s.logFont.lfWeight = NumberOf(t); }},
        {"italic", CTextStyle::kMaskItalic,
         [](CTextStyle& s, const QString& t) { s.logFont.lfItalic = FlagOf(t); }},
        {"underline", CTextStyle::kMaskUnderline,
         [](CTextStyle& s, const QString& t) { s.logFont.lfUnderline = FlagOf(t); }},
        {"strikeout", CTextStyle::kMaskStrikeOut,
         [](CTextStyle& s, const QString& t) { s.logFont.lfStrikeOut = FlagOf(t); }},
        {"color", CTextStyle::kMaskColor,
         [](CTextStyle& s, const QString& t) { s.color = static_cast<uint32_t>(NumberOf(t)); }},
        {"alignment", CTextStyle::kMaskAlign,
         [](CTextStyle& s, const QString& t) {
             // Only the low byte is kept: 257 becomes 1.
             s.align = static_cast<uint8_t>(NumberOf(t) & 0xFF);
         }},
        {"wordwrap", CTextStyle::kMaskWordWrap,
         [](CTextStyle& s, const QString& t) { s.wordWrap = FlagOf(t); }},
    };
    for (const auto& child : children) {
        if (ReadOptional(element, child.name,
                         [&](const QString& text) { child.set(style, text); })) {
            style.mask |= child.bit;
        }
    }
}

void ReadGroupStyle(xmlNode* element, ywx::CRepGroupStyle& style)
{
    using ywx::CRepGroupStyle;
    // Bits are only added to the mask here, not cleared first as in ReadTextStyle, so the caller
    // has to pass a fresh style, as ReadGroups does.
    const struct {
        const char* name;
        uint32_t bit;
        int32_t CRepGroupStyle::*field;
    } children[] = {
        {"flags", CRepGroupStyle::kMaskFlags, &CRepGroupStyle::flags},
        {"type", CRepGroupStyle::kMaskType, &CRepGroupStyle::type},
        {"options", CRepGroupStyle::kMaskOptions, &CRepGroupStyle::options},
        {"width", CRepGroupStyle::kMaskWidth, &CRepGroupStyle::width},
    };
    for (const auto& child : children) {
        if (ReadOptional(element, child.name,
                         [&](const QString& text) { style.*child.field = NumberOf(text); })) {
            style.mask |= child.bit;
        }
    }
}

// Names in the criteria are the captions of the field table: the first entry, in id-text
// order, whose caption matches and which is a field of the project.
class CCaptionFinder final : public expression::IFieldFinder {
public:
    explicit CCaptionFinder(const std::map<QString, CXMLReportCreator::SField>& fields)
    {
        // emplace keeps the first entry of a caption. Keys are compared as text, so of two fields
        // with the same caption the one with id 10 wins over the one with id 2. Entries without a
        // project field are left out, and their captions resolve to null.
        for (const auto& [idText, entry] : fields) {
            if (entry.fieldId >= 0 && entry.field && entry.field->GetDefinition()) {
                m_byCaption.emplace(entry.caption, entry.field->GetDefinition());
            }
        }
    }
    ywx::XObj* FindField(const QString& name) override
    {
        const auto found = m_byCaption.find(name);
        return found != m_byCaption.end() ? found->second : nullptr;
    }

private:
    std::map<QString, ywx::XChFieldDef*> m_byCaption;
};

// Refuses a document type declaration before its declarations are read: a definition holds
// data only, and entity declarations could make a short text expand into a huge one.
// A stopped parse is not well-formed, so the read fails.
void StopAtDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

}  // namespace

CXMLReportCreator::CXMLReportCreator(ywx::XChProject* project, CPreReport* report)
    : m_report(report), m_project(project)
{
    IStandardFields* standard = GetStandardFields();
    // Without either of these both maps stay empty, and FieldIdOf then answers a placeholder for
    // every id number except the relationship's.
    if (!project || !standard) {
        return;
    }
    // Standard field indexes start at 1. This map leads from name to index and m_identified from
    // index to project field id; FieldIdOf chains the two.
    for (int32_t index = 1; index <= IStandardFields::kStandardFieldCount; ++index) {
        const QString name = standard->GetStandardFieldName(index);
        if (!name.isEmpty()) {
            m_standardNames.emplace(name, index);
        }
    }
    standard->IdentifyFields(project, m_identified);
}

bool CXMLReportCreator::Read(const QString& xml)
{
    if (!m_report || xml.isEmpty()) {
        return false;
    }
    const QByteArray bytes = xml.toUtf8();
    // Measured after the conversion, since a character can take several bytes in UTF-8. The limit
    // also keeps the size within the int that libxml2 takes below.
    if (bytes.size() > kMaxTextBytes) {
        return false;
    }
    const std::unique_ptr<xmlParserCtxt, SContextFree> context(xmlNewParserCtxt());
    if (!context || !context->sax) {
        return false;
    }
    // The parser's default user data is the context itself, which is what StopAtDoctype casts back
    // to. The handler has to be in place before the text is read.
    context->sax->internalSubset = &StopAtDoctype;
    // The text is already Unicode: whatever encoding its declaration names, it is read as the
    // UTF-8 it was turned into. No network, no DTD and no entity substitution.
    const std::unique_ptr<xmlDoc, SDocFree> doc(xmlCtxtReadMemory(
        context.get(), bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    if (!doc || !context->wellFormed) {
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !IsElement(root, "report")) {
        return false;
    }
    try {
        // Every failure below this call arrives as CReadFailure, and the document and context are
        // released by their owners on either way out.
        ReadReport(root);
    } catch (const CReadFailure&) {
        return false;
    }
    return true;
}

void CXMLReportCreator::ReadReport(xmlNode* report)
{
    // Fills m_fields, which the sections below depend on: read after them, their lookups would
    // find an empty table and drop every element.
    ReadFieldDefs(Required(report, "fielddefs"));
    ReadSelected(Required(report, "selected"));
    ReadGroups(Required(report, "groups"));
    ReadSort(Required(report, "sort"));
    ReadStyle(Required(report, "style"));
    // These four elements must exist, but their children are optional, so an empty header element
    // gives a style with no mask bits.
    ReadTextStyle(Required(report, "header"), m_report->m_headerStyle);
    ReadTextStyle(Required(report, "column"), m_report->m_columnStyle);
    ReadTextStyle(Required(report, "count"), m_report->m_countStyle);
    ReadTextStyle(Required(report, "totalcount"), m_report->m_totalCountStyle);
}

void CXMLReportCreator::ReadFieldDefs(xmlNode* fieldDefs)
{
    for (xmlNode* element : ChildrenNamed(fieldDefs, "fielddef")) {
        // The text is the key, not its number: 5 and 05 are two entries. When an id text repeats,
        // the later definition replaces the earlier one.
        const QString idText = RequiredText(element, "id");
        SField entry;
        entry.caption = RequiredText(element, "name");
        ReadTextStyle(Required(element, "textstyle"), entry.textStyle);
        entry.fieldId = FieldIdOf(NumberOf(idText), entry.caption);
        ywx::XPtr<ywx::XChFieldDef> definition;
        if (entry.fieldId >= 0 && m_project) {
            m_project->FindFieldDef(entry.fieldId, definition);
        }
        // The field object is made in either case, so that a column, group or sort key can be
        // built even when the project has no such field; it then knows only its id.
        entry.field = definition ? std::make_shared<CFieldDef>(definition.Get())
                                 : std::make_shared<CFieldDef>(entry.fieldId);
        m_fields.insert_or_assign(idText, std::move(entry));
    }
    // The report group needs no definition of its own.
    SField group;
    group.fieldId = CFieldDef::kReportGroupId;
    group.field = std::make_shared<CFieldDef>(CFieldDef::kReportGroupId);
    // Added last, so it replaces a definition in the text that uses the same id. Its caption is
    // empty and its text style keeps the default.
    m_fields.insert_or_assign(QString::fromLatin1(kReportGroupIdText), std::move(group));
}

int32_t CXMLReportCreator::FieldIdOf(int32_t idNumber, const QString& name)
{
    if (idNumber == CFieldDef::kRelationshipId) {
        return CFieldDef::kRelationshipId;
    }
    // A number from 0 up only marks an ordinary field; the name picks which one. If the name has
    // standard index 3 and m_identified maps 3 to 27, the answer is 27, provided the project has a
    // field 27.
    if (idNumber >= 0) {
        const auto standard = m_standardNames.find(name);
        const auto identified = standard != m_standardNames.end()
                                    ? m_identified.find(standard->second)
                                    : m_identified.end();
        if (identified != m_identified.end() && identified->second >= 0 && m_project) {
            // An identification that names a field the project lacks is no field either.
            ywx::XPtr<ywx::XChFieldDef> definition;
            m_project->FindFieldDef(identified->second, definition);
            if (definition) {
                return identified->second;
            }
        }
    }
    // A field this project does not have, or an id number with no meaning: a placeholder whose
    // column shows empty values.
    if (m_placeholders < std::numeric_limits<int32_t>::max() + CFieldDef::kFirstPlaceholderId) {
        // Counting before use gives each placeholder an id of its own, the first being
        // kNeverUsedId - 1. At the cap the counter stops, which bounds the subtraction below, and
        // later placeholders share the last id.
        ++m_placeholders;
    }
    return CFieldDef::kNeverUsedId - m_placeholders;
}

const CXMLReportCreator::SField* CXMLReportCreator::Lookup(const QString& idText,
                                                           bool forSummary) const
{
    const auto found = m_fields.find(idText);
    if (found == m_fields.end()) {
        return nullptr;
    }
    const int32_t id = found->second.fieldId;
    if (id == CFieldDef::kNeverUsedId) {
        return nullptr;
    }
    // Project fields, with ids from 0 up, and placeholders pass. The negative ids above
    // kFirstPlaceholderId are kept out of summaries, though they may still serve as columns,
    // groups or sort keys.
    if (forSummary && id < 0 && id > CFieldDef::kFirstPlaceholderId) {
        return nullptr;
    }
    // Points into the map, and stays valid because m_fields does not change once ReadFieldDefs is
    // done.
    return &found->second;
}

void CXMLReportCreator::ReadSelected(xmlNode* selected)
{
    for (xmlNode* element : ChildrenNamed(selected, "field")) {
        if (const SField* entry = Lookup(RequiredAttribute(element, "id"), false)) {
            // A column takes its caption and text style from the field table; the element itself
            // gives only the id and, by its position, the column order.
            m_report->m_selectedItems.push_back(
                std::make_shared<CSelectedItem>(entry->field, entry->caption, entry->textStyle));
        }
    }
}

void CXMLReportCreator::ReadGroups(xmlNode* groups)
{
    for (xmlNode* element : ChildrenNamed(groups, "group")) {
        const QString idText = RequiredAttribute(element, "id");
        ywx::CTextStyle textStyle(0);
        ReadTextStyle(Required(element, "textstyle"), textStyle);
        ywx::CRepGroupStyle groupStyle(0);
        ReadGroupStyle(Required(element, "style"), groupStyle);
        std::vector<std::shared_ptr<CSummary>> summaries =
            ReadSummaries(Required(element, "summaries"));
        // Looked up only after the whole group is read, so even a group that is then dropped fails
        // the read when a required part is missing.
        if (const SField* entry = Lookup(idText, false)) {
            m_report->m_groups.push_back(std::make_shared<CGroup>(
                entry->field, entry->caption, textStyle, groupStyle, std::move(summaries)));
        }
    }
}

std::vector<std::shared_ptr<CSummary>> CXMLReportCreator::ReadSummaries(xmlNode* summaries)
{
    // Kind k is the k-th summary: a group holds one of each kind.
    constexpr size_t kSummaryCount = 4;
    std::vector<std::shared_ptr<CSummary>> read;
    for (xmlNode* element : ChildrenNamed(summaries, "summary")) {
        const int32_t kind = NumberOf(RequiredText(element, "type"));
        ywx::CTextStyle textStyle(0);
        ReadTextStyle(Required(element, "textstyle"), textStyle);
        std::vector<std::shared_ptr<CFieldDef>> fields;
        for (xmlNode* field : ChildrenNamed(Required(element, "fields"), "field")) {
            if (const SField* entry = Lookup(RequiredAttribute(field, "id"), true)) {
                // A skipped field only shortens this list. The summary stays, even without fields,
                // and counts towards the four.
                fields.push_back(entry->field);
            }
        }
        read.push_back(std::make_shared<CSummary>(kind, textStyle, std::move(fields)));
        // Gives up at the fifth summary instead of reading on; fewer than four are caught after
        // the loop.
        if (read.size() > kSummaryCount) {
            throw CReadFailure();
        }
    }
    if (read.size() != kSummaryCount) {
        throw CReadFailure();
    }
    return read;
}

void CXMLReportCreator::ReadSort(xmlNode* sort)
{
    for (xmlNode* element : ChildrenNamed(sort, "sortitem")) {
        const QString idText = RequiredAttribute(element, "id");
        const bool descending = FlagOf(RequiredText(element, "descend")) != 0;
        // Sort keys keep the order of the text, and an id that Lookup refuses drops just that key.
        if (const SField* entry = Lookup(idText, false)) {
            m_report->m_sortItems.push_back(std::make_shared<CSortItem>(descending, entry->field));
        }
    }
}

void CXMLReportCreator::ReadStyle(xmlNode* element)
{
    using ywx::CReportStyle;
    CReportStyle style(0);
    // This helper and the three after it set a mask bit only when the element is present, which
    // lets a missing element be told from a stored 0.
    const auto flag = [&](const char* name, uint32_t bit, uint8_t& field) {
        if (ReadOptional(element, name, [&](const QString& text) { field = FlagOf(text); })) {
            style.mask |= bit;
        }
    };
    const auto number = [&](const char* name, uint32_t bit, int32_t& field) {
        if (ReadOptional(element, name, [&](const QString& text) { field = NumberOf(text); })) {
            style.mask |= bit;
        }
    };
    const auto level = [&](const char* name, uint32_t bit, int32_t(&field)[2]) {
        if (ReadOptional(element, name, [&](const QString& text) {
                // One number serves both places of the pair: a text of 2 gives 2 and 2.
                field[0] = NumberOf(text);
                field[1] = field[0];
            })) {
            style.mask |= bit;
        }
    };
    const auto background = [&](const char* name, uint32_t bit, ywx::CBackgroundValue& field) {
        if (ReadOptional(element, name, [&](const QString& text) {
                field.kind = ywx::CBackgroundValue::kSimpleColor;
                // The colour passes through a signed number, so -1 gives 0xFFFFFFFF and values
                // above 2147483647 are clamped to 0x7FFFFFFF.
                field.color = static_cast<uint32_t>(NumberOf(text));
            })) {
            style.mask |= bit;
        }
    };
    flag("expand", CReportStyle::kMaskExpand, style.expand);
    flag("percentage", CReportStyle::kMaskPercentage, style.percentage);
    flag("landscape", CReportStyle::kMaskLandscape, style.landscape);
    number("totalwidth", CReportStyle::kMaskTotal, style.totalwidth);
    number("countwidth", CReportStyle::kMaskOddRows, style.countwidth);
    number("fieldwidth", CReportStyle::kMaskEvenRows, style.fieldwidth);
    flag("showgrid", CReportStyle::kMaskPaper, style.showgrid);
    flag("includepeers", CReportStyle::kMaskTotal, style.includepeers);
    level("lolevel", CReportStyle::kMaskLoLevel, style.lolevel);
    level("hilevel", CReportStyle::kMaskHiLevel, style.hilevel);
    background("backgroung_odd", CReportStyle::kMaskOddRows, style.backgroung_odd);
    background("backgroung_even", CReportStyle::kMaskEvenRows, style.backgroung_even);
    if (xmlNode* criteria = FindChild(element, "Expression")) {
        // Built from the finished field table, so names in the expression resolve by the captions
        // in this text, not by the project's own field names.
        CCaptionFinder finder(m_fields);
        expression::CParser parser(true, &finder, false, false);
        // A text that does not parse gives no criteria; the mask has no bit for them.
        style.criteria = parser.Parse(TextOf(criteria), m_project);
    }
    // Stored whole, so nothing of the report's former style remains, whichever elements were
    // present.
    m_report->m_reportStyle = style;
}

}  // namespace Report
