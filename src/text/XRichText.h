#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

#include "styles/Win32Values.h"

namespace ywx {

class CTextStyle;
class XChSubChart;

// Builds, changes and takes apart formatted text for code that holds no rich edit of its own.
// It has no state: every operation works on the calling thread's slot-0 hidden edit, so a caller
// uses it as a short sequence of calls on one thread: load, change, read (most readers then
// empty the edit).
class XRichText {
public:
    // Bits of the effects word of SetEffectsFrom.
    enum EEffect : uint32_t {
        kEffectBold = 0x1,
        kEffectItalic = 0x2,
        kEffectUnderline = 0x4,
        kEffectStrikeOut = 0x400,
    };

    virtual ~XRichText() = default;

    // Empties the edit, gives it the style and loads a text, RTF or plain.
    virtual void SetText(QStringView text, const CTextStyle& style) = 0;
    // Loads bytes in the character set of the style (or of the edit's default format).
    virtual void SetMultiByteText(const QByteArray& text, const CTextStyle& style) = 0;
    // Appends bytes in the code page of a character set, in a face; answers the characters added.
    virtual int AppendMultiByteText(const QByteArray& text, const QString& face,
                                    uint8_t charset) = 0;
    // Appends UTF-16 text in a face; answers the characters added.
    virtual int AppendText(QStringView text, const QString& face) = 0;
    // Font size in points from the position to the end; the sign of the size is ignored.
    virtual void SetSizeFrom(int position, int32_t size) = 0;
    // Bold, italic, underline and strike-out from the position to the end: each one whose bit
    // is missing is switched off.
    virtual void SetEffectsFrom(int position, uint32_t effects) = 0;
    virtual void SetColorFrom(int position, COLORREF color) = 0;
    virtual void InsertFieldCode(int position, int32_t targetType) = 0;
    virtual void Reserved() = 0;
    // Replaces the codes of one target by their values (by nothing without a context).
    virtual bool ExpandFieldCode(int32_t targetType, XChSubChart* context) = 0;
    // Gives the edit the style and loads a text (a null or empty text empties the edit, whose
    // caret then takes the style); with a context every field code is expanded.
    virtual void SetFormattedText(const CTextStyle& style, QStringView text,
                                  XChSubChart* context) = 0;
    // The character at a position as bytes of its character set's code page, with its format.
    // Past the end: false, an empty string and an empty style mask, and the edit is emptied.
    virtual bool GetMultiByteCharAt(int position, CTextStyle& style, QByteArray& text) = 0;
    // The same as UTF-16; the final paragraph mark counts as past the end.
    virtual bool GetCharAt(int position, CTextStyle& style, QString& text) = 0;
    // The content as plain text; empties the edit.
    virtual void GetPlainText(QString& text) = 0;
    // The formats the whole content shares; empties the edit.
    virtual void GetCommonFormat(CTextStyle& style) = 0;
    // The default format and the content as RTF; empties the edit.
    virtual void GetRtf(CTextStyle& style, QString& text) = 0;
    // Gives the whole content the style.
    virtual void ApplyStyle(const CTextStyle& style) = 0;
};

}  // namespace ywx
