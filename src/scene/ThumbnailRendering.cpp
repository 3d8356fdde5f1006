#include "scene/ThumbnailRendering.h"

#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/CProject.h"
#include "core/XThumbnailRenderer.h"
#include "scene/PreviewPicture.h"
#include "storage/templates/CBranchTemplateApplier.h"

namespace ywx {

namespace {

class CPreviewRenderer final : public XThumbnailRenderer {
public:
    int32_t RenderThumbnail(XObj* source, int32_t width, int32_t height, uint8_t* buffer,
                            int32_t capacity) override
    {
        if (!source || !buffer || capacity <= 0 || width <= 0 || height <= 0) {
            return 0;
        }
        // Text cannot be measured or drawn without a GUI application (a program run without
        // one, such as a converter, makes no previews).
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            return 0;
        }
        CDataUnknown* data = source->AsDataObject();
        if (data && dynamic_cast<CProject*>(data)) {
            // A branch template has no chart of its own: it shows the one it makes.
            std::vector<uint8_t> picture;
            int32_t bytes = 0;
            int32_t w = width;
            int32_t h = height;
            if (CBranchTemplateApplier(source).RenderPreview(picture, bytes, w, h, true) == 0 ||
                bytes <= 0 || bytes > capacity || static_cast<size_t>(bytes) > picture.size()) {
                return 0;
            }
            std::copy_n(picture.begin(), bytes, buffer);
            return bytes;
        }
        QByteArray picture(capacity, '\0');
        int32_t size = capacity;
        int32_t w = width;
        int32_t h = height;
        if (MakePreviewPicture(picture, size, w, h, source) == kPreviewNone || size <= 0 ||
            size > capacity) {
            return 0;
        }
        std::copy_n(picture.constData(), size, reinterpret_cast<char*>(buffer));
        return size;
    }
};

}  // namespace

void RegisterPreviewRenderer()
{
    static CPreviewRenderer renderer;
    RegisterThumbnailRenderer(&renderer);
}

}  // namespace ywx
