/*
 * Keeps a QTextDocument behind an interface shaped like a rich edit control, so that formatted
 * text can be loaded, restyled, measured and written out without a window. Text enters through
 * ReplaceAll() or InsertAtSelection(), which split plain text into paragraphs in InsertPlain().
 * Formatting works on the selection m_selStart to m_selEnd; a format set on a caret waits in
 * m_insertFormat until the next insertion or a change of selection. Line and size queries bring
 * the layout up to date through Layout() first. CreateHidden() or CreateChild() has to come first:
 * without a document, loading and formatting calls do nothing.
 */
#include "text/CAuxRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text/CodePages.h"
#include "platform/text/QtTextFormats.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "text/TextStyleFormats.h"

namespace ywx {

using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

constexpr char16_t kParagraphMark = 13;
constexpr char16_t kLineBreak = 11;
constexpr char16_t kLineFeed = 10;
constexpr double kDefaultPointSize = 10.0;

// The control's own character for a document character.
QChar StoryChar(QChar c)
{
    if (c == QChar::ParagraphSeparator) {
        return QChar(kParagraphMark);
    }
    if (c == QChar::LineSeparator) {
        return QChar(kLineBreak);
    }
    return c;
}

}  // namespace

CAuxRichEdit::CAuxRichEdit() = default;
CAuxRichEdit::~CAuxRichEdit() = default;

bool CAuxRichEdit::CreateHidden(uint32_t exStyle, uint32_t style, const RECT& rect, int id)
{
    (void)id;
    Create(exStyle, style, rect);
    return true;
}

bool CAuxRichEdit::CreateChild(uint32_t exStyle, uint32_t style, const RECT& rect, QObject* parent,
                               int id)
{
    // The document has no window, so a parent window has nothing to hold.
    (void)parent;
    (void)id;
    Create(exStyle, style, rect);
    return true;
}

// Starts over with a new empty document, caret and default format. Margins and the event mask are
// not touched, so they carry over if the control is created a second time.
void CAuxRichEdit::Create(uint32_t exStyle, uint32_t style, const RECT& rect)
{
    m_doc = std::make_unique<QTextDocument>();
    // Qt gives a document a margin of its own by default, which would be added to the measured
    // sizes.
    m_doc->setDocumentMargin(0);
    m_doc->setUndoRedoEnabled(false);
    m_style = style;
    m_exStyle = exStyle;
    m_width = rect.right - rect.left;
    m_height = rect.bottom - rect.top;
    QFont font = QGuiApplication::font();
    // Only the face comes from the application font. Size, weight and the emphases are set
    // explicitly, so the default does not vary with the application font's other settings.
    m_defaultFormat = QTextCharFormat();
    qvplatform::SetFace(m_defaultFormat, font.family());
    m_defaultFormat.setFontPointSize(kDefaultPointSize);
    m_defaultFormat.setFontWeight(QFont::Normal);
    m_defaultFormat.setFontItalic(false);
    m_defaultFormat.setFontUnderline(false);
    m_defaultFormat.setFontStrikeOut(false);
    m_defaultFormat.setProperty(qvplatform::kPropCharset, int{qvplatform::kCharsetAnsi});
    QTextCursor c(m_doc.get());
    // The empty document's one paragraph mark takes the default format too, since an empty text
    // has no other place to hold one.
    c.setBlockCharFormat(m_defaultFormat);
    m_selStart = m_selEnd = 0;
    m_insertFormat.reset();
    m_layoutValid = false;
}

int CAuxRichEdit::GetTextLength() const
{
    // Qt counts the final paragraph separator, which this class leaves out: "abc" has a
    // characterCount() of 4 and a length of 3.
    return m_doc ? m_doc->characterCount() - 1 : 0;
}

