/*
 * Answers the lookups that formula code makes for field definitions and constants, from two maps
 * keyed by id. A test fills the project with AddField and AddConstant and may then give a field a
 * formula. As formulas can hold fields, the project drops them all before its maps are destroyed.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>

#include "core/XChProject.h"
#include "core/XVariant.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "styles/CConstantStyle.h"
#include "styles/CFormula6.h"

// Field definitions, constants and a project as the formula operations see them.
namespace formulatest {

using ywx::XPtr;
using ywx::XVariant;

class CFieldFake final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CFieldFake(int32_t id, uint32_t typeWord) : m_id(id), m_typeWord(typeWord) {}
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // The low byte of the type word: 0x0203 gives 3.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    // The kind follows the formula, so SetFormula changes it at once in both directions.
    int32_t GetKind() override { return m_formula ? ywx::kFieldDefKindFormula : 1; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    bool GetFormula(ywx::CFormula6& out) override
    {
        // Without a formula, out keeps what it held before.
        if (!m_formula) {
            return false;
        }
        out.CopyFrom(*m_formula);
        return true;
    }
    // The formula holds its fields: tests drop formulas again to break cycles.
    void SetFormula(const ywx::CFormula6* formula)
    {
        // Stores a copy, so the caller may change or free its own formula afterwards; null drops
        // the stored one.
        m_formula = formula ? std::make_unique<ywx::CFormula6>(*formula) : nullptr;
    }

private:
    int32_t m_id;
    uint32_t m_typeWord;
    std::unique_ptr<ywx::CFormula6> m_formula;
};

class CConstantFake final : public ywx::CObj, public ywx::XChConstant {
public:
    CConstantFake(int32_t id, const XVariant& value) : m_id(id), m_value(value) {}
    int32_t GetId() override { return m_id; }
    void GetName(QString& out) override { out = QStringLiteral("C%1").arg(m_id); }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_value.Kind()); }
    void GetConstantValue(XVariant& out) override { out = m_value; }
    bool GetConstantStyle(ywx::CConstantStyle& record) override
    {
        // The cleared mask marks no style field as set.
        record.mask = 0;
        return false;
    }

private:
    int32_t m_id;
    XVariant m_value;
};

class CProjectFake final : public ywx::CObj, public ywx::XChProject {
public:
    ~CProjectFake() override
    {
        // Two fields whose formulas hold each other would keep each other alive after the maps let
        // go of them; dropping the formulas first breaks such cycles.
        for (auto& [id, field] : m_fields) {
            field->SetFormula(nullptr);
        }
    }
    CFieldFake* AddField(int32_t id, uint32_t typeWord)
    {
        // An id used twice replaces the earlier field, so a pointer returned for it before may no
        // longer be valid.
        m_fields[id] = XPtr<CFieldFake>(new CFieldFake(id, typeWord));
        return m_fields[id].Get();
    }
    ywx::XChConstant* AddConstant(int32_t id, const XVariant& value)
    {
        m_constants[id] = XPtr<ywx::XChConstant>(new CConstantFake(id, value));
        return m_constants[id].Get();
    }
    void FindFieldDef(int32_t id, XPtr<ywx::XChFieldDef>& out) override
    {
        const auto it = m_fields.find(id);
        // An unknown id gives a null pointer, which is the only sign of failure.
        out = it == m_fields.end() ? XPtr<ywx::XChFieldDef>()
                                   : XPtr<ywx::XChFieldDef>(it->second.Get());
    }
    void FindConstant(int32_t id, XPtr<ywx::XChConstant>& out) override
    {
        const auto it = m_constants.find(id);
        out = it == m_constants.end() ? XPtr<ywx::XChConstant>() : it->second;
    }
    bool FindConstantByName(const QString&, XVariant&, XPtr<ywx::XChConstant>& constant) override
    {
        // Lookup by name finds nothing, whatever was added, and leaves the value untouched.
        constant = nullptr;
        return false;
    }

private:
    std::map<int32_t, XPtr<CFieldFake>> m_fields;
    std::map<int32_t, XPtr<ywx::XChConstant>> m_constants;
};

}  // namespace formulatest
