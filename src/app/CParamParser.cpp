/*
 * Turns a command line, given as text or as an argument list, into a record of fields, and writes
 * such a record back as text. Both input forms become tokens that one loop takes from left to
 * right: a switch changes the record or leaves a value due in m_pending, and the next token that
 * is no switch supplies that value or fills a free file or printer place. Order matters, because
 * the mode known so far decides where a plain argument goes. The shell command is derived from the
 * mode only after the last token, so a parse that fails leaves it as it was.
 */
#include "app/CParamParser.h"

#include <QStringView>
#include <limits>

#include "util/SharedUtils.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kStrPositionPairIncomplete = 6742;

// Reads a leading decimal integer as a C scan would (blanks, a sign, at least one digit; what
// follows is ignored), refusing a value beyond 32 bits.
bool ReadLeadingInt(QStringView text, int& value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t result = 0;
    qsizetype digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        result = result * 10 + (text[i].unicode() - u'0');
        // The limit here is 2147483648, one above the largest int, so that "-2147483648" can still
        // be read. Stopping at once also keeps the 64-bit sum from overflowing on a long run of
        // digits.
        if (result > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            return false;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (negative) {
        result = -result;
    }
    // Without a minus sign 2147483648 gets through the loop and is refused here. The caller's
    // value is written only on success, so a failed read leaves it unchanged.
    if (result > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    value = static_cast<int>(result);
    return true;
}

// Reads a run of hex digits whole; any other character fails.
bool ReadHex(QStringView text, uint32_t& value)
{
    if (text.isEmpty()) {
        return false;
    }
    bool ok = false;
    value = text.toUInt(&ok, 16);
    if (!ok) {
        return false;
    }
    // The second pass also refuses a "0x" prefix, which toUInt accepts in base 16. Fixed-width
    // fields need this: each position must hold a digit.
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) {
            return false;  // toUInt takes signs and blanks too
        }
    }
    return true;
}

bool Is(QStringView name, const char* wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// Bits of the type-mask letters of "t".
uint32_t TypeLetterBit(QChar letter)
{
    // The values are single bits except for "a", whose 4095 is the sum of the twelve bits from 1
    // to 2048. The letters "o" and "n" lie outside it and must be named themselves. A letter not
    // listed adds nothing and is no error.
    switch (letter.toLower().unicode()) {
        case u'd':
            return 1;
        case u'b':
            return 2;
        case u'l':
            return 4;
        case u'i':
            return 8;
        case u'r':
            return 16;
        case u'g':
            return 32;
        case u'p':
            return 64;
        case u'f':
            return 128;
        case u'm':
            return 256;
        case u'h':
            return 512;
        case u'c':
            return 1024;
        case u's':
            return 2048;
        case u'a':
            return 4095;
        case u'o':
            return 4096;
        case u'n':
            return 8192;
        default:
            return 0;
    }
}

// The print kinds of "p<kind>".
struct CPrintKind {
    const char* name;
    int kind;
};
constexpr CPrintKind kPrintKinds[] = {{"pr", 2}, {"w", 3},    {"pp", 4},
                                      {"o", 5},  {"html", 7}, {"pdf", 8}};

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// A quote opens a quoted argument only as its first character; within a word it is an ordinary
// character. For example, -i "a b.x" gives the tokens -i and a b.x, the second marked as quoted.
// An empty pair of quotes gives an empty token, which can still serve as a switch's value.
std::vector<CCmdToken> SplitCommandLine(const QString& text)
{
    std::vector<CCmdToken> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text[i].isSpace()) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        if (text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) {
                tokens.push_back({text.mid(i), false});
                break;
            }
            tokens.push_back({text.mid(i + 1, close - i - 1), true});
            // Scanning resumes right behind the closing quote, so text that touches it starts an
            // argument of its own.
            i = close + 1;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !text[i].isSpace()) {
            ++i;
        }
        tokens.push_back({text.mid(start, i - start), false});
    }
    return tokens;
}

CParamParser::CParamParser()
{
    Reset();
}

void CParamParser::Reset()
{
    // The cast limits this assignment to the base part of the object. The fields of the derived
    // class are put back one by one below, so a new field needs a line here as well.
    static_cast<CCommandLineInfo&>(*this) = CCommandLineInfo{};
    m_typeMask = 0;
    m_mode = 0;
    m_printKind = -1;
    m_inputFile.clear();
    m_tValue.clear();
    m_valueKind = -1;
    m_numberValue = -1;
    m_ssNumber = -1;
    m_textValue.clear();
    m_snText.clear();
    m_listValue.clear();
    m_secondFile.clear();
    m_fileArgument.clear();
    m_positionPairs.clear();
    m_sNumber = -1;
    m_taskId = 0;
    m_batch = false;
    m_noSave = false;
    m_yFlag = false;
    m_uFlag = false;
    m_quiet = false;
    m_closeOnError = false;
    m_handOver = false;
    m_noLaunch = 0;
    m_rJoined = false;
    m_refreshToTemp = false;
    m_topRecordGiven = false;
    m_topRecordId = 0;
    m_topRecordBytes.clear();
    m_pending = kNone;
    m_sNumberPostponed = false;
}

