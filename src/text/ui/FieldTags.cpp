/*
 * Turns field codes in an edit control into tags, protected grey runs that show the expanded
 * value, and turns them back into codes. A tag exists only as character format properties
 * (protected flag, id and word), so finding, widening and replacing tags all work by reading
 * formats. Typed text and replacements first go through CheckProtectedChange, which may widen the
 * selection to whole tags, so the selection must be read again afterwards. The two conversions
 * switch that check off, freeze the display and rewrite from back to front. InsertTag and
 * ReplaceTagFormat insert plain text and then mark it as a tag in the same undo step.
 */
#include "text/ui/FieldTags.h"

#include <QBrush>
#include <QColor>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "platform/text/QtTextFormats.h"
#include "platform/text/RtfReader.h"
#include "text/FieldCodes.h"
#include "text/HFTargets.h"

namespace ywx {

namespace {

uint16_t g_fieldTagCounter = 0;  // user-interface thread only

// Plain text as the document takes it: CR LF and lone CR end paragraphs, frame marks go.
QString DocumentText(QString text)
{
    // The pair goes first: with lone CR replaced before it, each CR LF would end two paragraphs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qvplatform::SanitizeDocumentText(text);
    return text;
}

// A value as a tag shows it: line breaks stay inside the paragraph, so that the tag stays one
// run of characters.
QString TagValueText(QString value)
{
    value.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    value.replace(QLatin1Char('\r'), QChar::LineSeparator);
    value.replace(QLatin1Char('\n'), QChar::LineSeparator);
    qvplatform::SanitizeDocumentText(value);
    return value;
}

}  // namespace

// The + 1 keeps type 0 with counter 0 from giving id 0, which stands for no tag. The counter gives
// neighbouring tags of one type different ids; with equal ids FindTags would join them. It wraps
// at kFieldTagCounterLimit, so an id can come back later.
int16_t NextFieldTagId(int32_t type)
{
    const uint16_t counter = g_fieldTagCounter;
    g_fieldTagCounter = static_cast<uint16_t>((counter + 1) % kFieldTagCounterLimit);
    return static_cast<int16_t>((type + 1) * kFieldTagIdStep + counter);
}

bool IsProtectedFormat(const QTextCharFormat& format)
{
    return format.boolProperty(qvplatform::kPropProtected);
}

int16_t FieldTagIdOf(const QTextCharFormat& format)
{
    // Qt reads an unset property as 0, so untagged text needs no separate test.
    return static_cast<int16_t>(format.intProperty(kPropFieldTagId));
}

uint16_t FieldTagWordOf(const QTextCharFormat& format)
{
    return static_cast<uint16_t>(format.intProperty(kPropFieldTagWord));
}

bool IsFieldTagFormat(const QTextCharFormat& format)
{
    return IsProtectedFormat(format) && FieldTagIdOf(format) != 0;
}

// Changes the format object alone; the caller has to apply it to text. With on false, id and word
// are ignored and whatever background the format had goes too, not just the tag grey.
void SetFieldTagProperties(QTextCharFormat& format, bool on, int16_t id, uint16_t word)
{
    if (on) {
        format.setProperty(qvplatform::kPropProtected, true);
        format.setProperty(kPropFieldTagId, int{id});
        format.setProperty(kPropFieldTagWord, int{word});
        format.setBackground(QColor(kFieldTagGrey, kFieldTagGrey, kFieldTagGrey));
        return;
    }
    format.clearProperty(qvplatform::kPropProtected);
    format.clearProperty(kPropFieldTagId);
    format.clearProperty(kPropFieldTagWord);
    format.clearBackground();
}

CFieldTagControl::CFieldTagControl(QWidget* parent) : CXRichTextDocumentBase(parent) {}

CFieldTagControl::~CFieldTagControl() = default;

uint32_t CFieldTagControl::SetEventMask(uint32_t mask)
{
    const uint32_t old = m_eventMask;
    m_eventMask = mask;
    return old;
}

int CFieldTagControl::GetTextLength() const
{
    // Qt counts the closing paragraph mark, so an empty document has count 1 and length 0.
    return document()->characterCount() - 1;
}

// Positions outside the text and paragraph marks give an empty format, which reads as unprotected.
// Loops such as those in WidenToTags rely on this to stop at the ends of the text.
QTextCharFormat CFieldTagControl::CharFormatAt(int pos) const
{
    if (pos < 0 || pos >= GetTextLength()) {
        return {};
    }
    const QChar c = document()->characterAt(pos);
    if (c == QChar::ParagraphSeparator) {
        return {};
    }
    // The cursor after the character reads its format (not at a block start, since the
    // character is no paragraph mark).
    QTextCursor cursor(document());
    cursor.setPosition(pos + 1);
    return cursor.charFormat();
}

// Clips the range to the text and hands visit stretches of one format in order, as start and end
// with the end excluded. Paragraph marks are left out and end a run. When visit returns false the
// walk stops. visit must not change the document, since the walk continues over its live blocks
// and fragments.
void CFieldTagControl::ForEachFormatRun(
    int start, int end, const std::function<bool(int, int, const QTextCharFormat&)>& visit) const
{
    constexpr int kShortRange = 256;
    start = std::max(start, 0);
    end = std::min(end, GetTextLength());
    if (start >= end) {
        return;
    }
    // Up to 256 characters are compared one by one, and longer ranges go by fragment. For "ab", a
    // paragraph mark and "cd" in one format, the calls are (0, 2) and (3, 5).
    if (end - start <= kShortRange) {
        int runStart = -1;
        QTextCharFormat runFormat;
        for (int p = start; p < end; ++p) {
            if (document()->characterAt(p) == QChar::ParagraphSeparator) {
                if (runStart >= 0 && !visit(runStart, p, runFormat)) {
                    return;
                }
                runStart = -1;
                continue;
            }
            QTextCharFormat format = CharFormatAt(p);
            if (runStart >= 0 && format == runFormat) {
                continue;
            }
            if (runStart >= 0 && !visit(runStart, p, runFormat)) {
                return;
            }
            runStart = p;
            runFormat = std::move(format);
        }
        // The last run has no following character to close it, so it is reported here.
        if (runStart >= 0) {
            visit(runStart, end, runFormat);
        }
        return;
    }
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() >= end) {
                break;
            }
            const int fs = std::max(frag.position(), start);
            // A fragment can reach beyond the range on both sides: for the range 100 to 500, one
            // at 80 to 140 is cut to 100 to 140.
            const int fe = std::min(frag.position() + frag.length(), end);
            if (fs < fe && !visit(fs, fe, frag.charFormat())) {
                return;
            }
        }
    }
}

