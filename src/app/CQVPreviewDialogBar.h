#pragma once

#include <QToolBar>

class QAction;

namespace ywx {

// The print preview's bar: Print, Setup, Next and previous page, one or two pages, zoom in and
// out and Close, each an action carrying its command id.
class CQVPreviewDialogBar : public QToolBar {
public:
    enum ECommand : int {
        kCmdClose = 58112,
        kCmdNumPages = 58113,
        kCmdNextPage = 58114,
        kCmdPrevPage = 58115,
        kCmdPrint = 58116,
        kCmdZoomIn = 58117,
        kCmdZoomOut = 58118,
        kCmdSetup = 57605,
    };
    // The bar's id among the window's bars.
    static constexpr int kBarId = 59394;
    // The bar's layout resource.
    static constexpr int kTemplateId = 12636;

    explicit CQVPreviewDialogBar(QWidget* parent = nullptr);

    // The action of a command; null for another id.
    QAction* Action(int command) const;
    // The one-or-two-pages button shows what a press would switch to.
    void SetTwoPages(bool two);

    // The button texts, in bar order.
    static QString TextOf(int command);
};

}  // namespace ywx
