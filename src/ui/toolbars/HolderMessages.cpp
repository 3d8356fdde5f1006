/*
 * Builds the texts for refused typed values and delivers them either to one process-wide handler
 * or, when none is set, to a modal warning box.
 */
#include "ui/toolbars/HolderMessages.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/toolbars/ToolbarStrings.h"

namespace nmQVUI::ToolBar {

namespace {

HolderMessageHandler& Handler()
{
    static HolderMessageHandler handler;
    return handler;
}

}  // namespace

QString NotValidMeasurementText()
{
    return ToolbarText(kStrNotValidMeasurement);
}

QString NumberRangeText(int minimum, int maximum)
{
    QString text = ToolbarText(kStrNumberRange);
    const qsizetype first = text.indexOf(QLatin1String("%d"));
    text.replace(first, 2, QString::number(minimum));
    // The search resumes where the minimum was put in, so the next mark takes the maximum: 1 and
    // 99 give "between 1 and 99".
    const qsizetype second = text.indexOf(QLatin1String("%d"), first);
    text.replace(second, 2, QString::number(maximum));
    return text;
}

HolderMessageHandler SetHolderMessageHandler(HolderMessageHandler handler)
{
    // Passing an empty function brings the message box back.
    return std::exchange(Handler(), std::move(handler));
}

void ShowHolderMessage(QWidget* parent, const QString& text)
{
    if (Handler()) {
        Handler()(text);
        return;
    }
    QMessageBox::warning(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

}  // namespace nmQVUI::ToolBar
