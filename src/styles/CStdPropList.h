#pragma once

#include <map>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "styles/XProperty.h"

namespace ywx {

// The sink a property list is given when made. No list calls it; gatherers that derive from the
// list may.
class IXPropEvent {
public:
    virtual ~IXPropEvent() = default;
    virtual void OnPropertyAdded(XProperty* property) = 0;
    virtual void OnPropertyIntersected(XProperty* kept, XProperty* added) = 0;
};

// The properties gathered from one or more objects, one per property id, walked in ascending
// id as an iterator. A second property of an id is intersected into the first, so that after
// several objects the list holds only the values that all of them share. The list lives on the
// stack or as a member: it is not counted, and what Next hands out carries its own reference.
class CStdPropList : public XIterator {
public:
    explicit CStdPropList(IXPropEvent* eventSink = nullptr) : m_eventSink(eventSink) {}
    CStdPropList(const CStdPropList&) = delete;
    CStdPropList& operator=(const CStdPropList&) = delete;
    ~CStdPropList() override { Clear(); }

    // Keeps the property (with a reference) or intersects it into the kept one of its id;
    // false for null.
    bool Add(XProperty* property);
    void Clear();
    int Count() const { return static_cast<int>(m_properties.size()); }
    IXPropEvent* GetEventSink() const { return m_eventSink; }

    // XIterator
    bool Next(XPtr<XObj>& out) override;
    bool Reset() override;
    int GetCount() override { return Count(); }

    // Not counted: its owner destroys it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    std::map<int, XPtr<XProperty>> m_properties;
    std::map<int, XPtr<XProperty>>::const_iterator m_cursor = m_properties.cend();
    IXPropEvent* m_eventSink;
};

}  // namespace ywx
