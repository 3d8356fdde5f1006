// The chart view's Copy, Copy Contents and Copy Format, read back from the clipboard as another
// program would read it, and the checks that guard what goes there.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>
#include <memory>

#include "FakePicture.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderSrvrItem.h"
#include "app/CQuorvinReaderView.h"
#include "app/CReaderViewCommands.h"
#include "app/ClipboardCopy.h"
#include "app/FirstLightSupport.h"
#include "boxes/CQVBox.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "core/TypeCodes.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/RtfReader.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/ElementKind.h"
#include "scene/ElementLists.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "util/pictures/PictureFormats.h"
#include "view/SelectKinds.h"

namespace {

using namespace ywx;
using Cmd = CReaderViewCommands;

// ---- Pictures of a drawing ----

// An image of a given format that hands out its bytes and its decoded picture.
class CCopyFakeImage final : public IQvImage {
public:
    // Without an image the decoded picture is a null QImage, which is how a test makes a picture
    // that cannot be decoded.
    CCopyFakeImage(uint32_t format, QByteArray bytes, QImage image = {})
        : m_format(format), m_bytes(std::move(bytes)), m_image(std::move(image))
    {
    }
    int32_t GetSourceKind() override { return kImageEmbedded; }
    // The fakes are locals of the tests, so giving one up must not delete it.
    void Release() override {}
    uint32_t GetFormat() override { return m_format; }
    // Hands out the stored bytes unchanged under the stored format; empty bytes count as a failed
    // save.
    bool SaveToMemFile(uint32_t& format, bool /*resetFormat*/, QByteArray& bytes) override
    {
        format = m_format;
        bytes = m_bytes;
        return !m_bytes.isEmpty();
    }
    QImage GetImage() override { return m_image; }

private:
    uint32_t m_format;
    QByteArray m_bytes;
    QImage m_image;
};

// Carries the image to the code under test inside a fake picture. It gets a bare pointer, so each
// test declares the image before the drawing and the image is destroyed after it.
class CCopyFakeDrawing final : public CObj, public XChDrawing {
public:
    explicit CCopyFakeDrawing(IQvImage* image)
        : m_picture(static_cast<XObj*>(new qvtest::CFakePicture(image)))
    {
    }
    bool GetPicture(XPtr<XObj>& out) override
    {
        out = m_picture;
        return true;
    }
    int32_t GetDrawingType() override { return kDrawingPicture; }

private:
    XPtr<XObj> m_picture;
};

// Makes a metafile that is all zeros but for the fields set here. The plain header starts at byte
// 0, or at byte 22 behind a placeable one, and holds the type, its own length of 9 words and, at
// offset 6, the size of the metafile in words of two bytes.
QByteArray WmfBytes(bool placeable, uint16_t type, uint32_t sizeWords, qsizetype total)
{
    QByteArray data(total, '\0');
    qsizetype at = 0;
    if (placeable) {
        qToLittleEndian<uint32_t>(0x9AC6CDD7u, data.data());
        at = 22;
    }
    qToLittleEndian<uint16_t>(type, data.data() + at);
    qToLittleEndian<uint16_t>(9, data.data() + at + 2);
    qToLittleEndian<uint32_t>(sizeWords, data.data() + at + 6);
    return data;
}

// Makes an enhanced metafile that is zero but for its first record type, the signature at byte 40
// and the size at byte 48. Unlike the plain kind, this size counts bytes, not words.
QByteArray EmfBytes(uint32_t signature, uint32_t size, qsizetype total)
{
    QByteArray data(total, '\0');
    qToLittleEndian<uint32_t>(1, data.data());
    qToLittleEndian<uint32_t>(signature, data.data() + 40);
    qToLittleEndian<uint32_t>(size, data.data() + 48);
    return data;
}

TEST(CopyPictureTests, MetafilesPassOnlyWithASoundHeader)
{
    constexpr uint32_t kEmfSignature = 0x464D4520u;
    // The placed count is the length the header claims, not the length of the data: 22 + 20 * 2 =
    // 62 of 68 bytes, so the 6 trailing bytes are dropped. A size of 100 words needs 200 bytes
    // where 40 follow the placeable header, and 8 words are 16 bytes, less than the 18 of the
    // header itself.
    const struct {
        const char* name;
        uint32_t format;
        QByteArray bytes;
        const char* mime;  // null: nothing placed
        qsizetype placed;
    } cases[] = {
        // 22 bytes of placeable header, then a metafile of 20 words.
        {"placeable type 1", kPictureWmf, WmfBytes(true, 1, 20, 22 + 40 + 6), kMimeWmf, 62},
        {"placeable type 2", kPictureWmf, WmfBytes(true, 2, 9, 22 + 18), kMimeWmf, 40},
        {"plain type 1", kPictureWmf, WmfBytes(false, 1, 9, 18), kMimeWmf, 18},
        {"placeable type 3", kPictureWmf, WmfBytes(true, 3, 9, 22 + 18), nullptr, 0},
        {"size beyond the data", kPictureWmf, WmfBytes(true, 1, 100, 22 + 40), nullptr, 0},
        {"size below a header", kPictureWmf, WmfBytes(false, 1, 8, 18), nullptr, 0},
        {"placeable key only", kPictureWmf, WmfBytes(true, 1, 9, 30), nullptr, 0},
        {"enhanced", kPictureEmf, EmfBytes(kEmfSignature, 100, 120), kMimeEmf, 100},
        {"enhanced, wrong signature", kPictureEmf, EmfBytes(0x12345678u, 100, 120), nullptr, 0},
        {"enhanced, size beyond the data", kPictureEmf, EmfBytes(kEmfSignature, 4000, 120), nullptr,
         0},
        {"enhanced, too short", kPictureEmf, QByteArray(40, '\1'), nullptr, 0},
        {"no format", kPictureUnknown, QByteArray(40, '\1'), nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCopyFakeImage image(c.format, c.bytes);
        XPtr<CCopyFakeDrawing> drawing(new CCopyFakeDrawing(&image));
        QMimeData data;
        // The result must agree with what was placed: true with one format, false with the data
        // left empty.
        EXPECT_EQ(CachePictureFormats(&data, drawing.Get()), c.mime != nullptr);
        if (c.mime == nullptr) {
            EXPECT_TRUE(data.formats().isEmpty());
            continue;
        }
        // Comparing the whole list also shows that no second format, such as a PNG, goes beside
        // the metafile.
        EXPECT_EQ(data.formats(), QStringList{QString::fromLatin1(c.mime)});
        EXPECT_EQ(data.data(QString::fromLatin1(c.mime)), c.bytes.left(c.placed));
    }
}

TEST(CopyPictureTests, BitmapsGoAsPngAndUndecodablePicturesAsNothing)
{
    QImage red(7, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The two bytes are no readable bitmap, so a red picture of 7 by 5 can only come from the
    // decoded image. PNG loses nothing, which allows the exact colour check below.
    CCopyFakeImage bitmap(kPictureBmp, QByteArray("BM"), red);
    XPtr<CCopyFakeDrawing> drawing(new CCopyFakeDrawing(&bitmap));
    QMimeData data;
    ASSERT_TRUE(CachePictureFormats(&data, drawing.Get()));
    QImage back;
    ASSERT_TRUE(back.loadFromData(data.data(QString::fromLatin1(kMimePng)), "PNG"));
    EXPECT_EQ(back.size(), QSize(7, 5));
    EXPECT_EQ(back.pixelColor(3, 2), QColor(Qt::red));

    // Here there are bytes but no decoded image, so there is nothing to turn into a PNG.
    CCopyFakeImage broken(kPictureJpeg, QByteArray("not a picture"));
    XPtr<CCopyFakeDrawing> other(new CCopyFakeDrawing(&broken));
    QMimeData none;
    EXPECT_FALSE(CachePictureFormats(&none, other.Get()));
    EXPECT_TRUE(none.formats().isEmpty());
    // A missing target or a missing drawing is answered with false, not with a crash.
    EXPECT_FALSE(CachePictureFormats(nullptr, drawing.Get()));
    EXPECT_FALSE(CachePictureFormats(&none, nullptr));
}

// ---- Texts ----

TEST(CopyTextTests, OnlyTextThatStartsAnRtfDocumentIsReadAsRtf)
{
    qvtest::EnsureReaderStarted();
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\b Bold} text\\par second}");
    const QString plain = RichTextToPlain(rtf);
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Bold text"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("second")));
    EXPECT_FALSE(plain.contains(QLatin1Char('\\')));
    EXPECT_FALSE(plain.contains(QLatin1Char('{')));
    // None of these begins with {\rtf1: the first lacks the digit, the second has a space in
    // front, the third has its group further on and the last is empty. Each must come back
    // unchanged, backslashes and braces included.
    for (const QString& kept : {QStringLiteral("{\\rtf {\\b x}}"), QStringLiteral(" {\\rtf1\\x}"),
                                QStringLiteral("plain {\\b text}"), QString()}) {
        EXPECT_EQ(RichTextToPlain(kept), kept);
    }
}

TEST(CopyTextTests, RichTextGoesAsSevenBitRtfBesideItsPlainText)
{
    qvtest::EnsureReaderStarted();
    // Characters of no one code page survive as \uN.
    const QString text =
        QStringLiteral("{\\rtf1\\ansi Pr\\u345?\\u237?li\\u353? \\u26085?\\u26412?}");
    QMimeData data;
    ASSERT_TRUE(CacheTextFormats(&data, text, true));
    const QByteArray rtf = data.data(QString::fromLatin1(kMimeRichText));
    ASSERT_FALSE(rtf.isEmpty());
    // The bytes must stay below 0x80 so that the text does not depend on the code page of the
    // program that reads it.
    for (const char c : rtf) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    }
    // The numbers in the RTF are decimal: 345 is U+0159 and 26085 is U+65E5. The question mark
    // after each is the substitute for readers without Unicode and must not show up in the text.
    const QString expected = QStringLiteral("Pr\u0159\u00edli\u0161 \u65e5\u672c");
    EXPECT_EQ(data.text(), expected);
    // Reading the written RTF back with the program's own reader proves that the escapes kept the
    // characters, which the check for seven bits alone would not.
    QTextDocument back;
    QTextCursor cursor(&back);
    ASSERT_EQ(qvplatform::ReadRtf(QString::fromLatin1(rtf), cursor, QTextCharFormat(), true),
              qvplatform::ERtfReadResult::kOk);
    EXPECT_EQ(back.toPlainText(), expected);

