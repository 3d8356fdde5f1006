#include "text/RichTextDrawing.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/CGraphics.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ShadowOffset.h"
#include "text/CAuxRichEdit.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

using qvplatform::CGraphics;

constexpr double kTwipsPerInch = 1440.0;
// Rich text keeps this inset from the left and right edges of its rectangle.
constexpr double kInsetTwips = 4.0;
constexpr int kMaxShadowCopies = 256;

void LoadText(CAuxRichEdit& edit, const CTextStyle& style, QStringView text)
{
    ApplyStyleToEdit(edit, style);
    if (text.isEmpty()) {
        edit.RichEditSetTextEx(u"");
        edit.ApplyTextStyleAll(style);
    } else {
        edit.StreamInRtf(text);
    }
    edit.SetMargins(0, 0);
}

constexpr qint64 kOwnColours = -1;
constexpr size_t kDocumentCacheLimit = 256;

QString StyleKey(const CTextStyle& s)
{
    const LOGFONTW& f = s.logFont;
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(s.mask)
        .arg(s.FaceName())
        .arg(f.lfHeight)
        .arg(f.lfWeight)
        .arg(f.lfItalic * 4 + f.lfUnderline * 2 + f.lfStrikeOut)
        .arg(f.lfCharSet)
        .arg(s.color)
        .arg(s.align)
        .arg(s.wordWrap);
}

// Documents laid out from a text in a style (and, for shadows, in one colour), most recently
// used first, so that a repaint reads no RTF. Kept per thread, as the hidden edits are.
class CDocumentCache {
public:
    QTextDocument* Get(const CTextStyle& style, QStringView text, bool wrap, qint64 colour)
    {
        QString key = StyleKey(style);
        key += QChar(u'\x1');
        key += QString::number(colour);
        key += QChar(wrap ? u'w' : u'n');
        key += text;
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_order.splice(m_order.begin(), m_order, found->second);
            return m_order.front().second.get();
        }
        CAuxRichEdit* edit = GetThreadAuxRichEdit(wrap);
        if (edit == nullptr || edit->Document() == nullptr) {
            return nullptr;
        }
        LoadText(*edit, style, text);
        if (colour != kOwnColours) {
            edit->SetTextColorAll(static_cast<COLORREF>(colour));
        }
        std::unique_ptr<QTextDocument> doc(edit->Document()->clone());
        if (m_order.size() >= kDocumentCacheLimit) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
        m_order.emplace_front(key, std::move(doc));
        m_index.emplace(key, m_order.begin());
        return m_order.front().second.get();
    }

private:
    using Entry = std::pair<QString, std::unique_ptr<QTextDocument>>;
    std::list<Entry> m_order;
    std::unordered_map<QString, std::list<Entry>::iterator> m_index;
};

QTextDocument* CachedDocument(const CTextStyle& style, QStringView text, qint64 colour)
{
    thread_local CDocumentCache cache;
    return cache.Get(style, text, style.wordWrap != 0, colour);
}

// Lays a document out for a rectangle of device pixels of a device of the given resolution
// and paints it there; the painter's transform maps those pixels to the device.
void RenderRichTextRange(QTextDocument& doc, bool wrap, QPainter& painter, const RECT& rect,
                         double dpiX, double dpiY)
{
    // The document measures in screen pixels.
    const SScreenDpi screen = GetScreenDpi();
    const double inset = kInsetTwips * dpiX / kTwipsPerInch;
    const double width = std::max(0.0, rect.right - rect.left - 2 * inset);
    const double height = std::max(0, rect.bottom - rect.top);
    const double toDeviceX = dpiX / screen.x;
    const double toDeviceY = dpiY / screen.y;
    QTextOption option = doc.defaultTextOption();
    const QTextOption::WrapMode mode =
        wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    if (option.wrapMode() != mode) {
        option.setWrapMode(mode);
        doc.setDefaultTextOption(option);
    }
    // Without wrapping lines keep their length, but still align in the rectangle's width: a
    // centred title stands in the middle of its band, not at its left end. A line longer than
    // the rectangle starts at its left edge, as it did before.
    double textWidth = std::round(width / toDeviceX);
    if (!wrap && doc.idealWidth() > textWidth) {
        textWidth = -1.0;
    }
    if (doc.textWidth() != textWidth) {
        doc.setTextWidth(textWidth);
    }

    painter.save();
    painter.setClipRect(QRectF(rect.left, rect.top, rect.right - rect.left, height),
                        Qt::IntersectClip);
    painter.setWorldTransform(QTransform::fromScale(toDeviceX, toDeviceY) *
                              QTransform::fromTranslate(rect.left + inset, rect.top) *
                              painter.worldTransform());
    doc.drawContents(&painter, QRectF(0, 0, width / toDeviceX, height / toDeviceY));
    painter.restore();
}

