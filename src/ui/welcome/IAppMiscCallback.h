#pragma once

#include <QString>

namespace ywx {

// What the Welcome page asks of the application: a command code with its argument. The
// application implements it, and so does the Welcome panel's own callback.
class IAppMiscCallback {
public:
    // The commands of the page's "app:" links.
    enum CommandCode : int {
        kCmdOpenFile = 1,
        kCmdNew = 2,
        kCmdOpen = 3,
        kCmdImportFile = 6,
        kCmdHelp = 7,
        kCmdImportDb = 8,
        kCmdImportSample = 9,
        kCmdSamples = 10,
        kCmdHelpImportDb = 11,
        kCmdLink = 12,
        kCmdSplashPage = 13,
    };

    virtual ~IAppMiscCallback() = default;
    virtual void OnMiscEvent(int code, const QString& argument) = 0;
    // Not called by the Welcome page.
    virtual void OnMiscNotice() {}
};

}  // namespace ywx