    // A plain text is written as RTF too; without rich only the text goes.
    QMimeData fromPlain;
    ASSERT_TRUE(CacheTextFormats(&fromPlain, QStringLiteral("caf\u00e9"), true));
    EXPECT_EQ(fromPlain.text(), QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(fromPlain.data(QString::fromLatin1(kMimeRichText)).startsWith("{\\rtf1"));
    QMimeData plainOnly;
    ASSERT_TRUE(CacheTextFormats(&plainOnly, QStringLiteral("a\r\nb"), false));
    EXPECT_EQ(plainOnly.formats(), QStringList{QStringLiteral("text/plain")});
    // The line end of two characters must survive as it is.
    EXPECT_EQ(plainOnly.text(), QStringLiteral("a\r\nb"));

    // An empty text and a missing target both place nothing and report false.
    EXPECT_FALSE(CacheTextFormats(&plainOnly, QString(), false));
    EXPECT_FALSE(CacheTextFormats(nullptr, QStringLiteral("x"), false));
}

// A copy that has nothing to place must fail before it touches the clipboard, so that the user's
// earlier content survives; one that succeeds replaces it whole.
TEST(CopyTextTests, CopyTextToClipboardReplacesWhatTheClipboardHeld)
{
    qvtest::EnsureReaderStarted();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    EXPECT_FALSE(CopyTextToClipboard(QString(), false));
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    ASSERT_TRUE(CopyTextToClipboard(QStringLiteral("{\\rtf1\\ansi {\\i Note}}"), true));
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(kMimeRichText)));
    EXPECT_EQ(data->text(), QStringLiteral("Note"));
}