// Paints a document laid out at screen resolution for a device rectangle of devWidth by
// devHeight pixels, scaled into a world rectangle.
void DrawScaledInto(CGraphics& g, QTextDocument& doc, bool wrap, int devWidth, int devHeight,
                    const CDRect& world)
{
    if (devWidth <= 0 || devHeight <= 0) {
        return;
    }
    const SScreenDpi screen = GetScreenDpi();
    QPainter& painter = g.Painter();
    painter.save();
    painter.setWorldTransform(
        QTransform::fromScale(world.Width() / devWidth, world.Height() / devHeight) *
        QTransform::fromTranslate(world.left, world.top) * g.GetDeviceTransform());
    RenderRichTextRange(doc, wrap, painter, RECT{0, 0, devWidth, devHeight}, screen.x, screen.y);
    painter.restore();
}

// Offsets of a shadow's copies in world units: one for a drop shadow, else a trail one device
// pixel apart at the text scale, at most kMaxShadowCopies spread over the same length.
std::vector<CDPoint> ShadowCopies(const CGraphics& g, const CShadowStyle& shadow, double scale)
{
    const CDPoint d = ShadowOffset(shadow);
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) {
        return {};
    }
    if (shadow.style == CShadowStyle::kShadowDrop) {
        return {d};
    }
    const double steps =
        std::max(g.GetDpiX() * std::fabs(d.x), g.GetDpiY() * std::fabs(d.y)) * scale;
    if (!(steps > 0) || !std::isfinite(steps)) {
        return {};
    }
    const double n = std::trunc(steps + 0.5);
    const int count = static_cast<int>(std::min(n, double(kMaxShadowCopies)));
    const double spacing = count > 0 ? n / count : 0;
    std::vector<CDPoint> copies;
    copies.reserve(count);
    for (int j = 1; j <= count; ++j) {
        copies.push_back({d.x / steps * j * spacing, d.y / steps * j * spacing});
    }
    return copies;
}

void DrawRichTextShadow(CGraphics& g, const CTextStyle& style, QStringView text,
                        const CDRect& target, const CShadowStyle& shadow, double textScale,
                        const RECT& device)
{
    const int kind = shadow.style;
    const std::vector<CDPoint> copies = ShadowCopies(g, shadow, textScale);
    const bool twoPasses =
        kind == CShadowStyle::kShadowRaised || kind == CShadowStyle::kShadowSunken;
    const int width = device.right - device.left;
    const int height = device.bottom - device.top;
    const bool wrap = style.wordWrap != 0;
    for (int pass = 0; pass < (twoPasses ? 2 : 1); ++pass) {
        const bool firstColour = kind == CShadowStyle::kShadowDrop ||
                                 kind == CShadowStyle::kShadowCont ||
                                 (kind == CShadowStyle::kShadowRaised && pass == 0) ||
                                 (kind == CShadowStyle::kShadowSunken && pass == 1);
        QTextDocument* doc =
            CachedDocument(style, text, firstColour ? shadow.shadowColor : shadow.hiliteColor);
        if (doc == nullptr) {
            return;
        }
        const double sign = pass == 0 ? 1.0 : -1.0;
        for (const CDPoint& c : copies) {
            CDRect moved = target;
            moved.Offset(sign * c.x, sign * c.y);
            DrawScaledInto(g, *doc, wrap, width, height, moved);
        }
    }
}

