/*
 * Turns what is selected in a chart view, or a piece of text, into clipboard data. Chart elements
 * travel as a project: CopySelectionData has the selected objects copied into a new one, which is
 * then handed to a server item through a short-lived document or, for a single box, written out as
 * bytes. Text goes through CacheTextFormats, which offers RTF and plain text side by side, and
 * pictures through CachePictureFormats, which checks a metafile's headers before passing it on.
 * The functions that fill a QMimeData do not touch the clipboard, so their callers decide when its
 * content is replaced.
 */
#include "app/ClipboardCopy.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>
#include <algorithm>
#include <vector>

#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderSrvrItem.h"
#include "app/CQuorvinReaderView.h"
#include "app/CSelection.h"
#include "app/ReaderViewHelpers.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/CQVField.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "core/XIterator.h"
#include "definitions/ProjectSetUp.h"
#include "entities/XChDrawing.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/ElementKind.h"
#include "styles/IPUPicture.h"
#include "text/RichTextConversions.h"
#include "ui/controls/ClipboardText.h"
#include "ui/controls/FocusCtrl.h"
#include "util/IQvImage.h"
#include "util/pictures/PictureFormats.h"

namespace ywx {

namespace {

// Result codes of the project copier that mean success.
constexpr int32_t kFirstCopySuccess = 0;
// Both ends count as success: 0 and 9 pass, -1 and 10 fail.
constexpr int32_t kLastCopySuccess = 9;
// Element kinds that are connecting lines.
constexpr int kLineKinds = ekConnector | ekAuxLine;
// The project mode a drawing's value is read in: the project's ordinary one.
constexpr int kValueMode = 0;

// The placeable header in front of a Windows metafile: its key and its size.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr qsizetype kPlaceableHeaderSize = 22;
// The Windows metafile header: its size, the two types a metafile has (in memory, on disk), and
// the offsets of the type and of the size in 16-bit words.
constexpr qsizetype kWmfHeaderSize = 18;
constexpr uint16_t kWmfTypeMemory = 1;
constexpr uint16_t kWmfTypeDisk = 2;
// Counted from the start of this header, not of the data: with a placeable header in front, the
// field stands at byte 22 + 6 = 28.
constexpr qsizetype kWmfSizeOffset = 6;
// The enhanced metafile header record: its type, least size, and where its signature and the
// file's size stand.
constexpr uint32_t kEmfHeaderRecord = 1;
constexpr qsizetype kEmfMinHeaderSize = 88;
constexpr qsizetype kEmfSignatureOffset = 40;
constexpr qsizetype kEmfSizeOffset = 48;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"

// A field walk that stops however the box answers: no box has more labels than this.
constexpr int kMaxBoxFields = 100000;

const char kRtfStart[] = "{\\rtf1\\";

// There is no bounds check, so the caller must make sure that four bytes exist from the offset on.
// The bytes D7 CD C6 9A give 0x9AC6CDD7 on a machine of either byte order.
uint32_t ReadLe32(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<uint32_t>(data.constData() + offset);
}

uint16_t ReadLe16(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<uint16_t>(data.constData() + offset);
}

bool CopySucceeded(int32_t result)
{
    return result >= kFirstCopySuccess && result <= kLastCopySuccess;
}

// The picture object a drawing shows; null for anything but a picture.
IQvImage* DrawingImage(XChDrawing* drawing)
{
    XPtr<XObj> object;
    if (drawing == nullptr || !drawing->GetPicture(object) || !object) {
        return nullptr;
    }
    auto* picture = dynamic_cast<ywxpu::IPUPicture*>(object.Get());
    // The picture manager keeps the image while the project lives.
    return picture != nullptr ? picture->GetImage() : nullptr;
}

bool EncodePng(const QImage& image, QByteArray& out)
{
    if (image.isNull()) {
        return false;
    }
    QBuffer buffer(&out);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && !out.isEmpty();
}

// The project in the document's own file format.
bool SerializeProject(CProject* project, QByteArray& out)
{
    CQuorvinReaderDoc document(nullptr);
    document.SetNoClosingBroadcast(true);
    document.SetProject(XPtr<CProject>(project));
    QBuffer buffer(&out);
    return buffer.open(QIODevice::WriteOnly) && document.Serialize(buffer) && !out.isEmpty();
}

// The one box the selection holds, a record standing for its multi-record box; null for none
// or several.
CQVBox* SingleSelectedBox(CQVSelection* selection)
{
    if (selection == nullptr) {
        return nullptr;
    }
    CQVBox* single = nullptr;
    for (CQVElement* element : selection->GetElementList()) {
        auto* box = element != nullptr && element->GetKind() == ekBox
                        ? dynamic_cast<CQVBox*>(element)
                        : nullptr;
        // Records are replaced by their owner before the comparison, so two selected records of
        // one multi-record box count as one box. Elements that are no box are passed over: a box
        // selected together with two connectors is still a single box.
        if (box != nullptr && box->IsInnerBox()) {
            box = static_cast<CQVMRBInnerBox*>(box)->GetOwnerBox();
        }
        if (box == nullptr || box == single) {
            continue;
        }
        if (single != nullptr) {
            return nullptr;
        }
        single = box;
    }
    return single;
}

}  // namespace

bool CopySelectionData(CQVView* view, XPtr<CProject>& out, CQVSelection* selection)
{
    CQVChart* scene = view != nullptr ? view->GetChart() : nullptr;
    if (selection == nullptr && view != nullptr) {
        selection = view->GetSelection();
    }
    if (scene == nullptr || selection == nullptr || scene->GetChartData() == nullptr) {
        return false;
    }
    std::vector<XPtr<XObj>> objects;
    std::vector<XPtr<XObj>> comments;
    for (CQVElement* element : selection->GetElementList()) {
        // A comment goes with its box.
        if (element == nullptr || element->GetKind() == ekComment) {
            continue;
        }
        // A box brings its first comment along even when that comment is not selected. Selected
        // comments were skipped above, so the same one is not added a second time.
        if (element->GetKind() == ekBox) {
            auto* box = dynamic_cast<CQVGroupBox*>(element);
            CQVElement* comment = box != nullptr ? box->FindFirstCommentElement() : nullptr;
            if (XObj* data = comment != nullptr ? comment->GetData() : nullptr) {
                comments.emplace_back(data);
            }
        }
        if (XObj* data = element->GetData()) {
            objects.emplace_back(data);
        }
    }
    objects.insert(objects.end(), comments.begin(), comments.end());
    XPtr<CSelection> copied(new CSelection(view, selection, false));
    copied->SetObjects(std::move(objects));
    XPtr<CProject> made;
    const int32_t result = CopySelection(&made, static_cast<XSelection*>(copied.Get()));
    // The caller's pointer is written only after a successful copy and keeps its value on failure.
    if (!CopySucceeded(result) || !made) {
        return false;
    }
    out = std::move(made);
    return true;
}

QString RichTextToPlain(const QString& text)
{
    // Text without the RTF opening counts as plain already and comes back unchanged, so
    // CacheTextFormats can pass either kind.
    if (!text.startsWith(QLatin1String(kRtfStart))) {
        return text;
    }
    QString plain = text;
    RtfToPlainText(plain);
    return plain;
}

QString RichTextForClipboard(const QString& text)
{
    // Both kinds of text go through a QTextDocument, so plain text leaves as RTF too, and incoming
    // RTF is rewritten in the form WriteRtf produces.
    QTextDocument document;
    if (qvplatform::LooksLikeRtf(text)) {
        QTextCursor cursor(&document);
        qvplatform::ReadRtf(text, cursor, QTextCharFormat(), true);
    } else {
        document.setPlainText(text);
    }
    return qvplatform::WriteRtf(document);
}

bool CacheTextFormats(QMimeData* source, const QString& text, bool rich)
{
    // A null string means there is no text and is refused. An empty one goes on, but when it is
    // not rich it places nothing and gives false.
    if (source == nullptr || text.isNull()) {
        return false;
    }
    bool placed = false;
    QString plain = text;
    // Rich text is offered in two formats, and the receiving program can take the one it
    // understands. The plain form is derived from the original text, not from the RTF just
    // written, and is left out when nothing remains of it.
    if (rich) {
        const QString rtf = RichTextForClipboard(text);
        if (!rtf.isEmpty()) {
            // Every character of the written RTF is 7-bit.
            source->setData(QString::fromLatin1(kMimeRichText), rtf.toLatin1());
            placed = true;
        }
        plain = RichTextToPlain(text);
    }
    if (!plain.isEmpty()) {
        source->setText(plain);
        placed = true;
    }
    return placed;
}

bool CopyTextToClipboard(const QString& text, bool rich)
{
    QClipboard* clipboard = nmQVUI::AppClipboard();
    if (text.isNull() || clipboard == nullptr) {
        return false;
    }
    // Cleared before the formats are made, so a text that yields none leaves the clipboard empty,
    // while a null text leaves it untouched.
    clipboard->clear();
    auto data = std::make_unique<QMimeData>();
    if (!CacheTextFormats(data.get(), text, rich)) {
        return false;
    }
    clipboard->setMimeData(data.release());
    return true;
}

QByteArray CheckedEnhancedMetafile(const QByteArray& data)
{
    // The length test stands first because the reads after it, up to the size field in bytes 48 to
    // 51, need those bytes to exist.
    if (data.size() < kEmfMinHeaderSize || ReadLe32(data, 0) != kEmfHeaderRecord ||
        ReadLe32(data, kEmfSignatureOffset) != kEmfSignature) {
        return {};
    }
    const uint32_t size = ReadLe32(data, kEmfSizeOffset);
    // The header's size decides how much is kept. With 1000 bytes of data a size of 900 cuts off
    // the last 100, while 1200, or anything below 88, is refused.
    if (size < kEmfMinHeaderSize || size > static_cast<uint64_t>(data.size())) {
        return {};
    }
    return data.left(static_cast<qsizetype>(size));
}

QByteArray CheckedWindowsMetafile(const QByteArray& data)
{
    qsizetype start = 0;
    if (data.size() >= 4 && ReadLe32(data, 0) == kPlaceableKey) {
        start = kPlaceableHeaderSize;
    }
    // The difference is signed, so data shorter than the placeable header gives a negative number
    // and is refused: 10 - 22 = -12.
    if (data.size() - start < kWmfHeaderSize) {
        return {};
    }
    const uint16_t type = ReadLe16(data, start);
    if (type != kWmfTypeMemory && type != kWmfTypeDisk) {
        return {};
    }
    // The size field counts 16-bit words and takes in the header.
    const uint64_t bytes = uint64_t{ReadLe32(data, start + kWmfSizeOffset)} * 2;
    // The field was widened to 64 bits before doubling, so a large value cannot wrap round to a
    // small size. A field of 100 behind a placeable header means 200 bytes, and 222 are returned;
    // fewer than 9 words could not hold the header itself.
    if (bytes < static_cast<uint64_t>(kWmfHeaderSize) ||
        bytes > static_cast<uint64_t>(data.size() - start)) {
        return {};
    }
    return data.left(start + static_cast<qsizetype>(bytes));
}

bool CachePictureFormats(QMimeData* source, XChDrawing* drawing)
{
    IQvImage* image = source != nullptr ? DrawingImage(drawing) : nullptr;
    if (image == nullptr) {
        return false;
    }
    const uint32_t format = image->GetFormat();
    if (format == kPictureUnknown) {
        return false;
    }
    if (format == kPictureEmf || format == kPictureWmf) {
        uint32_t written = format;
        QByteArray bytes;
        // The wanted format goes in through the variable and must come back unchanged, otherwise
        // the bytes would be offered under the wrong type.
        if (!image->SaveToMemFile(written, false, bytes) || written != format || bytes.isEmpty()) {
            return false;
        }
        const bool enhanced = format == kPictureEmf;
        const QByteArray checked =
            enhanced ? CheckedEnhancedMetafile(bytes) : CheckedWindowsMetafile(bytes);
        if (checked.isEmpty()) {
            return false;
        }
        source->setData(QString::fromLatin1(enhanced ? kMimeEmf : kMimeWmf), checked);
        return true;
    }
    // Any other known format is offered as PNG, whatever the picture was stored as; a null image
    // gives false.
    QByteArray png;
    if (!EncodePng(image->GetImage(), png)) {
        return false;
    }
    source->setData(QString::fromLatin1(kMimePng), png);
    return true;
}

bool GetBoxContentsText(CQVBox* box, QString& out)
{
    out.clear();
    if (box == nullptr) {
        return false;
    }
    // Each step walks the box from its start to the field after the current one.
    bool passed = true;
    CQVLabel* label = box->FindNextLabel(nullptr, false, nullptr, &passed, 0, true);
    for (int count = 0; label != nullptr && count < kMaxBoxFields; ++count) {
        QString text;
        if (auto* field = dynamic_cast<CQVField*>(label)) {
            GetLinkedValueText(field->GetFieldDef(), text, false);
        }
        // A label that is no field leaves the text empty and is skipped, so no blank line appears:
        // the values "Ann", "" and "1900" give "Ann" and "1900" on two lines.
        if (!text.isEmpty()) {
            if (!out.isEmpty()) {
                out += QLatin1String("\r\n");
            }
            out += text;
        }
        // Set again for each step because FindNextLabel takes it by pointer and may have changed
        // it. Only the first step, which has no current label, starts with true.
        passed = false;
        CQVLabel* next = box->FindNextLabel(label, false, nullptr, &passed, 0, true);
        if (next == label) {
            break;
        }
        label = next;
    }
    return !out.isEmpty();
}

bool FillDataSourceFromSingleDrawing(CQuorvinDocBase& document, QMimeData* source)
{
    CProject* project = document.GetProject();
    if (project == nullptr || source == nullptr) {
        return false;
    }
    XPtr<XChart> chart;
    if (!GetCurrentChart(*project, &chart) || !chart) {
        return false;
    }
    std::vector<XPtr<XObj>> drawings;
    // Free and anchored drawings are counted together, so one of each is already too many and ends
    // the search.
    for (bool anchored : {false, true}) {
        XPtr<XIterator> list;
        const bool listed =
            anchored ? chart->GetAnchoredDrawings(list) : chart->GetFreeDrawings(list);
        if (listed && list) {
            for (const XPtr<XObj>& item : ItemsOf(list.Get())) {
                drawings.push_back(item);
                if (drawings.size() > 1) {
                    return false;
                }
            }
        }
    }
    auto* drawing =
        drawings.size() == 1 ? dynamic_cast<XChDrawing*>(drawings.front().Get()) : nullptr;
    if (drawing == nullptr) {
        return false;
    }
    // A picture goes out as a picture or not at all, without falling back to text. Other drawings
    // go out as the text of their value, which must not be empty.
    if (drawing->GetDrawingType() == kDrawingPicture) {
        return CachePictureFormats(source, drawing);
    }
    QString text;
    if (!GetValueText(drawings.front().Get(), kValueMode, text) || text.isEmpty()) {
        return false;
    }
    return CacheTextFormats(source, text, true);
}

bool CanCopySelection(CQuorvinReaderView& view)
{
    CQVSelection* selection = view.GetSelection();
    if (selection == nullptr || !selection->IsActive() || selection->IsEmpty()) {
        return false;
    }
    const auto& elements = selection->GetElementList();
    // Kinds are tested as bits, and one element that is no line is enough: a box with three
    // connectors can be copied, connectors alone cannot.
    return std::any_of(elements.begin(), elements.end(), [](const CQVElement* element) {
        return element != nullptr && (element->GetKind() & kLineKinds) == 0;
    });
}

bool CopySelectionToClipboard(CQuorvinReaderView& view)
{
    // A focused control that can copy goes before the chart selection, which is then not looked
    // at.
    if (FocusCtrl::IFocusCtrl* focused = FocusCtrl::FindFocusedCtrl();
        focused != nullptr && focused->CanCopy()) {
        focused->Copy();
        return true;
    }
    if (!CanCopySelection(view)) {
        return false;
    }
    CQVSelection* selection = view.GetSelection();
    // Taking the front needs a list that is not empty, which CanCopySelection has just shown by
    // finding an element in it. The first element alone decides here: when a drawing's comment
    // stands ahead of a box, its text is copied and the box stays out.
    CQVElement* first = selection->GetElementList().front();
    if (first != nullptr && first->GetKind() == ekComment) {
        if (dynamic_cast<XChDrawing*>(first->GetData()) != nullptr) {
            // A comment copies as its text alone, or not at all.
            QString text;
            GetValueText(first->GetData(), kValueMode, text);
            return !text.isEmpty() && CopyTextToClipboard(text, true);
        }
    }
    XPtr<CProject> copy;
    if (!CopySelectionData(&view, copy, selection)) {
        return false;
    }
    const bool hasBoxes = selection->ContainsKind(ekBox);
    const bool hasDrawings = selection->ContainsKind(ekFreeObject);
    // A document of its own that nobody is told of, for the time of the copy.
    CQuorvinReaderDoc* owner = view.GetDocument();
    CQuorvinReaderDoc document(nullptr);
    document.SetNoClosingBroadcast(true);
    if (owner != nullptr) {
        document.SetTitle(owner->GetTitle());
    }
    document.SetProject(copy);
    // The item is given the document by address, so it is declared after the document and
    // destroyed before it.
    CQuorvinReaderSrvrItem item(&document, hasDrawings, hasBoxes);
    return item.CopyToClipboard();
}

bool HasSingleSelectedBox(CQuorvinReaderView& view)
{
    return SingleSelectedBox(view.GetSelection()) != nullptr;
}

bool CopyBoxToClipboard(CQuorvinReaderView& view, int format)
{
    if (format != CQuorvinDocBase::kClipContent && format != CQuorvinDocBase::kClipSetup) {
        return false;
    }
    CQVSelection* shown = view.GetSelection();
    CQVBox* box = SingleSelectedBox(shown);
    QClipboard* clipboard = nmQVUI::AppClipboard();
    // SingleSelectedBox answers null for a null selection, so a box found here also means that the
    // view's selection can be used below.
    if (box == nullptr || clipboard == nullptr) {
        return false;
    }
    // The box alone, with the records of a multi-record box; what the temporary selection
    // marks that the view's does not hold is unmarked again.
    XPtr<CProject> copy;
    bool copied = false;
    {
        CQVSelection single;
        single.Add(box, true);
        copied = CopySelectionData(&view, copy, &single);
        for (CQVElement* element : single.GetElementList()) {
            if (!shown->Contains(element)) {
                element->SetSelected(false);
            }
        }
        single.ForgetAll();
    }
    QByteArray bytes;
    // The bytes are made before the clipboard is touched, so a failure up to here leaves its old
    // content in place.
    if (!copied || !SerializeProject(copy.Get(), bytes)) {
        return false;
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(CQuorvinDocBase::ClipboardMimeType(format), bytes);
    // The text is an extra of the content format, and a box without any still copies. The other
    // format carries the project bytes alone.
    if (format == CQuorvinDocBase::kClipContent) {
        QString text;
        if (GetBoxContentsText(box, text)) {
            CacheTextFormats(data.get(), text, false);
        }
    }
    clipboard->setMimeData(data.release());
    return true;
}

}  // namespace ywx