TEST(CopyExtentTests, OnlyTheWidthIsLimited)
{
    // A width above 32000 is brought down to it and the height follows in proportion: 96000 by
    // 1000 gives 1000 / 3, truncated to 333. In the fourth case 32000.5 rounds to 32001, and 1000
    // * 32000 / 32001 is just under 1000, hence 999. A height above the limit stays.
    const struct {
        CDSize size;
        QSize extent;
    } cases[] = {
        {{64000, 10000}, {32000, 5000}},
        {{10000, 64000}, {10000, 64000}},
        {{32000, 7}, {32000, 7}},
        // Rounded first, then the height shrinks by the width's factor, truncated.
        {{32000.5, 1000}, {32000, 999}},
        {{96000, 1000}, {32000, 333}},
        {{10.4, 10.5}, {10, 11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CQuorvinReaderSrvrItem::ChartExtent(c.size), c.extent)
            << c.size.cx << " x " << c.size.cy;
    }
    // The typed null picks the overload that takes a chart; without a chart the extent is zero.
    EXPECT_EQ(CQuorvinReaderSrvrItem::ChartExtent(static_cast<const CQVChart*>(nullptr)),
              QSize(0, 0));
}

// ---- The view's commands ----

class CopyCommandTest : public ::testing::Test {
protected:
    // The settings are pointed at the temporary folder before the application is made, so that it
    // neither reads nor changes the user's own. The application creates no windows itself; the
    // frame made here is joined to the document manager in both directions, so that an opened
    // document gets its view in it.
    CopyCommandTest()
    {
        qvtest::EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        m_frame->resize(900, 700);
        m_frame->show();
        // Empties what an earlier test may have left, which could otherwise satisfy a check here.
        QGuiApplication::clipboard()->clear();
    }
    ~CopyCommandTest() override
    {
        // The order matters: documents close while their frame still exists, and the manager lets
        // go of the frame before it is destroyed, since it was given a bare pointer.
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_frame.reset();
        ClearPaletteCreators();
    }

    // Opens the sample chart, changed by the edit when one is given.
    CQuorvinReaderView* OpenView(const std::function<void(QByteArray&)>& edit = {})
    {
        // Works on a copy in the temporary folder, so an edit never reaches the sample itself.
        // Null means that the sample could not be read, the copy was not written whole, the
        // document did not open or the active view is of another type.
        QFile sample(qvtest::SampleChartPath());
        if (!sample.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        QByteArray text = sample.readAll();
        if (edit) {
            edit(text);
        }
        const QString path = m_dir.filePath(QStringLiteral("sample.qvml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            return nullptr;
        }
        // Closing writes out what the file object still buffers; the open below would otherwise
        // find a short file.
        file.close();
        m_document = m_app->GetDocManager()->OpenDocumentFile(path);
        return m_document ? dynamic_cast<CQuorvinReaderView*>(m_frame->GetActiveChartView())
                          : nullptr;
    }
    // States are worked out on request, so they are refreshed before the question; an id without
    // an action counts as disabled.
    static bool Enabled(CQuorvinReaderView& view, int id)
    {
        view.GetCommands().UpdateCommands(true);
        QAction* action = view.GetCommands().Get(id);
        return action != nullptr && action->isEnabled();
    }
    // A disabled action ignores its trigger, so the states are brought up to date with the
    // selection first. The id must belong to an existing action.
    static void Run(CQuorvinReaderView& view, int id)
    {
        view.GetCommands().UpdateCommands(true);
        view.GetCommands().Get(id)->trigger();
    }
    // The pointers belong to the view's scene and are good only until it is built again, as it is
    // after a change to the document.
    static std::vector<CQVBox*> Boxes(CQuorvinReaderView& view)
    {
        CQVBoxList list;
        view.GetChart()->CollectBoxes(list, false);
        return std::vector<CQVBox*>(list.begin(), list.end());
    }
    static void SelectOnly(CQuorvinReaderView& view, const std::vector<CQVElement*>& elements)
    {
        view.GetSelection()->Clear();
        for (CQVElement* element : elements) {
            view.GetSelection()->Add(element);
        }
    }
    static const QMimeData* Clipboard() { return QGuiApplication::clipboard()->mimeData(); }
    // The project that the native data of the clipboard holds, read back as the reader reads it.
    XPtr<CProject> ReadNative(const QByteArray& native, int32_t (&header)[3])
    {
        // The data starts with three numbers of four bytes. Anything shorter, including a format
        // that is absent, leaves the header as the caller set it; callers therefore fill it with
        // values that no check expects.
        if (native.size() < 12) {
            return {};
        }
        for (int i = 0; i < 3; ++i) {
            header[i] = qFromLittleEndian<int32_t>(native.constData() + 4 * i);
        }
        auto document = std::make_unique<CQuorvinReaderDoc>(m_app.Get());
        CQuorvinReaderSrvrItem item(document.get(), false, false);
        // QBuffer needs an array it may write to, and that array must live as long as the buffer
        // does.
        QByteArray bytes = native;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        if (!item.SerializeNative(buffer, false)) {
            return {};
        }
        // The document is local and goes at the return, so the project is handed out in a pointer
        // of its own, taken while the document still exists.
        return XPtr<CProject>(document->GetProject());
    }
    // Builds a separate scene for the project, because a copy read from the clipboard has no view.
    // A project without a current chart gives -1, which cannot be mistaken for an empty chart.
    static int CountBoxes(CProject& project)
    {
        XPtr<XChart> chart;
        if (!GetCurrentChart(project, &chart) || !chart) {
            return -1;
        }
        CQVChart scene(chart.Get());
        scene.Rebuild();
        CQVBoxList list;
        scene.CollectBoxes(list, false);
        return static_cast<int>(list.GetCount());
    }

    // A drawing of the kind made on the shown chart with the text as its value, anchored to the
    // object when one is given; as one step, so the view's scene shows it afterwards.
    XPtr<CDataUnknown> AddDrawing(int32_t kind, XObj* anchor, const QString& text)
    {
        // Each failure on the way returns an empty pointer, which the tests assert on before they
        // go on.
        CProject* project = m_document->GetProject();
        XPtr<XChart> chart;
        if (project == nullptr || !GetCurrentChart(*project, &chart) || !chart) {
            return {};
        }
        XPtr<CDataUnknown> drawing;
        // Stays open until the function returns, so that creating the drawing and setting its text
        // end up in the same step.
        CCommitScope step(project);
        // The chart answers with an id, or -1 on failure; the object itself is then looked up by
        // that id among the chart's data.
        const int32_t id = chart->CreateDrawing(SDrawingRequest{kind, anchor, 0});
        CDataUnknown* owner = chart->AsDataObject();
        if (id == -1 || owner == nullptr || !owner->FindObject(kTypeDrawing, id, &drawing)) {
            return {};
        }
        XVariant value;
        value.SetString(text);
        drawing->SetName(value);
        return drawing;
    }

    // Members are destroyed in reverse order, so the folder is removed after the application that
    // works in it is let go.
    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
    std::unique_ptr<CQVRMainFrame> m_frame;
    // The result of the last open, null when it failed; the fixture does not delete it.
    CQuorvinReaderDoc* m_document = nullptr;
};

// Walks from an empty selection, through one of connecting lines alone, to lines together with a
// box; only the last may enable Copy.
TEST_F(CopyCommandTest, CopyNeedsSomethingBesideConnectingLines)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    view->GetSelection()->Clear();
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdCopy));
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdCopyContents));
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdCopyFormat));

    view->SelectByKind(kSelectConnectingLines);
    ASSERT_FALSE(view->GetSelection()->IsEmpty());
    ASSERT_FALSE(view->GetSelection()->ContainsBox());
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdCopy));
    // Run anyway, it places nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // Calls the function itself, since triggering the disabled action would not reach it. That
    // shows the function has its own check and does not rely on the menu.
    EXPECT_FALSE(CopySelectionToClipboard(*view));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    // A line beside a box is copyable.
    view->GetSelection()->Add(Boxes(*view).front());
    EXPECT_TRUE(Enabled(*view, Cmd::kCmdCopy));
}

