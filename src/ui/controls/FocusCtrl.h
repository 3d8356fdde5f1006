#pragma once

#include <list>

class QLineEdit;
class QWidget;

// Small edit windows inside panels and views whose keys must reach them rather than the
// frame's shortcuts, and which answer the Edit commands while they have the focus.
namespace FocusCtrl {

class IFocusCtrl {
public:
    virtual ~IFocusCtrl() = default;
    virtual QWidget* GetWindow() const = 0;
    virtual bool CanCopy() const = 0;
    virtual bool CanPaste() const = 0;
    virtual bool CanCut() const = 0;
    virtual bool CanClear() const = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Cut() = 0;
    virtual void Clear() = 0;
};

// Only marks a window as one whose keys the frame leaves alone.
class CSimpleFocusCtrl final : public IFocusCtrl {
public:
    explicit CSimpleFocusCtrl(QWidget* window) : m_window(window) {}
    QWidget* GetWindow() const override { return m_window; }
    bool CanCopy() const override { return false; }
    bool CanPaste() const override { return false; }
    bool CanCut() const override { return false; }
    bool CanClear() const override { return false; }
    void Copy() override {}
    void Paste() override {}
    void Cut() override {}
    void Clear() override {}

private:
    QWidget* m_window;
};

// A line edit's Edit commands: copy, cut and clear need a selection; paste is always offered.
class CEditFocusCtrlImpl : public IFocusCtrl {
public:
    CEditFocusCtrlImpl() = default;
    void SetEdit(QLineEdit* edit) { m_window = edit; }
    QWidget* GetWindow() const override;
    bool CanCopy() const override { return HasSelection(); }
    bool CanPaste() const override { return true; }
    bool CanCut() const override { return HasSelection(); }
    bool CanClear() const override { return HasSelection(); }
    void Copy() override;
    void Paste() override;
    void Cut() override;
    void Clear() override;

private:
    bool HasSelection() const;

    QLineEdit* m_window = nullptr;
};

// The registry, in registration order.
const std::list<IFocusCtrl*>& GetFocusCtrlList();
// The first registered control whose window has the keyboard focus; null for none.
IFocusCtrl* FindFocusedCtrl();
// add: registers a control of the registry's own for the window; else removes (and deletes)
// every such control of the window.
void RegisterWindowFocus(QWidget* window, bool add);
// add: registers the caller's control; else removes its first entry. The caller keeps it.
void RegisterFocusCtrl(IFocusCtrl* control, bool add);
// Whether the window is registered: its keys are not taken by the frame's shortcuts.
bool IsFocusCtrlWindow(const QWidget* window);

}  // namespace FocusCtrl
