/*
 * Handles template files by wrapping the reader or writer of the matching project format. The two
 * create functions check the request, get the inner object from the registry and put it in a
 * CReader or CWriter, whose methods pass calls on. Reading adds one check of its own, on the
 * format id the project has afterwards.
 */
#include "storage/qvx/TemplateFormat.h"

#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/XSaveFilter.h"

namespace QVS {

using ywx::CProject;
using ywx::XPtr;

namespace {

// The template id a save without an id takes.
constexpr int32_t kDefaultTemplateFormat = 18;
// The oldest generation has no templates.
constexpr int32_t kOldestTemplateFormat = 2;
constexpr int32_t kFirstTemplateKind = 0;
constexpr int32_t kLastTemplateKind = 3;

// Id 2 is left out even where IsTemplateFormatId accepts it, so neither create function takes it.
bool IsTemplateRequest(int32_t id)
{
    return ywx::IsTemplateFormatId(id) && id != kOldestTemplateFormat;
}

}  // namespace

int32_t CReader::Configure(int32_t value)
{
    return m_inner ? m_inner->Configure(value) : ywx::kFileNoReaderOrWriter;
}

int32_t CReader::Read(CProject& project)
{
    if (!m_inner) {
        return ywx::kFileNoReaderOrWriter;
    }
    const int32_t result = m_inner->Read(project);
    // The id can be judged only after the inner read, so a file that loads well but is no template
    // turns into an error here, with the project already read. Failures of the inner reader pass
    // through unchanged.
    if (ywx::IsFileSuccess(result) && !ywx::IsTemplateFormatId(project.GetFormatId())) {
        return ywx::kFileNoReaderOrWriter;
    }
    return result;
}

int32_t CReader::GetFileInfo(ywx::CChartFileInfo& info)
{
    return m_inner ? m_inner->GetFileInfo(info) : ywx::kFileNoReaderOrWriter;
}

int32_t CWriter::Start(int32_t value)
{
    return m_inner ? m_inner->Start(value) : ywx::kFileNoReaderOrWriter;
}

int32_t CWriter::Write(CProject& project)
{
    return m_inner ? m_inner->Write(project) : ywx::kFileNoReaderOrWriter;
}

int32_t CWriter::GetTargetVersion()
{
    return m_inner ? m_inner->GetTargetVersion() : ywx::kCurrentVersionCode;
}

bool CreateTemplateReader(ywx::XReadFilter& filter, XPtr<ywx::XDataReader>& out,
                          int32_t requestedId, ywx::XSerializer& registry)
{
    if (requestedId != ywx::kFormatByExtension && !IsTemplateRequest(requestedId)) {
        return false;
    }
    static const QString kProjectExtension = QStringLiteral(".qvx");
    // The inner reader is chosen by the project extension alone; the requested id serves only to
    // accept or refuse the call.
    int32_t projectId = ywx::kFormatByExtension;
    XPtr<ywx::XDataReader> inner;
    if (!registry.CreateReader(projectId, &kProjectExtension, filter, inner) || !inner) {
        return false;
    }
    out = XPtr<ywx::XDataReader>(new CReader(inner.Get()));
    return true;
}

bool CreateTemplateWriter(ywx::XSaveFilter& filter, XPtr<ywx::XDataWriter>& out,
                          int32_t requestedId, ywx::XSerializer& registry)
{
    const int32_t id =
        requestedId == ywx::kFormatByExtension ? kDefaultTemplateFormat : requestedId;
    if (!IsTemplateRequest(id)) {
        return false;
    }
    ywx::XObj* target = filter.GetProject();
    auto* project = target ? dynamic_cast<CProject*>(target) : nullptr;
    if (!project) {
        return false;
    }
    // Only a project whose template kind is 0 to 3 can be written as a template; for others no
    // writer is created.
    const int32_t kind = project->GetTemplateKind();
    if (kind < kFirstTemplateKind || kind > kLastTemplateKind) {
        return false;
    }
    // A template id is one above its project id, so the default 18 asks the registry for writer
    // 17.
    int32_t projectId = id - 1;
    XPtr<ywx::XDataWriter> inner;
    if (!registry.CreateWriter(projectId, nullptr, filter, inner) || !inner) {
        return false;
    }
    out = XPtr<ywx::XDataWriter>(new CWriter(inner.Get()));
    return true;
}

}  // namespace QVS
