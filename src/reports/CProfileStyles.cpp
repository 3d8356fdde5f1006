// The profile as style properties, and what of it a file keeps.

#include <cstring>
#include <vector>

#include "core/XVariant.h"
#include "definitions/HeldRecords.h"
#include "reports/CProfile.h"
#include "reports/CProfileItem.h"
#include "styles/CBoxStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// GetPropIds hands callers a pointer straight into this array, so it must keep static lifetime.
// Its length is the count returned there.
constexpr int32_t kProfileKinds[] = {kPropProfileStyle, kPropBoxStyle, kPropTextStyle,
                                     kPropBoxShadow};

constexpr uint32_t kBackgroundFields = CBoxStyle::kMaskBackground;
// Bits 0 and 2 to 5. GetOwnRecordStyle and SetStyle both split a property by these masks, so a
// field moved to another record moves for reading and writing together.
constexpr uint32_t kBoxFormatFields = 0x3D;
constexpr uint32_t kShadowFields = CShadowStyle::kAllFieldsMask;
// Bits 0 and 6 belong to the font. The text format mask below has bits 1 to 5 and 7 to 9, so the
// two share no bit and together cover 0x3FF. An overlap would let one text field be written into
// both records.
constexpr uint32_t kFontFields = 0x41;
constexpr uint32_t kTextFormatFields = 0x3BE;

// The options byte travels as two properties, the low two bits and the upper six. The two masks
// are complements, so setting one half never carries bits of the other.
constexpr uint8_t kLowOptionBits = 0x03;
constexpr uint8_t kHighOptionBits = 0xFC;
constexpr uint8_t kFirstOptionBit = 0x01;

// Versions are compared as plain integers. 0x000600F2 itself already gets the box format, but
// stays below the next threshold and so gets no shadow, upper options or sub-profiles.
constexpr int32_t kVersionBoxFormat = 0x000600F2;
constexpr int32_t kVersionFullProfile = 0x000700F2;

// The option fields of the profile style in the order a style applies them.
constexpr uint32_t kOptionFieldOrder[] = {
    CProfileStyle::kMaskOption1,  CProfileStyle::kMaskOption2,  CProfileStyle::kMaskOption8,
    CProfileStyle::kMaskOption10, CProfileStyle::kMaskOption20, CProfileStyle::kMaskOption4,
    CProfileStyle::kMaskOption40,
};

// Passed by address with an extra of 0, both when a style is applied and when the profile is
// written. The receiver is told no size, so this layout must stay the same on both paths.
struct SCellValue {
    int32_t id;
    int32_t value;
};

// The fields held as records whose values write into the property.
void FillRecords(XProperty& property, uint32_t asked,
                 std::initializer_list<std::pair<CDataCached*, uint32_t>> records)
{
    // A slot without a record is skipped, as is a record none of whose fields were asked for. The
    // mask handed on is the intersection: asked 0x03 reaches the font as 0x01 and the text format
    // as 0x02.
    for (const auto& [record, fields] : records) {
        if (record && (asked & fields)) {
            FillFromRecord(XPtr<CDataCached>(record), property, asked & fields);
        }
    }
}

}  // namespace

// Passing null for the array is allowed and yields the count alone, which is 4.
int32_t CProfile::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kProfileKinds;
    }
    return static_cast<int32_t>(std::size(kProfileKinds));
}

// Expects GetStyle to have cleared both masks first, because it only adds what the records supply.
// True means the kind of property is known here, even if no record was set and nothing was filled.
bool CProfile::GetOwnRecordStyle(XProperty& property, uint32_t asked)
{
    switch (property.GetPropId()) {
        case kPropBoxStyle:
            FillRecords(
                property, asked,
                {{m_background.Get(), kBackgroundFields}, {m_boxFormat.Get(), kBoxFormatFields}});
            return true;
        case kPropBoxShadow:
            FillRecords(property, asked, {{m_boxShadow.Get(), kShadowFields}});
            return true;
        case kPropTextStyle:
            FillRecords(property, asked,
                        {{m_font.Get(), kFontFields}, {m_textFormat.Get(), kTextFormatFields}});
            // Must follow both fills, so that a word wrap bit they leave in the field mask does
            // not survive.
            property.ClearFieldMask(CTextStyle::kMaskWordWrap);
            return true;
        case kPropTextShadow:
            FillRecords(property, asked, {{m_textShadow.Get(), kShadowFields}});
            return true;
        default:
            return false;
    }
}

