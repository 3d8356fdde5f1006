#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

// What the save code asks of the thing it saves: a part of a project (a selection, a branch)
// or a whole project. A project answers that it is saved whole, with no selection.
class XSaveChoice : public virtual XObj {
public:
    // Whether the object belongs to the part being saved (a whole project names no part).
    virtual bool IsInSavedPart(XObj* object) = 0;
    // The object whose data is saved.
    virtual XObj* GetSavedRoot() = 0;
    // The kind of the saved part; 0 for a whole project.
    virtual int GetSavedPartKind() = 0;
    // The selection that is saved; a whole project clears the out pointer and answers true.
    virtual bool GetSavedSelection(XPtr<XObj>* out) = 0;
    // The anchor of the saved part; a whole project has none.
    virtual bool GetSavedAnchor(XPtr<XObj>* out) = 0;
    virtual bool IsSelectionSave() = 0;
    virtual bool IsWholeSave() = 0;

protected:
    ~XSaveChoice() override = default;
};

}  // namespace ywx
