/*
 * Hosts a welcome page view above a Close button. The constructor only stores the callback and
 * application; the widgets are made in OnInitDialog, after the base class has done its own set-up.
 * The view is given its page, callback and application before it is asked to build the page.
 */
#include "ui/welcome/CWelcomeExamplesDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogUnits.h"
#include "ui/welcome/CWelcomeHtmlView.h"

namespace ywx {

namespace {

// The dialog's size in dialog units.
constexpr int kWidthUnits = 219;
constexpr int kHeightUnits = 214;

}  // namespace

CWelcomeExamplesDlg::CWelcomeExamplesDlg(QWidget* parent, IAppMiscCallback* callback,
                                         XChartApp* app)
    : CQVDialog(parent), m_callback(callback), m_app(app)
{
    setWindowTitle(QCoreApplication::translate("CWelcomeExamplesDlg", "Sample Charts"));
}

void CWelcomeExamplesDlg::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    auto* layout = new QVBoxLayout(this);
    m_view = new CWelcomeHtmlView(this);
    m_view->setObjectName(QStringLiteral("welcomeExamplesView"));
    layout->addWidget(m_view, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)
        ->setText(QCoreApplication::translate("CWelcomeExamplesDlg", "Close"));
    // The standard Close button has the reject role, so clicking it emits rejected and ends the
    // dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(MapDialogRect(*this, QRect(0, 0, kWidthUnits, kHeightUnits)).size());

    // The application's callback, not the panel's: "Sample Charts" on this page opens nothing.
    m_view->SetPageFile(QString::fromLatin1(kPageFile));
    m_view->SetCallback(m_callback);
    m_view->SetChartApp(m_app);
    // Comes last because building the page reads the page file name and the application set above.
    m_view->Refresh();
}

}  // namespace ywx
