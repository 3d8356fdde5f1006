#pragma once

// Fakes for painting boxes: pictures that record how they are drawn, items with cell borders,
// and an arranger that holds elements in a fixed grid.

#include <QImage>
#include <QPainter>
#include <map>
#include <memory>
#include <vector>

#include "BoxArrangerFakes.h"
#include "FakePicture.h"
#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/IContentArranger.h"
#include "core/XObj.h"
#include "platform/graphics/CGraphics.h"
#include "styles/CBoxStyle.h"
#include "styles/IPUPicture.h"
#include "util/IQvImage.h"

namespace qvtest {

// An image that remembers its last drawing.
class CRecordingPicture final : public IQvImage {
public:
    int32_t GetSourceKind() override { return kImageEmbedded; }
    void Release() override {}
    bool GetSizeInches(double& w, double& h) override
    {
        w = width;
        h = height;
        return width > 0 && height > 0;
    }
    bool DrawOnGraphics(QPainter&, const CImgDrawRequest& request) override
    {
        drawn = request.rectF;
        transparency = request.transparency;
        ++draws;
        return true;
    }

    double width = 0;
    double height = 0;
    QRectF drawn;
    float transparency = -1;
    int draws = 0;
};

// A label item with a full border style on any of its sides (1 left to 4 bottom).
class CBorderItem final : public ywx::CAutoObj, public CQuietItem<ywxl6::ILSItem> {
public:
    int32_t GetItemKind() override { return -1; }
    void GetBorder(int32_t side, ywx::CBoxStyle& style) override
    {
        const auto it = borders.find(side);
        if (it == borders.end()) {
            style.mask = 0;
            return;
        }
        style.CopyFrom(it->second);
        style.mask = it->second.mask;
    }

    std::map<int32_t, ywx::CBoxStyle> borders;
};

// A solid border of a frame type in a colour, every field set.
inline ywx::CBoxStyle SolidBorder(int32_t frameType, ywx::COLORREF colour = 0)
{
    ywx::CBoxStyle s(ywx::CBoxStyle::kAllFieldsMask);
    s.shape = 1;
    s.frameStyle = frameType;
    s.lineColor = colour;
    s.lineStyle = ywx::kPenSolid;
    return s;
}

// An arranger whose elements sit where their own origins put them, in a fixed grid.
class CGridArranger final : public CQuietArranger {
public:
    int GetElementCount() const override { return static_cast<int>(elements.size()); }
    ywx::CQVBoxElement* GetElement(int i) const override
    {
        return i >= 0 && i < GetElementCount() ? elements[static_cast<size_t>(i)] : nullptr;
    }
    void GetElementOrigin(ywx::CDPoint& out, const ywx::CQVBoxElement* element,
                          const ywx::CDPoint& origin, const ywx::CDPoint&,
                          const ywx::CDSize&) const override
    {
        const auto it = cells.find(element);
        out = it == cells.end() ? origin : origin.Add(it->second.x, it->second.y);
    }
    double GetStripTotal(bool strip1) const override { return strip1 ? strip1Total : 0; }
    int GetRowCount() const override { return rows; }
    int GetColumnCount() const override { return columns; }
    double GetRowGap(int) const override { return gap; }
    double GetColumnGap(int) const override { return gap; }
    bool IsSubBoxArranger() const override { return false; }
    ywx::CDPoint GetMeasuredSize() const override { return {}; }
    void Arrange(ywx::IElementLayoutContext*, ywx::IContentBox*, ywxl6::ILSBoxLayout*,
                 const ywx::CDPoint&) override
    {
    }

    std::vector<ywx::CQVBoxElement*> elements;
    // Where an element's cell begins, from the box origin; the origin itself when not given.
    std::map<const ywx::CQVBoxElement*, ywx::CDPoint> cells;
    int rows = 1;
    int columns = 1;
    double gap = 0;
    double strip1Total = 0;
};

// A white image at 96 dots per inch and a surface over it in inches.
struct SInchCanvas {
    explicit SInchCanvas(int w = 300, int h = 300, QColor fill = Qt::white)
        : image(w, h, QImage::Format_ARGB32)
    {
        image.fill(fill);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        painter = std::make_unique<QPainter>(&image);
        g = std::make_unique<qvplatform::CGraphics>(*painter, 96, 96);
        g->SetPageUnit(qvplatform::kUnitInch);
    }
    // The colour at a point in inches; the painting so far is flushed.
    QColor At(double x, double y)
    {
        painter->end();
        const QColor c = image.pixelColor(static_cast<int>(x * 96), static_cast<int>(y * 96));
        painter->begin(&image);
        g = std::make_unique<qvplatform::CGraphics>(*painter, 96, 96);
        g->SetPageUnit(qvplatform::kUnitInch);
        return c;
    }

    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<qvplatform::CGraphics> g;
};

}  // namespace qvtest
