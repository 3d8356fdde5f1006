/*
 * Decides which submitter prints document files and supplies the default one, which finds the CUPS
 * queue and prints the file with that queue's own options.
 */
#include "print/CCupsSubmitter.h"

#include <cups/cups.h>

#include <QFile>

namespace ywx {

namespace {

XDocumentSubmitter* g_submitter = nullptr;

}  // namespace

void RegisterDocumentSubmitter(XDocumentSubmitter* submitter)
{
    // Only the pointer is kept, so the submitter must outlive its registration; null brings back
    // the CUPS one.
    g_submitter = submitter;
}

XDocumentSubmitter& GetDocumentSubmitter()
{
    static CCupsSubmitter cups;
    return g_submitter != nullptr ? *g_submitter : cups;
}

bool CCupsSubmitter::Submit(const QString& printer, const QString& path, const QString& title,
                            QString& error)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const QByteArray wanted = printer.toUtf8();
    // A null name asks CUPS for the default destination.
    cups_dest_t* dest =
        cupsGetDest(printer.isEmpty() ? nullptr : wanted.constData(), nullptr, count, dests);
    if (dest == nullptr) {
        cupsFreeDests(count, dests);
        error = printer.isEmpty() ? QStringLiteral("There is no default printer.")
                                  : QStringLiteral("There is no printer \"%1\".").arg(printer);
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    const QByteArray name = title.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, file.constData(),
                                   name.constData(), dest->num_options, dest->options);
    // dest points into this list, so the list is freed only after the print call has used its name
    // and options.
    cupsFreeDests(count, dests);
    if (job == 0) {
        error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
}

}  // namespace ywx
