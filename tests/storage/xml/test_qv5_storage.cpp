/*
 * Tests the writer and the reader of the Qv5 object storage document. The writer turns a project's
 * walk, a series of BeginObject, PutProperty and EndObject calls, into XML, and the reader turns
 * that XML back into the same kind of calls on a load storage. Both ends can be replaced: a script
 * registry plays a made-up walk for the writer, and a recorder notes the reader's calls as lines
 * of text. Other tests use the real registry and send a whole generated project through both
 * directions. The registry is set globally, so each helper installs the one it needs before it
 * starts.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../bench/ChartXmlGenerator.h"
#include "ContentReadFixture.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/TypeCodes.h"
#include "definitions/CFieldDef.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/XSaveFilter.h"
#include "storage/XSerializerRegistry.h"
#include "storage/copy/XStorage.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/CXmlTree.h"
#include "storage/xml/ChartXmlParse.h"
#include "storage/xml/Qv5Read.h"
#include "storage/xml/Qv5Writer.h"
#include "styles/FieldTypeWord.h"

namespace {

using ywx::CProject;
using ywx::XPtr;

// The bytes a writer hands over, in memory.
class CQv5MemoryFilter final : public ywx::CObj, public ywx::XSaveFilter {
public:
    // Offers no objects, so what gets written has to come from the project handed to the writer.
    bool GetObjectsOfType(int32_t, XPtr<ywx::XIterator>& out) override
    {
        out.ResetObjectPtr();
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    int Write(const void* data, int size) override
    {
        // Counted so that the fixture can check that a document comes in one piece or not at all.
        ++writes;
        bytes.append(static_cast<const char*>(data), static_cast<size_t>(size));
        return size;
    }
    std::string bytes;
    int writes = 0;
};

// Every call a walk makes, one line each; texts as UTF-8, other values as their bytes in hex.
// With withoutFreshIds, what every read gives out anew is left out: the project's id counter and
// the ids of the format records, which the project shares by value and numbers as it makes them.
class CQv5Recorder final : public ywx::XStorage, public ywx::CObj {
public:
    explicit CQv5Recorder(bool withoutFreshIds = false) : m_withoutFreshIds(withoutFreshIds) {}
    bool BeginObject(int32_t typeCode, int32_t id, bool) override
    {
        // A depth of 1 means the object lies directly in the project. Only there, and only for
        // type codes in this range, is the id replaced by a number sign, so that two walks with
        // different fresh ids still compare equal.
        const bool fresh = m_withoutFreshIds && m_depth == 1 && typeCode >= ywx::kTypePictureUrl &&
                           typeCode <= ywx::kTypeSpacingFmt;
        const std::string name =
            std::to_string(typeCode) + " " + (fresh ? std::string("#") : std::to_string(id));
        lines.push_back("begin " + name);
        m_names.push_back(name);
        // Beginning any other object clears the flag, and so does the end of the project's
        // properties. The id counter is therefore left out for the project alone, and property 20
        // of other objects stays in.
        m_inProject = typeCode == ywx::kTypeProject;
        ++m_depth;
        return true;
    }
    void PutProperty(int32_t propertyId, const void* value, int32_t count) override
    {
        // This is number 1 of kind 4, as 1 * 16 + 4 is 20.
        constexpr int32_t kPropIdCounter = 20;
        if (m_withoutFreshIds && m_inProject && propertyId == kPropIdCounter) {
            return;
        }
        if (propertyId == kEndOfProperties) {
            m_inProject = false;
            lines.push_back("props end");
            return;
        }
        std::string line = "put " + std::to_string(propertyId) + " #" + std::to_string(count);
        // The low four bits of a property id are its kind. Odd kinds below 10 are arrays whose
        // length is count: 21 is 1 * 16 + 5, so number 1 as an array of ints. For the other kinds
        // count says nothing about the size.
        const int32_t kind = propertyId & 0xF;
        const bool counted = kind == 3 || (kind < 10 && (kind & 1) != 0);
        if (!value) {
            // Tested before the empty case, so a missing value and an array of length zero give
            // different lines.
            line += " null";
        } else if (counted && count == 0) {
            line += " empty";
        } else if (kind == 3) {
            line += " '" +
                    QString::fromUtf16(static_cast<const char16_t*>(value), count).toStdString() +
                    "'";
        } else {
            // Bytes of one element, by kind. Text has 0 here because the branch above handles it,
            // and kinds from 11 on print no bytes. Four ints of kind 5 give 4 * 4, so 16 bytes,
            // while a single int of kind 4 gives 4 whatever its count.
            static constexpr int kSizes[] = {1, 1, 2, 0, 4, 4, 8, 8, 8, 8, 4};
            const int size = kind < 11 ? kSizes[kind] * ((kind & 1) && kind < 10 ? count : 1) : 0;
            static constexpr char kHex[] = "0123456789abcdef";
            line += " ";
            for (int i = 0; i < size; ++i) {
                // Bytes come in memory order, so on a little-endian machine the int 7 reads
                // 07000000.
                const auto byte = static_cast<const uint8_t*>(value)[i];
                line.push_back(kHex[byte >> 4]);
                line.push_back(kHex[byte & 0xF]);
            }
        }
        lines.push_back(line);
    }
    void EndObject(int32_t typeCode, int32_t id, bool) override
    {
        --m_depth;
        // An end with nothing open is noted with its own code and id instead of being lost.
        if (m_names.empty()) {
            lines.push_back("end " + std::to_string(typeCode) + " " + std::to_string(id));
            return;
        }
        // The name is the one noted at the beginning, not built from the arguments, so a left-out
        // id stays left out at the end too.
        lines.push_back("end " + m_names.back());
        m_names.pop_back();
    }
    std::vector<std::string> lines;

private:
    bool m_withoutFreshIds;
    bool m_inProject = false;
    int m_depth = 0;
    std::vector<std::string> m_names;
};

// Hands a walk on with every text cut at its first NUL.
class CQv5NulCut final : public ywx::XStorage, public ywx::CObj {
public:
    explicit CQv5NulCut(XPtr<ywx::XStorage> target) : m_target(std::move(target)) {}
    bool BeginObject(int32_t typeCode, int32_t id, bool real) override
    {
        return m_target && m_target->BeginObject(typeCode, id, real);
    }
    void PutProperty(int32_t propertyId, const void* value, int32_t count) override
    {
        if (m_target && (propertyId & 0xF) == 3 && value && count > 0) {
            const auto* units = static_cast<const char16_t*>(value);
            // Only the count changes; the pointer is passed on as it came. A text without a NUL
            // keeps its full length, and one that starts with a NUL arrives with count 0.
            count = static_cast<int32_t>(std::find(units, units + count, u'\0') - units);
        }
        if (m_target) {
            m_target->PutProperty(propertyId, value, count);
        }
    }
    void EndObject(int32_t typeCode, int32_t id, bool real) override
    {
        if (m_target) {
            m_target->EndObject(typeCode, id, real);
        }
    }

private:
    XPtr<ywx::XStorage> m_target;
};

// A registry whose walk of the project is a script, and whose load storage records.
class CQv5ScriptRegistry final : public ywx::XSerializerRegistry {
public:
    // Reading and saving through the registry play no part in these tests, so these entries answer
    // with an error code.
    int32_t SerializerRead(CProject&, ywx::XReadBytes&, int32_t, const QString*) override
    {
        return ywx::kFileNoReaderOrWriter;
    }
    int32_t SerializerSave(CProject&, ywx::XSaveBytes&, int32_t, int32_t, const QString*) override
    {
        return ywx::kFileNoReaderOrWriter;
    }
    int32_t SaveProjectToFile(CProject&, const QString&, int32_t, bool) override
    {
        return ywx::kFileNoReaderOrWriter;
    }
    bool SaveObjectStream(CProject&, ywx::XObj* storage) override
    {
        XPtr<ywx::XStorage> target = XPtr<ywx::XStorage>::Cast(storage);
        if (!target) {
            return false;
        }
        // The script takes the place of the project's own walk. The result is set apart from it,
        // so a test can report failure even after a complete series of calls.
        script(*target);
        return walkResult;
    }
    bool MakeObjectSerializer(bool, XPtr<ywx::XObj>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool MakeLoadStorage(CProject&, XPtr<ywx::XObj>& out) override
    {
        // Each read is given the same recorder, so the calls land there and not in the project.
        // The cast chooses the XStorage base, as the recorder has two bases.
        out = XPtr<ywx::XObj>(static_cast<ywx::XStorage*>(recorder.Get()));
        return true;
    }

    std::function<void(ywx::XStorage&)> script = [](ywx::XStorage&) {};
    bool walkResult = true;
    XPtr<CQv5Recorder> recorder{new CQv5Recorder};
};

// Kinds as they stand in the low four bits of a property id. The odd 3 and 5 take a count, the
// even ones here are single values.
constexpr int32_t kText = 3;
constexpr int32_t kInt = 4;
constexpr int32_t kInts = 5;
constexpr int32_t kLong = 6;
constexpr int32_t kDouble = 8;
constexpr int32_t kNoData = 12;

// The opposite of the recorder's split, and it holds for negative numbers too: number -1 with kind
// 12 gives -4, whose low four bits are 12 again.
int32_t PropertyId(int32_t number, int32_t kind)
{
    return number * 16 + kind;
}

class Qv5Test : public qvtest::ContentReadTest {
protected:
    // Setting a registry returns the one set before, which the destructor needs to put back.
    Qv5Test() { m_oldRegistry = ywx::SetSerializerRegistry(&m_registry); }
    ~Qv5Test() override
    {
        // The project goes while a registry of this fixture is still set. The old one must be back
        // before the members are destroyed, as the global setting points at one of them.
        m_project = {};
        ywx::SetSerializerRegistry(m_oldRegistry);
    }

    // The script registry stays set after this call. A test that wants the project's real walk
    // afterwards has to set m_registry again.
    void UseScript(std::function<void(ywx::XStorage&)> script)
    {
        ywx::SetSerializerRegistry(&m_script);
        m_script.script = std::move(script);
    }

    // The document the writer hands over; empty when it handed nothing.
    std::string Write(CProject& project, int32_t expected = 0)
    {
        // Whichever registry is set globally, the factory is given the real one; a scripted walk
        // comes in through the global setting. The result code is compared here, so callers only
        // look at the text.
        XPtr<CQv5MemoryFilter> filter(new CQv5MemoryFilter);
        XPtr<ywx::XDataWriter> writer;
        EXPECT_TRUE(QV5::CreateObjectStorageWriter(*filter, writer, 8, m_registry));
        EXPECT_EQ(writer->Write(project), expected);
        EXPECT_LE(filter->writes, 1);
        return filter->bytes;
    }

    // The object element of a one-object walk, its attributes as written.
    std::string WriteObject(int32_t typeCode, int32_t id,
                            const std::function<void(ywx::XStorage&)>& properties,
                            int32_t expected = 0)
    {
        // The object sits inside a project with id 0, and a property id of -1 ends the properties
        // of each object before its children or its end follow.
        UseScript([&](ywx::XStorage& storage) {
            storage.BeginObject(ywx::kTypeProject, 0, true);
            storage.PutProperty(-1, nullptr, 0);
            storage.BeginObject(typeCode, id, true);
            properties(storage);
            storage.PutProperty(-1, nullptr, 0);
            storage.EndObject(typeCode, id, true);
            storage.EndObject(ywx::kTypeProject, 0, true);
        });
        return Write(*m_project, expected);
    }

    // The calls the reading makes on the load storage.
    std::vector<std::string> Replay(const std::string& document, int32_t expected = 0)
    {
        // The script registry is set for its load storage, which is the recorder. The lines are
        // cleared first because the recorder is kept from one read to the next.
        ywx::SetSerializerRegistry(&m_script);
        m_script.recorder->lines.clear();
        EXPECT_EQ(QV5::ReadObjectStorage(QByteArray::fromStdString(document), *m_project),
                  expected);
        return m_script.recorder->lines;
    }

    // A document holding one scenario element with the attributes and side sections given.
    static std::string Document(const std::string& attributes, const std::string& strings = {},
                                const std::string& streams = {})
    {
        // An element name holds the type code and the id: x-48u-1 is the project and x-17u1 the
        // scenario with id 1. The attributes go in as given, so a test can write forms that the
        // writer would not.
        return "<?xml version=\"1.0\"?><Project><Strings>" + strings +
               "</Strings><x-48u-1><x-17u1 " + attributes + "/></x-48u-1><Streams>" + streams +
               "</Streams></Project>";
    }
    // The calls a one-scenario document gives for its scenario's properties.
    std::vector<std::string> ScenarioProperties(const std::string& document)
    {
        std::vector<std::string> lines = Replay(document);
        std::vector<std::string> properties;
        bool inside = false;
        for (const std::string& line : lines) {
            // Takes the lines between the scenario's beginning and its first end of properties, so
            // the project's own lines stay out. An empty result also comes about when the scenario
            // is missing.
            if (line == "begin -17 1") {
                inside = true;
            } else if (inside && line == "props end") {
                break;
            } else if (inside) {
                properties.push_back(line);
            }
        }
        return properties;
    }

    // The project's whole walk as a storage sees it, without the ids a read gives out anew.
    static std::vector<std::string> Walk(CProject& project)
    {
        XPtr<CQv5Recorder> recorder(new CQv5Recorder(true));
        EXPECT_TRUE(project.SaveTo(static_cast<ywx::XStorage*>(recorder.Get())));
        return recorder->lines;
    }

    XPtr<CProject> NewProject()
    {
        XPtr<CProject> project(new CProject(m_host.Get()));
        project->Attach();
        return project;
    }

    ywx::CSerializer m_registry;
    CQv5ScriptRegistry m_script;
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
};

TEST_F(Qv5Test, WriterFactoryTakesIdsZeroAndEight)
{
    XPtr<CQv5MemoryFilter> filter(new CQv5MemoryFilter);
    // The ids 4, -1 and 31 stand for everything else: they must be refused, and the writer pointer
    // must stay empty.
    for (const int32_t id : {0, 8, 4, -1, 31}) {
        XPtr<ywx::XDataWriter> writer;
        const bool made = QV5::CreateObjectStorageWriter(*filter, writer, id, m_registry);
        EXPECT_EQ(made, id == 0 || id == 8) << id;
        EXPECT_EQ(writer.Get() != nullptr, made) << id;
        if (writer) {
            EXPECT_EQ(writer->GetTargetVersion(), 70130);
            EXPECT_EQ(writer->Start(5), 0);
        }
    }
}

TEST_F(Qv5Test, ProjectAloneWritesTheFrameAndReadsBack)
{
    const std::string document = Write(*m_project);
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Project XVersion=\"000B00F2\" BoxCount=\"0\">\r\n<Strings>\r\n<w1>";
    // An ASSERT, since nothing further on means much when the frame is wrong. The head ends in the
    // first text entry, so even a bare project has texts of its own.
    ASSERT_EQ(document.substr(0, head.size()), head);
    EXPECT_NE(document.find("\r\n</Strings>\r\n<x-48u-1 "), std::string::npos);
    EXPECT_NE(document.find("\r\n</x-48u-1>\r\n<Streams>\r\n<x1><![CDATA["), std::string::npos);
    const std::string tail = "]]></x1>\r\n</Streams>\r\n</Project>";
    ASSERT_GT(document.size(), tail.size());
    EXPECT_EQ(document.substr(document.size() - tail.size()), tail);
    // The same project, the same bytes.
    EXPECT_EQ(Write(*m_project), document);

    // The project element is always x-48u-1 and reads back as the project with id 0.
    const std::vector<std::string> calls = Replay(document);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "begin -48 0");
    EXPECT_EQ(calls.back(), "end -48 0");

    // A template names its version in place of the box count.
    {
        // The inner block ends the scope before the project is written.
        qvtest::CSetUpScope setUp(*m_project);
        m_project->SetCodePair(30, 5);
    }
    // Replay has set the script registry, whose walk is empty by default. Without this line the
    // project's own properties would not reach the writer.
    ywx::SetSerializerRegistry(&m_registry);
    EXPECT_NE(Write(*m_project).find("<Project XVersion=\"000B00F2\" Template=\"5\">"),
              std::string::npos);
}

TEST_F(Qv5Test, GeneratedProjectReadsBackWithTheSameObjectsAndProperties)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(7).Generate(30)), ywx::kFileOk);
    const std::string first = Write(*m_project);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("BoxCount=\"30\""), std::string::npos);

    XPtr<CProject> second = NewProject();
    ASSERT_EQ(QV5::ReadObjectStorage(QByteArray::fromStdString(first), *second), ywx::kFileOk);
    // Every object and property is back as a copy of the project gets them whose texts end at
    // their first NUL, which XML cannot carry: the project's records pad some texts with NULs.
    XPtr<CProject> copy = NewProject();
    // The source project travels through the untyped pointer, as the lambda captures nothing. Its
    // walk goes through the cutter into the copy, so the copy gets each text only up to its first
    // NUL, the same loss a document causes.
    copy->LoadFrom(
        [](ywx::XObj* storage, void* from) {
            XPtr<CQv5NulCut> cut(new CQv5NulCut(XPtr<ywx::XStorage>::Cast(storage)));
            return static_cast<CProject*>(from)->SaveTo(static_cast<ywx::XStorage*>(cut.Get()));
        },
        m_project.Get());
    // Both walks leave out fresh ids, which may differ between a read and a copy even when the
    // objects agree.
    EXPECT_EQ(Walk(*second), Walk(*copy));
    // Root looks at m_project, so the project read back has to take its place first.
    m_project = second;
    ASSERT_NE(Root(), nullptr);
    // Compared with another write of the same project and not with the first document, because a
    // read gives out some ids anew.
    const std::string again = Write(*second);
    EXPECT_NE(again.find("BoxCount=\"30\""), std::string::npos);
    EXPECT_EQ(Write(*second), again);

    // What a project read from the document writes reads back into the same objects.
    XPtr<CProject> third = NewProject();
    ASSERT_EQ(QV5::ReadObjectStorage(QByteArray::fromStdString(again), *third), ywx::kFileOk);
    const std::vector<std::string> walk = Walk(*second);
    // Guards the comparison below: two walks that are both nearly empty would be equal as well.
    EXPECT_GT(walk.size(), 1000U);
    EXPECT_EQ(Walk(*third), walk);
}

TEST_F(Qv5Test, PropertiesTakeTheirWrittenForms)
{
    struct SCase {
        const char* what;
        std::function<void(ywx::XStorage&)> put;
        std::string attribute;
    };
    // The letter before the sequence number tells how many pieces stand inline: a for a single
    // value or an empty array, c for two, e for four. A long counts as two pieces, its low half
    // first, so -1 and 3 become -1;-1;3;0 under the letter e. Bytes are written signed, so 255
    // becomes -1. Texts have the letter w.
    const int32_t four[] = {1, 2, -3, 4};
    const int64_t longs[] = {-1, 3};
    const double doubles[] = {0.5, -2.25e-10};
    const uint8_t bytes[] = {1, 255};
    const double pi = 3.14159265;
    // The high half is -2 and the low half 7, which the document shows as 7;-2.
    const int64_t halves = (int64_t{-2} << 32) | 7;
    const std::vector<SCase> cases = {
        {"int",
         [](auto& s) {
             const int32_t v = -12;
             s.PutProperty(PropertyId(7, kInt), &v, 0);
         },
         "a0.7.4=\"-12\""},
        {"byte",
         [](auto& s) {
             const int8_t v = -1;
             s.PutProperty(PropertyId(2, 0), &v, 0);
         },
         "a0.2.0=\"-1\""},
        {"short",
         [](auto& s) {
             const int16_t v = 300;
             s.PutProperty(PropertyId(2, 2), &v, 0);
         },
         "a0.2.2=\"300\""},
        {"four ints inline", [&](auto& s) { s.PutProperty(PropertyId(3, kInts), four, 4); },
         "e0.3.5=\"1;2;-3;4\""},
        {"empty array", [&](auto& s) { s.PutProperty(PropertyId(3, kInts), four, 0); },
         "a0.3.5=\"\""},
        {"two longs inline", [&](auto& s) { s.PutProperty(PropertyId(3, 7), longs, 2); },
         "e0.3.7=\"-1;-1;3;0\""},
        {"bytes inline", [&](auto& s) { s.PutProperty(PropertyId(3, 1), bytes, 2); },
         "c0.3.1=\"1;-1\""},
        {"doubles inline", [&](auto& s) { s.PutProperty(PropertyId(3, 9), doubles, 2); },
         "c0.3.9=\"0.5;-2.25e-10\""},
        {"double, not exact, shortest exact text",
         [&](auto& s) { s.PutProperty(PropertyId(4, kDouble), &pi, 0); }, "a0.4.8=\"3.14159265\""},
        {"long as halves", [&](auto& s) { s.PutProperty(PropertyId(4, kLong), &halves, 0); },
         "c0.4.6=\"7;-2\""},
        {"no data", [](auto& s) { s.PutProperty(PropertyId(-1, kNoData), nullptr, 0); },
         "a0.-1.12=\"\""},
        {"empty text", [](auto& s) { s.PutProperty(PropertyId(1, kText), u"", 0); }, "w0.1.3=\"\""},
        {"text cut at NUL", [](auto& s) { s.PutProperty(PropertyId(1, kText), u"\0ab", 3); },
         "w0.1.3=\"\""},
        {"sequence counts",
         [](auto& s) {
             const int32_t v = 1;
             // Two different numbers in a row show that the figure after the letter counts
             // properties from 0 and is not the property number.
             s.PutProperty(PropertyId(1, kInt), &v, 0);
             s.PutProperty(PropertyId(2, kInt), &v, 0);
         },
         "a0.1.4=\"1\" a1.2.4=\"1\""},
    };
    for (const SCase& c : cases) {
        const std::string document = WriteObject(ywx::kTypeScenario, 1, c.put);
        // The closing of the tag belongs to the match, so one more attribute would make it fail.
        EXPECT_NE(document.find("<x-17u1 " + c.attribute + "/>"), std::string::npos)
            << c.what << "\n"
            << document;
        // None of these cases may make an entry of its own: an empty text, or one cut down to
        // nothing, is written as an empty attribute without a number.
        EXPECT_NE(document.find("<Strings/>"), std::string::npos) << c.what;
        EXPECT_EQ(document.find("<Streams"), std::string::npos) << c.what;
    }
}

TEST_F(Qv5Test, TextsGoToStringsEscapedAndReadBack)
{
    const char16_t text[] = u"a b";
    const char16_t reserved[] = u"&<>'\"\r\n\t x\u00e9\U0001F600\u0001";
    const std::string document = WriteObject(ywx::kTypeScenario, 1, [&](ywx::XStorage& s) {
        s.PutProperty(PropertyId(1, kText), text, 3);
        // The 15 units are 14 of text and the closing NUL of the array, where the text is cut. The
        // character beyond 16 bits takes two of them.
        s.PutProperty(PropertyId(2, kText), reserved, 15);
        s.PutProperty(PropertyId(3, kText), u" ", 1);
    });
    // The attribute holds the number of the entry, counted from 1, while the sequence after the
    // letter starts at 0.
    EXPECT_NE(document.find("<x-17u1 w0.1.3=\"1\" w1.2.3=\"2\" w2.3.3=\"3\"/>"), std::string::npos)
        << document;
    EXPECT_NE(
        document.find("<Strings>\r\n<w1>a&#x20;b</w1>\r\n<w2>"
                      "&amp;&lt;&gt;&apos;&quot;&#xD;&#xA;&#x9;&#x20;x\xc3\xa9\xf0\x9f\x98\x80"
                      "</w2>\r\n<w3>&#x20;</w3>\r\n</Strings>"),
        std::string::npos)
        << document;

    const std::vector<std::string> properties = ScenarioProperties(document);
    // The ids are 1 * 16 + 3, 2 * 16 + 3 and 3 * 16 + 3. The second text comes back with 13 units:
    // the 14 before the NUL without the control character.
    ASSERT_EQ(properties.size(), 3U);
    EXPECT_EQ(properties[0], "put 19 #3 'a b'");
    // The control character XML cannot carry is left out.
    EXPECT_EQ(properties[1], "put 35 #13 '&<>'\"\r\n\t x\xc3\xa9\xf0\x9f\x98\x80'");
    EXPECT_EQ(properties[2], "put 51 #1 ' '");
}

TEST_F(Qv5Test, LongArraysGoToStreams)
{
    // Four bytes whose digits start with "]]", and 52 bytes that make 65 digits.
    std::vector<uint8_t> bracketed;
    // The start is 60 * 85^4 + 60 * 85^3, and the digit for 60 is a closing bracket, so the first
    // candidate already gives two of them followed by three digits for zero. The loop ends with
    // the first match.
    for (uint32_t value = 3168885000U; bracketed.empty(); ++value) {
        const uint8_t candidate[] = {static_cast<uint8_t>(value >> 24),
                                     static_cast<uint8_t>(value >> 16),
                                     static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        if (QV4::CAscii85::Encode(candidate, 4).contains("]]")) {
            bracketed.assign(candidate, candidate + 4);
        }
    }
    std::vector<uint8_t> longer(52);
    for (size_t i = 0; i < longer.size(); ++i) {
        // Counting from 1 leaves no group of four zero bytes, which Ascii85 would shorten to a
        // single digit; 13 groups then make 65 digits.
        longer[i] = static_cast<uint8_t>(i + 1);
    }
    // Brings the array to eight bytes, as an array of four would still be written inline.
    bracketed.insert(bracketed.end(), {9, 8, 7, 6});
    const int32_t five[] = {1, 2, -3, 4, 5};
    const std::string document = WriteObject(ywx::kTypeScenario, 1, [&](ywx::XStorage& s) {
        s.PutProperty(PropertyId(1, kInts), five, 5);
        s.PutProperty(PropertyId(2, 1), bracketed.data(), static_cast<int32_t>(bracketed.size()));
        s.PutProperty(PropertyId(3, 1), longer.data(), static_cast<int32_t>(longer.size()));
    });
    EXPECT_NE(document.find("<x-17u1 x0.1.5=\"1\" x1.2.1=\"2\" x2.3.1=\"3\"/>"), std::string::npos)
        << document;
    const std::string five85 =
        QV4::CAscii85::Encode(reinterpret_cast<const uint8_t*>(five), sizeof(five)).toStdString();
    std::string bracket85 = QV4::CAscii85::Encode(bracketed.data(), bracketed.size()).toStdString();
    ASSERT_EQ(bracket85.substr(0, 2), "]]");
    // Two closing brackets could help to end the CDATA section early, so braces take their place.
    // A brace lies beyond the Ascii85 digits, which end at the letter u, so the reader can tell it
    // from a real digit.
    bracket85.replace(0, 2, "}}");
    const std::string longer85 = QV4::CAscii85::Encode(longer.data(), longer.size()).toStdString();
    ASSERT_EQ(longer85.size(), 65U);
    // Streams of up to 64 digits would fit one line; here 65 digits are broken after 64 and get a
    // line break at both ends, while the two shorter streams stand without any.
    EXPECT_NE(document.find("</x-48u-1>\r\n<Streams>\r\n<x1><![CDATA[" + five85 +
                            "]]></x1>\r\n<x2><![CDATA[" + bracket85 +
                            "]]></x2>\r\n<x3><![CDATA[\n" + longer85.substr(0, 64) + "\n" +
                            longer85.substr(64) + "\n]]></x3>\r\n</Streams>\r\n</Project>"),
              std::string::npos)
        << document;

    const std::vector<std::string> properties = ScenarioProperties(document);
    ASSERT_EQ(properties.size(), 3U);
    EXPECT_EQ(properties[0], "put 21 #5 0100000002000000fdffffff0400000005000000");
    std::string hex;
    for (const uint8_t byte : bracketed) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += std::string{kHex[byte >> 4], kHex[byte & 0xF]};
    }
    // The recorder shows the original bytes, so the reader has turned the braces back into
    // brackets before decoding.
    EXPECT_EQ(properties[1], "put 33 #8 " + hex);
    // Only the start is compared: 52 as the count, then the byte 01 and the first hex digit of 02.
    EXPECT_EQ(properties[2].substr(0, 14), "put 49 #52 010");
}

TEST_F(Qv5Test, ExactFlagDecidesHowDoublesAreWritten)
{
    constexpr int32_t kDateField = 7;
    constexpr int32_t kTextField = 8;
    {
        qvtest::CSetUpScope setUp(*m_project);
        // One field of each sort, because for field values the definition with the same id decides
        // how doubles are written. The base type is checked so that a wrong type word shows here
        // and not in the cases below.
        for (const auto& [id, word] : {std::pair{kDateField, uint32_t{ywx::kTypeWordDate}},
                                       std::pair{kTextField, uint32_t{ywx::kTypeWordGeneral}}}) {
            XPtr<ywx::XChFieldDef> created;
            m_project->CreateFieldDef(&created, id);
            auto* field = dynamic_cast<ywx::CFieldDef*>(created.Get());
            ASSERT_NE(field, nullptr);
            field->SetProperty(ywx::kFieldPropTypeWord, &word, 0);
            ASSERT_EQ(field->GetBaseType(), id == kDateField ? 6 : 1);
        }
    }
    const double pi = 3.14159265;
    // The exact form is the bit pattern as two signed ints, low half first. The plain form is the
    // shortest text that gives the same double.
    uint64_t bits = 0;
    std::memcpy(&bits, &pi, sizeof(bits));
    const std::string exact = "c0.4.8=\"" + std::to_string(static_cast<int32_t>(bits)) + ";" +
                              std::to_string(static_cast<int32_t>(bits >> 32)) + "\"";
    const std::string plain = "a0.4.8=\"3.14159265\"";
    const struct {
        int32_t typeCode;
        int32_t id;
        bool exact;
    } cases[] = {
        {ywx::kTypeAuthor, 1, true},
        {ywx::kTypeFieldVal, kDateField, true},
        {ywx::kTypeFieldVal, kTextField, false},
        {ywx::kTypeFieldVal, 99, false},
        {0, 1, true},
        {4000, 1, true},
        {4001, 1, false},
        {9999, 1, false},
        {10000, 1, true},
        {ywx::kTypeScenario, 1, false},
    };
    for (const auto& c : cases) {
        const std::string document = WriteObject(c.typeCode, c.id, [&](ywx::XStorage& s) {
            s.PutProperty(PropertyId(4, kDouble), &pi, 0);
        });
        // The blank after the id keeps a longer id from matching and puts the double first among
        // the attributes.
        const std::string element =
            "x" + std::to_string(c.typeCode) + "u" + std::to_string(c.id) + " ";
        EXPECT_NE(document.find(element + (c.exact ? exact : plain)), std::string::npos)
            << c.typeCode << " " << c.id << "\n"
            << document;
    }

    // Halves read back bit for bit; a field value's amount is exact in ten-thousandths.
    const int64_t amount = 1234567;
    // The smallest value has no positive counterpart in 64 bits, so writing the sign and then the
    // negated number would fail for it.
    const int64_t big = INT64_MIN;
    const std::string document = WriteObject(ywx::kTypeFieldVal, kDateField, [&](auto& s) {
        s.PutProperty(PropertyId(4, kDouble), &pi, 0);
        s.PutProperty(PropertyId(5, kLong), &amount, 0);
        s.PutProperty(PropertyId(6, kLong), &big, 0);
    });
    EXPECT_NE(document.find("v1.5.6=\"123.4567\" v2.6.6=\"-922337203685477.5808\""),
              std::string::npos)
        << document;
}

TEST_F(Qv5Test, ReadingTakesEachKindAsWritten)
{
    struct SCase {
        const char* what;
        std::string attributes;
        std::vector<std::string> properties;
    };
    // The expected lines show property ids and bytes in memory order: 258 is 0x0102 and reads
    // 0201. An amount is counted in ten-thousandths, so 123.4567 becomes 1234567, which is
    // 0x12D687, and 1e300 is out of range and becomes 0. An array with fewer values than its
    // letter promises is dropped, and so is half a long. Attributes are taken by sequence number,
    // -2 before 1 before 5, and of two with the same number the later one holds.
    const std::vector<SCase> cases = {
        {"scalars",
         "a0.1.0=\"-1\" a1.1.2=\"258\" a2.1.4=\" 7 \" a3.1.10=\"-2\"",
         {"put 16 #0 ff", "put 18 #0 0201", "put 20 #0 07000000", "put 26 #0 feffffff"}},
        {"inline arrays",
         "e0.1.5=\"1;2;-3;4\" c1.1.1=\"1;-1\" e2.1.7=\"-1;-1;3;0\" b3.1.9=\"0.5\"",
         {"put 21 #4 0100000002000000fdffffff04000000", "put 17 #2 01ff",
          "put 23 #2 ffffffffffffffff0300000000000000", "put 25 #1 000000000000e03f"}},
        {"empty array and no data",
         "a0.1.5=\"\" a1.-1.12=\"\" a2.1.9=\"\"",
         {"put 21 #0 empty", "put -4 #0 null", "put 25 #0 empty"}},
        {"promised three, two given", "d0.1.5=\"1;2\"", {}},
        {"odd halves of longs", "c0.1.7=\"1;2\" b1.1.7=\"1\"", {"put 23 #1 0100000002000000"}},
        {"amounts",
         "v0.1.6=\"123.4567\" v1.1.6=\"1.23457e+06\" v2.1.6=\"1e300\" c3.1.6=\"7;-2\"",
         {"put 22 #0 87d6120000000000", "put 22 #0 a06edcdf02000000", "put 22 #0 0000000000000000",
          "put 22 #0 07000000feffffff"}},
        {"doubles",
         "a0.1.8=\"3.14159\" c1.1.8=\"0;1072693248\"",
         {"put 24 #0 6e861bf0f9210940", "put 24 #0 000000000000f03f"}},
        {"sequence order, the later of one number holds",
         "a5.1.4=\"5\" a1.2.4=\"1\" a5.3.4=\"6\" a-2.4.4=\"-2\"",
         {"put 68 #0 feffffff", "put 36 #0 01000000", "put 52 #0 06000000"}},
        {"ignored: beyond 32 bits, bad names, kinds without value, unparsable",
         "a0.1.4=\"4294967297\" a0x.1.4=\"1\" a1.1.99=\"1\" a2.1.11=\"ab\" a3.1.13=\"\" "
         "a4.1.4=\"x\" a5.1.8=\"y\" a6.134217728.4=\"1\" a7.1.4=\"2147483648\" "
         "a8.1.4=\"-2147483648\"",
         {"put 20 #0 00000080"}},
        {"missing entries read as empty",
         "w0.1.3=\"9\" x1.1.5=\"9\" w2.1.3=\"\" q3.1.3=\"1\"",
         {"put 19 #0 empty", "put 21 #0 empty", "put 19 #0 empty", "put 19 #0 empty"}},
        {"a reference is a name, not a path",
         "w0.1.3=\"1|/Project\" w1.2.3=\"1/..\"",
         {"put 19 #0 empty", "put 35 #0 empty"}},
    };
    // Numbers are not wrapped: 4294967297 is 2^32 + 1 and would turn into 1, so the attribute is
    // ignored, while -2147483648 still fits. The number 134217728 is 2^27, and times 16 it would
    // leave the range of a property id. A reference without an entry still makes a property, but
    // an empty one.
    for (const SCase& c : cases) {
        EXPECT_EQ(ScenarioProperties(Document(c.attributes)), c.properties) << c.what;
    }

    // Entries: texts with their references resolved, streams with their breaks and braces.
    const QByteArray digits = QV4::CAscii85::Encode(
        reinterpret_cast<const uint8_t*>("\x01\x02\x03\x04\x05\x06\x07\x08"), 8);
    // Eight bytes make ten digits, and the break after the fourth falls inside a group, so breaks
    // must be skipped before the digits are grouped. Blanks around the entry number do no harm.
    // The result is one long, as 39 is 2 * 16 + 7.
    EXPECT_EQ(ScenarioProperties(Document("w0.1.3=\"1\" x1.2.7=\" 1 \"", "<w1>a&#x20;b&amp;</w1>",
                                          "<x1><![CDATA[\n" + digits.left(4).toStdString() + "\n" +
                                              digits.mid(4).toStdString() + "\n]]></x1>")),
              (std::vector<std::string>{"put 19 #4 'a b&'", "put 39 #1 0102030405060708"}));
}

TEST_F(Qv5Test, ReadingWalksObjectsInDocumentOrder)
{
    const std::string document =
        "<?xml version=\"1.0\"?><Project><Strings/><x-48u-1 a0.1.4=\"1\">"
        "<x-17u1><x-8u3/><!-- passed over --><y-8u4><x-8u5/></y-8u4><x-1u6/><x-8u7/></x-17u1>"
        "</x-48u-1><x-48u-1 a0.1.4=\"2\"/></Project>";
    // The element starting with y is passed over with all it holds, so object 5 is missing
    // although its own name is good. The type code -1 makes no object either, and reading goes on
    // behind both. The second project element adds no calls.
    EXPECT_EQ(
        Replay(document),
        (std::vector<std::string>{"begin -48 0", "put 20 #0 01000000", "props end", "begin -17 1",
                                  "props end", "begin -8 3", "props end", "end -8 3", "begin -8 7",
                                  "props end", "end -8 7", "end -17 1", "end -48 0"}));
    // Without a project element nothing is created, and the document still counts as read.
    EXPECT_TRUE(Replay("<Project><Strings/><x-17u1/></Project>").empty());
    // A root with the right name in another namespace does not count as a project.
    EXPECT_TRUE(Replay("<Project xmlns=\"urn:other\"><x-48u-1/></Project>").empty());
}

TEST_F(Qv5Test, MalformedDocumentsGiveACode)
{
    const struct {
        std::string document;
        int32_t result;
    } cases[] = {
        {"", ywx::kFileNoData},
        {"not xml", ywx::kFileNoReaderOrWriter},
        {"<?xml version=\"1.0\"?><Project><x-48u-1>", ywx::kFileNoReaderOrWriter},
        {"<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY e \"x\">]><Project/>",
         ywx::kFileNoReaderOrWriter},
        {"<Project><x-48u-1 a0.1.4=\"1\" a0.1.4=\"2\"/></Project>", ywx::kFileNoReaderOrWriter},
    };
    for (const auto& c : cases) {
        // Besides the code, this checks that no call reached the storage: a document that is
        // damaged only at its end must not leave a half-filled project.
        EXPECT_TRUE(Replay(c.document, c.result).empty()) << c.document;
    }

    // Deep nesting ends in a code or a read, never in a crash.
    std::string deep = "<Project><x-48u-1>";
    // Each level has its own id, so the closing tags are written from the innermost outwards to
    // match.
    constexpr int kDepth = 5000;
    for (int i = 0; i < kDepth; ++i) {
        deep += "<x-8u" + std::to_string(i) + ">";
    }
    for (int i = kDepth - 1; i >= 0; --i) {
        deep += "</x-8u" + std::to_string(i) + ">";
    }
    deep += "</x-48u-1></Project>";
    // Read directly and not through Replay, which expects one certain code; here either of two is
    // right.
    ywx::SetSerializerRegistry(&m_script);
    const int32_t result = QV5::ReadObjectStorage(QByteArray::fromStdString(deep), *m_project);
    EXPECT_TRUE(result == ywx::kFileOk || result == ywx::kFileNoReaderOrWriter) << result;
}

TEST_F(Qv5Test, NamingOneEntryAgainIsBounded)
{
    const std::string text(1000, 'q');
    const std::string document =
        Document("w0.1.3=\"1\" w1.2.3=\"1\" w2.3.3=\"1\"", "<w1>" + text + "</w1>");
    // Parsed by hand because ReplayObjectStorage takes the tree together with the budget, which
    // the usual reading call does not let a test choose.
    QVML::CXmlTree tree;
    ASSERT_EQ(
        QVML::ParseXmlDocument(std::vector<QByteArray>{QByteArray::fromStdString(document)}, &tree)
            .outcome,
        QVML::EParseOutcome::kWellFormed);
    XPtr<CQv5Recorder> recorder(new CQv5Recorder);
    // The first use is free, the second fits the budget, the third no longer does.
    ASSERT_TRUE(QV5::ReplayObjectStorage(tree, *recorder, 2500));
    const std::vector<std::string>& lines = recorder->lines;
    // The first three lines are the project's beginning, its end of properties and the scenario's
    // beginning, so the properties start at index 3.
    ASSERT_GE(lines.size(), 6U);
    EXPECT_EQ(lines[3], "put 19 #1000 '" + text + "'");
    EXPECT_EQ(lines[4], "put 35 #1000 '" + text + "'");
    // Over the budget the property is still there, only empty, and the replay as a whole succeeds.
    EXPECT_EQ(lines[5], "put 51 #0 empty");
}

TEST_F(Qv5Test, FailedWritesHandNothingOver)
{
    // Kinds that have no written form, unlike 12, which carries no data but is allowed. One such
    // property makes the whole write fail with -1 instead of being skipped.
    for (const int32_t kind : {11, 13, 14, 15}) {
        const std::string document = WriteObject(
            ywx::kTypeScenario, 1,
            [&](ywx::XStorage& s) {
                const int32_t v = 1;
                s.PutProperty(PropertyId(1, kind), &v, 1);
            },
            -1);
        EXPECT_TRUE(document.empty()) << kind;
    }
    // Writing fails the same when it would not happen: a failed walk, an object never ended, an
    // end with nothing open.
    UseScript([](ywx::XStorage& s) {
        // Beginning and end match here, so that it is the false result of the walk that is put to
        // the test.
        s.BeginObject(ywx::kTypeProject, 0, true);
        s.EndObject(ywx::kTypeProject, 0, true);
    });
    m_script.walkResult = false;
    EXPECT_TRUE(Write(*m_project, -1).empty());
    // The flag outlasts the script. Left at false, it would make the next two cases fail for the
    // wrong reason.
    m_script.walkResult = true;
    UseScript([](ywx::XStorage& s) { s.BeginObject(ywx::kTypeProject, 0, true); });
    EXPECT_TRUE(Write(*m_project, -1).empty());
    UseScript([](ywx::XStorage& s) { s.EndObject(ywx::kTypeProject, 0, true); });
    EXPECT_TRUE(Write(*m_project, -1).empty());
}

}  // namespace
