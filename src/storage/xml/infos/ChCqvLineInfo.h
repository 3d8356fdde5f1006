/*
 * Holds one line's appearance as plain values, with its shadow and arrows as ids of other records,
 * so that lines can be compared, hashed and written under a LineInfo_ id.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CLineStyle;
}

namespace QV4_WRITE {

// One line appearance: direction, pen, width, colour, and the ids of its shadow and arrows.
class ChCqvLineInfo final : public ChCqv {
public:
    ChCqvLineInfo(const ywx::CLineStyle& style, const QString& shadowRef,
                  const QString& startArrowRef, const QString& endArrowRef);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("LineInfo_"); }
    bool SameValues(const ChCqvLineInfo& other) const;
    // Records that SameValues accepts must hash alike, or a lookup by hash would miss the match.
    size_t ExactHash() const;

    int32_t direction = 0;
    int32_t pen = 0;
    double width = 0;
    uint32_t colour = 0;
    QString startArrowRef;
    QString endArrowRef;
    QString shadowRef;
};

}  // namespace QV4_WRITE
