#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "core/IFontReplacer.h"
#include "core/ProjectActionsFixture.h"
#include "core/StructureValues.h"
#include "core/XPictureFileReader.h"
#include "storage/XReadBytes.h"
#include "storage/XSerializerRegistry.h"
#include "styles/CAmountStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLogFont.h"
#include "styles/CPictureUrl.h"
#include "styles/CTextStyle.h"
#include "styles/FormatRecordFixture.h"
#include "util/pictures/PictureFormats.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Answers the bytes of the files it knows and nothing for the others.
class CFakeFileReader final : public XPictureFileReader {
public:
    // The path is noted before the lookup, so failed requests count too and a path asked twice
    // appears twice. On failure `out` is left as it was.
    bool ReadPictureFile(const QString& path, QByteArray& out) override
    {
        m_asked.push_back(path);
        auto it = m_files.find(path);
        if (it == m_files.end()) {
            return false;
        }
        out = it->second;
        return true;
    }
    std::map<QString, QByteArray> m_files;
    std::vector<QString> m_asked;
};

// Replaces any face name with 40 letters, more than the 31 that are kept, and leaves texts alone.
class CLongFaces final : public IFontReplacer {
public:
    bool ReplaceFaceName(const QString&, QString& out) override
    {
        out = QString(40, QLatin1Char('W'));
        return true;
    }
    bool ReplaceInText(const QString&, QString&) override { return false; }
};

// An object of any type that files children of any type, as the charts' trees do.
class CTreeEntity : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Takes a reference to the child. Attaching the same child twice files it twice, and
    // DetachChild then removes both entries.
    bool AttachChild(CDataUnknown* child) override
    {
        m_children.emplace_back(child);
        return true;
    }
    void DetachChild(CDataUnknown* child) override
    {
        std::erase_if(m_children, [&](const XPtr<CDataUnknown>& c) { return c.Get() == child; });
    }
    // Filters the direct children by type and does not descend. Without a match the caller gets an
    // empty iterator, not a null one.
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override
    {
        auto* list = new CStdListIterator;
        for (const XPtr<CDataUnknown>& child : m_children) {
            if (child->GetTypeCode() == typeCode) {
                list->Add(child.Get());
            }
        }
        out = XPtr<XIterator>(list);
    }
    void AcceptAction(XAction& action) override
    {
        // The loop runs over a copy because OnChild may attach or detach children, which would
        // invalidate iterators into m_children. The copied pointers also keep each child alive
        // until the loop is done.
        for (const XPtr<CDataUnknown>& child : std::vector(m_children)) {
            action.OnChild(child.Get());
        }
    }
    // The references to the children are given up before the base class does its own part.
    void unComplete() override
    {
        m_children.clear();
        CFakeEntity::unComplete();
    }
    bool GetName(XVariant& out) override
    {
        out = XVariant::InitString(m_name);
        return true;
    }
    void SetName(const XVariant& value) override { value.GetString(m_name); }

    int32_t m_drawingKind = 0;
    QString m_name;
    // Reports the drawing kind, but only for a drawing that is asked for a CDrawingStyle; any
    // other request goes to the base class.
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(&property);
        if (!style || GetTypeCode() != kTypeDrawing) {
            return CFakeEntity::GetStyle(property, flag);
        }
        style->GetRecord().drawingKind = static_cast<int16_t>(m_drawingKind);
        // The mask names the one field filled in above, so the caller can tell that the rest of
        // the record was not answered.
        style->SetMask(CDrawingStyle::kMaskDrawingKind);
        return true;
    }

    std::vector<XPtr<CDataUnknown>> m_children;
};

class ProjectMaintenanceTest : public CProjectActionsTest {
protected:
    ProjectMaintenanceTest()
    {
        // Both replacements come before MakeProject, so that the project and whatever it creates
        // already use them.
        m_oldScenario = BindCreateFunction(kTypeScenario, &MakeFake<CTreeEntity, kTypeScenario>);
        m_oldMaker = SetImgMgrMaker(&MakeFakePictures);
        m_project = MakeProject();
        m_holder =
            dynamic_cast<CHolderEntity<XChBoxDesign>*>(Create(*m_project, kTypeBoxDesign, 1));
        m_other = dynamic_cast<CHolderEntity<XChBoxDesign>*>(Create(*m_project, kTypeBoxDesign, 2));
    }
    ~ProjectMaintenanceTest() override
    {
        // The project goes first, while the replacements it was made with are still in place;
        // after that the old maker and the old create function return.
        m_project.ResetObjectPtr();
        SetImgMgrMaker(m_oldMaker);
        BindCreateFunction(kTypeScenario, m_oldScenario);
    }

