#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text/RichEditFormats.h"
#include "styles/Win32Values.h"
#include "text/RichEditTypes.h"

class QObject;

namespace ywx {

class CTextStyle;

// A rich edit that is never shown: formatted text is laid out, measured, converted and read
// through it. The control is a text document with a selection, a width and height like a
// window's, margins and an event mask; its text ends in a final paragraph mark that is not
// counted in its length. Positions count paragraph marks as one character (13).
class CAuxRichEdit {
public:
    CAuxRichEdit();
    virtual ~CAuxRichEdit();
    CAuxRichEdit(const CAuxRichEdit&) = delete;
    CAuxRichEdit& operator=(const CAuxRichEdit&) = delete;

    // The rectangle of the last size request, in the control's client coordinates.
    RECT requestedRect{0, 0, 0, 0};

    // Creates the control; without ES_AUTOHSCROLL lines wrap at the control's width.
    bool CreateHidden(uint32_t exStyle, uint32_t style, const RECT& rect, int id);
    bool CreateChild(uint32_t exStyle, uint32_t style, const RECT& rect, QObject* parent, int id);
    bool IsCreated() const { return m_doc != nullptr; }
    bool WrapsWords() const { return (m_style & ES_AUTOHSCROLL) == 0; }
    uint32_t GetStyle() const { return m_style; }
    uint32_t GetExStyle() const { return m_exStyle; }

    // Content as RTF, with or without the last paragraph mark; RTF is 7-bit text.
    void StreamOutRtf(QString& out);
    void StreamOutRtfWithoutFinalMark(QString& out);
    // Replaces the whole content by an RTF text; a text that is not RTF is taken as plain text.
    void StreamInRtf(QStringView rtf);
    // The content as plain text, paragraph marks as CR LF.
    void StreamOutText(QString& out);
    // Replaces the whole content by a text, RTF or plain.
    void RichEditSetTextEx(QStringView text);
    // The same for bytes of the ANSI code page.
    void SetTextExAnsi(const QByteArray& text);
    // Replaces the selection by a text, RTF or plain; the caret ends after it.
    void ReplaceSelTextEx(QStringView text, bool keepUndo);
    // Replaces the selection by plain text, never read as RTF: values and typed text go in as
    // they are.
    void ReplaceSelPlainText(QStringView text);
    // The same for bytes of a code page.
    void ReplaceSelBytes(const QByteArray& text, int codePage);
    void SetTextColorAll(COLORREF color);
    void ApplyTextStyleAll(const CTextStyle& style);
    void ApplyTextStyleToRange(const CTextStyle& style, int start, int end);
    // The end of the text without its one trailing paragraph mark.
    int32_t GetEndBeforeFinalMark();

    // The control's operations.
    int GetTextLength() const;
    // Selects from start to end; an end of -1 means the end of the text, a start of -1 puts the
    // caret at the end.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    // Characters from start to end (paragraph marks 13, line breaks 11).
    QString GetTextRange(int start, int end) const;
    // The character at a position, up to and including the final paragraph mark.
    std::optional<QChar> GetStoryChar(int pos) const;
    bool SetCharFormat(const qvplatform::CharFormat& format, uint32_t scope);
    // Sets a character format on each of several ranges (start, end) in one pass over the text,
    // as SetCharFormat does on a selection of each; the ranges may come in any order.
    bool SetCharFormatRanges(const qvplatform::CharFormat& format,
                             std::vector<std::pair<int, int>> ranges);
    // Calls visit(start, end, chars, para) for stretches of one character format from start to
    // end, in order, in one pass over the text: what GetCharFormat and GetParaFormat give for a
    // selection of any one character of the stretch. A paragraph mark is a stretch of its own.
    void ForEachFormatStretch(int start, int end,
                              const std::function<void(int, int, const qvplatform::CharFormat&,
                                                       const qvplatform::ParaFormat&)>& visit);
    // Groups edits: the text is laid out again once, when the outermost block ends, rather than
    // after each edit.
    void BeginEditBlock();
    void EndEditBlock();
    qvplatform::CharFormat GetCharFormat(uint32_t scope) const;
    bool SetParaFormat(const qvplatform::ParaFormat& format);
    qvplatform::ParaFormat GetParaFormat() const;
    uint32_t SetEventMask(uint32_t mask);
    uint32_t GetEventMask() const { return m_eventMask; }
    void MoveWindow(int x, int y, int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetMargins(int left, int right);
    // Lays the text out and, when the event mask asks for it, records the size it requests.
    void RequestResize();
    int GetLineCount();
    int LineFromChar(int pos);
    // The first position of each laid-out line, in order: LineFromChar(pos) is the last line
    // that starts at or before pos.
    std::vector<int> GetLineStarts();

    // The document behind the control, for drawing.
    QTextDocument* Document() { return m_doc.get(); }

private:
    void Create(uint32_t exStyle, uint32_t style, const RECT& rect);
    void ReplaceAll(QStringView text);
    void InsertAtSelection(QStringView text, bool mayBeRtf);
    void InsertPlain(QTextCursor& cursor, QStringView text, const QTextCharFormat& format);
    QTextCharFormat InsertionFormat() const;
    void Layout();
    QTextCursor Selection() const;

    std::unique_ptr<QTextDocument> m_doc;
    uint32_t m_style = 0;
    uint32_t m_exStyle = 0;
    int m_width = 0;
    int m_height = 0;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    uint32_t m_eventMask = ENM_NONE;
    int m_selStart = 0;
    int m_selEnd = 0;
    QTextCharFormat m_defaultFormat;
    std::optional<QTextCharFormat> m_insertFormat;  // set for the caret since it last moved
    QTextCursor m_editCursor;                       // holds the open edit block
    int m_editDepth = 0;
    bool m_layoutValid = false;
    bool m_layoutWrap = false;
    int m_layoutWidth = 0;
};

}  // namespace ywx
