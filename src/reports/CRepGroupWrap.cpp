/*
 * Takes a detached copy of a grouping level and applies it again through project commands. One
 * constructor builds the defaults of a new level, the other reads an existing one with its heading
 * and a block of style and fields for each kind of summary. ApplyToItem then sends the settings
 * and brings each summary's field list and style in line with its block.
 */
#include "reports/CRepGroupWrap.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "reports/CReportWrap.h"
#include "reports/XChRepGroupItem.h"
#include "reports/XChRepSummary.h"
#include "styles/EXProperty.h"
#include "styles/StyleDefaults.h"

namespace ywx {

// Without a project the mask stays 0, so no setting counts as given and no default styles are
// loaded.
CRepGroupWrap::CRepGroupWrap(CProject* project, int32_t itemGroupId)
    : CRepGroupStyle(0), itemGroupId(itemGroupId)
{
    if (!project) {
        return;
    }
    // A new level's settings: all four given, all zero.
    mask = kAllFieldsMask;
    flags = 0;
    type = 0;
    options = 0;
    width = 0;
    SetDefaultTextStyle(heading, kPropTextStyle, kTypeRepGroupItem);
    for (SSummaryBlock& block : blocks) {
        SetDefaultTextStyle(block.style, kPropTextStyle, kTypeRepSummary);
    }
}

CRepGroupWrap::CRepGroupWrap(XChRepGroupItem& item) : CRepGroupStyle(0)
{
    CRepGroupStyle settings(kAllFieldsMask);
    item.GetGroupStyle(settings);
    CopyFrom(settings);
    // A missing field alone is not enough: the returned id must also say that the level has none.
    if (item.GetFieldDef(field) == kItemWithoutField && !field) {
        itemGroupId = kItemWithoutField;
    }
    heading.mask = CTextStyle::kAllFieldsMask;
    item.GetTextStyle(heading);
    XPtr<XIterator> summaries;
    item.GetSummaries(summaries);
    for (const XPtr<XObj>& object : ItemsOf(summaries.Get())) {
        const auto summary = XPtr<XChRepSummary>::Cast(object.Get());
        const int32_t kind = summary ? summary->GetId() : -1;
        // The kind indexes blocks directly, so anything outside the range is skipped, including
        // the -1 that stands for an object that is no summary.
        if (kind < kSummaryTotals || kind >= kSummaryKindCount) {
            continue;
        }
        SSummaryBlock& block = blocks[kind];
        block.style.mask = CTextStyle::kAllFieldsMask;
        summary->GetTextStyle(block.style);
        XPtr<XIterator> fields;
        summary->GetFields(fields);
        for (const XPtr<XObj>& listed : ItemsOf(fields.Get())) {
            if (const auto def = XPtr<XChFieldDef>::Cast(listed.Get())) {
                // Keyed by id; a field listed twice keeps its first entry.
                block.fields.emplace(def->GetId(), def);
            }
        }
    }
}

void CRepGroupWrap::ApplyToItem(CProject& project, XChRepGroupItem& item, const CFieldOrder& order)
{
    XObj* target = &item;
    SendStyleCommand(project, target, static_cast<const CRepGroupStyle&>(*this));
    SendStyleCommand(project, target, heading, kPropTextStyle);
    for (int32_t kind = kSummaryTotals; kind < kSummaryKindCount; ++kind) {
        XPtr<XChRepSummary> summary;
        // Asking for the summary may create it, so a kind with an empty block is still visited and
        // styled.
        if (!item.GetSummary(kind, summary) || !summary) {
            continue;
        }
        const SSummaryBlock& block = blocks[kind];
        // The summary ends listing the set alone: what it lists beyond the set goes, then the
        // set's fields that are missing join in the project's order. A field a summary lists
        // or misses already is left as it is, as the link commands leave it.
        std::unordered_set<XObj*> wanted;
        for (const auto& [id, def] : block.fields) {
            // Compared by root pointer, as the listed objects are. If the summary lists A and B
            // and the block holds B and C, A is dropped, then B and C are sent to be linked.
            wanted.insert(def.Root());
        }
        XPtr<XIterator> listedFields;
        summary->GetFields(listedFields);
        XPtr<CStdListIterator> dropped(new CStdListIterator);
        std::unordered_set<XObj*> seen;
        for (const XPtr<XObj>& listed : ItemsOf(listedFields.Get())) {
            // The insert into seen succeeds once for each object, so a repeated entry is dropped
            // only once.
            if (wanted.count(listed.Get()) == 0 && seen.insert(listed.Get()).second) {
                dropped->Add(listed.Get());
            }
        }
        if (dropped->GetCount() > 0) {
            dropped->Reset();
            project.ExecuteCommand(XCommand::XCommandWithObject(kCmdLinkObjectsFlagged,
                                                                dropped.Get(), summary.Root()));
        }
        std::vector<std::pair<int64_t, XObj*>> added;
        for (const auto& [id, def] : block.fields) {
            const int64_t place = order.IndexOf(def.Root());
            // A negative place means the order does not know the field, and it is not linked.
            if (place >= 0) {
                added.emplace_back(place, def.Root());
            }
        }
        if (!added.empty()) {
            // Pairs sort by place first: fields at 7 and 2 are linked as 2, then 7.
            std::sort(added.begin(), added.end());
            XPtr<CStdListIterator> joined(new CStdListIterator);
            for (const auto& [place, def] : added) {
                joined->Add(def);
            }
            joined->Reset();
            project.ExecuteCommand(
                XCommand::XCommandWithObject(kCmdLinkObjects, joined.Get(), summary.Root()));
        }
        SendStyleCommand(project, summary.Root(), block.style, kPropTextStyle);
    }
}

}  // namespace ywx
