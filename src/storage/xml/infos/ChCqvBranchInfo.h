#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

namespace ywx {
class XChPosition;
}

namespace QV4_WRITE {

// How the branch under one position is arranged, with the lines that join it upwards and
// downwards. It keeps the line styles themselves and registers their line infos only when it is
// written, so the branch list is written before the shadow, arrow and line lists.
class ChCqvBranchInfo final : public ChCqv {
public:
    // Alignment codes of a branch.
    enum EAlign : int32_t {
        kAlignLeft = 0,
        kAlignRight = 2,
        kAlignCenter = 6,
    };
    explicit ChCqvBranchInfo(ywx::XChPosition* position);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("BranchInfo_"); }
    bool SameValues(const ChCqvBranchInfo& other) const;
    size_t ExactHash() const;

    int32_t style = 0;
    int32_t alignment = kAlignCenter;
    double displacementX = 0;
    double displacementY = 0;
    double boxDisplacementX = 0;
    double boxDisplacementY = 0;
    ywx::CLineStyle inLine{0};
    ywx::CShadowStyle inShadow{0};
    ywx::CLineStyle outLine{0};
    ywx::CShadowStyle outShadow{0};
};

}  // namespace QV4_WRITE
