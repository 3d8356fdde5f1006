#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CAuxLineStyle;
class XObj;
}  // namespace ywx

namespace QV4_WRITE {

// One auxiliary line between two boxes. Aux lines are kept in no list: the aux-lines section
// numbers the lines it writes.
class ChCqvAuxLineInfo final : public ChCqv {
public:
    // An edge code of 5 is written as 4.
    ChCqvAuxLineInfo(const ywx::CAuxLineStyle& style, const QString& lineRef);

    bool IsSameAs(const ChCqv& other) const override;
    // False when an end names a box the hierarchy section did not write; the section leaves such
    // a line out before it numbers it (EndsWritten).
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("Auxline_"); }
    bool SameValues(const ChCqvAuxLineInfo& other) const;
    size_t ExactHash() const;
    // Whether both ends name boxes that the hierarchy section wrote.
    bool EndsWritten(const QV4::CXmlWriteContext& writer) const;
    // The key of an end: the id of the box object; -1 for none.
    static int32_t BoxKey(ywx::XObj* end);

    int8_t edgeOne = 0;
    int32_t boxOne = -1;
    int8_t edgeTwo = 0;
    int32_t boxTwo = -1;
    double d1 = 0;
    double d2 = 0;
    double d3 = 0;
    QString lineRef;
};

}  // namespace QV4_WRITE
