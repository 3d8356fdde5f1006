#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/CDataCached.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "undo/CDataHolded.h"

namespace ywx {

class CPosition;
class XChBoxDesign;
class XChDesignList;

// While it lives, the field formats that attach under the box read the box's level design
// once: a new box makes a format for every field definition, each would work the box's level
// out again, and nothing in between changes that level or the chart's designs.
class CFieldFmtLevelScope {
public:
    explicit CFieldFmtLevelScope(CPosition* position);
    ~CFieldFmtLevelScope();
    CFieldFmtLevelScope(const CFieldFmtLevelScope&) = delete;
    CFieldFmtLevelScope& operator=(const CFieldFmtLevelScope&) = delete;

private:
    friend class CFieldFmt;

    CPosition* m_position;
    CFieldFmtLevelScope* m_outer;
    bool m_known = false;
    XPtr<XChBoxDesign> m_design;  // null for none
};

// Property ids of a field format. They are stored in files and undo records and never change.
enum EFieldFmtProperty : int32_t {
    kFieldFmtPropFont = 26,
    kFieldFmtPropTextFmt = 42,
    kFieldFmtPropTextShadow = 58,
    kFieldFmtPropPicture = 74,
    kFieldFmtPropDisplayFlags = 80,
    kFieldFmtPropBackground = 106,
    kFieldFmtPropBoxFmt = 122,
    kFieldFmtPropPictureShadow = 138,
    kFieldFmtPropCaches = 140,
};

// Change flags a field format reports.
enum EFieldFmtChange : uint32_t {
    kFieldFmtChangedBox = 0x2000,
    kFieldFmtChangedChartRefresh = 0x200000,
};

// How one field of a box is shown (type -37, id the field definition's): the text look (font,
// text format, text shadow) of a text field or the picture look (picture format, background, box
// format, shadow) of a picture field, and the display flags. The look under the chart's
// restriction set is computed into two caches on first use and kept until a record changes.
class CFieldFmt final : public XChField, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // The four record slots; text fields leave the first empty.
    enum ESlot { kSlot1, kSlot2, kSlot3, kSlot4, kSlotCount };

    CFieldFmt(CDataUnknown* owner, int32_t id);
    // A format of the field definition, which its maker already holds: the same format as the
    // one above makes, without looking the definition up again.
    CFieldFmt(CDataUnknown* owner, int32_t id, XChFieldDef& fieldDef);

    // XChField
    void ResetCachedLayouts() override;
    bool GetFieldDef(XPtr<XChFieldDef>& out) override;
    uint32_t GetTypeWord() override;
    int32_t GetBaseType() override;
    int32_t GetValueKind() override;
    using CDataHolded::GetValue;
    bool GetValue(XPtr<XObj>& out) override;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetPictureShadowStyle(CShadowStyle& style, uint8_t flag) override;
    bool GetPictureStyle(CQvImageStyle& style, uint8_t flag) override;
    bool GetTextShadowStyle(CShadowStyle& style, uint8_t flag) override;
    bool GetTextStyle(CTextStyle& style, uint8_t flag) override;
    bool GetPosition(XPtr<XChPosition>& out) override;

    // Object
    bool HasName() override;
    void GetDisplayName(QString& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeFieldFmt; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t GetPropIds(const int32_t** kinds) override;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void RemapReferences(XRefMapper& mapper) override;
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;

    bool IsPictureField();
    // The definition, lent: the format holds it counted while it keeps it.
    XChFieldDef* FieldDef();
    CDataCached* Record(ESlot slot) const { return m_records[slot].Get(); }
    uint8_t DisplayFlags() const { return m_displayFlags; }
    // Whether the caches are on, and the field mask each holds (0: stale or not yet made).
    bool HasCaches() const { return m_cachesOn; }
    // Whether any format keeps caches aside; while none does, making the caches of formats
    // stale changes nothing.
    static bool AnyKeepsCaches();
    uint32_t StyleCacheMask() const;
    uint32_t ShadowCacheMask() const;

private:
    ~CFieldFmt() override;

    CPosition* Position() const;
    // The level design's list for this field at the box's level; null when there is none.
    XPtr<XChDesignList> LevelDesignList();
    // The chart's design of the box's level; null when there is none.
    static XPtr<XChBoxDesign> LevelDesignOf(CPosition* position);
    // Record i (0 to 2) of the level design's item of the kind; null when there is none.
    static XPtr<CDataCached> ItemRecord(XChDesignList* list, int32_t kind, int index);
    // The record the slot takes from the level design, as at attach.
    XPtr<CDataCached> LevelRecord(ESlot slot, bool picture);
    void TakeLevelRecords(bool picture);

    int32_t SetRecord(int32_t propertyId, int32_t recordId);
    // The slot's part of SetRecord once the record is found: the property must store the slot.
    void PutRecord(int32_t propertyId, ESlot slot, CDataCached* record);
    // SetInternedProperty for the record of a slot: the record kept for the style over the
    // held one is set without a second search for it and without the property dispatch.
    void SetSlotInterned(XProperty& property, ESlot slot, int32_t propertyId, int32_t typeCode,
                         uint32_t fields);
    int32_t SetDisplayFlags(uint8_t flags);
    int32_t ToggleCaches();
    void MakeStale(ESlot slot);

    // Whether a read with the flag goes through the restriction set; clamping receives the set.
    bool UsesRestrictions(uint8_t flag, XPtr<XObj>& clamping);
    bool GetLookStyle(XProperty& property, uint32_t asked, uint8_t flag, bool shadow);
    bool GetFieldValueStyle(XProperty& property, uint32_t asked);
    void FillFromRecords(XProperty& property, bool shadow, uint32_t fields);
    void EmptyRecords(std::initializer_list<ESlot> emptied, std::initializer_list<int32_t> ids);
    void TakeRecords(XChDesignList* list, bool picture);

    // The look under the restriction set; each made on first use while the caches are on, a
    // null one reads as stale. Only boxes under restrictions ever need them, so they are kept
    // aside (by format, made on first use) instead of taking room in every box's formats.
    struct SCaches {
        XPtr<XProperty> style;
        XPtr<XProperty> shadow;
    };
    struct SCacheTable;
    static SCacheTable& CacheTable();
    // The caches of this format; null when none are made.
    SCaches* Caches() const;
    SCaches& MakeCaches();
    void DropCaches();

    // First, and two bytes together, so that they take the room the base class leaves at its
    // end: a chart has a format for every field of every box.
    uint8_t m_displayFlags = 0;
    bool m_cachesOn : 1 = false;
    // Whether caches are kept aside for this format.
    bool m_hasCaches : 1 = false;
    std::array<XPtr<CDataCached>, kSlotCount> m_records;
    XPtr<XChFieldDef> m_fieldDef;
};

}  // namespace ywx
