/*
 * Reads parameter sections of a chart document into a project and checks the index, the profile,
 * the switches and the reports that come out. The fixture replaces the project's create functions
 * for index, profile and item objects with recording fakes, so a test can see which fields were
 * asked for and which captions and styles each item got. ReadParams reads the field definitions
 * before the parameters, since the list lines name fields by uid. Lists then collects the fakes
 * from the project, and Option and IsOn look at plain option values.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "definitions/XChIndex.h"
#include "reports/XChProfile.h"
#include "storage/FileResult.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CTextStyle.h"

namespace {

using namespace qvtest;
using namespace QVML;

// Items are made under the type code of constants, which is free for the fake only because the
// fixture binds that code and puts the old function back.
constexpr int32_t kItemType = kTypeConstant;

// An index or profile item that keeps its caption and the kinds of styles it gets.
class CRecordingItem final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    void SetName(const XVariant& value) override { m_caption = value.Text(); }
    void SetStyle(XProperty& property) override
    {
        m_kinds.push_back(property.GetPropId());
        // The property comes as its base class, so the cast finds out which record it carries.
        // Kinds other than these two leave only their id in m_kinds.
        if (auto* text = dynamic_cast<XPropT<CTextStyle>*>(&property)) {
            m_font = text->GetRecord();
        }
        if (auto* item = dynamic_cast<XPropT<CProfileItemStyle>*>(&property)) {
            m_itemMask = item->GetMask();
        }
    }
    QString m_caption;
    std::vector<int> m_kinds;
    CTextStyle m_font{0};
    uint32_t m_itemMask = 0;
};

// Item ids count down, so that no fresh id the project gives out meets one of them.
int32_t& NextItemId()
{
    // Static, so the count goes on across lists and tests; with the decrement before use, the
    // first item gets 899999.
    static int32_t next = 900000;
    return next;
}

// The items a list made, by field id, in order.
template <class I>
class CItemList final : public CFakeEntity<I> {
public:
    using CFakeEntity<I>::CFakeEntity;
    int32_t GetItemCount() override { return static_cast<int32_t>(m_items.size()); }
    bool CreateItem(XPtr<XObj>* out, int32_t fieldDefId, XObj* /*position*/) override
    {
        auto* project = dynamic_cast<CProject*>(this->GetDataFactory());
        // Goes through the project's create function for kItemType, which the fixture has bound to
        // CRecordingItem.
        CDataUnknown* item =
            project ? project->CreateObject(project, kItemType, --NextItemId(), nullptr) : nullptr;
        if (!item) {
            return false;
        }
        m_fields.push_back(fieldDefId);
        m_items.push_back(dynamic_cast<CRecordingItem*>(item));
        *out = XPtr<XObj>(item->AsDataObject());
        return true;
    }
    std::vector<int32_t> m_fields;
    // Plain pointers: the list does not keep its items alive, so look at them only while the
    // project exists.
    std::vector<CRecordingItem*> m_items;
};

using CIndexList = CItemList<XChIndex>;
using CProfileList = CItemList<XChProfile>;

