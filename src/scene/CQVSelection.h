#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "core/XIterator.h"
#include "scene/ElementKind.h"
#include "scene/ElementLists.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CQVBox;
class CQVChart;
class CQVElement;
struct ChartDrawContext;
struct CQVChangeNotice;

// The selected elements of one chart view, in order: the head is the most recently added (the
// primary element). It marks the elements it holds, answers what kinds of element it holds,
// draws the selection marks and walks the model objects of its elements as a model iterator.
// Membership, by element or by model object, is answered through hash maps.
//
// The view owns the selection; it is not counted. The elements belong to the scene.
class CQVSelection : public XIterator {
public:
    // Modes the view sets.
    enum EMode : int {
        kModeElements = 0,
        kModeOther1 = 1,  // behaves as an ordinary selection
        kModeEditingField = 2,
        kModeEditingPicture = 3,
        kModeOther4 = 4,  // behaves as an ordinary selection
    };
    // Content bits of GetContentFlags.
    enum EContent : uint64_t {
        kContentComment = 0x1,
        kContentDrawingType8 = 0x2,
        kContentBox = 0x8,
        kContentDrawingType1 = 0x10,  // to 0x200 for drawing types 1 to 6
        kContentLegend = 0x400,
        kContentOther = 0x40000000,
    };

    CQVSelection() = default;
    ~CQVSelection() override;
    CQVSelection(const CQVSelection&) = delete;
    CQVSelection& operator=(const CQVSelection&) = delete;

    int AddRef() override { return 1; }
    int Release() override { return 1; }

    // The model iterator: the model objects of the elements from the head, ending at the first
    // element that shows none.
    bool Next(XPtr<XObj>& out) override;
    bool Reset() override;
    int GetCount() override { return static_cast<int>(m_nodes.size()); }
    int Count() const { return static_cast<int>(m_nodes.size()); }
    bool IsEmpty() const { return m_nodes.empty(); }

    // Empties the list, leaving the elements' marks as they are.
    void ForgetAll();
    // Clears every element's mark, empties the list and the tag.
    void Clear();
    // Marks a selectable element and puts it at the head unless it is already held (it then
    // keeps its place). With inner boxes, a multi-record box brings its inner boxes. True when
    // the element was not held before.
    bool Add(CQVElement* element, bool withInnerBoxes = false);
    void AddAll(const CQVElementList& elements, bool withInnerBoxes = false);
    // Takes the element (after its inner boxes, when asked) out and clears its mark; false
    // when it was not held.
    bool Remove(CQVElement* element, bool withInnerBoxes = false);
    // Remove, then Add: the element becomes the head.
    void MakePrimary(CQVElement* element, bool withInnerBoxes = false);

    bool Contains(const CQVElement* element) const
    {
        return element != nullptr && m_nodes.count(element) != 0;
    }
    // Whether a held element shows the model object.
    bool ContainsObject(const XObj* object) const
    {
        return object != nullptr && m_objects.count(object) != 0;
    }
    // Whether every object of the iterator is shown by a held element; false for none.
    bool ContainsAllObjects(XIterator* objects) const;
    bool ContainsKind(int kind) const;
    bool IsActive() const { return true; }
    bool IsPrimary(const CQVElement* element) const
    {
        return element != nullptr && element == GetPrimary();
    }
    CQVElement* GetPrimary() const { return m_order.empty() ? nullptr : m_order.front(); }
    CQVElement* GetLast() const { return m_order.empty() ? nullptr : m_order.back(); }
    const std::list<CQVElement*>& GetElementList() const { return m_order; }
    // Empties the list and appends the held elements in order.
    void CopyTo(CQVElementList& list) const;

    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // The record (inner box) of the focus box that the view went to; null for none.
    CQVElement* GetCurrentRecord() const { return m_currentRecord; }
    void SetCurrentRecord(CQVElement* record) { m_currentRecord = record; }

    // The content bits of the held elements; with a mask, narrowed to it and stopping once
    // every bit of the mask is found.
    uint64_t GetContentFlags(uint64_t mask) const;
    bool ContainsBox() const { return ContainsKind(ekBox); }
    bool ContainsLegend() const;
    bool ContainsDrawing() const;
    // Appends the held elements of the kind; true when the list is not empty afterwards.
    bool CollectOfKind(CQVElementList& list, int kind) const;

    // The held boxes in order; with content boxes also the box of each held label or field,
    // once. True when the list is not empty afterwards.
    bool GetSelectedBoxes(CQVBoxList& list, bool withContentBoxes) const;
    // The positions of those boxes, without references.
    bool GetSelectedPositions(std::vector<XObj*>& positions, bool withContentBoxes) const;
    // By mode: the box of the edited field (2, 3) or the first element when it is a box (0, 1,
    // 4); null otherwise.
    CQVBox* GetFocusBox() const;
    // The focus box, else the only held box; null for none or several.
    CQVBox* GetSingleBox() const;
    // The focus box, else the first held box.
    CQVBox* GetAnyBox() const;
    // Whether every visible box of the box's group is held and none is placed free-form.
    bool IsGroupSelected(CQVBox* box) const;
    // Appends the visible boxes of the box's group to the list, leaving their marks alone.
    void AddGroup(CQVBox* box);
    // The positions of the inner boxes of the held box that shows the object; false when no
    // held element shows it.
    bool CollectRecordObjects(const XObj* object, std::vector<XObj*>& records) const;

    // Whether a change notice touches the selection: a rebuild does; a layout does when a
    // connecting line or a field is held.
    bool IsAffectedBy(const CQVChangeNotice* notice) const;

    // Draws the marks of the held elements, the first one as the primary; nothing for an
    // overview or an output.
    void DrawMarks(qvplatform::CGraphics& g, ChartDrawContext* context, CQVChart* chart) const;

private:
    // The inner boxes of a multi-record box; empty for any other element.
    static std::vector<CQVElement*> InnerBoxesOf(CQVElement* element);

    struct SNode {
        std::list<CQVElement*>::iterator at;
        const XObj* object;
    };

    void Forget(std::unordered_map<const CQVElement*, SNode>::iterator node);
    // Puts an element at the tail without marking it.
    void Append(CQVElement* element);

    std::list<CQVElement*> m_order;
    std::unordered_map<const CQVElement*, SNode> m_nodes;
    // How many held elements show each model object.
    std::unordered_map<const XObj*, int> m_objects;
    std::list<CQVElement*>::iterator m_cursor = m_order.end();
    bool m_cursorSet = false;
    int m_tag = 0;
    int m_mode = kModeElements;
    CQVElement* m_currentRecord = nullptr;
};

}  // namespace ywx
