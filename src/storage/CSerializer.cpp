/*
 * Chooses a reader or writer for a chart file by offering the request to the registered format
 * entries, and runs loads, saves and the object stream beside that choice. CreateReader and
 * CreateWriter both go through Lookup, which walks the modules with ForEachEntry and keeps the id
 * of the entry that took the request. Load and ReadFileInfo can try the entries of the file's
 * extension before the wider set. StartStorage fills and installs the registry that
 * InstalledSerializer hands out, so it has to run before modules are registered from elsewhere.
 */
#include "storage/CSerializer.h"

#include <algorithm>
#include <mutex>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "storage/AccessFilter.h"
#include "storage/BuiltInModule.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "storage/ReadFilter.h"
#include "storage/copy/ObjectSerializers.h"
#include "storage/copy/XStorage.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/zdx/CLoadStorage.h"
#include "storage/zdx/CSaveStorage.h"
#include "storage/zdx/CStdMarkedOverseer.h"
#include "styles/CFieldDefStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// E-mail fields carry this field type in the high byte of their type code.
constexpr int32_t kFieldTypeEmail = 13;
constexpr int kFieldTypeShift = 8;
constexpr int32_t kFieldTypeByteMask = 0xFF;

// The field type is the second-lowest byte of the code: 0x0D02 shifted right by 8 gives 0x0D,
// which is 13, so the low byte does not matter.
bool IsEmailField(const CFieldDefStyle& style)
{
    return ((style.type >> kFieldTypeShift) & kFieldTypeByteMask) == kFieldTypeEmail;
}

bool ExtensionMatches(const SSerializerEntry& entry, const QString* extension)
{
    return extension && !extension->isEmpty() && entry.extension &&
           extension->compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0;
}

// kFormatAny lets each entry through and leaves the choice to the factories; a concrete id must
// match exactly.
bool EntryMatches(const SSerializerEntry& entry, int32_t requested, const QString* extension)
{
    if (requested == kFormatAny) {
        return true;
    }
    if (requested == kFormatByExtension) {
        return ExtensionMatches(entry, extension);
    }
    return entry.formatId == requested;
}

// Extensions are compared with their dot; one given without it is taken as if it had one.
QString WithDot(const QString* extension)
{
    if (!extension || extension->isEmpty() || extension->startsWith(QLatin1Char('.'))) {
        return extension ? *extension : QString();
    }
    return QLatin1Char('.') + *extension;
}

}  // namespace

void CSerializer::AddModule(SerializerModuleFactory factory)
{
    if (!factory) {
        return;
    }
    std::unique_ptr<XSerializerModule> module;
    try {
        module = factory();
    } catch (...) {
        // A module that cannot be made is no module.
        module.reset();
    }
    AddModule(std::move(module));
}

void CSerializer::AddModule(std::unique_ptr<XSerializerModule> module)
{
    if (!module) {
        return;
    }
    // Indexes start at 0 because m_lastIndex starts at -1. The map iterates by ascending key, so a
    // module added earlier is offered each file earlier.
    m_modules[++m_lastIndex] = std::move(module);
}

bool CSerializer::ForEachEntry(const std::function<bool(const SSerializerEntry&)>& predicate) const
{
    for (const auto& [index, module] : m_modules) {
        const SSerializerEntry* entries = module->Entries();
        const int count = entries ? module->Count() : 0;
        for (int i = 0; i < count; ++i) {
            if (predicate(entries[i])) {
                return true;
            }
        }
    }
    return false;
}

int32_t CSerializer::GetMaxHeaderSize() const
{
    int32_t largest = 0;
    // The predicate answers false on purpose: a true would end the walk at the first entry.
    ForEachEntry([&largest](const SSerializerEntry& entry) {
        largest = std::max(largest, entry.headerSize);
        return false;
    });
    return largest;
}

