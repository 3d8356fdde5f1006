#include "print/export/WordExport.h"

namespace nmExport {

namespace {

// Generations up to this one cannot take the text.
constexpr int kLastUnusableWordVersion = 7;

// The "CurVer" value the desktop registers for the word processor. No word processor is
// driven through automation on this platform, so none is registered.
QString ReadRegisteredWordCurVer()
{
    return QString();
}

}  // namespace

int ParseWordCurVer(const QString& value)
{
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    const QString number = dot < 0 ? value : value.mid(dot + 1);
    bool ok = false;
    const int version = number.toInt(&ok, 10);
    return ok && version > 0 ? version : 0;
}

int GetWordVersion()
{
    return ParseWordCurVer(ReadRegisteredWordCurVer());
}

bool PasteIntoWordDocument(const QString* /*path*/, bool /*show*/)
{
    if (GetWordVersion() <= kLastUnusableWordVersion) {
        return false;
    }
    // A registered word processor would be driven here; with none to drive, nothing was sent.
    return false;
}

}  // namespace nmExport
