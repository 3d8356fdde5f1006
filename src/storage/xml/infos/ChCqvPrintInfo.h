/*
 * Holds a chart's page settings as plain values that can be compared, hashed and written to XML
 * under a PrintInfo_ id.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CSubChartStyle;
}

namespace QV4_WRITE {

// The page settings of a chart.
class ChCqvPrintInfo final : public ChCqv {
public:
    explicit ChCqvPrintInfo(const ywx::CSubChartStyle& style);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("PrintInfo_"); }
    bool SameValues(const ChCqvPrintInfo& other) const;
    // Leaves out the margins and the overlap, which SameValues compares with a tolerance.
    size_t ExactHash() const;

    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
    bool centerHorizontally = false;
    bool centerVertically = false;
    // Set when the pages go down, then over.
    bool downThenOver = false;
    double pageOverlap = 0;
    // Both page counts are written only above 1; a missing attribute covers 0 and 1.
    int32_t pagesAcross = 0;
    int32_t pagesDown = 0;
    int32_t orientation = 0;
    int32_t paperSize = 0;
};

}  // namespace QV4_WRITE
