#include "boxes/content/CQVBoxLayoutInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <span>
#include <unordered_map>

#include "boxes/BoxChartValues.h"
#include "boxes/CL6Root.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CFormSizer.h"
#include "boxes/content/CQVBoxPicture.h"
#include "boxes/content/CQVExtField.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/IElementLayoutContext.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/ChangeStamp.h"
#include "core/ExactCast.h"
#include "definitions/BoxLayoutQueries.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/TextDrawing.h"
#include "styles/CBackgroundValue.h"
#include "styles/CBoxStyle.h"
#include "styles/CChartStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSItem.h"
#include "styles/ILayoutCell.h"
#include "styles/ILayoutTerm.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

constexpr double kTolerance = 1e-6;
// Item kinds of a content layout.
constexpr int32_t kKindField = 0;
constexpr int32_t kKindLabel = -1;
constexpr int32_t kKindSubBox = -2;
constexpr int32_t kKindPicture = -3;
// Band codes of the strips' halves, in the order their items come.
constexpr int32_t kStrip1Left = -4;
constexpr int32_t kStrip1Right = -3;
constexpr int32_t kStrip0Left = -2;
constexpr int32_t kStrip0Right = -1;
// Sides of a cell border.
constexpr int32_t kBorderLeft = 1;
constexpr int32_t kBorderTop = 2;
constexpr int32_t kBorderRight = 3;
constexpr int32_t kBorderBottom = 4;
// Widths of the expand button in device pixels (collapsed and expanded sizes).
constexpr double kExpandButtonPixels[] = {9.0, 13.0};

// Labels of a box and of its sub-boxes are numbered in one sequence, which each arrangement
// starts again: a thread arranges one box at a time.
thread_local int16_t g_labelCounter = 0;

// Up to this many items of a layout are checked for repeats one against the other.
constexpr size_t kDirectDuplicateCheck = 16;
// Up to this many elements are found by item without an index (see CElementList::FindByItem).
constexpr size_t kDirectElementSearch = 64;

// Where the walk of a form meets an item.
struct SElementPlace {
    ywxl6::ILSItem* item;
    int32_t row;
    int32_t band;
    int32_t index;
    int32_t count;
    bool spans;
};

thread_local std::vector<SElementPlace> t_elementPlaces;

// The context of the arrangement being built on this thread, for the sizer's calls back into
// it. Builds nest (a sub-box arranges its own layout while its element is measured), so each
// build puts back the one before it when it ends.
thread_local IElementLayoutContext* t_buildContext = nullptr;

class CBuildContextScope {
public:
    explicit CBuildContextScope(IElementLayoutContext* context) : m_before(t_buildContext)
    {
        t_buildContext = context;
    }
    ~CBuildContextScope() { t_buildContext = m_before; }
    CBuildContextScope(const CBuildContextScope&) = delete;
    CBuildContextScope& operator=(const CBuildContextScope&) = delete;

private:
    IElementLayoutContext* m_before;
};
thread_local std::vector<char> t_firstPlaces;

// Where the texts of a box's last arrangement on this thread are in the thread's measure memo
// (see KeepTextMeasuresForNextBuild).
struct SKeptMemoRefs {
    const void* box = nullptr;
    const void* root = nullptr;
    std::vector<CQVLabel::SMemoRef> refs;
};
// Made on a thread's first use only: most threads never arrange a box twice.
thread_local std::unique_ptr<SKeptMemoRefs> t_keptMemoRefs;
thread_local std::vector<CQVBoxElement*> t_madeElements;

int16_t ClampCount(int32_t count)
{
    return static_cast<int16_t>(std::clamp(count, 0, CQVBoxLayoutInfo::kMaxCount));
}

// The layout engine's view of a content design. Designs are nearly always layout roots, so
// the class is compared first: a cast across the model's virtual bases costs far more than
// arranging a small box.
nsLayoutBox::IForm* FormOf(ywxl6::ILSBoxLayout* layout)
{
    return CastVia<CL6Root, nsLayoutBox::IForm>(layout);
}

// The element as a text element (labels, fields and box pictures), fields and labels
// recognised by their class without a search of the hierarchy.
CQVLabel* AsLabel(CQVBoxElement* element)
{
    if (element == nullptr) {
        return nullptr;
    }
    const std::type_info& type = typeid(*element);
    if (type == typeid(CQVField) || type == typeid(CQVLabel)) {
        return static_cast<CQVLabel*>(element);
    }
    return dynamic_cast<CQVLabel*>(element);
}

bool IsPictureLabel(ywxl6::ILSItem& item)
{
    CL6ItemStyle style(CL6ItemStyle::kMaskOption2000);
    return item.GetStyle(style) && (style.mask & CL6ItemStyle::kMaskOption2000) != 0 &&
           style.GetOption2000();
}

double Sum(std::span<const double> values, size_t count)
{
    count = std::min(count, values.size());
    return std::accumulate(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count),
                           0.0);
}

double At(std::span<const double> values, int32_t i)
{
    return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0.0;
}

void Fill(std::span<double> values, double value)
{
    std::fill(values.begin(), values.end(), value);
}

void SetAt(std::span<double> values, int32_t i, double value)
{
    if (i >= 0 && static_cast<size_t>(i) < values.size()) {
        values[static_cast<size_t>(i)] = value;
    }
}

// Raises a gap when the wanted one is larger beyond the tolerance; true when it did.
bool RaiseGap(std::span<double> gaps, int32_t i, double wanted)
{
    if (i < 0 || static_cast<size_t>(i) >= gaps.size()) {
        return false;
    }
    double& gap = gaps[static_cast<size_t>(i)];
    if (wanted > gap + kTolerance) {
        gap = wanted;
        return true;
    }
    return false;
}

// What a content item answers about its cell: its own background, whether it reaches the box
// edge, and the frame style of its border at each side (none when it has no border there).
struct SCellLook {
    bool ownBackground = false;
    bool reachBoxEdge = true;
    std::array<int32_t, 4> frames{};
};

SCellLook ReadCellLook(ywxl6::ILSItem& item)
{
    SCellLook look;
    CBackgroundValue background;
    look.ownBackground = item.GetBackground(background) && background.kind != 0;
    CL6ItemStyle itemStyle(CL6ItemStyle::kMaskOption10000);
    look.reachBoxEdge = !item.GetStyle(itemStyle) ||
                        (itemStyle.mask & CL6ItemStyle::kMaskOption10000) == 0 ||
                        itemStyle.GetOption10000();
    for (int32_t side = kBorderLeft; side <= kBorderBottom; ++side) {
        CBoxStyle border(CBoxStyle::kAllFieldsMask);
        border.frameStyle = CBoxStyle::kFrameNone;
        item.GetBorder(side, border);
        look.frames[static_cast<size_t>(side - kBorderLeft)] =
            (border.mask & CBoxStyle::kMaskFrameStyle) != 0 ? border.frameStyle
                                                            : CBoxStyle::kFrameNone;
    }
    return look;
}

