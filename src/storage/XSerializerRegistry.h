#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"
#include "storage/XAccessFilter.h"

namespace ywx {

class CProject;
class XReadBytes;
class XSaveBytes;

// A format module's reader, handed to the project as the parameter of a read command; the
// project's stream access filter runs it.
class XDataReader : public virtual XObj, public XAccessOperation {
protected:
    ~XDataReader() override = default;
};

// A format module's writer, handed to the project as the parameter of a write command.
class XDataWriter : public virtual XObj, public XAccessOperation {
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
