#include "storage/xml/Qv5Writer.h"

#include <string>

#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/XSaveFilter.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/xml/Qv5SaveStorage.h"

namespace QV5 {

CWriter::CWriter(ywx::XSaveFilter* filter) : m_filter(filter) {}

CWriter::~CWriter() = default;

int32_t CWriter::Write(ywx::CProject& project)
{
    std::string document;
    int32_t error = 0;
    try {
        CSaveStorage storage(project);
        storage.Serialize(document);
        error = storage.GetError();
    } catch (...) {
        // Memory exhausted, or an object that failed while it was walked: nothing is written.
        error = CSaveStorage::kErrorWrite;
    }
    if (error != 0) {
        return error;
    }
    if (document.empty() || static_cast<int64_t>(document.size()) > kLargestDocument) {
        // Nothing of it is written, and the save does not pass for a success.
        return ywx::kFileBadStreamSize;
    }
    if (m_filter) {
        // The filter keeps its own failures and reports them when the save closes.
        m_filter->Write(document.data(), static_cast<int>(document.size()));
    }
    return 0;
}

bool CreateObjectStorageWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                               int32_t requestedId, ywx::XSerializer& /*registry*/)
{
    out.ResetObjectPtr();
    if (requestedId != ywx::kFormatByExtension &&
        requestedId != QVML::CSerializerModule::kQv5Format) {
        return false;
    }
    out = ywx::XPtr<ywx::XDataWriter>(new CWriter(&filter));
    return true;
}

}  // namespace QV5