    // Interning answers the record already filed for an equal value, so a test that needs two
    // equal records must pass `distinct`.
    XPtr<CDataUnknown> Record(int32_t type, XProperty* value, bool distinct = false)
    {
        if (!distinct) {
            return XPtr<CDataUnknown>(m_project->InternValue(value, type));
        }
        // A record of its own even when an equal one exists, as older files hold them.
        XPtr<CDataUnknown> record;
        // The project picks the id here, and the record is filed below under that same id. It gets
        // its value in between, so it is complete by the time the project files it.
        m_project->CreateObjectOfType(type, kNextFreeId, &record);
        record->SetNameFromValue(XVariant::InitObject(value));
        m_project->CreateObject(m_project.Get(), type, record->GetId(), record.Get());
        return record;
    }

    // The record with id 0 is the one through which the tests create other picture records.
    CPictureUrl& Pictures()
    {
        return dynamic_cast<CPictureUrl&>(*m_project->FindCachedRecord(kTypePictureUrl, 0));
    }

    XPtr<CProject> m_project;
    // Plain pointers to objects created in the project; they must not be used once m_project is
    // released.
    CHolderEntity<XChBoxDesign>* m_holder = nullptr;
    CHolderEntity<XChBoxDesign>* m_other = nullptr;
    ImgMgrMaker m_oldMaker = nullptr;
    CreateFunction m_oldScenario = nullptr;
};

}  // namespace

TEST_F(ProjectMaintenanceTest, EqualTextRecordsShareTheFirst)
{
    ASSERT_TRUE(m_holder && m_other);
    auto text = MakeStyle<CTextStyle>(kPropTextStyle, 0x3BE);
    text->logFont.lfHeight = -12;
    text->logFont.lfWeight = 700;
    XPtr<CDataUnknown> first = Record(kTypeTextFmt, text.Get());
    XPtr<CDataUnknown> second = Record(kTypeTextFmt, text.Get(), true);
    ASSERT_TRUE(first && second);
    // Without this the test would prove nothing: interning would have answered one record for
    // both, and the slots would be equal from the start.
    ASSERT_NE(first.Get(), second.Get());
    m_holder->m_records = {first, second};
    m_other->m_records = {second};

    // The pass redirects the slots, not the records: wherever `second` was referred to, in either
    // holder, `first` stands afterwards.
    m_project->CacheAllFmt(0xB00F2);
    EXPECT_EQ(m_holder->m_records[0].Get(), first.Get());
    EXPECT_EQ(m_holder->m_records[1].Get(), first.Get());
    EXPECT_EQ(m_other->m_records[0].Get(), first.Get());
}

TEST_F(ProjectMaintenanceTest, OlderVersionsNormaliseLeadingZeros)
{
    auto amount = MakeStyle<CAmountStyle>(kPropAmountFormat, 0x7F);
    amount->leadingZero = 3;
    amount->numDigits = 2;
    XPtr<CDataUnknown> old = Record(kTypeAmountFmt, amount.Get());
    ASSERT_TRUE(old);
    m_holder->m_records = {old};

    // The version passed in decides whether old values are converted. A leadingZero of 3 becomes
    // -1 and numDigits stays 2. The slot must point to a different record, since the converted
    // value is not written into the old one.
    m_project->CacheAllFmt(0x600F2);
    ASSERT_TRUE(m_holder->m_records[0]);
    EXPECT_NE(m_holder->m_records[0].Get(), old.Get());
    auto read = MakeStyle<CAmountStyle>(kPropAmountFormat, 0x7F);
    // The variant wraps `read`, so GetName fills that object and the checks below can look at it
    // directly.
    XVariant value = XVariant::InitObject(read.Get());
    ASSERT_TRUE(m_holder->m_records[0]->GetName(value));
    EXPECT_EQ(read->leadingZero, -1);
    EXPECT_EQ(read->numDigits, 2);
}