// Every argument is passed on as unquoted, since a list does not tell which ones were quoted. A
// value that starts with "-" and a non-digit therefore counts as a switch here, while ParseText
// can take it as a value if it is quoted.
int CParamParser::Parse(const QStringList& args, bool skipFirst, QString* offending)
{
    std::vector<CCmdToken> tokens;
    tokens.reserve(static_cast<size_t>(args.size()));
    for (const QString& arg : args) {
        tokens.push_back({arg, false});
    }
    return Parse(tokens, skipFirst, offending);
}

int CParamParser::ParseText(const QString& commandLine, bool skipFirst, QString* offending)
{
    return Parse(SplitCommandLine(commandLine), skipFirst, offending);
}

// Only the two parsing states are cleared at the start; the record keeps what it held. Call Reset
// before reusing a parser, or an earlier mode, even the 4 set below, makes a new mode switch fail
// with kErrTwoModes.
int CParamParser::Parse(const std::vector<CCmdToken>& tokens, bool skipFirst, QString* offending)
{
    m_pending = kNone;
    m_sNumberPostponed = false;
    for (size_t i = skipFirst ? 1 : 0; i < tokens.size(); ++i) {
        const CCmdToken& token = tokens[i];
        // No switch starts with a digit, so "-1" is a negative number, not a switch.
        const bool isSwitch = !token.quoted && token.text.startsWith(u'-') &&
                              !(token.text.size() > 1 && token.text[1].isDigit());
        int result = kParseOk;
        if (token.text.isEmpty() && m_pending == kNone) {
            continue;  // an empty argument only ever serves as a switch's value
        }
        if (isSwitch) {
            if (m_pending == kSNumber) {
                // "-s" takes its number later: "-s -q 3".
                m_pending = kNone;
                m_sNumberPostponed = true;
            }
            // Only the number after "s" may wait behind other switches. Any other value must
            // follow its switch directly, so "-i -q" ends with kErrValueExpected.
            result = m_pending != kNone ? int{kErrValueExpected} : ParseSwitch(token.text);
        } else if (m_pending != kNone) {
            // A value that is due comes before the postponed number. In "-s -i a.x 3" the file
            // goes to "-i" and the 3 is then read as the number of "-s".
            result = TakePendingValue(token.text);
        } else if (m_sNumberPostponed) {
            m_sNumberPostponed = false;
            m_pending = kSNumber;
            result = TakePendingValue(token.text);
        } else {
            result = TakePlainValue(token.text);
        }
        if (result != kParseOk) {
            if (offending != nullptr) {
                *offending = token.text;
            }
            return result;
        }
    }
    m_pending = kNone;  // a value still due at the end is no error

    // A file named with "-i" wins over a plain file argument, which is used only when no input
    // file was given.
    if (m_inputFile.isEmpty()) {
        m_inputFile = m_fileArgument;
    }
    // No switch sets mode 4: it stands for a file given without any mode, and ApplyMode turns it
    // into FileOpen.
    if (m_mode == 0 && !m_inputFile.isEmpty()) {
        m_mode = 4;
    }
    // Half a pair, such as "-hpos" without "-hrepto", brings up a message unless quiet is set, but
    // the parse goes on and succeeds.
    if (!m_positionPairs.empty() && !m_quiet &&
        (m_positionPairs.front().first.isEmpty() || m_positionPairs.front().second.isEmpty())) {
        ShowMessageText(LoadResString(kStrPositionPairIncomplete));
    }
    ApplyMode();
    return kParseOk;
}

// An empty field marks a free place, and for that reason Parse skips empty plain arguments. In
// mode 8 the first place is passed over, so a plain file after "-s 3" goes to m_secondFile.
int CParamParser::TakePlainValue(const QString& text)
{
    if (m_mode != 8 && m_fileArgument.isEmpty()) {
        m_fileArgument = text;
        return kParseOk;
    }
    // With "-pt a.x P D Q" the file is a.x and the printer, driver and port become P, D and Q in
    // that order. One more argument returns kErrNoPlaceLeft.
    if (m_mode == 6) {
        for (QString* field : {&printerName, &driverName, &portName}) {
            if (field->isEmpty()) {
                *field = text;
                return kParseOk;
            }
        }
        return kErrNoPlaceLeft;
    }
    if (m_secondFile.isEmpty()) {
        m_secondFile = text;
        return kParseOk;
    }
    return kErrNoPlaceLeft;
}

