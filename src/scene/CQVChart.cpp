/*
 * Answers questions about a chart's model, style and project, and converts positions and sizes
 * between chart units, device units and pixels. The readers fall back to fixed or default values
 * when the model or the project is absent. The conversions share m_extent and m_zoom: positions
 * are shifted by the extent's corner and then scaled, sizes are only scaled. Folding takes the
 * shift, and if wanted the page margins, out of the extent until the matching unfold puts them
 * back, so the two are called in pairs. The fit list is a project option made of packed 8-byte
 * chart keys.
 */
#include "scene/CQVChart.h"

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XVariant.h"
#include "entities/XChAuxLine.h"
#include "model/ModelSupport.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CByteBuffer.h"
#include "styles/CChartStyle.h"
#include "styles/CProjectStyle.h"
#include "text/page/PageSettings.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// A HIMETRIC unit is a hundredth of a millimetre, and an inch has 25.4 mm.
constexpr double kHimetricPerInch = 2540.0;
// The project's style unit, and the unit of a chart without a project.
constexpr double kProjectUnitInches = 1.0 / 144.0;
constexpr double kPlainUnitInches = 1.0 / 72.0;

// Spacing presets of the chart style and the outline's factors for them.
struct SSpacing {
    int preset;
    double x;
    double y;
};
constexpr SSpacing kSpacings[] = {
    {1, 0.25, 0.25}, {2, 0.4, 0.11}, {3, 0.0, 0.0}, {4, 0.0, 0.0}, {5, 0.8, 0.19},
};
// Used for every preset that the table does not list; its own preset number is never compared.
constexpr SSpacing kOtherSpacing{0, 0.25, 0.22};

// Bytes of one fit-list key: the low 32 bits, then the high 32 bits, each little-endian.
constexpr int kFitKeyBytes = 8;

