#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class XDataReader;
class XDataWriter;
class XReadFilter;
class XSaveFilter;
class XSerializer;

// A reader factory looks at the filter's first bytes and, when it takes the file, fills the out
// reader and answers true. requestedId is the request's id (-1, 0 or a specific id), not the
// entry's own.
using ReaderFactory = bool (*)(XReadFilter& filter, XPtr<XDataReader>& out, int32_t requestedId,
                               XSerializer& registry);
// A writer factory decides from the request and the project to write.
using WriterFactory = bool (*)(XSaveFilter& filter, XPtr<XDataWriter>& out, int32_t requestedId,
                               XSerializer& registry);

// One format variant of a module.
struct SSerializerEntry {
    int32_t formatId = -1;
    // With its leading dot; compared ignoring case.
    const char* extension = nullptr;
    // How many leading bytes of a file the entry's reader inspects.
    int32_t headerSize = 0;
    ReaderFactory reader = nullptr;
    WriterFactory writer = nullptr;
};

// A set of format entries that the registry offers files to, in array order.
class XSerializerModule {
public:
    virtual ~XSerializerModule() = default;
    virtual int Count() const = 0;
    virtual const SSerializerEntry* Entries() const = 0;
};

// A module that owns its entries; fillers write its rows.
class CSerializerModule final : public XSerializerModule {
public:
    explicit CSerializerModule(int count) : m_entries(static_cast<size_t>(count)) {}
    int Count() const override { return static_cast<int>(m_entries.size()); }
    const SSerializerEntry* Entries() const override { return m_entries.data(); }
    SSerializerEntry& Row(int index) { return m_entries.at(static_cast<size_t>(index)); }

private:
    std::vector<SSerializerEntry> m_entries;
};

// A module factory: a new module, or none.
using SerializerModuleFactory = std::unique_ptr<XSerializerModule> (*)();

// What format factories ask of the registry: the id is in/out and, on success, holds the id of
// the entry that took the request.
class XSerializer {
public:
    virtual bool CreateReader(int32_t& formatId, const QString* extension, XReadFilter& filter,
                              XPtr<XDataReader>& out) = 0;
    virtual bool CreateWriter(int32_t& formatId, const QString* extension, XSaveFilter& filter,
                              XPtr<XDataWriter>& out) = 0;

protected:
    ~XSerializer() = default;
};

}  // namespace ywx
