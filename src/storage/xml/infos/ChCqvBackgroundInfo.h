#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CBackgroundValue;
}

namespace QV4_WRITE {

// A box background: transparent, a colour, a gradient, a texture or a picture; textures and
// pictures name their file infos.
class ChCqvBackgroundInfo final : public ChCqv {
public:
    enum EStyle : int32_t {
        kTransparent = 0,
        kSimple = 1,
        kGradient = 2,
        kTexture = 3,
        kPicture = 4,
    };
    // The background kind is the low six bits of the record's kind word.
    static constexpr uint32_t kKindMask = 0x3F;
    // Only the values that belong to the background's kind are taken.
    ChCqvBackgroundInfo(const ywx::CBackgroundValue& background, const QString& textureRef,
                        const QString& pictureRef);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("BackgroundInfo_"); }
    bool SameValues(const ChCqvBackgroundInfo& other) const;
    size_t ExactHash() const;

    int32_t style = kTransparent;
    bool boxAligned = false;
    uint32_t colour = 0;
    int32_t gradDirection = 0;
    int32_t gradDouble = 0;
    uint8_t gradVariation = 0;
    uint32_t gradColor1 = 0;
    uint32_t gradColor2 = 0;
    uint32_t pictureColour = 0;
    QString textureRef;
    QString pictureRef;
    bool stretch = true;
};

}  // namespace QV4_WRITE