// Brings any pair into 0 <= start <= end <= length, which the other methods rely on. With a length
// of 5, (2, -1) selects 2 to 5, (9, 3) becomes 3 to 5, and a negative start gives a caret at 5
// whatever the end is.
void CAuxRichEdit::SetSel(int start, int end)
{
    const int length = GetTextLength();
    if (start < 0) {
        start = end = length;
    }
    if (end < 0 || end > length) {
        end = length;
    }
    start = std::min(start, length);
    if (start > end) {
        std::swap(start, end);
    }
    // Selecting the same place again keeps the pending format. Callers can therefore set a format
    // on the caret, select that caret once more and still insert with it.
    if (start != m_selStart || end != m_selEnd) {
        m_insertFormat.reset();
    }
    m_selStart = start;
    m_selEnd = end;
}

void CAuxRichEdit::GetSel(int& start, int& end) const
{
    start = m_selStart;
    end = m_selEnd;
}

// Needs a document. The anchor is at the start and the position at the end, so the cursor's
// position() is m_selEnd.
QTextCursor CAuxRichEdit::Selection() const
{
    QTextCursor c(m_doc.get());
    c.setPosition(m_selStart);
    c.setPosition(m_selEnd, QTextCursor::KeepAnchor);
    return c;
}

std::optional<QChar> CAuxRichEdit::GetStoryChar(int pos) const
{
    const int length = GetTextLength();
    if (!m_doc || pos < 0 || pos > length) {
        return std::nullopt;
    }
    // The final mark can be read although the length leaves it out: in "ab", position 2 gives 13
    // and position 3 gives nothing.
    if (pos == length) {
        return QChar(kParagraphMark);
    }
    return StoryChar(m_doc->characterAt(pos));
}

QString CAuxRichEdit::GetTextRange(int start, int end) const
{
    const int length = GetTextLength();
    if (end < 0 || end > length) {
        end = length;
    }
    // The end is settled first and is at least 0, so the clamp has a valid range; a start beyond
    // the end gives an empty string.
    start = std::clamp(start, 0, end);
    QString out;
    out.reserve(end - start);
    for (int i = start; i < end; ++i) {
        out += StoryChar(m_doc->characterAt(i));
    }
    return out;
}

// The format new text gets: the pending one if set, otherwise one read from the document. A
// QTextCursor reports the character before it, so for a selection of 3 to 6 the cursor goes to 4
// to read character 3.
QTextCharFormat CAuxRichEdit::InsertionFormat() const
{
    if (m_insertFormat) {
        return *m_insertFormat;
    }
    QTextCursor c(m_doc.get());
    // A replaced selection passes its first character's format on; a caret the one before it.
    c.setPosition(m_selEnd > m_selStart ? m_selStart + 1 : m_selStart);
    return c.charFormat();
}

// Inserts text in runs between break characters. CR, LF and the pair CR LF each start one new
// paragraph, and 11 becomes a line separator inside the paragraph. For "a", CR, LF, "b", the run
// "a" is flushed at 1, the LF is skipped, one block is inserted and the next run starts at 3.
void CAuxRichEdit::InsertPlain(QTextCursor& cursor, QStringView text, const QTextCharFormat& format)
{
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart) {
            QString piece = text.mid(runStart, end - runStart).toString();
            qvplatform::SanitizeDocumentText(piece);
            cursor.insertText(piece, format);
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == kParagraphMark || c == kLineFeed) {
            flush(i);
            if (c == kParagraphMark && i + 1 < text.size() && text[i + 1] == QChar(kLineFeed)) {
                ++i;
            }
            // The new paragraph repeats the block format of the one being left, so alignment and
            // the like run on through the inserted text.
            cursor.insertBlock(cursor.blockFormat(), format);
            runStart = i + 1;
        } else if (c == kLineBreak) {
            flush(i);
            cursor.insertText(QString(QChar::LineSeparator), format);
            runStart = i + 1;
        }
    }
    // Text after the last break has no break to flush it.
    flush(text.size());
}

