/*
 * Writes a chart document's parameters section, page titles, aux lines and free objects.
 * WriteParameters creates its own section and stores it in the writer's Sections(), where
 * AddParameter looks it up; the other three need their parent section to exist already and return
 * false without it. Titles and aux lines register their styles with the writer first, and their
 * elements then refer to those styles by id. A false result leaves the elements appended so far in
 * the tree, while a title, aux line or drawing that cannot be used is passed over without failing
 * the step.
 */
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/XChart.h"
#include "reports/LogFontBytes.h"
#include "reports/XChProfile.h"
#include "storage/xml/ChartOutput.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/infos/ChCqvAuxLineInfo.h"
#include "storage/xml/infos/ChCqvFreeObjBoxInfo.h"
#include "storage/xml/infos/ChCqvFreeObjLineInfo.h"
#include "storage/xml/infos/ChCqvFreeObjPictureInfo.h"
#include "storage/xml/infos/ChCqvFreeObjTextInfo.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "util/TextCodePage.h"

namespace QV4 {

namespace {

using Element = CXmlWriteContext::Element;

// The reader in ParamsXml.cpp looks its parameters up by these same numbers, so a change here has
// to be made there too.
constexpr int32_t kIndexFontId = 1081;
constexpr int32_t kIndexFieldsId = 1071;
constexpr int32_t kProfileFontId = 1082;
constexpr int32_t kProfileFieldsId = 1072;
constexpr int32_t kSwitchIds[] = {1055, 1056};
constexpr int32_t kTitleMode = 2;

// The reader compares these words exactly, case included, with its own kCommandTargets table, and
// a word it does not find there has no effect.
constexpr const char16_t* kCommandTypes[] = {u"Quorvin", u"PowerPoint", u"Word", u"Marlowen",
                                             u"PDF",     u"HTML",       u"Excel"};

// The position decides which subtitle is written: entry i belongs to subtitle i + 1, so leftHeader
// is 1 and rightFooter is 6.
constexpr std::array<const char*, 6> kTitleNames{"leftHeader", "centerHeader", "rightHeader",
                                                 "leftFooter", "centerFooter", "rightFooter"};

// The font record of the index and profile parameters: the font description, then the colour.
constexpr int kFontRecordSize = 64;
// The colour follows directly after the font description. The reader looks for it at byte 60 of
// the 64, so the two places have to agree.
constexpr int kColourOffset = ywx::kLogFontABytes;
// Face names are kept in windows-1252, which is what readers decode them with.
constexpr int kFaceCodePage = 1252;

using ItemTextStyle = ywx::XPropAuto<ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle2>>;

// The record starts as 64 zero bytes, so a byte that neither the font nor the colour fills stays
// zero.
QByteArray FontRecord(const ywx::CTextStyle& style)
{
    QByteArray record(kFontRecordSize, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(record.data());
    ywx::WriteLogFontA(style.logFont, bytes, kFaceCodePage);
    const auto colour = static_cast<uint32_t>(style.color);
    // Lowest byte first, whatever the machine's own byte order: colour 0x00FF8040 is stored as 40
    // 80 FF 00, which the reader's Int32At puts together again.
    for (int i = 0; i < 4; ++i) {
        bytes[kColourOffset + i] = static_cast<uint8_t>(colour >> (8 * i));
    }
    return record;
}

// One parameter element with its id, placed in the parameters section.
Element AddParameter(CXmlWriteContext& writer, int32_t id)
{
    const Element element = writer.CreateElement("parameter");
    // Sections().parameters must be set before the first call; WriteParameters does so right after
    // creating the section.
    writer.AppendChild(writer.Sections().parameters, element, CXmlWriteContext::IndentUnit());
    writer.SetIntAttribute(element, "paramID", id);
    return element;
}

// The font and field-list parameters of an index or a profile: the items' field ids, and for a
// profile each item's name after its id.
bool WriteItemParameters(CXmlWriteContext& writer, ywx::XIterator* lists, int32_t fontId,
                         int32_t fieldsId, bool withNames)
{
    ywx::XPtr<ywx::XObj> list;
    // Only the first index or profile is written. Having none is no failure: its parameters are
    // left out, and the reader then creates none.
    if (lists == nullptr || !lists->Next(list) || !list) {
        return true;
    }
    ywx::XPtr<ywx::XIterator> items;
    if (auto* index = dynamic_cast<ywx::XChIndex*>(list.Get())) {
        index->GetItems(items);
    } else if (auto* profile = dynamic_cast<ywx::XChProfile*>(list.Get())) {
        profile->GetItems(items);
    }
    const std::vector<ywx::XPtr<ywx::XObj>> all = ywx::ItemsOf(items.Get());
    // An empty list gets neither of its two elements, so a font parameter does not appear without
    // its field list.
    if (all.empty()) {
        return true;
    }
    const Element font = AddParameter(writer, fontId);
    ItemTextStyle style(ywx::CTextStyle::kAllFieldsMask);
    // One font stands for the whole list, that of its first item; the reader gives it to every
    // item it creates.
    ywx::CDataUnknown* first = all.front()->AsDataObject();
    if (first == nullptr || !first->GetStyle(style, 0)) {
        style.mask = 0;
    }
    writer.SetA85Binary(font, FontRecord(style));

    const Element fields = AddParameter(writer, fieldsId);
    ywx::CProject* project = writer.Project();
    QString text;
    for (const ywx::XPtr<ywx::XObj>& item : all) {
        ywx::CDataUnknown* data = item->AsDataObject();
        if (data == nullptr || project == nullptr) {
            continue;
        }
        const int32_t id = data->GetId();
        ywx::XPtr<ywx::XChFieldDef> fieldDef;
        // An item whose definition the project does not know gets no line, since the reader
        // creates items only for definitions it can find.
        if (!project->FindFieldDef(id, &fieldDef) || !fieldDef) {
            continue;
        }
        // A line names a definition that the document must hold to read it back.
        if (!writer.IsFieldDefWritten(id) && !writer.WriteFieldDef(fieldDef.Get())) {
            return false;
        }
        // Each item is one line closed by a line break: 12 alone for an index, or 12, a space and
        // the name for a profile. The reader takes everything after the first space as the
        // caption, so a name may contain spaces itself.
        text += QString::number(id);
        if (withNames) {
            ywx::XVariant name;
            QString plain;
            data->GetName(name);
            name.ToCString(plain);
            text += u' ';
            text += plain;
        }
        text += u'\n';
    }
    QString escaped;
    bool changed = false;
    // The whole text is escaped at once, so the spaces and line breaks put in above are replaced
    // along with those inside names. A refusal fails the parameters as a whole, not just the one
    // item.
    if (!EscapeParameterLines(text, escaped, changed)) {
        return false;
    }
    writer.SetText(fields, escaped);
    // Marks text that the escaping changed. Every line ends in a line break, so the attribute is
    // missing only when no item gave a line.
    if (changed) {
        writer.SetAttribute(fields, "filter", u"tab");
    }
    return true;
}

// Off takes an option that exists and holds false or 0. A missing option or a value of another
// kind counts as on, which matches the reader: it starts both switches as on and changes one only
// when it meets its parameter.
bool SwitchIsOff(ywx::CProject& project, int32_t id)
{
    ywx::XVariant value;
    if (!project.GetOption(id, 0, value)) {
        return false;
    }
    switch (value.Kind()) {
        case ywx::kVarBool:
            return !value.GetBool();
        case ywx::kVarInt:
            return value.GetInt() == 0;
        default:
            return false;
    }
}

// Drawings bound to a line or an aux line travel with what they are bound to.
bool IsBoundToChartObject(ywx::XChDrawing& drawing)
{
    ywx::CDrawingStyle style(ywx::CDrawingStyle::kMaskAnchor);
    // A drawing whose style cannot be read counts as free, so it is written rather than dropped.
    if (!drawing.GetDrawingStyle(style)) {
        return false;
    }
    return style.anchorKind == ywx::CDrawingStyle::kAnchorClass4096 ||
           style.anchorKind == ywx::CDrawingStyle::kAnchorClass8192;
}

// True also covers drawings left out on purpose, those bound to a chart object and those of type
// 0, so that false is left for a write that failed.
bool WriteDrawing(CXmlWriteContext& writer, ywx::XChDrawing& drawing, int32_t number,
                  Element freeObjects)
{
    if (IsBoundToChartObject(drawing)) {
        return true;
    }
    const QStringView unit = CXmlWriteContext::IndentUnit();
    // Gives the info its number before Write runs, in one place for all the cases below.
    auto write = [&](QV4_WRITE::ChCqvFreeObjInfo&& info) {
        info.SetNumber(number);
        return info.Write(writer, freeObjects, unit);
    };
    switch (drawing.GetDrawingType()) {
        case 0:
            return true;
        case ywx::kDrawingPicture:
            return write(QV4_WRITE::ChCqvFreeObjPictureInfo(&drawing));
        case ywx::kDrawingLine:
            return write(QV4_WRITE::ChCqvFreeObjLineInfo(&drawing));
        case ywx::kDrawingTextBox:
        case ywx::kDrawingRichTextBox:
        case ywx::kDrawingDateBox:
        case ywx::kDrawingLineLabel:
            return write(QV4_WRITE::ChCqvFreeObjTextInfo(&drawing));
        // A drawing type without a case of its own is written as a box.
        default:
            return write(QV4_WRITE::ChCqvFreeObjBoxInfo(&drawing));
    }
}

// The number is passed by reference so that a second list carries on where the first stopped:
// after a list of three, the next one starts at 4. If the second of three drawings is bound, the
// written ones have numbers 1 and 3.
bool WriteDrawingList(CXmlWriteContext& writer, ywx::XIterator* list, int32_t& number,
                      Element freeObjects)
{
    for (const ywx::XPtr<ywx::XObj>& item : ywx::ItemsOf(list)) {
        ywx::XPtr<ywx::XChDrawing> drawing = ywx::XPtr<ywx::XChDrawing>::Cast(item.Get());
        // Every drawing takes its number, written or not.
        const int32_t own = number++;
        if (drawing && !WriteDrawing(writer, *drawing, own, freeObjects)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Replaces backslash, line break, carriage return, tab and space by two-character sequences, so
// that "12 Born" plus a line break becomes 12\sBorn\n on a single line. Text that already holds
// one of the five sequences is refused, with out and escaped left untouched: A\B is turned into
// A\\B, but C:\temp returns false because it contains \t.
bool EscapeParameterLines(const QString& text, QString& out, bool& escaped)
{
    static const QStringView kEscapes[] = {u"\\\\", u"\\t", u"\\r", u"\\n", u"\\s"};
    for (QStringView escape : kEscapes) {
        if (text.contains(escape)) {
            return false;
        }
    }
    out.clear();
    // A character grows to two at most, so twice the length holds any result.
    out.reserve(text.size() * 2);
    escaped = false;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const char16_t* replacement = code == u'\\'   ? u"\\\\"
                                      : code == u'\n' ? u"\\n"
                                      : code == u'\r' ? u"\\r"
                                      : code == u'\t' ? u"\\t"
                                      : code == u' '  ? u"\\s"
                                                      : nullptr;
        if (replacement != nullptr) {
            out += QStringView(replacement);
            escaped = true;
        } else {
            out += c;
        }
    }
    return true;
}

bool WriteParameters(CXmlWriteContext& writer)
{
    ywx::CProject* project = writer.Project();
    if (project == nullptr) {
        return false;
    }
    const Element parameters = writer.CreateElement("parameters");
    // Stored before any parameter is written, because AddParameter takes its parent from here.
    writer.Sections().parameters = parameters;
    writer.AppendSection(parameters);
    ywx::XPtr<ywx::XIterator> indexes;
    project->GetIndexes(&indexes);
    if (!WriteItemParameters(writer, indexes.Get(), kIndexFontId, kIndexFieldsId, false)) {
        return false;
    }
    ywx::XPtr<ywx::XIterator> profiles;
    project->GetProfiles(&profiles);
    if (!WriteItemParameters(writer, profiles.Get(), kProfileFontId, kProfileFieldsId, true)) {
        return false;
    }
    // All the words are written for every project, whatever its options are; on reading, each one
    // switches on its flag.
    for (const char16_t* type : kCommandTypes) {
        const Element command = writer.CreateElement("extcmd");
        writer.AppendChild(parameters, command, CXmlWriteContext::IndentUnit());
        writer.SetAttribute(command, "type", QStringView(type));
    }
    for (const int32_t id : kSwitchIds) {
        if (SwitchIsOff(*project, id)) {
            writer.SetText(AddParameter(writer, id), u"0");
        }
    }
    return true;
}

// Titles that are missing, unreadable or empty are passed over and the result is still true. False
// means that the chart or the titles section is not there.
bool WriteTitles(CXmlWriteContext& writer)
{
    SWrittenChart written;
    const Element titles = writer.Sections().titles;
    if (!FindWrittenChart(writer.Project(), written) || titles == CXmlWriteContext::kNoElement) {
        return false;
    }
    // Page titles are kept in the chart's own mode, where the reader puts them.
    ywx::CProject* project = writer.Project();
    // The scope object has to live through the loop, since the titles are looked up while it is in
    // force.
    const QVML::CModeScope mode(project, kTitleMode, project->GetMode());
    bool any = false;
    for (size_t i = 0; i < kTitleNames.size(); ++i) {
        ywx::XPtr<ywx::XChSubTitle> title;
        if (!written.top->FindSubTitle(static_cast<int32_t>(i) + 1, title) || !title) {
            continue;
        }
        ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
        ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
        if (!title->GetTextStyle(text) || !title->GetTextShadowStyle(shadow)) {
            continue;
        }
        ywx::XVariant value;
        QString plain;
        title->GetPlainText(value, true);
        const bool hasText = value.ToCString(plain);
        if (hasText) {
            // The character set is taken from the text rather than from the stored style, because
            // the code page used below comes from the style as registered.
            text.logFont.lfCharSet = ywx::DetectTextCharset(plain);
        }
        // Registered before the test for text, so a title without text still leaves its style with
        // the writer, though no element refers to it.
        const QV4_WRITE::ChCqvTextInfo& info = writer.AddTextInfo(text, shadow, false);
        if (!hasText || plain.isEmpty()) {
            continue;
        }
        const Element element = writer.CreateElement(kTitleNames[i]);
        writer.AppendChild(titles, element, CXmlWriteContext::IndentUnit());
        writer.SetAttribute(element, "valueInfoRef", info.Id());
        // Reference and encoding come from the same info, so the style that the element names is
        // the one whose code page its bytes are in.
        writer.SetA85Text(element, plain, info.GetCodePage());
        any = true;
    }
    if (any) {
        writer.AppendText(titles);
    }
    return true;
}

// The auxLines element is created before the lines are fetched, so a chart whose list is empty
// still gets the element. Lines whose styles cannot be read are skipped, while a failed Write ends
// the whole step.
bool WriteAuxLines(CXmlWriteContext& writer)
{
    SWrittenChart written;
    const Element hierarchy = writer.Sections().hierarchy;
    if (!FindWrittenChart(writer.Project(), written) || hierarchy == CXmlWriteContext::kNoElement) {
        return false;
    }
    const Element auxLines = writer.CreateElement("auxLines");
    writer.AppendChild(hierarchy, auxLines);
    writer.AppendText(hierarchy);
    ywx::XPtr<ywx::XIterator> lines;
    if (!written.chart->GetAuxLines(lines)) {
        return false;
    }
    int32_t number = 1;
    for (const ywx::XPtr<ywx::XObj>& item : ywx::ItemsOf(lines.Get())) {
        ywx::XPtr<ywx::XChAuxLine> line = ywx::XPtr<ywx::XChAuxLine>::Cast(item.Get());
        if (!line) {
            continue;
        }
        ywx::CLineStyle lineStyle(ywx::CLineStyle::kAllFieldsMask);
        ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
        if (!line->GetLineStyle(lineStyle) || !line->GetLineShadow(shadow)) {
            continue;
        }
        // The line style is registered before the ends are checked, so a line left out further
        // down may leave a style behind that nothing refers to.
        const QString lineRef = writer.AddLineInfo(lineStyle, shadow).Id();
        ywx::CAuxLineStyle auxStyle(ywx::CAuxLineStyle::kAllFieldsMask);
        if (!line->GetAuxLineStyle(auxStyle)) {
            continue;
        }
        QV4_WRITE::ChCqvAuxLineInfo info(auxStyle, lineRef);
        // A line to a box the document does not hold could not be read back: it is left out
        // before it takes a number, so that the numbers stay without gaps.
        if (!info.EndsWritten(writer)) {
            continue;
        }
        info.SetNumber(number);
        if (!info.Write(writer, auxLines, CXmlWriteContext::IndentUnit())) {
            return false;
        }
        // Counted up only after a successful write: if the second of three lines is skipped, the
        // other two get 1 and 2. Free objects are numbered differently and may have gaps.
        ++number;
    }
    writer.AppendText(auxLines);
    writer.AppendText(hierarchy);
    return true;
}

// Writes the chart's free drawings first and then the bound drawings of its top object, all under
// one freeObjects element and in one run of numbers.
bool WriteFreeObjects(CXmlWriteContext& writer)
{
    SWrittenChart written;
    const Element hierarchy = writer.Sections().hierarchy;
    if (!FindWrittenChart(writer.Project(), written) || hierarchy == CXmlWriteContext::kNoElement) {
        return false;
    }
    const Element freeObjects = writer.CreateElement("freeObjects");
    writer.AppendChild(hierarchy, freeObjects);
    writer.AppendText(hierarchy);
    ywx::XPtr<ywx::XIterator> drawings;
    if (!written.chart->GetFreeDrawings(drawings)) {
        return false;
    }
    int32_t number = 1;
    if (!WriteDrawingList(writer, drawings.Get(), number, freeObjects)) {
        return false;
    }
    ywx::XPtr<ywx::XIterator> subCharts;
    // Bound drawings are added only when the chart has exactly one sub chart. With none or several
    // they are left out, and a failed query is treated the same way, not as an error.
    if (written.chart->GetSubCharts(subCharts) && ywx::ItemsOf(subCharts.Get()).size() == 1) {
        ywx::XPtr<ywx::XIterator> bound;
        if (written.top->GetBoundDrawings(bound) &&
            !WriteDrawingList(writer, bound.Get(), number, freeObjects)) {
            return false;
        }
    }
    writer.AppendText(freeObjects);
    writer.AppendText(hierarchy);
    return true;
}

}  // namespace QV4