void CFieldTagControl::SetSel(int start, int end)
{
    SelectRange(start, end);
}

void CFieldTagControl::GetSel(int& start, int& end) const
{
    const QTextCursor cursor = textCursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}

// A negative or too large end means the end of the text, and start is then pulled into 0 to end.
// With 10 characters, (4, -1) selects 4 to 10 and (7, 3) leaves a caret at 3.
void CFieldTagControl::SelectRange(int start, int end)
{
    const int length = GetTextLength();
    if (end < 0 || end > length) {
        end = length;
    }
    start = std::clamp(start, 0, end);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CFieldTagControl::ClearTagProperties(QTextCursor& cursor, int start, int end)
{
    // Formats are set per fragment: clearing a property cannot be merged.
    struct CPiece {
        int start;
        int end;
        QTextCharFormat format;
    };
    // Collected before the first change, since setCharFormat can split or join the fragments being
    // walked. Only formats change afterwards, so the stored positions stay right.
    std::vector<CPiece> pieces;
    ForEachFormatRun(start, end, [&pieces](int fs, int fe, const QTextCharFormat& format) {
        pieces.push_back(CPiece{fs, fe, format});
        return true;
    });
    for (CPiece& piece : pieces) {
        SetFieldTagProperties(piece.format, false, 0, 0);
        cursor.setPosition(piece.start);
        cursor.setPosition(piece.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
}

// At a caret this sets just the format for text typed next and leaves the document as it is. Over
// a selection it is an edit step of its own, or part of the step before while undo is suspended.
void CFieldTagControl::SetTagFormat(bool on, int32_t type, uint16_t word)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    if (start == end) {
        QTextCharFormat format = cursor.charFormat();
        SetFieldTagProperties(format, on, on ? NextFieldTagId(type) : 0, word);
        setCurrentCharFormat(format);
        return;
    }
    QTextCursor edit(document());
    BeginEditStep(edit);
    if (on) {
        // Merging touches only the properties set here, so fonts inside the range survive. One id
        // is drawn for the whole range, because an id for each run would make several tags of it.
        QTextCharFormat format;
        SetFieldTagProperties(format, true, NextFieldTagId(type), word);
        edit.setPosition(start);
        edit.setPosition(end, QTextCursor::KeepAnchor);
        edit.mergeCharFormat(format);
    } else {
        ClearTagProperties(edit, start, end);
    }
    edit.endEditBlock();
}

// Moves each end outward while the characters are protected and share one id. With a tag at 5 to
// 9, a caret at 7 becomes 5 to 9 and a selection 3 to 7 becomes 3 to 9. With plain text around the
// tag, a caret at 5 or 9 stays, since it stands at the edge.
void CFieldTagControl::WidenToTags(int& start, int& end) const
{
    int s = start;
    int e = end;
    std::optional<int16_t> id;
    for (int p = s; p >= 0; --p) {
        const QTextCharFormat format = CharFormatAt(p);
        if (!IsProtectedFormat(format)) {
            break;
        }
        if (!id) {
            // Protected text with id 0 is taken one character at a time, as the id cannot show
            // where such a run ends.
            id = FieldTagIdOf(format);
        } else if (*id == 0 || FieldTagIdOf(format) != *id) {
            break;
        }
        s = p;
    }
    // A caret that the first loop did not move has no tag around it, so there is nothing to widen
    // forward.
    if (start != end || s != start) {
        id.reset();
        const int length = GetTextLength();
        // p is an end position, so the character read is the one before it. For a selection 3 to 7
        // the first one tested is 6, the last selected.
        for (int p = e; p <= length; ++p) {
            const QTextCharFormat format = CharFormatAt(p - 1);
            if (!IsProtectedFormat(format)) {
                break;
            }
            if (!id) {
                id = FieldTagIdOf(format);
            } else if (*id == 0 || FieldTagIdOf(format) != *id) {
                break;
            }
            e = p;
        }
    }
    start = s;
    end = e;
}

// A caret at a tag's edge would not be widened, so the key first takes in the character it would
// delete. With a tag at 5 to 9, Delete at 5 gives 5 to 6 and Backspace at 9 gives 8 to 9; both
// then widen to 5 to 9.
void CFieldTagControl::WidenForDeleteKey(int& start, int& end, EProtectedChange change,
                                         int key) const
{
    if (start == end && change == EProtectedChange::KeyDown) {
        if (key == Qt::Key_Delete) {
            if (IsProtectedFormat(CharFormatAt(start))) {
                ++end;
            }
        } else if (key == Qt::Key_Backspace && start > 0) {
            if (IsProtectedFormat(CharFormatAt(start - 1))) {
                --start;
            }
        }
    }
    WidenToTags(start, end);
}

// A key is accepted only if it is Backspace or Delete and m_lastKeyDown holds the same key. A cut
// depends on m_allowCut.
bool CFieldTagControl::AcceptsProtectedChange(EProtectedChange change, int key) const
{
    switch (change) {
        case EProtectedChange::KeyDown:
            return (key == Qt::Key_Backspace || key == Qt::Key_Delete) && key == m_lastKeyDown;
        case EProtectedChange::SetText:
        case EProtectedChange::Char:
        case EProtectedChange::StreamIn:
            return true;
        case EProtectedChange::Cut:
            return m_allowCut;
        case EProtectedChange::ReplaceSel:
            return false;
    }
    return false;
}

// Neither makes nor stops the change. It moves the selection so that the change that follows falls
// on whole tags. If the change is not accepted, the selection stays as it was.
void CFieldTagControl::OnProtected(EProtectedChange change, int key, int start, int end)
{
    if (!FieldTagsActive() || !AcceptsProtectedChange(change, key)) {
        return;
    }
    OnProtectedStarts();
    WidenForDeleteKey(start, end, change, key);
    SelectRange(start, end);
    // A widened range goes away with the change, and an undo brings the whole tag back; only
    // what is typed at a caret needs the plain format.
    if (start == end) {
        SetTagFormat(false, 0, 0);
    }
    // InsertTag reads this to learn where its text went when the selection was widened.
    m_lastWidenStart = start;
    OnProtectedEnds();
}

bool CFieldTagControl::RangeHasProtected(int start, int end) const
{
    bool found = false;
    ForEachFormatRun(start, end, [&found](int, int, const QTextCharFormat& format) {
        found = IsProtectedFormat(format);
        return !found;
    });
    return found;
}

// start and end only decide whether a tag is touched; what gets widened is the current selection.
// ReplaceContent can therefore test the whole text while the selection is elsewhere. Without
// ENM_PROTECTED in the mask nothing is tested.
void CFieldTagControl::CheckProtectedChange(EProtectedChange change, int key, int start, int end,
                                            bool inserts)
{
    if ((m_eventMask & ENM_PROTECTED) == 0) {
        return;
    }
    bool touches = RangeHasProtected(start, end);
    if (!touches && inserts && start == end) {
        // Text typed at the caret would take a tag's format.
        touches = IsProtectedFormat(textCursor().charFormat());
    }
    if (touches) {
        const QTextCursor cursor = textCursor();
        OnProtected(change, key, cursor.selectionStart(), cursor.selectionEnd());
    }
}

// True means that the text has been inserted here, so the caller has nothing left to insert.
bool CFieldTagControl::BeforeTypedText(const QString& text)
{
    {
        const QTextCursor cursor = textCursor();
        CheckProtectedChange(EProtectedChange::Char, 0, cursor.selectionStart(),
                             cursor.selectionEnd(), true);
    }
    // Read again, because the check may have widened the selection.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || !IsFieldTagFormat(cursor.charFormat())) {
        return false;
    }
    // Typed over a selection that starts after a tag's character, the text would join the tag.
    QTextCharFormat format = CharFormatAt(cursor.selectionStart());
    SetFieldTagProperties(format, false, 0, 0);
    BeginEditStep(cursor);
    cursor.insertText(text, format);
    cursor.endEditBlock();
    setTextCursor(cursor);
    return true;
}

void CFieldTagControl::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is checked, since a composition in progress is not yet part of the
    // document. The check has to come before the base class inserts the text.
    if (!event->commitString().isEmpty() && !isReadOnly()) {
        const QTextCursor cursor = textCursor();
        CheckProtectedChange(EProtectedChange::Char, 0, cursor.selectionStart(),
                             cursor.selectionEnd(), true);
    }
    CXRichTextDocumentBase::inputMethodEvent(event);
}

