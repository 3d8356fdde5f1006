/*
 * Drives the saving of one project as a record stream for a chosen generation. CreateProjectWriter
 * checks the requested id and hands out a CWriter, on which Start has to run before Write so that
 * the signature comes first in the stream. Write lets a CWriteHelper add the body, then appends
 * the signature text and the trailer. All of them use the same m_records, whose bytes leave
 * through CFilterSink into the save filter.
 */
#include "storage/qvx/CWriter.h"

#include "core/CProject.h"
#include "core/XIterator.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/XSaveFilter.h"
#include "storage/qvx/CWriteHelper.h"
#include "storage/qvx/SaveErrors.h"
#include "storage/qvx/SignatureText.h"

namespace QVX {

namespace {

// A save without an id writes this generation.
constexpr int32_t kDefaultProjectFormat = 25;

struct SGeneration {
    int32_t formatId;
    int32_t versionCode;
};

constexpr SGeneration kGenerations[] = {
    {1, 0x100F2},  {5, 0x111F2},  {9, 0x603F2},  {13, 0x710F2},
    {17, 0x820F2}, {21, 0x900F2}, {25, 0xA00F2}, {29, 0xB00F2},
};

}  // namespace

int32_t CWriter::VersionOfFormat(int32_t formatId)
{
    for (const SGeneration& generation : kGenerations) {
        if (generation.formatId == formatId) {
            return generation.versionCode;
        }
    }
    // Zero doubles as the refusal that CreateProjectWriter tests for, so no generation in the
    // table may have it as its version code.
    return 0;
}

bool CWriter::CFilterSink::Write(int size, const void* data)
{
    // A short write by the filter counts as a failure.
    return m_filter && size >= 0 && m_filter->Write(data, size) == size;
}

CWriter::CWriter(ywx::XSaveFilter* filter, int32_t formatId)
    : m_filter(filter),
      m_sink(filter),
      m_records(&m_sink),
      m_formatId(formatId),
      m_version(VersionOfFormat(formatId))
{
}

CWriter::~CWriter() = default;

bool CWriter::CheckLosses(ywx::CProject& project, ywx::XPtr<ywx::XIterator>& problems)
{
    problems.ResetObjectPtr();
    if (m_formatId != ywx::kOldestProjectFormat) {
        return false;
    }
    ywx::XPtr<CErrorList> list(new CErrorList);
    RunSaveCheck(project, *list);
    if (list->GetCount() == 0) {
        return false;
    }
    problems = ywx::XPtr<ywx::XIterator>(list.Get());
    return true;
}

int32_t CWriter::Start(int32_t /*value*/)
{
    return m_records.WriteSignature() ? ywx::kFileOk : ywx::kFileWriteFailed;
}

int32_t CWriter::Write(ywx::CProject& project)
{
    CWriteHelper helper(*this);
    if (!helper.WriteRecords(project)) {
        return ywx::kFileWriteFailed;
    }
    // Filled only after WriteRecords, because the helper's preview flag starts false and its
    // generation name empty.
    CSignatureInfo info;
    info.oldestGeneration = m_formatId == ywx::kOldestProjectFormat;
    info.preview = helper.WrotePreview();
    info.generationName = helper.GenerationName();
    info.programVersion = ProgramBuildVersion();
    if (!m_records.WriteSignatureText(info) || !m_records.WriteTrailer()) {
        return ywx::kFileWriteFailed;
    }
    return ywx::kFileOk;
}

bool CreateProjectWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                         int32_t requestedId, ywx::XSerializer& /*registry*/)
{
    out.ResetObjectPtr();
    const int32_t id = requestedId == ywx::kFormatByExtension ? kDefaultProjectFormat : requestedId;
    // The CWriter constructor accepts an unknown id and would just keep version 0, so ids are
    // refused here, with out left null.
    if (CWriter::VersionOfFormat(id) == 0) {
        return false;
    }
    out = ywx::XPtr<ywx::XDataWriter>(new CWriter(&filter, id));
    return true;
}

}  // namespace QVX
