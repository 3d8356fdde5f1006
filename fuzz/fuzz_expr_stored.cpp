// Fuzzes the reader of stored expressions, then works the tree it gives: text form, copy, type
// checks, re-typing and negation; a tree read whole must write and read back to the same text.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/XVariant.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprExceptions.h"
#include "expressions/IExprNode.h"
#include "expressions/IFieldDefHolder.h"
#include "styles/CConstantStyle.h"

namespace {
// The fuzz entry reads one expression from the input against a shared holder, which answers
// lookups of field and constant ids from two maps filled in its constructor. Work then exercises
// the tree, making its changes on clones because the entry still needs the expression afterwards.
// Last, a tree whose ok flag is 1 is written in format 1, read back and compared by text and match
// flags. TextOf and Write turn an expression exception into false, an ordinary refusal, while a
// failed Check aborts the process, which the fuzzer reports as a crash.
constexpr size_t kMaxInput = 1 << 20;
// The seeds refer to fields 1 to 7 and constants 40 and 41.
constexpr int32_t kFirstFieldId = 1;
// Ids follow the position in this list, starting at 1, so the fourth word, 0x0904, belongs to
// field 4, the one kNumberFieldId names. Reordering the words would give the ids in the seeds
// other types.
constexpr uint32_t kFieldTypeWords[] = {0x0101, 0x0702, 0x0A03, 0x0904, 0x0C05, 0x0806, 0x0000};
constexpr int32_t kNumberFieldId = 4;
constexpr int32_t kTextFieldType = 1;
constexpr int32_t kRateId = 40;
constexpr int32_t kCityId = 41;

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

class CField final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CField(int32_t id, uint32_t typeWord) : m_id(id), m_typeWord(typeWord) {}
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // The base type is the low byte of the type word: 0x0904 gives 4, and 0x0101 gives 1, the
    // value of kTextFieldType.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return 1; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("F%1").arg(m_id); }

private:
    int32_t m_id;
    uint32_t m_typeWord;
};

class CConstant final : public ywx::CObj, public ywx::XChConstant {
public:
    CConstant(int32_t id, const ywx::XVariant& value) : m_id(id), m_value(value) {}
    int32_t GetId() override { return m_id; }
    void GetName(QString& out) override { out = QStringLiteral("C%1").arg(m_id); }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_value.Kind()); }
    void GetConstantValue(ywx::XVariant& out) override { out = m_value; }
    bool GetConstantStyle(ywx::CConstantStyle& record) override
    {
        record.mask = 0;
        return false;
    }

private:
    int32_t m_id;
    ywx::XVariant m_value;
};

class CHolder final : public expression::IFieldDefHolder {
public:
    CHolder()
    {
        int32_t id = kFirstFieldId;
        for (const uint32_t word : kFieldTypeWords) {
            m_fields[id] = ywx::XPtr<ywx::XChFieldDef>(new CField(id, word));
            ++id;
        }
        m_constants[kRateId] = ywx::XPtr<ywx::XChConstant>(
            new CConstant(kRateId, ywx::XVariant::InitTypedDouble(0.5, ywx::kVarNumber)));
        m_constants[kCityId] = ywx::XPtr<ywx::XChConstant>(
            new CConstant(kCityId, ywx::XVariant::InitString(QStringLiteral("Berlin"))));
    }
    virtual ~CHolder() = default;

    void GetFieldDef(int32_t id, ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        // An input can name any id, so an unknown one is an ordinary case and sets out to an empty
        // pointer. Using find matters because operator[] would add an entry for each unknown id to
        // a holder that lives on across inputs.
        const auto it = m_fields.find(id);
        out = it == m_fields.end() ? ywx::XPtr<ywx::XChFieldDef>() : it->second;
    }
    void GetConstant(int32_t id, ywx::XPtr<ywx::XChConstant>& out) override
    {
        const auto it = m_constants.find(id);
        out = it == m_constants.end() ? ywx::XPtr<ywx::XChConstant>() : it->second;
    }

private:
    std::map<int32_t, ywx::XPtr<ywx::XChFieldDef>> m_fields;
    std::map<int32_t, ywx::XPtr<ywx::XChConstant>> m_constants;
};

bool TextOf(const ywx::CExpression& e, QString& out)
{
    try {
        e.ToText(out, nullptr);
        return true;
    } catch (const expression::CExprExcept&) {
        return false;
    }
}

