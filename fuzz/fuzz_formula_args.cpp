// Fuzzes the readers of packed formula arguments and of stored value-map entries. The first byte
// chooses the reader, the rest is its input. What a reader takes must pack again into a form that
// reads back to the same bytes; checking and repairing what was read must settle in one repair.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/XChProject.h"
#include "core/XVariant.h"
#include "definitions/CMapsTo6.h"
#include "definitions/FormulaChecks.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "styles/CConstantStyle.h"
#include "styles/CFormula6.h"

namespace {
// The first input byte selects one of two independent checks, and the remaining bytes go to its
// reader. Both follow the same path: unpack, pack, unpack again and compare the two packings, then
// use the value that was read first. Formula arguments are resolved against a small project with
// fixed fields and one constant, built anew for each input, while map entries are read without a
// project. A reader may refuse its input, but a broken promise after a successful read aborts the
// process.
constexpr size_t kMaxInput = 1 << 20;
// The values are the remainders that the fuzz entry gets from the first byte, so they must stay 0
// and 1 while it divides by 2.
enum EReader : uint8_t { kReadFormulaArgs = 0, kReadValueMapEntry = 1 };
// The seeds refer to fields 1 to 4 and constant 101.
constexpr uint32_t kFieldTypeWords[] = {0x0101, 0x0904, 0x0806, 0x0A03};
constexpr int32_t kFirstFieldId = 1;
constexpr int32_t kConstantId = 101;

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
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return 1; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

private:
    int32_t m_id;
    uint32_t m_typeWord;
};

class CConstant final : public ywx::CObj, public ywx::XChConstant {
public:
    explicit CConstant(int32_t id) : m_id(id) {}
    int32_t GetId() override { return m_id; }
    void GetName(QString& out) override { out = QStringLiteral("Rate"); }
    uint32_t GetTypeWord() override { return ywx::kVarNumber; }
    void GetConstantValue(ywx::XVariant& out) override
    {
        out = ywx::XVariant::InitTypedDouble(0.5, ywx::kVarNumber);
    }
    bool GetConstantStyle(ywx::CConstantStyle& record) override
    {
        record.mask = 0;
        return false;
    }

private:
    int32_t m_id;
};

class CProject final : public ywx::CObj, public ywx::XChProject {
public:
    CProject()
    {
        int32_t id = kFirstFieldId;
        for (const uint32_t word : kFieldTypeWords) {
            m_fields[id] = ywx::XPtr<ywx::XChFieldDef>(new CField(id, word));
            ++id;
        }
        m_constant = ywx::XPtr<ywx::XChConstant>(new CConstant(kConstantId));
    }
    void FindFieldDef(int32_t id, ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        const auto it = m_fields.find(id);
        out = it == m_fields.end() ? ywx::XPtr<ywx::XChFieldDef>() : it->second;
    }
    void FindConstant(int32_t id, ywx::XPtr<ywx::XChConstant>& out) override
    {
        // Only id 101 is known; another id gives an empty pointer, so formulas with an unresolved
        // constant are covered as well.
        out = id == kConstantId ? m_constant : ywx::XPtr<ywx::XChConstant>();
    }
    bool FindConstantByName(const QString&, ywx::XVariant&,
                            ywx::XPtr<ywx::XChConstant>& constant) override
    {
        // Lookup by name fails for each name, and the caller's pointer is cleared so that it
        // cannot keep an earlier constant.
        constant = nullptr;
        return false;
    }

private:
    std::map<int32_t, ywx::XPtr<ywx::XChFieldDef>> m_fields;
    ywx::XPtr<ywx::XChConstant> m_constant;
};

void FuzzFormulaArgs(const uint8_t* data, int32_t size)
{
    // Declared before the formulas, the project pointer is released after they are destroyed.
    ywx::XPtr<CProject> project(new CProject);
    ywx::CFormula6 formula(0);
    const int32_t left = ywx::UnpackFormulaArguments(formula, data, size, project.Get());
    if (left == ywx::kFormulaArgsDamaged) {
        // Damaged input must leave the formula as empty as it was constructed, with no half-read
        // entries.
        Check(formula.mask == 0 && formula.entries.empty());
        return;
    }
    // Otherwise the result counts the bytes left over. With 10 bytes of input and 3 left, the read
    // is accepted, yet the packed form below must leave 0.
    Check(left >= 0 && left <= size);
    const QByteArray packed = ywx::PackFormulaArguments(formula);
    ywx::CFormula6 again(0);
    Check(ywx::UnpackFormulaArguments(again, reinterpret_cast<const uint8_t*>(packed.data()),
                                      static_cast<int32_t>(packed.size()), project.Get()) == 0);
    // The comparison is with the first packing, not with the input, which may carry leftover
    // bytes.
    Check(ywx::PackFormulaArguments(again) == packed);

    ywx::FormulaResultType(formula, 0x0904);
    ywx::IsFormulaStorable(formula, 0x500F2);
    // The call with true may change the formula, so it comes after the round trip. The call with
    // false must then find nothing more to object to, and no circular reference may remain.
    ywx::ValidateFormula(formula, true);
    Check(ywx::ValidateFormula(formula, false));
    Check(ywx::HasNoCircularReference(&formula, nullptr));
}

void FuzzValueMapEntry(const uint8_t* data, int32_t size)
{
    ywx::CValueMapEntry entry;
    if (!ywx::CMapsTo6::UnpackEntry(data, size, nullptr, entry)) {
        return;
    }
    const QByteArray packed = ywx::CMapsTo6::PackEntry(entry);
    ywx::CValueMapEntry again;
    Check(ywx::CMapsTo6::UnpackEntry(reinterpret_cast<const uint8_t*>(packed.data()),
                                     static_cast<int32_t>(packed.size()), nullptr, again));
    Check(ywx::CMapsTo6::PackEntry(again) == packed);

    ywx::XPtr<ywx::CMapsTo6> map(new ywx::CMapsTo6(nullptr));
    // The key and result types are chosen to suit the values read: a number gets 0x0904, anything
    // else 0x0101. The map may still refuse a step, and the lookup below is demanded only when all
    // three succeed.
    if (map->SetKeyType(entry.source.Kind() == ywx::kVarNumber ? 0x0904 : 0x0101) &&
        map->SetResultType(entry.result.Kind() == ywx::kVarNumber ? 0x0904 : 0x0101) &&
        map->AddMapping(entry.source, entry.result, entry.isDefault)) {
        ywx::XVariant out;
        Check(map->Lookup(entry.source, out, false));
        // Both types change while the map holds a mapping, so that the existing entry has to be
        // dealt with; either answer is accepted.
        map->SetKeyType(0x0806);
        map->SetResultType(0x0A03);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is read below, so empty input is turned away. The upper limit also keeps the
    // cast of the remaining size within int32_t.
    if (size < 1 || size > kMaxInput) {
        return 0;
    }
    const auto rest = static_cast<int32_t>(size - 1);
    // An odd byte such as 7 selects the value-map reader, an even one the formula reader. A single
    // byte of input is valid and leaves the reader a size of 0.
    switch (data[0] % 2) {
        case kReadFormulaArgs:
            FuzzFormulaArgs(data + 1, rest);
            break;
        case kReadValueMapEntry:
            FuzzValueMapEntry(data + 1, rest);
            break;
        default:
            break;
    }
    return 0;
}
