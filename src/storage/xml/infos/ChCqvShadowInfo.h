#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CShadowStyle;
}

namespace QV4_WRITE {

// One shadow of a box, line or text: kind, offsets with the quadrant they fall into, colours.
class ChCqvShadowInfo final : public ChCqv {
public:
    // Every shadow of kind "none" gives the same all-zero record, whatever else it holds.
    explicit ChCqvShadowInfo(const ywx::CShadowStyle& style);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("ShadowInfo_"); }
    bool SameValues(const ChCqvShadowInfo& other) const;
    size_t ExactHash() const;

    int32_t style = 0;
    double offsetX = 0;
    double offsetY = 0;
    int32_t direction = 0;
    uint32_t shadowColor = 0;
    uint32_t hiliteColor = 0;
};

}  // namespace QV4_WRITE