// Replaces the content but keeps two things: m_defaultFormat and the last paragraph's block
// format. Both are put on the emptied document before anything is inserted, so even an empty text
// leaves them in place. The caret ends at 0, not after the text.
void CAuxRichEdit::ReplaceAll(QStringView text)
{
    if (!m_doc) {
        return;
    }
    // The paragraph format of the document's last paragraph outlives its text.
    const QTextBlockFormat para = m_doc->lastBlock().blockFormat();
    // The block format has to be read before this call, which discards the paragraphs.
    m_doc->clear();
    m_layoutValid = false;
    QTextCursor c(m_doc.get());
    c.setBlockFormat(para);
    c.setBlockCharFormat(m_defaultFormat);
    if (qvplatform::LooksLikeRtf(text)) {
        qvplatform::ReadRtf(text, c, m_defaultFormat, true);
    } else {
        InsertPlain(c, text, m_defaultFormat);
    }
    m_selStart = m_selEnd = 0;
    m_insertFormat.reset();
}

void CAuxRichEdit::InsertAtSelection(QStringView text, bool mayBeRtf)
{
    if (!m_doc) {
        return;
    }
    // Taken before the removal: m_selStart and m_selEnd still describe the old text here, and
    // afterwards the selected character whose format is wanted is gone.
    const QTextCharFormat format = InsertionFormat();
    QTextCursor c = Selection();
    c.removeSelectedText();
    if (mayBeRtf && qvplatform::LooksLikeRtf(text)) {
        qvplatform::ReadRtf(text, c, m_defaultFormat, false);
    } else {
        InsertPlain(c, text, format);
    }
    // The stored selection still has the old bounds, so it is set from the cursor, which has moved
    // along with the edits.
    m_selStart = m_selEnd = c.position();
    m_insertFormat.reset();
}

void CAuxRichEdit::StreamInRtf(QStringView rtf)
{
    // Every unit is kept: a wide character in the text stands for itself rather than for its
    // low byte, so plain text given where RTF is expected loses nothing.
    ReplaceAll(rtf);
}

void CAuxRichEdit::RichEditSetTextEx(QStringView text)
{
    ReplaceAll(text);
}

void CAuxRichEdit::SetTextExAnsi(const QByteArray& text)
{
    ReplaceAll(qvplatform::BytesToText(text, qvplatform::kCodePageNone));
}

void CAuxRichEdit::ReplaceSelTextEx(QStringView text, bool keepUndo)
{
    (void)keepUndo;  // the hidden control keeps no undo history
    InsertAtSelection(text, true);
}

void CAuxRichEdit::ReplaceSelPlainText(QStringView text)
{
    InsertAtSelection(text, false);
}

void CAuxRichEdit::ReplaceSelBytes(const QByteArray& text, int codePage)
{
    InsertAtSelection(qvplatform::BytesToText(text, codePage), false);
}

void CAuxRichEdit::StreamOutRtf(QString& out)
{
    out = m_doc ? qvplatform::WriteRtf(*m_doc) : QString();
}

void CAuxRichEdit::StreamOutRtfWithoutFinalMark(QString& out)
{
    if (!m_doc) {
        out.clear();
        return;
    }
    // A text that is only paragraph marks has nothing before its final one.
    SetSel(0, std::max(0, GetEndBeforeFinalMark()));
    out = qvplatform::WriteRtf(*m_doc, m_selStart, m_selEnd);
}

