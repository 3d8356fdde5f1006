/*
 * Makes the Welcome panel, wires its page view to the command callback, and answers the frame's
 * caption, help and lookup calls. The constructor only sets up the help shortcut; Create must
 * follow, because the view and callback come into being there. Create does not load the page, so a
 * caller still has to call RefreshPage. Registration hands the frame a factory that runs both
 * construction steps and gives back null when the second fails.
 */
#include "ui/welcome/CWelcomePanel.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <exception>

#include "core/XChartApp.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/dialogs/ProgramHelp.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/welcome/CWelcomeHtmlView.h"
#include "ui/welcome/WelcomeCallBack.h"

namespace ywx {

namespace {

QString WelcomeText()
{
    return QCoreApplication::translate("CWelcomePanel", "Welcome");
}

}  // namespace

CWelcomePanel::CWelcomePanel(IPaletteManager* owner) : CQVPalette(owner)
{
    setObjectName(QStringLiteral("welcomePanel"));
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // This context makes the key work only while the focus is in the panel or one of its children,
    // so help keys elsewhere in the window are not taken.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });
}

CWelcomePanel::~CWelcomePanel()
{
    Release();
}

bool CWelcomePanel::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    if (parent) {
        setParent(parent, Qt::Widget);
    }
    try {
        auto* view = new CWelcomeHtmlView(this);
        view->setObjectName(QStringLiteral("welcomeView"));
        setCentralWidget(view);
        m_callback = std::make_unique<Utils::WelcomeCallBack>(this, app);
        // The view gets a plain pointer; the panel keeps the ownership.
        view->SetCallback(m_callback.get());
        view->SetChartApp(app);
        view->SetPageFile(QString::fromLatin1(kPageFile));
        // Set last, so that GetView and RefreshPage never see a half-prepared view.
        m_view = view;
    } catch (const std::exception&) {
        m_view = nullptr;
        return false;
    }
    return true;
}

void CWelcomePanel::RefreshPage()
{
    if (m_view) {
        m_view->Refresh();
    }
}

void CWelcomePanel::GetCaption(QString& out) const
{
    out = WelcomeText();
    XUserInfo* user = m_app ? m_app->GetUserInfoIf() : nullptr;
    if (user) {
        QString name;
        user->GetUserName(name);
        out += QStringLiteral(", ") + name;
    }
}

void CWelcomePanel::GetCaptionString(QString& out) const
{
    out = WelcomeText();
}

bool CWelcomePanel::OnPaletteCommand(int commandId)
{
    if (commandId != kHelpCommand) {
        return false;
    }
    ShowHelp();
    return true;
}

void CWelcomePanel::ShowHelp() const
{
    ShowProgramHelp(kHelpContext, kHelpShowContext);
}

void RegisterWelcomePanel()
{
    RegisterPaletteCreator(CQVPalette::kWelcome,
                           [](IPaletteManager* owner, QWidget* parent, XChartApp* app) {
                               // Both returns are cast to the palette type so that the lambda has
                               // a single return type.
                               auto* panel = new CWelcomePanel(owner);
                               if (!panel->Create(app, parent)) {
                                   delete panel;
                                   return static_cast<CQVPalette*>(nullptr);
                               }
                               return static_cast<CQVPalette*>(panel);
                           });
}

CWelcomePanel* GetWelcomePanel(XChartApp* app)
{
    auto* frame = dynamic_cast<CQVRMainFrame*>(app ? app->GetMainAppWindow() : nullptr);
    nmQVUI::CPaletteManager* palettes = frame ? frame->GetPaletteManager() : nullptr;
    // Null comes back when the application, frame, palette manager or panel is absent.
    return palettes ? dynamic_cast<CWelcomePanel*>(palettes->GetPalette(CQVPalette::kWelcome))
                    : nullptr;
}

}  // namespace ywx
