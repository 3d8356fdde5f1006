/*
 * Writes one data object into a byte buffer as object-stream records and reads such records back
 * into an object. The write joins a CWriter, a sink over the buffer and a save storage, while an
 * overseer names the root, clears its marks before the walk and supplies the field types. The read
 * hands the bytes to a CObjectReader bound to the object and its project. A write can do without a
 * project, a read cannot.
 */
#include "storage/copy/ObjectSerializers.h"

#include "core/CProject.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileBytesError.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/zdx/CBufferSaveBytes.h"
#include "storage/zdx/CSaveStorage.h"

namespace ywx {

// What a single-object write asks the project's information for.
constexpr uint32_t kInfoRequest = 71;

namespace {

class CUnmarkAction final : public XDataAction {
public:
    void Apply(CDataUnknown& object) override { object.UpdateAttachedBit(false); }
};

}  // namespace

CProject* ProjectOf(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

CSerialzeMarkedOverseer::CSerialzeMarkedOverseer(XObj* root)
    : m_root(root ? root->AsDataObject() : nullptr)
{
}

int32_t CSerialzeMarkedOverseer::OnMarkBegin()
{
    // The root is null when the constructor got null or an object that is no data object.
    if (!m_root) {
        return kNoRoot;
    }
    CUnmarkAction unmark;
    m_root->forAllData(unmark);
    return 0;
}

void CSerialzeMarkedOverseer::FillSaveInfo(XSaveInfo& info)
{
    CProject* project = ProjectOf(m_root.Get());
    // Without a project no field types are set, and this is not reported as an error.
    if (!project) {
        return;
    }
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    for (const XPtr<XObj>& item : ItemsOf(fields.Get())) {
        if (XChFieldDef* field = item->AsFieldDef()) {
            info.SetWrittenFieldType(field->GetId(), field->GetFlags());
        }
    }
}

bool MakeObjectWriter(XPtr<XObj>& out)
{
    out = XPtr<XObj>(static_cast<XObjectWriter*>(new ZD5::CWriter::CObjSerializer));
    return true;
}

bool MakeObjectReader(XPtr<XObj>& out)
{
    out = XPtr<XObj>(static_cast<XObjectReader*>(new ZD5::CObjectReader::CObjSerializer));
    return true;
}

}  // namespace ywx

int32_t ZD5::CWriter::CObjSerializer::WriteObject(ywx::XObj* object, qvplatform::ByteStream& buffer)
{
    ywx::CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    if (!data) {
        return ywx::kSerializerNoDataObject;
    }
    ywx::XPtr<CWriter> writer(new CWriter(nullptr, ywx::kNewestObjectStreamFormat));
    ywx::CBufferSaveBytes sink(&buffer);
    writer->SetPayloadSink(&sink);
    ywx::CChartFileInfo info;
    if (ywx::CProject* project = ywx::ProjectOf(data)) {
        project->GetProjectInfo(info, ywx::kInfoRequest);
    }
    ywx::CSerialzeMarkedOverseer overseer(data);
    int32_t result = ywx::kFileOk;
    {
        // The storage lives in its own block so that it is destroyed while the sink is still
        // attached, before the sink is closed.
        CSaveStorage storage(writer.Get(), &overseer, info);
        if (!storage.WriteAll(&result)) {
            // The sink is a local of this call, so the writer has to let go of it on the failure
            // path too.
            writer->SetPayloadSink(nullptr);
            return result;
        }
    }
    writer->SetPayloadSink(nullptr);
    return sink.Close(ywx::kBytesNoError) ? ywx::kFileOk : ywx::kFileWriteFailed;
}

int32_t ZD5::CObjectReader::CObjSerializer::ReadObject(ywx::XObj* object, const uint8_t* bytes,
                                                       int32_t count)
{
    ywx::CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    if (!data) {
        return ywx::kSerializerNoDataObject;
    }
    ywx::CProject* project = ywx::ProjectOf(data);
    if (!project) {
        return ywx::kFileNoReaderOrWriter;
    }
    ywx::XPtr<CObjectReader> reader(new CObjectReader(data, project));
    try {
        return reader->ReadFrom(bytes, count);
    } catch (...) {
        // An exception from the read becomes a result code here; what was already read into the
        // object is not undone by this method.
        return kReadException;
    }
}