TEST_F(CopyCommandTest, CopyPlacesTheSelectionAsAChartWithItsPictures)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    const std::vector<CQVBox*> boxes = Boxes(*view);
    ASSERT_GE(boxes.size(), 3u);
    // Three boxes out of the whole chart, so that the count read back below tells a copy of the
    // selection from a copy of everything.
    SelectOnly(*view, {boxes[0], boxes[1], boxes[2]});
    ASSERT_TRUE(Enabled(*view, Cmd::kCmdCopy));
    Run(*view, Cmd::kCmdCopy);

    const QMimeData* data = Clipboard();
    ASSERT_NE(data, nullptr);
    const QString chartMime = CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipChart);
    ASSERT_TRUE(data->hasFormat(chartMime)) << data->formats().join(' ').toStdString();
    // Starts at -1, so a header that was never read cannot pass for the zeros expected below.
    int32_t header[3] = {-1, -1, -1};
    XPtr<CProject> copied = ReadNative(data->data(chartMime), header);
    // Has boxes, has no drawing objects, and the reserved 0.
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(header[2], 0);
    ASSERT_TRUE(copied);
    EXPECT_EQ(CountBoxes(*copied), 3);

    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data(QString::fromLatin1(kMimePng)), "PNG"));
    // The size depends on the chart, so the check only rules out an empty or tiny picture.
    EXPECT_GT(png.width(), 10);
    EXPECT_GT(png.height(), 10);
    const QByteArray svg = data->data(QString::fromLatin1(kMimeSvg));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(80).toStdString();
    // Boxes copy as a chart, not as a text of their own.
    EXPECT_FALSE(data->hasText());

    // The copy leaves the view's selection and the document as they were.
    EXPECT_EQ(view->GetSelection()->Count(), 3);
    EXPECT_EQ(m_app->GetDocManager()->GetDocuments().size(), 1u);
}

