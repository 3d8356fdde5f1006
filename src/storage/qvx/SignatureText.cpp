/*
 * Composes the summary text of a project file from a filled CSignatureInfo and supplies the
 * program version in four-part form. The text is a plain run of phrases, each included or left out
 * by its own field.
 */
#include "storage/qvx/SignatureText.h"

#include <QStringList>

#include "platform/Version.h"

namespace QVX {

namespace {
// Each phrase brings its own leading space, so they are joined without a separator.
constexpr char kPhraseOldest[] = " Version 4.1.0.";
constexpr char kPhrasePreview[] = " Preview.";
constexpr char kPhraseCompatible[] = " Compatible with ";
constexpr char kPhraseEmbedded[] = " Embeded zud.";
constexpr const char* kPhraseTemplate[] = {" Design Template.", " Box Template.",
                                           " Branch Template."};
constexpr int kTemplateKindCount = 3;
constexpr char kPhraseCompressed[] = " Compressed.";
constexpr char kPhraseProtected[] = " Protected.";
constexpr char kPhraseBuild[] = " Saved by build ";
constexpr int kVersionParts = 4;
}  // namespace

QByteArray BuildSignatureText(const CSignatureInfo& info)
{
    QByteArray text;
    if (info.oldestGeneration) {
        text += kPhraseOldest;
    }
    if (info.preview) {
        text += kPhrasePreview;
    }
    if (!info.oldestGeneration) {
        text += kPhraseCompatible;
        text += info.generationName.toLatin1();
    }
    if (info.embedded) {
        text += kPhraseEmbedded;
        // The range test guards the three-entry table: kind 1 adds the box phrase, while -1 or 3
        // adds none.
        if (info.templateKind >= 0 && info.templateKind < kTemplateKindCount) {
            text += kPhraseTemplate[info.templateKind];
        }
    }
    if (info.compressed) {
        text += kPhraseCompressed;
    }
    if (info.protectedStream) {
        text += kPhraseProtected;
    }
    text += kPhraseBuild;
    text += info.programVersion.toLatin1();
    return text;
}

QString ProgramBuildVersion()
{
    QStringList parts = qvplatform::ProgramVersion().split(u'.');
    while (parts.size() < kVersionParts) {
        parts.append(QStringLiteral("0"));
    }
    return parts.mid(0, kVersionParts).join(u'.');
}

}  // namespace QVX
