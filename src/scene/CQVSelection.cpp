/*
 * Keeps the ordered set of selected elements and answers questions about it. A held element sits
 * in the list and in a hash map entry with its list position and model object, while a third map
 * counts how many held elements show each object; whatever adds or drops an element must change
 * all three together. The cursor of the model iterator points into the same list, so removal has
 * to respect a walk in progress. Queries and mark drawing walk the list from the head.
 */
#include "scene/CQVSelection.h"

#include "entities/XChDrawing.h"
#include "scene/CQVChangeNotice.h"
#include "scene/CQVChart.h"
#include "scene/CQVElement.h"
#include "scene/ChartDrawContext.h"
#include "scene/SelectionMark.h"

namespace ywx {

namespace {

// Drawing types whose free objects and line labels count as comments, as type-8 drawings and
// as the content bits of types 1 to 6.
constexpr int32_t kDrawingTypeComment = 7;
constexpr int32_t kDrawingTypeLabel = 8;
constexpr int32_t kFirstPlainDrawingType = 1;
constexpr int32_t kLastPlainDrawingType = 6;

// Gives 0 for an element that shows no drawing, which lies outside the types 1 to 8 tested below.
int32_t DrawingTypeOf(const CQVElement* element)
{
    auto* drawing = dynamic_cast<XChDrawing*>(element->GetData());
    return drawing != nullptr ? drawing->GetDrawingType() : 0;
}

// The specific kind is tested first, so a free object whose specific kind is a comment counts as
// one whatever its drawing type. A free object or line label with an unlisted type adds no bit at
// all, not even kContentOther.
uint64_t ContentBitsOf(const CQVElement* element)
{
    const int kind = element->GetKind();
    const int specific = element->GetSpecificKind();
    if (specific == ekComment) {
        return CQVSelection::kContentComment;
    }
    if (specific == ekBox) {
        return CQVSelection::kContentBox;
    }
    if (specific == ekLegend) {
        return CQVSelection::kContentLegend;
    }
    if (kind == ekFreeObject || kind == ekLineLabel) {
        const int32_t type = DrawingTypeOf(element);
        if (type == kDrawingTypeComment) {
            return CQVSelection::kContentComment;
        }
        if (type == kDrawingTypeLabel) {
            return CQVSelection::kContentDrawingType8;
        }
        if (type >= kFirstPlainDrawingType && type <= kLastPlainDrawingType) {
            // Type 1 gives 0x10 << 0 = 0x10, type 3 gives 0x40 and type 6 gives 0x200.
            return uint64_t{CQVSelection::kContentDrawingType1} << (type - kFirstPlainDrawingType);
        }
        return 0;
    }
    return CQVSelection::kContentOther;
}

}  // namespace

CQVSelection::~CQVSelection()
{
    // ForgetAll only drops pointers, so no element is called here; Clear would call into each one.
    ForgetAll();
}

bool CQVSelection::Next(XPtr<XObj>& out)
{
    // Without a Reset, or once the end was reached, nothing is handed out until the next Reset.
    if (!m_cursorSet || m_cursor == m_order.end()) {
        m_cursorSet = false;
        out = nullptr;
        return false;
    }
    XObj* object = (*m_cursor)->GetData();
    if (object == nullptr) {
        // The walk ends at the first element that shows no model object.
        m_cursorSet = false;
        out = nullptr;
        return false;
    }
    ++m_cursor;
    out = object;
    return true;
}

bool CQVSelection::Reset()
{
    // Elements that Add puts at the head during a walk lie before the cursor and are not visited.
    m_cursor = m_order.begin();
    m_cursorSet = true;
    return !m_order.empty();
}

void CQVSelection::Forget(std::unordered_map<const CQVElement*, SNode>::iterator node)
{
    // Erasing a list node invalidates iterators to it, so a cursor standing here first steps to
    // the next element.
    if (m_cursorSet && m_cursor == node->second.at) {
        ++m_cursor;
    }
    if (node->second.object != nullptr) {
        const auto count = m_objects.find(node->second.object);
        // Two held elements on one object give a count of 2, so ContainsObject stays true until
        // both are gone.
        if (count != m_objects.end() && --count->second == 0) {
            m_objects.erase(count);
        }
    }
    // The list entry goes first because its position is read from the map node that is erased
    // next.
    m_order.erase(node->second.at);
    m_nodes.erase(node);
}

void CQVSelection::ForgetAll()
{
    m_currentRecord = nullptr;
    m_order.clear();
    m_nodes.clear();
    m_objects.clear();
    // The cursor may have pointed at an erased node, so the walk ends here.
    m_cursorSet = false;
}

void CQVSelection::Clear()
{
    // The marks are cleared while the list still names the elements. The mode is left as it was.
    for (CQVElement* element : m_order) {
        element->SetSelected(false);
    }
    ForgetAll();
    m_tag = 0;
}

bool CQVSelection::Add(CQVElement* element, bool withInnerBoxes)
{
    if (element == nullptr || !element->IsSelectable()) {
        return false;
    }
    // This runs for a held element too, so one that Append put in unmarked gets its mark here.
    element->SetSelected(true);
    bool added = false;
    if (m_nodes.count(element) == 0) {
        m_order.push_front(element);
        const XObj* object = element->GetData();
        // The object is stored as it is now, so Forget lowers the same count even if the element
        // shows another object by then.
        m_nodes.emplace(element, SNode{m_order.begin(), object});
        if (object != nullptr) {
            ++m_objects[object];
        }
        added = true;
    }
    if (withInnerBoxes) {
        // The nested call passes false, so only one level of inner boxes is added. The return
        // value speaks for the element alone, whatever happens to its inner boxes.
        for (CQVElement* inner : InnerBoxesOf(element)) {
            if (!Contains(inner)) {
                Add(inner, false);
            }
        }
    }
    return added;
}

void CQVSelection::AddAll(const CQVElementList& elements, bool withInnerBoxes)
{
    for (CQVElement* element : elements) {
        Add(element, withInnerBoxes);
    }
}

bool CQVSelection::Remove(CQVElement* element, bool withInnerBoxes)
{
    const auto node = element != nullptr ? m_nodes.find(element) : m_nodes.end();
    if (node == m_nodes.end()) {
        return false;
    }
    // An element that is not held has already returned false, so its inner boxes stay selected.
    if (withInnerBoxes) {
        for (CQVElement* inner : InnerBoxesOf(element)) {
            Remove(inner, false);
        }
    }
    element->SetSelected(false);
    // The inner boxes' removal leaves the element's own entry in place.
    Forget(m_nodes.find(element));
    return true;
}

void CQVSelection::MakePrimary(CQVElement* element, bool withInnerBoxes)
{
    // Taking the element out first is what moves it, because Add leaves a held element in its
    // place.
    Remove(element, withInnerBoxes);
    Add(element, withInnerBoxes);
}

bool CQVSelection::ContainsAllObjects(XIterator* objects) const
{
    if (objects == nullptr || !objects->Reset()) {
        return false;
    }
    for (;;) {
        // A fresh holder each time: Next hands over a reference without dropping the old one.
        XPtr<XObj> object;
        if (!objects->Next(object)) {
            break;
        }
        // The first object not shown settles the answer and leaves the caller's iterator part way
        // through.
        if (!ContainsObject(object.Get())) {
            return false;
        }
    }
    return true;
}

bool CQVSelection::ContainsKind(int kind) const
{
    for (const CQVElement* element : m_order) {
        if (element->GetKind() == kind) {
            return true;
        }
    }
    return false;
}

void CQVSelection::CopyTo(CQVElementList& list) const
{
    list.RemoveAll();
    for (CQVElement* element : m_order) {
        list.AddTail(element);
    }
}

uint64_t CQVSelection::GetContentFlags(uint64_t mask) const
{
    uint64_t flags = 0;
    for (const CQVElement* element : m_order) {
        flags |= ContentBitsOf(element);
        // With mask 0x9, a held box gives 0x8 and the walk goes on; a comment then makes 0x9 and
        // ends it. A mask of 0 collects every bit and never stops early.
        if (mask != 0) {
            flags &= mask;
            if (flags == mask) {
                break;
            }
        }
    }
    return flags;
}

bool CQVSelection::ContainsLegend() const
{
    for (const CQVElement* element : m_order) {
        if (element->GetSpecificKind() == ekLegend) {
            return true;
        }
    }
    return false;
}

bool CQVSelection::ContainsDrawing() const
{
    for (const CQVElement* element : m_order) {
        const int kind = element->GetKind();
        if ((kind == ekFreeObject || kind == ekLineLabel) &&
            dynamic_cast<XChDrawing*>(element->GetData()) != nullptr) {
            return true;
        }
    }
    return false;
}

bool CQVSelection::CollectOfKind(CQVElementList& list, int kind) const
{
    for (CQVElement* element : m_order) {
        if (element->GetKind() == kind) {
            list.AddTail(element);
        }
    }
    return !list.IsEmpty();
}

bool CQVSelection::IsAffectedBy(const CQVChangeNotice* notice) const
{
    if (notice == nullptr) {
        return false;
    }
    // A code other than kHandled counts as touching the selection whatever is held, even nothing.
    if (notice->code != CQVChangeNotice::kHandled) {
        return true;
    }
    if (!notice->layout.IsRequest()) {
        return false;
    }
    for (const CQVElement* element : m_order) {
        const int kind = element->GetKind();
        if (kind == ekConnector || kind == ekField) {
            return true;
        }
    }
    return false;
}

void CQVSelection::DrawMarks(qvplatform::CGraphics& g, ChartDrawContext* context,
                             CQVChart* chart) const
{
    if (chart == nullptr || !IsActive()) {
        return;
    }
    // A null context sets no restriction, so the marks are drawn.
    if (context != nullptr && (context->overview || context->offScreen || context->hideSelection)) {
        return;
    }
    bool primary = true;
    for (CQVElement* element : m_order) {
        // Comments are passed over before the flag is used, so with a comment at the head the next
        // element of another kind becomes the primary.
        if (element->GetKind() == ekComment) {
            continue;
        }
        SelectionMark mark;
        mark.selection = const_cast<CQVSelection*>(this);
        mark.primary = primary;
        // The flag is spent even when GetSelectionMark declines, so no later element takes over
        // the primary mark.
        primary = false;
        if (element->GetSelectionMark(mark)) {
            chart->DrawSelectionMark(g, context, element, mark);
        }
    }
}

}  // namespace ywx