// The cell looks read in the current measure pass. The boxes of a style share one content
// design, so its items are asked the same for every box, for both arrangements of a box and
// for every build: their answers are kept for as long as the measure pass, and dropped when
// the model changes. An entry holds its item, so that no other item can come to the address
// it is found by while it is kept.
struct SKeptCellLook {
    XPtr<ywxl6::ILSItem> item;
    SCellLook look;
};

// What a content design answers for every box arranged with it: its margins and its layout
// settings, each read when first asked. An entry holds its design, as a cell look its item.
struct SKeptDesignValues {
    XPtr<XObj> layout;
    int8_t marginsFound = -1;  // -1: not read yet
    CDRect margins;
    int8_t settingsFound = -1;
    uint32_t settingsMask = 0;
    int32_t layoutSetting1 = 0;
    int32_t layoutSetting2 = 0;
};

struct SCellLookMemo {
    std::unordered_map<const ywxl6::ILSItem*, SKeptCellLook> entries;
    std::unordered_map<const XObj*, SKeptDesignValues> designs;
    uint64_t pass = 0;
    uint64_t modelStamp = 0;
};

thread_local SCellLookMemo t_cellLooks;
// Designs of their own per box add an entry each; past this many the looks are read afresh.
constexpr size_t kCellLookLimit = 1024;

// The memo of the open measure pass, emptied when the pass or the model is another one; null
// when no pass is open.
SCellLookMemo* OpenCellLookMemo()
{
    const uint64_t pass = CQVLabel::GetMeasurePass();
    if (pass == 0) {
        return nullptr;
    }
    SCellLookMemo& memo = t_cellLooks;
    const uint64_t stamp = GetModelChangeStamp();
    if (memo.pass != pass || memo.modelStamp != stamp) {
        memo.entries.clear();
        memo.designs.clear();
        memo.pass = pass;
        memo.modelStamp = stamp;
    }
    return &memo;
}

// The kept values of a design in the open pass, made when first asked for; null when no pass
// is open or the memo is full.
SKeptDesignValues* KeptDesignValues(XObj& layout)
{
    SCellLookMemo* memo = OpenCellLookMemo();
    if (memo == nullptr) {
        return nullptr;
    }
    if (const auto it = memo->designs.find(&layout); it != memo->designs.end()) {
        return &it->second;
    }
    if (memo->designs.size() >= kCellLookLimit) {
        return nullptr;
    }
    SKeptDesignValues values;
    values.layout = XPtr<XObj>(&layout);
    return &memo->designs.emplace(&layout, std::move(values)).first->second;
}

bool ReadMarginsOf(XObj& layout, CDRect& margins)
{
    CL6BoxLayoutStyle style(CL6BoxLayoutStyle::kMaskLeftMargin | CL6BoxLayoutStyle::kMaskTopMargin |
                            CL6BoxLayoutStyle::kMaskRightMargin |
                            CL6BoxLayoutStyle::kMaskBottomMargin);
    if (!XObjectGetStyle(&layout, style, kPropL6BoxLayoutStyle)) {
        return false;
    }
    margins = CDRect(style.leftMargin, style.topMargin, style.rightMargin, style.bottomMargin);
    return true;
}

SCellLook CellLookOf(ywxl6::ILSItem& item)
{
    SCellLookMemo* open = OpenCellLookMemo();
    if (open == nullptr) {
        return ReadCellLook(item);
    }
    SCellLookMemo& memo = *open;
    if (const auto it = memo.entries.find(&item); it != memo.entries.end()) {
        return it->second.look;
    }
    const SCellLook look = ReadCellLook(item);
    if (memo.entries.size() < kCellLookLimit) {
        memo.entries.emplace(&item, SKeptCellLook{XPtr<ywxl6::ILSItem>(&item), look});
    }
    return look;
}

}  // namespace

CQVBoxLayoutInfo::CQVBoxLayoutInfo() = default;

CQVBoxLayoutInfo::~CQVBoxLayoutInfo()
{
    ReleaseArrays(true);
}

void CQVBoxLayoutInfo::ReleaseArrays(bool elements)
{
    m_metrics.reset();
    if (elements) {
        if (m_side) {
            m_side->byItem.clear();
        }
        // Taken out first: no element is found while the elements go.
        const std::vector<CQVBoxElement*> doomed = m_elements.TakeAll();
        for (CQVBoxElement* element : doomed) {
            delete element;
        }
    }
    m_built = false;
    m_summary = false;
}

bool CQVBoxLayoutInfo::Summarise()
{
    // Only a build that read nothing but its inputs, the model and pictures is made again as
    // it was.
    if (!m_built || !m_rebuildable || !StartsLabelSequence()) {
        return false;
    }
    ReleaseArrays(true);
    m_rows = m_columns = m_strip1Rows = m_strip0Rows = 0;
    if (m_side) {
        std::vector<std::pair<const ywxl6::ILSItem*, CQVBoxElement*>>().swap(m_side->byItem);
        const SSideParts& side = *m_side;
        const bool noStrips = side.strip1Total == 0 && side.strip0Total == 0 &&
                              side.strip0Extent.left == 0 && side.strip0Extent.right == 0 &&
                              side.strip1Extent.left == 0 && side.strip1Extent.right == 0;
        if (noStrips && side.preset.empty() && side.shared.empty()) {
            m_side.reset();
        }
    }
    m_summary = true;
    return true;
}

void CQVBoxLayoutInfo::Rebuild(IElementLayoutContext* context)
{
    if (!m_summary) {
        return;
    }
    // The build takes the layout again: held here while it does.
    const XPtr<ywxl6::ILSBoxLayout> layout = m_root;
    CDPoint size = m_lastInputs.size;
    BuildArrangement(context, m_box, layout.Get(), size);
}

XObj* CQVBoxLayoutInfo::GetLayoutObject() const
{
    return m_root.Get();
}

CQVBoxLayoutInfo::SMetricRange CQVBoxLayoutInfo::MetricRange(EMetric which) const
{
    // The grid's metrics are asked for many times in every arrangement: the bounds of every
    // kind at once, without a loop over the kinds before it.
    const size_t columns = static_cast<size_t>(m_columns);
    const size_t rows = static_cast<size_t>(m_rows);
    const size_t bounds[kMetricKinds + 1] = {
        0,
        columns,
        columns + rows,
        columns + rows + static_cast<size_t>(m_strip1Rows),
        columns + rows + static_cast<size_t>(m_strip1Rows) + static_cast<size_t>(m_strip0Rows),
        columns + rows + static_cast<size_t>(m_strip1Rows) + static_cast<size_t>(m_strip0Rows) +
            (columns > 0 ? columns - 1 : 0),
        columns + rows + static_cast<size_t>(m_strip1Rows) + static_cast<size_t>(m_strip0Rows) +
            (columns > 0 ? columns - 1 : 0) + (rows > 0 ? rows - 1 : 0),
    };
    const auto k = static_cast<size_t>(std::clamp<int>(which, 0, kMetricKinds));
    return {bounds[k], k < kMetricKinds ? bounds[k + 1] : bounds[k]};
}

