#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>

class QWidget;

namespace ywx {

class CQVElement;
class IEditorSite;

// What the in-place rich edit control asks of the editor that owns it.
class IXRichEditOwner {
public:
    // Navigation keys the editor may want to hear of.
    enum ENavigationKey : uint32_t {
        kNavReturn = 1,
        kNavDown = 2,
        kNavUp = 4,
        kNavEscape = 8,
        kNavTab = 16,
    };

    // The element being edited; the sub-chart its chart scene shows is the context of field
    // values. Null when there is none.
    virtual CQVElement* GetElement() = 0;
    // What the editor hands its validator when the validator is attached.
    virtual IEditorSite* GetValidatorValue() = 0;
    // True when the editor handled the key.
    virtual bool OnNavigationKey(uint32_t keyBit) = 0;
    // Scrolls the view so that the point of its client area becomes visible.
    virtual void ScrollIntoView(int x, int y) = 0;
    virtual void ShowContextMenu(const QPoint& globalPos) = 0;
    virtual bool SupportsFieldCodes() = 0;
    // The size the control asks for, in its own coordinates.
    virtual void OnRequestResize(const QRect& requested, QWidget* control) = 0;
    // The format at the selection changed; reported is false when the control only says so
    // without a selection report (after an undo of a format change).
    virtual void OnFormatChanged(bool reported) = 0;
    virtual void OnEmptyChanged(bool empty) = 0;
    virtual bool IsReadOnly() = 0;

protected:
    ~IXRichEditOwner() = default;
};

}  // namespace ywx