// Replaces the selection, after the check may have widened it, with plain text and leaves the
// caret behind the new text. An empty text deletes, and at a bare caret it then needs no look at
// the caret's format.
void CFieldTagControl::ReplaceSelection(const QString& text, bool keepUndo, EProtectedChange change)
{
    {
        const QTextCursor cursor = textCursor();
        CheckProtectedChange(change, 0, cursor.selectionStart(), cursor.selectionEnd(),
                             !text.isEmpty());
    }
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextCharFormat format = start < end ? CharFormatAt(start) : cursor.charFormat();
    // CharFormatAt gives an empty format for a paragraph mark, which would lose the font, so the
    // cursor's format is used.
    if (start < end && document()->characterAt(start) == QChar::ParagraphSeparator) {
        format = cursor.charFormat();
    }
    // Otherwise text put in place of a tag would take over its id and be protected as well.
    SetFieldTagProperties(format, false, 0, 0);
    const bool undoWas = document()->isUndoRedoEnabled();
    if (!keepUndo) {
        // Switching undo off in Qt also clears the history, so without keepUndo the earlier steps
        // are gone too.
        document()->setUndoRedoEnabled(false);
    }
    QTextCursor edit(document());
    edit.setPosition(start);
    edit.setPosition(end, QTextCursor::KeepAnchor);
    BeginEditStep(edit);
    edit.insertText(DocumentText(text), format);
    edit.endEditBlock();
    if (!keepUndo) {
        document()->setUndoRedoEnabled(undoWas);
    }
    setTextCursor(edit);
}

