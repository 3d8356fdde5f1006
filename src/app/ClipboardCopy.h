#pragma once

#include <QByteArray>
#include <QString>

#include "core/XPtr.h"

class QMimeData;

namespace ywx {

class CProject;
class CQVBox;
class CQVSelection;
class CQVView;
class CQuorvinDocBase;
class CQuorvinReaderView;
class XChDrawing;

// The MIME types the copy commands place beside the family's private formats.
inline constexpr char kMimeRichText[] = "text/rtf";
inline constexpr char kMimePng[] = "image/png";
inline constexpr char kMimeSvg[] = "image/svg+xml";
inline constexpr char kMimeEmf[] = "image/emf";
inline constexpr char kMimeWmf[] = "image/wmf";

// Copies the selected model objects (the view's selection when none is given) into a new
// project: each element's object in selection order, comment elements left out, then the first
// comment of every selected box. False without a scene, a selection or a project behind the
// scene, or when the copier fails.
bool CopySelectionData(CQVView* view, XPtr<CProject>& out, CQVSelection* selection = nullptr);

// Places the text formats on the clipboard in place of what it held. False for a null text,
// without a clipboard, or when nothing could be placed.
bool CopyTextToClipboard(const QString& text, bool rich);
// Adds the text formats to the data: with rich, the text as 7-bit RTF under "text/rtf" and its
// plain form; otherwise the text itself as plain text. False without data or text.
bool CacheTextFormats(QMimeData* source, const QString& text, bool rich);
// Adds the drawing's picture: its own metafile bytes under "image/emf" or "image/wmf" when they
// pass the header checks, any other picture it can decode as "image/png". False when nothing
// was added.
bool CachePictureFormats(QMimeData* source, XChDrawing* drawing);

// The metafile bytes that may be handed on: the data cut to the size its header gives, or empty
// when the header is not that of a metafile or claims more bytes than there are.
QByteArray CheckedEnhancedMetafile(const QByteArray& data);
// A Windows metafile, after the placeable header when it starts with one (kept in the result);
// the header type must be 1 or 2.
QByteArray CheckedWindowsMetafile(const QByteArray& data);

// RTF becomes its plain text (paragraphs as CR LF); only a text that starts with "{\rtf1\" is
// read as RTF, any other comes back unchanged.
QString RichTextToPlain(const QString& text);
// The rich text written again as an RTF document of 7-bit characters, every character beyond
// them as \uN, so that no code page loses any; a plain text becomes the same text in RTF.
QString RichTextForClipboard(const QString& text);

// The field texts of the box in box order, sub-boxes included, each non-empty one on a line of
// its own (CR LF between them). False when there is none.
bool GetBoxContentsText(CQVBox* box, QString& out);

// When the document's current chart holds exactly one drawing, adds it: a picture drawing in
// the picture formats, any other by its text, as rich text. False when nothing was added.
bool FillDataSourceFromSingleDrawing(CQuorvinDocBase& document, QMimeData* source);

// The view's copy commands.
// Whether Copy has anything to copy: the selection exists and holds an element that is not a
// connecting line.
bool CanCopySelection(CQuorvinReaderView& view);
// Copy: a selected comment's text as rich text, else the selection as a chart of the reader with
// its pictures. False when nothing was placed.
bool CopySelectionToClipboard(CQuorvinReaderView& view);
// Whether the selection holds exactly one box (the records of a multi-record box count as it).
bool HasSingleSelectedBox(CQuorvinReaderView& view);
// Copy Contents (with the box's field texts) and Copy Format: the one selected box as a project
// under the format given (CQuorvinDocBase::kClipContent or kClipSetup).
bool CopyBoxToClipboard(CQuorvinReaderView& view, int format);

}  // namespace ywx