void PutKey(int64_t key, uint8_t* out)
{
    // Unsigned, so the shifts bring in zeros, and the bytes come out in the same order on any
    // machine. The key 0x0102 is written as 02 01 and six zero bytes, the key -1 as eight bytes of
    // FF.
    const auto bits = static_cast<uint64_t>(key);
    for (int i = 0; i < kFitKeyBytes; ++i) {
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

bool ReadFitList(XProject* project, QByteArray& bytes)
{
    XVariant value;
    // An absent project, an absent option and a value that is not bytes all give false and leave
    // the caller's bytes alone.
    if (project == nullptr || !project->GetOption(CQVChart::kFitListOption, 0, value) ||
        value.Kind() != kVarBytes) {
        return false;
    }
    bytes = value.Bytes();
    return true;
}

// The byte offset of the key among the whole 8-byte items; -1 when it is not listed.
qsizetype FindFitKey(const QByteArray& bytes, int64_t key)
{
    uint8_t wanted[kFitKeyBytes];
    PutKey(key, wanted);
    // Leaves out a trailing group that is too short to compare: of 20 bytes the first 16 are
    // searched, at offsets 0 and 8. Stepping by whole keys also keeps a match from straddling two
    // of them.
    const qsizetype whole = bytes.size() - bytes.size() % kFitKeyBytes;
    for (qsizetype at = 0; at < whole; at += kFitKeyBytes) {
        if (std::memcmp(bytes.constData() + at, wanted, kFitKeyBytes) == 0) {
            return at;
        }
    }
    return -1;
}

}  // namespace

CQVChart::CQVChart(XChart* model, const CQVChartAttr* attr, const CDRect* pageRect)
    : CQVPrintElem(this, PublishingDataHolder(), pageRect), m_model(model)
{
    if (attr != nullptr) {
        m_attr = *attr;
    }
    // The title and the headers know the chart from the start, so that keyboard navigation
    // through them works before the first rebuild; the margins learn it at the rebuild.
    m_title.SetChart(this);
    for (int i = 0; i < kHeaderCount; ++i) {
        m_headers[static_cast<size_t>(i)].SetChart(this);
        // Headers count from 1 because GetTitleElement gives 0 to the title.
        m_headers[static_cast<size_t>(i)].SetIndex(i + 1);
    }
    SetZoomFromScreen();
}

CQVChart::~CQVChart()
{
    ClearScene();
    m_lineLabels.Clear();
}

XObj* CQVChart::GetData() const
{
    return m_model;
}

CDRect& CQVChart::GetRect(CDRect& rect) const
{
    rect = m_extent;
    return rect;
}

int CQVChart::GetPageCount(bool single) const
{
    if (single) {
        return 1;
    }
    // Without a layout worked out the chart counts as one page; with 3 columns and 2 rows it has
    // 6.
    const LayoutOptions* layout = GetCachedLayoutOptions();
    if (layout == nullptr) {
        return 1;
    }
    return layout->columns * layout->rows;
}

QString CQVChart::GetText() const
{
    if (m_model == nullptr) {
        return {};
    }
    CDataUnknown* data = m_model->AsDataObject();
    if (data == nullptr) {
        return {};
    }
    XVariant value;
    data->GetValue(value);
    QString name;
    value.ToCString(name);
    // The pair goes first, so that one line break becomes one space; replacing the single
    // characters first would leave two.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name;
}

CProject* CQVChart::GetChartData() const
{
    CDataUnknown* data = m_model != nullptr ? m_model->AsDataObject() : nullptr;
    // A missing model, missing data and a project of another class all end in null, so callers
    // need just one test.
    return data != nullptr ? dynamic_cast<CProject*>(ProjectOf(data)) : nullptr;
}

CQVTitle* CQVChart::GetTitleElement(int index)
{
    if (index == 0) {
        return &m_title;
    }
    if (index >= 1 && index <= kHeaderCount) {
        return &m_headers[static_cast<size_t>(index - 1)];
    }
    return nullptr;
}

const CQVTitle* CQVChart::GetTitleElement(int index) const
{
    // The lookup changes nothing, so dropping const here is harmless and keeps the index rule in
    // one place.
    return const_cast<CQVChart*>(this)->GetTitleElement(index);
}

void CQVChart::SetHighlight(const CQVElement* element)
{
    if (element == nullptr) {
        m_highlight = CDRect();
        return;
    }
    // Copies the rectangle as it is now and does not keep the element, so the highlight does not
    // follow later moves.
    element->GetRect(m_highlight);
}

bool CQVChart::IsReadyToDraw() const
{
    if (m_outlineSuspended || m_model == nullptr) {
        return false;
    }
    CDataUnknown* data = m_model->AsDataObject();
    if (data == nullptr || data->IsDetached()) {
        return false;
    }
    return GetChartData() != nullptr;
}

bool CQVChart::GetChartKey(int64_t& key) const
{
    if (m_model == nullptr) {
        return false;
    }
    key = m_model->GetStorageKey();
    return true;
}

double CQVChart::GetUnitSize() const
{
    // Decided by the model alone; the project is not looked up.
    return m_model != nullptr ? kProjectUnitInches : kPlainUnitInches;
}

namespace {

// A byte of the project style; fallback without project data.
bool ReadProjectSwitch(const CQVChart& chart, uint32_t mask, uint8_t CProjectStyle::*field,
                       bool fallback)
{
    CProject* project = chart.GetChartData();
    if (project == nullptr) {
        return fallback;
    }
    // The mask and the field must name the same setting: the mask requests it and the member
    // pointer reads it back.
    CProjectStyle style(mask);
    if (!project->GetProjectStyle(style)) {
        return fallback;
    }
    return style.*field != 0;
}

}  // namespace

bool CQVChart::LaysOutHiddenBoxes() const
{
    return ReadProjectSwitch(*this, CProjectStyle::kMaskShowHiddenBoxes,
                             &CProjectStyle::showHiddenBoxes, false);
}

bool CQVChart::ShowsSymbols() const
{
    return ReadProjectSwitch(*this, CProjectStyle::kMaskShowSymbols, &CProjectStyle::showSymbols,
                             true);
}

bool CQVChart::ShowsComments() const
{
    // The byte is inverted: a value other than zero gives false here, and without a project the
    // fallback gives true.
    return !ReadProjectSwitch(*this, CProjectStyle::kMaskShowComments, &CProjectStyle::showComments,
                              false);
}

bool CQVChart::ShowsPageGuides() const
{
    return ReadProjectSwitch(*this, CProjectStyle::kMaskSetting10, &CProjectStyle::setting10,
                             false);
}

bool CQVChart::ReadChartStyle(CChartStyle& style) const
{
    return m_model != nullptr && m_model->GetChartStyle(style);
}

int CQVChart::GetSpacingPreset() const
{
    CChartStyle style(CChartStyle::kMaskBoxCode);
    // The result is ignored on purpose of a default: if nothing can be read, the style keeps the
    // value it was constructed with. The style getters further down work the same way.
    ReadChartStyle(style);
    return style.boxCode;
}

void CQVChart::GetSpacingFactors(double& x, double& y) const
{
    // The attribute overrides the chart's own style, which is then not even read.
    if (m_attr.zeroSpacing) {
        x = 0.0;
        y = 0.0;
        return;
    }
    const int preset = GetSpacingPreset();
    // Starts from the fallback and is replaced on a match: preset 2 gives 0.4 and 0.11, while
    // preset 9 keeps 0.25 and 0.22.
    SSpacing chosen = kOtherSpacing;
    for (const SSpacing& spacing : kSpacings) {
        if (spacing.preset == preset) {
            chosen = spacing;
        }
    }
    x = chosen.x;
    y = chosen.y;
}

bool CQVChart::GetStyleFlag4096() const
{
    CChartStyle style(CChartStyle::kMaskEmptyBoxFlag);
    ReadChartStyle(style);
    return style.emptyBoxFlag != 0;
}

bool CQVChart::GetStyleFlag4000() const
{
    CChartStyle style(CChartStyle::kMaskChartFlag4);
    ReadChartStyle(style);
    return style.chartFlag4 != 0;
}

int CQVChart::GetOrientation() const
{
    CChartStyle style(CChartStyle::kMaskChartValue1);
    ReadChartStyle(style);
    return style.chartValue1;
}

int CQVChart::GetAlignmentBits() const
{
    CChartStyle style(CChartStyle::kMaskChartValue2);
    ReadChartStyle(style);
    return style.chartValue2;
}

int CQVChart::LevelValue(const std::vector<int>& values, int level)
{
    // Levels count from 1. With the values {4, 7}, level 2 gives 7, and levels 0 and 3 give 1.
    if (level < 1 || static_cast<size_t>(level) > values.size()) {
        return 1;
    }
    return values[static_cast<size_t>(level - 1)];
}

void CQVChart::FillMarkedIds()
{
    // Adds to what is already there. The vector keeps the order and any repeats, the set holds
    // each id once.
    for (int32_t id : ReadInt32Option(GetChartData(), kMarkedIdsOption, kMarkedIdsScope)) {
        m_markedIds.push_back(id);
        m_markedIdSet.insert(id);
    }
}

bool CQVChart::FitListContains(XProject* project, int64_t key)
{
    QByteArray bytes;
    return ReadFitList(project, bytes) && FindFitKey(bytes, key) >= 0;
}

bool CQVChart::FitListRemove(XProject* project, int64_t key)
{
    QByteArray bytes;
    if (!ReadFitList(project, bytes)) {
        return false;
    }
    // Finds the first match only, so a key listed twice stays listed once. When the key is not
    // found the option is not written.
    const qsizetype at = FindFitKey(bytes, key);
    if (at < 0) {
        return false;
    }
    // The other items keep their order; a trailing group shorter than a key stays as it is.
    bytes.remove(at, kFitKeyBytes);
    return project->SetOption(
        kFitListOption, 0,
        XVariant::InitBytes(static_cast<int32_t>(bytes.size()), bytes.constData()));
}

bool CQVChart::IsInFitList() const
{
    int64_t key = 0;
    return GetChartKey(key) && FitListContains(GetChartData(), key);
}

bool CQVChart::RemoveFromFitList()
{
    int64_t key = 0;
    return GetChartKey(key) && FitListRemove(GetChartData(), key);
}

bool CQVChart::GetModelCurrentObjects(XObj*& first, XObj*& second) const
{
    // The model does not tell its current objects yet.
    first = nullptr;
    second = nullptr;
    return false;
}

void CQVChart::BuildAuxLines()
{
    // Comes before the early return, so a model without lines also leaves the list empty.
    m_auxLines.Clear();
    XPtr<XIterator> lines;
    if (m_model == nullptr || !m_model->GetAuxLines(lines) || lines.IsNull()) {
        return;
    }
    lines->Reset();
    XPtr<XObj> item;
    while (lines->Next(item)) {
        auto line = XPtr<XChAuxLine>::Cast(item.Get());
        if (!line.IsNull()) {
            // Keeps the model's order, which is the order that GetNext and GetPrevious of a line
            // walk through. Items of other types are passed over.
            m_auxLines.AddTail(new CQVAuxLine(line.Get(), this));
        }
    }
}

// ---- Coordinates and zoom ----

void CQVChart::ToDevicePoint(CDPoint& p) const
{
    // The shift is in chart units and so comes before the zoom. With an extent starting at 0.5 and
    // a zoom of 96, x = 1 becomes 144; ToChartPoint goes back by 144 / 96 - 0.5 = 1.
    p.x = (p.x + m_extent.left) * m_zoom.x;
    p.y = (p.y + m_extent.top) * m_zoom.y;
}
void CQVChart::ToChartPoint(CDPoint& p) const
{
    p.x = p.x / m_zoom.x - m_extent.left;
    p.y = p.y / m_zoom.y - m_extent.top;
}

void CQVChart::ToDeviceRect(CDRect& r) const
{
    r.Offset(m_extent.left, m_extent.top);
    r.SetRect(r.left * m_zoom.x, r.top * m_zoom.y, r.right * m_zoom.x, r.bottom * m_zoom.y);
}

void CQVChart::ToChartRect(CDRect& r) const
{
    // Undoes ToDeviceRect in reverse order: first the zoom, then the shift.
    r.SetRect(r.left / m_zoom.x, r.top / m_zoom.y, r.right / m_zoom.x, r.bottom / m_zoom.y);
    r.Offset(-m_extent.left, -m_extent.top);
}

void CQVChart::ScaleToDevice(CDPoint& s) const
{
    ScaleToDeviceXY(s.x, s.y);
}
void CQVChart::ScaleToDevice(CDSize& s) const
{
    ScaleToDeviceXY(s.cx, s.cy);
}

void CQVChart::ScaleToChart(CDPoint& s) const
{
    s.x /= m_zoom.x;
    s.y /= m_zoom.y;
}

void CQVChart::ScaleToChart(CDSize& s) const
{
    s.cx /= m_zoom.x;
    s.cy /= m_zoom.y;
}

// Lengths have no origin, so the extent plays no part here.
void CQVChart::ScaleToDeviceXY(double& x, double& y) const
{
    x *= m_zoom.x;
    y *= m_zoom.y;
}

void CQVChart::ToDevicePixelPoint(CDPoint& p, const qvplatform::CGraphics& dc) const
{
    ToDevicePoint(p);
    // The graphics maps whole points, so the fraction is lost at this step and going back gives
    // only a nearby chart point.
    p = CDPoint::FromPoint(dc.LogicalToDevice(p.ToPoint()));
}

void CQVChart::ToDevicePixelRect(CDRect& r, const qvplatform::CGraphics& dc) const
{
    ToDeviceRect(r);
    // Made whole first, then mapped corner by corner, since the graphics converts points and not
    // rectangles.
    const RECT whole = r.ToRect();
    const QPoint tl = dc.LogicalToDevice(QPoint(whole.left, whole.top));
    const QPoint br = dc.LogicalToDevice(QPoint(whole.right, whole.bottom));
    r.SetRect(tl.x(), tl.y(), br.x(), br.y());
}

void CQVChart::ScaleToDevicePixels(CDSize& s, const qvplatform::CGraphics& dc) const
{
    ScaleToDevice(s);
    const QSize v = dc.GetViewportExt();
    const QSize w = dc.GetWindowExt();
    // Only the ratio of the extents counts for a length, not their origins: with a viewport of 200
    // and a window of 100, 30 becomes 60. The size is a double and is multiplied first, so the
    // division does not truncate. The window's extents must not be zero.
    s.cx = v.width() * s.cx / w.width();
    s.cy = v.height() * s.cy / w.height();
}

void CQVChart::PixelToChartPoint(CDPoint& p, const qvplatform::CGraphics& dc) const
{
    p = CDPoint::FromPoint(dc.DeviceToLogical(p.ToPoint()));
    ToChartPoint(p);
}

void CQVChart::PixelToChartRect(CDRect& r, const qvplatform::CGraphics& dc) const
{
    const RECT whole = r.ToRect();
    const QPoint tl = dc.DeviceToLogical(QPoint(whole.left, whole.top));
    const QPoint br = dc.DeviceToLogical(QPoint(whole.right, whole.bottom));
    r.SetRect(tl.x(), tl.y(), br.x(), br.y());
    ToChartRect(r);
}

void CQVChart::PixelsToChartSize(CDSize& s, const qvplatform::CGraphics& dc) const
{
    const QSize v = dc.GetViewportExt();
    const QSize w = dc.GetWindowExt();
    // The inverse ratio, so here the viewport's extents are the divisors and must not be zero. The
    // zoom comes off last.
    s.cx = w.width() * s.cx / v.width();
    s.cy = w.height() * s.cy / v.height();
    ScaleToChart(s);
}

void CQVChart::SetZoomFromScreen()
{
    const SScreenDpi dpi = GetScreenDpi();
    // Dots per inch serve directly as the zoom because chart units are inches: at 96 dpi one unit
    // is 96 pixels.
    m_zoom = {dpi.x, dpi.y};
}

void CQVChart::SetZoomInches()
{
    m_zoom = {1.0, 1.0};
}

void CQVChart::SetZoomHimetric()
{
    m_zoom = {kHimetricPerInch, kHimetricPerInch};
}

// Zero margins for a sub-chart page or when the page has none; folding with margins then does the
// same as folding the shift alone. Fold and unfold each ask again, so the attributes and the page
// margins must not change in between.
CDRect CQVChart::FoldMargins() const
{
    CDRect margins;
    if (m_attr.subChartPage || !GetPageMargins(margins)) {
        return {};
    }
    return margins;
}

void CQVChart::FoldShift()
{
    // The extent includes the shift, so both change together: with a shift of 2 and a left edge of
    // 5, folding leaves 0 and 3, and unfolding brings back 2 and 5. Folds do not nest, as a second
    // one would save the zeroed shift over the real one.
    m_savedShift = m_shift;
    m_extent.Offset(-m_shift.x, -m_shift.y);
    m_shift = {};
    m_shiftFolded = true;
}

void CQVChart::UnfoldShift()
{
    // Without a fold before it the saved shift is not current, so nothing may be added.
    if (!m_shiftFolded) {
        return;
    }
    m_shift = m_savedShift;
    m_extent.Offset(m_shift.x, m_shift.y);
    m_shiftFolded = false;
}

void CQVChart::FoldShiftAndMargins()
{
    const CDRect m = FoldMargins();
    m_savedShift = m_shift;
    // Each edge gives up its own margin, so the size can change along with the place. With no
    // shift, a left margin of 1 and a right margin of 0.5, an extent from 1 to 9 becomes 0 to 8.5.
    m_extent.left -= m_shift.x + m.left;
    m_extent.right -= m_shift.x + m.right;
    m_extent.top -= m_shift.y + m.top;
    m_extent.bottom -= m_shift.y + m.bottom;
    m_shift = {};
    m_shiftFolded = true;
}

void CQVChart::UnfoldShiftAndMargins()
{
    // The flag and the saved shift are shared with FoldShift, so the flag does not tell which fold
    // was made; the caller has to pick the matching unfold.
    if (!m_shiftFolded) {
        return;
    }
    const CDRect m = FoldMargins();
    // Restored before the edges are moved, because the sums below read it.
    m_shift = m_savedShift;
    m_extent.left += m_shift.x + m.left;
    m_extent.right += m_shift.x + m.right;
    m_extent.top += m_shift.y + m.top;
    m_extent.bottom += m_shift.y + m.bottom;
    m_shiftFolded = false;
}

}  // namespace ywx