void CFieldTagControl::ReplaceContent(QStringView text, EProtectedChange change)
{
    // Tests the whole text. In an empty document the range is empty, and the caret's format
    // decides.
    CheckProtectedChange(change, 0, 0, GetTextLength(), true);
    // A new content starts a new undo history.
    const bool undoWas = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.beginEditBlock();
    // Read before the old text is removed, so that the new content starts from its character
    // format.
    QTextCharFormat base = cursor.charFormat();
    SetFieldTagProperties(base, false, 0, 0);
    cursor.removeSelectedText();
    if (qvplatform::LooksLikeRtf(text)) {
        qvplatform::ReadRtf(text, cursor, base, true);
    } else {
        cursor.insertText(DocumentText(text.toString()), base);
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(undoWas);
    cursor.setPosition(0);
    setTextCursor(cursor);
}

// Must be paired with EndConversion on every way out. The freeze is counted, but the mask is
// simply overwritten.
void CFieldTagControl::BeginConversion()
{
    SetEventMask(ENM_NONE);
    FreezeDisplay();
}

void CFieldTagControl::EndConversion()
{
    UnfreezeDisplay();
    // Sets the tag mask whatever mask was in force before BeginConversion.
    SetEventMask(kTagEventMask);
}

bool CFieldTagControl::CodesToTags(XChSubChart* context)
{
    if (!FieldTagsActive()) {
        return false;
    }
    CHFTargetList* list = GetHFTargetList();
    if (!list) {
        return false;
    }
    BeginConversion();
    // Each code text is searched once over the text.
    const QString text = document()->toRawText();
    std::vector<CTagRange> records;
    for (int32_t type = 0; type < kHFTargetCount; ++type) {
        const CHFTarget* target = list->GetTarget(type);
        if (!target) {
            continue;
        }
        const QString& code = target->GetCode();
        if (code.isEmpty()) {
            continue;
        }
        // toRawText has one character for each document position, paragraph marks included, so an
        // index found here can be used as a cursor position.
        qsizetype from = 0;
        while ((from = text.indexOf(code, from, Qt::CaseSensitive)) >= 0) {
            CTagRange record;
            record.start = static_cast<int32_t>(from);
            record.end = static_cast<int32_t>(from + code.size());
            // The counter part stays 0: this id only carries the type to the replacing loop, which
            // draws the real id.
            record.id = static_cast<int16_t>((type + 1) * kFieldTagIdStep);
            qsizetype consumed = code.size();
            uint16_t word = 0;
            if (target->TakesFormat() &&
                ParseFormatSuffix(QStringView(text).mid(record.end, kFormatSuffixLength), word)) {
                record.word = word;
                // The suffix is replaced together with its code and the search goes on behind it.
                // A code of 5 characters at 10 ends at 15, or at 15 + kFormatSuffixLength with a
                // suffix.
                record.end += kFormatSuffixLength;
                consumed += kFormatSuffixLength;
            }
            records.push_back(record);
            from += consumed;
        }
    }
    if (records.empty()) {
        // The display is already frozen and the mask cleared, so this early return has to undo
        // both.
        EndConversion();
        return false;
    }
    // Highest start first: a value longer or shorter than its code at 20 leaves the code at 4
    // where it was found.
    std::sort(records.begin(), records.end(),
              [](const CTagRange& a, const CTagRange& b) { return a.start > b.start; });
    // Undo is not kept: the conversion is how the text enters the control.
    const bool undoWas = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const CTagRange& record : records) {
        // Taken from the code's first character, so that the tag keeps the font the code was
        // written in.
        QTextCharFormat format = CharFormatAt(record.start);
        SetFieldTagProperties(format, false, 0, 0);
        const int32_t type = FieldTagType(record.id);
        QString value;
        list->Expand(type, value, record.word, context);
        value = TagValueText(value);
        SetFieldTagProperties(format, true, NextFieldTagId(type), record.word);
        cursor.setPosition(record.start);
        cursor.setPosition(record.end, QTextCursor::KeepAnchor);
        cursor.insertText(value, format);
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(undoWas);
    EndConversion();
    return true;
}

// Joins touching fragments with the same id, as one tag can hold several fonts: fragments 5 to 7
// and 7 to 9 with one id give a single range 5 to 9. Protected text with id 0 is skipped, and a
// tag never runs over a paragraph end.
std::vector<CTagRange> CFieldTagControl::FindTags() const
{
    std::vector<CTagRange> tags;
    std::optional<CTagRange> open;
    const auto close = [&] {
        if (open) {
            tags.push_back(*open);
            open.reset();
        }
    };
    // By fragment: a fragment is one format, so one tag id.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat format = frag.charFormat();
            const int16_t id = IsProtectedFormat(format) ? FieldTagIdOf(format) : 0;
            const int fs = frag.position();
            const int fe = fs + frag.length();
            if (open && (id != open->id || fs != open->end)) {
                close();
            }
            if (id == 0) {
                continue;
            }
            if (open) {
                open->end = fe;
            } else {
                // The word comes from the first fragment, and later fragments of the tag only move
                // its end.
                open = CTagRange{fs, fe, id, FieldTagWordOf(format)};
            }
        }
        // A paragraph mark is no tag character.
        close();
    }
    close();
    return tags;
}

