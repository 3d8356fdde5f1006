#pragma once

#include <cstdint>

namespace ywx {

class XObj;

// Draws the preview picture of a project: the drawing layer registers itself once at start-up.
class XThumbnailRenderer {
public:
    // Renders the source (a box design, a design-template project or a sub-chart) as a bitmap
    // file of width by height pixels with a 256-colour table into the buffer, writing at most
    // capacity bytes; answers the bytes written, 0 when nothing was drawn.
    virtual int32_t RenderThumbnail(XObj* source, int32_t width, int32_t height, uint8_t* buffer,
                                    int32_t capacity) = 0;

protected:
    ~XThumbnailRenderer() = default;
};

// The registered renderer; null while none is registered, and then no thumbnail is made.
inline XThumbnailRenderer*& ThumbnailRenderer()
{
    static XThumbnailRenderer* renderer = nullptr;
    return renderer;
}

// Answers the renderer registered before.
inline XThumbnailRenderer* RegisterThumbnailRenderer(XThumbnailRenderer* renderer)
{
    XThumbnailRenderer* old = ThumbnailRenderer();
    ThumbnailRenderer() = renderer;
    return old;
}

}  // namespace ywx
