// Fuzzes the expression parser with criteria texts (UTF-8), once with strict names and once
// without. A text that parses must give a tree that stores and reads back to the same text form,
// that type checks and that evaluates without raising anything through the expression object.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/XChProject.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "expressions/CParser.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprExceptions.h"
#include "expressions/ICountContext.h"
#include "expressions/IExprNode.h"
#include "expressions/IFieldDefHolder.h"
#include "styles/CConstantStyle.h"

namespace {
// Longer inputs, over 65536 bytes, are passed over without being parsed.
constexpr size_t kMaxInput = 1 << 16;
// Fields 1 to 6 are named Text, Name, Money, Number, Picture and Date after their types.
constexpr int32_t kFirstFieldId = 1;
// The low byte of each word is the base type that GetBaseType returns: 0x0A03 gives 3. Entry i
// belongs to name i and to field id i + 1, so both arrays must keep the same order and length.
constexpr uint32_t kFieldTypeWords[] = {0x0101, 0x0702, 0x0A03, 0x0904, 0x0C05, 0x0806};
const char* const kFieldNames[] = {"Text", "Name", "Money", "Number", "Picture", "Date"};
constexpr int32_t kRateId = 40;
constexpr int32_t kCityId = 41;

// Calls abort directly, unlike assert, so the checks also hold in builds that define NDEBUG.
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

class CField final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CField(int32_t id, uint32_t typeWord, const char* name)
        : m_id(id), m_typeWord(typeWord), m_name(QString::fromLatin1(name))
    {
    }
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return 1; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }

private:
    int32_t m_id;
    uint32_t m_typeWord;
    QString m_name;
};

// A named value whose type word is taken from the value itself, so Rate and City report different
// types without a second setting to keep in step.
class CConstant final : public ywx::CObj, public ywx::XChConstant {
public:
    CConstant(int32_t id, const char* name, const ywx::XVariant& value)
        : m_id(id), m_name(QString::fromLatin1(name)), m_value(value)
    {
    }
    int32_t GetId() override { return m_id; }
    void GetName(QString& out) override { out = m_name; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_value.Kind()); }
    void GetConstantValue(ywx::XVariant& out) override { out = m_value; }
    bool GetConstantStyle(ywx::CConstantStyle& record) override
    {
        // No style is reported, and the mask is cleared too, so the record does not keep a mask
        // the caller left in it.
        record.mask = 0;
        return false;
    }

private:
    int32_t m_id;
    QString m_name;
    ywx::XVariant m_value;
};

// A small fixed project against which the parser and the stored form resolve fields and constants.
// The constructor makes all definitions and the methods only look them up, so one input cannot
// change what the next one sees.
class CProject final : public ywx::CAutoObj,
                       public ywx::XChProject,
                       public expression::IFieldDefHolder {
public:
    CProject()
    {
        // For i = 2 this makes field 3, named Money, with type word 0x0A03.
        for (size_t i = 0; i < std::size(kFieldTypeWords); ++i) {
            const int32_t id = kFirstFieldId + static_cast<int32_t>(i);
            m_fields[id] =
                ywx::XPtr<ywx::XChFieldDef>(new CField(id, kFieldTypeWords[i], kFieldNames[i]));
        }
        m_constants[kRateId] = ywx::XPtr<ywx::XChConstant>(
            new CConstant(kRateId, "Rate", ywx::XVariant::InitTypedDouble(0.5, ywx::kVarNumber)));
        m_constants[kCityId] = ywx::XPtr<ywx::XChConstant>(
            new CConstant(kCityId, "City", ywx::XVariant::InitString(QStringLiteral("Berlin"))));
    }

    void FindFieldDef(int32_t id, ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        // An unknown id clears out, so a pointer from an earlier lookup is not taken for the
        // answer.
        const auto it = m_fields.find(id);
        out = it == m_fields.end() ? ywx::XPtr<ywx::XChFieldDef>() : it->second;
    }
    void FindConstant(int32_t id, ywx::XPtr<ywx::XChConstant>& out) override
    {
        const auto it = m_constants.find(id);
        out = it == m_constants.end() ? ywx::XPtr<ywx::XChConstant>() : it->second;
    }
    // Finds nothing, not even Rate or City; those two are reached by id or through GetConstants.
    bool FindConstantByName(const QString&, ywx::XVariant&, ywx::XPtr<ywx::XChConstant>&) override
    {
        return false;
    }
    void GetFieldDefs(ywx::XPtr<ywx::XIterator>& out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator());
        // The map is sorted by id, so the fields are listed in the same order in each run.
        for (auto& [id, field] : m_fields) {
            list->Add(field.Get());
        }
        out = ywx::XPtr<ywx::XIterator>(list.Get());
    }
    void GetConstants(ywx::XPtr<ywx::XIterator>& out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator());
        for (auto& [id, constant] : m_constants) {
            list->Add(constant.Get());
        }
        out = ywx::XPtr<ywx::XIterator>(list.Get());
    }
    void GetFieldDef(int32_t id, ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        FindFieldDef(id, out);
    }
    void GetConstant(int32_t id, ywx::XPtr<ywx::XChConstant>& out) override
    {
        FindConstant(id, out);
    }

    // Public because CContext walks it to give the fields their values.
    std::map<int32_t, ywx::XPtr<ywx::XChFieldDef>> m_fields;

private:
    std::map<int32_t, ywx::XPtr<ywx::XChConstant>> m_constants;
};

