#pragma once

#include <QByteArray>
#include <QString>

namespace QVX {

// What the human-readable summary at the end of a project file reports.
struct CSignatureInfo {
    bool oldestGeneration = false;
    bool preview = false;
    QString generationName;  // for example "Quorvin 10.0"; used for every later generation
    bool embedded = false;   // the embedded object stream was produced
    int templateKind = -1;   // 0 design, 1 box, 2 branch; -1 no template
    bool compressed = false;
    bool protectedStream = false;
    QString programVersion;  // major.minor.release.build
};

// The summary text, phrase by phrase in the fixed order, as 8-bit text without its NUL.
QByteArray BuildSignatureText(const CSignatureInfo& info);

// The program's version as four dot-separated numbers.
QString ProgramBuildVersion();

}  // namespace QVX
