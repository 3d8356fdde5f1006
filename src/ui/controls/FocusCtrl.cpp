/*
 * Keeps one program-wide list of controls whose windows hold on to their keys, and finds the one
 * that has the focus. An entry comes either from RegisterWindowFocus, which makes a control the
 * registry deletes, or from RegisterFocusCtrl, where the control stays the caller's. Watch puts an
 * event filter on the window, and a destroyed window takes its entries along. Each change to the
 * entries ends in Rebuild, so that the list handed out matches them.
 */
#include "ui/controls/FocusCtrl.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <memory>

namespace FocusCtrl {

namespace {

struct SEntry {
    IFocusCtrl* control;
    bool owned;  // made by RegisterWindowFocus
    // The window as it was when registered, compared by address once it is being destroyed.
    const QObject* window;
};

// Accepts the shortcut check of a registered window's keys, so that they reach the window
// instead of firing the frame's shortcuts, and drops a window's entries when it goes away:
// an entry left behind would name a destroyed window.
class CFocusRegistry final : public QObject {
public:
    std::list<SEntry> entries;
    std::list<IFocusCtrl*> view;

    void Rebuild()
    {
        view.clear();
        for (const SEntry& entry : entries) {
            view.push_back(entry.control);
        }
    }

    void Watch(QWidget* window)
    {
        // The mark stops a second registration from connecting destroyed twice. It stays after
        // removal, as does the filter: eventFilter looks the window up each time, so an
        // unregistered window just loses its claim and can be registered again without new wiring.
        if (!window || window->property(kWatched).toBool()) {
            return;
        }
        window->setProperty(kWatched, true);
        window->installEventFilter(this);
        QObject::connect(window, &QObject::destroyed, this,
                         [this](QObject* gone) { Forget(gone); });
    }

    void Forget(QObject* gone)
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->window == gone) {
                if (it->owned) {
                    delete it->control;
                }
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        Rebuild();
    }

    ~CFocusRegistry() override
    {
        for (const SEntry& entry : entries) {
            if (entry.owned) {
                delete entry.control;
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
            IsFocusCtrlWindow(static_cast<QWidget*>(watched))) {
            // An accepted override comes back to the window as an ordinary key press; false still
            // lets the window see this event itself.
            event->accept();
            return false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char* kWatched = "qvFocusCtrlWatched";
};

CFocusRegistry& Registry()
{
    // Never deleted, so it is still there for windows destroyed while the program shuts down.
    static CFocusRegistry* registry = new CFocusRegistry;
    return *registry;
}

}  // namespace

QWidget* CEditFocusCtrlImpl::GetWindow() const
{
    return m_window;
}

bool CEditFocusCtrlImpl::HasSelection() const
{
    return m_window && m_window->hasSelectedText();
}

void CEditFocusCtrlImpl::Copy()
{
    if (m_window) {
        m_window->copy();
    }
}

void CEditFocusCtrlImpl::Paste()
{
    if (m_window) {
        m_window->paste();
    }
}

void CEditFocusCtrlImpl::Cut()
{
    if (m_window) {
        m_window->cut();
    }
}

void CEditFocusCtrlImpl::Clear()
{
    // Without a selection del would remove the character after the cursor, hence the check.
    if (HasSelection()) {
        m_window->del();
    }
}

const std::list<IFocusCtrl*>& GetFocusCtrlList()
{
    // This is the live list: a registration or removal clears and refills it, so neither may
    // happen while a caller iterates over it.
    return Registry().view;
}

IFocusCtrl* FindFocusedCtrl()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        return nullptr;
    }
    for (const SEntry& entry : Registry().entries) {
        // The focus widget itself must match, not a parent of it. When a window has two entries
        // the older one answers, so a plain window entry made first hides the Edit commands of a
        // later CEditFocusCtrlImpl.
        if (entry.control->GetWindow() == focus) {
            return entry.control;
        }
    }
    return nullptr;
}

void RegisterWindowFocus(QWidget* window, bool add)
{
    CFocusRegistry& registry = Registry();
    if (add) {
        if (!window) {
            return;
        }
        registry.entries.push_back({new CSimpleFocusCtrl(window), true, window});
        registry.Watch(window);
    } else {
        for (auto it = registry.entries.begin(); it != registry.entries.end();) {
            // Only the registry's own controls: a caller's control is the caller's to delete.
            if (it->owned && it->window == window) {
                delete it->control;
                it = registry.entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    registry.Rebuild();
}

void RegisterFocusCtrl(IFocusCtrl* control, bool add)
{
    if (!control) {
        return;
    }
    CFocusRegistry& registry = Registry();
    if (add) {
        // The window is read now for Watch and Forget, so a CEditFocusCtrlImpl needs SetEdit
        // first; with a null window no filter is installed. The caller must remove the control
        // before deleting it, as lookups call GetWindow on the entries.
        registry.entries.push_back({control, false, control->GetWindow()});
        registry.Watch(control->GetWindow());
    } else {
        // One entry goes per call: a control added twice needs two removals, whereas
        // RegisterWindowFocus takes off all its own entries for a window at once.
        auto it = std::find_if(registry.entries.begin(), registry.entries.end(),
                               [control](const SEntry& e) { return e.control == control; });
        if (it != registry.entries.end()) {
            registry.entries.erase(it);
        }
    }
    registry.Rebuild();
}

bool IsFocusCtrlWindow(const QWidget* window)
{
    if (!window) {
        return false;
    }
    for (const SEntry& entry : Registry().entries) {
        if (entry.control->GetWindow() == window) {
            return true;
        }
    }
    return false;
}

}  // namespace FocusCtrl
