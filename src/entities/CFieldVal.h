#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "core/XVariant.h"
#include "entities/XChFieldVal.h"
#include "undo/CDataHolded.h"

namespace nsField {
class Score;
}

namespace ywx {

// Property ids of a field value, stored in files and undo records.
enum EFieldValProperty : int32_t {
    kFieldValPicture = 26,
    kFieldValText = 35,
    kFieldValMoney = 54,
    kFieldValNumber = 72,  // number or date
    kFieldValClear = 92,   // no value; in change records the empty value
    kFieldValLinkText = 99,
};

// Base types of a field definition's type word (its low byte).
enum EFieldBaseType : int32_t {
    kBaseTypeText = 1,
    kBaseTypePersonName = 2,
    kBaseTypeMoney = 3,
    kBaseTypeNumber = 4,
    kBaseTypePicture = 5,
    kBaseTypeDate = 6,
};

// Type-word bits and whole type words the field value tests.
constexpr uint32_t kTypeWordBaseMask = 0xFF;
constexpr uint32_t kTypeWordRuleDerived = 0x40000;
constexpr uint32_t kTypeWordPercentage = 0x20B03;

// Change flags a field value reports.
enum EFieldValChange : uint32_t {
    kChangedValue = 4,
    kChangedSubChart = 0x40,
    kChangedPosition = 0x2000,
    kChangedLinkText = 0x8000,
    kChangedChartContent = 0x20000,
    kChangedChartRefresh = 0x200000,
    kChangedChartDesignated = 0x4000000,
};

// The tracked user action that brackets an edit of a field value.
constexpr int32_t kFieldValEditAction = 513;

// The value of one field (its definition has the same id) for a person or a position. The
// definition is looked up by id whenever it is used, so a removed definition leaves nothing
// behind.
class CFieldValStyle;
class CPictureUrl;
class XChPosition;

class CFieldVal final : public XChFieldVal, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CFieldVal(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

    // While a person makes its values: each new value starts with the link text that the
    // defaults of all fields give, which is looked up once for them all while none is given.
    class CNewValuesScope {
    public:
        CNewValuesScope();
        ~CNewValuesScope();
        CNewValuesScope(const CNewValuesScope&) = delete;
        CNewValuesScope& operator=(const CNewValuesScope&) = delete;

    private:
        friend class CFieldVal;
        CNewValuesScope* m_outer;
        // Whether the defaults were found to give no link text to new values.
        bool m_noLinkText = false;
    };

    // While a reader that holds the value's field definition gives the value one value: the
    // set takes the type word the reader read from that definition, in place of looking the
    // definition up by id again. The definition must stay as it is while the scope lives.
    class CKnownTypeScope {
    public:
        CKnownTypeScope(const CFieldVal* value, uint32_t typeWord);
        ~CKnownTypeScope();
        CKnownTypeScope(const CKnownTypeScope&) = delete;
        CKnownTypeScope& operator=(const CKnownTypeScope&) = delete;

    private:
        const CFieldVal* m_savedValue;
        int32_t m_savedTypeWord;
    };

    // XChFieldVal
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override;
    int32_t GetFieldType() override;
    int32_t GetBaseType() override;
    int32_t GetValueKind() override;
    int32_t GetPersonId(XPtr<XChPerson>& out) override;
    int32_t GetOfficeId(XPtr<XChOffice>& out) override;
    bool SetValueAtPosition(const XVariant& value, bool resetLayout) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeFieldVal; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    int32_t GetPropIds(const int32_t** kinds) override;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    bool HasName() override;
    void GetDisplayName(QString& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    using CDataUnknown::SetStyle;

    // Driven by the definition around a change of its type word.
    void BeginFieldTypeChange(XChFieldDef* fieldDef, uint32_t newTypeWord);
    void EndFieldTypeChange(XChFieldDef* fieldDef, uint32_t oldTypeWord);
    // Driven by the definition around a change of its link bit.
    void BeginLinkChange(XChFieldDef* fieldDef);
    void EndLinkChange(XChFieldDef* fieldDef);
    // Replaces the value by the new value of the first listed pair whose old value equals it.
    void ReplaceValues(XChFieldDef* fieldDef, const nsField::Score& mapping);

    const XVariant& Value() const { return m_value; }
    const QString& LinkText() const { return m_hasLinkText ? KeptLinkText() : NoLinkText(); }

    // Turns a typed-in text into a value of the base type; out is cleared when it fails.
    void ParseValueText(int32_t baseType, uint32_t typeWord, const XVariant& text, XVariant& out);

private:
    ~CFieldVal() override;

    XPtr<XChFieldDef> FieldDef();
    // The definition, uncounted where the project answers so (values are read on several
    // threads at once as a layout measures, and every box shares the definitions), else held
    // in `holder`.
    XChFieldDef* LentFieldDef(XPtr<XChFieldDef>& holder);
    bool IsLinkFieldValue();
    int32_t SetText(const char16_t* text, int32_t length);
    int32_t SetLinkText(const char16_t* text, int32_t length);
    int32_t SetPicture(int32_t pictureId);
    int32_t Clear();
    void RecordValueRemoved();
    void RecordValueAdded();
    void PropagateChange(uint32_t flags);
    void ReportRecordPositions(XIterator* records, bool marked, bool refresh);
    void SetNameInAction(const XVariant& value);
    void SetPictureFromText(const QString& text);
    // The project's picture for a text that names one; empty for any other text.
    XPtr<CPictureUrl> PictureOfText(const QString& text);
    // Takes the picture a text names as the value, without recording.
    void TakePictureOfText(const QString& text);
    void WriteValue(XAction& action, const XVariant& value);
    // The first position of the first record that shows the owning person; null for none.
    XChPosition* GetFirstPositionOfPerson(XPtr<XObj>& hold);
    // Fills the record from the definition's value rules for the first position of the person;
    // false when no rule gives a source kind and a source value.
    bool EvaluateValueRules(CFieldValStyle& result, XPtr<XObj>& position);
    // The shown value that the rules give; false when they give none.
    bool GetRuleDerivedValue(XVariant& out);
    // The value of another field, for the same person, as the rules refer to it.
    XPtr<CFieldVal> FindReferencedValue(int32_t fieldId, XChPosition* position);
    void GetEmptyDisplayValue(XVariant& out);

    static const QString& NoLinkText();
    // The link text of a value that has one; kept apart, as few values have one.
    const QString& KeptLinkText() const;
    // Gives the value its link text; an empty text is never kept.
    void KeepLinkText(const QString& text);

    // Only link fields have a link text: whether this value has one. Declared first, so that it
    // takes room the base leaves unused.
    bool m_hasLinkText = false;
    XVariant m_value;
};

}  // namespace ywx