bool CSerializer::Lookup(int32_t& formatId, const QString* extension,
                         const std::function<bool(const SSerializerEntry&)>& take) const
{
    // formatId is both request and answer, so the request is kept apart and the taker's id is
    // written back only on success. A call with kFormatAny that the row with id 30 takes returns
    // with formatId 30; a declined call leaves it as it was.
    const int32_t requested = formatId;
    int32_t taker = requested;
    const bool taken = ForEachEntry([&](const SSerializerEntry& entry) {
        if (!EntryMatches(entry, requested, extension) || !take(entry)) {
            return false;
        }
        taker = entry.formatId;
        return true;
    });
    if (taken) {
        formatId = taker;
    }
    return taken;
}

bool CSerializer::CreateReader(int32_t& formatId, const QString* extension, XReadFilter& filter,
                               XPtr<XDataReader>& out)
{
    const int32_t requested = formatId;
    const QString dotted = WithDot(extension);
    return Lookup(formatId, extension ? &dotted : nullptr, [&](const SSerializerEntry& entry) {
        // A factory that declined may have left something in out, so it is emptied before the next
        // one runs. A factory that answers true without giving a reader counts as declined, and
        // the search goes on.
        out.ResetObjectPtr();
        return entry.reader && entry.reader(filter, out, requested, *this) && out;
    });
}

bool CSerializer::CreateWriter(int32_t& formatId, const QString* extension, XSaveFilter& filter,
                               XPtr<XDataWriter>& out)
{
    const int32_t requested = formatId;
    const QString dotted = WithDot(extension);
    return Lookup(formatId, extension ? &dotted : nullptr, [&](const SSerializerEntry& entry) {
        out.ResetObjectPtr();
        return entry.writer && entry.writer(filter, out, requested, *this) && out;
    });
}

int32_t CSerializer::Load(CProject& project, XReadBytes& source, int32_t formatId,
                          const QString* extension)
{
    XPtr<CDataUnknown> pin(&project);
    XPtr<CReadFilter> filter(new CReadFilter(&source, GetMaxHeaderSize()));
    XPtr<XDataReader> reader;
    int32_t workingId = kFormatAny;
    // The entries of the file's extension see it first.
    if (formatId == kFormatAny && extension && !extension->isEmpty()) {
        workingId = kFormatByExtension;
        CreateReader(workingId, extension, *filter, reader);
    }
    if (!reader) {
        // Reached when no extension was tried or its entries declined. In the second case
        // workingId still holds the extension marker, so it is set back to the caller's request.
        workingId = formatId;
        CreateReader(workingId, extension, *filter, reader);
    }
    const int32_t code = reader ? kFileOk : kFileNoReaderOrWriter;
    // The bracket is opened without a reader too, so that EndDoing can hand the project the
    // failure code. The local code only tells whether a reader was found, which is why the answer
    // is taken from the project at the end.
    project.BeginDoing(0, 0, false);
    if (reader) {
        // A template starts as kind 0; its reader may name another.
        project.SetCodePair(workingId, 0);
        project.ExecuteCommand(XCommand::XCommandWithObject(kCmdRunReader, reader.Get(), nullptr));
        EnsureMarkedEmailField(project);
    }
    project.EndDoing(code, IsFailureCode(code));
    return project.GetLastError();
}

int32_t CSerializer::ReadFileInfo(CChartFileInfo& info, XReadBytes& source,
                                  const QString* extension)
{
    XPtr<CReadFilter> filter(new CReadFilter(&source, GetMaxHeaderSize()));
    XPtr<XDataReader> reader;
    int32_t workingId = kFormatAny;
    if (extension && !extension->isEmpty()) {
        workingId = kFormatByExtension;
        CreateReader(workingId, extension, *filter, reader);
    }
    if (!reader) {
        workingId = kFormatAny;
        CreateReader(workingId, extension, *filter, reader);
    }
    const int32_t code = reader ? reader->GetFileInfo(info) : kFileNoReaderOrWriter;
    // A reader may fail after filling part of the numbers; they go back to their defaults,
    // thumbnail included, while flags and texts stay as they are.
    if (code != kFileOk) {
        info.ResetNumbers();
    }
    return code;
}

