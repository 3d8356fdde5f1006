#pragma once

#include <vector>

namespace ywx {

class XChPosition;
class XChPerson;
class XChRecord;
class XChField;
class XChSubChart;
class XChTrackItem;

// Model objects held by a list or array of the scene, one reference each from AddHeld until
// they are released. T must be a counted model interface (AddRef, Release).
template <class T>
class CXHeldList {
public:
    CXHeldList() = default;
    ~CXHeldList() { ReleaseAllInPtrList(); }
    CXHeldList(const CXHeldList&) = delete;
    CXHeldList& operator=(const CXHeldList&) = delete;

    // Takes a reference on the object and appends it; a null object is ignored.
    void AddHeld(T* object)
    {
        if (object == nullptr) {
            return;
        }
        object->AddRef();
        m_items.push_back(object);
    }
    // Releases every held object once and empties the container.
    void ReleaseAllInPtrList()
    {
        std::vector<T*> items;
        items.swap(m_items);
        for (T* object : items) {
            object->Release();
        }
    }
    void ReleaseAllInPtrArray() { ReleaseAllInPtrList(); }

    bool IsEmpty() const { return m_items.empty(); }
    size_t GetCount() const { return m_items.size(); }
    T* GetAt(size_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }
    typename std::vector<T*>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;
};

using CXPositionList = CXHeldList<XChPosition>;
using CXPositionArray = CXHeldList<XChPosition>;
using CXPersonList = CXHeldList<XChPerson>;
using CXRecordList = CXHeldList<XChRecord>;
using CXFieldArray = CXHeldList<XChField>;
using CXSubChartArray = CXHeldList<XChSubChart>;
using CXTrackItemArray = CXHeldList<XChTrackItem>;

}  // namespace ywx