int CParamParser::TakePendingValue(const QString& text)
{
    const EPending pending = m_pending;
    // The state is cleared before the value is read, so no return path below leaves a value due.
    m_pending = kNone;
    switch (pending) {
        case kInputFile:
            m_inputFile = text;
            break;
        case kSNumber:
            if (!ReadLeadingInt(text, m_sNumber)) {
                return kErrBadSNumber;
            }
            break;
        case kTaskId:
            // An unreadable task number counts as 0 and does not stop the parse, unlike the other
            // numbers here. BuildCommandLine writes only numbers above 0.
            if (!ReadLeadingInt(text, m_taskId)) {
                m_taskId = 0;
            }
            break;
        case kTopRecord:
            if (!ParseTopRecord(text)) {
                return kErrBadTopRecord;
            }
            break;
        case kTValue:
            m_tValue = text;
            break;
        case kSValue:
            // The kind was set by the switch just before: 0 for "s1", 1 for "s2" and 2 for "s3".
            // The list of "s3" is stored with semicolons, so a,b becomes a;b.
            if (m_valueKind == 0) {
                if (!ReadLeadingInt(text, m_numberValue)) {
                    return kErrBadValueNumber;
                }
            } else if (m_valueKind == 1) {
                m_textValue = text;
            } else {
                m_listValue = text;
                m_listValue.replace(u',', u';');
            }
            break;
        case kSsNumber:
            if (!ReadLeadingInt(text, m_ssNumber)) {
                return kErrBadValueNumber;
            }
            break;
        case kSnText:
            m_snText = text;
            break;
        case kPosition:
        case kReportsTo:
            // The two switches may come in either order. Whichever is first creates the single
            // pair, and the other fills its remaining half.
            if (m_positionPairs.empty()) {
                m_positionPairs.emplace_back();
            }
            (pending == kPosition ? m_positionPairs.front().second
                                  : m_positionPairs.front().first) = text;
            break;
        case kNone:
            break;
    }
    return kParseOk;
}

// Mode 9 is the only one that can be combined with another. "-r -s 3" and "-s 3 -r" both end in
// mode 8 with m_rJoined set, whereas giving any other mode twice, even the same one, returns
// kErrTwoModes.
int CParamParser::SetMode(int mode)
{
    if (m_mode == 0) {
        m_mode = mode;
        if (mode == 9) {
            m_printKind = 100;
        }
        return kParseOk;
    }
    if (mode != 9 && m_mode != 9) {
        return kErrTwoModes;
    }
    m_rJoined = true;
    if (m_mode == 9) {
        m_mode = mode;  // an earlier "r" gives way; a later one keeps the mode
    }
    return kParseOk;
}

