/*
 * Turns an HTML page with field placeholders into a list of pieces and renders that list for
 * whichever item's values are set. The order of calls matters: field names go into the template
 * first, since parsing resolves each placeholder to a field id there and then; values are set
 * afterwards, and rendering lets each piece look up its own value by that id. Picture pieces also
 * write files into a private temporary folder and delete them when they go. The rest supplies the
 * page text, either decoded from a local file or built as a default table from a project's field
 * definitions.
 */
#include "panels/info/ProfileHtmlTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include "core/XChProject.h"
#include "definitions/XChFieldDef.h"
#include "panels/common/ModelAccess.h"
#include "platform/text/CodePages.h"
#include "styles/IPUPicture.h"
#include "ui/panels/CXFieldVal.h"
#include "util/IQvImage.h"
#include "util/ObjectNames.h"
#include "util/pictures/PictureFormats.h"

namespace ywx::ProfilePanel {

namespace {

// A placeholder is a field name between these two marks, as in [@Name@].
const QString kOpenMark = QStringLiteral("[@");
const QString kCloseMark = QStringLiteral("@]");
const QString kSrcAttribute = QStringLiteral("src=\"");
const QString kHrefAttribute = QStringLiteral("href=\"");
// Only a prefix longer than this can end in an attribute that makes a picture or link piece.
constexpr qsizetype kMinAttributePrefix = 6;
// A charset named beyond this many bytes from the start of the page is not seen.
constexpr qsizetype kCharsetScanBytes = 4096;
constexpr int kCodePageWestern = 1252;
constexpr int kCodePageUtf8 = 65001;

int32_t FieldDefId(XChFieldDef* definition)
{
    return definition ? definition->GetId() : -1;
}

// The charset a page's meta element names, lower case; empty for none.
QByteArray MetaCharset(const QByteArray& bytes)
{
    // Lower-casing the head makes both the search and the later comparison of names ignore case.
    // For charset="UTF-8" the scan steps 8 characters past the start of the match, skips the quote
    // and collects utf-8 up to the closing quote.
    const QByteArray head = bytes.left(kCharsetScanBytes).toLower();
    const qsizetype at = head.indexOf("charset=");
    if (at < 0) {
        return {};
    }
    qsizetype i = at + 8;
    while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' ')) {
        ++i;
    }
    const qsizetype start = i;
    while (i < head.size()) {
        const char c = head[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == ':')) {
            break;
        }
        ++i;
    }
    return head.mid(start, i - start);
}

// The Windows code page a charset name stands for; 0 when it names none.
int CodePageOfCharsetName(const QByteArray& name)
{
    if (name == "utf-8" || name == "utf8") {
        return kCodePageUtf8;
    }
    // Takes the number behind a known prefix: windows-1251 gives 1251 and x-cp1250 gives 1250. A
    // number the platform does not support counts as no code page, so the caller goes on to try
    // the name with Qt's decoder.
    for (const char* prefix : {"windows-", "cp", "x-cp"}) {
        if (name.startsWith(prefix)) {
            bool ok = false;
            const int number = name.mid(static_cast<qsizetype>(qstrlen(prefix))).toInt(&ok);
            if (ok && qvplatform::IsCodePageSupported(number)) {
                return number;
            }
        }
    }
    return 0;
}

}  // namespace

// ---- Pieces ----

void TSmplHtmlTxt::Render(CProfileTemplate& /*view*/, QString& out)
{
    out += m_text;
}

// The common path of the placeholder pieces: it chooses between value and default, and the derived
// class decides what either looks like. A value that is present but has empty text still goes to
// RenderValue.
void TFldDefIdHolder::Render(CProfileTemplate& view, QString& out)
{
    if (CXFieldVal* value = view.FindFieldValue(m_fieldId)) {
        RenderValue(view, *value, out);
    } else {
        RenderDefault(view, out);
    }
}

void TFldDefIdHolder::RenderDefault(CProfileTemplate& /*view*/, QString& /*out*/) {}

void TFldValHtml::RenderValue(CProfileTemplate& /*view*/, CXFieldVal& value, QString& out)
{
    out += EscapeProfileHtml(value.GetDisplayText());
}

