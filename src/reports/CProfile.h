#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>

#include "core/CDataCached.h"
#include "core/ObjectContainers.h"
#include "definitions/CDataTNamed.h"
#include "reports/XChProfile.h"

namespace ywx {

class CProfileItem;

// Property ids of a profile. They are stored in files and undo records and never change.
enum EProfileProperty : int32_t {
    kProfilePropBackground = 26,       // id of a background record
    kProfilePropTemplate = 35,         // the HTML template, characters with a count
    kProfilePropOptionsLow = 48,       // byte: option bits 0 and 1
    kProfilePropBoxFormat = 74,        // id of a box-format record
    kProfilePropBoxShadow = 90,        // id of a shadow record
    kProfilePropOptionsHigh = 96,      // byte: option bits 2 to 7
    kProfilePropKind = 112,            // byte: EProfileKind
    kProfilePropFirstSub = 138,        // id of a profile: toggles it in the first sub-profile list
    kProfilePropSecondSub = 154,       // the same for the second list
    kProfilePropFont = 170,            // id of a font record
    kProfilePropTextFormat = 186,      // id of a text-format record
    kProfilePropTextShadow = 202,      // id of a shadow record
    kProfilePropCellValue = 214,       // eight bytes: a sub-profile id, then its cell value
    kProfilePropSubProfileMove = 229,  // three 32-bit words: a recorded sub-profile move
};

// What a profile shows.
enum EProfileKind : uint8_t {
    kProfileKindEmpty = 0,
    kProfileKindHtml = 1,       // an HTML template
    kProfileKindItems = 2,      // an ordered list of profile items
    kProfileKindComposite = 3,  // two ordered lists of other profiles
};

// Change flag a profile and its items report.
constexpr uint32_t kProfileChanged = 4;

// One layout of the Profile panel (type -12): empty, an HTML template, a list of items (one per
// shown field) or a composite of other profiles; with a box look, a text look, seven option bits,
// two rule sets (ids 0 for the labels, 1 for the values) and at most one design rule.
class CProfile final : public XChProfile, public CDataTNamed {
public:
    static bool Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creators of profiles and profile items; once, at start-up.
    static void BindCreators();

    CProfile(CDataUnknown* owner, int32_t id);

    // XChProfile
    int32_t GetItemCount() override;
    bool CreateItem(XPtr<XObj>* out, int32_t fieldDefId, XObj* before) override;
    bool GetProfileStyle(CProfileStyle& style) override;
    void GetItems(XPtr<XIterator>& out) override;
    bool InsertItem(XPtr<XChProfileItem>* out, int32_t id, XChProfileItem* before) override;
    bool GetSubProfiles(bool second, XPtr<XIterator>& out, XChPosition* target) override;
    bool AddSubProfile(bool second, XChProfile* profile) override;
    void MoveSubProfile(XChProfile* before, XChProfile* moved) override;
    bool CreateDesignRule(XPtr<CDataUnknown>& holder, XPtr<XChBoxDesign>& out, bool newId) override;
    bool GetLabelRules(XPtr<XChClamping>& out) override;
    bool GetValueRules(XPtr<XChClamping>& out) override;
    bool GetShadowStyle(CShadowStyle& style, XChPosition* target) override;
    bool GetBoxStyle(CBoxStyle& style, XChPosition* target) override;
    bool GetSpecialItem(XPtr<XChClampingItem>& out) override;

    // XObject
    int64_t GetStorageKey() override;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypeProfile; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;

    // XProped
    int32_t GetPropIds(const int32_t** kinds) override;

    // CDataHolded
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    uint8_t Kind() const { return m_kind; }
    uint8_t Options() const { return m_options; }
    const QString& TemplateText() const { return m_template; }
    const CIdList<CProfileItem>& Items() const { return m_items; }
    const CIdList<CProfile>& SubProfiles(bool second) const
    {
        return second ? m_secondSubs : m_firstSubs;
    }
    // The cell value of a sub-profile of the first list; 0 for one without a cell.
    int32_t CellValue(int32_t subProfileId) const;
    CDataUnknown* LabelRules() const { return m_labelRules.Get(); }
    CDataUnknown* ValueRules() const { return m_valueRules.Get(); }
    CDataUnknown* DesignRule() const { return m_designRule.Get(); }
    CDataCached* Record(int32_t propertyId) const;

    // Items tell their profile which field definitions their references hold, so that a
    // deleted field definition reaches only the items that refer to it.
    void AddFieldReference(CProfileItem* item, int32_t fieldId);
    void DropFieldReference(CProfileItem* item, int32_t fieldId);

private:
    ~CProfile() override;

    bool IsReplaying() const;
    // While a file is read nothing a writer does not write is taken from it.
    bool IsReading() const;
    void Changed();
    void SetKind(uint8_t kind);
    void SetTemplate(const char16_t* text, int32_t count);
    void SetOptionsLow(uint8_t value);
    void SetOptionsHigh(uint8_t value);
    void SetCellValue(int32_t subProfileId, int32_t value);
    void ToggleSubProfile(int32_t propertyId, int32_t profileId);
    // Takes the profile out of both sub-profile lists, each change recorded.
    void RemoveSubProfile(CProfile* profile);
    void ReplaySubProfileMove(const int32_t* words, int32_t count);
    void MoveChild(int32_t code, const void* value, int32_t typeCode);
    void MoveItem(int32_t code, CDataUnknown* item, CDataUnknown* reference);
    void MoveSub(int32_t code, CDataUnknown* moved, CDataUnknown* reference);
    void TellCharts(bool before);
    // A hidden sub-profile leaves the sets of the rules that hide it.
    void DropFromRuleSets(CProfile* profile);
    // The profile of the id in the project; null for none or no profile of this class.
    CProfile* FindProfileById(int32_t id) const;
    void TakeDefaults();
    void ApplyRulesFor(XProperty& property, XChPosition* target);
    bool GetOwnRecordStyle(XProperty& property, uint32_t asked);
    bool GetProfileStyleFields(XProperty& property, uint32_t asked);
    void SetProfileStyleFields(XProperty& property);
    void IndexItemReferences(CProfileItem* item, bool add);

    uint8_t m_kind = kProfileKindEmpty;
    uint8_t m_options = 0;
    QString m_template;
    CIdList<CProfileItem> m_items;
    CIdList<CProfile> m_firstSubs;
    CIdList<CProfile> m_secondSubs;
    std::unordered_map<int32_t, int32_t> m_cells;
    XPtr<CDataCached> m_background;
    XPtr<CDataCached> m_boxFormat;
    XPtr<CDataCached> m_boxShadow;
    XPtr<CDataCached> m_font;
    XPtr<CDataCached> m_textFormat;
    XPtr<CDataCached> m_textShadow;
    XPtr<CDataUnknown> m_designRule;
    XPtr<CDataUnknown> m_labelRules;
    XPtr<CDataUnknown> m_valueRules;
    // The items whose references hold a field definition, by the field's id.
    std::unordered_multimap<int32_t, CProfileItem*> m_fieldReferences;
};

}  // namespace ywx
