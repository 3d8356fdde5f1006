/*
 * Tests which images CPictureUrl::CollectUsage reports for each usage mode, and what
 * RefreshFinishedPictures tells the project once downloads finish. The fixture binds its own
 * entity creators and a picture manager that needs no network, then builds one small project whose
 * values, drawings and backgrounds point to seven pictures. Entities answer their picture through
 * GetName and their image style through GetStyle, and the project writes events to a log that the
 * refresh test searches. That test also installs three plain functions as services, which reach
 * its data through static variables. Creators, manager maker and services are global, so they are
 * put back afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "FormatRecordFixture.h"
#include "definitions/XChFieldDef.h"
#include "styles/CBckFmt.h"
#include "styles/CBoxStyle.h"
#include "styles/CPictureUrl.h"
#include "styles/CQvImageStyle.h"
#include "styles/CQvImgFilter.h"
#include "styles/PictureRefresh.h"
#include "styles/PictureWalks.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Release does nothing because the manager's maps own the images; a caller that releases one must
// not destroy it.
class CFakeImage final : public IQvImage {
public:
    explicit CFakeImage(int32_t kind) : m_kind(kind) {}
    int32_t GetSourceKind() override { return m_kind; }
    void Release() override {}

private:
    int32_t m_kind;
};

// A picture manager that makes an image for every address it is asked to create, and whose
// finished downloads are its images.
class CImagePictures final : public IQvImgMgr {
public:
    IQvStreamMgr* GetStreamManager() override { return &m_store; }
    IDwnldNotify* GetNotifySink() override { return nullptr; }
    void SetNotifySink(IDwnldNotify*) override {}
    // The manager frees itself here, so it has to come from new, as in MakeImagePictures. Its
    // images go with it, since the maps hold them by unique_ptr.
    void Delete() override { delete this; }
    // Paths and URLs have separate maps, so one name used both ways gives two images with
    // different source kinds.
    IQvImage* GetFilePicture(const QString& path, bool create) override
    {
        return Image(m_paths, path, create, IQvImage::kImagePath);
    }
    IQvImage* GetUrlPicture(const QString& url, bool create) override
    {
        return Image(m_urls, url, create, IQvImage::kImageUrl);
    }
    // Undoes AsDownload: the pointer passed in as a CQvImg is really one of the fake images. It
    // may only travel as a handle, because there is no CQvImg behind it.
    IQvImage* CompleteFinished(CQvImg* picture) override
    {
        return reinterpret_cast<IQvImage*>(picture);
    }
    static CQvImg* AsDownload(IQvImage* image) { return reinterpret_cast<CQvImg*>(image); }

private:
    using ImageMap = std::map<QString, std::unique_ptr<CFakeImage>>;
    // Gives the same image for each request of a name, which lets tests compare images by pointer.
    // With create false, an unknown name returns null and the map stays as it was.
    static IQvImage* Image(ImageMap& map, const QString& name, bool create, int32_t kind)
    {
        auto found = map.find(name);
        if (found == map.end() && create) {
            found = map.emplace(name, std::make_unique<CFakeImage>(kind)).first;
        }
        return found == map.end() ? nullptr : found->second.get();
    }

    CFakeStore m_store;
    ImageMap m_paths;
    ImageMap m_urls;
};

IQvImgMgr* MakeImagePictures(IQvStreamMgr*, int32_t, bool)
{
    return new CImagePictures;
}

// An entity whose value may be a picture and that answers an image style.
class CShowing final : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    bool GetStyle(XProperty& property, uint8_t) override
    {
        // Anything but an image style property is declined. Only two fields are written, and the
        // record's mask isn't touched here.
        auto* image = dynamic_cast<XPropT<CQvImageStyle>*>(&property);
        if (!image) {
            return false;
        }
        image->GetRecord().sizeMode = m_sizeMode;
        image->GetRecord().imageSwitch1 = m_switch;
        return true;
    }

    XVariant m_value;
    int32_t m_sizeMode = CQvImageStyle::kSizeStandard;
    uint8_t m_switch = 0;
};

class CPictureField final : public CTestEntity, public XChFieldDef {
public:
    CPictureField(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CTestEntity(owner, id, typeCode)
    {
    }
    XChFieldDef* AsFieldDef() override { return this; }
    // The qualified call matters: a bare GetId() would call this same function without end.
    int32_t GetId() override { return CDataUnknown::GetId(); }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_baseType); }
    int32_t GetBaseType() override { return m_baseType; }
    int32_t GetKind() override { return m_scope; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    // The defaults describe a picture field that belongs to persons. Build changes one of these
    // two members for each of the other three fields.
    int32_t m_baseType = kFieldBasePicture;
    int32_t m_scope = kFieldScopePerson;
};

// A creator receives an owner and an id but no type code, and a plain function pointer can't carry
// one. The code is therefore fixed as a template argument, with one instance for each type.
template <int32_t TypeCode>
bool CreateShowing(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CShowing(owner, id, TypeCode));
    return true;
}
bool CreatePictureField(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CPictureField(owner, id, kTypeFieldDef));
    return true;
}

constexpr int32_t kPersonField = 1;
constexpr int32_t kPositionField = 2;
constexpr int32_t kTextField = 3;
constexpr int32_t kRecordField = 4;

// scenario 1 / hierarchy 1 holds person 1 and record 11 (each with a value of its picture
// field) and chart 21 with two drawings and sub-chart 41, whose position 31 holds
// position 32 with values and formats of both picture fields. The backgrounds hold a texture and
// a picture.
class PictureUsageTest : public ::testing::Test {
protected:
    PictureUsageTest()
    {
        // The order counts: the regular creators are registered first, so that the test's own,
        // bound further down, are the ones in force when Build creates objects.
        RegisterFormatRecordTypes();
        RegisterDataCreators();
        m_oldMaker = SetImgMgrMaker(&MakeImagePictures);
        m_project = XPtr<CTestProject>(new CTestProject(nullptr, &m_log));
        m_project->Attach();
        // The two arrays run in parallel: entry i of makers builds objects of the code showing[i].
        // A new type must go at the same place in both.
        const int32_t showing[] = {kTypeScenario, kTypeHierarchy, kTypePerson,
                                   kTypeChart,    kTypeDrawing,   kTypeSubChart,
                                   kTypePosition, kTypeFieldVal,  kTypeFieldFmt};
        const CreateFunction makers[] = {
            &CreateShowing<kTypeScenario>, &CreateShowing<kTypeHierarchy>,
            &CreateShowing<kTypePerson>,   &CreateShowing<kTypeChart>,
            &CreateShowing<kTypeDrawing>,  &CreateShowing<kTypeSubChart>,
            &CreateShowing<kTypePosition>, &CreateShowing<kTypeFieldVal>,
            &CreateShowing<kTypeFieldFmt>};
        for (size_t i = 0; i < std::size(showing); ++i) {
            // BindCreateFunction returns the creator it replaces, which is kept with its type so
            // that the destructor can bind it again.
            m_old.emplace_back(showing[i], BindCreateFunction(showing[i], makers[i]));
        }
        m_old.emplace_back(kTypeFieldDef, BindCreateFunction(kTypeFieldDef, &CreatePictureField));
        Build();
    }
    ~PictureUsageTest() override
    {
        // The project is let go first, while the creators and the manager maker it was built with
        // are still in place.
        m_project.ResetObjectPtr();
        for (const auto& [type, maker] : m_old) {
            BindCreateFunction(type, maker);
        }
        SetImgMgrMaker(m_oldMaker);
    }

    // Creates the child through the creator bound to its type, then casts to the test's class. The
    // result is null if the creator made something else.
    template <class T = CShowing>
    T* Make(CDataUnknown* owner, int32_t type, int32_t id)
    {
        return dynamic_cast<T*>(m_project->CreateObject(owner, type, id, nullptr));
    }
    // Interns an address and keeps a counted reference in m_pictures, so the fixture's raw
    // pointers stay valid. Addresses must be distinct within a kind, or two pictures would share
    // one fake image and the usage test couldn't tell them apart.
    CPictureUrl* Picture(const char* address, int32_t kind)
    {
        XPtr<CPictureUrl> picture;
        CPictureUrl::InternAddress(m_project.Get(), &picture, QString::fromLatin1(address), kind);
        m_pictures.push_back(picture);
        return picture.Get();
    }
    static XVariant Shows(CPictureUrl* picture)
    {
        // The null check has to come first because the cast below dereferences the picture. A null
        // picture gives a variant that holds a null object.
        if (!picture) {
            return XVariant::InitObject(nullptr);
        }
        return XVariant::InitObject(&static_cast<CDataCached&>(*picture));
    }
    // Only the background bit is in the mask, so the other box fields don't count. The interned
    // result isn't kept and no entity here points to it, so a usage walk has to find it among the
    // project's own records.
    void Fill(uint32_t kind, CPictureUrl* picture)
    {
        auto fill = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kMaskBackground);
        fill->background.kind = kind;
        fill->background.picture = XPtr<XObj>(static_cast<CDataCached*>(picture));
        fill->background.size = {1.0, 1.0};
        m_project->InternValue(fill.Get(), kTypeBckFmt);
    }

    void Build()
    {
        // Field 1 keeps the defaults, 2 and 4 get position and record scope, and 3 gets another
        // base type. The values and formats made further down use the same ids as their fields.
        Make<CPictureField>(m_project.Get(), kTypeFieldDef, kPersonField);
        Make<CPictureField>(m_project.Get(), kTypeFieldDef, kPositionField)->m_scope =
            kFieldScopePosition;
        Make<CPictureField>(m_project.Get(), kTypeFieldDef, kTextField)->m_baseType = 1;
        Make<CPictureField>(m_project.Get(), kTypeFieldDef, kRecordField)->m_scope =
            kFieldScopeRecord;

        m_texture = Picture("/t.png", CPictureUrl::kKindPath);
        m_background = Picture("/b.png", CPictureUrl::kKindPath);
        m_drawn = Picture("https://example.com/d.png", CPictureUrl::kKindUrl);
        m_drawnPath = Picture("/d.png", CPictureUrl::kKindPath);
        m_photo = Picture("https://example.com/p.png", CPictureUrl::kKindUrl);
        m_recordPhoto = Picture("/r.png", CPictureUrl::kKindPath);
        m_boxPhoto = Picture("https://example.com/x.png", CPictureUrl::kKindUrl);
        Fill(CBackgroundValue::kTexture, m_texture);
        Fill(CBackgroundValue::kPicture, m_background);

        CShowing* scenario = Make(m_project.Get(), kTypeScenario, 1);
        CShowing* hierarchy = Make(scenario, kTypeHierarchy, 1);
        m_person = Make(hierarchy, kTypePerson, 1);
        Make(m_person, kTypeFieldVal, kPersonField)->m_value = Shows(m_photo);
        // Hierarchies list their records under -9, which has no creator of its own.
        XPtr<CShowing> listed(new CShowing(hierarchy, 11, kTypeOffice));
        auto* record = dynamic_cast<CShowing*>(
            m_project->CreateObject(hierarchy, kTypeOffice, 11, listed.Get()));
        // A failed ASSERT returns from the enclosing function and needs it to return void, which a
        // constructor can't offer; Build can. The chart and everything below it would then not be
        // created.
        ASSERT_NE(record, nullptr);
        Make(record, kTypeFieldVal, kRecordField)->m_value = Shows(m_recordPhoto);
        CShowing* chart = Make(hierarchy, kTypeChart, 21);
        Make(chart, kTypeDrawing, 1)->m_value = Shows(m_drawn);
        Make(chart, kTypeDrawing, 2)->m_value = Shows(m_drawnPath);
        CShowing* subChart = Make(chart, kTypeSubChart, 41);
        CShowing* top = Make(subChart, kTypePosition, 31);
        // Position 32 lies inside position 31, not directly in the sub-chart, so its picture is
        // found only by going down into nested positions.
        m_position = Make(top, kTypePosition, 32);
        Make(m_position, kTypeFieldVal, kPositionField)->m_value = Shows(m_boxPhoto);
        CShowing* boxFormat = Make(m_position, kTypeFieldFmt, kPositionField);
        // With these two values the image sizes the box, which the refresh test sees as event
        // 4096. The format made after it keeps the defaults and leads to 8192.
        boxFormat->m_sizeMode = 2;
        boxFormat->m_switch = 1;
        // Position 32 has this format but no value for field 1, so the picture has to come from
        // the person.
        Make(m_position, kTypeFieldFmt, kPersonField);
    }

    IQvImage* ImageOf(CPictureUrl* picture) { return picture->GetImage(); }
    // Runs on a single cached picture, yet the result covers the whole project, as the expected
    // list of seven shows. The cast to a reference throws if the record isn't a CPictureUrl.
    XPtr<CQvImgFilter> Usage(int32_t mode, int32_t field)
    {
        return dynamic_cast<CPictureUrl&>(*m_project->FindCachedRecord(kTypePictureUrl, 0))
            .CollectUsage(mode, field);
    }
    bool Logged(const std::string& line) const
    {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }

    // Declared ahead of the project, which is given its address, so that the log is destroyed
    // later than the project pointer.
    EventLog m_log;
    XPtr<CTestProject> m_project;
    std::vector<XPtr<CPictureUrl>> m_pictures;
    CPictureUrl* m_texture = nullptr;
    CPictureUrl* m_background = nullptr;
    CPictureUrl* m_drawn = nullptr;
    CPictureUrl* m_drawnPath = nullptr;
    CPictureUrl* m_photo = nullptr;
    CPictureUrl* m_recordPhoto = nullptr;
    CPictureUrl* m_boxPhoto = nullptr;
    CShowing* m_person = nullptr;
    CShowing* m_position = nullptr;

private:
    ImgMgrMaker m_oldMaker = nullptr;
    std::vector<std::pair<int32_t, CreateFunction>> m_old;
};

}  // namespace

TEST_F(PictureUsageTest, UsageCollectsTheImagesOfEachMode)
{
    struct SCase {
        int32_t mode;
        int32_t field;
        std::vector<CPictureUrl*> used;
    };
    // In field mode the second number picks one field or all of them; the other modes are tried
    // with 0. Text field 3 has no value anywhere, so its list is empty. Pictures mode expects the
    // picture background and both drawings, but neither the texture nor a field's picture.
    const SCase cases[] = {
        {CPictureUrl::kUsageAll,
         0,
         {m_texture, m_background, m_drawn, m_drawnPath, m_photo, m_recordPhoto, m_boxPhoto}},
        {CPictureUrl::kUsageField, CPictureUrl::kAllFields, {m_photo, m_recordPhoto, m_boxPhoto}},
        {CPictureUrl::kUsageField, kRecordField, {m_recordPhoto}},
        {CPictureUrl::kUsageField, kPositionField, {m_boxPhoto}},
        {CPictureUrl::kUsageField, kTextField, {}},
        {CPictureUrl::kUsageTextures, 0, {m_texture}},
        {CPictureUrl::kUsagePictures, 0, {m_background, m_drawn, m_drawnPath}},
    };
    const std::vector<CPictureUrl*> all = {m_texture, m_background,  m_drawn,   m_drawnPath,
                                           m_photo,   m_recordPhoto, m_boxPhoto};
    for (const SCase& c : cases) {
        XPtr<CQvImgFilter> usage = Usage(c.mode, c.field);
        ASSERT_TRUE(usage);
        // The loop below checks the seven known images one by one; the count adds that the filter
        // holds nothing else.
        EXPECT_EQ(usage->Count(), c.used.size()) << c.mode << " " << c.field;
        for (CPictureUrl* picture : all) {
            const bool expected = std::find(c.used.begin(), c.used.end(), picture) != c.used.end();
            ASSERT_NE(ImageOf(picture), nullptr);
            EXPECT_EQ(usage->Contains(ImageOf(picture)), expected)
                << c.mode << " " << c.field << " " << picture->name.toStdString();
        }
        EXPECT_FALSE(usage->Contains(nullptr));
    }
}

namespace {

// For field 2 on position 32 the value is on the position itself and leads to m_boxPhoto. For
// field 1 it isn't, so the loop climbs from 32 through 31, sub-chart 41 and chart 21 to the
// hierarchy and takes person 1's value, m_photo. The result is false if the hierarchy, person or
// value can't be found or the value shows no object. The format must have an owner.
bool LinkedPicture(CDataUnknown* fieldFormat, XPtr<CDataUnknown>& out)
{
    // The test's boxes show the value of the same field: their own, or their person's.
    CDataUnknown* position = fieldFormat->GetOwner();
    XPtr<CDataUnknown> value;
    if (!position->FindObject(kTypeFieldVal, fieldFormat->GetId(), &value)) {
        CDataUnknown* hierarchy = position;
        while (hierarchy && hierarchy->GetTypeCode() != kTypeHierarchy) {
            hierarchy = hierarchy->GetOwner();
        }
        XPtr<CDataUnknown> person;
        if (!hierarchy || !hierarchy->FindObject(kTypePerson, 1, &person) ||
            !person->FindObject(kTypeFieldVal, fieldFormat->GetId(), &value)) {
            return false;
        }
    }
    XVariant shown;
    value->GetName(shown);
    out = XPtr<CDataUnknown>(shown.GetObject() ? shown.GetObject()->AsDataObject() : nullptr);
    return !out.IsNull();
}

// The services are bare functions that can't carry a fixture, so the person reaches PositionPerson
// through this static. Returning a reference lets the test set and clear it; left set, it would
// outlast the project the person belongs to.
CDataUnknown*& PersonOfTheTest()
{
    static CDataUnknown* person = nullptr;
    return person;
}

// Answers the same person whatever position is asked about, and false while none is set.
bool PositionPerson(CDataUnknown*, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(PersonOfTheTest());
    return !out.IsNull();
}

// Lives until the program ends, so a test has to empty it before use.
EventLog& HolderLog()
{
    static EventLog log;
    return log;
}

void NotifyHolder(CDataUnknown* drawing)
{
    HolderLog().push_back(Describe(drawing));
}

}  // namespace

TEST_F(PictureUsageTest, FinishedUrlPicturesRefreshTheirBoxesAndDrawings)
{
    PersonOfTheTest() = m_person;
    HolderLog().clear();
    const SPictureRefreshServices old =
        SetPictureRefreshServices({&LinkedPicture, &PositionPerson, &NotifyHolder});

    // Nothing finished: nothing is told.
    RefreshFinishedPictures(*m_project);
    EXPECT_FALSE(Logged("project collect~ -39:32 4096"));

    // m_drawnPath is reported as finished too, although it is a file path, to show that the
    // refresh passes over its drawing.
    for (CPictureUrl* picture : {m_drawn, m_drawnPath, m_photo, m_boxPhoto}) {
        m_project->OnDownloaded(CImagePictures::AsDownload(ImageOf(picture)), 1);
    }
    ASSERT_TRUE(m_project->HasPendingDownloads());
    // Drops what the setup and the download reports have logged, so the lines found below stem
    // from the refresh.
    m_log.clear();
    RefreshFinishedPictures(*m_project);
    EXPECT_FALSE(m_project->HasPendingDownloads());
    // The box's own picture changes its layout (its image style sizes it); the person's picture
    // only its look, and tells the person too.
    EXPECT_TRUE(Logged("project collect~ -39:32 4096"));
    // One position gets both events because its two formats show different pictures: 4096 stems
    // from field 2 and 8192 from field 1. In these lines -39 is a position and -8 a person, each
    // followed by its id.
    EXPECT_TRUE(Logged("project collect~ -39:32 8192"));
    EXPECT_TRUE(Logged("project collect~ -8:1 4"));
    // Only the drawing whose picture came from a URL is refreshed.
    EXPECT_EQ(HolderLog(), (EventLog{"-36:1"}));

    // The services are global, and without this step later tests would go on calling the functions
    // above.
    SetPictureRefreshServices(old);
    PersonOfTheTest() = nullptr;
}