size_t CQVBoxLayoutInfo::MetricOffset(EMetric which) const
{
    return MetricRange(which).begin;
}

std::span<const double> CQVBoxLayoutInfo::Metric(EMetric which) const
{
    // Released metrics have no values, whatever the counts say.
    if (!m_metrics) {
        return {};
    }
    const SMetricRange range = MetricRange(which);
    return std::span<const double>(m_metrics.get() + range.begin, range.end - range.begin);
}

std::span<double> CQVBoxLayoutInfo::Metric(EMetric which)
{
    if (!m_metrics) {
        return {};
    }
    const SMetricRange range = MetricRange(which);
    return std::span<double>(m_metrics.get() + range.begin, range.end - range.begin);
}

std::vector<double> CQVBoxLayoutInfo::GetColumnWidths() const
{
    const std::span<const double> widths = Metric(kMetricColumnWidths);
    return {widths.begin(), widths.end()};
}

CQVBoxLayoutInfo::SSideParts& CQVBoxLayoutInfo::Side()
{
    if (!m_side) {
        m_side = std::make_unique<SSideParts>();
    }
    return *m_side;
}

void CQVBoxLayoutInfo::SetPresetColumnWidths(const std::vector<double>& widths)
{
    if (widths.empty() && !m_side) {
        return;
    }
    Side().preset = widths;
}

const std::vector<double>& CQVBoxLayoutInfo::GetPresetColumnWidths() const
{
    static const std::vector<double> kNone;
    return m_side ? m_side->preset : kNone;
}

std::vector<double>& CQVBoxLayoutInfo::SharedColumnWidths()
{
    return Side().shared;
}

CQVBox* CQVBoxLayoutInfo::Box() const
{
    return ExactCast<CQVBox>(m_box);
}

// ---- building ----

void CQVBoxLayoutInfo::ReadCounts(nsLayoutBox::IForm& form)
{
    m_rows = ClampCount(form.GetCount(0, true));
    m_columns = ClampCount(form.GetCount(0, false));
    m_strip1Rows = ClampCount(form.GetCount(kStrip1Left, true));
    m_strip0Rows = ClampCount(form.GetCount(kStrip0Left, true));
    m_layoutOption = CL6BoxLayoutStyle::kDefaultLayoutSetting2;
    m_verticalAlignment = kCentreAlignment;
    if (m_root) {
        // Every box of a design asks it the same: kept for the measure pass when one is open.
        SKeptDesignValues read;
        SKeptDesignValues* kept = KeptDesignValues(*m_root);
        SKeptDesignValues& values = kept != nullptr ? *kept : read;
        if (values.settingsFound < 0) {
            CL6BoxLayoutStyle style(CL6BoxLayoutStyle::kMaskLayoutSetting1 |
                                    CL6BoxLayoutStyle::kMaskLayoutSetting2);
            values.settingsFound = m_root->GetStyle(style) ? 1 : 0;
            values.settingsMask = style.mask;
            values.layoutSetting1 = style.layoutSetting1;
            values.layoutSetting2 = style.layoutSetting2;
        }
        if (values.settingsFound != 0) {
            if ((values.settingsMask & CL6BoxLayoutStyle::kMaskLayoutSetting2) != 0) {
                m_layoutOption = values.layoutSetting2;
            }
            if ((values.settingsMask & CL6BoxLayoutStyle::kMaskLayoutSetting1) != 0) {
                m_verticalAlignment = values.layoutSetting1;
            }
        }
    }
    const size_t metrics = MetricOffset(kMetricKinds);
    m_metrics = metrics > 0 ? std::make_unique<double[]>(metrics) : nullptr;
}

CQVBoxLayoutInfo::CElementList::~CElementList()
{
    Reset();
}

void CQVBoxLayoutInfo::CElementList::Reset()
{
    if (m_count > 1) {
        delete[] m_many;
    }
    m_one = nullptr;
    m_count = 0;
}

void CQVBoxLayoutInfo::CElementList::Assign(std::span<CQVBoxElement* const> elements)
{
    Reset();
    if (elements.size() == 1) {
        m_one = elements.front();
    } else if (elements.size() > 1) {
        // Made before the count says there is a block: a failed allocation leaves none.
        auto* many = new CQVBoxElement*[elements.size()];
        std::copy(elements.begin(), elements.end(), many);
        m_many = many;
    }
    m_count = static_cast<uint32_t>(elements.size());
}

std::vector<CQVBoxElement*> CQVBoxLayoutInfo::CElementList::TakeAll()
{
    std::vector<CQVBoxElement*> taken(begin(), end());
    Reset();
    return taken;
}

// The pool aligns its objects to kContentAlignment alone.
static_assert(alignof(CQVField) <= kContentAlignment && alignof(CQVLabel) <= kContentAlignment &&
              alignof(CQVBoxPicture) <= kContentAlignment &&
              alignof(CQVSubBox) <= kContentAlignment &&
              alignof(CQVExtField) <= kContentAlignment &&
              alignof(CQVBoxLayoutInfo) <= kContentAlignment &&
              alignof(CQVSubBoxLayoutInfo) <= kContentAlignment);

CQVBoxElement* CQVBoxLayoutInfo::MakeElement(ywxl6::ILSItem* item, int32_t row, int32_t band,
                                             int32_t index, int32_t count, bool spans)
{
    if (item == nullptr) {
        return nullptr;
    }
    // The kind decides the class, so the element's label and field sides are known here
    // without asking the element at run time.
    CQVBoxElement* element = nullptr;
    CQVLabel* numbered = nullptr;
    CQVField* field = nullptr;
    switch (item->GetItemKind()) {
        case kKindField:
            element = field = new CQVField(m_box, item, this);
            break;
        case kKindPicture:
            element = numbered = new CQVBoxPicture(m_box, item, this);
            break;
        case kKindSubBox:
            element = new CQVSubBox(m_box, item, this);
            break;
        case kKindLabel:
            if (IsPictureLabel(*item)) {
                element = numbered = new CQVBoxPicture(m_box, item, this);
            } else {
                element = numbered = new CQVLabel(m_box, item, this);
            }
            break;
        default:
            return nullptr;
    }
    if (numbered != nullptr) {
        numbered->sequence = g_labelCounter++;
    }
    element->row = row;
    element->column = band;
    if (spans) {
        element->spansCells = true;
        m_spansPresent = true;
    }
    element->firstInCell = index == 0;
    element->lastInCell = index == count - 1;
    if (field != nullptr) {
        field->firstOfGrid = band == 0 && index == 0;
        field->lastOfGrid = element->lastInCell && band == m_columns - 1;
    }
    return element;
}