// The reverse of CodesToTags: each tag's text is dropped for the code of its type, so the value
// shown does not matter.
void CFieldTagControl::TagsToCodes()
{
    if (!FieldTagsActive()) {
        return;
    }
    CHFTargetList* list = GetHFTargetList();
    BeginConversion();
    const std::vector<CTagRange> tags = FindTags();
    if (!tags.empty()) {
        const bool undoWas = document()->isUndoRedoEnabled();
        document()->setUndoRedoEnabled(false);
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        // From the last tag to the first, so that the positions still to come stay right.
        for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
            QTextCharFormat format = CharFormatAt(it->start);
            SetFieldTagProperties(format, false, 0, 0);
            QString code;
            if (list) {
                list->GetCode(FieldTagType(it->id), code);
            }
            // Word 0 writes no suffix. Another word is written behind the code, where CodesToTags
            // looks for it.
            if (it->word != 0) {
                code += MakeFormatSuffix(it->word);
            }
            cursor.setPosition(it->start);
            cursor.setPosition(it->end, QTextCursor::KeepAnchor);
            cursor.insertText(code, format);
        }
        cursor.endEditBlock();
        document()->setUndoRedoEnabled(undoWas);
    }
    EndConversion();
}

// Puts the value in as plain text, then marks it. For a 4-character value at 5 with a space, the
// tag is 5 to 9 and the caret ends at 10; without the space it ends at 9. An unknown type or an
// empty value inserts nothing.
void CFieldTagControl::InsertTag(int32_t type, XChSubChart* context)
{
    if (!FieldTagsActive()) {
        return;
    }
    CHFTargetList* list = GetHFTargetList();
    const CHFTarget* target = list ? list->GetTarget(type) : nullptr;
    if (!target) {
        return;
    }
    const uint16_t word = target->GetDefaultFormat();
    QString value;
    list->Expand(type, value, word, context);
    value = TagValueText(value);
    if (value.isEmpty()) {
        return;
    }
    FreezeDisplay();
    const int start = textCursor().selectionStart();
    // Cleared first, so that a start left by an earlier change is not taken for this one.
    m_lastWidenStart = -1;
    const bool space = InsertsSpaceAfterTag();
    ReplaceSelection(space ? value + QLatin1Char(' ') : value, true, EProtectedChange::ReplaceSel);
    // Suspended only after the insertion, which thereby keeps its own undo step for the formatting
    // to join. Suspended sooner, the insertion itself would join the change before it.
    SuspendUndo();
    const int from = m_lastWidenStart != -1 ? m_lastWidenStart : start;
    // TagValueText has already made one character of each CR LF, so this length matches what
    // stands in the document.
    const int valueLength = static_cast<int>(value.size());
    SelectRange(from, from + valueLength);
    SetTagFormat(true, type, word);
    const int caret = from + valueLength + (space ? 1 : 0);
    SelectRange(caret, caret);
    // Without this, text typed next would carry on the tag's format when no space follows it.
    SetTagFormat(false, 0, 0);
    ResumeUndo();
    UnfreezeDisplay();
}

