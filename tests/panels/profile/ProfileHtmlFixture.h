#pragma once

// A project with real field definitions and profiles for the profile template, HTML view and
// Profile panel tests, with pictures, field values and persons that the tests hand out.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "../../reports/ReportModelFixture.h"
#include "WidgetTestApp.h"
#include "core/CDataFactory.h"
#include "core/XIterator.h"
#include "entities/XChFieldVal.h"
#include "entities/XChOffice.h"
#include "model/XChPerson.h"
#include "reports/CProfile.h"
#include "reports/XChProfile.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/EXProperty.h"
#include "styles/IPUPicture.h"
#include "styles/XPropT.h"
#include "ui/panels/CXFieldVal.h"
#include "util/IQvImage.h"

namespace qvtest {

// A picture of a source kind; a stored one hands out its bytes in any format asked for.
class CPhImage final : public IQvImage {
public:
    CPhImage(int32_t kind, QString location, QByteArray bytes = {})
        : m_kind(kind), m_location(std::move(location)), m_bytes(std::move(bytes))
    {
    }
    int32_t GetSourceKind() override { return m_kind; }
    void Release() override {}
    QString GetLocation() override { return m_location; }
    // The flag in the middle is ignored. The format is an in/out argument that is left as the
    // caller set it, so the bytes count as being in whatever format was asked for.
    bool SaveToMemFile(uint32_t& format, bool, QByteArray& bytes) override
    {
        // Kept so that a test can check which format the code under test wanted.
        m_askedFormat = format;
        bytes = m_bytes;
        // An image built without bytes reports failure, which lets a test play a picture that
        // cannot be saved.
        return !m_bytes.isEmpty();
    }
    int32_t m_kind;
    QString m_location;
    QByteArray m_bytes;
    uint32_t m_askedFormat = 0;
};

// A shared picture that hands out one image (or none).
class CPhPicture final : public ywx::CObj, public ywxpu::IPUPicture {
public:
    // The image is held as a plain pointer and not released here, so the test must keep it alive
    // as long as the picture.
    explicit CPhPicture(IQvImage* image) : m_image(image) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return 1; }
    // Without an image the kind falls back to 0, so a null image is a valid state for this
    // picture.
    int32_t GetKind() override { return m_image ? m_image->GetSourceKind() : 0; }
    IQvImage* GetImage() override { return m_image; }
    IQvImgMgr* GetPictureManager(bool) override { return nullptr; }
    bool FindEmbedded(ywx::XPtr<ywx::CPictureUrl>*, int32_t) override { return false; }
    bool FindById(ywx::XPtr<ywx::CPictureUrl>*, int32_t) override { return false; }
    bool CreateFromPath(ywx::XPtr<ywx::CPictureUrl>*, const QString&, int32_t) override
    {
        return false;
    }
    bool CreateFromStream(ywx::XPtr<ywx::CPictureUrl>*, int32_t, qvplatform::ByteStream*,
                          const QString&) override
    {
        return false;
    }
    bool CreateEmbedded(ywx::XPtr<ywx::CPictureUrl>*, int32_t, int32_t, const void*,
                        const QString&) override
    {
        return false;
    }
    IQvImage* m_image;
};

// A person's value of one field: its name is the value.
class CPhFieldValue final : public CFakeEntity<ywx::XChFieldVal> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetFieldDef(ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        // A value without a definition hands out a null pointer and answers false; callers can
        // rely on the result and the pointer agreeing.
        out = m_def;
        return static_cast<bool>(out);
    }
    int32_t GetFieldType() override { return 0; }
    int32_t GetBaseType() override { return m_def ? m_def->GetBaseType() : 0; }
    int32_t GetValueKind() override { return 0; }
    // Clears the caller's pointer as well as answering -1, so nothing left over from an earlier
    // call can be taken for a person.
    int32_t GetPersonId(ywx::XPtr<ywx::XChPerson>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    int32_t GetOfficeId(ywx::XPtr<ywx::XChOffice>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    bool SetValueAtPosition(const ywx::XVariant&, bool) override { return false; }
    bool GetName(ywx::XVariant& out) override
    {
        out = m_value;
        return true;
    }
    ywx::XPtr<ywx::XChFieldDef> m_def;
    ywx::XVariant m_value;
};

// A person with a list of field values.
class CPhPerson final : public ywx::CObj, public ywx::XChPerson {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int64_t GetStorageKey() override { return 1; }
    int32_t GetId() override { return 1; }
    bool GetScenario(ywx::XPtr<ywx::XChScenario>&) override { return false; }
    bool GetRecords(ywx::XPtr<ywx::XIterator>&) override { return false; }
    // Builds a new iterator on each call, so two readers of the same person do not move each
    // other's position.
    void GetFieldValues(ywx::XPtr<ywx::XIterator>& out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const auto& value : m_values) {
            list->Add(static_cast<ywx::XChFieldVal*>(value.Get()));
        }
        // Comes after the last Add, so that the iterator is handed out in its reset state and not
        // in the one that filling it left behind.
        list->Reset();
        out = ywx::XPtr<ywx::XIterator>(list.Get());
    }
    bool FindFieldValue(int32_t, ywx::XPtr<ywx::XChFieldVal>&) override { return false; }
    bool GetLinkSources(ywx::XPtr<ywx::XIterator>&) override { return false; }
    bool GetLinkTarget(ywx::XPtr<ywx::XChPerson>&) override { return false; }
    bool IsAbsentFrom(ywx::CDataUnknown*) override { return false; }
    bool IsInStagingArea(ywx::CDataUnknown*) override { return false; }
    bool FindStagingAreaItem(ywx::CDataUnknown*, ywx::XPtr<ywx::XChStagingAreaItem>&) override
    {
        return false;
    }
    std::vector<ywx::XPtr<CPhFieldValue>> m_values;
};

