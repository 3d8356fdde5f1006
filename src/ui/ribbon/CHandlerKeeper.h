#pragma once

#include <map>
#include <memory>

class QAction;
class QWidget;

namespace nmHandler {

// A command handler a view may register: it updates the command's state and runs it.
class ICommandHandler {
public:
    virtual ~ICommandHandler() = default;
    virtual void Update(QWidget* view, QAction* commandUI) = 0;
    virtual void Execute(QWidget* view) = 0;
};

// The command handlers of one view, by command id.
class CHandlerKeeper {
public:
    explicit CHandlerKeeper(QWidget* view) : m_view(view) {}
    virtual ~CHandlerKeeper() = default;

    void AddHandler(int commandId, std::shared_ptr<ICommandHandler> handler)
    {
        m_handlers[commandId] = std::move(handler);
    }
    // True when a handler of the command updated it.
    bool UpdateCommand(int commandId, QAction* commandUI);
    // True when a handler ran the command.
    bool ExecuteCommand(int commandId);

private:
    std::map<int, std::shared_ptr<ICommandHandler>> m_handlers;
    QWidget* m_view;
};

}  // namespace nmHandler
