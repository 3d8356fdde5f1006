/*
 * Copies a report into plain members and writes such a copy back through project commands. A copy
 * is filled either from an existing report or with the defaults of a new one, and ApplyToProject
 * turns it into one edit. For groups, sort keys and columns alike it first inserts the copy's
 * items and then deletes the leading ones, so that the new items remain, which relies on the
 * inserts landing at the end. The helpers find a free report name, look up field positions and
 * wrap style records in commands.
 */
#include "reports/CReportWrap.h"

#include <optional>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "reports/ReportProperties.h"
#include "reports/XChRepGroupItem.h"
#include "reports/XChRepSelItem.h"
#include "reports/XChRepSortItem.h"
#include "reports/XChReport.h"
#include "styles/EXProperty.h"
#include "styles/StyleDefaults.h"
#include "styles/XPropT.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// The level limits of a new report: the level, then the packed pair of limits.
constexpr int32_t kNewLoLevel = 5;
constexpr int32_t kNewHiLevel = 2;
constexpr int32_t kNewLevelLimits = 0x00010001;
// The settings a copy carries: all but the hidden flag, which the panel keeps.
constexpr uint32_t kCopiedSettings =
    CReportStyle::kAllFieldsMask & ~CReportStyle::kMaskReportSwitch;

// Empty for no object, for one without data, and for one that has no name; the callers do not tell
// these apart.
QString NameOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    XVariant value;
    QString name;
    if (data && data->GetName(value)) {
        value.GetString(name);
    }
    return name;
}

// The kind is part of the property's type and so must be known when compiling; SendStyleCommand
// picks the instance for a kind known only at run time.
template <int Kind>
void SendText(CProject& project, XObj* target, const CTextStyle& style)
{
    XPropAuto<CPropT<CTextStyle, Kind>> property(0);
    property.CopyFrom(style);
    project.ExecuteCommand(XCommand::InitKind6WithObject(&property, target));
}

// The id of the item of a field: the field's, or kItemWithoutField for none.
int32_t ItemIdOf(const XPtr<XChFieldDef>& field)
{
    return field ? field->GetId() : kItemWithoutField;
}

}  // namespace

CReportNames::CReportNames(CProject& project) : m_pattern(LoadResString(kStrReportNameFormat))
{
    XPtr<XIterator> reports;
    project.GetReports(&reports);
    for (const XPtr<XObj>& report : ItemsOf(reports.Get())) {
        m_names.insert(NameOf(report.Get()));
    }
}

// The number is not moved on when a name is found, so a second call gives the same name unless the
// first was passed to Add. With Report1 and Report3 taken it gives Report2, then after Add of that
// Report4.
QString CReportNames::FirstFree()
{
    // The pattern must hold %d: without it each round would try the same name, and a taken one
    // would never end the loop.
    for (;; ++m_next) {
        QString name = m_pattern;
        name.replace(QStringLiteral("%d"), QString::number(m_next));
        if (m_names.count(name) == 0) {
            return name;
        }
    }
}

// A snapshot with bare pointers as keys: it keeps no field alive, and a field added to the project
// later gives -1.
CFieldOrder::CFieldOrder(CProject& project)
{
    XPtr<XIterator> fields;
    project.GetFieldDefs(&fields);
    int64_t place = 0;
    for (const XPtr<XObj>& field : ItemsOf(fields.Get())) {
        m_index.emplace(field.Get(), place++);
    }
}

int64_t CFieldOrder::IndexOf(XObj* field) const
{
    const auto found = m_index.find(field);
    return found == m_index.end() ? -1 : found->second;
}

void DeleteLeadingItems(XIterator* items, CProject& project, int64_t n)
{
    const std::vector<XPtr<XObj>> all = ItemsOf(items);
    // Turns a count to keep into a count to delete: with 5 items, -2 becomes 3 and 0 becomes 5. If
    // no more than the kept number exist, the result is 0 or less and nothing is deleted.
    if (n <= 0) {
        n += static_cast<int64_t>(all.size());
    }
    if (n <= 0) {
        return;
    }
    XPtr<CStdListIterator> doomed(new CStdListIterator);
    for (int64_t i = 0; i < n && i < static_cast<int64_t>(all.size()); ++i) {
        doomed->Add(all[static_cast<size_t>(i)].Get());
    }
    doomed->Reset();
    project.ExecuteCommand(XCommand::InitKind4ForObject(doomed.Get()));
}

void SendStyleCommand(CProject& project, XObj* target, const CReportStyle& style)
{
    XPropAuto<CPropT<CReportStyle, kPropReportStyle>> property(0);
    property.CopyFrom(style);
    project.ExecuteCommand(XCommand::InitKind6WithObject(&property, target));
}

