#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "storage/XSerializer.h"
#include "storage/XSerializerRegistry.h"

namespace ywx {

class CProject;
class XReadBytes;
class XSaveBytes;
class XSaveChoice;
struct CChartFileInfo;

// The registry of format modules. Every file a project reads or writes is offered to the
// entries of its modules in index order and array order; the first factory that answers true
// takes it. Modules are added at start-up only; afterwards the registry is only read.
class CSerializer final : public XSerializer, public XSerializerRegistry {
public:
    CSerializer() = default;
    ~CSerializer() = default;
    CSerializer(const CSerializer&) = delete;
    CSerializer& operator=(const CSerializer&) = delete;

    // Adds the factory's module under the next index; a factory that throws or gives none adds
    // nothing.
    void AddModule(SerializerModuleFactory factory);
    void AddModule(std::unique_ptr<XSerializerModule> module);
    // Calls the predicate for every entry in order until one answers true.
    bool ForEachEntry(const std::function<bool(const SSerializerEntry&)>& predicate) const;
    // The largest header size of all entries; 0 without entries.
    int32_t GetMaxHeaderSize() const;
    int ModuleCount() const { return static_cast<int>(m_modules.size()); }

    // XSerializer
    bool CreateReader(int32_t& formatId, const QString* extension, XReadFilter& filter,
                      XPtr<XDataReader>& out) override;
    bool CreateWriter(int32_t& formatId, const QString* extension, XSaveFilter& filter,
                      XPtr<XDataWriter>& out) override;

    // Chooses a reader for the source and lets the project read itself through it; answers
    // the project's stored result code (106 without a reader).
    int32_t Load(CProject& project, XReadBytes& source, int32_t formatId, const QString* extension);
    // The save behind every save entry: 0 or a failure code.
    int32_t Save(XSaveChoice& choice, XSaveBytes& sink, int32_t formatId, const QString* extension,
                 int32_t saveFlags);
    // Fills the information of the file without loading it.
    int32_t ReadFileInfo(CChartFileInfo& info, XReadBytes& source, const QString* extension);
    // Gives the e-mail mark to the first e-mail field when no e-mail field carries it.
    static void EnsureMarkedEmailField(CProject& project);

    // XSerializerRegistry
    int32_t SerializerRead(CProject& project, XReadBytes& source, int32_t formatId,
                           const QString* extension) override;
    int32_t SerializerSave(CProject& project, XSaveBytes& sink, int32_t formatId, int32_t option,
                           const QString* extension) override;
    int32_t SaveProjectToFile(CProject& project, const QString& path, int32_t formatId,
                              bool ownTransaction) override;
    // The object stream: a walk of the project forwarded into a storage, the single-object
    // serializers, and the load storage that rebuilds a project from a walk.
    bool SaveObjectStream(CProject& project, XObj* storage) override;
    bool MakeObjectSerializer(bool forWriting, XPtr<XObj>& out) override;
    bool MakeLoadStorage(CProject& project, XPtr<XObj>& out) override;

private:
    // Offers the request to the matching entries; the factory call is given the entry.
    bool Lookup(int32_t& formatId, const QString* extension,
                const std::function<bool(const SSerializerEntry&)>& take) const;

    std::map<int, std::unique_ptr<XSerializerModule>> m_modules;
    int m_lastIndex = -1;
};

// The registry that start-up installed, or null.
CSerializer* InstalledSerializer();
// Adds a module to the installed registry (the application adds the XML module this way).
void RegisterSerializerModule(SerializerModuleFactory factory);
// Builds the program's registry with the built-in module, installs it and the factories'
// access filters. Later calls do nothing.
void StartStorage();

}  // namespace ywx