// Writes both kinds of break as CR LF, so a line break can no longer be told from a paragraph mark
// and the output can be longer than the text: "a", mark, "b" is 3 positions but 4 characters. The
// final mark is not written.
void CAuxRichEdit::StreamOutText(QString& out)
{
    out.clear();
    const int length = GetTextLength();
    for (int i = 0; i < length; ++i) {
        const QChar c = m_doc->characterAt(i);
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
}

void CAuxRichEdit::SetTextColorAll(COLORREF color)
{
    // Leaves the whole text selected. On an empty text this is a caret, and the colour then goes
    // into the paragraph mark and the pending format.
    SetSel(0, GetTextLength());
    CharFormat cf;
    cf.mask = CharFormat::CFM_COLOR;
    cf.color = color;
    SetCharFormat(cf, SCF_SELECTION);
}

void CAuxRichEdit::ApplyTextStyleAll(const CTextStyle& style)
{
    ApplyTextStyleToRange(style, 0, GetTextLength());
}

// Leaves the range, as SetSel() has adjusted it, as the selection. A mask of 0 means the style
// sets nothing of that kind, so the call is skipped.
void CAuxRichEdit::ApplyTextStyleToRange(const CTextStyle& style, int start, int end)
{
    ParaFormat pf;
    CharFormat cf;
    StyleToFormats(style, pf, cf);
    SetSel(start, end);
    if (cf.mask != 0) {
        SetCharFormat(cf, SCF_SELECTION);
    }
    if (pf.mask != 0) {
        SetParaFormat(pf);
    }
}

// Walks back from the end and passes over at most one mark. "abc" gives 3, "abc" with one mark
// gives 3 and with two marks gives 4. A text that is a single mark gives -1, as nothing stands
// before it; an empty text gives 0.
int32_t CAuxRichEdit::GetEndBeforeFinalMark()
{
    const int n = GetTextLength();
    if (n == 0) {
        return 0;
    }
    bool seen = false;
    for (int p = n; p >= 0; --p) {
        const std::optional<QChar> c = GetStoryChar(p - 1);
        if (c) {
            if (seen || *c != QChar(kParagraphMark)) {
                return p;
            }
            seen = true;
        }
    }
    return -1;
}

bool CAuxRichEdit::SetCharFormat(const CharFormat& format, uint32_t scope)
{
    if (!m_doc) {
        return false;
    }
    const bool empty = GetTextLength() == 0;
    // The default format serves text loaded later, and existing characters keep theirs. An empty
    // text also takes the change into its paragraph mark. Any other scope is treated as the
    // selection.
    if (scope == SCF_DEFAULT) {
        qvplatform::MergeCharFormat(format, m_defaultFormat);
        if (empty) {
            QTextCursor c(m_doc.get());
            QTextCharFormat f = c.blockCharFormat();
            qvplatform::MergeCharFormat(format, f);
            c.setBlockCharFormat(f);
        }
        return true;
    }
    // With a caret there are no characters to change: the format is merged over the current
    // insertion format and kept for the next insertion.
    if (m_selStart == m_selEnd) {
        QTextCharFormat f = InsertionFormat();
        qvplatform::MergeCharFormat(format, f);
        if (empty) {
            // An empty text keeps the format in its paragraph mark, for whatever comes next.
            QTextCursor(m_doc.get()).setBlockCharFormat(f);
        }
        m_insertFormat = f;
        return true;
    }
    return SetCharFormatRanges(format, {{m_selStart, m_selEnd}});
}

// Works in three steps: join the ranges, collect the affected pieces and paragraph marks without
// changing anything, then apply the merged formats in one edit block. The selection is neither
// used nor moved.
bool CAuxRichEdit::SetCharFormatRanges(const CharFormat& format,
                                       std::vector<std::pair<int, int>> ranges)
{
    if (!m_doc) {
        return false;
    }
    // Sorted and joined, so that one walk forward meets each range once.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto& [start, end] : ranges) {
        if (start >= end) {
            continue;
        }
        // Touching ranges join as well as overlapping ones: (3, 5), (0, 3) and (8, 9) become (0,
        // 5) and (8, 9).
        if (!joined.empty() && start <= joined.back().second) {
            joined.back().second = std::max(joined.back().second, end);
        } else {
            joined.emplace_back(start, end);
        }
    }
    if (joined.empty()) {
        return true;
    }
    // Format by fragment, so that fields the format clears are cleared. The pieces are found
    // first: changing formats invalidates the fragments.
    struct CPiece {
        int start;
        int end;
        QTextCharFormat format;
    };
    std::vector<CPiece> pieces;
    std::vector<int> marks;  // blocks whose paragraph mark is selected, or that are empty
    // Index of the first joined range that may still reach the current position. It only moves
    // forward, as do the blocks.
    size_t r = 0;
    const auto addPieces = [&](const QTextFragment& frag) {
        const int fs = frag.position();
        const int fe = fs + frag.length();
        while (r < joined.size() && joined[r].second <= fs) {
            ++r;
        }
        // Looks ahead with k and leaves r alone, because a range can run on into the next
        // fragment: 2 to 8 over fragments 0 to 5 and 5 to 10 gives the pieces 2 to 5 and 5 to 8.
        for (size_t k = r; k < joined.size() && joined[k].first < fe; ++k) {
            const int start = std::max(fs, joined[k].first);
            const int end = std::min(fe, joined[k].second);
            if (start < end) {
                pieces.push_back(CPiece{start, end, frag.charFormat()});
            }
        }
    };
    QTextBlock b = m_doc->findBlock(joined.front().first);
    while (b.isValid() && r < joined.size()) {
        const int blockStart = b.position();
        // A block's length includes its mark: a block at 10 holding "abc" has length 4 and its
        // mark at 13.
        const int markPos = blockStart + b.length() - 1;
        const int firstInBlock = std::max(blockStart, joined[r].first);
        if (joined.size() == 1 && joined[r].second <= markPos &&
            firstInBlock - blockStart > markPos - joined[r].second) {
            // A single range nearer the block's end, as when text is added at the end: walk
            // the fragments back from there.
            for (auto it = b.end(); it != b.begin();) {
                --it;
                const QTextFragment frag = it.fragment();
                const int start = std::max(frag.position(), joined[r].first);
                const int end = std::min(frag.position() + frag.length(), joined[r].second);
                // This fragment ends at or before the range's start, and those still to come lie
                // even earlier.
                if (end <= joined[r].first) {
                    break;
                }
                if (start < end) {
                    pieces.push_back(CPiece{start, end, frag.charFormat()});
                }
            }
        } else {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                addPieces(it.fragment());
            }
        }
        // A range that ends exactly at the mark is kept, because the test for empty paragraphs
        // below needs it.
        while (r < joined.size() && joined[r].second < markPos) {
            ++r;
        }
        // A mark is formatted when a range covers it. An empty paragraph also counts when a range
        // merely ends at it: in "ab" followed by an empty paragraph at 3, the range 0 to 3 takes
        // in both marks.
        if (r < joined.size() && joined[r].first <= markPos &&
            (markPos < joined[r].second || (b.length() == 1 && markPos <= joined[r].second))) {
            marks.push_back(blockStart);
        }
        if (r >= joined.size()) {
            break;
        }
        // Blocks that no range touches are stepped over.
        b = joined[r].first > markPos + 1 ? m_doc->findBlock(joined[r].first) : b.next();
    }
    BeginEditBlock();
    for (CPiece& piece : pieces) {
        qvplatform::MergeCharFormat(format, piece.format);
        QTextCursor c(m_doc.get());
        c.setPosition(piece.start);
        c.setPosition(piece.end, QTextCursor::KeepAnchor);
        // Replaces the piece's format outright. Merging on the cursor could not remove a property
        // that the new format no longer has. Formatting moves no text, so the collected positions
        // stay valid throughout.
        c.setCharFormat(piece.format);
    }
    for (const int pos : marks) {
        QTextCursor c(m_doc.get());
        c.setPosition(pos);
        QTextCharFormat f = c.blockCharFormat();
        qvplatform::MergeCharFormat(format, f);
        c.setBlockCharFormat(f);
    }
    EndEditBlock();
    return true;
}

