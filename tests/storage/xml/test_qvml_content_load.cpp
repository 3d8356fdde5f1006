/*
 * Loads chart documents into a project and checks the boxes, persons, styles, lines and drawings
 * that come out. Most tests compose an XML string, load it through the fixture, walk the boxes
 * down from Root and read values or styles back through the project's accessors. Two tests run the
 * reader by hand while a second thread holds the parse halfway, to show that records are read
 * before their list is complete. The last test loads a generated chart and compares it with what
 * its builder expects.
 */
#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ContentChartBuilder.h"
#include "ContentReadFixture.h"
#include "ContentTestSupport.h"
#include "core/ExactCast.h"
#include "entities/COnnector.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "model/XChart.h"
#include "storage/FileResult.h"
#include "storage/xml/CUrl.h"
#include "storage/xml/InfoAccess.h"
#include "storage/xml/XmlValues.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"

namespace {

using namespace qvtest;

// The tests refer to these ids from their content: the salary field formats with m, encoded values
// name t, an auxiliary line names l2 to differ from the default line l, and assistants groups name
// the branch as. Renaming one here breaks references in documents built by Chart.
constexpr char kStyles[] =
    "<styles><amounts><amountInfo id='m' format='1'/></amounts>"
    "<texts defaultInfoRef='t'><textInfo id='t'/></texts>"
    "<lines defaultInfoRef='l'><lineInfo id='l'/><lineInfo id='l2'/></lines>"
    "<boxes defaultInfoRef='b'><boxInfo id='b'/></boxes>"
    "<branches><branchInfo id='as' style='one_column_assistants'/></branches></styles>";

// A value names its field by id, while the tests ask a person for it by uid: what is written with
// fieldDefRef='s' is read back as field 2. Field x has no type and holds plain text.
constexpr char kFields[] =
    "<fieldDefs>"
    "<fieldDef id='n' uid='1' type='name'>Name</fieldDef>"
    "<fieldDef id='s' uid='2' type='amount' valueInfoRef='m'>Salary</fieldDef>"
    "<fieldDef id='w' uid='3' type='link'>Web</fieldDef>"
    "<fieldDef id='x' uid='4'>Note</fieldDef>"
    "</fieldDefs>";

// Styles and fields go in front, so the content starts at the people or the hierarchy. A test that
// needs styles of its own calls ChartDocument directly instead, since this one would put a second
// styles element beside them.
std::string Chart(const std::string& content)
{
    return ChartDocument(std::string(kStyles) + kFields + content);
}

// Copies the children into a vector so that tests can check their number before indexing. A null
// position gives an empty vector, which turns a missing root into a failed size check instead of a
// crash.
std::vector<ywx::CPosition*> ChildrenOf(ywx::CPosition* position)
{
    std::vector<ywx::CPosition*> children;
    if (position) {
        for (ywx::CPosition* child : position->Children()) {
            children.push_back(child);
        }
    }
    return children;
}

// The lines of a branch info: into its boxes, out of them and their pipe.
struct SBranchLines {
    // These are ids of lineInfo elements, which the line styles passed to TwoLevelBranchChart have
    // to define. The strings are borrowed, so they must outlive the struct; the tests use
    // literals.
    const char* in;
    const char* out;
    const char* pipe;
};

// A chart whose top box a has the branch `upper` and its reports b and c the branch `lower`, with
// the given shadow and line styles.
std::string TwoLevelBranchChart(const char* lineStyles, const SBranchLines& upper,
                                const SBranchLines& lower)
{
    auto branch = [](const char* id, const SBranchLines& lines) {
        return std::string("<branchInfo id='") + id + "' inConnectorRef='" + lines.in +
               "' outConnectorRef='" + lines.out + "' pipeConnectorRef='" + lines.pipe + "'/>";
    };
    // The shared styles and fields are left out, so the shadows and lines of the document are just
    // the ones the caller gives. Two boxes use the lower branch, so the box above receives lines
    // from more than one child before its own are applied.
    return ChartDocument("<styles>" + std::string(lineStyles) + "<branches>" + branch("up", upper) +
                         branch("low", lower) + "</branches></styles>" +
                         "<hierarchy><company><position id='a' branchInfoRef='up'>"
                         "<position id='b' branchInfoRef='low'/><position id='c' "
                         "branchInfoRef='low'/></position></company></hierarchy>");
}

class QvmlContentLoad : public ContentReadTest {};

TEST_F(QvmlContentLoad, PeopleTakeTheirValuesByFieldType)
{
    // The field's type decides how a value is read, not the element's name: a photo value of the
    // text field x is kept as text. A value whose fieldDefRef matches no field is dropped, and the
    // second p and the person without an id do not make the load fail.
    ASSERT_EQ(Load(Chart("<people>"
                         "<person id='p'><fieldValues>"
                         "<fieldTextValue fieldDefRef='n'>First</fieldTextValue>"
                         "<fieldTextValue fieldDefRef='n'>Later</fieldTextValue>"
                         "<fieldTextValue fieldDefRef='s' amount='1234567.89'/>"
                         "<fieldTextValue fieldDefRef='w'>cap:  addr</fieldTextValue>"
                         "<fieldPhotoValue fieldDefRef='x'>as text</fieldPhotoValue>"
                         "<fieldTextValue fieldDefRef='nothing'>ignored</fieldTextValue>"
                         "</fieldValues></person>"
                         "<person id='q'><fieldValues>"
                         "<fieldTextValue fieldDefRef='s' amount='922337203685477.625'/>"
                         "<fieldTextValue fieldDefRef='w'>cap: </fieldTextValue>"
                         "</fieldValues></person>"
                         "<person id='p'/><person/>"
                         "</people>"
                         "<hierarchy><company><position id='a' personRef='p'/>"
                         "<position id='b' personRef='q'/></company></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ASSERT_EQ(boxes.size(), 2u);
    const ywx::XPtr<ywx::XChPerson> p = PersonOf(boxes[0]);
    const ywx::XPtr<ywx::XChPerson> q = PersonOf(boxes[1]);
    ASSERT_TRUE(p && q);
    EXPECT_EQ(PersonValue(p.Get(), 1), QStringLiteral("Later"));
    // 1234567.89 times 10000 is 12345678900, the scaled form in which a person holds an amount.
    EXPECT_EQ(PersonVariant(p.Get(), 2).GetAmount(), 12345678900);
    EXPECT_EQ(PersonValue(p.Get(), 3), QStringLiteral("cap"));
    EXPECT_EQ(PersonValue(p.Get(), 4), QStringLiteral("as text"));
    // An amount too large for the scaled form does not fail the load: the value is kept as the
    // smallest int64.
    EXPECT_EQ(PersonVariant(q.Get(), 2).GetAmount(), INT64_MIN);
    // The caption is what the field shows, even when the text after the separator is empty.
    EXPECT_EQ(PersonValue(q.Get(), 3), QStringLiteral("cap"));
    // Only the first person of an id is read.
    XPtr<XIterator> scenarios;
    m_project->GetScenarios(&scenarios);
    ASSERT_TRUE(scenarios);
}

// Equal texts of a field share one string however many persons hold them, while a field of
// distinct texts goes on reading each as it is; every value stays the one the file gives.
TEST_F(QvmlContentLoad, RepeatedValueTextsShareOneString)
{
    // Each title has 200 holders, while field 1 gets 600 different texts in the same read. One
    // title has a letter beyond ASCII, so sharing is also checked for text that takes more than
    // one byte a character in the file.
    constexpr int kPersons = 600;
    const QString titles[] = {QStringLiteral("Engineer"), QStringLiteral("Ingénieur"),
                              QStringLiteral("Clerk")};
    std::string people = "<people>";
    std::string hierarchy = "<hierarchy><company>";
    for (int i = 0; i < kPersons; ++i) {
        const std::string id = std::to_string(i);
        people += "<person id='p" + id + "'><fieldValues><fieldTextValue fieldDefRef='n'>Name " +
                  id + "</fieldTextValue><fieldTextValue fieldDefRef='x'>" +
                  titles[i % 3].toStdString() + "</fieldTextValue></fieldValues></person>";
        hierarchy += "<position id='b" + id + "' personRef='p" + id + "'/>";
    }
    ASSERT_EQ(Load(Chart(people + "</people>" + hierarchy + "</company></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ASSERT_EQ(boxes.size(), static_cast<size_t>(kPersons));
    // Holds, for each title, the address of the characters in the first value met. Copies of a
    // QString share one buffer, so equal addresses prove a shared string, which equal text alone
    // would not. The address stays usable after title goes out of scope because the person still
    // holds the buffer.
    std::vector<const QChar*> shared(3, nullptr);
    for (int i = 0; i < kPersons; ++i) {
        const ywx::XPtr<ywx::XChPerson> person = PersonOf(boxes[static_cast<size_t>(i)]);
        ASSERT_TRUE(person);
        EXPECT_EQ(PersonValue(person.Get(), 1), QStringLiteral("Name %1").arg(i));
        const QString title = PersonValue(person.Get(), 4);
        ASSERT_EQ(title, titles[i % 3]);
        // A reference to the slot, so the assignment below is what the later persons with the same
        // title are compared with.
        const QChar*& first = shared[static_cast<size_t>(i % 3)];
        if (!first) {
            first = title.constData();
        }
        EXPECT_EQ(title.constData(), first) << i;
    }
}

// Reads the document on this thread while another parses it, as a large chart is read. The parse
// holds before the bytes from `cut` on until `readEnough`, asked on the reading thread at every
// cancel point, answers true; the guard only keeps a read that waits for the rest from hanging.
// `read` runs the sections after the scenario is made. Whether the read got that far before the
// rest was parsed, and its result.
struct SHeldRead {
    // Written by the parsing thread and read by the test after that thread has been joined.
    bool readBeforeTheRest = false;
    // Stays -1 when the tree does not become readable or the scenario cannot be made, so such a
    // run is not mistaken for a good read.
    int32_t result = -1;
};
// The calling thread enters LoadFrom, starts the parsing thread there and becomes the reader
// itself. The two meet in SRead: the reader's cancel points set `enough`, and the parser waits for
// it between its two pieces. `cut` should fall between two elements, so that the first piece holds
// whole ones to read.
SHeldRead ReadWhileTheRestIsHeld(ywx::CProject& project, const std::string& text, size_t cut,
                                 const std::function<int32_t(QVML::CXmlReadContext&)>& read,
                                 const std::function<bool(QVML::CXmlReadContext&)>& readEnough)
{
    // Serves both as the monitor of the read and as the context pointer of LoadFrom. The callback
    // captures nothing, so whatever it needs from this function travels through this object.
    struct SRead final : QVML::XReadMonitor {
        std::vector<QByteArray> pieces;
        const std::function<int32_t(QVML::CXmlReadContext&)>* read = nullptr;
        const std::function<bool(QVML::CXmlReadContext&)>* readEnough = nullptr;
        // Set just while a read context exists. StopRequested tests it first, because a cancel
        // point may come before the pointer is set. Only the reading thread uses it, so it needs
        // no lock.
        QVML::CXmlReadContext* context = nullptr;
        // Guards `enough`, which one thread sets and the other waits for.
        std::mutex lock;
        std::condition_variable changed;
        bool enough = false;
        SHeldRead outcome;

        bool StopRequested() override
        {
            // The question is asked outside the lock, as it looks at tables of the reading thread.
            // The flag is set under the lock, so the parser cannot miss it between testing the
            // flag and falling asleep. The answer is false in each case: this monitor watches the
            // read but does not cancel it.
            if (context && (*readEnough)(*context)) {
                const std::lock_guard<std::mutex> guard(lock);
                enough = true;
                changed.notify_all();
            }
            return false;
        }
        void AddMessage(int32_t, const QString&, uint32_t) override {}
    } load;
    load.pieces = {QByteArray::fromStdString(text.substr(0, cut)),
                   QByteArray::fromStdString(text.substr(cut))};
    load.read = &read;
    load.readEnough = &readEnough;
    project.LoadFrom(
        [](ywx::XObj* target, void* context) {
            auto* load = static_cast<SRead*>(context);
            auto* typed = ZD5::LoadTarget(target);
            if (!typed) {
                return false;
            }
            QVML::CXmlTree tree;
            // Comes before the parsing thread starts, because the reader may reach
            // WaitUntilReadable before that thread has done anything.
            tree.BeginStreaming();
            std::thread builder([load, &tree] {
                // Belongs to the parsing thread alone, so a plain int is enough.
                int asked = 0;
                // Asked before each piece the parser is fed: the second time, before the rest.
                const auto hold = [load, &asked] {
                    if (++asked == 2) {
                        std::unique_lock<std::mutex> guard(load->lock);
                        // The wait tests the flag before sleeping, so a signal sent before the
                        // wait began still counts. It returns the flag's final state: true when
                        // the reader got far enough, false after 60 seconds. Either way the parse
                        // then goes on with the second piece, so a reader that needs the rest
                        // fails the check instead of blocking for good.
                        load->outcome.readBeforeTheRest = load->changed.wait_for(
                            guard, std::chrono::seconds(60), [load] { return load->enough; });
                    }
                    return false;
                };
                const QVML::SParseResult parsed =
                    QVML::ParseChartXmlReleasing(load->pieces, &tree, hold);
                // Reached after a failed parse as well, with false, so that the reader learns that
                // no more of the tree will come.
                tree.EndStreaming(parsed.outcome == QVML::EParseOutcome::kChart);
            });
            // Without a readable tree no context is made and the result stays -1, but control
            // still reaches the join below.
            if (tree.WaitUntilReadable()) {
                QVML::CXmlReadContext read(tree, typed, load);
                load->context = &read;
                if (read.CreateReadScenario()) {
                    load->outcome.result = (*load->read)(read);
                }
                // The context is about to go out of scope while the monitor lives on, so the
                // pointer must not be left behind.
                load->context = nullptr;
            }
            // Needed on each path: destroying a joinable std::thread ends the program, and the
            // parsing thread writes to `tree` and `load`, of which the tree is a local of this
            // callback.
            builder.join();
            return load->outcome.result == 0;
        },
        &load);
    return load.outcome;
}

// The people are read as the parse brings them in: a person is read while the rest of the
// section is still to be parsed.
TEST_F(QvmlContentLoad, PeopleAreReadWhileTheRestOfTheirSectionIsParsed)
{
    constexpr int kPersons = 3;
    std::string people = "<people>";
    for (int i = 0; i < kPersons; ++i) {
        const std::string id = std::to_string(i);
        people += "<person id='p" + id + "'><fieldValues><fieldTextValue fieldDefRef='n'>Name " +
                  id + "</fieldTextValue></fieldValues></person>";
    }
    const std::string text = Chart(people + "</people>");
    // p0 and p1 end up whole in the first piece; p2 and the end of the section are in the second.
    // A person in the table while the parser is held can therefore only come from an unfinished
    // section.
    const size_t cut = text.find("<person id='p2'");
    ASSERT_NE(cut, std::string::npos);
    size_t persons = 0;
    const SHeldRead held = ReadWhileTheRestIsHeld(
        *m_project, text, cut,
        [&persons](QVML::CXmlReadContext& read) {
            // Runs the sections in the order of the file. The field definitions have to be read
            // before the people, whose values refer to them, and an error there skips the people
            // and becomes the result.
            read.ReadStyleLists();
            int32_t result = QVML::ReadFieldDefs(read);
            if (result == 0) {
                result = QVML::ReadPeople(read);
            }
            persons = read.Table(QVML::kTablePersons).Size();
            return result;
        },
        [](QVML::CXmlReadContext& read) { return read.Table(QVML::kTablePersons).Size() > 0; });
    EXPECT_EQ(held.result, ywx::kFileOk);
    EXPECT_TRUE(held.readBeforeTheRest);
    // The early read must not lose the tail: p2, which arrives after the hold, is counted too.
    EXPECT_EQ(persons, static_cast<size_t>(kPersons));
}

// So are the file infos, which come first among the style lists: an info's picture is taken in
// while the rest of the list is still to be parsed.
TEST_F(QvmlContentLoad, FileInfosAreReadWhileTheRestOfTheirListIsParsed)
{
    constexpr int kFiles = 3;
    std::string files = "<styles><files>";
    for (int i = 0; i < kFiles; ++i) {
        const std::string id = std::to_string(i);
        files += "<fileInfo id='f" + id + "' type='png' url='" + id + ".png'/>";
    }
    // A shadow list follows the files, so the read also has to carry on into another list once the
    // held one is complete.
    const std::string text =
        ChartDocument(files +
                      "</files><shadows defaultInfoRef='s'><shadowInfo id='s'/>"
                      "</shadows></styles>");
    // As with the people, two infos are whole in the first piece and the third waits in the
    // second.
    const size_t cut = text.find("<fileInfo id='f2'");
    ASSERT_NE(cut, std::string::npos);
    // Gives an empty string both when the id is unknown and when the info has no location yet.
    // Used as the signal for f0, it turns true once the url itself has been taken in, not merely
    // once a record exists.
    const auto location = [](QVML::CXmlReadContext& read, const char* id) {
        const auto* info = QVML::LookupInfo<QV4::CUrl>(read.Table(QVML::kTableFiles),
                                                       QString::fromLatin1(id), false);
        return info ? info->location : QString();
    };
    std::vector<QString> locations;
    const SHeldRead held = ReadWhileTheRestIsHeld(
        *m_project, text, cut,
        [&](QVML::CXmlReadContext& read) {
            // Reading the style lists gives no result to pass on, so success is reported as such
            // and the collected locations are what proves the read.
            read.ReadStyleLists();
            for (const char* id : {"f0", "f1", "f2"}) {
                locations.push_back(location(read, id));
            }
            return ywx::kFileOk;
        },
        [&location](QVML::CXmlReadContext& read) { return !location(read, "f0").isEmpty(); });
    EXPECT_EQ(held.result, ywx::kFileOk);
    EXPECT_TRUE(held.readBeforeTheRest);
    EXPECT_EQ(locations, (std::vector<QString>{QStringLiteral("0.png"), QStringLiteral("1.png"),
                                               QStringLiteral("2.png")}));
}

// However a repeated text is written, plainly, in pieces or as Ascii85 bytes, each value reads
// as the file gives it; the texts written alike share one string, and the pieces gather into
// the plain text's.
TEST_F(QvmlContentLoad, RepeatedTextsShareOneStringHoweverWritten)
{
    constexpr int kPersons = 300;
    // The forms take turns by i % 3. In the second, a CDATA section cuts the word into three
    // pieces, which have to be joined before the text can be recognised as a repeat. The third
    // holds the same word as encoded bytes.
    const std::string forms[] = {
        "<fieldTextValue fieldDefRef='x'>Clerk</fieldTextValue>",
        "<fieldTextValue fieldDefRef='x'>Cl<![CDATA[er]]>k</fieldTextValue>",
        "<fieldTextValue fieldDefRef='x' valueInfoRef='t' filter='A85'>" +
            Ascii85Text(QByteArray("Clerk")) + "</fieldTextValue>",
    };
    std::string people = "<people>";
    std::string hierarchy = "<hierarchy><company>";
    for (int i = 0; i < kPersons; ++i) {
        const std::string id = std::to_string(i);
        people +=
            "<person id='p" + id + "'><fieldValues>" + forms[i % 3] + "</fieldValues></person>";
        hierarchy += "<position id='b" + id + "' personRef='p" + id + "'/>";
    }
    ASSERT_EQ(Load(Chart(people + "</people>" + hierarchy + "</company></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ASSERT_EQ(boxes.size(), static_cast<size_t>(kPersons));
    // Two addresses for three forms: the plain and the pieced text must end in one buffer, and the
    // encoded values must share one among themselves. Whether those two buffers are the same is
    // left open.
    const QChar* plain = nullptr;
    const QChar* filtered = nullptr;
    for (int i = 0; i < kPersons; ++i) {
        const ywx::XPtr<ywx::XChPerson> person = PersonOf(boxes[static_cast<size_t>(i)]);
        ASSERT_TRUE(person);
        const QString text = PersonValue(person.Get(), 4);
        ASSERT_EQ(text, QStringLiteral("Clerk")) << i;
        const QChar*& first = i % 3 == 2 ? filtered : plain;
        if (!first) {
            first = text.constData();
        }
        EXPECT_EQ(text.constData(), first) << i;
    }
}

// Texts kept as Ascii85 bytes read as their text info's code page gives them: windows-1252's
// 0x80-0x9F row, Cyrillic under a Russian font, and digits mixed with a character beyond ASCII
// (a damaged or foreign file), whose bytes in the code page count as they always did.
TEST_F(QvmlContentLoad, FilteredTextsReadInTheirCodePagesAndLongNumbersWhole)
{
    // 0x81 and 0x9D have no character in windows-1252 and must come out as U+0081 and U+009D, not
    // as replacement characters. The space after \x9D also ends that escape; without it the
    // letters c, a and f would be taken as further hex digits.
    const QByteArray western("\x80\x85\x8A\x91\x92\x93\x94\x96\x97\x99\x9F\x81\x9D caf\xE9");
    // In windows-1251 these bytes are four Cyrillic letters; in windows-1252 they would be
    // accented Latin ones, so a wrong code page shows at once.
    const QByteArray cyrillic("\xC6\xE8\xE2\xEE");
    const QString mixed = QStringLiteral("+B\u00A0>H\u0416");
    // The code page comes from the font: text info cy points to the font ru, whose character set
    // is russian, while t names no font and reads as western.
    const std::string styles =
        "<styles><amounts><amountInfo id='m' format='1'/></amounts>"
        "<fonts><fontInfo id='ru'><winCharset>russian</winCharset></fontInfo></fonts>"
        "<texts defaultInfoRef='t'><textInfo id='t'/><textInfo id='cy' fontInfoRef='ru'/>"
        "</texts><lines defaultInfoRef='l'><lineInfo id='l'/></lines>"
        "<boxes defaultInfoRef='b'><boxInfo id='b'/></boxes></styles>";
    ASSERT_EQ(Load(ChartDocument(styles + kFields +
                                 "<people><person id='p'><fieldValues>"
                                 "<fieldTextValue fieldDefRef='n' valueInfoRef='t' filter='A85'>" +
                                 Ascii85Text(western) +
                                 "</fieldTextValue>"
                                 "<fieldTextValue fieldDefRef='x' valueInfoRef='cy' filter='A85'>" +
                                 Ascii85Text(cyrillic) +
                                 "</fieldTextValue></fieldValues></person>"
                                 "<person id='q'><fieldValues>"
                                 "<fieldTextValue fieldDefRef='n' valueInfoRef='cy' filter='A85'>" +
                                 mixed.toStdString() +
                                 "</fieldTextValue><fieldTextValue fieldDefRef='s' amount='" +
                                 std::string(70, '0') +
                                 "12.5'/></fieldValues></person></people>"
                                 "<hierarchy><company><position id='a' personRef='p'/>"
                                 "<position id='b' personRef='q'/></company></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ASSERT_EQ(boxes.size(), 2u);
    const ywx::XPtr<ywx::XChPerson> p = PersonOf(boxes[0]);
    const ywx::XPtr<ywx::XChPerson> q = PersonOf(boxes[1]);
    ASSERT_TRUE(p && q);
    EXPECT_EQ(PersonValue(p.Get(), 1),
              QStringLiteral("\u20AC\u2026\u0160\u2018\u2019\u201C\u201D\u2013\u2014\u2122"
                             "\u0178\u0081\u009D caf\u00E9"));
    EXPECT_EQ(PersonValue(p.Get(), 4), QStringLiteral("\u0416\u0438\u0432\u043E"));
    // U+00A0 is byte 0xA0 in windows-1251 and a digit of the group; U+0416 is byte 0xC6.
    EXPECT_EQ(PersonValue(q.Get(), 1), QVML::ApplyTextFilter(mixed, u"A85", 1251));
    // As a digit, byte 0xA0 counts 160 - 33 = 127, beyond the usual 0 to 84, and is used as it is.
    // The five characters of the group give four bytes; the single one left over adds none.
    EXPECT_EQ(PersonValue(q.Get(), 1), QStringLiteral(" `u\u2020"));
    // A number longer than numbers usually are reads whole.
    EXPECT_EQ(PersonVariant(q.Get(), 2).GetAmount(), 125000);
}

// The same Ascii85 bytes of one field, repeated, read in the code page of each value's text
// info: a repeat found by its bytes is a repeat only within its code page.
TEST_F(QvmlContentLoad, RepeatedFilteredBytesReadInEachValuesCodePage)
{
    // The first person and each third one after it read as Cyrillic, the others as western, all
    // from identical bytes. If repeats were found by bytes alone, person 1 would receive the
    // Cyrillic text already made for person 0.
    constexpr int kPersons = 300;
    const std::string styles =
        "<styles><fonts><fontInfo id='ru'><winCharset>russian</winCharset></fontInfo></fonts>"
        "<texts defaultInfoRef='t'><textInfo id='t'/><textInfo id='cy' fontInfoRef='ru'/>"
        "</texts><lines defaultInfoRef='l'><lineInfo id='l'/></lines>"
        "<boxes defaultInfoRef='b'><boxInfo id='b'/></boxes></styles>";
    // Coded once and used for all persons, so the values differ in nothing but their text info.
    const std::string coded = Ascii85Text(QByteArray("\xC6\xE8\xE2\xEE"));
    std::string people = "<people>";
    std::string hierarchy = "<hierarchy><company>";
    for (int i = 0; i < kPersons; ++i) {
        const std::string id = std::to_string(i);
        const std::string info = i % 3 == 0 ? "cy" : "t";
        people += "<person id='p" + id + "'><fieldValues><fieldTextValue fieldDefRef='x' " +
                  "valueInfoRef='" + info + "' filter='A85'>" + coded +
                  "</fieldTextValue></fieldValues></person>";
        hierarchy += "<position id='b" + id + "' personRef='p" + id + "'/>";
    }
    ASSERT_EQ(Load(ChartDocument(styles + kFields + people + "</people>" + hierarchy +
                                 "</company></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ASSERT_EQ(boxes.size(), static_cast<size_t>(kPersons));
    for (int i = 0; i < kPersons; ++i) {
        const ywx::XPtr<ywx::XChPerson> person = PersonOf(boxes[static_cast<size_t>(i)]);
        ASSERT_TRUE(person);
        const QString cyrillic = QStringLiteral("\u0416\u0438\u0432\u043E");
        const QString western = QStringLiteral("\u00C6\u00E8\u00E2\u00EE");
        EXPECT_EQ(PersonValue(person.Get(), 4), i % 3 == 0 ? cyrillic : western) << i;
    }
}

TEST_F(QvmlContentLoad, BoxesGroupsAndSelection)
{
    // The box a holds one of each kind of child. Both its boxes with a view are selected, and one
    // of those is hidden as well, to show that a hidden box still belongs to the tree and to the
    // selection.
    ASSERT_EQ(
        LoadSections(Chart("<hierarchy><company>"
                           "<position id='a'><boxView selected='true'/>"
                           "<group id='empty' type='department'/>"
                           "<group id='as1' type='assistants' branchInfoRef='as'>"
                           "<position id='x1'/></group>"
                           "<group id='as2' type='assistants' branchInfoRef='as'>"
                           "<position id='x2'/></group>"
                           "<group id='d' type='department'><position id='d1'/></group>"
                           "<position id='a1'><boxView selected='true' hidden='true'/></position>"
                           "</position>"
                           "</company></hierarchy>")),
        ywx::kFileOk);
    const std::vector<ywx::CPosition*> top = ChildrenOf(Root());
    ASSERT_EQ(top.size(), 1u);
    ywx::CPosition* a = top[0];
    const std::vector<ywx::CPosition*> below = ChildrenOf(a);
    // One shared assistants group in front, the department, then the box; no empty group.
    ASSERT_EQ(below.size(), 3u);
    EXPECT_EQ(below[0], a->AssistantGroupChild());
    const std::vector<ywx::CPosition*> assistants = ChildrenOf(below[0]);
    ASSERT_EQ(assistants.size(), 2u);
    // The codes seen here: 3 for a box of an assistants group, 6 for the position that stands for
    // a group and 4 for an ordinary box below another.
    EXPECT_EQ(assistants[0]->GetKindCode(), 3);
    // Just the relative order of the ids is checked, so the test does not depend on how many
    // objects the project made before.
    EXPECT_LT(assistants[0]->GetId(), assistants[1]->GetId());
    EXPECT_EQ(below[1]->GetKindCode(), 6);
    EXPECT_EQ(below[2]->GetKindCode(), 4);
    // The view of a1 says hidden='true', which shows as bit 0x200 of the box's state.
    EXPECT_NE(below[2]->GetState(false) & 0x200u, 0u);
    ywx::XVariant selection;
    // This option gives the selected boxes as one text, their ids separated by semicolons.
    ASSERT_TRUE(m_project->GetOption(1273, 0, selection));
    // A box's branch is finished before the box: the inner box comes first.
    EXPECT_EQ(selection.Text(),
              QString::number(below[2]->GetId()) + u';' + QString::number(a->GetId()));
}

TEST_F(QvmlContentLoad, CoManagersShareTheReportsOfTheirCoBox)
{
    // The first box has both a co-managers group and a co-box after it. In the second tree the
    // co-managers group sits directly in a department and the file gives no co-box.
    ASSERT_EQ(LoadSections(Chart("<hierarchy><company><position id='m'>"
                                 "<group id='co' type='comanagers'>"
                                 "<position id='c1'/><position id='c2'/></group>"
                                 "<position id='cb' type='cobox'><position id='r'/></position>"
                                 "</position>"
                                 "<group id='g' type='department'>"
                                 "<group id='co2' type='comanagers'><position id='k1'/></group>"
                                 "<position id='lost'/></group>"
                                 "</company></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CPosition*> top = ChildrenOf(Root());
    ASSERT_EQ(top.size(), 2u);
    const std::vector<ywx::CPosition*> below = ChildrenOf(top[0]);
    // The co-box is not a second child of m: it has moved into the group, and the report r hangs
    // below it there.
    ASSERT_EQ(below.size(), 1u);
    ywx::CPosition* group = below[0];
    EXPECT_EQ(group->GetKindCode(), 6);
    ywx::CPosition* coBox = group->CoBoxChild();
    ASSERT_NE(coBox, nullptr);
    EXPECT_EQ(ChildrenOf(coBox).size(), 1u);
    const std::vector<ywx::CPosition*> members = ChildrenOf(group);
    // The co-box counts as a member, so c1 and c2 make three with it. They follow it and carry
    // code 2, that of a co-manager.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[1]->GetKindCode(), 2);
    EXPECT_EQ(members[2]->GetKindCode(), 2);
    // Co-managers right below a group become that group: its further children are not built.
    const std::vector<ywx::CPosition*> merged = ChildrenOf(top[1]);
    EXPECT_EQ(top[1]->GetKindCode(), 6);
    // A co-box is made although the file names none. With k1 it accounts for the two children, so
    // the box lost is not among them.
    EXPECT_NE(top[1]->CoBoxChild(), nullptr);
    EXPECT_EQ(merged.size(), 2u);
}

// The line shadow a box holds, as its connectors read it.
ywx::CShadowStyle LineShadowOfBox(ywx::CPosition* box)
{
    // The mask asks for each field of the shadow. A null box returns the record as constructed,
    // leaving it to the caller's comparison to fail.
    ywx::XPropAuto<ywx::CPropT<ywx::CShadowStyle, ywx::kPropLineShadow>> shadow(
        ywx::CShadowStyle::kAllFieldsMask);
    if (box) {
        box->GetStyle(shadow, 0);
    }
    // Copies the plain style out of the property wrapper, so the caller holds a value that no
    // longer depends on the box.
    return static_cast<const ywx::CShadowStyle&>(shadow);
}

TEST_F(QvmlContentLoad, EachBoxKeepsTheShadowOfItsOwnPipeLine)
{
    // Every connector of a box gives its line's shadow to the box that holds it: the out line
    // (connector 0) and the pipe line (connector 6) to the box itself, the in line (1 to 3) and
    // the pipe line (4 and 5) to the box above, whose own connectors come after. The pipe line
    // therefore has the last word on each box, whichever lines are the same.
    constexpr char kLineStyles[] =
        "<shadows defaultInfoRef='drop'>"
        "<shadowInfo id='drop' style='drop'><offset x='0.125' y='0.125'/>"
        "<shadowColor colorref='10'/><hiliteColor colorref='20'/></shadowInfo>"
        "<shadowInfo id='cont' style='cont'><offset x='0.25' y='0.25'/>"
        "<shadowColor colorref='30'/><hiliteColor colorref='40'/></shadowInfo>"
        "<shadowInfo id='sline' style='sline'><offset x='0.75' y='0.75'/>"
        "<shadowColor colorref='50'/><hiliteColor colorref='60'/></shadowInfo></shadows>"
        "<lines defaultInfoRef='drop'><lineInfo id='drop' shadowInfoRef='drop'/>"
        "<lineInfo id='cont' shadowInfoRef='cont'/>"
        "<lineInfo id='sline' shadowInfoRef='sline'/></lines>";
    // Style and offset are both recorded because each of the three shadows has its own pair. A box
    // that took its style from one line and its offset from another would pass a check of either
    // alone.
    struct SCase {
        SBranchLines upper;
        SBranchLines lower;
        int32_t upperStyle;
        double upperOffset;
        int32_t lowerStyle;
        double lowerOffset;
    };
    constexpr int32_t kDrop = ywx::CShadowStyle::kShadowDrop;
    constexpr int32_t kCont = ywx::CShadowStyle::kShadowCont;
    constexpr int32_t kSLine = ywx::CShadowStyle::kShadowSLine;
    // In the first case a receives sline and drop from the boxes below, then cont from its own out
    // line and last sline from its own pipe line, so it ends with sline and 0.75. The boxes b and
    // c end with their pipe line, drop and 0.125.
    const SCase cases[] = {
        {{"drop", "cont", "sline"}, {"sline", "cont", "drop"}, kSLine, 0.75, kDrop, 0.125},
        // The out line the same as the pipe line; the in line the same as the pipe line.
        {{"drop", "sline", "sline"}, {"cont", "drop", "cont"}, kSLine, 0.75, kCont, 0.25},
        {{"cont", "cont", "cont"}, {"drop", "drop", "drop"}, kCont, 0.25, kDrop, 0.125},
        {{"sline", "drop", "cont"}, {"cont", "sline", "sline"}, kCont, 0.25, kSLine, 0.75},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.upper.in) + " " + c.upper.out + " " + c.upper.pipe + " / " +
                     c.lower.in + " " + c.lower.out + " " + c.lower.pipe);
        ASSERT_EQ(LoadSections(TwoLevelBranchChart(kLineStyles, c.upper, c.lower)), ywx::kFileOk);
        // Each case loads another chart, so the boxes are fetched from Root again; pointers from
        // the previous round are not used.
        const std::vector<ywx::CPosition*> top = ChildrenOf(Root());
        ASSERT_EQ(top.size(), 1u);
        const std::vector<ywx::CPosition*> lower = ChildrenOf(top[0]);
        ASSERT_EQ(lower.size(), 2u);
        const ywx::CShadowStyle upper = LineShadowOfBox(top[0]);
        EXPECT_EQ(upper.style, c.upperStyle);
        EXPECT_DOUBLE_EQ(upper.offsetX, c.upperOffset);
        for (ywx::CPosition* box : lower) {
            const ywx::CShadowStyle shadow = LineShadowOfBox(box);
            EXPECT_EQ(shadow.style, c.lowerStyle);
            EXPECT_DOUBLE_EQ(shadow.offsetX, c.lowerOffset);
        }
    }
}

// The line pattern of each connector of the box, by the connector's id.
std::vector<int32_t> ConnectorPatterns(ywx::CPosition* box)
{
    // The index is the connector's id. The vector grows as ids turn up, so the iterator's order
    // does not matter, and an id that is skipped keeps -1, which matches no expected pattern.
    std::vector<int32_t> patterns;
    ywx::XPtr<ywx::XIterator> connectors;
    box->GetConnectors(connectors);
    ywx::XPtr<ywx::XObj> item;
    while (connectors && connectors->Next(item)) {
        // The cast gives null for an object that is not a connector, and those are passed over.
        auto* connector = ywx::ExactCast<ywx::COnnector>(item->AsDataObject());
        if (!connector) {
            continue;
        }
        const auto id = static_cast<size_t>(connector->GetId());
        if (patterns.size() <= id) {
            patterns.resize(id + 1, -1);
        }
        patterns[id] = connector->LineValue();
    }
    return patterns;
}

// Reads the width from the box's own line style, not from a connector. The mask asks for that one
// field, so the other fields of the record are not to be relied on.
double LineWidthOfBox(ywx::CPosition* box)
{
    ywx::XPropAuto<ywx::CPropT<ywx::CLineStyle, ywx::kPropLineStyle>> line(
        ywx::CLineStyle::kMaskWidth);
    box->GetStyle(line, 0);
    return line.width;
}

TEST_F(QvmlContentLoad, EachConnectorKeepsItsOwnLinePatternWhenLinesRepeat)
{
    // The connectors into a box (1 to 3) and its pipe (4 to 6) mostly share one line, and the
    // ones that repeat a line give the box above nothing new; each connector still takes the
    // pattern of its own line, and each box ends with the width of its own pipe line.
    constexpr char kLines[] =
        "<lines defaultInfoRef='thin'>"
        "<lineInfo id='thin' style='solid' width='1'/>"
        "<lineInfo id='mid' style='dashed' width='2'/>"
        "<lineInfo id='wide' style='dotted' width='3'/></lines>";
    // Names other than thin and mid count as wide, here and in the width below, so a line added to
    // the styles needs a case in both.
    auto pattern = [](const char* line) {
        return static_cast<int32_t>(std::string(line) == "thin"  ? ywx::kPenSolid
                                    : std::string(line) == "mid" ? ywx::kPenDashed
                                                                 : ywx::kPenDotted);
    };
    auto width = [](const char* line) {
        return std::string(line) == "thin" ? 1.0 : std::string(line) == "mid" ? 2.0 : 3.0;
    };
    // The place in the list is the connector id: 0 is the out line, 1 to 3 the in line and 4 to 6
    // the pipe. For {"thin", "mid", "wide"}, given as in, out and pipe, that is dashed, three
    // times solid and three times dotted.
    auto expected = [&](const SBranchLines& lines) {
        return std::vector<int32_t>{pattern(lines.out), pattern(lines.in),   pattern(lines.in),
                                    pattern(lines.in),  pattern(lines.pipe), pattern(lines.pipe),
                                    pattern(lines.pipe)};
    };
    // The cases differ in which lines coincide: none, all three, the in line with the pipe around
    // another out line, and, in the last lower branch, the in line with the out line.
    const std::pair<SBranchLines, SBranchLines> cases[] = {
        {{"thin", "mid", "wide"}, {"wide", "mid", "thin"}},
        {{"mid", "mid", "mid"}, {"thin", "thin", "thin"}},
        {{"wide", "thin", "wide"}, {"mid", "wide", "mid"}},
        {{"thin", "wide", "mid"}, {"mid", "mid", "wide"}},
    };
    for (const auto& [upper, lower] : cases) {
        SCOPED_TRACE(std::string(upper.in) + " " + upper.out + " " + upper.pipe + " / " + lower.in +
                     " " + lower.out + " " + lower.pipe);
        ASSERT_EQ(LoadSections(TwoLevelBranchChart(kLines, upper, lower)), ywx::kFileOk);
        const std::vector<ywx::CPosition*> top = ChildrenOf(Root());
        ASSERT_EQ(top.size(), 1u);
        const std::vector<ywx::CPosition*> below = ChildrenOf(top[0]);
        ASSERT_EQ(below.size(), 2u);
        // The pattern belongs to the single connector, while the width is one value for the whole
        // box. Skipping a repeated line may therefore leave out the box's part but not the
        // connector's.
        EXPECT_EQ(ConnectorPatterns(top[0]), expected(upper));
        EXPECT_DOUBLE_EQ(LineWidthOfBox(top[0]), width(upper.pipe));
        for (ywx::CPosition* box : below) {
            EXPECT_EQ(ConnectorPatterns(box), expected(lower));
            EXPECT_DOUBLE_EQ(LineWidthOfBox(box), width(lower.pipe));
        }
    }
}

TEST_F(QvmlContentLoad, AShadowWithoutColoursTakesThemAndTheReadGoesOn)
{
    // A shadow list whose default gives no colours: its shadows give only some of a record's
    // fields. Each box must still take the shadow (colours from what it holds), and the first
    // one must not stop the styles that follow in the read.
    const std::string text = ChartDocument(
        "<styles><shadows defaultInfoRef='s0'><shadowInfo id='s0'/>"
        "<shadowInfo id='x' style='drop'><offset x='0.5' y='0.5'/></shadowInfo></shadows>"
        "<lines defaultInfoRef='l'><lineInfo id='l' shadowInfoRef='x'/></lines></styles>"
        "<hierarchy><company><position id='a'><position id='b'/></position></company>"
        "</hierarchy>");
    ASSERT_EQ(LoadSections(text), ywx::kFileOk);
    const std::vector<ywx::CPosition*> top = ChildrenOf(Root());
    ASSERT_EQ(top.size(), 1u);
    const std::vector<ywx::CPosition*> lower = ChildrenOf(top[0]);
    ASSERT_EQ(lower.size(), 1u);
    // Neither box names a branch, so the shadow comes through the default line l. The lower box is
    // checked as well, which shows that both were given the style and not just the first one
    // handled.
    for (ywx::CPosition* box : {top[0], lower[0]}) {
        const ywx::CShadowStyle shadow = LineShadowOfBox(box);
        EXPECT_EQ(shadow.style, ywx::CShadowStyle::kShadowDrop);
        EXPECT_DOUBLE_EQ(shadow.offsetX, 0.5);
    }
}

// The auxiliary lines of the main chart, in chart order.
std::vector<ywx::XPtr<ywx::XChAuxLine>> AuxLines(ywx::CProject& project)
{
    std::vector<ywx::XPtr<ywx::XChAuxLine>> lines;
    ywx::XPtr<ywx::XChSubChart> subChart;
    ywx::XPtr<ywx::XChart> chart;
    ywx::XPtr<ywx::XIterator> it;
    // If a step on the way to the lines fails, the list is empty, and the size check in the test
    // reports it.
    if (!project.GetMainSubChart(&subChart) || !subChart->GetChart(&chart) ||
        !chart->GetAuxLines(it)) {
        return lines;
    }
    ywx::XPtr<ywx::XObj> item;
    while (it && it->Next(item)) {
        lines.push_back(ywx::XPtr<ywx::XChAuxLine>::Cast(item.Root()));
    }
    return lines;
}

TEST_F(QvmlContentLoad, AuxiliaryLinesJoinBoxesOfTheHierarchy)
{
    // Four lines are given and two are made. An empty and an unknown second position each leave a
    // line without an end, and such a line is skipped without failing the load.
    ASSERT_EQ(LoadSections(
                  Chart("<hierarchy><company><position id='a'/><position id='b'/></company>"
                        "<auxLines>"
                        "<auxLine positionOne='a' positionTwo='b' edgeOne='258' lineInfoRef='l2'/>"
                        "<auxLine positionOne='a' positionTwo=''/>"
                        "<auxLine positionOne='a' positionTwo='nowhere'/>"
                        "<auxLine positionOne='b' positionTwo='a' edgeTwo='3'>"
                        "<auxDisplacement d1='0.5' d3='2'/></auxLine>"
                        "</auxLines></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::XPtr<ywx::XChAuxLine>> made = AuxLines(*m_project);
    ASSERT_EQ(made.size(), 2u);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ywx::XPropAuto<ywx::CPropT<ywx::CAuxLineStyle, ywx::kPropAuxLineStyle>> first(0);
    ASSERT_TRUE(made[0]->GetAuxLineStyle(first));
    // 258 is 256 + 2, and 2, its low byte, is what the edge keeps.
    EXPECT_EQ(first.edgeOne, 2);
    // The ends are compared as pointers: the line must refer to the very record objects of the
    // boxes, not to equal copies.
    EXPECT_EQ(first.positionOne.Get(), static_cast<ywx::XObj*>(boxes[0]->GetRecordObject()));
    EXPECT_EQ(first.positionTwo.Get(), static_cast<ywx::XObj*>(boxes[1]->GetRecordObject()));
    ywx::XPropAuto<ywx::CPropT<ywx::CAuxLineStyle, ywx::kPropAuxLineStyle>> second(0);
    ASSERT_TRUE(made[1]->GetAuxLineStyle(second));
    EXPECT_EQ(second.edgeTwo, 3);
    // d2 is not in the file and reads as 0; it keeps its place, so that d3 stays the third value.
    EXPECT_EQ(second.auxDisplacement.Doubles(), (QList<double>{0.5, 0, 2}));
}

// The drawings of the main chart in the order they were made.
std::vector<ywx::CDataUnknown*> Drawings(ywx::CProject& project)
{
    std::vector<ywx::CDataUnknown*> drawings;
    ywx::XPtr<ywx::XChSubChart> subChart;
    ywx::XPtr<ywx::XChart> chart;
    if (!project.GetMainSubChart(&subChart) || !subChart->GetChart(&chart)) {
        return drawings;
    }
    ywx::XPtr<ywx::XIterator> it;
    chart->AsDataObject()->GetObjects(ywx::kTypeDrawing, it);
    ywx::XPtr<ywx::XObj> item;
    while (it && it->Next(item)) {
        drawings.push_back(item->AsDataObject());
    }
    // The order in which the chart hands out its objects is not relied on. Ids tell the order of
    // making, which is what the tests compare with the numbers in the file.
    std::sort(drawings.begin(), drawings.end(),
              [](auto* a, auto* b) { return a->GetId() < b->GetId(); });
    return drawings;
}

// The drawing is used without a null test, and the whole style is asked for. Tests check the
// number of drawings before they come here.
ywx::CDrawingStyle StyleOf(ywx::CDataUnknown* drawing)
{
    ywx::XPropAuto<ywx::CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle>> style(
        ywx::CDrawingStyle::kAllFieldsMask);
    drawing->GetStyle(style, 0);
    return style;
}

TEST_F(QvmlContentLoad, FreeObjectsAreMadeInNumberOrder)
{
    std::string objects;
    // The objects are written from 12 down to 1, so file order would give the reverse of what is
    // expected. Sorting the ids as text would also fail, as FreeObj_10 would come before
    // FreeObj_2.
    for (int i = 12; i >= 1; --i) {
        objects += "<freeObject id='FreeObj_" + std::to_string(i) + "'><rect left='" +
                   std::to_string(i) + "' right='0.5'/></freeObject>";
    }
    // Making the drawings must leave the project in the mode it was in before the load.
    const int32_t mode = m_project->GetMode();
    ASSERT_EQ(LoadSections(Chart("<hierarchy><company><position id='a'/></company><freeObjects>" +
                                 objects +
                                 "<freeObject id='Named' type='text'><freeText>a&#13;&#10;b&#13;c"
                                 "</freeText><anchor positionRef='a'/></freeObject>"
                                 "<freeObject id='FreeObj_3' type='text'/>"
                                 "</freeObjects></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CDataUnknown*> drawings = Drawings(*m_project);
    // Twelve numbered objects and Named make 13. The second FreeObj_3 repeats a taken id and makes
    // no drawing.
    ASSERT_EQ(drawings.size(), 13u);
    for (int i = 0; i < 12; ++i) {
        const ywx::CDrawingStyle style = StyleOf(drawings[i]);
        // Left and right swapped into order.
        EXPECT_EQ(style.left, 0.5) << i;
        // The number of the object is written as its left edge and ends up as the right one,
        // because 0.5 is smaller. It thus tells which object stands at place i: place 0 has 1.0,
        // place 11 has 12.0.
        EXPECT_EQ(style.right, i + 1.0) << i;
        EXPECT_EQ(style.drawingKind, 2);
    }
    // An object without a number in its id comes after the numbered ones, so the text is last.
    const ywx::CDrawingStyle text = StyleOf(drawings[12]);
    EXPECT_EQ(text.drawingKind, 4);
    EXPECT_EQ(text.anchorKind, ywx::CDrawingStyle::kAnchorPosition);
    EXPECT_EQ(m_project->GetMode(), mode);
}

TEST_F(QvmlContentLoad, FreeObjectsAnchorOnlyToPositionElementsBelowTheCompany)
{
    // Enough boxes that the anchor ids spread over many places.
    std::string boxes;
    for (int i = 1; i <= 40; ++i) {
        boxes += "<position id='p" + std::to_string(i) + "'/>";
    }
    struct SCase {
        const char* anchorId;
        bool anchored;
    };
    // The near misses matter most: P40 differs from p40 only in case and must not match, and p4
    // must find its own box although p40 begins the same way.
    const SCase cases[] = {
        {"c", true},                     // two levels down
        {"nobody", false},               // no such element
        {"g", false},                    // a group, not a position
        {"p40", true},     {"d", true},  // inside a group
        {"P40", false},    {"p4", true},
    };
    std::string objects;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The objects are numbered from 1 in the order of the cases, and drawings are made in
        // number order, so drawings[i] belongs to cases[i].
        objects += "<freeObject id='FreeObj_" + std::to_string(i + 1) + "'><anchor positionRef='" +
                   cases[i].anchorId + "'/></freeObject>";
    }
    ASSERT_EQ(LoadSections(Chart("<hierarchy><company><position id='a'><position id='b'>"
                                 "<position id='c'/></position>"
                                 "<group id='g' type='department'><position id='d'/></group>"
                                 "</position>" +
                                 boxes + "</company><freeObjects>" + objects +
                                 "</freeObjects></hierarchy>")),
              ywx::kFileOk);
    const std::vector<ywx::CDataUnknown*> drawings = Drawings(*m_project);
    // An anchor that finds no position does not cost the drawing; it is made without one.
    ASSERT_EQ(drawings.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(StyleOf(drawings[i]).anchorKind == ywx::CDrawingStyle::kAnchorPosition,
                  cases[i].anchored)
            << cases[i].anchorId;
    }
}

TEST_F(QvmlContentLoad, ValueStylesThatShowLabelsMarkTheLayoutItems)
{
    // Fields 1 to 4: a name, two texts and a photo; 5 stands in no row of the layout.
    const std::string text = ChartDocument(
        "<styles><texts defaultInfoRef='t'><textInfo id='t'/>"
        "<textInfo id='label' showLabel='true'/></texts></styles>"
        "<fieldDefs><fieldDef id='n' uid='1' type='name'>Name</fieldDef>"
        "<fieldDef id='x' uid='2'>Note</fieldDef><fieldDef id='y' uid='3'>Room</fieldDef>"
        "<fieldDef id='ph' uid='4' type='photo'>Photo</fieldDef>"
        "<fieldDef id='z' uid='5'>Spare</fieldDef></fieldDefs>"
        "<layouts defaultInfoRef='plain'><boxLayout id='plain'/><boxLayout id='L'>"
        "<headerLabels><labelRow><labelCell fieldDefRef='y'/></labelRow></headerLabels>"
        "<boxLabels><labelRow><labelCell fieldDefRef='n'/><labelCell fieldDefRef='x'/>"
        "<labelCell fieldDefRef='ph'/></labelRow></boxLabels></boxLayout></layouts>"
        "<people><person id='p'><fieldValues>"
        "<fieldTextValue fieldDefRef='n' valueInfoRef='t'>Ann</fieldTextValue>"
        "<fieldTextValue fieldDefRef='x' valueInfoRef='label'>a</fieldTextValue>"
        "<fieldTextValue fieldDefRef='y' valueInfoRef='label'>b</fieldTextValue>"
        "<fieldPhotoValue fieldDefRef='ph' valueInfoRef='label'/>"
        "<fieldTextValue fieldDefRef='z' valueInfoRef='label'>c</fieldTextValue>"
        "</fieldValues></person>"
        "<person id='q'><fieldValues>"
        "<fieldTextValue fieldDefRef='n' valueInfoRef='label'>Bob</fieldTextValue>"
        "</fieldValues></person></people>"
        "<hierarchy><company>"
        "<position id='a' personRef='p'><boxView boxLayoutRef='L'/></position>"
        "<position id='b' personRef='q'><boxView boxLayoutRef='plain'/></position>"
        "<position id='c'><boxView boxLayoutRef='L'/></position>"
        "</company></hierarchy>");
    // Boxes a and c name the same layout L, while b uses plain, which has no rows. The marks are
    // set on layout items, so what a's values say is also seen through c. The value of field 5
    // shows labels too, but there is no cell for it to mark.
    ASSERT_EQ(LoadSections(text), ywx::kFileOk);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ASSERT_EQ(boxes.size(), 3u);
    // Body and header items whose value style shows labels; not the name, whose style does not
    // (q's name style marks only the layout of q's own box), and not the photo.
    EXPECT_FALSE(ShowsLabel(boxes[0], 1));
    EXPECT_TRUE(ShowsLabel(boxes[0], 2));
    EXPECT_TRUE(ShowsLabel(boxes[0], 3));
    EXPECT_FALSE(ShowsLabel(boxes[0], 4));
    EXPECT_FALSE(ShowsLabel(boxes[0], 5));
    // A box without a person leaves its layout as the first box left it.
    EXPECT_TRUE(ShowsLabel(boxes[2], 2));
}

// The text shadow a box's field shows, as its format reads it.
ywx::CShadowStyle TextShadowOfField(ywx::CPosition* box, int32_t fieldId)
{
    // Without a box or without a format for the field, the record is returned as constructed, so
    // the caller's comparison decides.
    ywx::XPropAuto<ywx::CPropT<ywx::CShadowStyle, ywx::kPropTextShadow>> shadow(
        ywx::CShadowStyle::kAllFieldsMask);
    ywx::XPtr<ywx::XChField> format;
    if (box && box->FindFieldFormat(fieldId, &format) && format) {
        format->AsDataObject()->GetStyle(shadow, 0);
    }
    return static_cast<const ywx::CShadowStyle&>(shadow);
}

TEST_F(QvmlContentLoad, EachFieldShowsTheTextShadowOfItsValueStyle)
{
    // The text styles of the values alternate between boxes, so that a format is given the
    // shadow it already holds as well as one it does not.
    const char* const pattern[] = {"plain",  "shaded", "plain", "plain",
                                   "shaded", "shaded", "plain"};
    std::string people;
    std::string positions;
    int number = 0;
    // The seven styles include each possible step from one box to the next: plain to shaded,
    // shaded to plain, and both repeats. The ids count from 1, so the box at index i still belongs
    // to pattern[i].
    for (const char* style : pattern) {
        const std::string id = std::to_string(++number);
        people += "<person id='p" + id + "'><fieldValues><fieldTextValue fieldDefRef='n' " +
                  "valueInfoRef='" + style + "'>N" + id + "</fieldTextValue>" +
                  "<fieldTextValue fieldDefRef='x' valueInfoRef='shaded'>x</fieldTextValue>" +
                  "</fieldValues></person>";
        positions += "<position id='b" + id + "' personRef='p" + id + "'/>";
    }
    const std::string text = ChartDocument(
        "<styles><shadows defaultInfoRef='none'><shadowInfo id='none' style='none'/>"
        "<shadowInfo id='drop' style='drop'><offset x='0.125' y='0.125'/>"
        "<shadowColor colorref='10'/><hiliteColor colorref='20'/></shadowInfo></shadows>"
        "<texts defaultInfoRef='plain'><textInfo id='plain'/>"
        "<textInfo id='shaded' shadowInfoRef='drop'/></texts></styles>"
        "<fieldDefs><fieldDef id='n' uid='1' type='name'>Name</fieldDef>"
        "<fieldDef id='x' uid='2'>Note</fieldDef></fieldDefs>"
        "<people>" +
        people + "</people><hierarchy><company>" + positions + "</company></hierarchy>");
    ASSERT_EQ(LoadSections(text), ywx::kFileOk);
    const std::vector<ywx::CPosition*> boxes = ChildrenOf(Root());
    ASSERT_EQ(boxes.size(), std::size(pattern));
    for (size_t i = 0; i < std::size(pattern); ++i) {
        SCOPED_TRACE(i);
        const bool shaded = std::string(pattern[i]) == "shaded";
        const ywx::CShadowStyle name = TextShadowOfField(boxes[i], 1);
        EXPECT_EQ(name.style,
                  shaded ? ywx::CShadowStyle::kShadowDrop : ywx::CShadowStyle::kShadowNone);
        // The style none gives no offset in the file, so the offset is checked just for the shaded
        // values.
        if (shaded) {
            EXPECT_DOUBLE_EQ(name.offsetX, 0.125);
        }
        // Each note is shaded, whatever the name beside it is. A shadow set for one field that
        // spilled over to the other would show here.
        const ywx::CShadowStyle note = TextShadowOfField(boxes[i], 2);
        EXPECT_EQ(note.style, ywx::CShadowStyle::kShadowDrop);
        EXPECT_DOUBLE_EQ(note.offsetX, 0.125);
    }
}

TEST_F(QvmlContentLoad, AGeneratedChartIsReadWhole)
{
    CContentChartBuilder builder(5);
    const std::string text = builder.Generate(300);
    ASSERT_EQ(Load(text), ywx::kFileOk);
    // The expectations describe the text that was just generated, so they are taken after
    // Generate. They belong to the builder, which has to stay alive while they are used.
    const CContentChartBuilder::SExpected& expected = builder.Expected();
    // Every box shows its person, with that person's values, below the box of its manager.
    std::vector<ywx::CPosition*> pending{Root()};
    // One flag for each person. No flag may be set twice, and the number of boxes must equal the
    // number of persons at the end; together this proves that each person has exactly one box.
    std::vector<bool> seen(expected.persons.size(), false);
    // The number is what follows the first space of the name, so a name ending in " 17" gives 17.
    // Text that is not a number gives 0, which the range check below rejects.
    auto numberOf = [](ywx::CPosition* box) {
        const ywx::XPtr<ywx::XChPerson> person = PersonOf(box);
        const QString name = PersonValue(person.Get(), CContentChartBuilder::kFieldName);
        return name.mid(name.indexOf(u' ') + 1).toInt();
    };
    size_t boxes = 0;
    size_t labelled = 0;
    while (!pending.empty()) {
        // The list works as a stack, so a deep chart needs no recursion. The order of visits does
        // not matter, as each box tells its own number.
        ywx::CPosition* box = pending.back();
        pending.pop_back();
        const std::vector<ywx::CPosition*> children = ChildrenOf(box);
        // The children are added before groups are passed over below; otherwise the boxes inside a
        // group would not be visited.
        pending.insert(pending.end(), children.begin(), children.end());
        if (box == Root() || box->GetKindCode() == 6) {
            continue;
        }
        ++boxes;
        const int number = numberOf(box);
        // These stop the test before number - 1 is used as an index into `seen` and the parents.
        ASSERT_GE(number, 1);
        ASSERT_LE(number, static_cast<int>(seen.size()));
        EXPECT_FALSE(seen[number - 1]);
        seen[number - 1] = true;
        const ywx::XPtr<ywx::XChPerson> person = PersonOf(box);
        EXPECT_EQ(PersonValue(person.Get(), CContentChartBuilder::kFieldTitle),
                  QStringLiteral("Title ") + QString::number(number));
        // Groups stand between a box and its manager in the tree but not in the expectations, so
        // the walk climbs past them to the next real box or the root.
        ywx::CPosition* manager = box->GetOwnerPosition();
        while (manager && manager->GetKindCode() == 6) {
            manager = manager->GetOwnerPosition();
        }
        // Parents are indexes from 0, with -1 for a box at the top, while names count from 1: a
        // manager whose name ends in 8 is parent 7.
        const int parent = expected.parents[number - 1];
        EXPECT_EQ(manager == Root() ? -1 : numberOf(manager) - 1, parent) << number;
        // Each box shows the layout its view names, or the layouts' default.
        ywx::XPropAuto<ywx::CPropT<ywx::CL6PosStyle, ywx::kPropL6PositionStyle>> layout(
            ywx::CL6PosStyle::kMaskBoxLayout);
        EXPECT_TRUE(box->GetL6PositionStyle(layout, false) && layout.boxLayout) << number;
        // The second layout places the name and the phone, whose value style shows labels.
        EXPECT_FALSE(ShowsLabel(box, CContentChartBuilder::kFieldName)) << number;
        // Counted, not required of each box, because boxes with the other layout have no phone
        // item to mark. The check after the loop asks for at least one.
        labelled += ShowsLabel(box, CContentChartBuilder::kFieldPhone) ? 1 : 0;
    }
    EXPECT_GT(labelled, 0u);
    EXPECT_EQ(boxes, expected.persons.size());
    EXPECT_EQ(Drawings(*m_project).size(), static_cast<size_t>(expected.freeObjects));
    EXPECT_EQ(AuxLines(*m_project).size(), static_cast<size_t>(expected.auxLines));
}

}  // namespace