void SendStyleCommand(CProject& project, XObj* target, const CRepGroupStyle& style)
{
    XPropAuto<CPropT<CRepGroupStyle, kPropRepGroupStyle>> property(0);
    property.CopyFrom(style);
    project.ExecuteCommand(XCommand::InitKind6WithObject(&property, target));
}

// A kind not listed is dropped without a sign, so a new text style needs a case here.
void SendStyleCommand(CProject& project, XObj* target, const CTextStyle& style, int kind)
{
    switch (kind) {
        case kPropTextStyle:
            SendText<kPropTextStyle>(project, target, style);
            return;
        case kPropTextStyle2:
            SendText<kPropTextStyle2>(project, target, style);
            return;
        case kPropReportTextStyle1:
            SendText<kPropReportTextStyle1>(project, target, style);
            return;
        case kPropReportTextStyle2:
            SendText<kPropReportTextStyle2>(project, target, style);
            return;
        case kPropReportTextStyle3:
            SendText<kPropReportTextStyle3>(project, target, style);
            return;
        case kPropReportTextStyle4:
            SendText<kPropReportTextStyle4>(project, target, style);
            return;
        default:
            return;
    }
}

// Sorts the report's items into levels, keys and columns; objects of another class are skipped.
// The copy keeps the source in report, so applying it changes that same report.
CReportWrap::CReportWrap(XChReport& source, CProject& project) : CReportStyle(0), report(&source)
{
    CReportStyle settings(kCopiedSettings);
    source.GetReportStyle(settings);
    CopyFrom(settings);
    name = NameOf(&source);
    // Each pair ties a member to its getter. The members start with mask 0, so the mask is set to
    // all fields before the getter receives the style.
    for (auto [style, getter] : {
             std::pair{&header, &XChReport::GetHeaderTextStyle},
             std::pair{&text36, &XChReport::GetTextStyle36},
             std::pair{&ownText, &XChReport::GetTextStyle},
             std::pair{&column, &XChReport::GetColumnTextStyle},
             std::pair{&count, &XChReport::GetCountTextStyle},
             std::pair{&totalCount, &XChReport::GetTotalCountTextStyle},
         }) {
        style->mask = CTextStyle::kAllFieldsMask;
        (source.*getter)(*style);
    }

    XPtr<XIterator> items;
    source.GetGroupItems(items);
    for (const XPtr<XObj>& object : ItemsOf(items.Get())) {
        const auto item = XPtr<XChRepGroupItem>::Cast(object.Get());
        if (!item) {
            continue;
        }
        XPtr<CRepGroupWrap> level(new CRepGroupWrap(*item));
        // A level without a field, unless it is one of the fieldless levels, sums the whole
        // report; a later one replaces an earlier one.
        if (!level->field && level->itemGroupId != kItemWithoutField) {
            reportGroup = level;
        } else {
            groups.push_back(level);
        }
    }
    // The copy gets a report level even if the report has none; the count of kept items in
    // ApplyToProject depends on it.
    if (!reportGroup) {
        reportGroup = XPtr<CRepGroupWrap>(new CRepGroupWrap(&project, 0));
    }

    source.GetSortItems(items);
    for (const XPtr<XObj>& object : ItemsOf(items.Get())) {
        if (const auto key = XPtr<XChRepSortItem>::Cast(object.Get())) {
            CRepSortWrap entry;
            key->GetFieldDef(entry.field);
            entry.descend = key->IsDescending() ? 1 : 0;
            sortKeys.push_back(std::move(entry));
        }
    }

    source.GetSelItems(items);
    for (const XPtr<XObj>& object : ItemsOf(items.Get())) {
        if (const auto selected = XPtr<XChRepSelItem>::Cast(object.Get())) {
            CRepSelWrap entry;
            selected->GetFieldDef(entry.field);
            entry.style.mask = CTextStyle::kAllFieldsMask;
            selected->GetTextStyle(entry.style);
            entry.name = NameOf(object.Get());
            // A column without a name of its own takes the field's display name, and applying the
            // copy then sends that as the column's name.
            if (entry.name.isEmpty() && entry.field) {
                entry.field->GetDisplayName(entry.name);
            }
            columns.push_back(std::move(entry));
        }
    }
}

