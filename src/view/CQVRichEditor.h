#pragma once

#include <QColor>
#include <QRect>
#include <memory>

#include "text/RichEditTypes.h"
#include "text/ui/IXRichEditOwner.h"
#include "util/CDPoint.h"
#include "view/CQVEditor.h"

namespace ywx {

class CEditorRepaintTarget;
class CXRichEdit;

// The base of the editors whose control is a rich edit: sets the control up over the element,
// places the caret, grows the control with its text and keeps the element's rectangle in step.
class CQVRichEditor : public CQVEditor, public IXRichEditOwner {
public:
    // How the control grows: the right edge stays, the left edge stays, or both sides grow.
    enum EGrowthAnchor : int32_t {
        kGrowLeftward = 0,
        kGrowRightward = 2,
        kGrowCentred = 6,
    };
    // The control's window styles.
    static constexpr uint32_t kNoWrapStyle = WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL;
    static constexpr uint32_t kWrapStyle = WS_CHILD | ES_MULTILINE;
    static constexpr uint32_t kAutoVScroll = 0x40;
    // What the open control reports.
    static constexpr uint32_t kEditEventMask =
        ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED;
    // Growths up to this many pixels move the control but leave the element.
    static constexpr int kElementSlackPixels = 2;

    CQVRichEditor(CQVElement* element, CQVView* view);
    CQVRichEditor(CQVElement* element, const QString& text, const RECT& deviceRect);
    ~CQVRichEditor() override;

    QWidget* Create(QWidget* parent, bool fullSetup) override;
    QWidget* Recreate() override;
    void DestroyControl() override;
    bool GetText(QString& out, bool& isRich) override;
    void ApplyCharFormat(const CTextStyle& format, bool selection) override;
    void GetCharFormat(CTextStyle& format, bool selection) override;
    bool OnKey(uint32_t code) override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Clear() override;
    bool CanPaste() override;
    bool CanCut() override;
    bool CanCopy() override;
    void RefreshFieldCode() override;
    bool CanRefreshFieldCode() override;
    void InsertFieldCode(int32_t code) override;
    bool CanUndo() override;
    bool CanRedo() override;
    void Undo() override;
    void Redo() override;
    void SelectAll() override;
    void Recentre() override;
    void PlaceCaret(QWidget* control) override;

    virtual void OnRequestResize(const QRect& requested, QWidget* control) override;
    virtual void NotifyFormatChanged();
    virtual void OnEmptyChanged(bool /*empty*/) override {}
    virtual uint32_t GetChangeFlags() { return 0; }
    virtual uint32_t GetNoWrapStyle() { return kNoWrapStyle; }
    virtual uint32_t GetWrapStyle() { return kWrapStyle; }

    // ---- What the control asks ----
    CQVElement* GetElement() override { return m_element; }
    IEditorSite* GetValidatorValue() override { return GetSite(); }
    bool OnNavigationKey(uint32_t keyBit) override { return OnKey(keyBit); }
    void ScrollIntoView(int x, int y) override { DoScrollIntoView(x, y); }
    using CQVEditor::ShowContextMenu;
    void ShowContextMenu(const QPoint& /*globalPos*/) override { ShowContextMenu(); }
    bool SupportsFieldCodes() override { return false; }
    void OnFormatChanged(bool /*reported*/) override { NotifyFormatChanged(); }
    bool IsReadOnly() override { return m_readOnly; }

    CXRichEdit* GetRichEdit() const { return m_richEdit; }
    bool IsRich() const { return m_rich; }
    bool WordWraps() const { return m_wordWrap; }
    bool HasGrown() const { return m_grown; }
    int32_t GetGrowthAnchor() const { return m_growthAnchor; }
    const CDRect& GetSavedChartRect() const { return m_savedChartRect; }
    bool IsPendingCharSent() const { return m_pendingCharSent; }
    // Asks the shown control for the size its text needs; the answer reaches OnRequestResize.
    void RequestNaturalSize();

    // Which side the next odd pixel of a centred growth goes to: one value for the process,
    // on the user-interface thread.
    static bool OddPixelGoesLeft();
    static void ResetOddPixelSide();

protected:
    // The scrolling of the caret's point; editors with a box of their own scroll that.
    virtual void DoScrollIntoView(int x, int y) { CQVEditor::ScrollIntoView(x, y); }
    // Fills, sizes and shows the control; false when its window could not be made.
    bool SetUpControl(QWidget* parent, bool fullSetup);
    // Called before the caret is placed on a full set-up.
    virtual void BeforeCaretPlacement(CXRichEdit& /*control*/) {}
    // The grown rectangle of the window shown; the field editor moves its other window too.
    virtual void MoveGrown(QWidget* control, const QRect& rect);
    // Gives the element the chart rectangle the edit grew to.
    virtual void ApplyElementRect(const CDRect& rect);
    // The suspended event mask of the control while it is moved.
    uint32_t SuspendEvents();
    void ResumeEvents(uint32_t mask);
    // Whether a resize wrote the element's rectangle during the edit.
    bool ElementRectWritten() const { return !m_firstResize; }
    // Repaints the element's rectangles after the edit grew it and the element recomputed.
    CEditorRepaintTarget* RepaintTarget();
    void SetBackgroundOn(QWidget* control) const;
    // Whether the Tab key that reached the editor came with Shift or Ctrl (back to the previous
    // element).
    bool TabAsksPrevious() const;

    CXRichEdit* m_richEdit = nullptr;
    bool m_rich = true;
    bool m_recreating = false;
    bool m_wordWrap = false;
    bool m_firstResize = true;
    bool m_grown = false;
    bool m_fixedWidth = false;
    bool m_showOnCreate = true;
    int32_t m_growthAnchor = kGrowCentred;
    bool m_pendingCharSent = false;
    CDRect m_savedChartRect;
    CDPoint m_savedCentre;

private:
    std::unique_ptr<CEditorRepaintTarget> m_repaintTarget;
};

// The colour of a colour word (0x00BBGGRR).
QColor ColourOfWord(COLORREF colour);
// Whether two text formats differ in what an editor commits: face, size (by absolute value),
// weight, italic, underline, strike-out, charset, colour, alignment and line mode.
bool TextFormatDiffers(const CTextStyle& a, const CTextStyle& b);

}  // namespace ywx
