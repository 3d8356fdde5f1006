#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class XChSubChart;
}

namespace QV4_WRITE {

// A chart's own settings: its title with the text info that styles it, and the ids of its
// box, print and space infos.
class ChCqvChartInfo final : public ChCqv {
public:
    // The title is the plain text of the chart's title, in the code page of the charset.
    ChCqvChartInfo(ywx::XChSubChart* chart, const QString& titleRef, const QString& boxRef,
                   const QString& printRef, const QString& spaceRef, int32_t charset);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("chart_"); }
    bool SameValues(const ChCqvChartInfo& other) const;
    size_t ExactHash() const;

    QByteArray titleBytes;
    QString titleRef;
    QString boxRef;
    QString printRef;
    QString spaceRef;
    int32_t charset = 0;
};

}  // namespace QV4_WRITE