void TFldLinkHtml::RenderValue(CProfileTemplate& /*view*/, CXFieldVal& value, QString& out)
{
    // The address is completed first and escaped last, so the whole attribute value is covered and
    // a quote in it cannot end the attribute.
    out += EscapeProfileHtml(ProfileLinkAddress(value.GetLinkText()));
}

// Creating the "~Im" file reserves a unique name, from which the picture's name follows: ~ImAbCdEf
// gives ~ImAbCdEf.jpg. If no file can be made, all three strings stay empty and Render writes
// nothing for this piece.
TImgSrcHtml::TImgSrcHtml(int32_t fieldId) : TFldDefIdHolder(fieldId)
{
    m_tempFile = CreateProfileTempFile(QString());
    if (m_tempFile.isEmpty()) {
        return;
    }
    m_pictureFile = m_tempFile + QStringLiteral(".jpg");
    m_pictureUrl = QStringLiteral("file://") + m_pictureFile;
}

TImgSrcHtml::~TImgSrcHtml()
{
    // The picture goes before the file that reserves its name, so no other piece can take the name
    // while the old picture still exists.
    RemoveFiles();
    if (!m_tempFile.isEmpty()) {
        QFile::remove(m_tempFile);
    }
}

void TImgSrcHtml::RemoveFiles() const
{
    // The "~Im" file stays: it keeps the name, and so the picture file's name, this piece's.
    if (!m_pictureFile.isEmpty()) {
        QFile::remove(m_pictureFile);
    }
}

// The last item's picture must go before the next is written, because RenderValue opens the file
// as a new one and fails if it exists. The removal also happens for an item without a picture, so
// nothing of the previous item stays on disk.
void TImgSrcHtml::Render(CProfileTemplate& view, QString& out)
{
    if (m_pictureFile.isEmpty()) {
        return;
    }
    RemoveFiles();
    TFldDefIdHolder::Render(view, out);
}

void TImgSrcHtml::RenderDefault(CProfileTemplate& view, QString& out)
{
    out += EscapeProfileHtml(view.GetPlaceholderPictureUrl());
}

void TImgSrcHtml::RenderValue(CProfileTemplate& view, CXFieldVal& value, QString& out)
{
    const XPtr<ywxpu::IPUPicture> picture = value.GetPicture();
    IQvImage* image = picture ? picture->GetImage() : nullptr;
    if (!image) {
        RenderDefault(view, out);
        return;
    }
    // A picture kept as a path or URL is referred to where it is; an embedded one has to become a
    // file first. Where the cases below return early, nothing is appended and the attribute stays
    // empty; the placeholder picture is for an item without an image.
    switch (image->GetSourceKind()) {
        case IQvImage::kImagePath:
            out += EscapeProfileHtml(QStringLiteral("file://") + image->GetLocation());
            return;
        case IQvImage::kImageUrl:
            // The address is written as it stands; the page never fetches it.
            out += EscapeProfileHtml(image->GetLocation());
            return;
        case IQvImage::kImageEmbedded: {
            // JPEG matches the .jpg ending of the file the bytes go to.
            uint32_t format = kPictureJpeg;
            QByteArray bytes;
            if (!image->SaveToMemFile(format, false, bytes)) {
                return;
            }
            QFile file(m_pictureFile);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                return;
            }
            if (file.write(bytes) != bytes.size()) {
                return;
            }
            // Closing flushes the buffered bytes before the page is given the address.
            file.close();
            out += EscapeProfileHtml(m_pictureUrl);
            return;
        }
        default:
            return;
    }
}

QString ProfileLinkAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    // The search starts at index 1, so a leading "@" does not count. In a@b the sign is at 1,
    // below the last index 2, and the text gets the prefix; in a@ it is itself the last character,
    // so the text stays as it is.
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'), 1);
    const bool inside = at > 0 && at < trimmed.size() - 1;
    if (inside && !trimmed.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive) &&
        !trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        return QStringLiteral("mailto:") + address;
    }
    return address;
}

QString EscapeProfileHtml(const QString& text)
{
    // & < > and " become their entities.
    return text.toHtmlEscaped();
}

// ---- The template ----

CProfileTemplate::~CProfileTemplate()
{
    ClearPieces();
}