// Walks the field definitions once, remembering the first e-mail field. A marked one ends the walk
// with nothing changed; otherwise the remembered field gets the mark by command.
void CSerializer::EnsureMarkedEmailField(CProject& project)
{
    XPtr<XIterator> fields;
    project.GetFieldDefs(&fields);
    if (!fields) {
        return;
    }
    XPtr<XObj> firstEmail;
    fields->Reset();
    XPtr<XObj> next;
    while (fields->Next(next)) {
        // Next stores without releasing what the pointer held.
        XPtr<XObj> current = std::move(next);
        CDataUnknown* field = current ? current->AsDataObject() : nullptr;
        XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> style(CFieldDefStyle::kMaskType |
                                                                    CFieldDefStyle::kMaskFlag0040);
        if (!field || !field->GetStyle(style, 0) || !(style.mask & CFieldDefStyle::kMaskType) ||
            !IsEmailField(style)) {
            continue;
        }
        // The flag counts only when its mask bit says the style supplied it.
        if ((style.mask & CFieldDefStyle::kMaskFlag0040) &&
            (style.flags & CFieldDefStyle::kFlag0040)) {
            return;
        }
        if (!firstEmail) {
            firstEmail = current;
        }
    }
    if (!firstEmail) {
        return;
    }
    // Only the flag's bit is in the mask, so the field's type is not part of the change.
    XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> mark(CFieldDefStyle::kMaskFlag0040);
    mark.flags = CFieldDefStyle::kFlag0040;
    project.ExecuteCommand(XCommand::InitKind6WithObject(&mark, firstEmail.Get()));
}

int32_t CSerializer::SerializerRead(CProject& project, XReadBytes& source, int32_t formatId,
                                    const QString* extension)
{
    return Load(project, source, formatId, extension);
}

int32_t CSerializer::SerializerSave(CProject& project, XSaveBytes& sink, int32_t formatId,
                                    int32_t option, const QString* extension)
{
    return SaveProjectToSink(&project, &sink, false, formatId, option, extension);
}

int32_t CSerializer::SaveProjectToFile(CProject& project, const QString& path, int32_t formatId,
                                       bool ownTransaction)
{
    // The leading :: reaches the free function; without it the name would find this member, and
    // the pointer arguments would not fit.
    return ::ywx::SaveProjectToFile(&project, &path, formatId, ownTransaction);
}

bool CSerializer::SaveObjectStream(CProject& project, XObj* storage)
{
    XPtr<XStorage> target = XPtr<XStorage>::Cast(storage);
    if (!target) {
        return false;
    }
    XPtr<CDataUnknown> pin(&project);
    CStdMarkedOverseer overseer(&project);
    ZD5::CSaveStorage forwarding(target.Get(), &overseer);
    return forwarding.WriteAll();
}

bool CSerializer::MakeObjectSerializer(bool forWriting, XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    return forWriting ? MakeObjectWriter(out) : MakeObjectReader(out);
}

bool CSerializer::MakeLoadStorage(CProject& project, XPtr<XObj>& out)
{
    out = XPtr<XObj>(static_cast<XStorage*>(new ZD5::CLoadStorage(&project)));
    return true;
}

CSerializer* InstalledSerializer()
{
    // A registry of another class in the slot gives null, just as an empty slot does.
    XSerializerRegistry* registry = SerializerRegistrySlot();
    return registry ? dynamic_cast<CSerializer*>(registry) : nullptr;
}

void RegisterSerializerModule(SerializerModuleFactory factory)
{
    // Without an installed CSerializer the module is dropped silently.
    if (CSerializer* registry = InstalledSerializer()) {
        registry->AddModule(factory);
    }
}

void StartStorage()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Installed by address below, so the registry is static and outlives this call. The
        // built-in module gets index 0 and the XML module index 1, so the built-in rows see a file
        // before the XML ones; both are in place before the registry is installed.
        static CSerializer registry;
        registry.AddModule(&CreateBuiltInModule);
        registry.AddModule(&QVML::CreateXmlModule);
        SetSerializerRegistry(&registry);
        SetAccessFilterMaker(&sm::CAccessFilter::Create);
    });
}

}  // namespace ywx
