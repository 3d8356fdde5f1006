#pragma once

#include <QString>
#include <cstdint>

#include "core/XVariant.h"
#include "definitions/CDataTNamed.h"
#include "definitions/XChConstant.h"

namespace ywx {

class CConstantStyle;

// Property ids of a constant. They are stored in files and undo records.
enum EConstantProperty : int32_t {
    kPropIdConstantKind = 20,    // 32-bit: the value kind (0 none, 3 text, 7 number, 8 date)
    kPropIdConstantText = 51,    // UTF-16 characters with a count
    kPropIdConstantNumber = 72,  // 8-byte floating number or date
    kPropIdConstantOption = 80,  // one byte kept with the constant
};

// Change flag answered when the constant's kind or value changed.
constexpr uint32_t kChangedConstantValue = 4;
// The first file-format version that stores the option byte.
constexpr int32_t kVersionConstantOption = 0x000900F2;
// Resource id of the built-in date constant's name.
constexpr int kStrTodayConstant = 7042;

// A named value of the project that expressions use by name: a text, a number or a date. The
// constant with id 100 is built in: named "TODAY", always today's date, never changed nor
// written.
class CConstant final : public CDataTNamed, public XChConstant {
public:
    CConstant(CDataUnknown* owner, int32_t id);

    // The creator bound for the constant's type code.
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    bool IsBuiltIn() const { return m_builtIn; }
    // The kind is the tag of the value.
    int32_t GetKind() const { return m_value.Kind(); }
    uint8_t GetOption() const { return m_option; }

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeConstant; }
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    // A constant's name, as a data object sees it, is its value.
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    using CDataUnknown::GetValue;
    using CDataUnknown::SetStyle;

    // XObject
    int64_t GetStorageKey() override;
    bool HasName() override { return !NameText().isEmpty(); }
    void GetDisplayName(QString& out) override { out = NameText(); }

    // CDataHolded
    void WriteProperties(XAction& action) override;

    // XChConstant
    void GetName(QString& out) override { out = NameText(); }
    uint32_t GetTypeWord() override;
    void GetConstantValue(XVariant& out) override;
    bool GetConstantStyle(CConstantStyle& record) override;

private:
    ~CConstant() override;

    QString NameText() const;
    // Today's date from the application's locale service; 0 without one.
    double Today() const;
    void RefreshToday();
    int32_t SetKind(int32_t kind);
    int32_t SetText(const char16_t* text, int32_t count);
    int32_t SetNumber(const double* number);
    int32_t SetOption(const uint8_t* option);

    XVariant m_value;
    uint8_t m_option = 0;
    bool m_builtIn;
};

}  // namespace ywx