void CProfileTemplate::ClearPieces()
{
    // Destroys the pieces from front to back; a picture piece deletes its files as it goes.
    for (auto& piece : m_pieces) {
        piece.reset();
    }
    m_pieces.clear();
}

// The first id entered for a name stays; later duplicates and empty names are ignored.
void CProfileTemplate::AddFieldName(const QString& name, int32_t id)
{
    if (!name.isEmpty() && !m_fieldIds.contains(name)) {
        m_fieldIds.insert(name, id);
    }
}

// Adds to the names already entered, so on a clash an earlier project's id is kept. A null project
// adds nothing, and objects that are not field definitions are passed over.
void CProfileTemplate::EnterFieldNames(XChProject* project)
{
    XPtr<XIterator> definitions;
    if (project) {
        project->GetFieldDefs(definitions);
    }
    XPtr<XObj> next;
    while (definitions && definitions->Next(next) && next) {
        if (auto definition = XPtr<XChFieldDef>::Cast(next.Get())) {
            AddFieldName(GetInterfaceObjectName(definition.Get()), FieldDefId(definition.Get()));
        }
        next.ResetObjectPtr();
    }
}

// On false, id is left untouched. An empty name is never found.
bool CProfileTemplate::FindFieldId(const QString& name, int32_t& id) const
{
    const auto found = m_fieldIds.constFind(name);
    if (name.isEmpty() || found == m_fieldIds.constEnd()) {
        return false;
    }
    id = found.value();
    return true;
}

// The index holds positions in the old vector, so it must be dropped together with it; the next
// lookup builds it anew.
void CProfileTemplate::SetFieldValues(XPtr<CXFieldValVector> values)
{
    m_values = std::move(values);
    m_valueIndex.clear();
    m_indexBuilt = false;
}

CXFieldVal* CProfileTemplate::FindFieldValue(int32_t fieldId)
{
    if (!m_values) {
        return nullptr;
    }
    if (!m_indexBuilt) {
        // One walk per item, so that rendering costs one lookup per piece.
        for (int i = 0; i < m_values->Count(); ++i) {
            XChFieldDef* definition = m_values->At(i)->GetFieldDef();
            // The first value of a field wins: values for fields 7, 9 and 7 give 7 at position 0
            // and 9 at position 1. Values without a definition cannot be found by id and are left
            // out.
            if (definition && !m_valueIndex.contains(definition->GetId())) {
                m_valueIndex.insert(definition->GetId(), i);
            }
        }
        m_indexBuilt = true;
    }
    const auto found = m_valueIndex.constFind(fieldId);
    return found == m_valueIndex.constEnd() ? nullptr : m_values->At(found.value());
}

// Appends to whatever pieces the view already holds. With Name known, "Hi [@Name@]!" has its marks
// at 3 and 9 and ends at 11, giving the text "Hi ", a value piece and the text "!". With Name
// unknown, "Hi [@Name@]" becomes a single text piece, so the placeholder shows as written.
void ParseProfileTemplate(CProfileTemplate& view, const QString& text)
{
    // A loop rather than a parse of the rest per placeholder: a template's length never
    // decides a depth of calls.
    qsizetype pos = 0;
    int32_t count = view.GetPlaceholderCount();
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(kOpenMark, pos);
        if (open < 0) {
            break;
        }
        // Searching behind the opening mark keeps its "@" from serving twice: in "[@]" no closing
        // mark is found at this place.
        const qsizetype close = text.indexOf(kCloseMark, open + kOpenMark.size());
        if (close < 0) {
            break;
        }
        // Placeholders with unknown names are counted too, on top of the count the view came with.
        ++count;
        const QString name = text.mid(open + kOpenMark.size(), close - open - kOpenMark.size());
        const qsizetype end = close + kCloseMark.size();
        int32_t id = -1;
        if (!view.FindFieldId(name, id)) {
            view.AppendPiece(std::make_unique<TSmplHtmlTxt>(text.mid(pos, end - pos)));
            pos = end;
            continue;
        }
        // The text since the last placeholder, known or not, decides the kind of piece. In
        // href="[@A@][@B@]" the second has an empty prefix and so becomes a plain value. The
        // comparison is case-sensitive: HREF=" also leads to a plain value.
        const QString prefix = text.mid(pos, open - pos);
        if (!prefix.isEmpty()) {
            view.AppendPiece(std::make_unique<TSmplHtmlTxt>(prefix));
        }
        const bool attribute = prefix.size() > kMinAttributePrefix;
        if (attribute && prefix.endsWith(kSrcAttribute)) {
            view.AppendPiece(std::make_unique<TImgSrcHtml>(id));
        } else if (attribute && prefix.endsWith(kHrefAttribute)) {
            view.AppendPiece(std::make_unique<TFldLinkHtml>(id));
        } else {
            view.AppendPiece(std::make_unique<TFldValHtml>(id));
        }
        pos = end;
    }
    // Takes the text behind the last placeholder, including an opening mark that is never closed.
    if (pos < text.size()) {
        view.AppendPiece(std::make_unique<TSmplHtmlTxt>(text.mid(pos)));
    }
    view.SetPlaceholderCount(count);
}