TEST_F(CopyCommandTest, CopyContentsAndCopyFormatTakeOneBox)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    const std::vector<CQVBox*> boxes = Boxes(*view);
    ASSERT_GE(boxes.size(), 2u);
    CQVBox* box = boxes.front();
    QString expected;
    // Taken from the box before the copy, to compare with the plain text that reaches the
    // clipboard.
    ASSERT_TRUE(GetBoxContentsText(box, expected));

    // Both commands are about a single box, so two selected boxes must disable them.
    SelectOnly(*view, {boxes[0], boxes[1]});
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdCopyContents));
    EXPECT_FALSE(Enabled(*view, Cmd::kCmdCopyFormat));

    SelectOnly(*view, {box});
    ASSERT_TRUE(Enabled(*view, Cmd::kCmdCopyContents));
    Run(*view, Cmd::kCmdCopyContents);
    const QString contentMime = CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipContent);
    const QMimeData* data = Clipboard();
    ASSERT_NE(data, nullptr);
    // The private format holds a project of that one box, in the document's own file form.
    {
        QByteArray bytes = data->data(contentMime);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // Loads the bytes the way a file is loaded, from the buffer; the test writes no file of
        // that name.
        CQuorvinReaderDoc reader(m_app.Get());
        reader.Serialize(buffer, QStringLiteral("content.qvx"));
        ASSERT_NE(reader.GetProject(), nullptr);
        EXPECT_EQ(CountBoxes(*reader.GetProject()), 1);
    }
    EXPECT_EQ(data->text(), expected);
    EXPECT_FALSE(data->hasFormat(QString::fromLatin1(kMimeRichText)));
    // The first field is the person's name; every field is a line of its own.
    EXPECT_TRUE(expected.startsWith(QStringLiteral("Ava Lindqvist\r\n"))) << expected.toStdString();

    ASSERT_TRUE(Enabled(*view, Cmd::kCmdCopyFormat));
    Run(*view, Cmd::kCmdCopyFormat);
    // Fetched again, because the mime data of the earlier copy may be gone once the clipboard
    // changes.
    data = Clipboard();
    ASSERT_NE(data, nullptr);
    const QString setupMime = CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipSetup);
    // The whole list is compared: Copy Format leaves neither the text nor the contents of the copy
    // before it.
    EXPECT_EQ(data->formats(), QStringList{setupMime});
    EXPECT_FALSE(data->data(setupMime).isEmpty());
    // Only the one box stays selected.
    EXPECT_EQ(view->GetSelection()->Count(), 1);
    for (CQVBox* other : boxes) {
        EXPECT_EQ(view->GetSelection()->Contains(other), other == box);
    }
}