void CQVBoxLayoutInfo::CreateElements(nsLayoutBox::IForm& form)
{
    // The items in walk order with where they are; an item met again is shown once, where it
    // was met first. The lists are the thread's, kept from box to box: nothing called from
    // here makes elements of another arrangement.
    std::vector<SElementPlace>& places = t_elementPlaces;
    places.clear();
    auto visitCell = [&](int32_t row, int32_t band) {
        nsLayoutBox::ICell* cell = form.GetCell(row, band);
        if (cell == nullptr || cell->IsVacant()) {
            return;
        }
        int32_t rowSpan = 1;
        int32_t columnSpan = 1;
        cell->GetSpan(&rowSpan, &columnSpan);
        const int32_t count = std::max(0, cell->GetTermCount());
        for (int32_t i = 0; i < count; ++i) {
            nsLayoutBox::ITerm* term = cell->GetTerm(i);
            if (term == nullptr) {
                // Past the items the cell really holds.
                break;
            }
            places.push_back({term->GetInfo(), row, band, i, count, rowSpan > 1 || columnSpan > 1});
        }
    };
    for (int32_t band : {kStrip1Left, kStrip1Right}) {
        for (int32_t r = 0; r < m_strip1Rows; ++r) {
            visitCell(r, band);
        }
    }
    for (int32_t band : {kStrip0Left, kStrip0Right}) {
        for (int32_t r = 0; r < m_strip0Rows; ++r) {
            visitCell(r, band);
        }
    }
    for (int32_t c = 0; c < m_columns; ++c) {
        for (int32_t r = 0; r < m_rows; ++r) {
            visitCell(r, c);
        }
    }
    // The first place of each item: a few are compared directly, more through their walk
    // positions sorted by item.
    std::vector<char>& first = t_firstPlaces;
    first.assign(places.size(), 1);
    if (places.size() <= kDirectDuplicateCheck) {
        for (size_t i = 1; i < places.size(); ++i) {
            for (size_t j = 0; j < i && first[i]; ++j) {
                first[i] = places[j].item != places[i].item;
            }
        }
    } else {
        std::vector<uint32_t> order(places.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&places](uint32_t a, uint32_t b) {
            return std::less<const ywxl6::ILSItem*>()(places[a].item, places[b].item);
        });
        for (size_t i = 1; i < order.size(); ++i) {
            first[order[i]] = places[order[i]].item != places[order[i - 1]].item;
        }
    }
    std::vector<CQVBoxElement*>& made = t_madeElements;
    made.clear();
    for (size_t i = 0; i < places.size(); ++i) {
        if (first[i]) {
            const SElementPlace& p = places[i];
            if (CQVBoxElement* element =
                    MakeElement(p.item, p.row, p.band, p.index, p.count, p.spans)) {
                made.push_back(element);
            }
        }
    }
    m_elements.Assign(made);
    ShareTextMeasures();
    // A damaged form's long lists are not kept.
    constexpr size_t kLongestKept = 4096;
    if (places.capacity() > kLongestKept) {
        std::vector<SElementPlace>().swap(places);
        std::vector<char>().swap(first);
        std::vector<CQVBoxElement*>().swap(made);
    }
    // A few elements are searched directly; more through an index sorted by item.
    if (m_elements.size() > kDirectElementSearch) {
        auto& byItem = Side().byItem;
        byItem.reserve(m_elements.size());
        for (CQVBoxElement* element : m_elements) {
            byItem.emplace_back(element->GetItem(), element);
        }
        std::sort(byItem.begin(), byItem.end(), [](const auto& a, const auto& b) {
            return std::less<const ywxl6::ILSItem*>()(a.first, b.first);
        });
    }
}

void CQVBoxLayoutInfo::ShareTextMeasures()
{
    // A box's second arrangement (at its level's width) is made from the same design as its
    // first, so the elements match one for one; the element checks its match.
    CQVBox* box = Box();
    if (box == nullptr || !StartsLabelSequence() || CQVLabel::GetMeasurePass() == 0) {
        return;
    }
    const CQVBoxLayoutInfo* other = box->GetCachedLayout(0);
    if (other == this) {
        other = box->GetCachedLayout(1);
    }
    if (other == nullptr) {
        if (!t_keptMemoRefs) {
            return;
        }
        SKeptMemoRefs& kept = *t_keptMemoRefs;
        if (kept.box == m_box && kept.root == m_root.Get() &&
            kept.refs.size() == m_elements.size()) {
            for (size_t i = 0; i < m_elements.size(); ++i) {
                CQVBoxElement* element = m_elements[i];
                const int kind = element->GetKind();
                if (kind == ekLabel || kind == ekField) {
                    static_cast<CQVLabel*>(element)->ShareTextMeasure(kept.refs[i]);
                }
            }
        }
        kept.box = nullptr;
        return;
    }
    if (other->m_root.Get() != m_root.Get() || other->m_box != m_box ||
        other->m_elements.size() != m_elements.size()) {
        return;
    }
    for (size_t i = 0; i < m_elements.size(); ++i) {
        CQVBoxElement* element = m_elements[i];
        const int kind = element->GetKind();
        if ((kind == ekLabel || kind == ekField) && other->m_elements[i]->GetKind() == kind) {
            static_cast<CQVLabel*>(element)->ShareTextMeasure(
                *static_cast<const CQVLabel*>(other->m_elements[i]));
        }
    }
}

void CQVBoxLayoutInfo::KeepTextMeasuresForNextBuild() const
{
    if (!t_keptMemoRefs) {
        t_keptMemoRefs = std::make_unique<SKeptMemoRefs>();
    }
    SKeptMemoRefs& kept = *t_keptMemoRefs;
    kept.box = m_box;
    kept.root = m_root.Get();
    kept.refs.clear();
    for (CQVBoxElement* element : m_elements) {
        const int kind = element->GetKind();
        kept.refs.push_back(kind == ekLabel || kind == ekField
                                ? static_cast<const CQVLabel*>(element)->GetMemoRef()
                                : CQVLabel::SMemoRef{});
    }
}

void CQVBoxLayoutInfo::ResetMetrics()
{
    Fill(Metric(kMetricColumnWidths), 0.0);
    Fill(Metric(kMetricRowHeights), 0.0);
    Fill(Metric(kMetricStrip1Heights), 0.0);
    Fill(Metric(kMetricStrip0Heights), 0.0);
    Fill(Metric(kMetricColumnGaps), kDefaultColumnGap);
    Fill(Metric(kMetricRowGaps), kDefaultRowGap);
    m_gapsWidened = false;
    if (m_side) {
        m_side->strip1Total = 0;
        m_side->strip0Total = 0;
        m_side->strip0Extent = {};
        m_side->strip1Extent = {};
    }
}

bool CQVBoxLayoutInfo::ReadBuildInputs(SBuildInputs& out, IElementLayoutContext* context,
                                       IContentBox* box, ywxl6::ILSBoxLayout* layout,
                                       const CDPoint& size) const
{
    if (layout == nullptr || box == nullptr || box != m_box ||
        CQVLabel::GetEditedItem() != nullptr || !GetPresetColumnWidths().empty() ||
        (m_side != nullptr && !m_side->shared.empty())) {
        return false;
    }
    if (context != nullptr && context->GetOwner() != nullptr) {
        return false;
    }
    if (const CQVElement* element = box->AsElement(); element != nullptr && element->IsEditing()) {
        return false;
    }
    // Record boxes show a record their owner picks, and nested layouts their sub-box's room.
    const CQVBox* qvBox = Box();
    if (IsSubBoxArranger() || (qvBox != nullptr && qvBox->IsInnerBox())) {
        return false;
    }
    out.size = size;
    out.modelStamp = GetModelChangeStamp();
    out.minimum = qvBox != nullptr ? qvBox->GetAlsoReportsToSize() : CDSize();
    out.haveContext = context != nullptr;
    out.flagA = context != nullptr && context->GetFlagA();
    out.flagB = context != nullptr && context->GetFlagB();
    out.showsFieldNames = box->ShowsFieldNames();
    return true;
}

