#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "storage/xml/infos/CXmlWriteTree.h"
#include "storage/xml/infos/ChCqv.h"
#include "storage/xml/infos/ChCqvAmountInfo.h"
#include "storage/xml/infos/ChCqvArrowInfo.h"
#include "storage/xml/infos/ChCqvBackgroundInfo.h"
#include "storage/xml/infos/ChCqvBoxInfo.h"
#include "storage/xml/infos/ChCqvBranchInfo.h"
#include "storage/xml/infos/ChCqvChartInfo.h"
#include "storage/xml/infos/ChCqvFileInfo.h"
#include "storage/xml/infos/ChCqvFontInfo.h"
#include "storage/xml/infos/ChCqvLayoutInfo.h"
#include "storage/xml/infos/ChCqvLineInfo.h"
#include "storage/xml/infos/ChCqvPhotoInfo.h"
#include "storage/xml/infos/ChCqvPrintInfo.h"
#include "storage/xml/infos/ChCqvShadowInfo.h"
#include "storage/xml/infos/ChCqvSpaceInfo.h"
#include "storage/xml/infos/ChCqvTextInfo.h"
#include "storage/xml/infos/InfoList.h"

namespace ywx {
class CBoxStyle;
class CLineStyle;
class CProject;
class CShadowStyle;
class CTextStyle;
class XChFieldDef;
}  // namespace ywx

namespace QV4 {

// The state of one save of a chart document: the document being built, the element services
// every section and info record uses, the fifteen info lists and the registrations that fill
// them. It lives for one save.
class CXmlWriteContext {
public:
    using Element = CXmlWriteTree::Node;
    static constexpr Element kNoElement = CXmlWriteTree::kNoNode;

    explicit CXmlWriteContext(ywx::CProject* project = nullptr);
    virtual ~CXmlWriteContext();
    CXmlWriteContext(const CXmlWriteContext&) = delete;
    CXmlWriteContext& operator=(const CXmlWriteContext&) = delete;

    ywx::CProject* Project() const { return m_project; }
    CXmlWriteTree& Document() { return m_tree; }
    const CXmlWriteTree& Document() const { return m_tree; }
    // The document element, "qvml:chart" with the chart namespace declared.
    Element ChartElement() const { return m_chart; }
    // The indentation unit, two blanks.
    static QStringView IndentUnit() { return u"  "; }
    // The whole document as the bytes of a windows-1252 chart file.
    QByteArray Serialize() const;

    // An element "qvml:" followed by the local name, not yet placed.
    Element CreateElement(std::string_view localName);
    // Appends a line break followed by the indent (the line break alone without one).
    void AppendText(Element parent, QStringView indent = {});
    // A line break with the indent, then the child.
    void AppendChild(Element parent, Element child, QStringView indent = {});
    // The child straight after what the parent holds, with no line break.
    void AppendDirect(Element parent, Element child);
    // A colour element: the one attribute "colorref", the colour as "%06X".
    Element SetColorAttribute(std::string_view localName, uint32_t colour);
    // An empty CDATA section, not yet placed.
    Element CreateCDataSection();
    // Adds 8-bit text to a CDATA section; "]]" is broken up as "] ] ".
    void AppendCData(Element section, std::string_view text);
    // The element's text content.
    void SetText(Element element, QStringView text);

    // Attribute value forms: text as it stands, 32-bit integers in decimal, reals narrowed to
    // single precision in the shortest text that reads back as that value, doubles in the
    // shortest text that reads back as the double, and the words "true" and "false".
    void SetAttribute(Element element, std::string_view name, QStringView value);
    void SetIntAttribute(Element element, std::string_view name, int32_t value);
    void SetRealAttribute(Element element, std::string_view name, double value);
    void SetDoubleAttribute(Element element, std::string_view name, double value);
    void SetBoolAttribute(Element element, std::string_view name, bool value);

    // Ascii85 of the bytes with every "]]" made "] ] ", ready for a CDATA section.
    static QByteArray EncodeA85(const QByteArray& bytes);
    // The "A85" text form: the text in the code page's bytes, encoded, as the element's CDATA
    // content, with "filter" "A85". An empty text writes nothing.
    void SetA85Text(Element element, QStringView text, int codePage);
    // The same for bytes already in their code page.
    void SetA85Bytes(Element element, const QByteArray& bytes);
    // The "A85" binary form: the bytes encoded twice; up to 80 characters as they are, longer
    // text in pieces of 72, each after a line break and four blanks, with a line break and four
    // blanks at the end. "filter" "A85".
    void SetA85Binary(Element element, const QByteArray& bytes);

