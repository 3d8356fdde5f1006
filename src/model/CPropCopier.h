#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/IXPropSelector.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class CDataFactory;
class CDataUnknown;
class XIterator;
class XPropFilter;
class XProperty;

// Carries the objects a style refers to from one project into another. The project copy
// machinery implements it.
class XCopyMapper {
public:
    // The id in the target project of the source project's object of the type; negative for
    // none.
    virtual int32_t MapId(int32_t typeCode, int32_t id) = 0;
    // A clone of the expression made in the target project; null when none can be made.
    virtual XPtr<XObj> CloneExpression(XObj* expression, CDataFactory* target) = 0;
    // Copies the layout into the target project's own box-layout root, making that root when
    // missing, and answers the root; null when none can be made.
    virtual XPtr<ywxl6::ILSBoxLayout> CopyBoxLayout(ywxl6::ILSBoxLayout* layout,
                                                    CDataFactory* target) = 0;

protected:
    ~XCopyMapper() = default;
};

// Copies the style properties of one object, or of every object an iterator yields, onto
// another object, possibly of another project. Fields that refer to objects of the source
// project are dropped when the target lives elsewhere, or carried over through the mapper. Each
// property reaches the target through its project's command entry, one undo step each.
class CPropCopier : public CObj, public IXPropSelector {
public:
    // The selector, when given, restricts the kinds copied and may refuse single properties;
    // the copier holds a reference to it. The mapper is not owned.
    CPropCopier(IXPropSelector* selector, XCopyMapper* mapper);
    ~CPropCopier() override;
    CPropCopier(const CPropCopier&) = delete;
    CPropCopier& operator=(const CPropCopier&) = delete;

    void Copy(CDataUnknown* target, CDataUnknown* source, XPropFilter* filter);
    void Copy(CDataUnknown* target, XIterator* sources, XPropFilter* filter);
    // Copies the properties, then the source's name.
    void CopyWithName(CDataUnknown* target, CDataUnknown* source);

    // IXPropSelector
    int GetPropIds(const int32_t** out) const override;
    bool Accept(XProperty* property) override { return AcceptProperty(property); }
    bool HasPropId(int kind) const override;

    // Adjusts the property for the target and applies it; false when refused.
    bool AcceptProperty(XProperty* property);

private:
    void CopyOne(CDataUnknown* source, XPropFilter* filter);
    // Drops or carries the fields that refer to objects; answers the mask left.
    uint32_t Adjust(XProperty& property, CDataFactory* target);

    XPtr<IXPropSelector> m_selector;
    XCopyMapper* m_mapper;
    CDataUnknown* m_target = nullptr;
    CDataFactory* m_sourceFactory = nullptr;
};

}  // namespace ywx
