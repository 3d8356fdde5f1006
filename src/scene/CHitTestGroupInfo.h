#pragma once

#include <vector>

#include "scene/ChartDrawContext.h"
#include "util/CDRect.h"

namespace ywx {

class CQVElement;

// The context of a chart hit test made from a view: the drawing context (with the view's
// selection), whether the view edits the background objects, and what the page-margins element
// is asked with.
struct CHitTestContext : ChartDrawContext {
    bool backgroundLayer = false;
    int marginsArgument = 0;
};

// What a rectangle test of the chart found: the elements in the order they were found, with the
// rectangle, the layers asked and the context of the test.
class CHitTestGroupInfo {
public:
    void Clear()
    {
        elements.clear();
        rect = CDRect();
        context = nullptr;
    }
    void Add(CQVElement* element) { elements.push_back(element); }
    bool IsEmpty() const { return elements.empty(); }

    std::vector<CQVElement*> elements;  // not owned
    CDRect rect;
    int flags = 0x2FFFF;
    CHitTestContext* context = nullptr;  // not owned
};

}  // namespace ywx