class ParamsXmlTest : public CContentTest {
protected:
    ParamsXmlTest()
    {
        // BindCreateFunction hands back the function bound before, which is kept with its type
        // code for the destructor.
        m_old.push_back(
            {kTypeIndex,
             BindCreateFunction(kTypeIndex, &MakeFake<CIndexList, kTypeIndex>, kCreateDefault)});
        m_old.push_back(
            {kTypeProfile, BindCreateFunction(kTypeProfile, &MakeFake<CProfileList, kTypeProfile>,
                                              kCreateDefault)});
        m_old.push_back(
            {kItemType,
             BindCreateFunction(kItemType, &MakeFake<CRecordingItem, kItemType>, kCreateDefault)});
    }
    ~ParamsXmlTest() override
    {
        // The context and the project go while the fakes are still bound. The old functions then
        // return in reverse order, so a code bound twice would end with its first function.
        m_context.reset();
        m_project.ResetObjectPtr();
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
            BindCreateFunction(it->first, it->second, kCreateDefault);
        }
    }

    // An ASSERT that fails here returns from this helper only, so the calling test still runs on.
    void ReadParams(const std::string& parameters)
    {
        Parse(
            "<fieldDefs><fieldDef id='a' uid='5'>A</fieldDef><fieldDef id='b' uid='6'>B</fieldDef>"
            "<fieldDef id='p' uid='7' type='photo'>P</fieldDef></fieldDefs>"
            "<parameters>" +
            parameters + "</parameters>");
        ASSERT_EQ(Run(&ReadFieldDefs), ywx::kFileOk);
        ASSERT_EQ(Run(&ReadParameters), ywx::kFileOk);
        EXPECT_EQ(m_project->GetLastError(), 0);
    }

    // Takes the project's getter as a member pointer, so that one loop serves indexes and
    // profiles. Objects that are not an L are passed over.
    template <class L>
    std::vector<L*> Lists(void (CProject::*get)(XPtr<XIterator>*))
    {
        std::vector<L*> out;
        XPtr<XIterator> all;
        (m_project.Get()->*get)(&all);
        XPtr<XObj> next;
        while (all && all->Next(next)) {
            if (auto* list = dynamic_cast<L*>(next.Get())) {
                out.push_back(list);
            }
            // Emptied before the next round, so that Next is handed an empty pointer each time.
            next.ResetObjectPtr();
        }
        return out;
    }

    // A yes/no parameter, kept as an integer or a boolean.
    bool IsOn(int32_t code)
    {
        const XVariant value = Option(code);
        return value.Kind() == kVarBool ? value.GetBool() : value.GetInt() != 0;
    }

    XVariant Option(int32_t code, int32_t index = 0)
    {
        XVariant value;
        m_project->GetOption(code, index, value);
        return value;
    }

    std::vector<std::pair<int32_t, CreateFunction>> m_old;
};

// A font block: height -12 stored positive, weight 700, italic, charset 0, face, colour.
QByteArray FontBlock(int size = 64)
{
    // Numbers lie with the low byte first: 0xBC and 0x02 at 16 and 17 make 0x02BC, which is 700,
    // and 0x11, 0x22, 0x33 from 60 on make 0x332211. The face starts at 28 in one-byte characters.
    // A size below 64 cuts the end off, which gives the short blocks.
    QByteArray block(64, '\0');
    block[0] = 12;
    block[16] = static_cast<char>(0xBC);
    block[17] = 0x02;
    block[20] = 1;
    const QByteArray face("Caf\xE9 Sans");
    block.replace(28, face.size(), face);
    block[60] = 0x11;
    block[61] = 0x22;
    block[62] = 0x33;
    return block.left(size);
}

// The text begins inside an open tag and closes it, so the caller writes the start of the
// parameter element before it and the end tag after it.
std::string Binary(const QByteArray& bytes)
{
    // Kept as the Ascii85 text of its Ascii85 text.
    return "filter='A85'>" + Ascii85Text(Ascii85Bytes(bytes));
}