CQVBoxLayoutInfo::EElementReads CQVBoxLayoutInfo::ReadsOfElements() const
{
    EElementReads reads = EElementReads::kModelOnly;
    for (CQVBoxElement* element : m_elements) {
        switch (element->GetKind()) {
            case ekLabel:
                break;
            case ekField:
                if (static_cast<CQVField*>(element)->IsPicture()) {
                    reads = EElementReads::kPictures;
                }
                break;
            case ekBoxPicture:
                reads = EElementReads::kPictures;
                break;
            default:
                // Nested layouts read their sub-box's room and records.
                return EElementReads::kMore;
        }
    }
    return reads;
}

bool CQVBoxLayoutInfo::ReuseBuild(IElementLayoutContext* context, IContentBox* box,
                                  ywxl6::ILSBoxLayout* layout, const CDPoint& size)
{
    // Another size is the usual miss (a box arranged at its level's width, then at its own):
    // it is told before the other inputs are read.
    if (!m_reusable || !(m_built || m_summary) || m_root.Get() != layout ||
        !(m_lastInputs.size == size)) {
        return false;
    }
    SBuildInputs inputs;
    if (!ReadBuildInputs(inputs, context, box, layout, size) || !(inputs == m_lastInputs)) {
        return false;
    }
    // What the build would have done besides measuring.
    if (StartsLabelSequence()) {
        g_labelCounter = 0;
    }
    m_verticalOffset = m_builtVerticalOffset;
    if (CQVBox* qvBox = Box()) {
        if (m_setCellBorders) {
            qvBox->SetCellBorders(true);
        }
        for (int side = kMarginLeft; side <= kMarginBottom; ++side) {
            const int32_t raised = m_raisedFrames[static_cast<size_t>(side)];
            if (raised != kNoFrame) {
                qvBox->SetMargin(side, FrameThicknessOfType(raised));
            }
        }
    }
    return true;
}

void CQVBoxLayoutInfo::BuildArrangement(IElementLayoutContext* context, IContentBox* box,
                                        ywxl6::ILSBoxLayout* layout, CDPoint& size)
{
    // A summary has no elements to stand for the build: it is built again.
    if (!m_summary && ReuseBuild(context, box, layout, size)) {
        size.x = m_requestedWidth;
        return;
    }
    const bool wasSummary = m_summary;
    m_summary = false;
    m_reusable = false;
    m_rebuildable = false;
    const CDPoint requested = size;
    const uint64_t stamp = GetModelChangeStamp();
    const uint64_t fieldCodes = CQVLabel::GetFieldCodeUses();
    if (StartsLabelSequence()) {
        g_labelCounter = 0;
    }
    const CBuildContextScope contextScope(context);
    nsLayoutBox::IForm* form = FormOf(layout);
    if (!m_root || m_root.Get() != layout || m_box != box || wasSummary) {
        ReleaseArrays(true);
        m_root = layout;
        m_box = box;
        m_spansPresent = false;
        m_rows = m_columns = m_strip1Rows = m_strip0Rows = 0;
        if (form != nullptr) {
            ReadCounts(*form);
        }
    }
    CQVBox* qvBox = Box();
    if (m_elements.empty() && form != nullptr) {
        if (qvBox != nullptr) {
            qvBox->SetBoxFlag(1);
        }
        CreateElements(*form);
    }
    if (qvBox != nullptr && qvBox->GetBoxFlag() == 1) {
        size.x = std::max(size.x, qvBox->GetExplicitSize(true).cx);
    }
    ResetMetrics();
    ApplyCellBorders();
    m_contentWidth = -1;
    m_contentHeight = -1;
    m_verticalOffset = 0;
    m_requestedWidth = size.x;
    if (form != nullptr) {
        nsLayoutBox::CFormSizer sizer(form, this, nullptr);
        double width = size.x;
        for (double pixels : kExpandButtonPixels) {
            width = std::max(width, 1.5 * pixels / GetScreenDpi().x);
        }
        sizer.SizeWidth(width);
        sizer.SizeHeight(size.y);
    }
    if (m_contentWidth < 0) {
        m_contentWidth = 0;
    }
    if (m_contentHeight < 0) {
        m_contentHeight = 0;
    }
    m_built = true;
    m_builtVerticalOffset = m_verticalOffset;
    // A build that saw the model change, or expanded a field code, is not kept for reuse, nor
    // made again from its inputs; one that read pictures is made again only.
    const bool inputsRead = ReadBuildInputs(m_lastInputs, context, box, layout, requested) &&
                            m_lastInputs.modelStamp == stamp &&
                            CQVLabel::GetFieldCodeUses() == fieldCodes;
    const EElementReads reads = inputsRead ? ReadsOfElements() : EElementReads::kMore;
    m_reusable = reads == EElementReads::kModelOnly;
    m_rebuildable = reads != EElementReads::kMore;
}

void CQVBoxLayoutInfo::Arrange(IElementLayoutContext* context, IContentBox* box,
                               ywxl6::ILSBoxLayout* layout, const CDPoint& available)
{
    CDPoint size = available;
    BuildArrangement(context, box, layout, size);
}

void CQVBoxLayoutInfo::ForgetCellLooks()
{
    decltype(t_cellLooks.entries) none;
    t_cellLooks.entries.swap(none);
    decltype(t_cellLooks.designs) noDesigns;
    t_cellLooks.designs.swap(noDesigns);
    t_cellLooks.pass = 0;
}

bool CQVBoxLayoutInfo::ReadDesignMargins(XObj* layout, CDRect& margins)
{
    if (layout == nullptr) {
        return false;
    }
    SKeptDesignValues* kept = KeptDesignValues(*layout);
    if (kept == nullptr) {
        return ReadMarginsOf(*layout, margins);
    }
    if (kept->marginsFound < 0) {
        kept->marginsFound = ReadMarginsOf(*layout, kept->margins) ? 1 : 0;
    }
    if (kept->marginsFound != 0) {
        margins = kept->margins;
    }
    return kept->marginsFound != 0;
}

