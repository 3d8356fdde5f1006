/*
 * Holds one column of a report: a width, a text style kept as font and format records, and the
 * name its base class stores. A width given to SetStyle goes on to SetPropertyById, which stores
 * it and has the owning report announce the change; GetStyle answers the same two property kinds
 * from the members. Attach gives a new column its starting values, and unComplete moves it to the
 * end before detaching it. Both skip those steps while recorded changes are being replayed.
 */
#include "reports/CRepSelItem.h"

#include <iterator>

#include "core/XRefMapper.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "reports/ReportProperties.h"
#include "styles/CRepGroupStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

constexpr int32_t kColumnPropIds[] = {kPropRepGroupStyle, kPropTextStyle};

}  // namespace

bool CRepSelItem::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CRepSelItem(owner, id));
    return true;
}

CRepSelItem::CRepSelItem(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

void CRepSelItem::Announce(uint32_t flags)
{
    ywx::NotifyChanged(GetOwner(), flags);
}

int32_t CRepSelItem::GetFieldDef(XPtr<XChFieldDef>& out)
{
    return FindFieldOfId(*this, GetId(), out);
}

bool CRepSelItem::GetTextStyle(CTextStyle& style)
{
    return GetRecordStyle(style, kPropTextStyle, 0);
}

int32_t CRepSelItem::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kColumnPropIds;
    }
    return static_cast<int32_t>(std::size(kColumnPropIds));
}

bool CRepSelItem::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            return FillTextStyle(m_text, property);
        case kPropRepGroupStyle: {
            // Of the group settings a column has the width alone.
            const uint32_t wanted = property.GetMask() != 0 ? property.GetMask() : ~0u;
            // The request's mask was read into wanted first, since the same object carries the
            // answer back. A mask of 0 asks for everything, so the width is returned; a mask
            // without the width bit ends as an answer with mask 0.
            property.SetMask(0);
            property.ClearFieldMask(~0u);
            auto* style = RecordOf<CRepGroupStyle>(property);
            if (!style) {
                return false;
            }
            style->mask = 0;
            if (wanted & CRepGroupStyle::kMaskWidth) {
                style->width = m_width;
                style->mask = CRepGroupStyle::kMaskWidth;
            }
            // Marks what a column can answer for, so the bit is set even when the width was not
            // asked for.
            property.OrFieldMask(CRepGroupStyle::kMaskWidth);
            return true;
        }
        default:
            property.SetMask(0);
            property.ClearFieldMask(~0u);
            return false;
    }
}

void CRepSelItem::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            ApplyTextStyle(*this, m_text, property, kRepSelPropFont, kRepSelPropFormat);
            return;
        case kPropRepGroupStyle: {
            const auto* style = RecordOf<CRepGroupStyle>(property);
            // A style without the width bit changes nothing, and its other group settings are
            // ignored.
            if (style && (style->mask & CRepGroupStyle::kMaskWidth)) {
                SetPropertyById(kRepSelPropWidth, &style->width, 0);
            }
            return;
        }
        default:
            return;
    }
}

int32_t CRepSelItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Keeps the column alive until the method returns, whatever the listeners told of the change
    // do.
    XPtr<CDataUnknown> self(this);
    switch (propertyId) {
        case kRepSelPropWidth:
            // The width has a change flag of its own; every other property here raises the content
            // flag.
            if (StoreNumber(*this, propertyId, m_width, value)) {
                Announce(kReportChangedWidth);
            }
            return 0;
        case kRepSelPropFont:
            if (SetRecordReference(*this, propertyId, kTypeLogFont, m_text.font, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        case kRepSelPropFormat:
            if (SetRecordReference(*this, propertyId, kTypeTextFmt, m_text.format, value)) {
                Announce(kReportChangedContent);
            }
            return 0;
        default:
            if (CDataTNamed::SetPropertyById(propertyId, value, extra) != 0) {
                Announce(kReportChangedContent);
            }
            return 0;
    }
}

bool CRepSelItem::Attach()
{
    XPtr<CDataUnknown> self(this);
    CStructureRecordOnExit onExit(this);
    // On replay the column already has its values, and the defaults would overwrite them.
    if (!IsReplayingAny(this)) {
        m_width = 0;
        SetDefaultTextRecords(*this, m_text, kPropTextStyle, kTypeRepSelItem);
    }
    return CDataTNamed::Attach();
}

void CRepSelItem::unComplete()
{
    XPtr<CDataUnknown> self(this);
    // The move has to come before the record of the detaching. Undo runs backwards: it attaches
    // the column at the end, then reverts the move, which gives the old place back.
    if (!IsReplayingAny(this)) {
        PlaceItemLast(*this);
    }
    CStructureRecordOnEntry onEntry(this);
    CDataTNamed::unComplete();
}

void CRepSelItem::RemapReferences(XRefMapper& mapper)
{
    RemapTextRecords(mapper, m_text);
}

void CRepSelItem::WriteReferences(XAction& action)
{
    ReferItemField(*this, action);
    ReferTextRecords(action, m_text);
    CDataTNamed::WriteReferences(action);
}

void CRepSelItem::WriteProperties(XAction& action)
{
    WriteTextRecords(action, m_text, kRepSelPropFont, kRepSelPropFormat);
    action.OnProperty(kRepSelPropWidth, &m_width, 0);
    CDataTNamed::WriteProperties(action);
}

}  // namespace ywx
