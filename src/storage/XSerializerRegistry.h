#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"
#include "storage/XAccessFilter.h"

namespace ywx {

class CProject;
class XIterator;
struct CChartFileInfo;
class XReadBytes;
class XSaveBytes;

// A format module's reader, handed to the project as the parameter of a read command; the
// project's stream access filter runs it: the primary access configures it, then lets it read.
class XDataReader : public virtual XObj, public XAccessOperation {
public:
    // The one setting of a reader; the readers of this family answer 0.
    virtual int32_t Configure(int32_t /*value*/) { return 0; }
    // Reads the whole file into the project; a file result code.
    virtual int32_t Read(CProject& project) = 0;
    // Fills the information of the file without loading a project.
    virtual int32_t GetFileInfo(CChartFileInfo& /*info*/) { return kReaderNoFileInfo; }

    int32_t FirstStep(XAccessFilter& filter) final;
    int32_t MiddleStep(XObj* factory) final;
    int32_t LastStep(CDataFactory& factory) final;

    // What a reader answers that has no file information to give.
    static constexpr int32_t kReaderNoFileInfo = 1;

protected:
    ~XDataReader() override = default;
};

// A format module's writer, handed to the project as the parameter of a write command; the
// project's stream access filter runs it: the secondary access starts it, then lets it write.
class XDataWriter : public virtual XObj, public XAccessOperation {
public:
    // True when the format cannot hold parts of the project; problems then lists them. The
    // default has nothing to report.
    virtual bool CheckLosses(CProject& project, XPtr<XIterator>& problems);
    // Prepares the output; a file result code.
    virtual int32_t Start(int32_t value) = 0;
    virtual int32_t Write(CProject& project) = 0;
    // The version code of the format written.
    virtual int32_t GetTargetVersion() = 0;

    int32_t FirstStep(XAccessFilter& filter) final;
    int32_t MiddleStep(XObj* filter) final;
    int32_t LastStep(CDataFactory& factory) final;

protected:
    ~XDataWriter() override = default;
};

// The serializer registry: the format modules with their reader and writer factories. The
// storage code installs it once at start-up.
class XSerializerRegistry {
public:
    // Reads the source into the project: chooses a reader (by extension when the format id is
    // -1 and an extension is given, else by the id, else by sniffing) and runs it as a read
    // command inside a doing of its own; answers the project's last error (106 without a
    // reader).
    virtual int32_t SerializerRead(CProject& project, XReadBytes& source, int32_t formatId,
                                   const QString* extension) = 0;
    virtual int32_t SerializerSave(CProject& project, XSaveBytes& sink, int32_t formatId,
                                   int32_t option, const QString* extension) = 0;
    // 100 for an empty path, 105 when the file cannot be committed.
    virtual int32_t SaveProjectToFile(CProject& project, const QString& path, int32_t formatId,
                                      bool ownTransaction) = 0;
    // Writes the project's objects as an object stream into the storage; true on success.
    virtual bool SaveObjectStream(CProject& project, XObj* storage) = 0;
    // A new object serializer of the object stream, for writing or for reading; false when
    // none can be made.
    virtual bool MakeObjectSerializer(bool forWriting, XPtr<XObj>& out) = 0;
    // The storage that rebuilds objects in the project from the calls of a walk (begin an
    // object, its properties, end it); false when none can be made.
    virtual bool MakeLoadStorage(CProject& /*project*/, XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XSerializerRegistry() = default;
};

inline XSerializerRegistry*& SerializerRegistrySlot()
{
    static XSerializerRegistry* registry = nullptr;
    return registry;
}

// Answers the registry installed before.
inline XSerializerRegistry* SetSerializerRegistry(XSerializerRegistry* registry)
{
    XSerializerRegistry* const old = SerializerRegistrySlot();
    SerializerRegistrySlot() = registry;
    return old;
}

}  // namespace ywx