TEST_F(ParamsXmlTest, IndexAndProfileFieldsWithCaptionsAndFont)
{
    // Fields 5 and 6 are plain, 7 is a photo and 99 is not defined. The lines also mix both kinds
    // of line end, a line without a caption and a caption with blanks at its end.
    ReadParams("<parameter paramID='1081' " + Binary(FontBlock()) + "</parameter>" +
               "<parameter paramID='1071'>5 Caption\r\n6\n7 Photo\n99 Missing\n</parameter>"
               "<parameter paramID='1071'>6 Second list</parameter>"
               "<parameter paramID='1072'>7 Photo  \n6 B</parameter>");
    const auto indexes = Lists<CIndexList>(&CProject::GetIndexes);
    ASSERT_EQ(indexes.size(), 1u);
    // Only the first 1071 counts; a picture field stays out of the index.
    EXPECT_EQ(indexes[0]->m_fields, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(indexes[0]->m_items[0]->m_caption, QStringLiteral("Caption"));
    EXPECT_TRUE(indexes[0]->m_items[1]->m_caption.isEmpty());
    const CRecordingItem& first = *indexes[0]->m_items[0];
    // The one font block reaches an item as two text styles.
    EXPECT_EQ(first.m_kinds, (std::vector<int>{kPropTextStyle, kPropTextStyle2}));
    EXPECT_EQ(first.m_font.mask, 0x3FFu);
    EXPECT_EQ(first.m_font.logFont.lfHeight, -12);
    EXPECT_EQ(first.m_font.logFont.lfWeight, 700);
    EXPECT_EQ(first.m_font.logFont.lfItalic, 1);
    EXPECT_EQ(first.m_font.color, 0x332211u);
    EXPECT_EQ(QString::fromUtf16(first.m_font.logFont.lfFaceName),
              QStringLiteral("Caf\u00E9 Sans"));

    const auto profiles = Lists<CProfileList>(&CProject::GetProfiles);
    ASSERT_EQ(profiles.size(), 1u);
    // The items keep the order of the lines, 7 before 6, and the photo field that the index
    // refuses is taken here.
    EXPECT_EQ(profiles[0]->m_fields, (std::vector<int32_t>{7, 6}));
    // A picture item is told to show no caption switch; no font without a 1082 block.
    EXPECT_EQ(profiles[0]->m_items[0]->m_caption, QStringLiteral("Photo"));
    EXPECT_EQ(profiles[0]->m_items[0]->m_kinds, (std::vector<int>{kPropProfileItemStyle}));
    EXPECT_EQ(profiles[0]->m_items[0]->m_itemMask, CProfileItemStyle::kMaskItemSwitch);
    EXPECT_TRUE(profiles[0]->m_items[1]->m_kinds.empty());
}

TEST_F(ParamsXmlTest, ListsWithoutItemsAndShortFontsAreDropped)
{
    // Blocks of 63 bytes are one short of a font. The index list names only an unknown field and a
    // photo, so no item is left and no index remains; the profile keeps its one item, without any
    // style.
    ReadParams("<parameter paramID='1081' " + Binary(FontBlock(63)) + "</parameter>" +
               "<parameter paramID='1071'>99 Nothing\n7 Photo</parameter>"
               "<parameter paramID='1082' " +
               Binary(FontBlock(63)) + "</parameter><parameter paramID='1072'>5 A</parameter>");
    EXPECT_TRUE(Lists<CIndexList>(&CProject::GetIndexes).empty());
    const auto profiles = Lists<CProfileList>(&CProject::GetProfiles);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_TRUE(profiles[0]->m_items[0]->m_kinds.empty());
}

TEST_F(ParamsXmlTest, SwitchesCommandsAndReports)
{
    // Must come before the read, because the reports are handed to this host during it.
    UseContentHost();
    ReadParams(
        "<parameter paramID='1055'>0</parameter><extcmd type='Excel'/>"
        "<parameter paramID='1056'>0</parameter><parameter paramID='1056'>00</parameter>"
        "<extcmd type='excel'/><parameter paramID='1125' " +
        Binary(QByteArray("packed reports")) + "</parameter>");
    EXPECT_FALSE(IsOn(1055));
    EXPECT_TRUE(IsOn(1056));
    EXPECT_TRUE(IsOn(1132));
    // An empty text and no value at all are different results: 1126 was set, to an empty text,
    // while 1127 has nothing.
    EXPECT_EQ(Option(1126, 6).Kind(), kVarText);
    EXPECT_TRUE(Option(1126, 6).Text().isEmpty());
    EXPECT_EQ(Option(1127).Kind(), kVarEmpty);
    ASSERT_EQ(m_contentHost->m_reports.size(), 1u);
    EXPECT_EQ(m_contentHost->m_reports[0], QByteArray("packed reports"));
}

TEST_F(ParamsXmlTest, AbsentSwitchesStayOn)
{
    // With no parameters given, both switches must read as on, so only an explicit value can turn
    // one off.
    ReadParams("");
    EXPECT_TRUE(IsOn(1055));
    EXPECT_TRUE(IsOn(1056));
}

}  // namespace