TEST_F(ProjectMaintenanceTest, LongFaceReplacementIsCutTo31Characters)
{
    auto font = MakeStyle<CTextStyle>(kPropTextStyle, 0x41);
    font->SetFaceName(u"Arial");
    XPtr<CDataUnknown> record = Record(kTypeLogFont, font.Get());
    ASSERT_TRUE(record);
    m_holder->m_records = {record};
    CLongFaces replacer;
    // Here the record is changed in place and the slot keeps its pointer. The 40 letters are cut
    // to 31, which with the terminating null fill the 32 characters of a Windows LOGFONT face
    // name.
    m_project->ReplaceToWebFonts(replacer);
    EXPECT_EQ(m_holder->m_records[0].Get(), record.Get());
    EXPECT_EQ(dynamic_cast<CLogFont&>(*record).faceName, QString(31, QLatin1Char('W')));
}

TEST_F(ProjectMaintenanceTest, LinkedPicturesAreEmbeddedOnceAndFailuresStayLinked)
{
    CFakeFileReader reader;
    // A real picture: an embedded picture's format makes the picture manager read its bytes.
    QByteArray png;
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    reader.m_files[QStringLiteral("/pics/ann.png")] = png;
    reader.m_files[QStringLiteral("/pics/notes.txt")] = QByteArray("no picture format");
    // The reader is a local object installed by pointer, so the old one has to be put back before
    // it goes out of scope.
    XPictureFileReader* old = SetPictureFileReader(&reader);
    XPtr<CPictureUrl> linked;
    XPtr<CPictureUrl> missing;
    XPtr<CPictureUrl> url;
    XPtr<CPictureUrl> held;
    ASSERT_TRUE(Pictures().CreateFromPath(&linked, QStringLiteral("/pics/ann.png"),
                                          CPictureUrl::kKindPath));
    ASSERT_TRUE(Pictures().CreateFromPath(&missing, QStringLiteral("/pics/gone.png"),
                                          CPictureUrl::kKindPath));
    ASSERT_TRUE(Pictures().CreateFromPath(&url, QStringLiteral("https://example.invalid/a.png"),
                                          CPictureUrl::kKindUrl));
    XPtr<CPictureUrl> unknown;
    ASSERT_TRUE(Pictures().CreateFromPath(&unknown, QStringLiteral("/pics/notes.txt"),
                                          CPictureUrl::kKindPath));
    const QByteArray bytes("held bytes");
    // The size is passed along because picture bytes may contain zeros and cannot be measured like
    // a string.
    ASSERT_TRUE(Pictures().CreateEmbedded(&held, 2, static_cast<int32_t>(bytes.size()),
                                          bytes.constData(), QStringLiteral("b.png")));
    // Converts by way of the CDataCached base to the pointer type that m_records holds, which lets
    // the checks compare like with like.
    auto data = [](const XPtr<CPictureUrl>& p) {
        return XPtr<CDataUnknown>(static_cast<CDataCached*>(p.Get()));
    };
    // The checks below go by position: 0 linked, 1 a file that does not exist, 2 a network
    // address, 3 already embedded, 4 a file of no picture format.
    m_holder->m_records = {data(linked), data(missing), data(url), data(held), data(unknown)};
    // A second reference to the linked picture shows that one embedded record serves both holders.
    m_other->m_records = {data(linked)};

    m_project->EmbedAllPictures();
    // Restored ahead of the checks, since a failing ASSERT returns from the test at once.
    SetPictureFileReader(old);
    auto* embedded = dynamic_cast<CPictureUrl*>(m_holder->m_records[0].Get());
    ASSERT_NE(embedded, nullptr);
    // Embedding makes a new record and swaps it into the slot; the linked record itself is not
    // converted.
    EXPECT_NE(embedded, linked.Get());
    EXPECT_EQ(embedded->GetKind(), CPictureUrl::kKindEmbedded);
    // The extension names the format, which the picture manager needs to show the picture.
    EXPECT_EQ(embedded->formatCode, kPicturePng);
    EXPECT_EQ(m_other->m_records[0].Get(), m_holder->m_records[0].Get());
    // A file whose extension names no picture format stays linked.
    EXPECT_EQ(m_holder->m_records[4].Get(), data(unknown).Get());
    EXPECT_EQ(m_holder->m_records[1].Get(), data(missing).Get());
    EXPECT_EQ(m_holder->m_records[2].Get(), data(url).Get());
    EXPECT_EQ(m_holder->m_records[3].Get(), data(held).Get());
    // Each file is read once, and the address on the network is never read.
    EXPECT_EQ(reader.m_asked.size(), 3u);
}

