// quorvin-reader: the program's entry. For now it answers the switches it has and exits.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "boxes/ChartStartup.h"
#include "platform/Version.h"
#include "print/QtPrinterSystem.h"
#include "text/HFTargets.h"
#include "util/pictures/CQvImgMgr.h"

namespace {

void PrintHelp()
{
    std::printf(
        "Usage: quorvin-reader [switches] [chart file]\n"
        "\n"
        "Switches:\n"
        "  --version   print the program's version and exit\n"
        "  --help      print this help and exit\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvin-reader"));
    QCoreApplication::setApplicationVersion(qvplatform::ProgramVersion());

    ywx::StartChartLayer();
    ywx::StartPictures();
    ywx::StartFieldCodes();
    ywx::StartPrinting();

    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString& arg : args) {
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v")) {
            std::printf("%s %s\n", qPrintable(qvplatform::ProgramName()),
                        qPrintable(qvplatform::ProgramVersion()));
            return 0;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            PrintHelp();
            return 0;
        }
        std::fprintf(stderr, "quorvin-reader: unknown switch or file '%s'; try --help\n",
                     qPrintable(arg));
        return 2;
    }
    std::printf("%s %s: opening charts arrives with the file readers; try --help\n",
                qPrintable(qvplatform::ProgramName()), qPrintable(qvplatform::ProgramVersion()));
    return 0;
}
