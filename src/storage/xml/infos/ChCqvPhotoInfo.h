#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

class IQvImage;
namespace ywx {
class CPictureStyle;
class CQvImageStyle;
}  // namespace ywx

namespace QV4_WRITE {

// How a picture is placed: alignment, whether it keeps its aspect ratio, and its target size.
class ChCqvPhotoInfo final : public ChCqv {
public:
    // The target size is what the picture gives for the style; 0 by 0 without a picture.
    ChCqvPhotoInfo(const ywx::CPictureStyle& style, IQvImage* picture);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("PhotoInfo_"); }
    bool SameValues(const ChCqvPhotoInfo& other) const;
    size_t ExactHash() const;

    bool stretch = false;
    int32_t alignment = 0;
    double width = 0;
    double height = 0;
};

// The placement of a picture that an image style gives: each field the image style sets, and only
// those.
ywx::CPictureStyle PlacementFromImageStyle(const ywx::CQvImageStyle& image);

}  // namespace QV4_WRITE
