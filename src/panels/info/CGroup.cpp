/*
 * Answers questions about a report level from one of two sources. When a chart report's group item
 * is held, the getters here ask that item and wrap the fields and summaries it returns in new
 * objects; without one, they hand out the values given to the second constructor. Each getter
 * tests m_item on entry, so a single answer never mixes the two sources.
 */
#include "panels/info/CGroup.h"

#include <utility>

#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "reports/XChRepSummary.h"

namespace Report {

CGroup::CGroup(ywx::XChRepGroupItem* item) : m_item(item) {}

CGroup::CGroup(std::shared_ptr<CFieldDef> field, const QString& caption,
               const ywx::CTextStyle& textStyle, const ywx::CRepGroupStyle& groupStyle,
               std::vector<std::shared_ptr<CSummary>> summaries)
    : m_groupStyle(groupStyle),
      m_summaries(std::move(summaries)),
      m_textStyle(textStyle),
      m_field(std::move(field)),
      m_caption(caption)
{
}

int32_t CGroup::GetField(std::shared_ptr<CFieldDef>* out)
{
    if (!m_item) {
        if (out) {
            *out = m_field;
        }
        // A definition without a field answers kReportGroupId, and out then receives null.
        return m_field ? m_field->GetFieldId() : CFieldDef::kReportGroupId;
    }
    ywx::XPtr<ywx::XChFieldDef> definition;
    const int32_t id = m_item->GetFieldDef(definition);
    // When the item yields no definition object, the reference is built from the bare id, so out
    // is never left null on this path.
    if (out) {
        *out = definition ? std::make_shared<CFieldDef>(definition.Get())
                          : std::make_shared<CFieldDef>(id);
    }
    return id;
}

bool CGroup::GetTextStyle(ywx::CTextStyle& style)
{
    if (m_item) {
        return m_item->GetTextStyle(style);
    }
    style = m_textStyle;
    return true;
}

bool CGroup::GetGroupStyle(ywx::CRepGroupStyle& style)
{
    if (m_item) {
        return m_item->GetGroupStyle(style);
    }
    style = m_groupStyle;
    return true;
}

bool CGroup::GetSummaries(std::vector<std::shared_ptr<CSummary>>& out)
{
    if (!m_item) {
        out = m_summaries;
        // False means that the list is empty; out has been replaced either way.
        return !out.empty();
    }
    out.clear();
    ywx::XPtr<ywx::XIterator> summaries;
    m_item->GetSummaries(summaries);
    for (const ywx::XPtr<ywx::XObj>& object : ywx::ItemsOf(summaries.Get())) {
        const auto summary = ywx::XPtr<ywx::XChRepSummary>::Cast(object.Get());
        if (summary) {
            out.push_back(std::make_shared<CSummary>(summary.Get()));
        }
    }
    return !out.empty();
}

bool CGroup::GetSummary(int32_t kind, std::shared_ptr<CSummary>& out)
{
    if (m_item) {
        // Finding, not getting: asking must not give the level a summary it did not have.
        ywx::XPtr<ywx::XChRepSummary> summary;
        if (!m_item->FindSummary(kind, summary) || !summary) {
            out.reset();
            return false;
        }
        out = std::make_shared<CSummary>(summary.Get());
        return true;
    }
    // A predefined group uses the kind as the index into its summaries: with three of them, kinds
    // 0 to 2 are in range, while -1 and 3 give false.
    if (kind < 0 || static_cast<size_t>(kind) >= m_summaries.size()) {
        out.reset();
        return false;
    }
    out = m_summaries[static_cast<size_t>(kind)];
    // A null entry in the list counts as no summary.
    return out != nullptr;
}

}  // namespace Report