// Rendering has a side effect: picture pieces replace their files under the same names. A page
// rendered earlier from this view therefore refers to the pictures of the latest item.
QString RenderProfileTemplate(CProfileTemplate& view)
{
    QString out;
    for (const auto& piece : view.Pieces()) {
        piece->Render(view, out);
    }
    return out;
}

CXFieldVal* FindFieldValue(CProfileTemplate& view, int32_t fieldId)
{
    return view.FindFieldValue(fieldId);
}

bool BuildDefaultProfileTemplate(XChProject* source, QString& out)
{
    out.clear();
    XPtr<XIterator> definitions;
    if (source) {
        source->GetFieldDefs(definitions);
    }
    std::vector<XPtr<XChFieldDef>> list;
    XPtr<XObj> next;
    while (definitions && definitions->Next(next) && next) {
        if (auto definition = XPtr<XChFieldDef>::Cast(next.Get())) {
            list.push_back(definition);
        }
        next.ResetObjectPtr();
    }
    // The definitions are gathered before any markup is written, so that a project without fields,
    // or a null one, leaves the text empty.
    if (list.empty()) {
        return false;
    }
    out += QStringLiteral("<html>\n<head>\n<title>Profile</title>\n</head>\n<body>\n");
    out += QStringLiteral(
        "<TABLE id=\"Tbl1\" cellSpacing=\"1\" cellPadding=\"1\" width=\"400\" border=\"0\" "
        "height=\"70\">\n");
    for (const XPtr<XChFieldDef>& definition : list) {
        const QString name = GetInterfaceObjectName(definition.Get());
        if (name.isEmpty()) {
            continue;
        }
        const bool link = IsLinkFieldDef(definition.Get());
        const bool picture = IsTypeCode5(definition.Get());
        out += QStringLiteral("<TR>\n<TD width=\"100\"><i>") + name +
               QStringLiteral(":</i>\n</TD>\n<TD>");
        // The name comes from the same function EnterFieldNames uses, which is what lets the
        // parser find it again.
        const QString placeholder = kOpenMark + name + kCloseMark;
        const QString image = QStringLiteral("<img src=\"") + placeholder +
                              QStringLiteral("\" align=\"left\" height=\"200\">");
        // The same placeholder serves in different roles, and the parser tells them apart by the
        // text in front. Behind href=" it becomes the link address, behind src=" the picture, and
        // behind the closing bracket of the tag the display text.
        if (link && picture) {
            out += QStringLiteral("<a href=\"") + placeholder +
                   QStringLiteral("\" target=\"_blank\" >") + image + QStringLiteral("</a>");
        } else if (link) {
            out += QStringLiteral("<STRONG><a href=\"") + placeholder +
                   QStringLiteral("\" target=\"_blank\">") + placeholder +
                   QStringLiteral("</a></STRONG>");
        } else if (picture) {
            out += image;
        } else {
            out += QStringLiteral("\n<P><B>") + placeholder + QStringLiteral("</B></P>\n");
        }
        out += QStringLiteral("</TD>\n</TR>\n");
    }
    out += QStringLiteral("</TABLE>\n</body>\n</html>\n");
    return true;
}

// ---- Reading templates ----