CReportWrap::CReportWrap(CProject& project, const QString& reportName)
    : CReportStyle(0), name(reportName)
{
    reportGroup = XPtr<CRepGroupWrap>(new CRepGroupWrap(&project, 0));
    if (name.isEmpty()) {
        name = CReportNames(project).FirstFree();
    }
    // The settings of a new report: every field but the hidden flag given; widths and paper
    // zero, no backgrounds, no criteria, no predefined definition.
    mask = kCopiedSettings;
    expand = 1;
    percentage = 1;
    landscape = 0;
    showgrid = 1;
    includepeers = 0;
    lolevel[0] = kNewLoLevel;
    lolevel[1] = kNewLevelLimits;
    hilevel[0] = kNewHiLevel;
    hilevel[1] = kNewLevelLimits;
    SetDefaultTextStyle(header, kPropReportTextStyle1, kTypeReport);
    SetDefaultTextStyle(text36, kPropReportTextStyle2, kTypeReport);
    SetDefaultTextStyle(ownText, kPropTextStyle, kTypeReport);
    SetDefaultTextStyle(column, kPropReportTextStyle3, kTypeReport);
    SetDefaultTextStyle(count, kPropReportTextStyle4, kTypeReport);
    SetDefaultTextStyle(totalCount, kPropTextStyle, kTypeReport);
}

bool CReportWrap::ApplyToProject(CProject& project, const CFieldOrder* order)
{
    // Declared before the edit scope and so destroyed after it: the project stays referenced until
    // the edit is closed.
    XPtr<CDataUnknown> pin(&project);
    CDoingScope edit(&project);
    if (!report) {
        // The new report is kept in the member, so applying the same copy again writes to it
        // instead of making another.
        project.CreateReport(&report);
        if (!report) {
            return false;
        }
    }
    XObj* target = report.Root();
    project.ExecuteCommand(XCommand::InitKind5WithText(name, target));
    SendStyleCommand(project, target, static_cast<const CReportStyle&>(*this));
    SendStyleCommand(project, target, header, kPropReportTextStyle1);
    SendStyleCommand(project, target, text36, kPropReportTextStyle2);
    SendStyleCommand(project, target, ownText, kPropTextStyle);
    SendStyleCommand(project, target, column, kPropReportTextStyle3);
    SendStyleCommand(project, target, count, kPropReportTextStyle4);
    SendStyleCommand(project, target, totalCount, kPropTextStyle2);

    std::optional<CFieldOrder> ownOrder;
    if (!order) {
        // Held by the function so that the pointer stays valid to the end. A caller that applies
        // many copies can pass one order and save building it each time.
        ownOrder.emplace(project);
        order = &*ownOrder;
    }
    auto applyLevel = [&](CRepGroupWrap& level, int32_t id) {
        XPtr<XChRepGroupItem> item;
        if (report->InsertGroupItem(id, item, nullptr) && item) {
            level.ApplyToItem(project, *item, *order);
        }
    };
    for (const XPtr<CRepGroupWrap>& level : groups) {
        // An explicit id wins over the field's; a level with neither goes in under 0.
        const int32_t id = level->itemGroupId != 0 ? level->itemGroupId
                           : level->field          ? level->field->GetId()
                                                   : 0;
        applyLevel(*level, id);
    }
    if (reportGroup) {
        applyLevel(*reportGroup, kReportLevelId);
    }
    XPtr<XIterator> items;
    report->GetGroupItems(items);
    // The + 1 is the report level inserted last. With 4 old items and 2 levels, 7 are there now;
    // the count -3 keeps the last 3 and deletes the 4 old ones.
    DeleteLeadingItems(items.Get(), project, -static_cast<int64_t>(groups.size() + 1));

    for (const CRepSortWrap& key : sortKeys) {
        XPtr<XChRepSortItem> item;
        if (report->InsertSortItem(ItemIdOf(key.field), item, nullptr) && item) {
            project.ExecuteCommand(
                XCommand::InitKind5WithValue(XVariant::InitBool(key.descend != 0), item.Root()));
        }
    }
    report->GetSortItems(items);
    // Without sort keys the count is 0, which deletes every sort item the report had.
    DeleteLeadingItems(items.Get(), project, -static_cast<int64_t>(sortKeys.size()));

    for (const CRepSelWrap& selected : columns) {
        XPtr<XChRepSelItem> item;
        if (report->InsertSelItem(ItemIdOf(selected.field), item, nullptr) && item) {
            SendStyleCommand(project, item.Root(), selected.style, kPropTextStyle);
            project.ExecuteCommand(XCommand::InitKind5WithText(selected.name, item.Root()));
        }
    }
    report->GetSelItems(items);
    // Columns follow the same rule: an empty list clears them all.
    DeleteLeadingItems(items.Get(), project, -static_cast<int64_t>(columns.size()));
    return true;
}

}  // namespace ywx
