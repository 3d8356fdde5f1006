#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

class IQvImage;

namespace QV4_WRITE {

// A picture itself: the path or address it was loaded from, or the bytes of a picture kept in
// the project. Photos, pictures and textures share one list and one counter.
class ChCqvFileInfo final : public ChCqv {
public:
    enum EFileKind : int32_t {
        kPhoto = 0,
        kPicture = 1,
        kTexture = 2,
    };
    // Picture formats the record names.
    enum EFormat : int32_t {
        kFormatUnknown = 0,
        kFormatBmp = 1,
        kFormatJpeg = 4,
        kFormatWmf = 7,
    };
    ChCqvFileInfo(IQvImage* picture, int32_t fileKind);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override;
    // Addresses compare without regard to the case of A to Z; bytes compare exactly.
    bool SameValues(const ChCqvFileInfo& other) const;
    size_t ExactHash() const;

    int32_t fileKind = kPhoto;
    int32_t source = 0;
    int32_t format = kFormatUnknown;
    QByteArray data;
    QString address;
};

}  // namespace QV4_WRITE
