#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChFieldDef.h"
#include "model/XChPosition.h"
#include "styles/IFieldIdTranslator.h"
#include "styles/IXPropSelector.h"

namespace ywx {

class CDataUnknown;
class CProject;
class XIFHolder;
class XProperty;

// Builds a box design template: one box design whose design lists take the styles of a
// representative box and of its fields, the field definitions its content layout shows, and a
// content layout of the template's own. It is the selector of the style copies it runs (it
// writes each style itself and lets none pass) and keeps field definition ids as they are.
// Its counting does nothing: it lives on its caller's stack.
class CBoxDsnTemplateBuilder final : public CAutoObj,
                                     public IXPropSelector,
                                     public ywxl6::IFieldIdTranslator {
public:
    // Build flag: also copy the field definitions the box's content layout shows.
    static constexpr int32_t kWithFieldDefs = 1;

    // A new project without default content for the application, marked as a box design
    // template.
    explicit CBoxDsnTemplateBuilder(XIFHolder* application);
    // Adds the box design to the given project (possibly empty), whose format stays.
    explicit CBoxDsnTemplateBuilder(const XPtr<CProject>& project);

    // 0 and the template in out; -3 without template project or out; -5 when no representative
    // box is found. On failure out is cleared and the project is not touched.
    int32_t Build(XPtr<CProject>* out, XChPosition* box, int32_t flags);

    // IXPropSelector: every kind but the formulas is offered; each offered style is written to
    // the field definition or design list being filled, and refused to the copier.
    bool HasPropId(int kind) const override;
    bool Accept(XProperty* property) override;

    // IFieldIdTranslator: the template keeps the source's field definition ids.
    int32_t Translate(int32_t id) override { return id; }

private:
    // Picks the representative among the boxes of the sub-chart a box lies in; false for none.
    bool ChooseRepresentative(XChPosition* box);
    void ConsiderBox(XChPosition* box, int32_t level);
    void CopyFieldDefs(CDataUnknown* layoutHolder);
    void CopyDesignLists(CDataUnknown* source);
    void WriteFieldDefStyle(XProperty& property);
    void WriteDesignListStyle(XProperty& property);

    XPtr<CProject> m_target;
    XPtr<XChPosition> m_box;
    int32_t m_level = -1;
    XPtr<XChFieldDef> m_currentFieldDef;
    XPtr<XChDesignList> m_currentList;
};

}  // namespace ywx
