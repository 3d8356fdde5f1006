/*
 * Holds three arrow measures as an info record that can be compared and written under an
 * "ArrowInfo_" id.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
struct CArrowFormat;
}

namespace QV4_WRITE {

// One arrow head: its height, length and offset.
class ChCqvArrowInfo final : public ChCqv {
public:
    explicit ChCqvArrowInfo(const ywx::CArrowFormat& arrow);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("ArrowInfo_"); }
    bool SameValues(const ChCqvArrowInfo& other) const;
    // The same hash for every arrow means two that SameValues accepts can never hash apart;
    // telling arrows apart is left to SameValues.
    size_t ExactHash() const { return 0; }

    double height = 0;
    double length = 0;
    double offset = 0;
};

}  // namespace QV4_WRITE