// A real project with named field definitions, profiles and template files.
class ProfileHtmlTest : public ReportModelTest {
protected:
    // The widget tests need the application object before the first widget is made, so it is set
    // up in the constructor, ahead of the constructors of derived fixtures that create views.
    ProfileHtmlTest() { EnsureWidgetTestApp(); }

    ywx::CFieldDef* Field(const QString& name, uint32_t word = ywx::kTypeWordGeneral,
                          bool link = false)
    {
        ywx::CFieldDef* field = MakeField(word);
        // Lives until the method returns, so the name and the link style both fall inside one
        // scope.
        CSetUpScope setUp(*m_project);
        field->SetName(ywx::XVariant::InitString(name));
        if (link) {
            // The mask tells which members of the style count; only the link flag is named here,
            // so the field's other style members stay out of the change.
            ywx::XPropAuto<ywx::CPropT<ywx::CFieldDefStyle, ywx::kPropFieldDefStyle>> style(
                ywx::CFieldDefStyle::kMaskFlagLink);
            style.flags = ywx::CFieldDefStyle::kFlagLink;
            field->SetStyle(style);
        }
        return field;
    }

    // A profile of a kind with options (mask bit, option bit pairs) and layout data.
    ywx::CProfile* Profile(const QString& name, int32_t kind, uint32_t maskBits = 0,
                           uint32_t options = 0, const QString& location = QString())
    {
        // Opened before the profile is created, since creating it, naming it and styling it all
        // belong to the same set-up.
        CSetUpScope setUp(*m_project);
        ywx::XPtr<ywx::XChProfile> made;
        m_project->CreateProfile(&made);
        auto* profile = dynamic_cast<ywx::CProfile*>(made.Get());
        // EXPECT and an explicit return are used because ASSERT cannot leave a function that
        // returns a value. On failure the caller gets null.
        EXPECT_NE(profile, nullptr);
        if (!profile) {
            return nullptr;
        }
        profile->SetName(ywx::XVariant::InitString(name));
        // The kind is always part of the mask. An option takes effect through its pair: maskBits
        // names it and options gives its state, as with kMaskOption2 and kOptionHidden.
        ywx::XPropAuto<ywx::CPropT<ywx::CProfileStyle, ywx::kPropProfileStyle>> style(
            ywx::CProfileStyle::kMaskProfileKind | maskBits);
        style.profileKind = kind;
        style.profileOptions = options;
        // An empty location leaves the layout data out of the mask, so the profile has none set,
        // which differs from having an empty text set.
        if (!location.isEmpty()) {
            style.mask |= ywx::CProfileStyle::kMaskLayoutData;
            style.layoutData = ywx::XVariant::InitString(location);
        }
        profile->SetStyle(style);
        return profile;
    }

    // A value of the field held by a person of the test.
    ywx::XPtr<CPhFieldValue> Value(ywx::CFieldDef* field, const ywx::XVariant& value)
    {
        // The id is raised before use, so the first value gets 9001 and no two values of one test
        // share an id.
        ywx::XPtr<CPhFieldValue> made(
            new CPhFieldValue(m_project.Get(), ++m_nextValueId, ywx::kTypeFieldDef));
        made->m_def = ywx::XPtr<ywx::XChFieldDef>(field);
        made->m_value = value;
        return made;
    }

    // Writes a template file; answers its path.
    QString WriteTemplate(const QByteArray& bytes, const QString& name = QStringLiteral("t.htm"))
    {
        // A second call with the same name overwrites the first file, so a test that needs two
        // templates at once must pass two names.
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes reach the disk when the file object closes at the end of the method, before
        // the caller can use the path.
        file.write(bytes);
        return path;
    }

    // Removes the directory with its files when the fixture goes, so paths from WriteTemplate are
    // good for one test.
    QTemporaryDir m_files;
    int32_t m_nextValueId = 9000;
};

}  // namespace qvtest
