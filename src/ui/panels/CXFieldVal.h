#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"

namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class XChFieldDef;
class XChFieldVal;
class XIFHolder;

// One field value of a person or position, ready to be shown and edited.
class CXFieldVal {
public:
    enum EFlags : uint32_t {
        kFlagLinkTextSet = 0x1,
        kFlagValueSet = 0x2,
        kFlagFormatDisplay = 0x4,
    };

    // A new value of the field: today for a date field, else the field's empty value.
    explicit CXFieldVal(XChFieldDef* fieldDef);
    // The value a field value object holds, with its link text.
    explicit CXFieldVal(XChFieldVal* value);
    virtual ~CXFieldVal() = default;

    XChFieldDef* GetFieldDef() const { return m_fieldDef.Get(); }
    const XVariant& GetValue() const { return m_value; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsMarked() const { return m_marked; }
    void SetMarked(bool marked) { m_marked = marked; }
    const QString& GetLinkText() const { return m_linkText; }

    void SetText(const QString& text);
    void SetMoney(uint32_t low, uint32_t high);
    void SetAmount(double amount);
    void SetDate(double date);
    void SetInt(int32_t value);
    void SetObject(XObj* object);
    // Null or empty gives an empty link text.
    void SetLinkText(const QString& text);

    // The picture the value holds; null when it holds none.
    XPtr<ywxpu::IPUPicture> GetPicture() const;
    // Moves the picture out; false when the value holds none.
    bool GetPicture(XPtr<ywxpu::IPUPicture>& out);
    // The value as the field definition shows it.
    const QString& GetDisplayText();
    // The same into out; empty when the definition cannot format it.
    void FormatValue(QString& out) const;

    bool IsLinkField() const;
    bool HasLinkText() const;
    // No check is set on values, so every value passes.
    bool Validate() const { return true; }

private:
    void ValueSet();

    XPtr<XChFieldDef> m_fieldDef;
    XVariant m_value;
    QString m_linkText;
    uint32_t m_flags = kFlagFormatDisplay;
    bool m_marked = false;
    QString m_displayText;
};

// The field values of one person or position, in the order the item lists them.
class CXFieldValVector : public CObj {
public:
    CXFieldValVector() = default;
    // The item's present field values: a person's own, or those a position's box shows.
    explicit CXFieldValVector(XObj* item);

    int Count() const { return static_cast<int>(m_values.size()); }
    CXFieldVal* At(int index) const
    {
        return index >= 0 && index < Count() ? m_values[static_cast<size_t>(index)].get() : nullptr;
    }
    void Append(std::unique_ptr<CXFieldVal> value) { m_values.push_back(std::move(value)); }
    void MarkAll();

private:
    std::vector<std::unique_ptr<CXFieldVal>> m_values;
};

// Reads a text typed into a cell as a value of the field into target; false, leaving target as
// it was, when the text is no such value or the field is not edited as text.
bool ParseFieldText(XIFHolder* services, XChFieldDef* fieldDef, CXFieldVal& target,
                    const QString& text);

}  // namespace ywx