void CQVBoxLayoutInfo::ApplyCellBorders()
{
    CQVBox* qvBox = Box();
    m_setCellBorders = false;
    m_raisedFrames.fill(kNoFrame);
    ywxl6::ILSItem* edited = CQVLabel::GetEditedItem();
    for (CQVBoxElement* element : m_elements) {
        ywxl6::ILSItem* item = element->GetItem();
        if (edited != nullptr && element->IsEditing()) {
            item = edited;
        }
        if (item == nullptr) {
            continue;
        }
        // An item being edited answers from the editor's state, which the kept looks do not.
        const SCellLook look = edited != nullptr ? ReadCellLook(*item) : CellLookOf(*item);
        element->ownBackground = look.ownBackground;
        element->reachBoxEdge = look.reachBoxEdge;
        element->ClearLineWidths();
        const int32_t column = element->column;
        const int32_t row = element->row;
        const bool grid = column >= 0;
        int32_t endColumn = column + 1;
        int32_t endRow = row + 1;
        if (grid && element->spansCells) {
            // Spans come from the cell again: the element keeps only the flag.
            if (auto* form = FormOf(m_root.Get())) {
                if (nsLayoutBox::ICell* cell = form->GetCell(row, column)) {
                    int32_t rowSpan = 1;
                    int32_t columnSpan = 1;
                    cell->GetSpan(&rowSpan, &columnSpan);
                    endColumn += std::max(1, columnSpan) - 1;
                    endRow += std::max(1, rowSpan) - 1;
                }
            }
        }
        for (int32_t side = kBorderLeft; side <= kBorderBottom; ++side) {
            const int32_t frameStyle = look.frames[static_cast<size_t>(side - kBorderLeft)];
            if (frameStyle == CBoxStyle::kFrameNone) {
                continue;
            }
            if (qvBox != nullptr) {
                qvBox->SetCellBorders(true);
                m_setCellBorders = true;
            }
            if (!grid) {
                continue;
            }
            const double e = FrameExtentOfType(frameStyle);
            const double thickness = FrameThicknessOfType(frameStyle);
            auto setMargin = [&](int marginSide) {
                if (qvBox != nullptr) {
                    qvBox->SetMargin(marginSide, thickness);
                    // The thickest frame of the side raises its margin.
                    int32_t& raised = m_raisedFrames[static_cast<size_t>(marginSide)];
                    const double before = raised != kNoFrame
                                              ? FrameThicknessOfType(raised)
                                              : -std::numeric_limits<double>::infinity();
                    if (before < thickness) {
                        raised = frameStyle;
                    }
                }
            };
            switch (side) {
                case kBorderLeft:
                    if (column > 0 && column < m_columns) {
                        if (element->firstInCell) {
                            m_gapsWidened |= RaiseGap(Metric(kMetricColumnGaps), column - 1,
                                                      e + kDefaultColumnGap);
                        } else {
                            element->SetLineWidth(CQVBoxElement::kLineLeft,
                                                  static_cast<float>(e + kDefaultRowGap));
                        }
                    } else if (column == 0) {
                        element->SetLineWidth(CQVBoxElement::kLineLeft, static_cast<float>(e));
                        setMargin(kMarginLeft);
                    }
                    break;
                case kBorderTop:
                    if (row > 0 && row < m_rows) {
                        m_gapsWidened |=
                            RaiseGap(Metric(kMetricRowGaps), row - 1, e + kDefaultRowGap);
                    } else if (row == 0) {
                        element->SetLineWidth(CQVBoxElement::kLineTop, static_cast<float>(e));
                        setMargin(kMarginTop);
                    }
                    break;
                case kBorderRight:
                    if (endColumn < m_columns) {
                        if (element->lastInCell) {
                            m_gapsWidened |= RaiseGap(Metric(kMetricColumnGaps), endColumn - 1,
                                                      e + kDefaultColumnGap);
                        } else {
                            element->SetLineWidth(CQVBoxElement::kLineRight,
                                                  static_cast<float>(e + kDefaultRowGap));
                        }
                    } else if (endColumn == m_columns) {
                        element->SetLineWidth(CQVBoxElement::kLineRight, static_cast<float>(e));
                        setMargin(kMarginRight);
                    }
                    break;
                default:
                    if (endRow < m_rows) {
                        m_gapsWidened |=
                            RaiseGap(Metric(kMetricRowGaps), endRow - 1, e + kDefaultRowGap);
                    } else if (endRow == m_rows) {
                        element->SetLineWidth(CQVBoxElement::kLineBottom, static_cast<float>(e));
                        setMargin(kMarginBottom);
                    }
                    break;
            }
        }
    }
}

// ---- lookups ----

int CQVBoxLayoutInfo::GetElementCount() const
{
    return static_cast<int>(m_elements.size());
}

CQVBoxElement* CQVBoxLayoutInfo::GetElement(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_elements.size()
               ? m_elements[static_cast<size_t>(index)]
               : nullptr;
}

CQVBoxElement* CQVBoxLayoutInfo::CElementList::FindByItem(const ywxl6::ILSItem* item) const
{
    // Each item shows in one element at most, so where the search starts changes nothing of
    // what it finds. It starts at the one found last: the sizer often asks about an item twice
    // running (its width, then whether that is fixed), and otherwise mostly about the next.
    CQVBoxElement* const* elements = begin();
    const uint32_t count = m_count;
    uint32_t i = m_next.load(std::memory_order_relaxed);
    if (i >= count) {
        i = 0;
    }
    for (uint32_t n = 0; n < count; ++n) {
        if (elements[i]->GetItem() == item) {
            m_next.store(i, std::memory_order_relaxed);
            return elements[i];
        }
        if (++i == count) {
            i = 0;
        }
    }
    return nullptr;
}

CQVBoxElement* CQVBoxLayoutInfo::FindElementByItem(const ywxl6::ILSItem* item) const
{
    if (!m_side || m_side->byItem.empty()) {
        return m_elements.FindByItem(item);
    }
    const auto& byItem = m_side->byItem;
    const auto it = std::lower_bound(
        byItem.begin(), byItem.end(), item, [](const auto& entry, const ywxl6::ILSItem* key) {
            return std::less<const ywxl6::ILSItem*>()(entry.first, key);
        });
    return it != byItem.end() && it->first == item ? it->second : nullptr;
}

CQVBoxElement* CQVBoxLayoutInfo::ElementOf(nsLayoutBox::ITerm* term) const
{
    return term != nullptr ? FindElementByItem(term->GetInfo()) : nullptr;
}

CQVSubBox* CQVBoxLayoutInfo::FindFirstSubBox() const
{
    for (CQVBoxElement* element : m_elements) {
        if (auto* subBox = dynamic_cast<CQVSubBox*>(element)) {
            return subBox;
        }
    }
    return nullptr;
}

void CQVBoxLayoutInfo::ResetSubBoxes()
{
    for (CQVBoxElement* element : m_elements) {
        if (auto* subBox = dynamic_cast<CQVSubBox*>(element)) {
            if (IContentArranger* sub = subBox->GetSubArranger()) {
                sub->SharedColumnWidths().clear();
            }
        }
    }
}

// ---- geometry ----

