/*
 * Supplies the HTML pages of the format warnings and puts live values in place of their
 * placeholders. LoadFormatText reads a page from the program's resources by id; a filter then
 * gathers its values and replaces the placeholders in that page. Contact values come from the
 * settings, with built-in ones as a fallback, and are escaped before they enter the markup. The
 * version test that decides whether a warning is due is here too.
 */
#include "print/filedlg/FormatWarningText.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QUrl>
#include <cstdlib>

#include "platform/text/CodePages.h"
#include "print/filedlg/CLostFormatDlg.h"
#include "util/AppDataSettings.h"

namespace ywx {

namespace {

// The maker's own addresses, for installations whose settings name none.
const QString kBuiltInSupportEmail = QStringLiteral("support@quorvin.com");
const QString kBuiltInSiteAddress = QStringLiteral("http://www.quorvin.com");
const QString kBuiltInSiteText = QStringLiteral("www.quorvin.com");

// The placeholders are matched with their angle brackets, so an escaped value, whose brackets have
// become entities, can never be taken for one.
const QString kMailTeam = QStringLiteral("<MailTeam>");
const QString kQuorvinSite = QStringLiteral("<QuorvinSite>");
const QString kQVVersion = QStringLiteral("<QVVersion>");
const QString kQVFontSize = QStringLiteral("<QVFontSize>");
const QString kQVFontName = QStringLiteral("<QVFontName>");

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The interface font's size and name for the texts; false without an application font.
bool InterfaceFontTexts(QString& size, QString& name)
{
    // The cast gives null when there is no application object or when it is not a QApplication,
    // for instance in a console program.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QFont font = QApplication::font();
    size = FontSizeText(InterfaceFontHeight(font));
    name = font.family().toHtmlEscaped();
    return true;
}

}  // namespace

// The minor number counts only when the major one is equal: 11.0 and 10.9 give false, 11.1 and
// 12.0 give true.
bool NeedsFormatWarning(int major, int minor)
{
    return major > kNewestFormatMajor ||
           (major == kNewestFormatMajor && minor > kNewestFormatMinor);
}

void MultiByteToCString(const QByteArray& bytes, QString& out, int codePage)
{
    if (bytes.isEmpty()) {
        out.clear();
        return;
    }
    out = qvplatform::BytesToText(bytes, codePage);
}

bool LoadHtmlResource(QString* text, int id)
{
    if (text == nullptr) {
        return false;
    }
    // Id 13057 reads ":/filedlg/13057.html".
    QFile file(QStringLiteral(":/filedlg/%1.html").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    MultiByteToCString(file.readAll(), *text, qvplatform::kCodePageUtf8);
    return true;
}

bool BuildSupportMailLink(QString* out)
{
    if (out == nullptr) {
        return false;
    }
    QString address = GetDefaultContact(QString(), kContactSupportEmail).trimmed();
    if (address.isEmpty()) {
        address = kBuiltInSupportEmail;
    }
    // The address comes from a settings file: it cannot leave the href or add markup.
    const QString href = QString::fromLatin1(QUrl::toPercentEncoding(address, "@+")) +
                         QStringLiteral("?subject=Need Quorvin Upgrade");
    *out = QStringLiteral("<a href=\"mailto:") + href + QStringLiteral("\">\"") +
           address.toHtmlEscaped() + QStringLiteral("\"</a>");
    return true;
}

bool BuildWebSiteLink(QString* out)
{
    if (out == nullptr) {
        return false;
    }
    // Strict parsing makes a malformed address invalid, so it falls back to the built-in one just
    // as an empty or non-web address does.
    QUrl address(GetAppDataValue(kAppDataVisitLink).trimmed(), QUrl::StrictMode);
    if (!IsWebAddress(address)) {
        address = QUrl(kBuiltInSiteAddress);
    }
    QString text = GetAppDataValue(kAppDataVisitLinkText).trimmed();
    if (text.isEmpty()) {
        text = kBuiltInSiteText;
    }
    *out = QStringLiteral("<a href=\"") + address.toString(QUrl::FullyEncoded).toHtmlEscaped() +
           QStringLiteral("\" target = \"_blank\">") + text.toHtmlEscaped() +
           QStringLiteral("</a>");
    return true;
}

QString FontSizeText(int height)
{
    return QStringLiteral("%1 px").arg(std::abs(height));
}

// pixelSize() is -1 for a font set in points; QFontInfo then gives the pixel size of the font
// really in use.
int InterfaceFontHeight(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

void ReplacePlaceholder(QString& text, const QString& placeholder, const QString& value)
{
    text.replace(placeholder, value);
}

bool FillWarningFormatText(QString& text, intptr_t /*context*/)
{
    QString mail;
    QString size;
    QString name;
    // The values are all gathered before the first replacement, so a failure leaves the text as it
    // was loaded.
    if (!BuildSupportMailLink(&mail) || !InterfaceFontTexts(size, name)) {
        return false;
    }
    ReplacePlaceholder(text, kMailTeam, mail);
    ReplacePlaceholder(text, kQVFontSize, size);
    ReplacePlaceholder(text, kQVFontName, name);
    return true;
}

bool FillLostFormatText(QString& text, intptr_t context)
{
    const auto* dialog = reinterpret_cast<const CLostFormatDlg*>(context);
    QString mail;
    QString site;
    QString version;
    QString size;
    QString name;
    // The null test must stay ahead of GetVersionName: the conditions run from left to right and
    // stop at the first that fails, so a zero context is never dereferenced.
    if (dialog == nullptr || !BuildSupportMailLink(&mail) || !BuildWebSiteLink(&site) ||
        !dialog->GetVersionName(&version) || !InterfaceFontTexts(size, name)) {
        return false;
    }
    ReplacePlaceholder(text, kMailTeam, mail);
    ReplacePlaceholder(text, kQuorvinSite, site);
    // The version name comes from the file's header.
    ReplacePlaceholder(text, kQVVersion, version.toHtmlEscaped());
    ReplacePlaceholder(text, kQVFontSize, size);
    ReplacePlaceholder(text, kQVFontName, name);
    return true;
}

bool LoadFormatText(QString& text, intptr_t id)
{
    return LoadHtmlResource(&text, static_cast<int>(id));
}

}  // namespace ywx
