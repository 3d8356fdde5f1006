/*
 * Builds the preview's tool bar from one table that pairs command ids with button texts. The
 * constructor turns each row into an action carrying its id, and that id is the key by which
 * actions are found and relabelled later. No action is connected to a handler here.
 */
#include "app/CQVPreviewDialogBar.h"

#include <QAction>
#include <QCoreApplication>

namespace ywx {

namespace {

struct SBarButton {
    int id;
    const char* text;
};

// Row order is button order. The texts are only marked for translation here; TextOf translates
// them at run time, when a translator can be installed.
constexpr SBarButton kButtons[] = {
    {CQVPreviewDialogBar::kCmdPrint, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "&Print...")},
    {CQVPreviewDialogBar::kCmdSetup, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "&Setup...")},
    {CQVPreviewDialogBar::kCmdNextPage, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "&Next Page")},
    {CQVPreviewDialogBar::kCmdPrevPage, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "Pre&v Page")},
    {CQVPreviewDialogBar::kCmdNumPages, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "&Two Page")},
    {CQVPreviewDialogBar::kCmdZoomIn, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "Zoom &In")},
    {CQVPreviewDialogBar::kCmdZoomOut, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "Zoom &Out")},
    {CQVPreviewDialogBar::kCmdClose, QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "&Close")},
};

// Kept out of the table because it is a second label for kCmdNumPages, not a button of its own.
const char* const kOnePage = QT_TRANSLATE_NOOP("CQVPreviewDialogBar", "&One Page");

}  // namespace

CQVPreviewDialogBar::CQVPreviewDialogBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("previewBar%1").arg(kBarId));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const SBarButton& button : kButtons) {
        QAction* action = addAction(TextOf(button.id));
        action->setData(button.id);
        action->setObjectName(QStringLiteral("command%1").arg(button.id));
    }
}

// An action without data reads as 0, which matches none of the command ids.
QAction* CQVPreviewDialogBar::Action(int command) const
{
    for (QAction* action : actions()) {
        if (action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

// Changes the label only, not the page layout: true gives "&One Page", false the table's "&Two
// Page".
void CQVPreviewDialogBar::SetTwoPages(bool two)
{
    if (QAction* action = Action(kCmdNumPages)) {
        action->setText(two ? QCoreApplication::translate("CQVPreviewDialogBar", kOnePage)
                            : TextOf(kCmdNumPages));
    }
}

QString CQVPreviewDialogBar::TextOf(int command)
{
    for (const SBarButton& button : kButtons) {
        if (button.id == command) {
            return QCoreApplication::translate("CQVPreviewDialogBar", button.text);
        }
    }
    return {};
}

}  // namespace ywx