void CAuxRichEdit::BeginEditBlock()
{
    if (!m_doc) {
        return;
    }
    // Only the outermost call opens a block on the document. Calls nest, so SetCharFormatRanges()
    // can run inside a caller's own block without ending it early.
    if (m_editDepth++ == 0) {
        m_editCursor = QTextCursor(m_doc.get());
        m_editCursor.beginEditBlock();
    }
}

void CAuxRichEdit::EndEditBlock()
{
    // An end without a counted begin is ignored, which also covers a begin made before there was a
    // document.
    if (m_editDepth == 0) {
        return;
    }
    if (--m_editDepth == 0) {
        m_editCursor.endEditBlock();
        m_editCursor = QTextCursor();
    }
}

// Reports the text paragraph by paragraph, each mark after its characters. It moves the selection
// whenever it reaches a mark, so a caller that needs its selection has to save it. The callback
// must not edit the document, as the fragment being walked would become invalid.
void CAuxRichEdit::ForEachFormatStretch(
    int start, int end,
    const std::function<void(int, int, const CharFormat&, const ParaFormat&)>& visit)
{
    if (!m_doc) {
        return;
    }
    // The final paragraph mark lies at the length itself and so is never visited. A negative end
    // does not mean the end of the text here, as it does in SetSel(); it visits nothing.
    end = std::min(end, GetTextLength());
    if (start >= end) {
        return;
    }
    for (QTextBlock b = m_doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        const ParaFormat para = qvplatform::ToParaFormat(b.blockFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int a = std::max(frag.position(), start);
            const int z = std::min(frag.position() + frag.length(), end);
            if (a < z) {
                visit(a, z, qvplatform::ToCharFormat(frag.charFormat()), para);
            }
        }
        const int markPos = b.position() + b.length() - 1;
        if (markPos >= start && markPos < end) {
            // A mark's format is what a selection of it answers.
            SetSel(markPos, markPos + 1);
            visit(markPos, markPos + 1, GetCharFormat(SCF_SELECTION), para);
        }
    }
}

