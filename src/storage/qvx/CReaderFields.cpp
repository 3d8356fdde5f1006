/*
 * Reads the field definitions of an older file in two passes over the same records. Pass 0 creates
 * a definition for each field id, so that pass 1 can look up a field whatever its place in the
 * file. In pass 1 an id record selects the current field, and the records after it set its type,
 * name, number format and picture. Formulas are set aside by field id and attached when the
 * enclosing group closes, by ApplyFieldFormulas. A record that is too short, or an id that doesn't
 * fit, ends the read with a framing error.
 */
#include <QString>
#include <cstdlib>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChFieldDef.h"
#include "entities/CDrawing.h"
#include "entities/CSubChart.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderCodes.h"
#include "storage/qvx/OlderReaderState.h"
#include "storage/qvx/ReaderRecords.h"
#include "styles/CAmountStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CQvImageStyle.h"
#include "text/XRichText.h"

namespace QVX {

namespace {

using ywx::CPropT;
using ywx::XPropAuto;

enum EFieldRecord : uint16_t {
    kRecordFieldCount = 0x10,
    kRecordFieldId = 0x11,
    kRecordFieldKind = 0x12,
    kRecordFormula = 0x13,
    kRecordName = 0x60,
    kRecordNumberFormat = 0x71,
    kRecordPictureFormat = 0x80,
    kRecordField81 = 0x81,
    kRecordField82 = 0x82,
    kRecordFieldPicture = 0x85,
    kRecordFieldGroupA9 = 0xA9,
    kRecordProjectDefaults = 0xFFD,
};
// A field id is two bytes long in group 0x4008 and four in 0x4017; ReadFieldDefGroup picks the
// width by the innermost open group.
constexpr uint16_t kGroupField16 = 0x4008;
constexpr uint16_t kGroupField32 = 0x4017;

// Field kinds of the kind record.
constexpr int kKindName = 1;
constexpr int kKindText = 2;
constexpr int kKindAmount = 3;
constexpr int kKindPhoto = 4;
constexpr int kKindLink = 6;
constexpr int32_t kFieldClassPlain = 1;
constexpr int32_t kFieldClassFormula = 3;

// Number format flags.
constexpr uint16_t kFormatMoney = 1;
constexpr uint16_t kFormatGrouping = 2;
constexpr uint16_t kFormatLeadingZero = 4;
constexpr uint16_t kFormatLeadingZeroOn = 8;
constexpr uint16_t kFormatDigits = 0x10;
constexpr char kLineBreakAsSpace = ' ';

constexpr uint8_t kPictureAlignLeft = 24;
constexpr uint8_t kPictureAlignRight = 26;
constexpr uint8_t kPictureAlignCenter = 30;
// The picture keeps the size the format gives it.
constexpr int32_t kSizeFixed = 2;

void Reject()
{
    throw CReader::CReadError{ywx::kFileBadFraming};
}

// Checks a record that starts with its own size in a 16-bit word. The bytes at hand must reach
// fieldsEnd, the end of the last field the caller reads, and the stated size may not exceed them:
// with 20 bytes at hand and fieldsEnd 18, a stated 20 passes and 24 is rejected. Testing length <
// 2 first makes sure the size word is there to read.
void NeedStated(size_t length, const uint8_t* data, size_t fieldsEnd)
{
    if (length < fieldsEnd || length < 2 || ReadU16(data) > length) {
        Reject();
    }
}

}  // namespace

// Fills the image style from a placement record. It reads up to byte 40 and checks no length
// itself, so the caller has to, as ReadFieldRecord does with NeedStated.
void ImageStyleFromPlacement(const uint8_t* data, double scale, ywx::CQvImageStyle& image)
{
    image.mask = ywx::CQvImageStyle::kMaskPlacement | ywx::CQvImageStyle::kMaskImageSwitch1 |
                 ywx::CQvImageStyle::kMaskAlign;
    // The stored number is signed and its sign is dropped: -50 with a scale of 0.5 gives 25. It is
    // widened to double before std::abs because the lowest 32-bit value has no positive
    // counterpart in int32_t.
    image.scaleX = std::abs(static_cast<double>(static_cast<int32_t>(ReadU32(data + 10)))) * scale;
    image.scaleY = std::abs(static_cast<double>(static_cast<int32_t>(ReadU32(data + 14)))) * scale;
    if (ReadU16(data + 34) == 0) {
        image.sizeMode = kSizeFixed;
        image.frame = ywx::CQuadD{0, 0, 100.0, 100.0};
    }
    image.imageSwitch1 = ReadU16(data + 36) != 0 ? 1 : 0;
    const uint16_t align = ReadU16(data + 38);
    // Any number but 0 and 2 is centred, 1 included.
    image.align = align == 0   ? kPictureAlignLeft
                  : align == 2 ? kPictureAlignRight
                               : kPictureAlignCenter;
}

// Takes one record of the field definitions. Pass 0 acts on nothing but id records inside a field
// group, pass 1 does the rest, and later passes return at once.
void CReader::ReadFieldDefGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    if (m_pass > 1 || !m_project) {
        return;
    }
    COlderState& s = *m_older;
    const uint16_t group = InnermostGroup();
    const bool insideField = group == kGroupField16 || group == kGroupField32;
    // A four-byte id with the top bit set, such as 0x80000000, turns negative in int32_t and is
    // rejected. A two-byte id is at most 65535 and can't be negative.
    const auto readId = [&]() -> int32_t {
        int32_t id = 0;
        if (group == kGroupField16) {
            if (length < 2) {
                Reject();
            }
            id = ReadU16(data);
        } else {
            if (length < 4) {
                Reject();
            }
            id = static_cast<int32_t>(ReadU32(data));
        }
        if (id < 0) {
            Reject();
        }
        return id;
    };
    if (m_pass == 0) {
        if (tag == kRecordFieldId && insideField) {
            const int32_t id = readId();
            if (m_project->FindFieldDef(id, nullptr)) {
                Reject();  // an id met twice
            }
            m_project->ExecuteCommand(
                ywx::XCommand::InitKind3ForKey(ProjectObject(), ywx::kTypeFieldDef, id));
            s.currentField = nullptr;
            m_project->FindFieldDef(id, &s.currentField);
        }
        return;
    }
    switch (tag) {
        case kRecordFieldCount:
            // Read as a signed number, so 0 and anything from 0x8000 up are rejected. Nothing is
            // sized by the count; the fields come from their id records.
            if (length < 2 || static_cast<int16_t>(ReadU16(data)) < 1) {
                Reject();
            }
            return;
        case kRecordFieldGroupA9:
            NeedStated(length, data, 2);
            return;
        case kRecordProjectDefaults: {
            NeedStated(length, data, 20);
            XPropAuto<CPropT<ywx::CProjectStyle, ywx::kPropProjectStyle>> project(
                ywx::CProjectStyle::kMaskShowSymbols | ywx::CProjectStyle::kMaskSetting10 |
                ywx::CProjectStyle::kMaskShowHiddenFields);
            project.showSymbols = ReadU16(data + 2) != 0 ? 1 : 0;
            project.setting10 = ReadU16(data + 4) != 0 ? 1 : 0;
            project.showHiddenFields = ReadU16(data + 6) != 0 ? 1 : 0;
            SendStyle(&project, ProjectObject());
            XPropAuto<CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>> branch(
                ywx::CBranchLayout::kMaskAssistantStyle | ywx::CBranchLayout::kMaskStyle);
            branch.style = ArrangementFromFile(ReadU16(data + 14), ReadU16(data + 16));
            branch.assistantStyle = BranchCodeFromFile(ReadU16(data + 18));
            // The project holds no branch layout of its own; the file's project-wide one is the
            // base arrangement of the chart, kept by its sub-chart design for the levels to start
            // from.
            ywx::XPtr<ywx::XObj> hold;
            ywx::CDesignItem* item = nullptr;
            // Without a sub-chart the item stays null and the arrangement is passed over, though
            // the project style has been sent by then.
            if (m_currentSubChart) {
                item = ywx::SubChartDesignItem(m_currentSubChart->AsDataObject(),
                                               ywx::kSubChartLookKey, ywx::kPropBranchStyle, hold);
            }
            if (item) {
                SendStyle(&branch, item);
            }
            return;
        }
        case CloseMarkOf(kGroupOlderFieldDefs):
            ApplyFieldFormulas();
            return;
        default:
            break;
    }
    if (!insideField) {
        return;
    }
    if (tag == kRecordFieldId) {
        // Pass 0 has created the definition, so a miss here ends the read. The field stays current
        // until the next id record.
        s.currentField = nullptr;
        if (!m_project->FindFieldDef(readId(), &s.currentField) || !s.currentField) {
            Reject();
        }
        return;
    }
    ReadFieldRecord(tag, length, data);
}