TEST_F(CopyCommandTest, CopyContentsOfABoxWithoutValuesPlacesOnlyThePrivateFormat)
{
    // The assistant's position loses its person: its box shows no values.
    CQuorvinReaderView* view = OpenView([](QByteArray& text) {
        // Taking out the reference to the person leaves the position in the chart but its box
        // without values. The text must match the sample letter for letter, or nothing is
        // replaced.
        text.replace("<qvml:position id=\"Record_2\" personRef=\"Person_2\"",
                     "<qvml:position id=\"Record_2\"");
    });
    ASSERT_NE(view, nullptr);
    view->setFocus();
    CQVBox* empty = nullptr;
    for (CQVBox* box : Boxes(*view)) {
        // The co-managers' frame has no values either, but cannot be selected.
        QString text;
        // Takes the first box that has no contents text and can be selected. The text is declared
        // inside the loop, so no box sees what another one left in it.
        if (empty == nullptr && !GetBoxContentsText(box, text) && box->IsSelectable()) {
            empty = box;
        }
    }
    ASSERT_NE(empty, nullptr);
    SelectOnly(*view, {empty});
    ASSERT_TRUE(Enabled(*view, Cmd::kCmdCopyContents));
    Run(*view, Cmd::kCmdCopyContents);
    const QMimeData* data = Clipboard();
    ASSERT_NE(data, nullptr);
    // With no values there is no plain text to offer, yet the command stays enabled and the box
    // itself is still copied.
    EXPECT_EQ(data->formats(),
              QStringList{CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipContent)});
}

