#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace ywx {

// What the shell part of start-up does with the command line once it is parsed.
enum class EShellCommand {
    Nothing = -1,
    FileNew = 0,
    FileOpen,
    FilePrint,
    FilePrintTo,
    Dde,
    Register,
    Unregister,
};

// The generic part of a parsed command line: the shell command and its file and printer.
struct CCommandLineInfo {
    bool showSplash = true;
    bool runEmbedded = false;
    bool runAutomated = false;
    EShellCommand shellCommand = EShellCommand::Nothing;
    QString fileName;
    QString printerName;
    QString driverName;
    QString portName;
};

// One argument of a command line. Quoted marks a value written in double quotes in a command
// line text: it is never taken for a switch.
struct CCmdToken {
    QString text;
    bool quoted = false;
};

// Splits a command line text into arguments at blanks outside double quotes; the quotes are
// dropped. An argument without its closing quote runs to the end of the text, quote included.
std::vector<CCmdToken> SplitCommandLine(const QString& text);

// The program's command line: switches start with "-" or "--" and match whole, ignoring case;
// anything else is a file or a switch's value. A "/" never starts a switch, so absolute paths
// stay paths.
class CParamParser : public CCommandLineInfo {
public:
    // Results of Parse.
    enum EParseError {
        kParseOk = 0,
        kErrValueExpected = 1,   // a switch where a value was due
        kErrNoPlaceLeft = 2,     // a plain argument with no place left
        kErrBadTopRecord = 3,    // a malformed "TopRecord" value
        kErrUnknownSwitch = 4,   // an unknown or empty switch or print kind
        kErrTwoModes = 5,        // two modes, neither of them "r"
        kErrBadSNumber = 6,      // an unreadable number after "s"
        kErrBadValueNumber = 7,  // an unreadable number after "s1" or "ss"
    };

    // Bits of the type mask of "t".
    static constexpr uint32_t kTypeMaskAll = 0x3FFF;

    CParamParser();

    void Reset();

    // Parses the arguments as received (the program path first when skipFirst). Answers 0 or
    // the first error; offending, when given, receives the argument at fault.
    int Parse(const QStringList& args, bool skipFirst, QString* offending = nullptr);
    // Parses a command line text, split as SplitCommandLine does.
    int ParseText(const QString& commandLine, bool skipFirst, QString* offending = nullptr);
    int Parse(const std::vector<CCmdToken>& tokens, bool skipFirst, QString* offending);

    // Applies one switch (with its "-" or "--"): 0, kErrUnknownSwitch or kErrTwoModes.
    int ParseSwitch(const QString& token);
    // Reads a "TopRecord" value: eight hex digits of id, four of a byte count n, then exactly
    // 2n hex digits of bytes.
    bool ParseTopRecord(const QString& value);
    // Maps the mode to the shell command and finishes the record.
    void ApplyMode();
    // The record written back as a command line whose parse gives the same record.
    QString BuildCommandLine();

    // The record's own fields.
    uint32_t m_typeMask = 0;
    int m_mode = 0;
    int m_printKind = -1;
    QString m_inputFile;
    QString m_tValue;
    int m_valueKind = -1;
    int m_numberValue = -1;
    int m_ssNumber = -1;
    QString m_textValue;
    QString m_snText;
    QString m_listValue;
    QString m_secondFile;
    QString m_fileArgument;
    // (reports-to field, position); at most one pair.
    std::vector<std::pair<QString, QString>> m_positionPairs;
    int m_sNumber = -1;
    int m_taskId = 0;
    bool m_batch = false;
    bool m_noSave = false;
    bool m_yFlag = false;
    bool m_uFlag = false;
    bool m_quiet = false;
    bool m_closeOnError = false;
    bool m_handOver = false;
    int m_noLaunch = 0;
    bool m_rJoined = false;
    bool m_refreshToTemp = false;
    bool m_topRecordGiven = false;
    uint32_t m_topRecordId = 0;
    QByteArray m_topRecordBytes;

private:
    enum EPending {
        kNone = 0,
        kInputFile = 1,
        kSNumber = 2,
        kTaskId = 3,
        kTopRecord = 5,
        kTValue = 6,
        kSValue = 7,
        kSsNumber = 8,
        kSnText = 9,
        kPosition = 10,
        kReportsTo = 11,
    };

    int SetMode(int mode);
    int TakePlainValue(const QString& text);
    int TakePendingValue(const QString& text);

    EPending m_pending = kNone;
    bool m_sNumberPostponed = false;
};

}  // namespace ywx