// The order of the tests matters. Names are compared whole first where a later branch looks only
// at the first letter: "TopRecord" and "TaskId" must stand before the "t" branch, and "p" and "pt"
// before the branch for print kinds.
int CParamParser::ParseSwitch(const QString& token)
{
    QStringView name(token);
    if (name.startsWith(u"--")) {
        name = name.mid(2);
    } else if (name.startsWith(u'-')) {
        name = name.mid(1);
    }
    if (name.isEmpty()) {
        return kErrUnknownSwitch;
    }
    if (Is(name, "q") || Is(name, "f")) {
        m_quiet = true;
    } else if (Is(name, "qr")) {
        m_handOver = true;
    } else if (Is(name, "CloseOnError")) {
        m_closeOnError = true;
    } else if (Is(name, "NoSave")) {
        m_noSave = true;
    } else if (Is(name, "TopRecord")) {
        m_pending = kTopRecord;
    } else if (Is(name, "hpos")) {
        m_pending = kPosition;
    } else if (Is(name, "hrepto")) {
        m_pending = kReportsTo;
    } else if (Is(name, "i")) {
        m_pending = kInputFile;
    } else if (Is(name, "TaskId")) {
        m_pending = kTaskId;
    } else if (name.front().toLower() == u't') {
        m_pending = kTValue;
        if (name.size() == 1) {
            m_typeMask = kTypeMaskAll;
        }
        // The letters are joined into the mask, so "-tdb" gives 1 | 2 = 3, and a second "t" switch
        // adds to the first. A bare "-t" sets all fourteen bits.
        for (QChar letter : name.mid(1)) {
            m_typeMask |= TypeLetterBit(letter);
        }
    } else if (Is(name, "s1") || Is(name, "s2") || Is(name, "s3")) {
        // The digit gives the kind directly: "s1" is 0, "s2" is 1 and "s3" is 2.
        m_valueKind = name[1].unicode() - u'1';
        m_pending = kSValue;
    } else if (Is(name, "ss")) {
        m_pending = kSsNumber;
    } else if (Is(name, "sn")) {
        m_pending = kSnText;
    } else if (Is(name, "c") || Is(name, "NoLaunch")) {
        m_noLaunch = 1;
    } else if (Is(name, "y")) {
        m_yFlag = true;
    } else if (Is(name, "Embedding")) {
        runEmbedded = true;
    } else if (Is(name, "Automation")) {
        runAutomated = true;
    } else if (Is(name, "dde")) {
        return SetMode(12);
    } else if (Is(name, "p")) {
        return SetMode(5);
    } else if (Is(name, "pt")) {
        return SetMode(6);
    } else if (Is(name, "Register") || Is(name, "Regserver")) {
        return SetMode(10);
    } else if (Is(name, "Unregister") || Is(name, "Unregserver")) {
        return SetMode(11);
    } else if (Is(name, "RefreshToTemp")) {
        m_refreshToTemp = true;
    } else if (Is(name, "new")) {
        return SetMode(1);
    } else if (Is(name, "newTempl")) {
        return SetMode(2);
    } else if (Is(name, "startImport")) {
        return SetMode(3);
    } else if (Is(name, "r")) {
        return SetMode(9);
    } else if (Is(name, "s")) {
        const int result = SetMode(8);
        // The number becomes due only if the mode was accepted.
        if (result == kParseOk) {
            m_pending = kSNumber;
        }
        return result;
    } else if (Is(name, "u")) {
        m_uFlag = true;
    } else if (name.front().toLower() == u'p') {
        // No password switch: a password on the command line is visible to every user of the
        // machine, so "-pass" is refused like any unknown print kind.
        const QStringView kindName = name.mid(1);
        // What follows the "p" must match a table name whole: "-pw" gives kind 3 and "-ppp" gives
        // kind 4. The kind is stored only after SetMode agrees, so a refused switch leaves it
        // alone.
        for (const CPrintKind& kind : kPrintKinds) {
            if (Is(kindName, kind.name)) {
                const int result = SetMode(7);
                if (result == kParseOk) {
                    m_printKind = kind.kind;
                }
                return result;
            }
        }
        return kErrUnknownSwitch;
    } else if (Is(name, "n")) {
        m_batch = true;
    } else {
        return kErrUnknownSwitch;
    }
    return kParseOk;
}

// As an example, 0000002A0002ABCD gives id 42, count 2 and the bytes AB and CD. A count of 0000
// with nothing behind it is valid too, so m_topRecordGiven, not the length of the bytes, tells
// whether a record was given.
bool CParamParser::ParseTopRecord(const QString& value)
{
    if (value.size() < 12) {
        return false;
    }
    const QStringView text(value);
    uint32_t id = 0;
    uint32_t count = 0;
    if (!ReadHex(text.mid(0, 8), id) || !ReadHex(text.mid(8, 4), count)) {
        return false;
    }
    // The length must agree with the count exactly: in the example 16 - 12 = 4 = 2 * 2. This check
    // also keeps the loop below within the text.
    if (text.size() - 12 != qsizetype{2} * count) {
        return false;
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t byte = 0;
        if (!ReadHex(text.mid(12 + 2 * qsizetype{i}, 2), byte)) {
            return false;
        }
        bytes.append(static_cast<char>(byte));
    }
    // The fields are set only once the whole value has been read, so a malformed one leaves an
    // earlier record in place.
    m_topRecordId = id;
    m_topRecordBytes = bytes;
    m_topRecordGiven = true;
    return true;
}

// Several modes force m_batch on, but none turns it off, so a "-n" given with another mode still
// holds. Modes 0 and 9 take the default branch and yield no shell command.
void CParamParser::ApplyMode()
{
    switch (m_mode) {
        case 1:
            shellCommand = EShellCommand::FileNew;
            break;
        case 2:
        case 3:
            shellCommand = EShellCommand::FileNew;
            m_batch = true;
            break;
        case 4:
            shellCommand = EShellCommand::FileOpen;
            break;
        case 5:
            shellCommand = EShellCommand::FilePrint;
            m_batch = true;
            break;
        case 6:
            shellCommand = EShellCommand::FilePrintTo;
            m_batch = true;
            break;
        case 7:
        case 8:
            shellCommand = EShellCommand::Nothing;
            m_batch = true;
            break;
        case 10:
            shellCommand = EShellCommand::Register;
            break;
        case 11:
            shellCommand = EShellCommand::Unregister;
            break;
        case 12:
            shellCommand = EShellCommand::Dde;
            break;
        default:
            shellCommand = EShellCommand::Nothing;
            break;
    }
    fileName = m_inputFile;
    if (runEmbedded || runAutomated) {
        showSplash = false;
    }
}