void CReader::ReadFieldRecord(uint16_t tag, size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    // Sorts out unknown tags first, so that they have no effect even when no field is current,
    // while a known tag without a field is an error. 0x81 and 0x82 need a field too, though the
    // second switch does nothing with them.
    switch (tag) {
        case kRecordFieldKind:
        case kRecordFormula:
        case kRecordName:
        case kRecordNumberFormat:
        case kRecordPictureFormat:
        case kRecordField81:
        case kRecordField82:
        case kRecordFieldPicture:
            break;
        default:
            return;
    }
    if (!s.currentField) {
        Reject();
    }
    ywx::XObj* field = s.currentField.Get();
    using FieldStyle = XPropAuto<CPropT<ywx::CFieldDefStyle, ywx::kPropFieldDefStyle>>;
    switch (tag) {
        case kRecordFieldKind: {
            if (length < 2) {
                Reject();
            }
            const int kind = ReadU16(data);
            FieldStyle style(ywx::CFieldDefStyle::kMaskType | ywx::CFieldDefStyle::kMaskFieldClass);
            style.fieldClass = kFieldClassPlain;
            switch (kind) {
                case kKindName:
                    style.type = ywx::CFieldDefStyle::kFieldTypeName;
                    break;
                case kKindText:
                    style.type = ywx::CFieldDefStyle::kFieldTypeText;
                    break;
                case kKindAmount:
                    style.type = ywx::CFieldDefStyle::kFieldTypeAmount;
                    break;
                case kKindPhoto:
                    style.type = ywx::CFieldDefStyle::kFieldTypePhoto;
                    break;
                // Unlisted kinds become text. Link, kind 6, comes through here as well and gets
                // its flag added below; a kind 9 would be plain text.
                default:
                    style.type = ywx::CFieldDefStyle::kFieldTypeText;
                    break;
            }
            if (kind == kKindLink) {
                style.mask |= ywx::CFieldDefStyle::kMaskFlagLink;
                style.flags = ywx::CFieldDefStyle::kFlagLink;
            }
            SendStyle(&style, field);
            return;
        }
        case kRecordFormula: {
            NeedStated(length, data, 2);
            // Held back until the group closes, since a kind record read later would set the class
            // to plain again. A second formula for the same field replaces the first.
            s.pendingForms[s.currentField->GetId()] =
                ywx::XPtr<CQvxForm>(new CQvxForm(data, length));
            return;
        }
        case kRecordName: {
            if (length == 0) {
                return;
            }
            const QString plain = NarrowToWideText(ReadNarrowText(data, length, kLineBreakAsSpace));
            // The text goes in with the default style and is read back as plain text, so the
            // command gets a name without formatting.
            ywx::XRichText& rich = ywx::DrawingRichText();
            rich.SetText(plain, *s.defaultText);
            QString name;
            rich.GetPlainText(name);
            m_project->ExecuteCommand(ywx::XCommand::InitKind5WithText(name, field));
            return;
        }
        case kRecordNumberFormat: {
            NeedStated(length, data, 18);
            // Flags 0x1D are 1 + 4 + 8 + 0x10: money, leading zero on (-1), stored digits, and no
            // grouping because 2 is missing. 0x14 is an amount with stored digits, leading zero 0
            // and no grouping. Without 4 the leading zero setting isn't touched, whatever 8 says.
            const uint16_t flags = ReadU16(data + 16);
            const int16_t digits = static_cast<int16_t>(ReadU16(data + 12));
            if (flags & kFormatMoney) {
                // Sets the type to money even if the kind record said amount; the other branch
                // leaves the type alone.
                FieldStyle type(ywx::CFieldDefStyle::kMaskType);
                type.type = ywx::CFieldDefStyle::kFieldTypeMoney;
                SendStyle(&type, field);
                XPropAuto<CPropT<ywx::CMoneyStyle, ywx::kPropMoneyFormat>> money(0);
                // Starts from the format the field has, because the mask then covers all members
                // and the ones the flags don't mention are sent as well.
                s.currentField->GetMoneyStyle(money);
                money.mask = ywx::CMoneyStyle::kAllFieldsMask;
                if (!(flags & kFormatGrouping)) {
                    money.grouping = 0;
                }
                if (flags & kFormatDigits) {
                    money.numDigits = digits;
                }
                if (flags & kFormatLeadingZero) {
                    money.leadingZero = (flags & kFormatLeadingZeroOn) ? -1 : 0;
                }
                SendStyle(&money, field);
            } else {
                XPropAuto<CPropT<ywx::CAmountStyle, ywx::kPropAmountFormat>> amount(0);
                s.currentField->GetAmountStyle(amount);
                amount.mask = ywx::CAmountStyle::kAllFieldsMask;
                amount.negativeOrder = 1;
                if (!(flags & kFormatGrouping)) {
                    amount.grouping = 0;
                }
                if (flags & kFormatDigits) {
                    amount.numDigits = digits;
                }
                if (flags & kFormatLeadingZero) {
                    amount.leadingZero = (flags & kFormatLeadingZeroOn) ? -1 : 0;
                }
                SendStyle(&amount, field);
            }
            return;
        }
        case kRecordPictureFormat: {
            NeedStated(length, data, 40);
            XPropAuto<CPropT<ywx::CQvImageStyle, ywx::kPropImageStyle>> image(0);
            ImageStyleFromPlacement(data, s.scale, image);
            SendStyle(&image, field);
            return;
        }
        case kRecordFieldPicture:
            SetPictureTarget(field);
            ReadPictureRecord(tag, length, data);
            return;
        default:
            return;
    }
}