// For a selection, starts from the first fragment touched and narrows the result with each further
// one. Paragraph marks add nothing to it when characters are selected as well.
CharFormat CAuxRichEdit::GetCharFormat(uint32_t scope) const
{
    if (!m_doc) {
        return {};
    }
    if (scope == SCF_DEFAULT) {
        return qvplatform::ToCharFormat(m_defaultFormat);
    }
    if (m_selStart == m_selEnd) {
        return qvplatform::ToCharFormat(InsertionFormat());
    }
    if (m_selEnd == m_selStart + 1) {
        // One character that is not a paragraph mark: its fragment's format, found without
        // walking the paragraph.
        const QTextBlock b = m_doc->findBlock(m_selStart);
        if (m_selStart < b.position() + b.length() - 1) {
            QTextCursor c(m_doc.get());
            // The cursor reports the character before it, so it goes to the selection's end, which
            // is still inside the same paragraph.
            c.setPosition(m_selEnd);
            return qvplatform::ToCharFormat(c.charFormat());
        }
    }
    std::optional<CharFormat> common;
    for (QTextBlock b = m_doc->findBlock(m_selStart); b.isValid() && b.position() < m_selEnd;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() >= m_selEnd) {
                break;
            }
            if (frag.position() + frag.length() <= m_selStart) {
                continue;
            }
            const CharFormat f = qvplatform::ToCharFormat(frag.charFormat());
            if (!common) {
                common = f;
            } else {
                qvplatform::IntersectCharFormat(*common, f);
            }
        }
    }
    // No fragment was touched, as when only a paragraph mark is selected.
    return common ? *common : qvplatform::ToCharFormat(InsertionFormat());
}

bool CAuxRichEdit::SetParaFormat(const ParaFormat& format)
{
    if (!m_doc) {
        return false;
    }
    QTextCursor c = Selection();
    // Starts out empty and receives just the requested fields, so merging it leaves the
    // paragraphs' other settings alone. With a caret, the paragraph around it is changed.
    QTextBlockFormat f;
    qvplatform::MergeParaFormat(format, f);
    c.mergeBlockFormat(f);
    return true;
}

// The values are those of the first selected paragraph. Only alignment is compared with the rest:
// where it differs its mask bit is cleared, while other fields are reported even if later
// paragraphs disagree.
ParaFormat CAuxRichEdit::GetParaFormat() const
{
    if (!m_doc) {
        return {};
    }
    QTextBlock b = m_doc->findBlock(m_selStart);
    ParaFormat common = qvplatform::ToParaFormat(b.blockFormat());
    for (b = b.next(); b.isValid() && b.position() < m_selEnd; b = b.next()) {
        if (qvplatform::ToParaFormat(b.blockFormat()).alignment != common.alignment) {
            common.mask &= ~ParaFormat::PFM_ALIGNMENT;
        }
    }
    return common;
}