// Copies the asked fields out of the members and collects in given those that really got a value.
// A property without a profile style record is refused with false.
bool CProfile::GetProfileStyleFields(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CProfileStyle>(property);
    if (!style) {
        return false;
    }
    uint32_t given = 0;
    for (uint32_t field : kOptionFieldOrder) {
        if ((asked & field) == 0) {
            continue;
        }
        // The mask bit of a field and its bit in the options byte are different numberings, so
        // each is translated before it is tested. Only that one bit of the style changes; options
        // not asked for keep what the style had.
        const uint32_t option = CProfileStyle::OptionOfMaskBit(field);
        style->profileOptions = (m_options & option) ? (style->profileOptions | option)
                                                     : (style->profileOptions & ~option);
        given |= field;
    }
    if (asked & CProfileStyle::kMaskProfileKind) {
        style->profileKind = m_kind;
        given |= CProfileStyle::kMaskProfileKind;
    }
    if (asked & CProfileStyle::kMaskLayoutData) {
        // An HTML profile with an empty template gives no layout data: the field stays out of the
        // mask, so the caller can tell it from a value.
        if (m_kind == kProfileKindHtml && !m_template.isEmpty()) {
            style->layoutData = XVariant::InitString(m_template);
            given |= CProfileStyle::kMaskLayoutData;
        } else if (m_kind == kProfileKindComposite) {
            // One 32-bit value for each first sub-profile, in list order and without ids, so three
            // sub-profiles give 12 bytes. SetProfileStyleFields matches the values back by
            // position alone.
            std::vector<int32_t> cells;
            cells.reserve(m_firstSubs.Size());
            for (CProfile* profile : m_firstSubs.Items()) {
                cells.push_back(CellValue(profile->GetId()));
            }
            style->layoutData = XVariant::InitBytes(
                static_cast<int32_t>(cells.size() * sizeof(int32_t)), cells.data());
            given |= CProfileStyle::kMaskLayoutData;
        }
    }
    // The mask names the fields filled in this call, while the field mask names all fields of the
    // style whatever was asked.
    property.SetMask(given);
    property.OrFieldMask(CProfileStyle::kAllFieldsMask);
    return true;
}

bool CProfile::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    // An empty mask asks for everything. It has to be read before the next two lines wipe it,
    // since the mask is used for the question and then for the answer.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    property.ClearFieldMask(~0U);
    property.SetMask(0);
    if (property.GetPropId() == kPropProfileStyle) {
        return GetProfileStyleFields(property, asked);
    }
    return GetOwnRecordStyle(property, asked);
}

// Applies options and layout data through SetProperty, one change at a time, rather than writing
// the members. A profile kind given in the style is not applied.
void CProfile::SetProfileStyleFields(XProperty& property)
{
    auto* style = RecordOf<CProfileStyle>(property);
    if (!style) {
        return;
    }
    const uint32_t given = property.GetMask();
    for (uint32_t field : kOptionFieldOrder) {
        if ((given & field) == 0) {
            continue;
        }
        // The half holding the option is taken from the current options and only this bit is
        // changed. With m_options 0x05, setting option 0x02 sends 0x03 as the low half; setting
        // 0x08 sends 0x0C as the high half. Reading m_options anew in each round lets a later
        // field build on what an earlier SetProperty stored.
        const uint32_t option = CProfileStyle::OptionOfMaskBit(field);
        const bool low = (option & kLowOptionBits) != 0;
        const uint8_t bits = m_options & (low ? kLowOptionBits : kHighOptionBits);
        const uint8_t value = (style->profileOptions & option)
                                  ? static_cast<uint8_t>(bits | option)
                                  : static_cast<uint8_t>(bits & ~option);
        SetProperty(low ? kProfilePropOptionsLow : kProfilePropOptionsHigh, &value, 0);
    }
    if ((given & CProfileStyle::kMaskLayoutData) == 0) {
        return;
    }
    // The branch follows the kind of content, not the kind of profile. Content that is neither
    // text nor bytes is ignored.
    const XVariant& content = style->layoutData;
    if (content.Kind() == kVarText) {
        const QString text = content.Text();
        SetProperty(kProfilePropTemplate, text.utf16(), static_cast<int32_t>(text.size()));
    } else if (content.Kind() == kVarBytes) {
        const QByteArray& bytes = content.Bytes();
        // Whole values only: 10 bytes count as 2 and the last two bytes are dropped.
        const size_t count = static_cast<size_t>(bytes.size()) / sizeof(int32_t);
        // The list may change while cells are set; the profiles are taken first.
        std::vector<XPtr<CProfile>> subs(m_firstSubs.Items().begin(), m_firstSubs.Items().end());
        // Stops at the shorter side. Surplus values are ignored, and sub-profiles beyond the
        // values keep their cells.
        for (size_t i = 0; i < count && i < subs.size(); ++i) {
            SCellValue cell{subs[i]->GetId(), 0};
            // Copied bytewise because a byte array promises no alignment for 32-bit reads.
            std::memcpy(&cell.value, bytes.constData() + i * sizeof(int32_t), sizeof(int32_t));
            SetProperty(kProfilePropCellValue, &cell, 0);
        }
    }
}