void CQVBoxLayoutInfo::GetGridCellOrigin(CDPoint& out, const CQVBoxElement& element) const
{
    const int32_t column = std::clamp<int32_t>(element.column, 0, m_columns);
    const int32_t row = std::clamp<int32_t>(element.row, 0, m_rows);
    out.x = Sum(Metric(kMetricColumnWidths), static_cast<size_t>(column)) +
            Sum(Metric(kMetricColumnGaps), static_cast<size_t>(column));
    out.y = Sum(Metric(kMetricRowHeights), static_cast<size_t>(row)) +
            Sum(Metric(kMetricRowGaps), static_cast<size_t>(row)) + m_verticalOffset;
}

void CQVBoxLayoutInfo::GetElementOrigin(CDPoint& out, const CQVBoxElement* element,
                                        const CDPoint& boxOrigin, const CDPoint& contentOffset,
                                        const CDSize& boxSize) const
{
    out = CDPoint();
    if (element == nullptr) {
        return;
    }
    const int32_t band = element->column;
    if (band < 0) {
        // Strips begin inside the box's frame line.
        const CQVBox* box = Box();
        const double frame =
            box != nullptr ? CQVBoxStyle::ConstructForBox(*box, false).GetFrameThickness() : 0.0;
        const bool right = band == kStrip1Right || band == kStrip0Right;
        out.x = boxOrigin.x + frame + (right ? boxSize.cx / 2 : 0.0);
    }
    if (band == kStrip1Left || band == kStrip1Right) {
        out.y = boxOrigin.y + Sum(Metric(kMetricStrip1Heights),
                                  static_cast<size_t>(std::max<int>(0, element->row)));
        return;
    }
    if (band == kStrip0Left || band == kStrip0Right) {
        out.y =
            boxOrigin.y + boxSize.cy - GetStripTotal(false) + kStrip0Padding +
            Sum(Metric(kMetricStrip0Heights), static_cast<size_t>(std::max<int>(0, element->row)));
        return;
    }
    GetGridCellOrigin(out, *element);
    out.x += contentOffset.x;
    out.y += contentOffset.y;
}

CDPoint CQVBoxLayoutInfo::GetElementOffset(const CQVBoxElement& element) const
{
    CDPoint out;
    if (CQVBox* box = Box()) {
        CDPoint origin;
        CDSize size;
        CDPoint contentOrigin;
        CDSize contentSize;
        box->GetContentGeometry(origin, size, contentOrigin, contentSize);
        GetElementOrigin(out, &element, origin, contentOrigin, size);
    } else {
        GetElementOrigin(out, &element, CDPoint(), CDPoint(), CDSize());
    }
    return out;
}

void CQVBoxLayoutInfo::GetCellSize(CDPoint& out, const CQVBoxElement& element,
                                   const CDSize& boxSize) const
{
    const int32_t band = element.column;
    if (band < 0) {
        const bool strip1 = band == kStrip1Left || band == kStrip1Right;
        out = CDPoint(boxSize.cx / 2, GetStripRowHeight(element.row, strip1));
        return;
    }
    int32_t columnSpan = 1;
    int32_t rowSpan = 1;
    if (element.spansCells) {
        if (auto* form = FormOf(m_root.Get())) {
            if (nsLayoutBox::ICell* cell = form->GetCell(element.row, element.column)) {
                cell->GetSpan(&rowSpan, &columnSpan);
            }
        }
    }
    const int32_t lastColumn = std::min<int32_t>(m_columns, band + std::max(1, columnSpan));
    const int32_t lastRow = std::min<int32_t>(m_rows, element.row + std::max(1, rowSpan));
    out = CDPoint();
    for (int32_t c = band; c < lastColumn; ++c) {
        out.x += At(Metric(kMetricColumnWidths), c);
        if (c + 1 < lastColumn) {
            out.x += At(Metric(kMetricColumnGaps), c);
        }
    }
    for (int32_t r = std::max<int>(0, element.row); r < lastRow; ++r) {
        out.y += At(Metric(kMetricRowHeights), r) + At(Metric(kMetricRowGaps), r);
    }
}

double CQVBoxLayoutInfo::GetStripRowHeight(int32_t row, bool strip1) const
{
    return At(Metric(strip1 ? kMetricStrip1Heights : kMetricStrip0Heights), row);
}

void CQVBoxLayoutInfo::DrawElements(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    for (CQVBoxElement* element : m_elements) {
        element->Draw(g, context);
    }
}

// ---- the sizer's side ----

void CQVBoxLayoutInfo::MeasureItem(double* width, double* height, nsLayoutBox::ITerm* item,
                                   bool* /*changed*/, double availableWidth,
                                   ywx::CLayoutInfo* /*info*/)
{
    CDPoint size;
    if (CQVBoxElement* element = ElementOf(item)) {
        bool wraps = false;
        element->Measure(size, wraps, availableWidth, t_buildContext);
    }
    if (width != nullptr) {
        *width = size.x;
    }
    if (height != nullptr) {
        *height = size.y;
    }
}

double CQVBoxLayoutInfo::GetItemWidth(nsLayoutBox::ITerm* item)
{
    CDPoint size;
    if (CQVBoxElement* element = ElementOf(item)) {
        element->GetSize(size);
    }
    return size.x;
}

double CQVBoxLayoutInfo::GetItemHeight(nsLayoutBox::ITerm* item)
{
    CDPoint size;
    if (CQVBoxElement* element = ElementOf(item)) {
        element->GetSize(size);
    }
    return size.y;
}

void CQVBoxLayoutInfo::PlaceItem(nsLayoutBox::ITerm* item, double width, double x, double y,
                                 ywx::CLayoutInfo* /*info*/)
{
    CQVBoxElement* element = ElementOf(item);
    if (element == nullptr) {
        return;
    }
    CDPoint size;
    element->GetSize(size);
    CQVLabel* label = AsLabel(element);
    if (label != nullptr && !label->IsPicture()) {
        // Text may flow into another number of lines at the width it gets.
        bool wraps = false;
        element->Measure(size, wraps, width, t_buildContext);
    }
    CDRect rect;
    rect.SetOriginSize(x, y, width, size.y);
    element->Place(rect);
}

void CQVBoxLayoutInfo::SetItemHeight(nsLayoutBox::ITerm* item, double height)
{
    if (CQVBoxElement* element = ElementOf(item)) {
        element->SetHeight(height);
    }
}

bool CQVBoxLayoutInfo::IsItemFixedWidth(nsLayoutBox::ITerm* item)
{
    ywxl6::ILSItem* info = item != nullptr ? item->GetInfo() : nullptr;
    if (info == nullptr) {
        return false;
    }
    switch (info->GetItemKind()) {
        case kKindPicture:
            return true;
        case kKindLabel:
            return IsPictureLabel(*info);
        case kKindField:
            if (auto* field = ExactCast<CQVField>(ElementOf(item))) {
                return field->IsPicture();
            }
            return false;
        default:
            return false;
    }
}