TEST_F(CopyCommandTest, NativeDataIsTheFlagsAndTheObjectStreamAndReadsOnlyWhenWhole)
{
    ASSERT_NE(OpenView(), nullptr);
    // No selection is made, so the item stands for the whole document. The flags true and false
    // given here come out in the header as 0 for boxes and 1 for drawing objects.
    CQuorvinReaderSrvrItem item(m_document, true, false);
    QByteArray native;
    {
        // The inner scope ends the buffer before its array is read below.
        QBuffer buffer(&native);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(item.SerializeNative(buffer, true));
    }
    // The object-stream form is only for the time of the write.
    EXPECT_FALSE(m_document->IsObjectStream());
    int32_t header[3] = {-1, -1, -1};
    XPtr<CProject> back = ReadNative(native, header);
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 1);
    EXPECT_EQ(header[2], 0);
    ASSERT_TRUE(back);
    // The same number of boxes on both sides shows that the whole chart went through the stream.
    EXPECT_EQ(CountBoxes(*back), CountBoxes(*m_document->GetProject()));

    // Cut short or damaged, the data gives no project and no crash.
    for (const QByteArray& bad : {native.left(8), native.left(12), native.left(native.size() / 2),
                                  native.left(12) + QByteArray(500, '\x5A')}) {
        // A fresh document for each damaged piece, so that a project found afterwards could only
        // come from that piece. The pieces are a cut header, a header with nothing after it, half
        // of the data, and a whole header followed by 500 bytes of filler.
        auto document = std::make_unique<CQuorvinReaderDoc>(m_app.Get());
        CQuorvinReaderSrvrItem reader(document.get(), false, false);
        QByteArray bytes = bad;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(reader.SerializeNative(buffer, false)) << bad.size();
        EXPECT_EQ(document->GetProject(), nullptr);
    }
}

