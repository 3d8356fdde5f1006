#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>

#include "core/XVariant.h"
#include "definitions/CDataTNamed.h"
#include "definitions/XChFieldDef.h"

namespace ywx {

class CDataCached;
class CFormula6;
class CFormulaStyle;
class CMapsTo6;
class CProject;
class CWatchRegistration;
class XFieldDefServices;
class XFieldCtgStyles;

// Property ids of a field definition's plain members. They are stored in files and undo
// records.
enum EFieldDefProperty : int32_t {
    kFieldPropTypeWord = 20,         // 32-bit type-code word
    kFieldPropKind = 34,             // 16-bit kind
    kFieldPropOptionsLow = 50,       // 16-bit, option bits 0-5
    kFieldPropDatePattern = 99,      // text with a count (date fields)
    kFieldPropValueFormat = 106,     // 32-bit: a name format or the id of a format record
    kFieldPropFont = 122,            // id of a font record
    kFieldPropTextFormat = 138,      // id of a text-format record
    kFieldPropShadow = 154,          // id of a shadow record
    kFieldPropDesignated = 224,      // byte: the project's designated field
    kFieldPropOptionsHigh = 370,     // 16-bit, option bits 6-15
    kFieldPropBackground = 394,      // id of a background record
    kFieldPropBoxFormat = 410,       // id of a box-format record
    kFieldPropPictureShadow = 426,   // id of a shadow record
    kFieldPropIncrementFlags = 466,  // 16-bit
    kFieldPropIncrementValue1 = 484,
    kFieldPropIncrementValue2 = 500,
    kFieldPropIncrementValue3 = 516,
};

// Property ids of the formula members that a field definition records when its formula goes.
enum EFormulaProperty : int32_t {
    kFormulaPropSwitch2 = 80,
    kFormulaPropSwitch3 = 176,
    kFormulaPropSwitch1 = 240,
    kFormulaPropOption1 = 256,
    kFormulaPropOption2 = 272,
    kFormulaPropBounds = 313,
    kFormulaPropPair = 324,
    kFormulaPropExpression = 337,
    kFormulaPropArguments = 289,
    kFormulaPropMapFlag = 352,   // byte: the value map's own flag
    kFormulaPropMapEntry = 353,  // bytes: one value-map entry
    kFormulaPropValueMap = 364,  // the value map itself (no stored value)
    // The forms in which files before 0x600F2 keep a formula; read only.
    kFormulaPropOldFunction = 69,     // four 32-bit words: function, scope, 0, field id or -1
    kFormulaPropOldEquals = 213,      // as 69, for "eqs" over a numeric field
    kFormulaPropOldExpression = 161,  // the expression's stored form
    kFormulaPropOldArgument = 201,    // four doubles: argument number and value, the two bounds
};

// Change flags that a field definition reports for itself.
enum EFieldDefChange : uint32_t {
    kFieldChangedOptions = 0x4,
    kFieldChangedName = 0x8,
    kFieldChangedRecalculate = 0x2000,
    kFieldChangedValueFormat = 0x4000,
    kFieldChangedTypeWord = 0x10000,
    kFieldChangedKind = 0x20000,
    kFieldChangedLinkOption = 0x40000,
    kFieldChangedEmail = 0x80000,
    kFieldChangedIncrement = 0x100000,
};

// Change flag reported for the project when its formulas must be evaluated again.
constexpr uint32_t kProjectChangedFormulas = 0x80000;

// Bits of a field definition's type-code word above the data type and the type group.
constexpr uint32_t kTypeWordDataTypeMask = 0xFF;
constexpr uint32_t kTypeWordFormulaBit = 0x10000;
constexpr uint32_t kTypeWordFreshBit = 0x20000;
constexpr uint32_t kTypeWordRestrictionBit = 0x40000;
constexpr uint32_t kTypeWordNewField = 0x20101;  // the word of a new field definition

// Option bits of a field definition.
enum EFieldDefOption : uint16_t {
    kFieldOption0002 = 0x2,
    kFieldOption0004 = 0x4,
    kFieldOptionLink = 0x8,           // values are followed as links
    kFieldOptionExclusive = 0x20,     // at most one field of the project has it
    kFieldOptionPrimaryEmail = 0x40,  // the primary e-mail field (E-mail group only)
    kFieldOptionValueFormat = 0x80,   // a change also counts as a change of the value format
    kFieldOptionsLowMask = 0x3F,
    kFieldOptionsHighMask = 0xFFC0,
    kFieldOptionsClearedForFormula = kFieldOption0002 | kFieldOption0004,
};

// One field of the people data of a project (type code -18): its name, type-code word, kind,
// options, value format, display formats and, for a formula field, its formula.
class CFieldDef final : public XChFieldDef, public CDataTNamed {
public:
    CFieldDef(CDataUnknown* owner, int32_t id);
    ~CFieldDef() override;

