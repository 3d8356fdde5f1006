#pragma once

#include <QString>

namespace nmQVUI::ToolBar {
class CDataHoldersMap;
class IToolbarSink;
}  // namespace nmQVUI::ToolBar

namespace nmQVUI::DataFilling {

// The main frame's recent documents.
class IRecentDocServer {
public:
    virtual ~IRecentDocServer() = default;
    virtual int GetRecentFileCount() = 0;
    // The full path of the entry; the text stays as it was for an entry beyond the count.
    virtual void GetRecentFilePath(int index, QString& text) = 0;
    virtual void OpenRecentFile(int index) = 0;
};

}  // namespace nmQVUI::DataFilling

namespace nmQVUI {

// What the ribbon asks of the main frame it serves.
class IRibbonFrame {
public:
    virtual ~IRibbonFrame() = default;
    // The combo holders and gallery handlers; null for none.
    virtual ToolBar::CDataHoldersMap* GetDataHoldersMap() = 0;
    virtual ToolBar::IToolbarSink* GetToolbarSink() = 0;
    virtual DataFilling::IRecentDocServer* GetRecentDocServer() = 0;
    // A button, menu item or file-menu entry was chosen.
    virtual void OnRibbonCommand(int commandId) = 0;
    // The document-window buttons: minimise, restore, close.
    enum EWindowButton { kMinimize, kRestore, kClose };
    virtual void OnDocumentWindowButton(int /*button*/) {}
};

}  // namespace nmQVUI