int32_t CQVBoxLayoutInfo::GetItemAlignment(nsLayoutBox::ITerm* item)
{
    auto* label = dynamic_cast<CQVLabel*>(ElementOf(item));
    if (label == nullptr) {
        return 0;
    }
    if (auto* field = dynamic_cast<CQVField*>(label)) {
        if (field->IsPicture()) {
            return field->GetPictureAlignment();
        }
    } else if (label->IsPicture()) {
        CQvImageStyle image(CQvImageStyle::kAllFieldsMask);
        label->GetItem()->GetImageStyle(image);
        return image.align;
    }
    CTextStyle text(CTextStyle::kAllFieldsMask);
    label->GetTextStyle(text);
    return text.align;
}

void CQVBoxLayoutInfo::SetColumnWidth(int32_t column, double width)
{
    SetAt(Metric(kMetricColumnWidths), column, width);
}

double CQVBoxLayoutInfo::GetColumnWidth(int32_t column)
{
    return At(Metric(kMetricColumnWidths), column);
}

void CQVBoxLayoutInfo::SetRowHeight(int32_t row, double height)
{
    SetAt(Metric(kMetricRowHeights), row, height);
}

double CQVBoxLayoutInfo::GetRowHeight(int32_t row)
{
    return At(Metric(kMetricRowHeights), row);
}

void CQVBoxLayoutInfo::SetStripRowHeight(int32_t row, bool strip1, double height)
{
    SetAt(Metric(strip1 ? kMetricStrip1Heights : kMetricStrip0Heights), row, height);
}

void CQVBoxLayoutInfo::SetStripExtents(double total1, double total0,
                                       const nsLayoutBox::SStripExtent& strip1,
                                       const nsLayoutBox::SStripExtent& strip0)
{
    // Most boxes have no strips: their zeros need no room of their own.
    const auto plainZero = [](double v) { return v == 0 && !std::signbit(v); };
    if (!m_side && plainZero(total1) && plainZero(total0) && plainZero(strip1.left) &&
        plainZero(strip1.right) && plainZero(strip0.left) && plainZero(strip0.right)) {
        return;
    }
    SSideParts& side = Side();
    side.strip1Total = total1;
    side.strip0Total = total0;
    side.strip1Extent = strip1;
    side.strip0Extent = strip0;
}

double CQVBoxLayoutInfo::GetTotalColumnGaps()
{
    return Sum(Metric(kMetricColumnGaps), Metric(kMetricColumnGaps).size());
}

double CQVBoxLayoutInfo::GetTotalRowGaps()
{
    return Sum(Metric(kMetricRowGaps), Metric(kMetricRowGaps).size());
}

double CQVBoxLayoutInfo::GetColumnGap(int32_t column)
{
    return At(Metric(kMetricColumnGaps), column);
}

double CQVBoxLayoutInfo::GetRowGap(int32_t row)
{
    return At(Metric(kMetricRowGaps), row);
}

double CQVBoxLayoutInfo::GetColumnGap(int column) const
{
    return At(Metric(kMetricColumnGaps), column);
}

double CQVBoxLayoutInfo::GetRowGap(int row) const
{
    return At(Metric(kMetricRowGaps), row);
}

double CQVBoxLayoutInfo::GetPresetColumnWidth(int32_t column)
{
    const std::vector<double>& preset = GetPresetColumnWidths();
    return column >= 0 && static_cast<size_t>(column) < preset.size()
               ? preset[static_cast<size_t>(column)]
               : -1.0;
}

void CQVBoxLayoutInfo::MeasureCellText(CDSize& out, QStringView text, double width,
                                       const CTextStyle& style)
{
    // A wrapping style takes at least its widest word and the padding, a one-line style its line
    // and the padding; either is at least as tall as a "0".
    out = MeasureTextSizeInches(text, style, width > 0 ? width : 0.0);
}

void CQVBoxLayoutInfo::GetDecorationSize(ywx::CDSize* size, double width, double* extra)
{
    CDSize found;
    double foundExtra = 0;
    CQVBox* box = Box();
    CQVChart* chart = box != nullptr ? box->GetChart() : nullptr;
    if (chart != nullptr && (box->IsDrillDown() || box->IsDrillMarked())) {
        // The texts beside a drill mark need room beside the mark across the flow, and reach
        // out of the box along it by their own depth past the mark's stub.
        CChartStyle style(boxchart::kMaskDrillTextMode | boxchart::kMaskDrillTextSide);
        chart->GetChartStyle(style);
        CTextStyle textStyle(CTextStyle::kAllFieldsMask);
        if (XChart* model = chart->GetModelChart()) {
            model->GetTextStyle(textStyle);
        }
        QString first;
        QString second;
        for (int side = 0; side < 2; ++side) {
            if (!(side == 0 ? box->IsDrillDown() : box->IsDrillMarked())) {
                continue;
            }
            box->GetDrillTexts(side, style, first, second);
            CDSize measured;
            MeasureCellText(measured, first, width, textStyle);
            found.cx = std::max(found.cx, measured.cx);
            found.cy = std::max(found.cy, measured.cy);
            if (!second.isEmpty()) {
                MeasureCellText(measured, second, width, textStyle);
                found.cx = std::max(found.cx, measured.cx);
                found.cy = std::max(found.cy, measured.cy);
            }
        }
        foundExtra = chart->GetDrillMarkSize().cx;
        const int orientation = chart->GetOrientation();
        const bool across = orientation != 0 && orientation != 3;
        const double reach = (across ? found.cx : found.cy) + box->GetDrillStubLength(orientation);
        box->SetDrillMarkExtent(std::max(box->GetDrillMarkExtent(), reach));
    }
    if (size != nullptr) {
        *size = found;
    }
    if (extra != nullptr) {
        *extra = foundExtra;
    }
}

bool CQVBoxLayoutInfo::IsDecorationHorizontal()
{
    CQVBox* box = Box();
    const CQVChart* chart = box != nullptr ? box->GetChart() : nullptr;
    if (chart == nullptr) {
        return true;
    }
    const int orientation = chart->GetOrientation();
    return orientation == 0 || orientation == 3;
}

void CQVBoxLayoutInfo::GetMinimumSize(ywx::CDSize* size)
{
    if (size == nullptr) {
        return;
    }
    CQVBox* box = Box();
    *size = box != nullptr ? box->GetAlsoReportsToSize() : CDSize();
}

int32_t CQVBoxLayoutInfo::GetVerticalAlignment()
{
    return m_root ? m_verticalAlignment : kCentreAlignment;
}

// ---- the sub-box arranger ----

void CQVSubBoxLayoutInfo::GetElementOrigin(CDPoint& out, const CQVBoxElement* element,
                                           const CDPoint& /*boxOrigin*/,
                                           const CDPoint& /*contentOffset*/,
                                           const CDSize& /*boxSize*/) const
{
    out = CDPoint();
    if (element == nullptr) {
        return;
    }
    GetGridCellOrigin(out, *element);
    // Where the sub-box lies in its box.
    CDRect rect;
    m_subBox->GetEditRect(rect);
    out.x += rect.left;
    out.y += rect.top;
}

void RegisterContentArrangers()
{
    RegisterSubArrangerMaker([](CQVSubBox& owner) -> std::unique_ptr<IContentArranger> {
        return std::make_unique<CQVSubBoxLayoutInfo>(owner);
    });
}

}  // namespace ywx