// Attaches the formulas collected in pass 1. A formula takes effect if its operation is
// kFunctionCnt or if it names another existing field as operand; otherwise the field keeps its
// class. A formula of field 7 on field 3 gets field 3 as operand, while one on field 7 itself is
// skipped.
void CReader::ApplyFieldFormulas()
{
    COlderState& s = *m_older;
    // Moved out of the state, so nothing stays pending for a later call. clear() follows because a
    // moved-from map isn't guaranteed to be empty.
    std::map<int32_t, ywx::XPtr<CQvxForm>> forms = std::move(s.pendingForms);
    s.pendingForms.clear();
    for (auto& [id, form] : forms) {
        ywx::XPtr<ywx::XChFieldDef> field;
        if (!m_project->FindFieldDef(id, &field) || !field || !form) {
            continue;
        }
        bool attach = form->operation == kFunctionCnt;
        if (!attach && form->operation != kFunctionNone && form->FieldNumber() >= 0) {
            ywx::XPtr<ywx::XChFieldDef> referenced;
            if (m_project->FindFieldDef(form->FieldNumber(), &referenced) && referenced &&
                referenced.Get() != field.Get()) {
                form->operand = ywx::XPtr<ywx::XObj>(referenced.Get());
                attach = true;
            }
        }
        if (!attach) {
            continue;
        }
        XPropAuto<CPropT<ywx::CFieldDefStyle, ywx::kPropFieldDefStyle>> style(
            ywx::CFieldDefStyle::kMaskFieldClass);
        style.fieldClass = kFieldClassFormula;
        SendStyle(&style, field.Get());
        form->switch1 = 1;
        // switch1 has to be marked in the mask as well, or the value set above wouldn't count when
        // the formula is sent.
        form->mask |= ywx::CFormulaStyle::kMaskSwitch1;
        SendStyle(form.Get(), field.Get());
    }
}

}  // namespace QVX