QString ProfileTemplateLocalPath(const QString& location)
{
    const QString trimmed = location.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    if (trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed);
        // A file URL naming another host would lead to a network share, so it is refused like the
        // plain share paths below.
        if (!url.isValid() || !url.isLocalFile() ||
            !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
            return {};
        }
        return url.toLocalFile();
    }
    // A scheme of two letters or more is an address of another kind (http, ftp, ...); one letter
    // is a drive.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    // In C:\a.htm the colon is at 1, so the text is taken as a path. In "my page:1.htm" it is at
    // 7, but the space cannot belong to a scheme, so this too stays a path.
    if (colon > 1) {
        bool scheme = true;
        for (qsizetype i = 0; i < colon; ++i) {
            const QChar c = trimmed.at(i);
            if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                  c == QLatin1Char('.'))) {
                scheme = false;
                break;
            }
        }
        if (scheme) {
            return {};
        }
    }
    if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1String("\\\\"))) {
        return {};  // a network share
    }
    return trimmed;
}

// On failure the text is empty. An empty file counts as read.
bool ReadProfileTemplateFile(const QString& location, QString& out)
{
    out.clear();
    const QString path = ProfileTemplateLocalPath(location);
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > CProfileTemplate::kMaxTemplateBytes) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The size is checked again on what is read: the file may have grown meanwhile.
    const QByteArray bytes = file.read(CProfileTemplate::kMaxTemplateBytes + 1);
    // Reading at most one byte over the limit is enough to recognise a file that is too large
    // without loading the rest.
    if (bytes.size() > CProfileTemplate::kMaxTemplateBytes) {
        return false;
    }
    out = DecodeProfileTemplate(bytes);
    return true;
}

// A byte order mark decides first, then the charset the page names, and Western text is the
// fallback when neither gives a usable encoding. The marks are cut off so that they do not end up
// in the page text.
QString DecodeProfileTemplate(const QByteArray& bytes)
{
    // Plain char may be signed, in which case a comparison with 0xEF would never hold; hence the
    // cast.
    const auto byte = [&bytes](qsizetype i) { return static_cast<uint8_t>(bytes.at(i)); };
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.size() >= 2 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        QStringDecoder decoder(byte(0) == 0xFF ? QStringConverter::Utf16LE
                                               : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    const QByteArray charset = MetaCharset(bytes);
    if (!charset.isEmpty()) {
        const int codePage = CodePageOfCharsetName(charset);
        if (codePage == kCodePageUtf8) {
            return QString::fromUtf8(bytes);
        }
        if (codePage != 0) {
            return qvplatform::BytesToText(bytes, codePage);
        }
        // For names that are not Windows code pages, such as iso-8859-1. An unknown name makes the
        // decoder invalid and falls through to Western.
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            return decoder.decode(bytes);
        }
    }
    return qvplatform::BytesToText(bytes, kCodePageWestern);
}

// ---- Private files ----

QString ProfileTempFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    // One folder serves the whole run, and Qt removes it with its contents when the static object
    // is destroyed. If it vanished meanwhile, a new one is made; paths handed out earlier still
    // point into the old one.
    if (!folder || !folder->isValid() || !QFileInfo::exists(folder->path())) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                 QStringLiteral("/quorvin-profile-XXXXXX"));
        if (!folder->isValid()) {
            // Dropping the failed object lets the next call try again.
            folder.reset();
            return {};
        }
    }
    return folder->path();
}

QString CreateProfileTempFile(const QString& suffix)
{
    const QString folder = ProfileTempFolder();
    if (folder.isEmpty()) {
        return {};
    }
    QTemporaryFile file(folder + QStringLiteral("/~ImXXXXXX") + suffix);
    // The file must outlive this object because it keeps the name reserved; deleting it falls to
    // the caller, as the picture piece's destructor does.
    file.setAutoRemove(false);
    if (!file.open()) {
        return {};
    }
    // The random part of the name is settled by open(), so the name is read after it. A suffix
    // stays behind that part, as in ~ImAbCdEf.htm.
    const QString path = file.fileName();
    file.close();
    return path;
}

QByteArray ProfilePlaceholderGif()
{
    // GIF89a, one pixel of colour 0, which the graphic control block makes transparent.
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The length is passed explicitly because the table contains zero bytes, which would end a C
    // string early.
    return QByteArray(reinterpret_cast<const char*>(kGif), sizeof(kGif));
}

}  // namespace ywx::ProfilePanel