uint32_t CAuxRichEdit::SetEventMask(uint32_t mask)
{
    const uint32_t old = m_eventMask;
    m_eventMask = mask;
    return old;
}

void CAuxRichEdit::MoveWindow(int x, int y, int width, int height)
{
    (void)x;
    (void)y;
    // Only stores the size. Layout() compares the resulting width with the one last used and so
    // notices the change by itself.
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

void CAuxRichEdit::SetMargins(int left, int right)
{
    m_leftMargin = std::max(0, left);
    m_rightMargin = std::max(0, right);
}

void CAuxRichEdit::Layout()
{
    // Changing the width or the wrap mode lays the whole text out again, so only on a change.
    const bool wrap = WrapsWords();
    // Without wrapping the width is -1, which Qt takes as no limit. With wrapping, a width of 200
    // and margins of 5 and 5 leave 190 for the text.
    const int width = wrap ? std::max(0, m_width - m_leftMargin - m_rightMargin) : -1;
    if (!m_layoutValid || wrap != m_layoutWrap || width != m_layoutWidth) {
        QTextOption option = m_doc->defaultTextOption();
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        m_doc->setDefaultTextOption(option);
        m_doc->setTextWidth(width);
        m_layoutValid = true;
        m_layoutWrap = wrap;
        m_layoutWidth = width;
    }
    // Lays the whole text out.
    m_doc->documentLayout()->blockBoundingRect(m_doc->lastBlock());
}

void CAuxRichEdit::RequestResize()
{
    if (!m_doc) {
        return;
    }
    Layout();
    // The layout is done either way, but without this event bit requestedRect keeps its previous
    // value.
    if ((m_eventMask & ENM_REQUESTRESIZE) == 0) {
        return;
    }
    const int height = static_cast<int>(std::ceil(m_doc->size().height()));
    // A wrapping control asks for its own width and lets only the height grow. Otherwise the
    // longest line decides: an ideal width of 120.3 with margins of 4 and 4 gives 121 + 8 = 129.
    const int width = WrapsWords() ? m_width
                                   : static_cast<int>(std::ceil(m_doc->idealWidth())) +
                                         m_leftMargin + m_rightMargin;
    requestedRect = RECT{0, 0, width, height};
}

int CAuxRichEdit::GetLineCount()
{
    if (!m_doc) {
        return 0;
    }
    Layout();
    int lines = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        // A block without laid-out lines still counts as one. LineFromChar() and GetLineStarts()
        // count the same way, so their line numbers agree.
        lines += std::max(1, b.layout()->lineCount());
    }
    return lines;
}

// Gives a zero-based line number, with the position clamped into the text. If the first paragraph
// has 3 lines, a position in the second line of the next one gives 3 + 1 = 4.
int CAuxRichEdit::LineFromChar(int pos)
{
    if (!m_doc) {
        return 0;
    }
    Layout();
    pos = std::clamp(pos, 0, GetTextLength());
    int line = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        if (b.contains(pos) || !b.next().isValid()) {
            const QTextLine l = b.layout()->lineForTextPosition(pos - b.position());
            return line + (l.isValid() ? l.lineNumber() : 0);
        }
        line += std::max(1, b.layout()->lineCount());
    }
    return line;
}

std::vector<int> CAuxRichEdit::GetLineStarts()
{
    std::vector<int> starts;
    if (!m_doc) {
        return starts;
    }
    Layout();
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        const int lines = layout->lineCount();
        if (lines == 0) {
            starts.push_back(b.position());
            continue;
        }
        for (int i = 0; i < lines; ++i) {
            // textStart() counts from the block's start, so the block's position is added to get a
            // position in the text.
            starts.push_back(b.position() + layout->lineAt(i).textStart());
        }
    }
    return starts;
}

}  // namespace ywx
