// quorvin-reader: the program's entry.
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>
#include <QThreadPool>
#include <cstdio>

#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "platform/HeapPages.h"
#include "platform/Version.h"

namespace {

void PrintHelp()
{
    std::printf(
        "Usage: quorvin-reader [switches] [chart file]\n"
        "\n"
        "Switches:\n"
        "  --version   print the program's version and exit\n"
        "  --help      print this help and exit\n"
        "\n"
        "Printing and converting, without a window:\n"
        "  -p chart                  print the chart on the stored printer\n"
        "  -pt chart printer         print the chart on that printer\n"
        "  -ppdf chart out.pdf       write the printed pages into a PDF file\n"
        "  -phtml chart out.html     write the chart as an HTML page\n");
}

// A display a person looks at: not the off-screen or minimal platforms of scripts and tests.
bool HasRealDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Whether a window could be shown before the Qt application exists.
bool DisplayExpected()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return false;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void PrintStartMessage(const QString& text)
{
    std::fprintf(stderr, "quorvin-reader: %s\n", qPrintable(text));
}

void ShowStartMessage(const QString& text)
{
    PrintStartMessage(text);
    if (QGuiApplication::instance() && HasRealDisplay()) {
        QMessageBox::critical(nullptr, qvplatform::ProgramName(), text);
    }
}

void ShowEntryMessage(const QString& text)
{
    if (HasRealDisplay()) {
        QMessageBox::information(nullptr, qvplatform::ProgramName(), text);
    } else {
        PrintStartMessage(text);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qvplatform::UseHugeHeapPages(argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // The answers that need nothing else come before any part of the program starts.
    for (const QString& arg : arguments.mid(1)) {
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v")) {
            std::printf("%s %s\n", qPrintable(qvplatform::ProgramName()),
                        qPrintable(qvplatform::ProgramVersion()));
            return 0;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            PrintHelp();
            return 0;
        }
    }

    ywx::CQuorvinReaderApp app;
    // The application object lives on the stack; the projects it serves count references.
    app.AddRef();
    // A command line the reader cannot serve ends here, before any window or setting.
    app.SetMessageFunction(&PrintStartMessage);
    if (!app.CheckCommandLine(arguments)) {
        if (DisplayExpected() && !ywx::IsCommandLinePrint(app.GetCommandLine())) {
            QApplication qtApp(argc, argv);
            QMessageBox::critical(nullptr, qvplatform::ProgramName(), app.GetStartError());
        }
        return 1;
    }

    // A print or conversion makes no window and tells what went wrong on stderr only.
    const bool printRun = app.IsPrintRun();
    if (printRun) {
        app.SetCreatesWindows(false);
        if (!DisplayExpected()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvin-reader"));
    QCoreApplication::setApplicationVersion(qvplatform::ProgramVersion());
    ywx::StartApplication(printRun ? &PrintStartMessage : &ShowEntryMessage);
    app.SetMessageFunction(printRun ? &PrintStartMessage : &ShowStartMessage);
    if (!app.InitInstance(arguments)) {
        app.ExitInstance();
        return 1;
    }
    int code = 0;
    if (app.GetMainAppWindow()) {
        code = QApplication::exec();
    }
    const int exitCode = app.ExitInstance();
    // Qt's shared pool scales and converts pictures on threads that end on their own later; they
    // end here so that none is still ending while the process goes down.
    QThreadPool::globalInstance()->waitForDone();
    return code != 0 ? code : exitCode;
}