    // The creator's making function.
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the making function to type code -18.
    static void BindCreator();

    // XObj
    XChFieldDef* AsFieldDef() override { return this; }

    // XChFieldDef
    int32_t GetId() override { return CDataUnknown::GetId(); }
    uint32_t GetTypeWord() override { return m_flags; }
    int32_t GetBaseType() override { return static_cast<int32_t>(m_flags & kTypeWordDataTypeMask); }
    int32_t GetKind() override { return m_kind; }
    bool HasName() override { return CDataTNamed::HasName(); }
    void GetDisplayName(QString& out) override { CDataTNamed::GetDisplayName(out); }
    bool GetFormula(CFormula6& record) override;
    bool GetEmptyValue(XVariant& out) override;
    bool FormatValue(XVariant& value) override;
    bool FormatValueAsText(XVariant& value) override { return FormatValue(value); }
    bool IsLinkField() override { return (m_options & kFieldOptionLink) != 0; }
    bool GetFieldDefStyle(CFieldDefStyle& record) override;
    bool GetNameStyle(CNameStyle& record) override;
    bool GetMoneyStyle(CMoneyStyle& record) override;
    bool GetAmountStyle(CAmountStyle& record) override;
    bool GetFormulaStyle(CFormulaStyle& record) override;
    bool GetPictureShadow(CShadowStyle& record) override;
    bool GetImageStyle(CQvImageStyle& record) override;
    bool GetDateTimeStyle(CDateTimeStyle& record) override;
    bool GetRestriction(XPtr<XObj>& out) override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeFieldDef; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void DetachChild(CDataUnknown* /*child*/) override {}
    void RemapReferences(XRefMapper& mapper) override;
    // Formula fields follow the fields and constants their formula refers to.
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind) override;
    // Objects are being replaced: each key by its value, a removed one by null. A formula
    // that names one of them is brought up to date.
    void OnReferencesReplaced(const std::map<CDataUnknown*, CDataUnknown*>& replaced);

    // XProped
    int32_t GetPropIds(const int32_t** kinds) override;

    // Writing
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    // Whether changing a value of this field makes formulas evaluate again.
    bool HasDependents() override;
    // References to this field from the project's formulas.
    int32_t GetDependentCount() const { return m_dependentCount; }
    void AddDependents(int32_t delta) { m_dependentCount += delta; }

    int32_t GetTypeGroup() const { return static_cast<int32_t>((m_flags >> 8) & 0xFF); }
    uint16_t GetOptions() const { return m_options; }
    const XVariant& GetValueFormat() const { return m_valueFormat; }
    CDataCached* GetPrimaryFormat() const { return m_primaryFormat.Get(); }
    CDataCached* GetSecondaryFormat() const { return m_secondaryFormat.Get(); }
    CDataCached* GetShadowFormat() const { return m_shadowFormat.Get(); }
    // The formula record; null unless the field is a formula field.
    CFormula6* FormulaRecord() const;

    // The formula's value mapping; null without one.
    CMapsTo6* GetValueMap() const;

    // Sides on which a value-map undo entry acts.
    enum EValueMapUndoSide : int32_t {
        kValueMapOnUndo = 1,
        kValueMapOnRedo = 2,
        kValueMapOnBoth = kValueMapOnUndo | kValueMapOnRedo,
    };

    // The style kinds that fields of a type group carry, and their count.
    static int32_t StyleKindsOfGroup(int32_t group, const int32_t** kinds);
    static bool GroupCarriesKind(int32_t group, int32_t kind);

private:
    CDataUnknown* ProjectObject() const;
    CProject* OwningProject() const;
    XFieldDefServices* Services() const;
    XFieldCtgStyles* CategoryDefaults() const;
    bool IsReplaying() const;
    bool IsSuspended() const;
    void Notify(uint32_t flags);
    void NotifyProject(uint32_t flags);
    void RecalculationNotice();
    bool IsDesignated();
    bool IsStandingField();

