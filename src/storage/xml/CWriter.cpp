/*
 * Builds the whole chart document in memory and passes it to the sink afterwards, so a document
 * that fails to build sends no bytes out. CWriter::Write calls BuildChartDocument, which has
 * FillChartDocument fill a CXmlWriteContext and then serialises it. The writer context is the
 * state they share: the content sections are written first, and the style lists it keeps are
 * flushed into their elements at the end.
 */
#include "storage/xml/CWriter.h"

#include <exception>
#include <limits>
#include <new>

#include "core/CProject.h"
#include "core/XIterator.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/XSaveFilter.h"
#include "storage/qvx/SaveErrors.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/xml/ChartOutput.h"
#include "storage/xml/infos/CXmlWriteContext.h"

namespace QV4 {

namespace {

// The style lists in the order the file holds them.
constexpr const char* kStyleLists[] = {"files",    "backgrounds", "photos", "shadows", "arrows",
                                       "lines",    "boxes",       "fonts",  "texts",   "spaces",
                                       "branches", "prints",      "charts", "amounts"};

}  // namespace

// Creates the section elements up front, writes the content into them and flushes the style lists
// last, when the content has named the styles it uses. False at any step means the document is
// incomplete and must not be serialised.
bool FillChartDocument(CXmlWriteContext& writer)
{
    CXmlWriteContext::SSections& sections = writer.Sections();
    sections.fieldDefs = writer.CreateElement("fieldDefs");
    sections.hierarchy = writer.CreateElement("hierarchy");
    sections.people = writer.CreateElement("people");
    sections.titles = writer.CreateElement("titles");
    sections.layouts = writer.CreateElement("layouts");
    sections.styles = writer.CreateElement("styles");
    // Each list element is made and attached here even if nothing will go into it. This fixes the
    // order of the lists in the file, which leaves the flushes below free to run in the order
    // their dependencies need.
    for (const char* name : kStyleLists) {
        const CXmlWriteContext::Element list = writer.CreateElement(name);
        writer.AppendChild(sections.styles, list);
        writer.AppendText(sections.styles);
        sections.lists.emplace_back(name, list);
    }
    if (!WriteParameters(writer)) {
        return false;
    }
    writer.AppendText(sections.parameters);
    writer.AppendSection(sections.fieldDefs);
    writer.AppendSection(sections.hierarchy);
    if (!WriteHierarchy(writer) || !WriteTitles(writer) || !WriteAuxLines(writer) ||
        !WriteFreeObjects(writer)) {
        return false;
    }
    // The sections are attached in file order: field definitions, hierarchy, people, titles,
    // layouts, styles. Moving one of these calls moves the section in the file, whenever its
    // content is written.
    writer.AppendSection(sections.people);
    writer.AppendText(sections.fieldDefs);
    writer.AppendText(sections.people);
    writer.AppendSection(sections.titles);
    writer.AppendSection(sections.layouts);
    writer.AppendSection(sections.styles);
    writer.AppendText(sections.styles);

    const QStringView unit = CXmlWriteContext::IndentUnit();
    bool flushed = true;
    // After the first list that fails, the remaining lists are no longer written, though their
    // elements still get their closing text. The failure is answered once, after the last flush.
    const auto flush = [&](auto& list, CXmlWriteContext::Element element) {
        if (flushed && !list.WriteAll(writer, element, unit)) {
            flushed = false;
        }
        writer.AppendText(element);
    };
    // Branches register the lines, shadows and arrows they join with, so they go first; layouts
    // write the field definitions they name, whose amount infos must still find their list open.
    flush(writer.Branches(), writer.StyleList("branches"));
    flush(writer.Fonts(), writer.StyleList("fonts"));
    flush(writer.Texts(), writer.StyleList("texts"));
    flush(writer.Shadows(), writer.StyleList("shadows"));
    flush(writer.Photos(), writer.StyleList("photos"));
    flush(writer.Arrows(), writer.StyleList("arrows"));
    flush(writer.Lines(), writer.StyleList("lines"));
    flush(writer.Spaces(), writer.StyleList("spaces"));
    flush(writer.Files(), writer.StyleList("files"));
    flush(writer.Backgrounds(), writer.StyleList("backgrounds"));
    flush(writer.Boxes(), writer.StyleList("boxes"));
    flush(writer.Prints(), writer.StyleList("prints"));
    flush(writer.Charts(), writer.StyleList("charts"));
    flush(writer.Layouts(), sections.layouts);
    flush(writer.Amounts(), writer.StyleList("amounts"));
    if (!flushed) {
        return false;
    }
    // Layouts can still add field definitions while they are flushed, so the names are finished
    // after all the lists.
    writer.FinishFieldDefNames();
    return true;
}

// Leaves out empty on every failure. An exception from the filling or the serialising becomes a
// result code here and does not reach the caller of the save.
int32_t BuildChartDocument(ywx::CProject& project, QByteArray& out)
{
    out.clear();
    try {
        CXmlWriteContext writer(&project);
        if (!FillChartDocument(writer)) {
            return kResultChartNotBuilt;
        }
        out = writer.Serialize();
    } catch (const std::exception&) {
        // Out of memory in a string or list of the document.
        out.clear();
        return kResultChartNotBuilt;
    }
    // The upper bound also matters to Write, which narrows the size to int: a document that passes
    // here fits without loss.
    if (out.isEmpty() || out.size() > std::numeric_limits<int32_t>::max()) {
        out.clear();
        return ywx::kFileBadStreamSize;
    }
    return ywx::kFileOk;
}

CWriter::CWriter(ywx::XSaveFilter* filter) : m_filter(filter) {}

CWriter::~CWriter() = default;

// Answers true when the check found something, and problems is then the error list itself, handed
// out as an iterator. On false, problems is empty.
bool CWriter::CheckLosses(ywx::CProject& project, ywx::XPtr<ywx::XIterator>& problems)
{
    problems.ResetObjectPtr();
    ywx::XPtr<QVX::CErrorList> list(new QVX::CErrorList);
    QVX::RunChartSaveCheck(project, *list);
    if (list->GetCount() == 0) {
        return false;
    }
    problems = ywx::XPtr<ywx::XIterator>(list.Get());
    return true;
}

int32_t CWriter::Start(int32_t /*value*/)
{
    return ywx::kFileOk;
}

int32_t CWriter::Write(ywx::CProject& project)
{
    QByteArray bytes;
    const int32_t built = BuildChartDocument(project, bytes);
    if (built != ywx::kFileOk) {
        return built;
    }
    // One write; a sink that takes less than all of it failed the save.
    const auto size = static_cast<int>(bytes.size());
    // A missing sink gives the same result as a short write: if 1000 bytes are offered and 999
    // taken, the save has failed.
    if (!m_filter || m_filter->Write(bytes.constData(), size) != size) {
        return ywx::kFileWriteFailed;
    }
    return ywx::kFileOk;
}

bool CreateChartWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                       int32_t requestedId, ywx::XSerializer& /*registry*/)
{
    out.ResetObjectPtr();
    // Narrower than the reader's factory: neither the .qv5 id nor the id for any format gets a
    // writer.
    if (requestedId != ywx::kFormatByExtension &&
        requestedId != QVML::CSerializerModule::kQvmlFormat) {
        return false;
    }
    out = ywx::XPtr<ywx::XDataWriter>(new CWriter(&filter));
    return true;
}

}  // namespace QV4
