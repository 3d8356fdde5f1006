/*
 * Lets storage code run on projects without a real file format. Memory sources and sinks take the
 * place of files, and a tiny format that starts with FQVX is served by fake reader and writer
 * factories. These log the requested ids in one static state, which also holds the answers a test
 * wants, such as the result of a write. The fixture at the end resets that state, swaps its
 * factories and registry into global hooks and later restores the old ones, so its tests must not
 * run in parallel within one process.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "core/ProjectFixture.h"
#include "core/XCommand.h"
#include "storage/AccessFilter.h"
#include "storage/BuiltInModule.h"
#include "storage/CSerializer.h"
#include "storage/ChartFileInfo.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "storage/ReadFilter.h"
#include "storage/SaveFilter.h"
#include "storage/SaveServices.h"
#include "storage/XReadBytes.h"
#include "storage/XReadFilter.h"
#include "storage/XSaveBytes.h"
#include "storage/XSaveFilter.h"

namespace qvtest {

using namespace ywx;

// Bytes in memory as a source.
class CMemorySource final : public XReadBytes {
public:
    explicit CMemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    int Read(int size, void* buffer) override
    {
        // Gives at most what is left: with 10 bytes and position 8, a request for 4 copies 2 and
        // the next one returns 0. The size must not be negative, since the cast would make it
        // huge.
        const size_t count = std::min(static_cast<size_t>(size), m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, count);
        m_pos += count;
        return static_cast<int>(count);
    }
    bool Close(int) override { return true; }
    bool Rewind() override
    {
        m_pos = 0;
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
};

// Bytes written into memory.
class CMemorySink final : public XSaveBytes {
public:
    bool Write(int size, const void* data) override
    {
        // Counts calls, not bytes, so a test can see how the output was split up.
        ++m_writes;
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return true;
    }
    // Closing keeps the bytes, so they can still be examined afterwards.
    bool Close(int) override { return true; }

    std::vector<uint8_t> m_bytes;
    int m_writes = 0;
};

// The fake project format: "FQVX", then optionally the stored format id and template kind
// (int32 each) and a count of e-mail fields (one byte).
inline std::vector<uint8_t> FakeProjectFile(int32_t storedId = 0, int32_t kind = 0,
                                            uint8_t emailFields = 0)
{
    std::vector<uint8_t> bytes = {'F', 'Q', 'V', 'X'};
    // Without a stored id the file ends after its four letters, and the other two arguments have
    // no effect.
    if (storedId == 0) {
        return bytes;
    }
    for (int32_t value : {storedId, kind}) {
        for (int i = 0; i < 4; ++i) {
            // Low byte first, which CFakeProjectReader::Word reverses. With the last byte the file
            // has 4 + 4 + 4 + 1 = 13 bytes.
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        }
    }
    bytes.push_back(emailFields);
    return bytes;
}

// What the fake formats saw and how they answer.
struct SFakeFormatState {
    // The four lists hold the requested ids in call order, one entry for each factory call.
    std::vector<int32_t> projectReaderCalls;
    std::vector<int32_t> streamReaderCalls;
    std::vector<int32_t> projectWriterCalls;
    std::vector<int32_t> streamWriterCalls;
    // The project reader factory takes a file from this call on.
    size_t acceptFromCall = 1;
    int32_t writerVersion = kCurrentVersionCode;
    int32_t writeResult = 0;
    bool reportLosses = false;
    // The format id of the project each write saw, and the project itself.
    std::vector<int32_t> writtenFormatIds;
    XPtr<CProject> writtenProject;

    static SFakeFormatState& Get()
    {
        // A static in an inline member function, so all test sources in the program share this one
        // instance.
        static SFakeFormatState state;
        return state;
    }
};

// A field definition that keeps its type code, class and flags, and a kind.
class CStyledFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_type); }
    int32_t GetBaseType() override { return 0; }
    int32_t GetKind() override { return m_kind; }
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldDefStyle>*>(&property);
        if (!typed) {
            return CFakeEntity::GetStyle(property, flag);
        }
        // All three values are filled in whatever the mask asks for; the mask is only narrowed to
        // the known fields.
        typed->GetRecord().type = m_type;
        typed->GetRecord().fieldClass = m_fieldClass;
        typed->GetRecord().flags = m_flags;
        typed->SetMask(typed->GetMask() & CFieldDefStyle::kAllFieldsMask);
        return true;
    }
    void SetStyle(XProperty& property) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldDefStyle>*>(&property);
        if (!typed) {
            return;
        }
        // Counts commands of the right property type, even when their mask selects nothing.
        ++m_styleCommands;
        const CFieldDefStyle& record = typed->GetRecord();
        const uint32_t mask = typed->GetMask();
        if (mask & CFieldDefStyle::kMaskType) {
            m_type = record.type;
        }
        if (mask & CFieldDefStyle::kMaskFieldClass) {
            m_fieldClass = record.fieldClass;
        }
        // Only this bit is taken over, set or clear, and the other flags stay as they were.
        if (mask & CFieldDefStyle::kMaskFlag0040) {
            m_flags =
                (m_flags & ~CFieldDefStyle::kFlag0040) | (record.flags & CFieldDefStyle::kFlag0040);
        }
    }

    int32_t m_type = CFieldDefStyle::kFieldTypeText;
    int32_t m_fieldClass = CFieldDefStyle::kFieldClassStored;
    uint32_t m_flags = 0;
    int32_t m_kind = kFieldDefKindPerson;
    int m_styleCommands = 0;
};

// The type code of e-mail fields.
constexpr int32_t kEmailFieldType = 0x0D01;

inline CStyledFieldDef* AddField(CProject& project, int32_t type,
                                 int32_t kind = kFieldDefKindPerson)
{
    XPtr<XChFieldDef> field;
    project.CreateFieldDef(&field, -1);
    // Works only while MakeTypedFieldDef is bound for field definitions, as the fixture does. With
    // another class the cast fails and the caller gets null.
    auto* typed = dynamic_cast<CStyledFieldDef*>(field.Get());
    if (typed) {
        typed->m_type = type;
        typed->m_kind = kind;
    }
    return typed;
}

inline std::vector<CStyledFieldDef*> FieldsOf(CProject& project)
{
    std::vector<CStyledFieldDef*> fields;
    XPtr<XIterator> all;
    project.GetFieldDefs(&all);
    XPtr<XObj> next;
    while (all && all->Next(next)) {
        // Next stores without releasing what the pointer held.
        XPtr<XObj> current = std::move(next);
        // The pointer returned here does not hold the field, so it is good only while the project
        // keeps it. A field of another class leaves a null entry.
        fields.push_back(dynamic_cast<CStyledFieldDef*>(current.Get()));
    }
    return fields;
}

class CFakeProjectReader final : public CObj, public XDataReader {
public:
    explicit CFakeProjectReader(std::vector<uint8_t> header) : m_header(std::move(header)) {}
    int32_t Read(CProject& project) override
    {
        // A header of less than 13 bytes carries no stored values: the project stays as it is, and
        // the read still succeeds.
        if (m_header.size() < 13) {
            return 0;
        }
        const int32_t storedId = Word(4);
        project.SetCodePair(storedId, Word(8));
        for (uint8_t i = 0; i < m_header[12]; ++i) {
            AddField(project, kEmailFieldType);
        }
        return 0;
    }
    int32_t GetFileInfo(CChartFileInfo& info) override
    {
        // This receives the stored format id, not the template kind at byte 8. A short header
        // reports the oldest format instead.
        info.kind = m_header.size() >= 13 ? Word(4) : kOldestProjectFormat;
        info.version = 0x900F2;
        info.flags |= CChartFileInfo::kFlagProtected;
        info.producerName = QStringLiteral("Fake");
        return 0;
    }

private:
    // Needs four bytes from the given offset, so callers check the header size first. The bytes 02
    // 01 00 00 give 0x0102, or 258.
    int32_t Word(size_t at) const
    {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(m_header[at + i]) << (8 * i);
        }
        return static_cast<int32_t>(value);
    }
    std::vector<uint8_t> m_header;
};

inline bool FakeProjectReaderFactory(XReadFilter& filter, XPtr<XDataReader>& out,
                                     int32_t requestedId, XSerializer&)
{
    SFakeFormatState& state = SFakeFormatState::Get();
    // Logged before the content is looked at, so refused calls count as well.
    state.projectReaderCalls.push_back(requestedId);
    const uint8_t* bytes = nullptr;
    const int count = filter.Peek(&bytes);
    // The present call is already in the list: with acceptFromCall at 3, sizes 1 and 2 are refused
    // and the third call may succeed.
    if (count < 4 || std::memcmp(bytes, "FQVX", 4) != 0 ||
        state.projectReaderCalls.size() < state.acceptFromCall) {
        return false;
    }
    // The reader gets its own copy of at most 13 bytes, all that the format uses, and does not
    // depend on the filter's buffer later.
    out = XPtr<XDataReader>(
        new CFakeProjectReader(std::vector<uint8_t>(bytes, bytes + std::min(count, 13))));
    return true;
}

inline bool FakeStreamReaderFactory(XReadFilter&, XPtr<XDataReader>&, int32_t requestedId,
                                    XSerializer&)
{
    // Leaves a trace that it was asked, then declines, so no object stream is ever read here.
    SFakeFormatState::Get().streamReaderCalls.push_back(requestedId);
    return false;
}

class CFakeWriter final : public CObj, public XDataWriter {
public:
    explicit CFakeWriter(XSaveFilter& filter) : m_filter(&filter) {}
    bool CheckLosses(CProject& project, XPtr<XIterator>& problems) override
    {
        if (!SFakeFormatState::Get().reportLosses) {
            return XDataWriter::CheckLosses(project, problems);
        }
        // The project itself serves as the reported problem.
        problems = XPtr<XIterator>(new CFakeIterator(static_cast<XProject*>(&project)));
        return true;
    }
    // Succeeds only if the filter took all four letters.
    int32_t Start(int32_t) override { return m_filter->Write("FQVX", 4) == 4 ? 0 : 105; }
    int32_t Write(CProject& project) override
    {
        SFakeFormatState& state = SFakeFormatState::Get();
        state.writtenFormatIds.push_back(project.GetFormatId());
        state.writtenProject = XPtr<CProject>(&project);
        const int32_t id = project.GetFormatId();
        // Follows the letters from Start, which makes 8 bytes. The fake reader would treat such a
        // file as one without stored values.
        m_filter->Write(&id, sizeof id);
        // The state and the output are already updated at this point, even if the test asked for a
        // failure.
        return state.writeResult;
    }
    int32_t GetTargetVersion() override { return SFakeFormatState::Get().writerVersion; }

private:
    XPtr<XSaveFilter> m_filter;
};

inline bool FakeProjectWriterFactory(XSaveFilter& filter, XPtr<XDataWriter>& out,
                                     int32_t requestedId, XSerializer&)
{
    // Unlike the project reader factory, this one accepts each request, whatever the id.
    SFakeFormatState::Get().projectWriterCalls.push_back(requestedId);
    out = XPtr<XDataWriter>(new CFakeWriter(filter));
    return true;
}

inline bool FakeStreamWriterFactory(XSaveFilter& filter, XPtr<XDataWriter>& out,
                                    int32_t requestedId, XSerializer&)
{
    SFakeFormatState::Get().streamWriterCalls.push_back(requestedId);
    out = XPtr<XDataWriter>(new CFakeWriter(filter));
    return true;
}

// The XML module as the application registers it: ids 8 and 4.
inline std::unique_ptr<XSerializerModule> FakeXmlModule()
{
    auto module = std::make_unique<ywx::CSerializerModule>(2);
    module->Row(0) = SSerializerEntry{8, ".qv5", 12, nullptr, nullptr};
    module->Row(1) = SSerializerEntry{4, ".qvml", 12, nullptr, nullptr};
    return module;
}

inline std::unique_ptr<XSerializerModule> FakeBuiltInModule()
{
    SBuiltInFormatFactories factories;
    factories.projectReader = &FakeProjectReaderFactory;
    factories.projectWriter = &FakeProjectWriterFactory;
    factories.objectStreamReader = &FakeStreamReaderFactory;
    factories.objectStreamWriter = &FakeStreamWriterFactory;
    return CreateBuiltInModuleWith(factories);
}

inline bool MakeTypedFieldDef(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    // Hands out the typed class for each new field definition, which AddField and FieldsOf rely on
    // in their casts.
    out = XPtr<CDataUnknown>(new CStyledFieldDef(owner, id, kTypeFieldDef));
    return true;
}

// Projects with real access filters, typed field definitions and a registry of fake formats.
class StorageTest : public CProjectTest {
protected:
    StorageTest()
    {
        // Clears what an earlier test logged or set, before any hook can lead to the fakes.
        SFakeFormatState::Get() = SFakeFormatState{};
        m_oldFieldDef = BindCreateFunction(kTypeFieldDef, &MakeTypedFieldDef, kCreateDefault);
        m_oldFilterMaker = SetAccessFilterMaker(&sm::CAccessFilter::Create);
        // Both modules go in before the registry is made current, so code that uses it finds the
        // formats in place.
        m_registry.AddModule(&FakeBuiltInModule);
        m_registry.AddModule(&FakeXmlModule);
        m_oldRegistry = SetSerializerRegistry(&m_registry);
    }
    ~StorageTest() override
    {
        // The body of the destructor runs before the members are destroyed, so the global pointer
        // leaves m_registry while that still exists.
        SetSerializerRegistry(m_oldRegistry);
        SetAccessFilterMaker(m_oldFilterMaker);
        BindCreateFunction(kTypeFieldDef, m_oldFieldDef, kCreateDefault);
        // Also lets go of the last written project, before the base fixture is torn down.
        SFakeFormatState::Get() = SFakeFormatState{};
    }

    CSerializer m_registry;
    XSerializerRegistry* m_oldRegistry = nullptr;
    AccessFilterMaker m_oldFilterMaker = nullptr;
    CreateFunction m_oldFieldDef = nullptr;
};

}  // namespace qvtest