// Writes the expression in a format into a buffer of its announced size; false when it has no
// stored form.
bool Write(const ywx::CExpression& e, int32_t format, std::vector<uint8_t>& out)
{
    try {
        const int32_t size = format == 0 ? e.GetStoredSizeFormat0() : e.GetStoredSizeFormat1();
        // This has to come before the cast below, where a negative size would turn into a huge
        // size_t.
        Check(size > 0);
        out.assign(static_cast<size_t>(size), 0);
        uint8_t* cursor = out.data();
        if (format == 0) {
            e.WriteFormat0(cursor);
        } else {
            e.WriteFormat1(cursor);
        }
        // The writer moves the cursor past what it wrote, so an announced size of 12 must leave it
        // exactly 12 bytes on. Any other position means that the size calculation and the writer
        // disagree.
        Check(cursor == out.data() + out.size());
        return true;
    } catch (const expression::CExprExcept&) {
        return false;
    }
}

ywx::XPtr<ywx::CExpression> Read(const std::vector<uint8_t>& bytes, CHolder& holder, uint8_t& ok)
{
    ywx::XPtr<ywx::CExpression> e;
    const uint8_t* cursor = bytes.data();
    const uint8_t* end = cursor + bytes.size();
    ywx::CExpression::ReadFromBuffer(e, cursor, end, &holder, &ok);
    // The reader may stop before the end, but its cursor must stay within the buffer. For empty
    // input both ends are the same position.
    Check(cursor >= bytes.data() && cursor <= end);
    return e;
}

void Work(ywx::CExpression& e, CHolder& holder)
{
    expression::XExprPtr root;
    e.GetRoot(root);
    if (!root) {
        return;
    }
    int32_t kind = 0;
    const int32_t status = root->CheckTypes(nullptr, kind);
    Check(status >= expression::kTypesValid && status <= expression::kTypesInvalid);
    ywx::XPtr<ywx::CExpression> copy = e.Clone();
    Check(static_cast<bool>(copy));
    QString text;
    TextOf(*copy, text);
    ywx::XPtr<ywx::XIterator> references;
    copy->GetReferencedFields(references);
    copy->GetReferencedConstants(references);
    // This shifts the levels in place, so it runs on the copy: the caller still writes e and
    // compares its text.
    copy->ShiftAbsoluteLevels(1);
    expression::XExprPtr copied;
    copy->GetRoot(copied);
    expression::XExprPtr normalized;
    try {
        copied->Normalize(normalized, true);
    } catch (const expression::CExprExcept&) {
    }
    // Field types change under the expression: a number field becomes text, a text field goes.
    ywx::XPtr<ywx::XChFieldDef> number;
    holder.GetFieldDef(kNumberFieldId, number);
    ywx::XPtr<ywx::XChFieldDef> general;
    holder.GetFieldDef(kFirstFieldId, general);
    // A fresh clone of e is taken because the levels of the first copy are already shifted.
    ywx::XPtr<ywx::CExpression> retyped = e.Clone();
    retyped->ChangeFieldType(number.Get(), kTextFieldType);
    retyped->RemoveField(general.Get());
    retyped->CheckTypeChange(nullptr);
    std::vector<uint8_t> bytes;
    // The result is dropped since a re-typed tree may have no stored form, but the size and cursor
    // checks inside Write still apply.
    Write(*retyped, 1, bytes);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    static CHolder holder;
    const std::vector<uint8_t> input(data, data + size);
    uint8_t ok = 0;
    ywx::XPtr<ywx::CExpression> e = Read(input, holder, ok);
    if (!e) {
        // When no expression comes back, the flag must still say that nothing was read whole.
        Check(ok == 0);
        return 0;
    }
    Work(*e, holder);

    std::vector<uint8_t> bytes;
    QString text;
    // Work has already run by now, so a tree with another ok value is exercised too, but is not
    // held to the round trip.
    if (ok != 1 || !Write(*e, 1, bytes) || !TextOf(*e, text)) {
        return 0;
    }
    // A tree read whole reads back whole from its own stored form.
    uint8_t againOk = 0;
    ywx::XPtr<ywx::CExpression> again = Read(bytes, holder, againOk);
    Check(static_cast<bool>(again) && againOk == 1);
    QString againText;
    Check(TextOf(*again, againText) && againText == text);
    Check(again->GetMatchCase() == e->GetMatchCase() && again->GetWholeWord() == e->GetWholeWord());
    // Format 0 is held only to the size and bounds checks: the expression read back is not
    // compared with e.
    if (Write(*e, 0, bytes)) {
        Read(bytes, holder, againOk);
    }
    return 0;
}
