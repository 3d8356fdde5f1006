#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "panels/info/CItemBase.h"
#include "panels/info/CSummary.h"
#include "reports/XChRepGroupItem.h"
#include "styles/CRepGroupStyle.h"

namespace Report {

// A grouping level of a report, or the report group (field id -1) whose summaries and count
// mode apply to the whole report: over a chart report's group item, or from a predefined
// definition.
class CGroup : public CItemBase {
public:
    explicit CGroup(ywx::XChRepGroupItem* item);
    CGroup(std::shared_ptr<CFieldDef> field, const QString& caption,
           const ywx::CTextStyle& textStyle, const ywx::CRepGroupStyle& groupStyle,
           std::vector<std::shared_ptr<CSummary>> summaries);

    int32_t GetField(std::shared_ptr<CFieldDef>* out) override;
    bool GetTextStyle(ywx::CTextStyle& style) override;
    bool GetGroupStyle(ywx::CRepGroupStyle& style);
    bool GetSummaries(std::vector<std::shared_ptr<CSummary>>& out);
    // The summary of the kind; false when there is none.
    bool GetSummary(int32_t kind, std::shared_ptr<CSummary>& out);
    void GetCaption(QString& out) const { out = m_caption; }

private:
    ywx::XPtr<ywx::XChRepGroupItem> m_item;
    ywx::CRepGroupStyle m_groupStyle{0};
    std::vector<std::shared_ptr<CSummary>> m_summaries;
    ywx::CTextStyle m_textStyle{0};
    std::shared_ptr<CFieldDef> m_field;
    QString m_caption;
};

}  // namespace Report