    // The fifteen lists, in the order they are written.
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvBranchInfo>& Branches() { return m_branches; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvFontInfo>& Fonts() { return m_fonts; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvTextInfo>& Texts() { return m_texts; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvShadowInfo>& Shadows() { return m_shadows; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvPhotoInfo>& Photos() { return m_photos; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvArrowInfo>& Arrows() { return m_arrows; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvLineInfo>& Lines() { return m_lines; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvSpaceInfo>& Spaces() { return m_spaces; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvFileInfo>& Files() { return m_files; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvBackgroundInfo>& Backgrounds() { return m_backgrounds; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvBoxInfo>& Boxes() { return m_boxes; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvPrintInfo>& Prints() { return m_prints; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvChartInfo>& Charts() { return m_charts; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvAmountInfo>& Amounts() { return m_amounts; }
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvLayoutInfo>& Layouts() { return m_layouts; }

    // The font, shadow and text infos of a text style; the text info.
    const QV4_WRITE::ChCqvTextInfo& AddTextInfo(const ywx::CTextStyle& text,
                                                const ywx::CShadowStyle& shadow, bool showLabel);
    // The shadow info, the file info of a texture or picture, the background info and the box
    // info of a box style; the box info.
    const QV4_WRITE::ChCqvBoxInfo& AddBoxInfo(const ywx::CBoxStyle& box,
                                              const ywx::CShadowStyle& shadow);
    // The shadow info, the arrow infos of the arrows that are present and the line info of a line
    // style; the line info.
    const QV4_WRITE::ChCqvLineInfo& AddLineInfo(const ywx::CLineStyle& line,
                                                const ywx::CShadowStyle& shadow);

    // The sections of a chart document, created by the chart writer; kNoElement until then.
    struct SSections {
        Element parameters = kNoElement;
        Element fieldDefs = kNoElement;
        Element hierarchy = kNoElement;
        Element people = kNoElement;
        Element titles = kNoElement;
        Element layouts = kNoElement;
        Element styles = kNoElement;
        // The style lists inside "styles", by local name.
        std::vector<std::pair<std::string, Element>> lists;
    };
    SSections& Sections() { return m_sections; }
    const SSections& Sections() const { return m_sections; }
    // The style list of that local name; kNoElement when there is none.
    Element StyleList(std::string_view localName) const;
    // The number the next group, position or person takes ("Record_" n, "person_" n).
    int32_t RecordCounter() const { return m_recordCounter; }
    // Sets "id" to "Record_" and the counter, which then advances.
    void SetRecordId(Element element);
    // A line break and the element as the chart element's next section, then a line break.
    void AppendSection(Element element);

    // Writes the definition into the field-definition section and records it among the written
    // ones; false without that section or when the element could not be made. Its name is
    // added by FinishFieldDefNames, once every text info is known.
    virtual bool WriteFieldDef(ywx::XChFieldDef* fieldDef);
    bool IsFieldDefWritten(int32_t id) const { return m_writtenFieldDefs.count(id) != 0; }
    void MarkFieldDefWritten(int32_t id) { m_writtenFieldDefs.emplace(id, true); }
    // The character set a reader takes for texts without one of their own: the one most text
    // infos name (the smallest on a tie), 0 when none names one.
    int32_t DocumentCharset() const;
    // Gives every written field definition its name, in the code page of DocumentCharset, so
    // that a reader decodes it as it was.
    void FinishFieldDefNames();

    // The record number under which the hierarchy section wrote each position, by position id.
    void SetPositionRecordNumber(int32_t positionId, int32_t number);
    // False when the position was not written.
    bool FindPositionRecordNumber(int32_t positionId, int32_t& number) const;

private:
    ywx::CProject* m_project;
    CXmlWriteTree m_tree;
    Element m_chart = kNoElement;
    std::unordered_map<int32_t, bool> m_writtenFieldDefs;
    std::unordered_map<int32_t, int32_t> m_positionNumbers;
    SSections m_sections;
    int32_t m_recordCounter = 1;
    // Field definitions written, with the name each still waits for.
    std::vector<std::pair<Element, QString>> m_pendingNames;

    QV4_WRITE::InfoList<QV4_WRITE::ChCqvBranchInfo> m_branches;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvFontInfo> m_fonts;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvTextInfo> m_texts;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvShadowInfo> m_shadows;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvPhotoInfo> m_photos;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvArrowInfo> m_arrows;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvLineInfo> m_lines;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvSpaceInfo> m_spaces;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvFileInfo> m_files;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvBackgroundInfo> m_backgrounds;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvBoxInfo> m_boxes;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvPrintInfo> m_prints;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvChartInfo> m_charts;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvAmountInfo> m_amounts;
    QV4_WRITE::InfoList<QV4_WRITE::ChCqvLayoutInfo> m_layouts;
};

}  // namespace QV4
