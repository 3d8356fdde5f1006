#pragma once

#include "util/CDRect.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class CQVElement;

// What the content elements read and set of the layout pass that measures them.
class IElementLayoutContext {
public:
    // Empty fields show their names as placeholders.
    virtual bool GetFlagA() const = 0;
    // Placeholders hold at most the first characters of the name.
    virtual bool GetFlagB() const = 0;
    // The element being edited, and the editor's rectangle; null and empty otherwise.
    virtual const CQVElement* GetOwner() const = 0;
    virtual CDRect GetArea() const = 0;
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual void SetSecondPass(int value) = 0;
    // The nested layout being arranged for a record box; null clears it.
    virtual void SetValue80(ywxl6::ILSBoxLayout* layout) = 0;

protected:
    ~IElementLayoutContext() = default;
};

}  // namespace ywx
