/*
 * Holds tree spacings and the smallest box size as plain values that can be compared and written
 * to XML.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CSpacingStyle;
}

namespace QV4_WRITE {

// One set of tree spacings with the smallest box size.
class ChCqvSpaceInfo final : public ChCqv {
public:
    ChCqvSpaceInfo(const ywx::CSpacingStyle& style, double minWidth, double minHeight);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("SpacingInfo_"); }
    bool SameValues(const ChCqvSpaceInfo& other) const;
    // Constant because each field is a double compared by NearlyEqual: nearly equal records must
    // hash alike, so SameValues alone tells records apart.
    size_t ExactHash() const { return 0; }

    double boxMinWidth = 0;
    double boxMinHeight = 0;
    double topSpacing = 0;
    double bottomSpacing = 0;
    double horizSpacing = 0;
    double vertSpacing = 0;
    double grpDistance = 0;
};

}  // namespace QV4_WRITE
