/*
 * Builds the About dialog: the title and build labels, a clickable address, and the buttons for
 * the licence and support pages. The constructor wires the widgets up once; afterwards each click
 * works out its own target and passes it to one of the shared open functions. The address comes
 * from the settings when one is configured there, otherwise from the constant below.
 */
#include "ui/CAboutDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Version.h"
#include "util/AppDataSettings.h"
#include "util/PathUtils.h"
#include "util/UserFolders.h"

namespace ywx {

namespace {

// The context string is the key for translation lookup, so it has to match the context under which
// the translations are stored.
QString Text(const char* text)
{
    return QCoreApplication::translate("CAboutDlg", text);
}

const QString kMakerAddress = QStringLiteral("https://www.drovannic.com/");

}  // namespace

CAboutDlg::CAboutDlg(const QString& language, const QString& programFolder, QWidget* parent)
    : CQVDialog(parent, QString()), m_language(language), m_programFolder(programFolder)
{
    setWindowTitle(Text("About Quorvin Reader"));
    m_title = new QLabel(qvplatform::ProgramName(), this);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 4);
    m_title->setFont(bold);
    m_build = new QLabel(Text("Build: ") + QString::number(kBuildNumber), this);
    const QString address = VisitAddress();
    // The address is escaped because it is placed inside markup, both as the target and as the
    // visible text: "a&b" goes in as "a&amp;b" and is still shown as "a&b".
    auto* link =
        new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), this);
    link->setTextFormat(Qt::RichText);
    // With external links off, QLabel emits linkActivated rather than opening the address itself,
    // so the click reaches OpenWebAddressOnce.
    link->setOpenExternalLinks(false);
    link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(link, &QLabel::linkActivated, this,
            [](const QString& url) { OpenWebAddressOnce(url); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Buttons with the action role trigger neither accepted nor rejected, so the dialog stays open
    // after a click on them.
    QPushButton* license =
        buttons->addButton(Text("License Agreement"), QDialogButtonBox::ActionRole);
    QPushButton* support = buttons->addButton(Text("Support"), QDialogButtonBox::ActionRole);
    connect(license, &QPushButton::clicked, this, [this] { OpenLicense(); });
    connect(support, &QPushButton::clicked, this, [this] { OpenSupport(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_build);
    layout->addWidget(link);
    layout->addWidget(buttons);
}

QString CAboutDlg::VisitAddress()
{
    // Trimming makes a setting that holds nothing but blanks count as unset.
    const QString configured = GetAppDataValue(kAppDataVisitLink).trimmed();
    return configured.isEmpty() ? kMakerAddress : configured;
}

QString CAboutDlg::LicensePath() const
{
    // For the language "English" the path runs from the program folder through LicenseFiles and
    // English to License.htm. Whether the file exists is not checked here.
    return CombinePath(
        CombinePath(CombinePath(m_programFolder, QStringLiteral("LicenseFiles")), m_language),
        QStringLiteral("License.htm"));
}

void CAboutDlg::OpenLicense()
{
    OpenFileWithShellOnce(LicensePath());
}

void CAboutDlg::OpenSupport()
{
    const QString link = BuildWebLink(kRequestSupport, kProductKindReader);
    // An empty link means there is no page to show, and the click then does nothing.
    if (!link.isEmpty()) {
        OpenWebAddressOnce(link);
    }
}

}  // namespace ywx
