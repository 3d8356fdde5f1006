#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace ywx {

// F1 in a window, and the caption's "?" where the window manager draws one, open the help
// topic of the window's context: the context the function answers, or the default topic's
// context when it answers none.
class CHelpKey : public QObject {
public:
    using ContextFn = std::function<int()>;

    // Belongs to the window and goes with it.
    CHelpKey(QWidget* window, ContextFn context);

    // Opens the topic as F1 does.
    void OpenHelp() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    ContextFn m_context;
};

}  // namespace ywx
