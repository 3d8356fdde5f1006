#include "undo/CreateLabel.h"

#include <map>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XDesignDefaults.h"
#include "entities/XChDrawing.h"
#include "model/XChart.h"
#include "styles/CDrawingStyle.h"
#include "styles/EXProperty.h"
#include "styles/IXPropSelector.h"
#include "styles/StylePropLists.h"
#include "styles/XPropT.h"

namespace ywxutils {

using namespace ywx;

namespace {

// The drawing kind whose property kinds a label takes, and the kind a label becomes.
constexpr int kLabelSelectorKind = 4;
constexpr int32_t kLabelKind = 8;
// The flag codes of a new label.
constexpr int32_t kLabelFlagsLow = 1;
constexpr int32_t kLabelFlagsHigh = 0x20;

// A list of properties, at most one of each kind, that names the kinds of a rich-text drawing.
// The project walks it as the list of properties of one kind-6 command.
class CLabelSelector final : public CStdListIterator, public IXPropSelector {
public:
    int GetPropIds(const int32_t** out) const override
    {
        return GetDrawingPropIds(out, kLabelSelectorKind);
    }
    bool Accept(XProperty* property) override
    {
        if (!property) {
            return true;
        }
        auto [at, added] = m_byKind.emplace(property->GetPropId(), XPtr<XProperty>(property));
        if (added) {
            Add(property);
        }
        return true;
    }
    XProperty* Find(int kind) const
    {
        auto it = m_byKind.find(kind);
        return it == m_byKind.end() ? nullptr : it->second.Get();
    }

private:
    std::map<int, XPtr<XProperty>> m_byKind;
};

// Collects the chart's default properties of labels: for each kind the selector names, the
// style that the defaults' item of that kind holds.
void CollectDefaults(CDataUnknown* chart, CLabelSelector& selector)
{
    CDataFactory* factory = chart->GetDataFactory();
    CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
    XPtr<CDataUnknown> found;
    if (!project || !project->FindObject(kTypeDesignMap, kDrawingDefaultsId, &found)) {
        return;
    }
    auto* defaults = dynamic_cast<XDrawingDefaults*>(found.Get());
    XPtr<XObj> listObject;
    XPtr<XChDesignList> list;
    if (!defaults || !defaults->GetDesignList(kLabelKind, listObject) ||
        !(list = XPtr<XChDesignList>::Cast(listObject.Get()))) {
        return;
    }
    const int32_t* kinds = nullptr;
    const int count = selector.GetPropIds(&kinds);
    for (int i = 0; i < count; ++i) {
        XPtr<XChDesignItem> item;
        XPtr<XProperty> property;
        if (!list->FindItem(kinds[i], item) || !item || !CreateProperty(&property, kinds[i])) {
            continue;
        }
        // The item holds its kind's style itself.
        CDataUnknown* data = item->AsDataObject();
        if (data && data->GetStyle(*property, 0)) {
            selector.Accept(property.Get());
        }
    }
}

}  // namespace

XChDrawing* CreateLabel(XObj* object, int32_t binding, CDataUnknown* chart)
{
    CDataFactory* factory = chart ? chart->GetDataFactory() : nullptr;
    auto* typedChart = dynamic_cast<XChart*>(chart);
    auto* project = factory ? dynamic_cast<CProject*>(factory) : nullptr;
    if (!typedChart || !project) {
        return nullptr;
    }
    // The drawing and its styles are one step for the user.
    CDoingScope step(factory);
    XPtr<CLabelSelector> selector(new CLabelSelector);
    SDrawingRequest request;
    const int32_t id = typedChart->CreateDrawing(request);
    XPtr<CDataUnknown> drawing;
    if (id == kTypeNone || !chart->FindObject(kTypeDrawing, id, &drawing) || !drawing) {
        return nullptr;
    }
    CollectDefaults(chart, *selector);
    if (auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(selector->Find(kPropDrawingStyle))) {
        style->drawingKind = kLabelKind;
        style->flagsLow = kLabelFlagsLow;
        style->flagsHigh = kLabelFlagsHigh;
        style->anchorKind = binding;
        style->anchor = XPtr<XObj>(object);
        style->mask |= CDrawingStyle::kMaskDrawingKind | CDrawingStyle::kMaskFlagsLow |
                       CDrawingStyle::kMaskFlagsHigh | CDrawingStyle::kMaskAnchor;
    }
    selector->Reset();
    project->ExecuteCommand(
        XCommand::InitKind6WithObject(static_cast<XIterator*>(selector.Get()), drawing.Get()));
    if (auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(selector->Find(kPropDrawingStyle))) {
        style->anchor.ResetObjectPtr();
    }
    return dynamic_cast<XChDrawing*>(drawing.Get());
}

}  // namespace ywxutils