// A position whose fields hold a value of their type; the date field is empty.
class CContext final : public ywx::CAutoObj, public expression::ICountContext {
public:
    explicit CContext(CProject& project) : m_project(project)
    {
        for (auto& [id, field] : project.m_fields) {
            // Text, Name and Picture (1, 2 and 5) get a string, Money (3) an amount and Number (4)
            // the number 42. Date has base type 6 and falls to the default, so it gets no entry.
            switch (field->GetBaseType()) {
                case 1:
                case 2:
                case 5:
                    // The key is Root() because the lookups below receive an XObj pointer, and an
                    // object with several bases can have a different address for each of them.
                    m_values[field.Root()] = ywx::XVariant::InitString(QStringLiteral("Ann Lee"));
                    break;
                case 3:
                    m_values[field.Root()] = ywx::XVariant::InitAmount(123456);
                    break;
                case 4:
                    m_values[field.Root()] = ywx::XVariant::InitTypedDouble(42, ywx::kVarNumber);
                    break;
                default:
                    break;
            }
        }
    }
    ywx::XLocaleInfo* GetTextConverter() override { return nullptr; }
    bool GetAnyFieldFields(ywx::XPtr<ywx::XIterator>& out) override
    {
        m_project.GetFieldDefs(out);
        return true;
    }
    bool IsFieldHidden(ywx::XObj*) override { return false; }
    bool IsCountExcluded() override { return false; }
    bool IsCalculateExcluded(ywx::XObj*) override { return false; }
    // Having no entry is what makes a field empty, so this agrees with GetFieldValue, which
    // returns false and leaves out alone for the same fields.
    bool IsFieldEmpty(ywx::XObj* field) override { return m_values.count(field) == 0; }
    bool GetFieldValue(ywx::XObj* field, ywx::XVariant& out, int32_t) override
    {
        const auto it = m_values.find(field);
        if (it == m_values.end()) {
            return false;
        }
        out = it->second;
        return true;
    }
    bool GetCheckedFieldValue(ywx::XObj* field, ywx::XVariant& out, int32_t flag) override
    {
        return GetFieldValue(field, out, flag);
    }
    int32_t GetLevel() override { return 2; }
    // Every variable name has the value 3, so evaluation does not stop at a name the fuzzer made
    // up.
    bool GetVariable(const QString&, ywx::XVariant& out) override
    {
        out = ywx::XVariant::InitTypedDouble(3, ywx::kVarNumber);
        return true;
    }

private:
    // Held by reference, so the project must outlive the context.
    CProject& m_project;
    std::map<ywx::XObj*, ywx::XVariant> m_values;
};

// Returns false when the tree has no text form. Only CExprExcept counts as that refusal; any other
// exception passes on to the caller.
bool TextOf(const ywx::CExpression& e, QString& out)
{
    try {
        e.ToText(out, nullptr);
        return true;
    } catch (const expression::CExprExcept&) {
        return false;
    }
}

// Takes one text through parsing, type check, evaluation, matching and a round trip through the
// stored form. A text the parser refuses stops after the check of its error position.
void Work(const QString& text, bool strict, CProject& project, CContext& context)
{
    expression::CParser parser(false, nullptr, false, strict);
    const ywx::XPtr<ywx::CExpression> e = parser.Parse(text, &project);
    // The position counts QString units, not bytes of the input, and may equal the length, which
    // puts the error at the end of the text.
    Check(parser.GetErrorPosition() >= 0 && parser.GetErrorPosition() <= text.size());
    if (!e) {
        return;
    }
    Check(parser.GetErrorText().isEmpty());
    expression::XExprPtr root;
    e->GetRoot(root);
    Check(static_cast<bool>(root));
    int32_t kind = 0;
    const int32_t status = root->CheckTypes(nullptr, kind);
    // Any status in the range will do, kTypesInvalid included: a text may parse although its types
    // do not fit together.
    Check(status >= expression::kTypesValid && status <= expression::kTypesInvalid);

    ywx::XVariant value;
    // The results are not looked at. The calls stand outside any try block, so an exception that
    // gets out of the expression object ends the run.
    e->Evaluate(&context, value);
    e->Matches(&context);

    // Parsed trees stay within what the stored form can hold.
    QString before;
    // The round trip is judged by comparing texts, so a tree without a text form cannot go through
    // it.
    if (!TextOf(*e, before)) {
        return;
    }
    const int32_t size = e->GetBufferSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint8_t* cursor = bytes.data();
    e->WriteToBuffer(cursor);
    // WriteToBuffer is given no end of the buffer, so GetBufferSize must be exact: the cursor has
    // to stop right behind the last byte, neither before nor after it.
    Check(cursor == bytes.data() + bytes.size());
    const uint8_t* in = bytes.data();
    ywx::XPtr<ywx::CExpression> back;
    uint8_t ok = 0;
    ywx::CExpression::ReadFromBuffer(back, in, bytes.data() + bytes.size(), &project, &ok);
    // Reading back must both set the flag and give an expression; one without the other is a
    // failure.
    Check(ok == 1 && back);
    QString after;
    Check(TextOf(*back, after) && after == before);

    // The text form reads again.
    expression::CParser again(false, nullptr, false, strict);
    // The outcome is not checked; this parse only has to finish without an exception.
    again.Parse(before, &project);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    // Both are built on the first input and shared by all later ones. The project comes first
    // because the context's constructor walks its fields and keeps a reference to it.
    static CProject project;
    static CContext context(project);
    // fromUtf8 replaces invalid sequences instead of failing, so any bytes, and an empty input
    // too, give a text to parse.
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Work(text, true, project, context);
    Work(text, false, project, context);
    return 0;
}
