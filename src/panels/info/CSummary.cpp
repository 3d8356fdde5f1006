/*
 * Gives a summary's kind, text style and fields from one of two sources: the live chart summary
 * when m_item is set, otherwise the values stored by the second constructor. Each getter makes
 * that choice anew.
 */
#include "panels/info/CSummary.h"

#include <utility>

#include "core/XIterator.h"

namespace Report {

CSummary::CSummary(ywx::XChRepSummary* item) : m_item(item) {}

CSummary::CSummary(int32_t kind, const ywx::CTextStyle& style,
                   std::vector<std::shared_ptr<CFieldDef>> fields)
    : m_kind(kind), m_textStyle(style), m_fields(std::move(fields))
{
}

int32_t CSummary::GetKind()
{
    return m_item ? m_item->GetId() : m_kind;
}

bool CSummary::GetTextStyle(ywx::CTextStyle& style)
{
    if (m_item) {
        return m_item->GetTextStyle(style);
    }
    style = m_textStyle;
    return true;
}

bool CSummary::GetFields(std::vector<std::shared_ptr<CFieldDef>>& out)
{
    if (!m_item) {
        // Shares the stored field objects, while the live branch below makes new wrappers on every
        // call.
        out = m_fields;
        return !out.empty();
    }
    out.clear();
    ywx::XPtr<ywx::XIterator> fields;
    m_item->GetFields(fields);
    for (const ywx::XPtr<ywx::XObj>& object : ywx::ItemsOf(fields.Get())) {
        if (ywx::XChFieldDef* field = object ? object->AsFieldDef() : nullptr) {
            out.push_back(std::make_shared<CFieldDef>(field));
        }
    }
    return !out.empty();
}

}  // namespace Report
