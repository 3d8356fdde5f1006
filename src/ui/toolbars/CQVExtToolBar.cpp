#include "ui/toolbars/CQVExtToolBar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include "ui/ribbon/CRibbonBar.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/toolbars/CToolCommandManager.h"
#include "ui/toolbars/IToolbarSink.h"

namespace nmQVUI::ToolBar {

namespace {
const char kCommandProperty[] = "qvCommandId";
}

CQVExtToolBar::CQVExtToolBar(const QString& caption, int controlId, QWidget* parent)
    : QToolBar(caption, parent), m_controlId(controlId)
{
    setObjectName(NameOfBar(controlId));
    setAllowedAreas(Qt::AllToolBarAreas);
}

QString CQVExtToolBar::NameOfBar(int controlId)
{
    return QStringLiteral("toolBar%1").arg(controlId);
}

Qt::ToolBarArea CQVExtToolBar::AreaOfDockBar(int dockBarId)
{
    switch (dockBarId) {
        case kLeftDockBarId:
            return Qt::LeftToolBarArea;
        case kRightDockBarId:
            return Qt::RightToolBarArea;
        case kBottomDockBarId:
            return Qt::BottomToolBarArea;
        default:
            return Qt::TopToolBarArea;
    }
}

void CQVExtToolBar::SetButtons(const int* ids, int count, const QString& profileName)
{
    m_profileName = profileName;
    m_buttonIds.clear();
    if (ids) {
        m_buttonIds.assign(ids, ids + std::max(count, 0));
    }
    RefreshButtons();
}

void CQVExtToolBar::RefreshButtons()
{
    clear();
    const CToolCommandManager& profile = CToolCommandManager::Profile(m_profileName);
    for (const int id : m_buttonIds) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        const SToolCommand* command = profile.Find(id);
        QWidget* widget = nullptr;
        if (command && command->combo) {
            auto* combo = new QComboBox(this);
            combo->setEditable(command->editable);
            if (command->textFieldWidth > 0) {
                combo->setFixedWidth(command->textFieldWidth);
            }
            if (command->dropDownWidth > 0) {
                combo->view()->setMinimumWidth(command->dropDownWidth);
            }
            combo->setSizePolicy(command->resizable ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                                 QSizePolicy::Fixed);
            combo->setToolTip(command->tip);
            widget = combo;
            QAction* action = addWidget(combo);
            action->setData(id);
        } else {
            auto* action = new QAction(this);
            action->setData(id);
            if (command) {
                action->setText(command->text);
                action->setToolTip(command->tip);
                const QPixmap picture = command->pictureId >= 0
                                            ? Ribbons::CRibbonBar::Picture(command->pictureId)
                                            : QPixmap();
                if (!picture.isNull()) {
                    action->setIcon(QIcon(picture));
                }
            } else {
                action->setText(QString::number(id));
            }
            QObject::connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
            addAction(action);
            widget = widgetForAction(action);
        }
        if (widget) {
            widget->setProperty(kCommandProperty, id);
            widget->setObjectName(QStringLiteral("command%1").arg(id));
            widget->installEventFilter(this);
        }
    }
}

QWidget* CQVExtToolBar::FindButton(int commandId) const
{
    for (QAction* action : actions()) {
        if (action->data().toInt() == commandId && !action->isSeparator()) {
            return widgetForAction(action);
        }
    }
    return nullptr;
}

QComboBox* CQVExtToolBar::FindCombo(int commandId) const
{
    return qobject_cast<QComboBox*>(FindButton(commandId));
}

QString CQVExtToolBar::ToolTipFor(int commandId) const
{
    if (auto* sink = dynamic_cast<IToolbarSink*>(parentWidget())) {
        QString text;
        if (sink->GetToolbarTipText(commandId, text)) {
            return text;
        }
    }
    const SToolCommand* command = CToolCommandManager::Profile(m_profileName).Find(commandId);
    return command ? command->tip : QString();
}

bool CQVExtToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QVariant id = watched->property(kCommandProperty);
        if (id.isValid()) {
            const QString text = ToolTipFor(id.toInt());
            const auto* help = static_cast<QHelpEvent*>(event);
            if (text.isEmpty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(help->globalPos(), text, qobject_cast<QWidget*>(watched));
            }
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void CQVExtToolBar::RunCommand(int commandId)
{
    if (auto* frame = dynamic_cast<IRibbonFrame*>(parentWidget())) {
        frame->OnRibbonCommand(commandId);
    }
}

}  // namespace nmQVUI::ToolBar