TEST_F(CopyCommandTest, ASelectedCommentCopiesAsItsTextAlone)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // Keeps the position and not the box: adding the comment rebuilds the scene, and the box is
    // then found again through its position.
    XObj* position = static_cast<XObj*>(Boxes(*view).front()->GetPosition());
    const XPtr<CDataUnknown> comment = AddDrawing(
        kDrawingComment, position, QStringLiteral("{\\rtf1\\ansi {\\b Budget} due\\par in May}"));
    ASSERT_TRUE(comment);
    // The change built the scene again.
    auto* box = dynamic_cast<CQVBox*>(view->GetChart()->FindBoxByPosition(position, 7));
    ASSERT_NE(box, nullptr);
    CQVElement* element = view->GetChart()->FindElement(comment.Get(), false);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->GetKind(), ekComment);
    SelectOnly(*view, {element});
    ASSERT_TRUE(Enabled(*view, Cmd::kCmdCopy));
    Run(*view, Cmd::kCmdCopy);
    const QMimeData* data = Clipboard();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->data(QString::fromLatin1(kMimeRichText)).startsWith("{\\rtf1"));
    const QString plain = data->text();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Budget due"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("in May")));
    EXPECT_FALSE(plain.contains(QLatin1Char('\\')));
    // A comment selected alone goes as text, so the chart format must be absent.
    EXPECT_FALSE(data->hasFormat(CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipChart)));

    // The box's copy takes its comment with it.
    SelectOnly(*view, {box});
    Run(*view, Cmd::kCmdCopy);
    int32_t header[3] = {};
    XPtr<CProject> copied = ReadNative(
        Clipboard()->data(CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipChart)), header);
    ASSERT_TRUE(copied);
    XPtr<XChart> chart;
    ASSERT_TRUE(GetCurrentChart(*copied, &chart));
    XPtr<XIterator> anchored;
    // The comment was selected on its own before and is not selected now, so it can only have come
    // along through its anchor to the box.
    ASSERT_TRUE(chart->GetAnchoredDrawings(anchored) && anchored);
    EXPECT_EQ(anchored->GetCount(), 1);
}

TEST_F(CopyCommandTest, ASingleFreeDrawingAlsoCopiesAsItself)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // Without an anchor the drawing stands free on the chart, which the kind checked below
    // confirms.
    const XPtr<CDataUnknown> drawing =
        AddDrawing(kDrawingTextBox, nullptr, QStringLiteral("Head office"));
    ASSERT_TRUE(drawing);
    CQVElement* element = view->GetChart()->FindElement(drawing.Get(), false);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->GetKind(), ekFreeObject);
    SelectOnly(*view, {element});
    ASSERT_TRUE(Enabled(*view, Cmd::kCmdCopy));
    Run(*view, Cmd::kCmdCopy);
    const QMimeData* data = Clipboard();
    ASSERT_NE(data, nullptr);
    const QString chartMime = CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipChart);
    int32_t header[3] = {-1, -1, -1};
    ASSERT_TRUE(ReadNative(data->data(chartMime), header));
    // No boxes but a drawing object: the reverse of the header that a copy of boxes alone gives.
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 1);
    // Unlike a comment, the free drawing goes both as a chart and as its own text, and the plain
    // text is offered as RTF too.
    EXPECT_EQ(data->text(), QStringLiteral("Head office"));
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(kMimeRichText)));

    // With a box beside it, the drawing is only part of the chart.
    element = view->GetChart()->FindElement(drawing.Get(), false);
    // The same drawing as before, so the missing text below is due to the box alone.
    SelectOnly(*view, {element, Boxes(*view).front()});
    Run(*view, Cmd::kCmdCopy);
    data = Clipboard();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(chartMime));
    EXPECT_FALSE(data->hasText());
}

}  // namespace
