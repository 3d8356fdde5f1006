#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "storage/xml/infos/ChCqv.h"
#include "styles/IL6BoxLayout.h"

namespace QV4_WRITE {

// One box content layout: its label grid in three bands (header rows, regular rows, footer
// rows) and the box's four inner margins.
class ChCqvLayoutInfo final : public ChCqv {
public:
    explicit ChCqvLayoutInfo(ywxl6::ILSBoxLayout* layout);

    bool IsSameAs(const ChCqv& other) const override;
    // False when a label writer fails.
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("LayoutInfo_"); }
    // The same layout: the same project layout by its id, or, for a layout of an item (which
    // has no id), the same layout object.
    bool SameValues(const ChCqvLayoutInfo& other) const;
    size_t ExactHash() const;

    bool WriteBoxLabels(QV4::CXmlWriteContext& writer, Element parent, QStringView indent);
    bool WriteEdgeLabels(QV4::CXmlWriteContext& writer, Element parent, bool footer,
                         QStringView indent);

    ywx::XPtr<ywxl6::ILSBoxLayout> layout;
    // Per regular row, the most items any of its cells holds.
    std::vector<int32_t> lineCounts;

private:
    void CountRowLines();
    // Sets "fieldDefRef" when the item shows a field, writing the field definition first when
    // the writer has not; false when it could not be written.
    bool ReferField(QV4::CXmlWriteContext& writer, Element cell, ywxl6::ILSItem* item);
    int32_t LayoutKey() const;
};

}  // namespace QV4_WRITE
