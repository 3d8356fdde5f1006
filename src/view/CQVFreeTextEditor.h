#pragma once

#include "view/CQVRichEditor.h"

namespace ywx {

class CQVFreeObjBox;
class XChDrawing;

// The editor of a free text box: rich text with field codes, growing to the right.
class CQVFreeTextEditor : public CQVRichEditor {
public:
    // The view's marks behind the control.
    static constexpr int kMarkFreeText = 1;
    static constexpr int kMarkComment = 2;

    CQVFreeTextEditor(CQVView* view, CQVFreeObjBox& element);
    ~CQVFreeTextEditor() override;

    bool Commit() override;
    bool OnKey(uint32_t code) override;
    bool SupportsFieldCodes() override { return true; }

protected:
    // Reads the drawing's text, format, shadow and fill; mark is the view's mark for a fill
    // that is not solid.
    CQVFreeTextEditor(CQVView* view, CQVElement& element, int mark);
    // Hands the text and its alignment to the site; false when nothing was handed over.
    bool CommitDrawingText();
    // Whether the element is of the class this editor edits.
    virtual bool IsEditedClass() const;

    XChDrawing* m_drawing = nullptr;
};

}  // namespace ywx
