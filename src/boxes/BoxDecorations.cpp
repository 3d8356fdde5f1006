/*
 * Places and measures what a box shows at its lower edge: the expand button, the drill mark in a
 * corner, and the also-reports-to button or, in its place, a list. MeasureAlsoReportsTo has to run
 * first, because m_alsoReportsToSize.cy tells the other methods whether the list is shown (above
 * zero) or the button (zero). The list's entries come from a walk along the ring of linked
 * positions, and an entry's index is its place in that walk. Lengths are inches unless a method
 * works on the device. Chart style flags are cached per thread during a measure pass.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include <QFont>
#include <QFontMetricsF>

#include "boxes/BoxChartValues.h"
#include "boxes/BoxPaintSupport.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChFieldVal.h"
#include "model/PositionCodes.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVShape.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "styles/CTextStyle.h"
#include "util/ScreenDpi.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// Lengths and scales below this count as zero; the height of the list is tested against it to tell
// a shown list from none.
constexpr double kTolerance = 1e-6;
// Buttons are this many pixels at zoom 1; the also-reports-to button is wider.
constexpr int kButtonPixels = 9;
constexpr int kWideButtonPixels = 13;
// Where one button sits left of the next, in button widths.
constexpr double kExpandButtonStep = 1.3;
// Counted in widths of the wide button, whereas kExpandButtonStep counts in widths of the 9-pixel
// one.
constexpr double kListButtonStep = 1.207;
constexpr int kHeadingWeight = 700;
// This and the two paddings are inches.
constexpr double kMinimumRowHeight = 0.1;
constexpr double kListWidthPadding = 0.15;
constexpr double kListHeightPadding = 0.05555555555555555;
constexpr int kListDisplayMode = 2;
constexpr int32_t kManagerNameFieldType = 1794;
// A ring longer than this is damage.
constexpr int kMaxRingSteps = 1 << 20;

// What every box asks the chart style for its buttons (the collapse option, whether marks sit
// in a corner), read once per measure pass of a chart: nothing a pass runs changes the chart's
// styles, and a change of the model is noticed all the same. -1: not read yet.
struct SChartButtonStyle {
    // Only compared, never followed, so it may outlast the chart.
    const CQVChart* chart = nullptr;
    uint64_t pass = 0;
    uint64_t modelStamp = 0;
    int8_t collapseOption = -1;
    int8_t cornerMark = -1;
};

// One copy per thread, so boxes measured in parallel need no lock; each thread reads the styles
// for itself.
thread_local SChartButtonStyle t_buttonStyle;

// cornerMark chooses the question: true asks whether the mark kind is 3 or 4, false asks for the
// collapse option. A style that leaves the value unset answers false to the first and true to the
// second.
bool ReadChartButtonFlag(const CQVChart& chart, bool cornerMark)
{
    const auto read = [&chart, cornerMark] {
        if (cornerMark) {
            CChartStyle style(boxchart::kMaskMarkKind);
            chart.GetChartStyle(style);
            return boxchart::IsCornerMarkKind(boxchart::MarkKind(style));
        }
        CChartStyle style(boxchart::kMaskCollapseOption);
        chart.GetChartStyle(style);
        return boxchart::CollapseOption(style);
    };
    const uint64_t pass = CQVLabel::GetMeasurePass();
    // Outside a measure pass there is no pass number to tell old values by, so the style is read
    // directly.
    if (pass == 0) {
        return read();
    }
    SChartButtonStyle& kept = t_buttonStyle;
    const uint64_t stamp = GetModelChangeStamp();
    // A difference in any of the three drops both flags. The pointer alone would not do, since a
    // new chart can get the address of a deleted one.
    if (kept.chart != &chart || kept.pass != pass || kept.modelStamp != stamp) {
        kept = {&chart, pass, stamp, -1, -1};
    }
    int8_t& value = cornerMark ? kept.cornerMark : kept.collapseOption;
    // Each flag is read when first asked for, so asking for one does not cost a read of the other.
    if (value < 0) {
        value = read() ? 1 : 0;
    }
    return value != 0;
}

bool IsSkipped(XChPosition* member)
{
    return (member->GetState(false) & kStateGhost) != 0;
}

// Walks the ring of linked positions once from the start, calling visit(member, partner) for
// every member that is not skipped until it answers false. A ring that does not come back to
// its start ends at the first member met twice.
template <class Visit>
void WalkRing(XChPosition* start, Visit&& visit)
{
    if (!start) {
        return;
    }
    // The start counts as seen and is not visited: in the ring A, B, C, A a walk from A visits B
    // and C. In a damaged ring A, B, C, B it ends when B comes up again.
    std::unordered_set<const XChPosition*> seen{start};
    XPtr<XChPosition> current(start);
    for (int steps = 0; steps < kMaxRingSteps; ++steps) {
        XPtr<XChPosition> next;
        XPtr<XChPosition> partner;
        if (!current->GetRingNext(&next, &partner) || !next || next.Get() == start ||
            !seen.insert(next.Get()).second) {
            return;
        }
        // A ghost is passed over, but the walk goes on through it to the members behind.
        if (!IsSkipped(next.Get()) && !visit(next.Get(), partner.Get())) {
            return;
        }
        current = next;
    }
}

XChart* ChartOf(XChPosition* position)
{
    XPtr<XChart> chart;
    return position && position->GetChart(&chart) ? chart.Get() : nullptr;
}

// The answer -1 stands for no field; FieldText turns it into an empty text.
int32_t FieldIdOf(const XPtr<XObj>& reference)
{
    XObj* object = reference.Get();
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetId() : -1;
}

QString ValueText(XObj* value)
{
    CDataUnknown* data = value ? value->AsDataObject() : nullptr;
    XVariant v;
    QString text;
    if (!data || !data->GetName(v)) {
        return text;
    }
    if (auto* fieldValue = dynamic_cast<XChFieldVal*>(value)) {
        XPtr<XChFieldDef> def;
        // The field's definition formats the raw value before it is read as text; a value without
        // a definition is taken as it is.
        if (fieldValue->GetFieldDef(def) && def) {
            def->FormatValueAsText(v);
        }
    }
    v.GetString(text);
    return text;
}

// The position must not be null; the callers test it beforehand. A record object of another type
// than XChRecord gives an empty pointer.
XPtr<XChPerson> PersonOf(XChPosition* position)
{
    XPtr<XChPerson> person;
    if (auto* record = dynamic_cast<XChRecord*>(position->GetRecordObject())) {
        record->GetPerson(person);
    }
    return person;
}

QString FieldText(XChPosition* position, int32_t fieldId)
{
    if (!position || fieldId < 0) {
        return {};
    }
    XPtr<XObj> value;
    // A value found on the position wins over the person's, even when its text is empty.
    if (position->FindValue(fieldId, value) && value) {
        return ValueText(value.Get());
    }
    XPtr<XChPerson> person = PersonOf(position);
    XPtr<XChFieldVal> personValue;
    if (person && person->FindFieldValue(fieldId, personValue) && personValue) {
        return ValueText(personValue.Get());
    }
    return {};
}

QString FirstNameText(XChPosition* position)
{
    XPtr<XChPerson> person = PersonOf(position);
    if (!person) {
        return {};
    }
    XPtr<XIterator> it;
    person->GetFieldValues(it);
    if (!it) {
        return {};
    }
    for (XPtr<XObj> item; it->Next(item) && item; item.ResetObjectPtr()) {
        auto* value = dynamic_cast<XChFieldVal*>(item.Get());
        if (value && value->GetFieldType() == kManagerNameFieldType) {
            return ValueText(item.Get());
        }
    }
    return {};
}

// The manager an entry names: the first ancestor that is not a group, and for a co-box the
// first child of its parent that is not a co-box.
XPtr<XChPosition> ManagerOf(XChPosition* member)
{
    XPtr<XChPosition> current(member);
    XPtr<XChPosition> parent;
    for (int steps = 0; steps < kMaxRingSteps; ++steps) {
        // Emptied first, so that the test below cannot see the parent of the round before.
        parent.ResetObjectPtr();
        current->GetParent(&parent);
        if (!parent) {
            return {};
        }
        // Groups are climbed through: for a member in a group below M, the first round finds the
        // group and the second finds M.
        if (parent->GetLinkKind() != kLinkGroup) {
            break;
        }
        current = parent;
    }
    // Below a co-box the manager is sought among the co-box's siblings. With no grandparent or no
    // fitting sibling the co-box itself is the answer.
    if (!parent || parent->GetLinkKind() != kLinkCoBox) {
        return parent;
    }
    XPtr<XChPosition> grand;
    parent->GetParent(&grand);
    if (!grand) {
        return parent;
    }
    XPtr<XIterator> it;
    grand->GetChildren(it);
    if (it) {
        for (XPtr<XObj> item; it->Next(item) && item; item.ResetObjectPtr()) {
            XPtr<XChPosition> child = XPtr<XChPosition>::Cast(item.Get());
            if (child && child->GetLinkKind() != kLinkCoBox) {
                return child;
            }
        }
    }
    return parent;
}

// An odd size has a middle pixel to centre a symbol on: 18 becomes 19, 9 stays 9.
int MakeOdd(int pixels)
{
    return pixels % 2 == 0 ? pixels + 1 : pixels;
}

}  // namespace

// ---- Buttons and room below ----

double CQVBox::GetButtonUnit()
{
    // Boxes are measured on several threads.
    static std::atomic<double> unit{0.0};
    double value = unit.load(std::memory_order_relaxed);
    // Zero means not computed yet. Two threads may both get here, which only repeats the division,
    // and no other data hangs on the value, so relaxed order is enough. At 96 dpi the unit is 9 /
    // 96 = 0.09375 inches; it is kept until the program ends.
    if (value < kTolerance) {
        value = kButtonPixels / GetScreenDpi().y;
        unit.store(value, std::memory_order_relaxed);
    }
    return value;
}

// The also-reports-to button gives way to the list, so the answer for it is current only after
// MeasureAlsoReportsTo. The drill mark counts only for the corner mark kinds.
bool CQVBox::HasDecoration(int kind) const
{
    switch (kind) {
        case kDecorationExpand: {
            if (GetChildCount() == 0 || !m_chart) {
                return false;
            }
            return ReadChartButtonFlag(*m_chart, false);
        }
        case kDecorationAlsoReportsTo:
            return HasAlsoReportsTo() && m_alsoReportsToSize.cy < kTolerance;
        case kDecorationDrill: {
            if (!(m_drillDown || m_drillMarked) || !m_chart) {
                return false;
            }
            return ReadChartButtonFlag(*m_chart, true);
        }
        default:
            return false;
    }
}

bool CQVBox::NeedsRoomBelow(bool buttonOnly) const
{
    if (GetChildCount() > 0) {
        // Without a chart the collapse option counts as set, the same answer as for a style that
        // leaves it out.
        const bool collapseOption = m_chart == nullptr || ReadChartButtonFlag(*m_chart, false);
        if (collapseOption) {
            return true;
        }
    }
    // With buttonOnly a shown list does not count, only the button that stands for it; otherwise
    // either one does.
    if (HasAlsoReportsTo() && (!buttonOnly || m_alsoReportsToSize.cy < kTolerance)) {
        return true;
    }
    return HasDecoration(kDecorationDrill);
}

double CQVBox::GetRoomBelow(bool unitOnly) const
{
    const double unit = GetButtonUnit();
    if (unitOnly) {
        return unit;
    }
    const bool below = HasDecoration(kDecorationExpand) ||
                       (HasAlsoReportsTo() && m_alsoReportsToSize.cy < kTolerance) ||
                       HasDecoration(kDecorationDrill);
    // The buttons stand side by side, so one unit serves however many there are. An expand button
    // and a list 0.45 high give 0.09375 + 0.45 = 0.54375 inches at 96 dpi.
    return (below ? unit : 0.0) + m_alsoReportsToSize.cy;
}

void CQVBox::GetButtonSizeOnDevice(QSize* out, const ChartDrawContext* context, int kind) const
{
    if (!out) {
        return;
    }
    const double zoom = context ? context->scale : 1.0;
    const int width = kind == kDecorationAlsoReportsTo ? kWideButtonPixels : kButtonPixels;
    const auto scaled = [zoom](int pixels) {
        // At zoom 1 the 9 pixels stay 9. At zoom 2 they come to 18.5, cut to 18 and made 19, and
        // the 13 of the wide button become 27.
        return MakeOdd(static_cast<int>(pixels * zoom + 0.5));
    };
    *out = QSize(scaled(width), scaled(kButtonPixels));
}

void CQVBox::GetButtonSize(CDPoint* out, int kind) const
{
    if (!out) {
        return;
    }
    QSize pixels;
    // No context means zoom 1, so the division by the dpi gives unzoomed inches, such as 13 / 96 =
    // 0.1354 for the wide button.
    GetButtonSizeOnDevice(&pixels, nullptr, kind);
    const SScreenDpi dpi = GetScreenDpi();
    *out = CDPoint(pixels.width() / dpi.x, pixels.height() / dpi.y);
}

// The point is the lower right corner of the button; GetDecorationRect goes left and up from it.
// From the right corner leftwards come the expand button, the also-reports-to button and a drill
// mark of kind 4, each closing up when one before it is absent. A mark of kind 3 goes to the left
// corner.
void CQVBox::GetDecorationPoint(CDPoint* out, bool onDevice, int kind) const
{
    if (!out) {
        return;
    }
    CDRect r;
    GetLayoutFrameRect(r, onDevice);
    double gap = m_chart ? m_chart->GetDecorationGap() : 1.0 / 72;
    double g = CQVBoxStyle::ConstructForBox(*this, false).GetFrameThickness() + gap;
    CDPoint b;
    CDPoint expand;
    CDPoint list;
    GetButtonSize(&b, kind);
    GetButtonSize(&expand, kDecorationExpand);
    GetButtonSize(&list, kDecorationAlsoReportsTo);
    // The chart scales the gaps for the device, while the button sizes go from inches back to
    // pixels by the dpi.
    if (onDevice && m_chart) {
        CDPoint s(g, gap);
        m_chart->ScaleToDevice(s);
        g = s.x;
        gap = s.y;
        const SScreenDpi dpi = GetScreenDpi();
        b = CDPoint(b.x * dpi.x, b.y * dpi.y);
        expand = CDPoint(expand.x * dpi.x, expand.y * dpi.y);
        list = CDPoint(list.x * dpi.x, list.y * dpi.y);
    }
    CBoxStyle shapeStyle(CBoxStyle::kMaskShape);
    int shape = 0;
    if (GetOwnBoxStyle(shapeStyle) && (shapeStyle.mask & CBoxStyle::kMaskShape)) {
        shape = shapeStyle.shape;
    }
    // The inset is added at the right corner and subtracted at the left one further down, so the
    // two corners mirror each other.
    const CDSize inset =
        GetShapeByKind(shape).GetContentInset(onDevice, r, g, CDPoint(r.right, r.bottom));
    CDPoint p(r.right + inset.cx, r.bottom + inset.cy);
    if (kind == kDecorationAlsoReportsTo) {
        if (HasDecoration(kDecorationExpand)) {
            p.x -= kExpandButtonStep * expand.x;
        }
    } else if (kind == kDecorationDrill) {
        CChartStyle style(boxchart::kMaskMarkKind);
        if (m_chart) {
            m_chart->GetChartStyle(style);
        }
        const int markKind = m_chart ? boxchart::MarkKind(style) : 0;
        if (markKind == 3) {
            // The point is the button's right edge, so the left corner needs the button's own
            // width added.
            p.x = r.left - inset.cx + gap + b.x;
        } else if (markKind == 4) {
            if (HasDecoration(kDecorationExpand)) {
                p.x -= kExpandButtonStep * expand.x;
            }
            // At 96 dpi both buttons together move the mark left by 1.3 * 9 / 96 + 1.207 * 13 / 96
            // = 0.2853 inches. Once the list replaces its button, the second part falls away.
            if (HasDecoration(kDecorationAlsoReportsTo)) {
                p.x -= kListButtonStep * list.x;
            }
        }
    }
    *out = p;
}

void CQVBox::GetDecorationRect(CDRect* out, const ChartDrawContext* context, int kind) const
{
    if (!out) {
        return;
    }
    if (kind == kDecorationAlsoReportsTo && m_alsoReportsToSize.cy > kTolerance) {
        // The shown list: its rows under the heading, so that hits count entries only.
        const_cast<CQVBox*>(this)->GetAlsoReportsToRect(*out, nullptr, nullptr);
        return;
    }
    CDPoint p;
    GetDecorationPoint(&p, false, kind);
    QSize pixels;
    GetButtonSizeOnDevice(&pixels, context, kind);
    // A scale near zero would blow up the divisions below, so it counts as 1.
    const double zoom = context && context->scale > kTolerance ? context->scale : 1.0;
    const SScreenDpi dpi = GetScreenDpi();
    // The size is rounded on the device first and then taken back to chart inches, so it stands
    // for whole pixels: at zoom 2 and 96 dpi the width is 19 / 96 / 2 = 0.099, not 0.09375.
    const double w = pixels.width() / dpi.x / zoom;
    const double h = pixels.height() / dpi.y / zoom;
    *out = CDRect(p.x - w, p.y - h, p.x, p.y);
}

// ---- The also-reports-to list ----

bool CQVBox::HasAlsoReportsTo() const
{
    XChPosition* position = GetPosition();
    if (!position) {
        return false;
    }
    const uint32_t state = position->GetState(false);
    if ((state & kStateGhost) || !(state & kStateAlsoReportsTo)) {
        return false;
    }
    // The state bit alone is not enough: when the rest of the ring is nothing but ghosts, there is
    // no entry to list.
    return !GetLinkedPosition(0).IsNull();
}

XPtr<XChPosition> CQVBox::GetLinkedPosition(int n) const
{
    XChPosition* start = GetPosition();
    XPtr<XChPosition> found;
    if (n < 0) {
        return found;
    }
    int counted = 0;
    WalkRing(start, [&](XChPosition* member, XChPosition* partner) {
        // Counts from 0 over the members that are not ghosts, so n = 1 answers the second. Past
        // the end found stays empty.
        if (counted++ < n) {
            return true;
        }
        found = member;
        XChart* model = m_chart ? m_chart->GetModelChart() : nullptr;
        // For a member in another chart the partner is the answer, provided it lies in this box's
        // chart.
        if (model && partner && ChartOf(member) != model && ChartOf(partner) == model) {
            found = partner;
        }
        return false;
    });
    return found;
}

int CQVBox::CountAlsoReportsTo() const
{
    // Counts the ring without looking at the box's state bits; HasAlsoReportsTo is the one that
    // tests them.
    int count = 0;
    WalkRing(GetPosition(), [&count](XChPosition*, XChPosition*) {
        ++count;
        return true;
    });
    return count;
}

void CQVBox::BuildAlsoReportsToTexts(QStringList* out) const
{
    if (!out || !m_chart) {
        return;
    }
    CChartStyle style(boxchart::kMaskListFields);
    // When both stay -1, the field texts are empty and FirstNameText supplies the entry.
    int32_t fieldA = -1;
    int32_t fieldB = -1;
    if (m_chart->GetChartStyle(style) && (style.mask & boxchart::kMaskListFields)) {
        fieldA = FieldIdOf(style.objectRef1);
        fieldB = FieldIdOf(style.objectRef2);
    }
    // Each visited member adds one text, even an empty one, so that text i belongs to the member
    // GetLinkedPosition(i) counts to. The texts are appended, so the caller passes an empty list.
    WalkRing(GetPosition(), [&](XChPosition* member, XChPosition*) {
        const XPtr<XChPosition> manager = ManagerOf(member);
        QString text;
        if (manager) {
            text = FieldText(manager.Get(), fieldA);
            const QString second = FieldText(manager.Get(), fieldB);
            // "Director" and "Sales" give "Director, Sales"; with either one empty there is no
            // comma.
            if (!text.isEmpty() && !second.isEmpty()) {
                text += QStringLiteral(", ");
            }
            text += second;
            if (text.isEmpty()) {
                text = FirstNameText(manager.Get());
            }
        } else if (text.isEmpty()) {
            text = QStringLiteral("Report to Root");
        }
        out->append(text);
        return true;
    });
}

int CQVBox::GetSortedAlsoReportsTo(int i) const
{
    QStringList texts;
    BuildAlsoReportsToTexts(&texts);
    // An index out of range comes back unchanged, so the caller still has to check it.
    if (i < 0 || i >= texts.size()) {
        return i;
    }
    std::vector<int> order(static_cast<size_t>(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    // Turns a place in the sorted list into a ring index: the texts Sales, Audit, Legal give the
    // order 1, 2, 0, so i = 0 answers 1. The stable sort keeps equal texts in ring order.
    std::stable_sort(order.begin(), order.end(), [&texts](int a, int b) {
        return QString::localeAwareCompare(texts[a], texts[b]) < 0;
    });
    return order[static_cast<size_t>(i)];
}

void CQVBox::MeasureAlsoReportsTo()
{
    // Cleared before the tests, so that an early return leaves the values that mean no list.
    m_alsoReportsToSize = CDSize();
    m_alsoReportsToHeading = 0.0;
    m_alsoReportsToRows.clear();
    if (!m_chart || m_chart->GetDisplayMode() != kListDisplayMode ||
        !(m_chart->GetListSwitch() || m_chart->GetListSwitch2()) || !HasAlsoReportsTo()) {
        return;
    }
    CTextStyle text(CTextStyle::kAllFieldsMask);
    if (XChart* model = m_chart->GetModelChart()) {
        model->GetTextStyle(text);
    }
    CTextStyle heading = text;
    heading.logFont.lfWeight = kHeadingWeight;
    const CDSize headingSize =
        MeasureTextSizeInches(LoadResString(kAlsoReportsToHeadingId), heading, 0);
    const double headingHeight = std::max(headingSize.cy, kMinimumRowHeight);
    m_chart->SetListHeadingHeight(headingHeight);
    m_alsoReportsToHeading = headingHeight;
    double width = headingSize.cx;
    double height = headingHeight;
    QStringList texts;
    BuildAlsoReportsToTexts(&texts);
    m_alsoReportsToRows.reserve(static_cast<size_t>(texts.size()));
    for (const QString& row : texts) {
        const CDSize size = MeasureTextSizeInches(row, text, 0);
        const double rowHeight = std::max(size.cy, kMinimumRowHeight);
        // Row heights are kept in ring order, so a sorted place has to go through
        // GetSortedAlsoReportsTo before it can index them.
        m_alsoReportsToRows.push_back(rowHeight);
        width = std::max(width, size.cx);
        height += rowHeight;
    }
    // A heading 1.0 wide and 0.15 high with rows 0.08 and 0.14 high, the widest 1.2, gives a width
    // of 1.2 + 0.15 = 1.35. The low row counts as 0.1, so the height is 0.15 + 0.1 + 0.14 + 0.0556
    // = 0.4456.
    m_alsoReportsToSize = CDSize(width + kListWidthPadding, height + kListHeightPadding);
}

}  // namespace ywx
