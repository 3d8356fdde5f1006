#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "core/XPtr.h"
#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class XChDrawing;
}

namespace QV4_WRITE {

// A drawing that lies freely on a chart, written as one "freeObject" element. Free objects are
// kept in no list: the free-objects section numbers each by its place among the chart's
// drawings and writes it at once.
class ChCqvFreeObjInfo : public ChCqv {
public:
    explicit ChCqvFreeObjInfo(ywx::XChDrawing* drawing);

    // The same drawing object.
    bool IsSameAs(const ChCqv& other) const override;
    // The element with its rectangle, what the kind adds and, for a drawing anchored to a
    // written position, its anchor; false when what the kind adds cannot be written.
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) final;
    QString GetIdPrefix() const override { return QStringLiteral("FreeObj_"); }

    ywx::XPtr<ywx::XChDrawing> drawing;

protected:
    virtual bool WriteKind(QV4::CXmlWriteContext& writer, Element freeObject) = 0;
};

}  // namespace QV4_WRITE
