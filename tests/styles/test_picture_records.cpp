/*
 * Checks how fills, lines, shadows, texts and pictures are interned as shared records and written
 * to a property log. A style value is interned into the project's cache, which must return the
 * same record for an equal value. GetName turns a record back into a style value, and a log
 * replayed into a fresh record must give an equal one. Embedded pictures keep their full bytes in
 * a store that the tests can make fail, while paths and web addresses are kept as text. Pictures
 * are created and found through the default picture, which is record 0 of its type.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>

#include "FormatRecordFixture.h"
#include "core/ResultCodes.h"
#include "storage/FileResult.h"
#include "styles/CBckFmt.h"
#include "styles/CBoxFmt.h"
#include "styles/CBoxStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPictureFmt.h"
#include "styles/CPictureImage.h"
#include "styles/CPictureUrl.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextFmt.h"
#include "styles/CTextStyle.h"
#include "styles/FormatRecordSupport.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Only the background bit is in the mask, so the fill is the one part of the box style that counts
// when it is interned.
XPtr<XPropT<CBoxStyle>> Fill(uint32_t kind, COLORREF color)
{
    auto box = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kMaskBackground);
    box->background.kind = kind;
    box->background.color = color;
    return box;
}

// The size must be at least 1, because the last byte is overwritten in place. Two results of one
// size with different last characters differ in that byte alone.
QByteArray Bytes(int size, char last)
{
    QByteArray bytes(size, 'p');
    bytes[size - 1] = last;
    return bytes;
}

class PictureRecordTest : public FormatRecordTest {
protected:
    // The cast is to a reference, so a record of another type throws std::bad_cast here instead of
    // handing a null to the tests.
    CPictureUrl& Pictures()
    {
        return dynamic_cast<CPictureUrl&>(*m_project->FindCachedRecord(kTypePictureUrl, 0));
    }
    // Format code and name are the same on each call, so two pictures made here can differ only by
    // their bytes. The result is null when no picture was created.
    XPtr<CPictureUrl> Embedded(const QByteArray& bytes)
    {
        XPtr<CPictureUrl> picture;
        Pictures().CreateEmbedded(&picture, 2, static_cast<int32_t>(bytes.size()),
                                  bytes.constData(), QStringLiteral("photo.png"));
        return picture;
    }
};

}  // namespace

// No colour and white must meet in one record: kNoColor is turned into 0xFFFFFF before the lookup,
// so interning either of them returns the same pointer.
TEST_F(PictureRecordTest, ColourFillOfNoColourIsStoredWhite)
{
    auto* record = dynamic_cast<CBckFmt*>(
        m_project->InternValue(Fill(CBackgroundValue::kSimpleColor, kNoColor).Get(), kTypeBckFmt));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->color, 0xFFFFFFu);
    EXPECT_EQ(
        m_project->InternValue(Fill(CBackgroundValue::kSimpleColor, kNoColor).Get(), kTypeBckFmt),
        record);
    EXPECT_EQ(
        m_project->InternValue(Fill(CBackgroundValue::kSimpleColor, 0xFFFFFF).Get(), kTypeBckFmt),
        record);
    CPropertyLog log;
    record->WriteProperties(log);
    // A colour fill writes its kind and its colour and nothing about pictures, gradients or
    // rectangles.
    EXPECT_EQ(log.Ids(), (std::vector<int32_t>{CBckFmt::kIdKindFlags, CBckFmt::kIdColor}));

    // Every fill gives back a picture: the default one when it has none.
    auto back = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kMaskBackground);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    EXPECT_EQ(back->background.kind, CBackgroundValue::kSimpleColor);
    EXPECT_EQ(back->background.picture.Root(), static_cast<XObj*>(&Pictures()));
}

TEST_F(PictureRecordTest, ValuesThatNeverCompareEqualShareOneRecord)
{
    // Each value, interned again, must find its record: a value that never equals its own
    // record would add one record per intern.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto line = [&](double width) {
        auto l = MakeStyle<CLineStyle>(kPropLineStyle, 0x0F);
        l->style = kPenSolid;
        l->width = width;
        return l;
    };
    auto shadow = [](int32_t kind) {
        auto s = MakeStyle<CShadowStyle>(kPropBoxShadow, CShadowStyle::kAllFieldsMask);
        s->style = kind;
        return s;
    };
    auto image = [](int32_t mode) {
        auto i = MakeStyle<CQvImageStyle>(kPropImageStyle, CPictureFmt::kRecordBits);
        i->sizeMode = mode;
        return i;
    };
    const struct {
        const char* what;
        // Builds a new style object on each call, so a record can only be found again by its value
        // and not by the identity of the object it was made from.
        std::function<XPtr<XProperty>()> make;
        int32_t type;
    } cases[] = {
        {"NaN width", [&] { return XPtr<XProperty>(line(nan).Get()); }, kTypeLineFmt},
        {"infinite width",
         [&] { return XPtr<XProperty>(line(std::numeric_limits<double>::infinity()).Get()); },
         kTypeLineFmt},
        {"shadow kind 20", [&] { return XPtr<XProperty>(shadow(20).Get()); }, kTypeShadow},
        {"shadow kind -3", [&] { return XPtr<XProperty>(shadow(-3).Get()); }, kTypeShadow},
        {"fill kind 9", [&] { return XPtr<XProperty>(Fill(9, 0x123456).Get()); }, kTypeBckFmt},
        {"size mode 7", [&] { return XPtr<XProperty>(image(7).Get()); }, kTypePictureFmt},
        {"size mode -1", [&] { return XPtr<XProperty>(image(-1).Get()); }, kTypePictureFmt},
    };
    for (const auto& c : cases) {
        CDataCached* first = m_project->InternValue(c.make().Get(), c.type);
        ASSERT_NE(first, nullptr) << c.what;
        // The first intern may add a record; the three that follow must all find that one.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_project->InternValue(c.make().Get(), c.type), first) << c.what;
        }
    }
    // Out-of-range kinds are no shadow and no fill.
    EXPECT_EQ(m_project->InternValue(shadow(20).Get(), kTypeShadow),
              m_project->InternValue(shadow(CShadowStyle::kShadowNone).Get(), kTypeShadow));
    // The colour is 0 on both sides, so the fills differ only in kind: 9 has to be reduced to
    // kNone for them to share a record.
    EXPECT_EQ(m_project->InternValue(Fill(9, 0).Get(), kTypeBckFmt),
              m_project->InternValue(Fill(CBackgroundValue::kNone, 0).Get(), kTypeBckFmt));
}

// Each gated property is tried at two adjacent versions, the last that leaves it out and the first
// that writes it. For the wrap property these are 0x700F1 and 0x700F2, so a gate that is off by
// one fails one of the two rows.
TEST_F(PictureRecordTest, VersionGatesSitAtTheirVersions)
{
    XPtr<CPictureUrl> photo = Embedded(Bytes(10, 'a'));
    ASSERT_TRUE(photo);
    // The fill has to be a picture fill: a colour fill writes only its kind and colour, so the
    // rectangle flags would be absent at every version.
    auto fill = Fill(CBackgroundValue::kPicture, 0x010203);
    fill->background.picture = XPtr<XObj>(photo.Get());
    auto* background = m_project->InternValue(fill.Get(), kTypeBckFmt);
    auto text = MakeStyle<CTextStyle>(kPropTextStyle, CTextStyle::kAllFieldsMask);
    text->SetFaceName(QStringLiteral("Arial"));
    auto* textRecord = m_project->InternValue(text.Get(), kTypeTextFmt);
    auto box = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kAllFieldsMask);
    auto* boxRecord = m_project->InternValue(box.Get(), kTypeBoxFmt);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(textRecord, nullptr);
    ASSERT_NE(boxRecord, nullptr);
    const struct {
        CDataCached* record;
        int32_t gatedId;
        int32_t version;
        bool written;
    } cases[] = {
        {textRecord, CTextFmt::kIdWrap, 0x700F1, false},
        {textRecord, CTextFmt::kIdWrap, 0x700F2, true},
        {background, CBckFmt::kIdRectFlags, 0x710F1, false},
        {background, CBckFmt::kIdRectFlags, 0x710F2, true},
        {boxRecord, CBoxFmt::kIdBoxFlags, 0x820F1, false},
        {boxRecord, CBoxFmt::kIdBoxFlags, 0x820F2, true},
    };
    for (const auto& c : cases) {
        // The version reaches the record through the log, so the same record can be written for
        // several versions without being changed.
        CPropertyLog log(c.version);
        c.record->WriteProperties(log);
        const std::vector<int32_t> ids = log.Ids();
        EXPECT_EQ(std::find(ids.begin(), ids.end(), c.gatedId) != ids.end(), c.written)
            << std::hex << c.gatedId << " at " << c.version;
    }
}

TEST_F(PictureRecordTest, EmbeddedFormatCodesFitInAByteAndNameAFormat)
{
    const QByteArray bytes = Bytes(40, 'x');
    // 256 and 258 would become 0 and 2 if cut down to a byte, and -1 would become 255. Since 2 and
    // 255 are accepted codes, the range must be checked on the full integer before it is narrowed.
    for (const int32_t format : {0, -1, 256, 258, INT32_MIN}) {
        XPtr<CPictureUrl> picture;
        Pictures().CreateEmbedded(&picture, format, static_cast<int32_t>(bytes.size()),
                                  bytes.constData(), QStringLiteral("a.png"));
        EXPECT_TRUE(picture.IsNull()) << format;
    }
    XPtr<CPictureUrl> kept;
    // 255 is the largest code that fits in a byte and must come back unchanged.
    Pictures().CreateEmbedded(&kept, 255, static_cast<int32_t>(bytes.size()), bytes.constData(),
                              QStringLiteral("a.png"));
    ASSERT_FALSE(kept.IsNull());
    EXPECT_EQ(255, kept->formatCode);
}

TEST_F(PictureRecordTest, GradientFillRoundTrip)
{
    // The two colours and the variant all have different values, so fields swapped in writing or
    // reading would show.
    auto fill = Fill(CBackgroundValue::kGradient, 0x112233);
    fill->background.flags = CBackgroundValue::kFlagBoxAligned;
    fill->background.gradStyle = CBackgroundValue::kGradientDiagonalUp;
    fill->background.gradType = CBackgroundValue::kGradientDouble;
    fill->background.gradVar = 7;
    fill->background.gradColor2 = 0x445566;
    auto* record = dynamic_cast<CBckFmt*>(m_project->InternValue(fill.Get(), kTypeBckFmt));
    ASSERT_NE(record, nullptr);
    CPropertyLog log;
    record->WriteProperties(log);
    XPtr<CDataUnknown> read = Fresh(kTypeBckFmt, 20);
    log.ReplayInto(*read);
    // The record that was read is compared with the style value itself, which shows that the log
    // carried everything the comparison looks at.
    EXPECT_TRUE(dynamic_cast<CBckFmt&>(*read).IsEqualTo(fill.Get()));
    auto back = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kMaskBackground);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    EXPECT_EQ(back->background.gradStyle, CBackgroundValue::kGradientDiagonalUp);
    EXPECT_EQ(back->background.gradType, CBackgroundValue::kGradientDouble);
    EXPECT_EQ(back->background.gradVar, 7);
    EXPECT_EQ(back->background.gradColor2, 0x445566u);
    // The flags share a property with the kind, so this also shows that the two are separated
    // again.
    EXPECT_EQ(back->background.flags, CBackgroundValue::kFlagBoxAligned);
}

TEST_F(PictureRecordTest, TextureReadWithKindOnlyGetsTheDefaults)
{
    XPtr<CDataUnknown> read = Fresh(kTypeBckFmt, 30);
    const uint8_t kind = CBackgroundValue::kTexture;
    // The kind arrives as a single byte and is the only property set. Setting it must already
    // supply a picture and a placement, because no later property will.
    read->SetPropertyById(CBckFmt::kIdKindFlags, &kind, 0);
    auto& fill = dynamic_cast<CBckFmt&>(*read);
    EXPECT_EQ(fill.firstValue.GetObject(), static_cast<XObj*>(&Pictures()));
    auto* placement = dynamic_cast<CPictureFmt*>(fill.secondValue.GetObject());
    ASSERT_NE(placement, nullptr);
    // The placement is a record of its own, held as the second value; the picture is the first.
    EXPECT_EQ(placement->pictureFlags, CBckFmt::kTexturePlacement);
    EXPECT_DOUBLE_EQ(placement->frame.right, 20.0 / 72);
    EXPECT_DOUBLE_EQ(placement->frame.bottom, 25.0 / 72);

    // The fill gives back a texture of the default picture.
    auto back = MakeStyle<CQvImageStyle>(kPropImageStyle, CQvImageStyle::kMaskBackground);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(fill.GetName(target));
    EXPECT_EQ(back->background.kind, CBackgroundValue::kTexture);
    EXPECT_EQ(back->background.placement, CBckFmt::kTexturePlacement);
    // Only the background bit may be set afterwards, so the other fields of the image style do not
    // count as given.
    EXPECT_EQ(back->GetMask(), CQvImageStyle::kMaskBackground);
}

// A picture fill is split in two: the picture becomes the record's first value, while placement
// and size must survive the way into the record and back.
TEST_F(PictureRecordTest, PictureFillKeepsPictureAndPlacement)
{
    XPtr<CPictureUrl> photo = Embedded(Bytes(10, 'a'));
    ASSERT_TRUE(photo);
    auto fill = Fill(CBackgroundValue::kPicture, 0x010203);
    fill->background.picture = XPtr<XObj>(photo.Get());
    fill->background.placement =
        CBackgroundValue::kPlacementCenter | CBackgroundValue::kPlacementKeepAspect;
    fill->background.size = {1.5, 2.0};
    fill->background.rectFlags = 1;
    fill->background.rect = {1, 2, 3, 4};
    auto* record = dynamic_cast<CBckFmt*>(m_project->InternValue(fill.Get(), kTypeBckFmt));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(m_project->InternValue(fill.Get(), kTypeBckFmt), record);
    EXPECT_EQ(record->firstValue.GetObject(), static_cast<XObj*>(photo.Get()));

    auto back = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kMaskBackground);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    const CBackgroundValue& b = back->background;
    EXPECT_EQ(b.picture.Root(), static_cast<XObj*>(photo.Get()));
    EXPECT_EQ(b.placement, fill->background.placement);
    EXPECT_DOUBLE_EQ(b.size.width, 1.5);
    EXPECT_DOUBLE_EQ(b.size.height, 2.0);
    EXPECT_EQ(b.rect, (RECT{1, 2, 3, 4}));
    // Closes the circle: the style value given back is equal enough to the first one to find the
    // same record.
    EXPECT_EQ(m_project->InternValue(back.Get(), kTypeBckFmt), record);

    // The picture and the placement are visited first and written as ids.
    CPropertyLog log;
    // AcceptAction both reports the referenced objects and writes the properties, so one log
    // serves the checks on the references and on the ids.
    record->AcceptAction(log);
    ASSERT_EQ(log.m_references.size(), 2u);
    EXPECT_EQ(log.m_references[0], static_cast<CDataUnknown*>(photo.Get()));
    EXPECT_EQ(log.Value<int32_t>(CBckFmt::kIdFirstValue), photo->GetId());
    XPtr<CDataUnknown> read = Fresh(kTypeBckFmt, 31);
    // The log holds the picture only as an id, so the record being read must find the object by
    // that id again to equal the fill.
    log.ReplayInto(*read);
    EXPECT_TRUE(dynamic_cast<CBckFmt&>(*read).IsEqualTo(fill.Get()));
    CPropertyLog older(kFormatVersion7);
    record->WriteProperties(older);
    // The fill does have a rectangle, so it is missing here only because of the version of the
    // log.
    EXPECT_EQ(older.Find(CBckFmt::kIdRect), nullptr);
}

TEST_F(PictureRecordTest, EmbeddedPictureWritesItsBytesFromTheStore)
{
    const QByteArray bytes = Bytes(3000, 'z');
    XPtr<CPictureUrl> photo = Embedded(bytes);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->kind, CPictureUrl::kKindEmbedded);
    EXPECT_EQ(photo->byteLength, 3000);
    // The record itself keeps just the first kPrefixSize bytes; the length of 3000 is kept beside
    // them and the rest comes from the store.
    EXPECT_EQ(photo->block.size(), CPictureUrl::kPrefixSize);
    // Embedding the same bytes again must return the record already there.
    EXPECT_EQ(Embedded(bytes), photo);

    CPropertyLog log;
    photo->WriteProperties(log);
    // An embedded picture writes neither kind nor path, unlike one known by its address, which
    // writes exactly those two.
    EXPECT_EQ(log.Ids(), (std::vector<int32_t>{CPictureUrl::kIdFormatCode, CPictureUrl::kIdBytes,
                                               CPictureUrl::kIdName}));
    EXPECT_EQ(log.Find(CPictureUrl::kIdBytes)->bytes, bytes);
    EXPECT_EQ(log.m_failure, 0);

    // Read back into another record: its own store entry, the same value.
    XPtr<CDataUnknown> read = Fresh(kTypePictureUrl, 50);
    log.ReplayInto(*read);
    auto& copy = dynamic_cast<CPictureUrl&>(*read);
    EXPECT_NE(copy.pictureNumber, photo->pictureNumber);
    auto value = MakeStyle<CPictureImage>(kPropPictureImage, CPictureUrl::kPictureBit);
    XVariant target = XVariant::InitObject(value.Get());
    ASSERT_TRUE(photo->GetName(target));
    EXPECT_EQ(value->pictureData.Bytes(), bytes);
    EXPECT_EQ(value->pictureKind, CPictureUrl::kKindEmbedded);
    // The copy has another picture number but still compares equal, so equality must rest on the
    // bytes and not on the number.
    EXPECT_TRUE(copy.IsEqualTo(value.Get()));
}

TEST_F(PictureRecordTest, PicturesDifferingAfterTheFirstKilobyteAreTwo)
{
    XPtr<CPictureUrl> first = Embedded(Bytes(2000, 'a'));
    XPtr<CPictureUrl> second = Embedded(Bytes(2000, 'b'));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The kept prefixes are equal, so only the bytes beyond them tell the two pictures apart.
    // Comparing the blocks alone would merge them and lose one picture.
    EXPECT_EQ(first->block, second->block);
}

// Sizes around the digest's words and lanes: the same bytes give one record, bytes differing
// only in their last byte or only in a trailing zero give another.
TEST_F(PictureRecordTest, PicturesOfEveryLengthAreKeptApartByTheirLastByte)
{
    for (const int size : {1, 7, 8, 9, 31, 32, 33, 40, 1000, 4099}) {
        // Adds the size to the message of each failure in this pass, since the checks below do not
        // print it.
        SCOPED_TRACE(size);
        XPtr<CPictureUrl> first = Embedded(Bytes(size, 'a'));
        XPtr<CPictureUrl> again = Embedded(Bytes(size, 'a'));
        XPtr<CPictureUrl> other = Embedded(Bytes(size, 'b'));
        QByteArray longer = Bytes(size, 'a');
        // For size 7 this gives 8 bytes ending in zero. A digest that fills its last word with
        // zeros and leaves out the length would take both for the same picture.
        longer.append('\0');
        XPtr<CPictureUrl> padded = Embedded(longer);
        ASSERT_TRUE(first && again && other && padded);
        EXPECT_EQ(first, again);
        EXPECT_NE(first, other);
        EXPECT_NE(first, padded);
        EXPECT_NE(other, padded);
    }
}

TEST_F(PictureRecordTest, BytesThatCannotBeKeptOrReadAreReported)
{
    // The store refuses the bytes: the picture keeps none and the error is kept.
    Store().m_failWrites = true;
    m_project->SetLastError(kResultOk, true);
    XPtr<CPictureUrl> lost = Embedded(Bytes(10, 'q'));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->pictureNumber, 0);
    EXPECT_EQ(lost->byteLength, 0);
    EXPECT_EQ(m_project->GetLastError(), CPictureUrl::kErrBytesNotKept);
    EXPECT_EQ(Store().m_entries.size(), 0u);
    // Saving it fails instead of writing a picture without bytes.
    CPropertyLog log;
    lost->WriteProperties(log);
    // The failure is reported through the log, so whoever is saving learns of it and does not end
    // up with a file that lacks the picture.
    EXPECT_EQ(log.m_failure, kFileNoData);
    EXPECT_EQ(log.Find(CPictureUrl::kIdBytes), nullptr);

    Store().m_failWrites = false;
    XPtr<CPictureUrl> kept = Embedded(Bytes(10, 'r'));
    // Switched on only after the picture is in the store, so that the failure falls on reading the
    // bytes back while writing.
    Store().m_failOpens = true;
    CPropertyLog unreadable;
    kept->WriteProperties(unreadable);
    EXPECT_EQ(unreadable.m_failure, kFileNoData);
    EXPECT_EQ(unreadable.Find(CPictureUrl::kIdBytes), nullptr);
}

TEST_F(PictureRecordTest, AddressesAreKeptAsWrittenAndOpenNothing)
{
    XPtr<CPictureUrl> none;
    EXPECT_FALSE(Pictures().CreateFromPath(&none, QString(), CPictureUrl::kKindPath));
    EXPECT_FALSE(none);
    // Record 0 is the default picture. A record 1 at this point would mean that the empty address
    // had been added although it was refused.
    EXPECT_EQ(m_project->FindCachedRecord(kTypePictureUrl, 1), nullptr);

    XPtr<CPictureUrl> path;
    ASSERT_TRUE(Pictures().CreateFromPath(&path, QStringLiteral("C:/Photos/Ann.JPG"),
                                          CPictureUrl::kKindPath));
    EXPECT_EQ(path->name, QStringLiteral("C:/Photos/Ann.JPG"));
    XPtr<CPictureUrl> otherCase;
    ASSERT_TRUE(Pictures().CreateFromPath(&otherCase, QStringLiteral("c:/photos/ann.jpg"),
                                          CPictureUrl::kKindPath));
    // Addresses are compared letter by letter, so two spellings of one path are two pictures even
    // where a file system would treat them as the same.
    EXPECT_NE(otherCase, path);
    XPtr<CPictureUrl> url;
    ASSERT_TRUE(Pictures().CreateFromPath(&url, QStringLiteral("https://example.invalid/a.png"),
                                          CPictureUrl::kKindUrl));
    XPtr<CPictureUrl> again;
    Pictures().CreateFromPath(&again, QStringLiteral("https://example.invalid/a.png"),
                              CPictureUrl::kKindUrl);
    EXPECT_EQ(again, url);
    // Only the picture manager is told; it decides what is opened.
    EXPECT_EQ(CFakePictures::s_log,
              (EventLog{"path C:/Photos/Ann.JPG create", "path c:/photos/ann.jpg create",
                        "url https://example.invalid/a.png create"}));

    CPropertyLog log;
    url->WriteProperties(log);
    EXPECT_EQ(log.Ids(), (std::vector<int32_t>{CPictureUrl::kIdKind, CPictureUrl::kIdPath}));
    QString shown;
    url->GetDisplayName(shown);
    EXPECT_EQ(shown, QStringLiteral("https://example.invalid/a.png"));

    // A picture is set once.
    m_project->SetLastError(kResultOk, true);
    auto value = MakeStyle<CPictureImage>(kPropPictureImage, CPictureUrl::kPictureBit);
    value->pictureKind = CPictureUrl::kKindUrl;
    value->pictureUrl = XVariant::InitString(QStringLiteral("https://example.invalid/b.png"));
    // The record already holds an address, so SetName must refuse the new one, report it through
    // the last error and leave the name as it was.
    url->SetName(XVariant::InitObject(value.Get()));
    EXPECT_EQ(m_project->GetLastError(), CPictureUrl::kErrAlreadySet);
    EXPECT_EQ(url->name, QStringLiteral("https://example.invalid/a.png"));
}

TEST_F(PictureRecordTest, FindingPictures)
{
    XPtr<CPictureUrl> photo = Embedded(Bytes(10, 'f'));
    ASSERT_TRUE(photo);
    XPtr<CPictureUrl> found;
    // The number finds a picture by its store entry, whereas FindById below uses the id of the
    // record.
    EXPECT_TRUE(Pictures().FindEmbedded(&found, photo->pictureNumber));
    EXPECT_EQ(found, photo);
    // Emptied between the searches, so that a result left over from the last one cannot pass for a
    // new find.
    found.ResetObjectPtr();
    EXPECT_TRUE(Pictures().FindById(&found, photo->GetId()));
    EXPECT_EQ(found, photo);
    found.ResetObjectPtr();
    EXPECT_FALSE(Pictures().FindEmbedded(&found, 999));

    qvplatform::CMemoryByteStream stream(Bytes(10, 'f').constData(), 10);
    XPtr<CPictureUrl> streamed;
    ASSERT_TRUE(Pictures().CreateFromStream(&streamed, 2, &stream, QStringLiteral("photo.png")));
    // The same bytes, format code and name reach the same record whether they come from memory or
    // from a stream.
    EXPECT_EQ(streamed, photo);
}
