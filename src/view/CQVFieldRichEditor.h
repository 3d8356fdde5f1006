#pragma once

#include "core/XPtr.h"
#include "text/ui/IFieldPlaceholderHost.h"
#include "view/CQVRichEditor.h"

class QObject;

namespace ywxl6 {
class ILSBoxLayout;
class ILSItem;
}  // namespace ywxl6

namespace ywx {

class CBoxStyle;
class CQVBox;
class CStyle;
class CQVLabel;
class CXEmptyFieldRichEdit;
class XChField;
class XChPosition;

// The editor of a box label or field. A field's value is shown through its validator and
// converted back on commit; an empty field shows its name in a placeholder until the first
// character is typed. A label's text itself is never changed: its editor commits formats and
// shadows only.
class CQVFieldRichEditor : public CQVRichEditor, public IFieldPlaceholderHost {
public:
    // The site of the link dialog's flag.
    static constexpr uint32_t kLinkDialogDefFlag = 1u << 18;
    // The box is scrolled into view with this margin.
    static constexpr int kScrollMarginPixels = 5;
    // Bits of GetChangeFlags.
    static constexpr uint32_t kChangedShadow = 1;
    static constexpr uint32_t kChangedCellFormat = 8;
    static constexpr uint32_t kChangedCellBorders = 16;

    CQVFieldRichEditor(CQVView* view, CQVLabel& element);
    ~CQVFieldRichEditor() override;

    void Hide() override;
    bool Commit() override;
    void ApplyCharFormat(const CTextStyle& format, bool selection) override;
    bool OnKey(uint32_t code) override;
    void Copy() override;
    bool IsActive() const override;
    void EditLink() override;
    bool GetLinkAddress(QString& out) override;
    void SetElementSelected(bool selected) override;
    void CreatePlaceholder() override;
    void UpdatePlaceholderBackground() override;
    void ShowInitial() override;
    void OnEmptyChanged(bool empty) override;
    uint32_t GetChangeFlags() override;

    // ---- What the placeholder asks ----
    CQVEditValidator* GetValidator() override { return CQVEditor::GetValidator(); }
    bool IsPlaceholderShown() override { return m_placeholderShown; }
    using CQVRichEditor::ShowContextMenu;
    void ShowContextMenu(const QPoint& globalPos) override
    {
        CQVRichEditor::ShowContextMenu(globalPos);
    }
    void OnRequestResize(const QRect& requested, QWidget* control) override
    {
        CQVRichEditor::OnRequestResize(requested, control);
    }

    bool IsPlainLabel() const { return m_plainLabel; }
    XChField* GetField() const { return m_field.Get(); }
    CQVBox* GetBox() const { return m_box; }
    CXEmptyFieldRichEdit* GetPlaceholder() const { return m_placeholder; }
    // Gives the validator to the editor before it is opened (the smart editor's).
    void SetValidator(std::unique_ptr<CQVEditValidator> validator);

    // ---- Cell formats, for the format commands while a cell is edited ----
    // They change the edit's own copy of the box's layout, which the commit hands to the site
    // for the box's position; the model stays as it is until then. Without a cell they do
    // nothing.
    // The item the cell operations change: the copy's once one ran; null without a cell.
    ywxl6::ILSItem* GetCell() const;
    // Gives the cell a record of its styles (a box style's fill, a text, shadow or item style).
    void ApplyCellAttribute(const CStyle& attribute);
    // Sets one side of the cell (1 left, 2 top, 3 right, 4 bottom). Unless only this cell is
    // meant, the facing sides of its neighbours follow.
    void SetCellBorder(int32_t side, const CBoxStyle& border, bool onlyThisCell);
    // The copy of the box's layout the cell operations changed; null before the first.
    ywxl6::ILSBoxLayout* GetCellFormat() const { return m_cellFormat.Get(); }

protected:
    void DoScrollIntoView(int x, int y) override;
    void MoveGrown(QWidget* control, const QRect& rect) override;
    void ApplyElementRect(const CDRect& rect) override;
    // The box lays its content out again around the edited element.
    void RelayoutBox();
    // The field's current link text; false when the field takes no links.
    bool ReadLink(QString& out) const;
    bool CaretOnLastLine() const;
    bool SelectionOnFirstLine() const;
    // Makes the edit's copy of the layout that holds the cell and finds the cell in it; false
    // when there is no cell or no copy could be made.
    bool EnsureCellFormat();
    // The cell's fill becomes the control's background, or the control loses its own.
    void TakeCellBackground();
    // Repaints the cell's area in the view.
    void RepaintCell();
    // Hands the edit's layout copy to the site for the box's position.
    void CommitCellFormat();

    CQVBox* m_box = nullptr;
    XPtr<XChPosition> m_position;
    XPtr<XChField> m_field;
    XPtr<ywxl6::ILSItem> m_cell;
    // The edit's copy of the box's layout, the cell's item in it, and whether the box shows it
    // as the position's second layout (a multi-record box's own).
    XPtr<ywxl6::ILSBoxLayout> m_cellFormat;
    XPtr<ywxl6::ILSItem> m_cellInFormat;
    bool m_cellFormatIsOwn = false;
    CXEmptyFieldRichEdit* m_placeholder = nullptr;
    // Hands what is typed on the placeholder to the control.
    std::unique_ptr<QObject> m_placeholderKeys;
    bool m_placeholderShown = false;
    bool m_cellFormatChanged = false;
    bool m_cellBordersChanged = false;
    bool m_plainLabel = false;
    bool m_boxRemeasured = false;
};

}  // namespace ywx
