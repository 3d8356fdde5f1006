#pragma once

#include <QTextBlockFormat>
#include <QTextCharFormat>

#include "platform/text/RichEditFormats.h"

namespace qvplatform {

// Properties of Qt text formats that carry what Qt has no field for. The paragraph lengths are
// kept in twips beside Qt's pixel margins so that they travel through RTF unchanged.
enum ERichTextProperty : int {
    kPropCharset = QTextFormat::UserProperty + 1,
    kPropProtected,
    kPropLeftIndentTwips,
    kPropRightIndentTwips,
    kPropFirstIndentTwips,
    kPropSpaceBeforeTwips,
    kPropSpaceAfterTwips,
};

// Resolution at which text is laid out: the screen's, or 96 dots per inch without one.
double LayoutDotsPerInch();

// Applies the fields that the character format's mask holds to a Qt format.
void MergeCharFormat(const CharFormat& from, QTextCharFormat& to);
// The character format of a Qt format, every field valid.
CharFormat ToCharFormat(const QTextCharFormat& from);

void MergeParaFormat(const ParaFormat& from, QTextBlockFormat& to);
ParaFormat ToParaFormat(const QTextBlockFormat& from);

// Paragraph lengths in twips; they also set Qt's margins at the layout resolution.
void SetParagraphTwips(QTextBlockFormat& format, int property, int32_t twips);
int32_t ParagraphTwips(const QTextBlockFormat& format, int property);

// Replaces the characters that a text document keeps for its own structure (frame marks), so
// that text from outside cannot change that structure.
void SanitizeDocumentText(QString& text);

// The face of a Qt format, or an empty text when it names none.
QString FaceOf(const QTextCharFormat& format);
void SetFace(QTextCharFormat& format, const QString& face);

}  // namespace qvplatform