// Gives the id and word of the first run, or of the caret's format. uniform turns false when a
// later run has another id: a tag followed by plain text returns the tag's id with uniform false.
// Id 0 means that the selection starts with no tag.
int16_t CFieldTagControl::SelectionTag(uint16_t& word, bool& uniform) const
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    uniform = true;
    if (start == end) {
        const QTextCharFormat format = cursor.charFormat();
        word = FieldTagWordOf(format);
        return IsProtectedFormat(format) ? FieldTagIdOf(format) : 0;
    }
    std::optional<int16_t> id;
    ForEachFormatRun(start, end, [&](int, int, const QTextCharFormat& format) {
        const int16_t runId = IsProtectedFormat(format) ? FieldTagIdOf(format) : 0;
        if (!id) {
            id = runId;
            word = FieldTagWordOf(format);
        } else if (*id != runId) {
            uniform = false;
        }
        return true;
    });
    // A selected paragraph mark carries no tag.
    if (id && *id != 0 && document()->findBlock(start) != document()->findBlock(end)) {
        uniform = false;
    }
    return id.value_or(0);
}

// A selection that mixes a tag with other text, or two tags, does not count, even if each type
// takes a format.
bool CFieldTagControl::IsOnFormattableTag()
{
    if (!FieldTagsActive()) {
        return false;
    }
    PrepareTagRead();
    uint16_t word = 0;
    bool uniform = false;
    const int16_t id = SelectionTag(word, uniform);
    if (id == 0 || !uniform) {
        return false;
    }
    CHFTargetList* list = GetHFTargetList();
    const CHFTarget* target = list ? list->GetTarget(FieldTagType(id)) : nullptr;
    return target && target->TakesFormat();
}

