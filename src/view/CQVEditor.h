#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/Win32Values.h"
#include "util/CDRect.h"

class QWidget;

namespace ywx {

class CQVEditValidator;
class CQVElement;
class CQVView;
class IEditorSite;

// An in-place editor: one control laid over a scene element in the chart view, through which
// the user changes the element's text. It places the caret, forwards the edit commands, reports
// navigation keys to its site and, on Commit, hands the changed values and properties to the
// site; it never writes the model itself. The editor owns its control and its validator.
class CQVEditor {
public:
    // What the control's text is.
    enum ETextKind : int32_t {
        kTextPlain = 3,
        kTextRich = 4,
        kTextPicture = 6,
    };
    // Where the caret goes when the control opens.
    enum ECaretMode : int32_t {
        kCaretClick = 0,
        kCaretEnd = 2,
        kCaretSelectAll = 3,
        kCaretRange = 4,
    };
    // Navigation codes the control reports, when their bit is in the key mask.
    enum ENavCode : uint32_t {
        kKeyEnter = 1,
        kKeyDown = 2,
        kKeyUp = 4,
        kKeyEscape = 8,
        kKeyTab = 16,
        kKeyAll = 0x1F,
    };

    // Reads the element's chart rectangle and its place in device pixels of the view.
    CQVEditor(CQVElement* element, CQVView* view);
    // An editor over a text at a device rectangle, without a view.
    CQVEditor(CQVElement* element, const QString& text, const RECT& deviceRect);
    virtual ~CQVEditor();
    CQVEditor(const CQVEditor&) = delete;
    CQVEditor& operator=(const CQVEditor&) = delete;

    virtual QWidget* Create(QWidget* parent, bool fullSetup);
    virtual QWidget* Recreate();
    virtual void Hide();
    virtual void Show();
    virtual void DestroyControl();
    // Hands the changes to the site; true when something was handed over.
    virtual bool Commit();
    // The control's text; true when it differs from the starting text.
    virtual bool GetText(QString& out, bool& isRich);
    virtual void SetScale(double scale) { m_scale = scale; }
    virtual double GetScale() const { return m_scale; }
    virtual CQVElement* GetElement() { return m_element; }
    virtual void SetElement(CQVElement* element) { m_element = element; }
    virtual void SetSite(IEditorSite* site) { m_site = site; }
    virtual IEditorSite* GetSite() { return m_site; }
    virtual void SetClickPoint(int caretMode, int x, int y);
    virtual void ApplyCharFormat(const CTextStyle& /*format*/, bool /*selection*/) {}
    virtual void GetCharFormat(CTextStyle& /*format*/, bool /*selection*/) {}
    // Copies the fields the argument's mask names into the edit's shadow.
    virtual void SetShadow(const CShadowStyle& shadow);
    virtual bool GetShadow(CShadowStyle& out) const;
    virtual void SetPendingChar(int code, int keyData);
    // True when the editor handled the navigation code.
    virtual bool OnKey(uint32_t code);
    // Scrolls the view so that the device point lies in its client area.
    virtual void ScrollIntoView(int x, int y);
    virtual void Cut() {}
    virtual void Copy() {}
    virtual void Paste() {}
    virtual void Clear() {}
    virtual bool CanPaste() { return false; }
    virtual bool CanCut() { return false; }
    virtual bool CanCopy() { return false; }
    virtual bool IsActive() const;
    virtual void RefreshFieldCode() {}
    virtual bool CanRefreshFieldCode() { return false; }
    virtual void ShowContextMenu();
    virtual void EditLink() {}
    virtual bool GetLinkAddress(QString& /*out*/) { return false; }
    virtual bool SupportsFieldCodes() { return false; }
    virtual void InsertFieldCode(int32_t /*code*/) {}
    virtual void SetElementSelected(bool selected);
    virtual bool CanUndo() { return false; }
    virtual bool CanRedo() { return false; }
    virtual void Undo() {}
    virtual void Redo() {}
    virtual void SelectAll() {}
    virtual void Recentre() {}
    virtual void CreatePlaceholder() {}
    virtual void UpdatePlaceholderBackground() {}
    virtual void ShowInitial() {}
    virtual void PlaceCaret(QWidget* control);

    QWidget* GetControl() const { return m_control; }
    CQVView* GetView() const { return m_view; }
    CQVEditValidator* GetValidator() const { return m_validator.get(); }
    const QString& GetStartText() const { return m_text; }
    const RECT& GetDeviceRect() const { return m_deviceRect; }
    const CDRect& GetChartRect() const { return m_chartRect; }
    int32_t GetTextKind() const { return m_textKind; }
    int32_t GetCaretMode() const { return m_caretMode; }
    uint32_t GetKeyMask() const { return m_keyMask; }
    bool IsReadOnlyEdit() const { return m_readOnly; }
    bool HasBackground() const { return m_hasBackground; }
    COLORREF GetBackgroundColour() const { return m_background; }
    const CTextStyle& GetStartFormat() const { return m_charFormat; }

protected:
    // The shadow part of every commit: the text-shadow property goes to the element's data
    // object when the shadow was changed. True when it was handed over.
    bool CommitShadow();
    // The element's rectangle for editing (its text area when it has one).
    static CDRect EditRectOf(CQVElement* element);

    CQVElement* m_element;
    CQVView* m_view;
    QWidget* m_control = nullptr;
    double m_scale = 1.0;
    QString m_text;
    RECT m_deviceRect{0, 0, 0, 0};
    CDRect m_chartRect;
    IEditorSite* m_site = nullptr;
    std::unique_ptr<CQVEditValidator> m_validator;
    int m_clickX = 0;
    int m_clickY = 0;
    int32_t m_caretMode = kCaretClick;
    CTextStyle m_charFormat{0};
    CShadowStyle m_shadow{0};
    int32_t m_textKind = kTextPlain;
    bool m_hasBackground = false;
    COLORREF m_background = 0;
    bool m_readOnly = false;
    uint32_t m_keyMask = kKeyEscape;
    bool m_shadowChanged = false;
    int m_pendingChar = 0;
    int m_pendingKeyData = 0;
};

// Device pixels of a chart rectangle in the view: each coordinate rounded by adding 0.5.
RECT ChartRectToDeviceRect(CQVView* view, const CDRect& chartRect);

}  // namespace ywx