    // Property setters, one per id or group of ids.
    void SetCleanedName(const char16_t* text, int32_t count);
    void SetTypeWord(uint32_t word);
    void SetKind(int16_t kind);
    void StoreOptions(uint16_t options);
    void SetOptionsLow(uint16_t value);
    void SetOptionsHigh(uint16_t value);
    void SetDatePattern(const char16_t* text, int32_t count);
    void SetValueFormat(int32_t value);
    void SetFormatReference(int32_t propertyId, int32_t id);
    void SetDesignated(bool on);
    template <class T>
    void SetIncrement(int32_t propertyId, T& member, T value, uint32_t flags);

    // Records an undo entry that, on the given sides, puts back the mapping the formula has now
    // (undo) or the given one (redo).
    void RecordValueMapChange(int32_t sides, const XPtr<CMapsTo6>& newMap);
    void PutValueMap(const XPtr<CMapsTo6>& map);
    static int32_t ValueMapUndoCallback(int32_t operation, CDataUnknown* object, int32_t sides,
                                        int64_t data);
    // The undo entry of a dropped formula: undo puts a copy of the formula back.
    static int32_t FormulaUndoCallback(int32_t operation, CDataUnknown* object, int32_t sides,
                                       int64_t data);
    void PutFormula(XProperty& snapshot);

    void ApplyCategoryDefaults();
    void ReleaseCategoryDefaults();
    void UpdateRestrictionSet(uint32_t oldWord);
    void MakeFormula();
    void DropFormula();
    // Registers for the deletion of fields exactly while attached with a formula.
    void UpdateDeletionWatch();
    void ChangeFormulaReferences(int32_t delta);
    // Counts this formula's references on the fields its arguments (or its expression) name.
    void ChangeArgumentReferences(int32_t delta);
    void ChangeExpressionReferences(int32_t delta);
    // The formula properties; false for another id.
    bool SetFormulaProperty(int32_t propertyId, const void* value, int32_t count);
    template <class T>
    void SetFormulaMember(int32_t propertyId, T& member, T value);
    void SetFormulaBounds(const double* values, int32_t count);
    void SetFormulaPair(int32_t packed);
    void SetFormulaExpression(const uint8_t* bytes, int32_t count);
    void SetFormulaArguments(const uint8_t* bytes, int32_t count);
    void SetValueMapProperty(CMapsTo6* map);
    void SetOlderFormula(int32_t propertyId, const void* value, int32_t count);
    void TakeConvertedFormula(const CFormulaStyle& style, uint32_t dropped);
    void AfterFormulaChange(bool refreshGroups);
    // A field or constant the formula may name changed (or went, when removed).
    void FollowReference(CDataUnknown* object, bool removed);
    void MakeValueMap();
    void ApplyFormulaStyle(const CFormula6& style, uint32_t mask);
    // The formula as a file keeps it, in the current or the older form.
    void WriteFormulaProperties(XAction& action);
    void WriteOlderFormulaProperties(XAction& action);

    bool GetFormatStyle(XProperty& property, int32_t kind, uint32_t requested);
    void SetFormatStyle(XProperty& property, int32_t kind);
    void SetFieldDefStyle(XProperty& property);
    void SetFormulaStyle(XProperty& property);

    uint32_t m_flags = kTypeWordNewField;
    int16_t m_kind = kFieldDefKindPerson;
    uint16_t m_options = 0;
    XVariant m_valueFormat;
    XPtr<CDataCached> m_primaryFormat;
    XPtr<CDataCached> m_secondaryFormat;
    XPtr<CDataCached> m_shadowFormat;
    XPtr<XProperty> m_formula;  // a kind-53 property, present exactly while the kind is 3
    // While attached with a formula: told of the deletion of other fields.
    std::unique_ptr<CWatchRegistration> m_deletionWatch;
    int32_t m_dependentCount = 0;
    uint16_t m_incrementFlags = 0;
    int32_t m_incrementValue1 = 0;
    int32_t m_incrementValue2 = 0;
    int32_t m_incrementValue3 = 0;
};

}  // namespace ywx