// One property may feed two records: box and text styles are split by the same field masks that
// GetOwnRecordStyle uses, so what was read can be set again. An unknown kind of property is
// ignored.
void CProfile::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropBoxStyle:
            SetInternedProperty(&property, m_background.Get(), kProfilePropBackground, kTypeBckFmt,
                                kBackgroundFields);
            SetInternedProperty(&property, m_boxFormat.Get(), kProfilePropBoxFormat, kTypeBoxFmt,
                                kBoxFormatFields);
            return;
        case kPropBoxShadow:
            SetInternedProperty(&property, m_boxShadow.Get(), kProfilePropBoxShadow, kTypeShadow,
                                kShadowFields);
            return;
        case kPropTextStyle:
            SetInternedProperty(&property, m_font.Get(), kProfilePropFont, kTypeLogFont,
                                kFontFields);
            SetInternedProperty(&property, m_textFormat.Get(), kProfilePropTextFormat, kTypeTextFmt,
                                kTextFormatFields);
            return;
        case kPropTextShadow:
            SetInternedProperty(&property, m_textShadow.Get(), kProfilePropTextShadow, kTypeShadow,
                                kShadowFields);
            return;
        case kPropProfileStyle:
            SetProfileStyleFields(property);
            return;
        default:
            return;
    }
}

// ---- Writing ----

void CProfile::WriteProperties(XAction& action)
{
    // The target's version decides how much is written, in three steps. With m_options 0x07, a
    // version below 0x000600F2 gets 0x01, one from there up gets 0x03, and one from 0x000700F2
    // also gets 0x04 as the upper half.
    const int32_t version = WriteVersionOf(action);
    WriteRecordSlot(action, kProfilePropBackground, m_background);
    if (m_kind == kProfileKindHtml) {
        action.OnProperty(kProfilePropTemplate, m_template.utf16(),
                          static_cast<int32_t>(m_template.size()));
    }
    if (version < kVersionBoxFormat) {
        const uint8_t first = m_options & kFirstOptionBit;
        action.OnProperty(kProfilePropOptionsLow, &first, 0);
    } else {
        const uint8_t low = m_options & kLowOptionBits;
        action.OnProperty(kProfilePropOptionsLow, &low, 0);
        WriteRecordSlot(action, kProfilePropBoxFormat, m_boxFormat);
    }
    if (version >= kVersionFullProfile) {
        WriteRecordSlot(action, kProfilePropBoxShadow, m_boxShadow);
        const uint8_t high = m_options & kHighOptionBits;
        action.OnProperty(kProfilePropOptionsHigh, &high, 0);
        if (m_kind == kProfileKindComposite) {
            // Each id is directly followed by its cell value, which repeats the id, so the pair
            // does not depend on position as the style's layout data does.
            for (CProfile* profile : m_firstSubs.Items()) {
                const int32_t id = profile->GetId();
                const SCellValue cell{id, CellValue(id)};
                action.OnProperty(kProfilePropFirstSub, &id, 0);
                action.OnProperty(kProfilePropCellValue, &cell, 0);
            }
            for (CProfile* profile : m_secondSubs.Items()) {
                const int32_t id = profile->GetId();
                action.OnProperty(kProfilePropSecondSub, &id, 0);
            }
            // Font, text format and text shadow are written for composite profiles only; other
            // kinds lose nothing but these slots from the output.
            WriteRecordSlot(action, kProfilePropFont, m_font);
            WriteRecordSlot(action, kProfilePropTextFormat, m_textFormat);
            WriteRecordSlot(action, kProfilePropTextShadow, m_textShadow);
        }
    }
    CDataTNamed::WriteProperties(action);
}

// Repeats the version and kind conditions of WriteProperties. A slot written there must be
// referred to here under the same condition, or the output would name a record it never referred
// to.
void CProfile::WriteReferences(XAction& action)
{
    const int32_t version = WriteVersionOf(action);
    ReferRecordSlot(action, m_background);
    if (version >= kVersionBoxFormat) {
        ReferRecordSlot(action, m_boxFormat);
    }
    if (version >= kVersionFullProfile) {
        ReferRecordSlot(action, m_boxShadow);
        if (m_kind == kProfileKindComposite) {
            for (const CIdList<CProfile>* list : {&m_firstSubs, &m_secondSubs}) {
                for (CProfile* profile : list->Items()) {
                    action.OnReference(profile);
                }
            }
            ReferRecordSlot(action, m_font);
            ReferRecordSlot(action, m_textFormat);
            ReferRecordSlot(action, m_textShadow);
        }
    }
    CDataTNamed::WriteReferences(action);
}

void CProfile::WriteChildren(XAction& action)
{
    const int32_t version = WriteVersionOf(action);
    if (m_kind == kProfileKindItems) {
        // Older formats keep no item without its field definition.
        auto hasField = [](CDataUnknown* item, void* data) {
            auto* project = static_cast<CDataUnknown*>(data);
            // Without a project no definition can be found, so each item fails the test. The
            // item's own id serves as the id of its field.
            return project && project->FindObject(kTypeFieldDef, item->GetId());
        };
        CDataFactory* factory = GetDataFactory();
        CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
        if (version < kVersionBoxFormat) {
            ForEachInListIf(m_items, action, hasField, project);
        } else {
            ForEachInListIf(m_items, action, nullptr, nullptr);
        }
    }
    if (version >= kVersionFullProfile) {
        // Both rule sets go out whatever the kind of profile, and an unset one is skipped.
        for (const XPtr<CDataUnknown>& rules : {m_labelRules, m_valueRules}) {
            if (rules) {
                action.OnChild(rules.Get());
            }
        }
    }
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx
