/*
 * Loads a project from a file or byte source, saves it, and gives typed access to its options. The
 * reading and writing of formats is left to the serializer registry, so each path here checks its
 * input, looks up the registry and hands the project over. A load from a file wraps the general
 * load, which resets the project, reads it inside one edit and passes picture options on to the
 * picture manager. Its result is the one the end of the edit gives.
 */
#include <QFileInfo>
#include <cerrno>

#include "core/CProject.h"
#include "core/ChangeStamp.h"
#include "core/TypeCodes.h"
#include "platform/PagePrefault.h"
#include "storage/FileReadBytes.h"
#include "storage/FileResult.h"
#include "storage/XSerializerRegistry.h"
#include "styles/FormatRecordSupport.h"
#include "util/IQvImgMgr.h"
#include "util/XPictureOptions.h"

namespace ywx {

namespace {

// Document options with the picture manager's cosmetic settings.
constexpr int32_t kOptionDefaultPictures = 1265;
constexpr int32_t kOptionPictureSetting = 1266;
constexpr int32_t kOptionPictureLines = 1267;
constexpr int32_t kFirstOptionIndex = 0;
// The code a byte source closes with after a load.
constexpr int kCloseNoError = 0;

}  // namespace

int32_t CProject::LoadFromFile(const QString* path, int32_t formatId)
{
    if (!path || path->isEmpty()) {
        return kFileEmptyPath;
    }
    // Only the part after the last dot counts: "plan.v2.abc" gives "abc".
    const QString extension = QFileInfo(*path).suffix();
    CFileReadBytes source(*path, true);
    int32_t result = Load(source, formatId, &extension);
    source.Close(kCloseNoError);
    // Asked for after Close, so an error recorded while closing counts too. It turns a good result
    // into kFileNoData, but a failure that Load already reported keeps its own code.
    if (const int error = source.ErrorWord(); error != 0) {
        if (result == kFileOk) {
            result = kFileNoData;
        }
        errno = error;
        CDataFactory::SetLastError(result, false);
    }
    if (!IsFailureCode(result)) {
        SetFilePath(path);
    }
    return result;
}

int32_t CProject::Load(XReadBytes& source, int32_t formatId, const QString* extension)
{
    // A large chart's read builds hundreds of megabytes: their pages are cleared ahead of use.
    const qvplatform::CPrefaultScope prefault;
    // Holds a reference, so the project outlives whatever the reader releases and EndEdit still
    // has a valid object.
    XPtr<CDataUnknown> pin(this);
    BeginEdit();
    {
        // The stamp moves once for the whole read, before the end of the edit tells anyone.
        const CModelChangeBatch changes;
        // Comes before the registry lookup: the project is reset even when there turns out to be
        // no reader.
        ResetForLoad();
        if (XSerializerRegistry* registry = SerializerRegistrySlot()) {
            registry->SerializerRead(*this, source, formatId, extension);
        } else {
            // No early return here, since BeginEdit must still be matched by EndEdit.
            CDataFactory::SetLastError(kFileNoReaderOrWriter, false);
        }
        // Only the outermost load makes the records of equal values shared.
        if (GetSuspension() == 1) {
            CacheAllFmt(kFormatVersionCurrent);
        }
        ApplyPictureOptions();
    }
    return EndEdit();
}

// An option that is absent or of another kind is skipped, which leaves that setting of the manager
// as it was.
void CProject::ApplyPictureOptions()
{
    IQvImgMgr* manager = GetPictureManager();
    auto* options = manager ? dynamic_cast<XPictureOptions*>(manager) : nullptr;
    if (!options) {
        return;
    }
    XVariant value;
    if (GetOption(kOptionDefaultPictures, kFirstOptionIndex, value) && value.Kind() == kVarBytes) {
        options->SetDefaultPictures(value.Bytes());
    }
    if (GetOption(kOptionPictureSetting, kFirstOptionIndex, value) && value.Kind() == kVarInt) {
        options->SetDisplaySetting(value.GetInt());
    }
    if (GetOption(kOptionPictureLines, kFirstOptionIndex, value) && value.Kind() == kVarText) {
        // Empty lines are kept: "a\n\nb" gives three entries, the middle one empty.
        options->SetDisplayLines(value.Text().split(QLatin1Char('\n')));
    }
}

int32_t CProject::SaveToSink(XSaveBytes& sink, int32_t formatId, int32_t option,
                             const QString* extension)
{
    XSerializerRegistry* registry = SerializerRegistrySlot();
    if (!registry) {
        return kFileNoReaderOrWriter;
    }
    XPtr<CDataUnknown> pin(this);
    return registry->SerializerSave(*this, sink, formatId, option, extension);
}

// Unlike LoadFromFile, this does not itself call SetFilePath.
int32_t CProject::SaveToFile(const QString* path, int32_t formatId)
{
    if (!path || path->isEmpty()) {
        return kFileEmptyPath;
    }
    XSerializerRegistry* registry = SerializerRegistrySlot();
    if (!registry) {
        return kFileNoReaderOrWriter;
    }
    XPtr<CDataUnknown> pin(this);
    return registry->SaveProjectToFile(*this, *path, formatId, true);
}

bool CProject::SaveTo(XObj* storage)
{
    XSerializerRegistry* registry = SerializerRegistrySlot();
    XPtr<CDataUnknown> pin(this);
    return registry && storage && registry->SaveObjectStream(*this, storage);
}

bool CProject::MakeStreamWriterSerializer(XPtr<XObj>& out)
{
    // Cleared first, so an object the caller held before cannot pass for a result when there is no
    // registry.
    out.ResetObjectPtr();
    XSerializerRegistry* registry = SerializerRegistrySlot();
    return registry && registry->MakeObjectSerializer(true, out) && out;
}

bool CProject::MakeStreamReaderSerializer(XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    XSerializerRegistry* registry = SerializerRegistrySlot();
    return registry && registry->MakeObjectSerializer(false, out) && out;
}

// The output is written in both cases; the return value tells a stored text from the default. An
// option holding the integer 5 yields defaultText and false.
bool CProject::ReadStringOption(int32_t key, QString& out, int32_t secondKey,
                                const QString& defaultText)
{
    XVariant value;
    if (GetOption(key, secondKey, value) && value.Kind() == kVarText) {
        out = value.Text();
        return true;
    }
    out = defaultText;
    return false;
}

bool CProject::ReadIntOption(int32_t key, int32_t& out, int32_t secondKey, int32_t defaultValue)
{
    XVariant value;
    if (GetOption(key, secondKey, value) && value.Kind() == kVarInt) {
        out = value.GetInt();
        return true;
    }
    out = defaultValue;
    return false;
}

bool CProject::WriteIntOption(int32_t key, int32_t value, int32_t secondKey)
{
    return SetOption(key, secondKey, XVariant::InitInt(value));
}

// A value of any kind counts, so this can be true where ReadIntOption returns false.
bool CProject::HasOption(int32_t key, int32_t secondKey)
{
    XVariant value;
    return GetOption(key, secondKey, value);
}

bool CProject::FindProjectObject(CProject* project, int32_t typeCode, int32_t id,
                                 XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    return project && project->FindObject(typeCode, id, out);
}

}  // namespace ywx
