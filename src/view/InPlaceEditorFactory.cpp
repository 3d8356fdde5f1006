/*
 * Builds the in-place editors behind the IFieldEditorFactory interface, so that code asking for an
 * editor needs only that interface and not the editor classes. Each method allocates a new editor
 * for the given view and element and keeps no record of it. StartInPlaceEditors must run before
 * the first editor is asked for.
 */
#include "view/InPlaceEditorFactory.h"

#include "boxes/content/CQVField.h"
#include "boxes/content/IFieldEditorFactory.h"
#include "scene/CQVComment.h"
#include "scene/CQVFreeObjBox.h"
#include "scene/CQVLegend.h"
#include "scene/CQVTitle.h"
#include "view/CQVCommentEditor.h"
#include "view/CQVFieldRichEditor.h"
#include "view/CQVFreeTextEditor.h"
#include "view/CQVLegendItemEditor.h"
#include "view/CQVTitleEditor.h"
#include "view/CSmartEditor.h"

namespace ywx {

namespace {

class CInPlaceEditorFactory final : public IFieldEditorFactory {
public:
    CQVEditor* CreateFieldEditor(CQVView* view, CQVLabel& element) override
    {
        return new CQVFieldRichEditor(view, element);
    }
    CQVEditor* CreateSmartEditor(CQVView* view, CQVLabel& element) override
    {
        return new CSmartEditor(view, element);
    }
    CQVEditor* CreateFreeTextEditor(CQVView* view, CQVFreeObjBox& element) override
    {
        return new CQVFreeTextEditor(view, element);
    }
    CQVEditor* CreateCommentEditor(CQVView* view, CQVComment& element) override
    {
        return new CQVCommentEditor(view, element);
    }
    CQVEditor* CreateLegendItemEditor(CQVView* view, CQVLegendItem& element) override
    {
        return new CQVLegendItemEditor(view, element);
    }
    CQVEditor* CreateTitleEditor(CQVView* view, CQVTitle& element) override
    {
        return new CQVTitleEditor(view, element);
    }
};

}  // namespace

void StartInPlaceEditors()
{
    // Static, so the registered address stays valid after this function returns; a second call
    // registers the same object again.
    static CInPlaceEditorFactory factory;
    RegisterFieldEditorFactory(&factory);
}

}  // namespace ywx