// Without a plain file argument the input file is lent to m_fileArgument for the time of the call
// and taken back at the end. It is then written in the first place, before the printer fields, and
// "-i" is added only when the two names differ. A record parsed from "-p a.x" gives -p "a.x" -n,
// the last switch coming from the batch flag that mode 5 sets.
QString CParamParser::BuildCommandLine()
{
    const bool tookInput = m_fileArgument.isEmpty();
    if (tookInput) {
        m_fileArgument = m_inputFile;
    }
    QString line;
    switch (m_mode) {
        case 1:
            line += QLatin1String("-new ");
            break;
        case 2:
            line += QLatin1String("-newTempl ");
            break;
        case 3:
            line += QLatin1String("-startImport ");
            break;
        case 5:
            line += QLatin1String("-p ");
            break;
        case 6:
            line += QLatin1String("-pt ");
            break;
        case 7: {
            // A print kind that is not in the table is written as "w".
            const char* kindName = "w";
            for (const CPrintKind& kind : kPrintKinds) {
                if (kind.kind == m_printKind) {
                    kindName = kind.name;
                }
            }
            line += QLatin1String("-p") + QLatin1String(kindName) + QLatin1Char(' ');
            break;
        }
        case 8:
            // The starting value -1 is written as "-s -1", which Parse reads as a number because a
            // digit follows the minus sign.
            line += QStringLiteral("-s %1 ").arg(m_sNumber);
            break;
        case 9:
            line += QLatin1String("-r ");
            break;
        case 10:
            line += QLatin1String("-RegServer ");
            break;
        case 11:
            line += QLatin1String("-Unregserver ");
            break;
        case 12:
            line += QLatin1String("-DDE ");
            break;
        default:
            break;
    }
    for (const QString* field :
         {&m_fileArgument, &m_secondFile, &printerName, &driverName, &portName}) {
        if (!field->isEmpty()) {
            // The quotes keep a name with blanks in one piece and stop one that starts with "-"
            // from being read as a switch by ParseText.
            line += Quoted(*field) + QLatin1Char(' ');
        }
    }
    if (!m_inputFile.isEmpty() && m_inputFile != m_fileArgument) {
        line += QLatin1String("-i ") + Quoted(m_inputFile) + QLatin1Char(' ');
    }
    if (m_taskId > 0) {
        line += QStringLiteral("-TaskId %1 ").arg(m_taskId);
    }
    if (m_yFlag) {
        line += QLatin1String("-y ");
    }
    if (m_quiet) {
        line += QLatin1String("-q ");
    }
    if (m_noSave) {
        line += QLatin1String("-NoSave ");
    }
    if (m_closeOnError) {
        line += QLatin1String("-CloseOnError ");
    }
    if (m_noLaunch == 1) {
        line += QLatin1String("-NoLaunch ");
    }
    // Mode 8 is written first and "-r" added here; SetMode then keeps mode 8 and sets m_rJoined
    // again.
    if (m_rJoined && m_mode == 8) {
        line += QLatin1String("-r ");
        if (m_refreshToTemp) {
            line += QLatin1String("-RefreshToTemp ");
        }
    }
    if (m_topRecordGiven) {
        // The id is padded to eight digits and the byte count to four, because ParseTopRecord
        // reads them at fixed positions.
        line += QLatin1String("-TopRecord ") +
                QStringLiteral("%1").arg(m_topRecordId, 8, 16, QLatin1Char('0')).toUpper() +
                QStringLiteral("%1")
                    .arg(static_cast<uint32_t>(m_topRecordBytes.size()) & 0xFFFF, 4, 16,
                         QLatin1Char('0'))
                    .toUpper() +
                QString::fromLatin1(m_topRecordBytes.toHex().toUpper()) + QLatin1Char(' ');
    }
    if (m_uFlag) {
        line += QLatin1String("-u ");
    }
    if (m_batch) {
        line += QLatin1String("-n ");
    }
    while (!line.isEmpty() && line.back().isSpace()) {
        line.chop(1);
    }
    if (tookInput) {
        m_fileArgument.clear();
    }
    return line;
}

}  // namespace ywx