RECT Rounded(const CDRect& r)
{
    return r.ToRect();
}

// Whether the surface is drawn by the raster engine, which paints nothing through an empty
// clip.
bool IsRasterSurface(CGraphics& g)
{
    const QPaintEngine* engine = g.Painter().paintEngine();
    return engine != nullptr && engine->type() == QPaintEngine::Raster;
}

}  // namespace

CDRect ToDeviceRect(const CGraphics* g, const CDRect& rect, double dpiX, double dpiY)
{
    CDRect r = rect;
    if (g != nullptr) {
        const QTransform t = g->GetTransform();
        r.Offset(t.dx(), t.dy());
        if (dpiX <= 0) dpiX = g->GetDpiX();
        if (dpiY <= 0) dpiY = g->GetDpiY();
    }
    r.SetRect(r.left * dpiX, r.top * dpiY, r.right * dpiX, r.bottom * dpiY);
    return r;
}

void DrawRichTextScaled(CGraphics* g, const CTextStyle& style, QStringView text,
                        const CDRect& target, double textScale, bool exact,
                        const CShadowStyle* shadow, bool rectInPixels)
{
    if (g == nullptr) {
        return;
    }
    const bool wrap = style.wordWrap != 0;
    const bool hasShadow = shadow != nullptr && shadow->style != CShadowStyle::kShadowNone;
    const SScreenDpi screen = GetScreenDpi();

    if (!exact) {
        RECT device = Rounded(ToDeviceRect(g, target));
        // Text whose rectangle rounds to no pixel row is clipped away whole on a raster surface
        // (the screen), its shadows with it: far zoomed out most texts are, and are not read and
        // laid out for nothing. Other surfaces (vector files) are given the text as before.
        if (device.bottom <= device.top && IsRasterSurface(*g)) {
            return;
        }
        QTextDocument* doc = CachedDocument(style, text, kOwnColours);
        if (doc == nullptr) {
            return;
        }
        if (hasShadow) {
            DrawRichTextShadow(*g, style, text, target, *shadow, textScale,
                               RECT{0, 0, device.right - device.left, device.bottom - device.top});
            doc = CachedDocument(style, text, kOwnColours);
        }
        device.right += 1;
        QPainter& painter = g->Painter();
        painter.save();
        painter.setWorldTransform(QTransform());
        RenderRichTextRange(*doc, wrap, painter, device, g->GetDpiX(), g->GetDpiY());
        painter.restore();
        return;
    }

    const RECT device =
        rectInPixels ? Rounded(target) : Rounded(ToDeviceRect(g, target, screen.x, screen.y));
    const int width = device.right - device.left;
    const int height = device.bottom - device.top;
    // The same for a rectangle of no pixels either way.
    if (width <= 0 || height <= 0) {
        return;
    }
    QTextDocument* doc = CachedDocument(style, text, kOwnColours);
    if (doc == nullptr) {
        return;
    }
    if (hasShadow) {
        DrawRichTextShadow(*g, style, text, target, *shadow, textScale, device);
        doc = CachedDocument(style, text, kOwnColours);
    }
    DrawScaledInto(*g, *doc, wrap, width, height, target);
}

void DrawRichTextToDC(CGraphics& g, bool wordWrap, QStringView text, const RECT& rect)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(wordWrap);
    if (edit == nullptr) {
        return;
    }
    if (text.isEmpty()) {
        edit->RichEditSetTextEx(u"");
        edit->SetSel(0, -1);
    } else {
        edit->StreamInRtf(text);
    }
    edit->SetMargins(0, 0);
    if (edit->Document() == nullptr) {
        return;
    }
    QPainter& painter = g.Painter();
    painter.save();
    painter.setWorldTransform(QTransform());
    RenderRichTextRange(*edit->Document(), wordWrap, painter, rect, g.GetDpiX(), g.GetDpiY());
    painter.restore();
}

}  // namespace ywx
