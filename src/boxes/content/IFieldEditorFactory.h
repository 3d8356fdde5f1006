#pragma once

namespace ywx {

class CQVComment;
class CQVEditor;
class CQVFreeObjBox;
class CQVLegendItem;
class CQVLabel;
class CQVTitle;
class CQVView;

// Makes the in-place editors of labels and fields; the view layer registers it at start-up.
class IFieldEditorFactory {
public:
    // A rich-text field editor for the element; null when it cannot be made.
    virtual CQVEditor* CreateFieldEditor(CQVView* view, CQVLabel& element) = 0;
    // The same editor locked, its value shown for copying only.
    virtual CQVEditor* CreateSmartEditor(CQVView* view, CQVLabel& element) = 0;
    // The in-place editor of a free text box; null when it cannot be made.
    virtual CQVEditor* CreateFreeTextEditor(CQVView* /*view*/, CQVFreeObjBox& /*element*/)
    {
        return nullptr;
    }
    // The in-place editors of a comment and of a legend item; null when they cannot be made.
    virtual CQVEditor* CreateCommentEditor(CQVView* /*view*/, CQVComment& /*element*/)
    {
        return nullptr;
    }
    virtual CQVEditor* CreateLegendItemEditor(CQVView* /*view*/, CQVLegendItem& /*element*/)
    {
        return nullptr;
    }
    // The rich-text editor of a title, header or footer; null when the factory makes none.
    virtual CQVEditor* CreateTitleEditor(CQVView* /*view*/, CQVTitle& /*element*/)
    {
        return nullptr;
    }

protected:
    ~IFieldEditorFactory() = default;
};

// Null unregisters; without a factory no editor is made.
void RegisterFieldEditorFactory(IFieldEditorFactory* factory);
IFieldEditorFactory* GetFieldEditorFactory();

}  // namespace ywx
