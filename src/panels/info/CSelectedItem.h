#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "core/XPtr.h"
#include "panels/info/CItemBase.h"
#include "reports/XChRepSelItem.h"

namespace Report {

// A column of a report: over a chart report's selected item, or from a predefined definition.
class CSelectedItem : public CItemBase {
public:
    explicit CSelectedItem(ywx::XChRepSelItem* item);
    CSelectedItem(std::shared_ptr<CFieldDef> field, const QString& caption,
                  const ywx::CTextStyle& textStyle);

    // A predefined Relationship column (-2) leaves out as it was.
    int32_t GetField(std::shared_ptr<CFieldDef>* out) override;
    bool GetTextStyle(ywx::CTextStyle& style) override;
    void GetCaption(QString& out) const;

private:
    ywx::XPtr<ywx::XChRepSelItem> m_item;
    QString m_caption;
    ywx::CTextStyle m_textStyle{0};
    std::shared_ptr<CFieldDef> m_field;
};

}  // namespace Report