TEST_F(ProjectMaintenanceTest, TheLocalReaderTakesOnlyRegularPictureFiles)
{
    QByteArray out;
    // On Unix-like systems /dev/zero delivers bytes without end, so reading it whole would not
    // finish, and "/" is a directory. An empty path is refused too, and no refusal leaves anything
    // in `out`.
    EXPECT_FALSE(GetPictureFileReader().ReadPictureFile(QStringLiteral("/dev/zero"), out));
    EXPECT_FALSE(GetPictureFileReader().ReadPictureFile(QStringLiteral("/"), out));
    EXPECT_FALSE(GetPictureFileReader().ReadPictureFile(QString(), out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ProjectMaintenanceTest, FormulaFieldsMoveBehindWhatTheyReferTo)
{
    CActionFieldDef* a = Field(*m_project, 1, kFieldDefKindFormula);
    CActionFieldDef* b = Field(*m_project, 2);
    CActionFieldDef* c = Field(*m_project, 3, kFieldDefKindFormula);
    ASSERT_TRUE(a && b && c);
    // Field 1 needs field 2, which stands behind it, so 1, 2, 3 becomes 2, 1, 3. That takes a
    // single move, recorded with field 2 as the neighbour that field 1 now follows.
    a->ReferTo({b});
    CCountingRecorder recorder;
    m_project->SetChangeRecorder(&recorder);
    m_project->SortFieldDefsByDependency();
    EXPECT_EQ(FieldOrder(*m_project), (std::vector<int32_t>{2, 1, 3}));
    ASSERT_EQ(recorder.m_moves.size(), 1u);
    EXPECT_EQ(recorder.m_moves[0].object, a);
    EXPECT_EQ(recorder.m_moves[0].neighbour, b);
    EXPECT_EQ(recorder.m_moves[0].code, -36);

    // Sorted already: nothing moves.
    m_project->SortFieldDefsByDependency();
    EXPECT_EQ(recorder.m_moves.size(), 1u);

    // A chain is sorted whole.
    c->ReferTo({a});
    // A pair without a neighbour moves the field to the front, giving 3, 2, 1. Field 3 needs 1 and
    // 1 needs 2, so the sort has to bring back 2, 1, 3.
    SObjectPair front{c, nullptr};
    m_project->SetProperty(-36, &front, kTypeFieldDef);
    m_project->SortFieldDefsByDependency();
    EXPECT_EQ(FieldOrder(*m_project), (std::vector<int32_t>{2, 1, 3}));
    // The recorder is a local object, so the project must let go of it before the test ends.
    m_project->SetChangeRecorder(nullptr);
}

TEST_F(ProjectMaintenanceTest, FormulasInACycleKeepTheirOrder)
{
    CActionFieldDef* a = Field(*m_project, 1, kFieldDefKindFormula);
    CActionFieldDef* b = Field(*m_project, 2, kFieldDefKindFormula);
    CActionFieldDef* c = Field(*m_project, 3, kFieldDefKindFormula);
    ASSERT_TRUE(a && b && c);
    a->ReferTo({b});
    // Fields 1 and 2 need each other, so no order satisfies both. Field 3 lies outside the cycle
    // and can still go ahead of the two.
    b->ReferTo({a, c});
    CCountingRecorder recorder;
    m_project->SetChangeRecorder(&recorder);
    m_project->SortFieldDefsByDependency();
    // The cycle follows c, which it refers to, and keeps its own order.
    EXPECT_EQ(FieldOrder(*m_project), (std::vector<int32_t>{3, 1, 2}));
    m_project->SetChangeRecorder(nullptr);

    // A field that refers to itself is a cycle of one and must not block the sort. Field 2 already
    // follows field 1, so the order 3, 1, 2 stands.
    a->ReferTo({a});
    b->ReferTo({a});
    c->ReferTo({});
    m_project->SortFieldDefsByDependency();
    EXPECT_EQ(FieldOrder(*m_project), (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(ProjectMaintenanceTest, TwoFormulasReferringToEachOtherStayPut)
{
    CActionFieldDef* a = Field(*m_project, 1, kFieldDefKindFormula);
    CActionFieldDef* b = Field(*m_project, 2, kFieldDefKindFormula);
    ASSERT_TRUE(a && b);
    a->ReferTo({b});
    b->ReferTo({a});
    CCountingRecorder recorder;
    m_project->SetChangeRecorder(&recorder);
    m_project->SortFieldDefsByDependency();
    EXPECT_EQ(FieldOrder(*m_project), (std::vector<int32_t>{1, 2}));
    // The order alone would not reveal moves that cancel each other out, so the recorder must have
    // seen none.
    EXPECT_TRUE(recorder.m_moves.empty());
    m_project->SetChangeRecorder(nullptr);
}

TEST_F(ProjectMaintenanceTest, LinkedFieldsFollowRoleAndType)
{
    struct SCase {
        std::vector<std::pair<int32_t, uint32_t>> fields;  // (kind, type) for ids 1, 2, ...
        int32_t first;
        int32_t second;
    };
    // Ids follow the position in the list, and -1 means that no field was chosen. In the second
    // case, type 0x0001 wins over 0x0003 for kind 1, giving id 2, and 0x0603 wins over 0x0001 for
    // kind 2, giving id 4. Kind 3 fills neither role.
    const SCase cases[] = {
        {{{1, 0x0001}, {1, 0x0002}, {2, 0x0601}}, 2, 3},  // a name field wins
        {{{1, 0x0003}, {1, 0x0001}, {2, 0x0001}, {2, 0x0603}}, 2, 4},
        {{{1, 0x0003}, {1, 0x0004}}, 1, -1},  // no text: the first of the role; no role 2
        {{{3, 0x0002}}, -1, -1},
    };
    for (const SCase& c : cases) {
        // A new project for each case lets the ids start at 1 again and keeps earlier fields out
        // of the choice.
        XPtr<CProject> project = MakeProject();
        int32_t id = 1;
        for (auto [kind, type] : c.fields) {
            ASSERT_TRUE(Field(*project, id++, kind, type));
        }
        project->SelectLinkedFieldDefs();
        EXPECT_EQ(project->GetLinkedFieldId(CProject::kLinkedFirst), c.first);
        EXPECT_EQ(project->GetLinkedFieldId(CProject::kLinkedSecond), c.second);
    }
}

TEST_F(ProjectMaintenanceTest, UnmarkAllSetsTheBitOnEveryObject)
{
    CDataUnknown* field = Field(*m_project, 1);
    ASSERT_TRUE(field);
    // Both the field and the project start out as not attached, so that UnmarkAll has something to
    // change. It must reach the project itself as well as its children.
    field->UpdateAttachedBit(true);
    m_project->UpdateAttachedBit(true);
    EXPECT_TRUE(field->IsNotAttached());
    m_project->UnmarkAll();
    EXPECT_FALSE(field->IsNotAttached());
    EXPECT_FALSE(m_project->IsNotAttached());
}

TEST_F(ProjectMaintenanceTest, DrawingsOfKind7AreDeletedInOneCommand)
{
    CDataUnknown* scenario = Create(*m_project, kTypeScenario, 1);
    ASSERT_TRUE(scenario);
    // The drawings lie three levels below the scenario, so the pass has to descend through
    // hierarchy and chart to find them. The constructor only names the parent; AddObject files the
    // object there.
    XPtr<CTreeEntity> hierarchy(new CTreeEntity(scenario, 1, kTypeHierarchy));
    m_project->AddObject(hierarchy.Get());
    XPtr<CTreeEntity> chart(new CTreeEntity(hierarchy.Get(), 1, kTypeChart));
    m_project->AddObject(chart.Get());
    std::vector<XPtr<CTreeEntity>> drawings;
    for (int32_t kind : {7, 4, 7}) {
        // The argument is evaluated before the vector grows, so the ids come out as 0, 1 and 2.
        drawings.emplace_back(
            new CTreeEntity(chart.Get(), static_cast<int32_t>(drawings.size()), kTypeDrawing));
        drawings.back()->m_drawingKind = kind;
        m_project->AddObject(drawings.back().Get());
    }
    m_project->DeleteDrawingsOfKind7();
    // The vector still holds references, so deleted drawings can be asked for their state. The one
    // of kind 4 stays as the chart's only child.
    EXPECT_TRUE(drawings[0]->IsDetached());
    EXPECT_FALSE(drawings[1]->IsDetached());
    EXPECT_TRUE(drawings[2]->IsDetached());
    EXPECT_EQ(chart->m_children.size(), 1u);
}

TEST_F(ProjectMaintenanceTest, GroupFlagsStayOnlyWhereTheTestFails)
{
    const CreateFunction old = BindCreateFunction(
        kTypeRefGroup, &MakeFake<CFlagGroup, kTypeRefGroup>, kCreateUnderProject);
    XPtr<CProject> project = MakeProject();
    struct SCase {
        bool test;
        uint8_t flag;
        uint8_t written;
    };
    // The flag survives only where it was set and the test fails, so just the second case writes
    // 1.
    const SCase cases[] = {{true, 1, 0}, {false, 1, 1}, {false, 0, 0}, {true, 0, 0}};
    std::vector<CFlagGroup*> groups;
    for (int32_t id = 1; id <= static_cast<int32_t>(std::size(cases)); ++id) {
        // Creating a criteria object also brings a group with the same id, which is looked up
        // right after. Ids start at 1, so case number id - 1 belongs to group id.
        ASSERT_TRUE(Create(*project, kTypeCriteria, id));
        XPtr<CDataUnknown> group;
        ASSERT_TRUE(project->FindObject(kTypeRefGroup, id, &group));
        groups.push_back(dynamic_cast<CFlagGroup*>(group.Get()));
        ASSERT_NE(groups.back(), nullptr);
        groups.back()->m_test = cases[id - 1].test;
        groups.back()->m_flag = cases[id - 1].flag;
    }
    project->RefreshGroupFlags();
    for (size_t i = 0; i < groups.size(); ++i) {
        // Comparing with a list of one value also checks that each group is written exactly once,
        // even when its flag does not change.
        EXPECT_EQ(groups[i]->m_written, (std::vector<uint8_t>{cases[i].written})) << i;
    }
    // The project is released before the old create function returns, and that must be bound for
    // the same variant it was taken from.
    project.ResetObjectPtr();
    BindCreateFunction(kTypeRefGroup, old, kCreateUnderProject);
}

TEST_F(ProjectMaintenanceTest, OldFilesLeaveOutGroupsOverTheFieldWithId3)
{
    const CreateFunction old = BindCreateFunction(
        kTypeRefGroup, &MakeFake<CFlagGroup, kTypeRefGroup>, kCreateUnderProject);
    XPtr<CProject> project = MakeProject();
    CActionFieldDef* field3 = Field(*project, 3);
    CActionFieldDef* field4 = Field(*project, 4);
    ASSERT_TRUE(field3 && field4);
    // Creates a group by way of its criteria object and, if a field is given, sets an expression
    // that consists of just that field. A null field leaves the group without one.
    auto groupWith = [&](int32_t id, CDataUnknown* field) {
        EXPECT_TRUE(Create(*project, kTypeCriteria, id));
        XPtr<CDataUnknown> group;
        EXPECT_TRUE(project->FindObject(kTypeRefGroup, id, &group));
        auto* typed = dynamic_cast<CFlagGroup*>(group.Get());
        if (typed && field) {
            typed->m_criteria = XPtr<CExpression>(new CExpression(
                XPtr<expression::IExprNode>(new expression::CExprValueNode(field)).Get(), nullptr));
        }
    };
    groupWith(1, field3);
    groupWith(2, field4);
    groupWith(5, nullptr);

    struct CGroups final : public XAction {
        explicit CGroups(int32_t version) : m_version(version) {}
        void OnChild(CDataUnknown* object) override
        {
            if (object && object->GetTypeCode() == kTypeRefGroup) {
                m_ids.push_back(object->GetId());
            }
        }
        // The project asks the visiting action for its format version and leaves out objects
        // accordingly, so this answer steers the whole test.
        const int32_t* GetFormatVersion() override { return &m_version; }
        int32_t m_version;
        std::vector<int32_t> m_ids;
    };
    // Group 0 is not created by this test, yet it is expected in both lists. Version 0x600F2 skips
    // group 1, whose expression names field 3; groups 2 and 5 pass. Version 0x700F2 skips none.
    CGroups older(0x600F2);
    project->AcceptAction(older);
    EXPECT_EQ(older.m_ids, (std::vector<int32_t>{0, 2, 5}));
    CGroups current(0x700F2);
    project->AcceptAction(current);
    EXPECT_EQ(current.m_ids, (std::vector<int32_t>{0, 1, 2, 5}));
    project.ResetObjectPtr();
    BindCreateFunction(kTypeRefGroup, old, kCreateUnderProject);
}

TEST_F(ProjectMaintenanceTest, TextsOfTextDrawingsAreReplaced)
{
    // Declines face names and appends "!" to a text, so a changed text shows that it was replaced,
    // and exactly once.
    class CTextReplacer final : public IFontReplacer {
    public:
        bool ReplaceFaceName(const QString&, QString&) override { return false; }
        bool ReplaceInText(const QString& text, QString& out) override
        {
            out = text + QStringLiteral("!");
            return true;
        }
    };
    CDataUnknown* scenario = Create(*m_project, kTypeScenario, 1);
    ASSERT_TRUE(scenario);
    std::vector<XPtr<CTreeEntity>> drawings;
    // The kind doubles as the id, which keeps the ids distinct. Kinds 4 and 8 have their text
    // replaced, while kind 5 must keep its own.
    for (int32_t kind : {4, 5, 8}) {
        drawings.emplace_back(new CTreeEntity(scenario, kind, kTypeDrawing));
        drawings.back()->m_drawingKind = kind;
        drawings.back()->m_name = QStringLiteral("t");
        m_project->AddObject(drawings.back().Get());
    }
    CTextReplacer replacer;
    m_project->ReplaceToWebFonts(replacer);
    EXPECT_EQ(drawings[0]->m_name, QStringLiteral("t!"));
    EXPECT_EQ(drawings[1]->m_name, QStringLiteral("t"));
    EXPECT_EQ(drawings[2]->m_name, QStringLiteral("t!"));
}

namespace {

// A registry whose reader runs a function on the project.
class CFunctionRegistry final : public XSerializerRegistry {
public:
    // Stands in for reading a file: the function fills the project, and the project's last error
    // becomes the result of the read.
    int32_t SerializerRead(CProject& project, XReadBytes&, int32_t, const QString*) override
    {
        m_read(project);
        return project.GetLastError();
    }
    int32_t SerializerSave(CProject&, XSaveBytes&, int32_t, int32_t, const QString*) override
    {
        return 0;
    }
    int32_t SaveProjectToFile(CProject&, const QString&, int32_t, bool) override { return 0; }
    bool SaveObjectStream(CProject&, XObj*) override { return true; }
    bool MakeObjectSerializer(bool, XPtr<XObj>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    // Must be set before a load, since calling an empty std::function throws.
    std::function<void(CProject&)> m_read;
};

// A source without content, enough here because the registry above does not read from it.
class CNoBytes final : public XReadBytes {
public:
    int Read(int, void*) override { return 0; }
    bool Close(int) override { return true; }
    bool Rewind() override { return true; }
};

}  // namespace

TEST_F(ProjectMaintenanceTest, ALoadSharesEqualFormatRecords)
{
    CFunctionRegistry registry;
    XSerializerRegistry* old = SetSerializerRegistry(&registry);
    CHolderEntity<XChBoxDesign>* holder = nullptr;
    // Runs during Load. Record files into m_project, which is also the project that Load hands to
    // the registry, so the holder and its records belong together.
    registry.m_read = [&](CProject& project) {
        holder = dynamic_cast<CHolderEntity<XChBoxDesign>*>(Create(project, kTypeBoxDesign, 9));
        auto text = MakeStyle<CTextStyle>(kPropTextStyle, 0x3BE);
        text->logFont.lfHeight = -10;
        if (holder) {
            // Two records with equal content, made distinct on purpose; interning them would leave
            // the load nothing to merge.
            holder->m_records = {Record(kTypeTextFmt, text.Get(), true),
                                 Record(kTypeTextFmt, text.Get(), true)};
        }
    };
    CNoBytes source;
    m_project->Load(source, -1, nullptr);
    // The registry is a local object, so the old one returns before the checks can end the test.
    SetSerializerRegistry(old);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->m_records.size(), 2u);
    // No pass is called by name here: the load itself must have brought both slots to the same
    // record.
    EXPECT_EQ(holder->m_records[0].Get(), holder->m_records[1].Get());
}