// The tag's present word goes into ChooseFormat as the starting choice, and the text is rewritten
// only when that returns true.
void CFieldTagControl::EditTagFormat(XChSubChart* context, XDateFormatChooser* chooser)
{
    if (!FieldTagsActive()) {
        return;
    }
    if (ChecksFormattableBeforeEdit() && !IsOnFormattableTag()) {
        return;
    }
    uint16_t word = 0;
    bool uniform = false;
    const int16_t id = SelectionTag(word, uniform);
    CHFTargetList* list = GetHFTargetList();
    const CHFTarget* target = list && id != 0 ? list->GetTarget(FieldTagType(id)) : nullptr;
    if (target && target->ChooseFormat(word, chooser)) {
        ReplaceTagFormat(word, context);
    }
}

// Widens to the whole tag, expands its value again with the new word and puts it in place of the
// old text. For a tag at 5 to 9 and a new value of 6 characters, the tag becomes 5 to 11 and the
// caret goes to 5. An empty value leaves the old tag standing.
void CFieldTagControl::ReplaceTagFormat(uint16_t word, XChSubChart* context)
{
    if (!FieldTagsActive()) {
        return;
    }
    FreezeDisplay();
    int start = 0;
    int end = 0;
    GetSel(start, end);
    WidenToTags(start, end);
    SelectRange(start, end);
    uint16_t oldWord = 0;
    bool uniform = false;
    // Has to be read before the replacement, since ReplaceSelection inserts text without tag
    // properties and the id would be lost.
    const int16_t id = SelectionTag(oldWord, uniform);
    CHFTargetList* list = GetHFTargetList();
    const int32_t type = FieldTagType(id);
    if (id != 0 && list && list->GetTarget(type)) {
        QString value;
        list->Expand(type, value, word, context);
        value = TagValueText(value);
        if (!value.isEmpty()) {
            ReplaceSelection(value, true, EProtectedChange::ReplaceSel);
            // The new text is already its own undo step here, so marking it joins that step and
            // one undo restores the old tag.
            SuspendUndo();
            const int valueLength = static_cast<int>(value.size());
            SelectRange(start, start + valueLength);
            SetTagFormat(true, type, word);
            SelectRange(start, start);
            SetTagFormat(false, 0, 0);
            ResumeUndo();
        }
    }
    UnfreezeDisplay();
}

// Paragraph marks are not visited, so two tags with just a paragraph end between them count as
// protected. At a caret the format for typed text decides.
bool CFieldTagControl::IsSelectionProtected() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return IsProtectedFormat(cursor.charFormat());
    }
    // Protected only when every selected character is.
    bool all = true;
    ForEachFormatRun(cursor.selectionStart(), cursor.selectionEnd(),
                     [&all](int, int, const QTextCharFormat& format) {
                         all = IsProtectedFormat(format);
                         return all;
                     });
    return all;
}

}  // namespace ywx
