/*
 * Checks constants on two kinds of owner: a small factory whose recorder and callbacks write to
 * one shared log, and a real project with undo. The first tests set kinds, values, options and
 * styles, then compare the value and the log as text, so the order of the reports is checked too.
 * TakeLog empties the log, and a test calls it just before the step whose reports it wants to see.
 * The last tests look constants up in a project and step through its undo history, with the day
 * coming from a fixed clock.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/LocaleInfoStub.h"
#include "core/ModelStartup.h"
#include "core/ProjectFixture.h"
#include "core/XChProject.h"
#include "definitions/CConstant.h"
#include "model/ObjectMap.h"
#include "styles/CConstantStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XChangeRecorder.h"
#include "util/XLocaleInfo.h"

using namespace ywx;

namespace {

using Log = std::vector<std::string>;

// A null value becomes "-", so a missing number can be told from 0. QString::number uses up to six
// significant digits by default, which gives "5" for 5.0 and "0.15" for 0.15.
std::string Number(const void* value)
{
    return value ? QString::number(*static_cast<const double*>(value)).toStdString() : "-";
}

// Describes a recorded value by its property id.
std::string RecordedValue(int32_t id, const void* value, int32_t length)
{
    // The id decides how the untyped pointer is read: UTF-16 text, a double, one byte, or a 32-bit
    // integer for the rest. A new property of another width needs its own case, or the default
    // would read the wrong number of bytes. Null is accepted for text and number, while the last
    // two cases need a real pointer.
    switch (id) {
        case kPropIdConstantText:
        case kPropIdName:
            // The quotes keep an empty or null text visible as ''. The length goes straight to
            // fromUtf16, so it has to be the real character count here: 0 yields an empty text,
            // and a negative count reads up to the terminator.
            return "'" +
                   (value ? QString::fromUtf16(static_cast<const char16_t*>(value), length)
                          : QString())
                       .toStdString() +
                   "'";
        case kPropIdConstantNumber:
            return Number(value);
        case kPropIdConstantOption:
            // to_string widens the byte to an integer, so option 3 prints as "3" and not as a
            // control character.
            return std::to_string(*static_cast<const uint8_t*>(value));
        default:
            return std::to_string(*static_cast<const int32_t*>(value));
    }
}

// Turns plain value changes into log lines and ignores the other kinds of record, so the expected
// logs list nothing but property changes. It keeps a reference to the log, which therefore has to
// outlive it.
class CLogRecorder final : public XChangeRecorder {
public:
    explicit CLogRecorder(Log& log) : m_log(log) {}
    void RecordValueChange(CDataUnknown*, int32_t id, const void* oldValue, const void* newValue,
                           int32_t oldLength, int32_t newLength) override
    {
        // The line reads id, old value, new value: property 20 going from 7 to 8 becomes "record
        // 20 7 -> 8".
        m_log.push_back("record " + std::to_string(id) + " " +
                        RecordedValue(id, oldValue, oldLength) + " -> " +
                        RecordedValue(id, newValue, newLength));
    }
    void RecordValueBefore(CDataUnknown*, int32_t, const void*, int32_t) override {}
    void RecordValueAfter(CDataUnknown*, int32_t, const void*, int32_t) override {}
    void RecordReferenceChange(CDataUnknown*, int32_t, CDataUnknown*, CDataUnknown*) override {}
    void RecordReferenceBefore(CDataUnknown*, int32_t, CDataUnknown*) override {}
    void RecordReferenceAfter(CDataUnknown*, int32_t, CDataUnknown*) override {}
    void RecordReferenceChangeNewFirst(CDataUnknown*, int32_t, CDataUnknown*,
                                       CDataUnknown*) override
    {
    }
    void RecordStructure(CDataUnknown*, int32_t, CDataUnknown*, int32_t) override {}
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override { return 0; }

private:
    Log& m_log;
};

// A clock that the test controls. It is its own interface holder: GetLocaleInfoIf returns the
// object itself, so one instance serves both as the holder and as the service found through it.
class CTodayLocale final : public CObj, public qvtest::CLocaleInfoStub, public XIFHolder {
public:
    double GetNow() override { return m_today; }
    XLocaleInfo* GetLocaleInfoIf() override { return this; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
    // Public, so that a test can move the clock while constants are alive and see whether they
    // follow it.
    double m_today = 46000.25;
};

// Values are compared as text with the kind in front, so a number 5 and a date 5 never look equal.
// Kinds without a case of their own print their code, such as "kind 0" for an empty value.
std::string Describe(const XVariant& value)
{
    switch (value.Kind()) {
        case kVarText:
            return "text '" + value.Text().toStdString() + "'";
        case kVarNumber:
            return "number " + QString::number(value.GetDouble()).toStdString();
        case kVarDate:
            // Fixed notation with two decimals is needed here: 46000.25 has seven significant
            // digits, and the default format keeps six and would lose the last one.
            return "date " + QString::number(value.GetDouble(), 'f', 2).toStdString();
        default:
            return "kind " + std::to_string(value.Kind());
    }
}

// A factory that keeps constants, hands out a locale service and logs what it is told.
class CConstantHome final : public CDataFactory {
public:
    // The recorder is registered in the body, when m_recorder has already been built.
    CConstantHome() : CDataFactory(nullptr), m_recorder(m_log) { SetChangeRecorder(&m_recorder); }
    ~CConstantHome() override
    {
        // Done while m_constants is still whole; the map itself is destroyed after this body, so
        // its children have to be released here.
        CDataCacher::unComplete();
        MapReleaseAll(m_constants);
    }
    int32_t GetTypeCode() override { return kTypeProject; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    bool AttachChild(CDataUnknown* child) override { return MapAttachChild(m_constants, child); }
    void DetachChild(CDataUnknown* child) override { MapDetachChild(m_constants, child); }
    void AcceptAction(XAction&) override {}
    // The way from a constant to the clock: it asks its factory for this holder and the holder for
    // the locale service.
    XIFHolder* GetHostInterfaceHolder() override { return m_locale.Get(); }
    // The flag tells the occasion: the tests expect 0 when a constant is attached or its value
    // changes, and 1 when it is detached.
    void DoFinalize(CDataUnknown*, XVariant oldValue, int32_t flag) override
    {
        m_log.push_back("tracked " + Describe(oldValue) + " flag " + std::to_string(flag));
    }
    void CollectChanged(CDataUnknown*, uint32_t flags) override
    {
        m_log.push_back("changed " + std::to_string(flags));
    }
    // Calls come in pairs, on and then off. In between, a change reaches neither the recorder nor
    // the tracked and changed lines.
    void Suspend(bool on) { on ? RaiseSuspension() : LowerSuspension(); }

    // Has to stay above m_recorder: members are built in the order of declaration and destroyed in
    // reverse, so the log exists for as long as the recorder refers to it.
    Log m_log;
    XPtr<CTodayLocale> m_locale{new CTodayLocale};

private:
    CLogRecorder m_recorder;
    CObjectMap<CDataUnknown> m_constants;
};

// Receives what WriteProperties emits as "id=value" lines in the order written, which lets a test
// check the order as well as the content.
class CPropertyLog final : public XAction {
public:
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        m_log.push_back(std::to_string(id) + "=" + RecordedValue(id, value, length));
    }
    // Null stands for a writer without a version, which is a different case from version 0.
    const int32_t* GetFormatVersion() override { return m_version ? &m_versionWord : nullptr; }
    bool m_version = false;
    int32_t m_versionWord = 0;
    Log m_log;
};

class ConstantTest : public ::testing::Test {
protected:
    // m_home has a member initialiser, so it is built before this body runs. Constants are created
    // later, inside the tests, when the model has been started.
    ConstantTest() { StartModel(); }

    // Returns a borrowed pointer: the local reference ends here and the home's map keeps the
    // attached constant. The log is cleared because attaching writes a "tracked" line of its own.
    CConstant* Make(int32_t id)
    {
        XPtr<CDataUnknown> made;
        EXPECT_TRUE(CConstant::Create(m_home.Get(), id, made));
        EXPECT_TRUE(made->Attach());
        m_home->m_log.clear();
        return static_cast<CConstant*>(made.Get());
    }
    static int32_t SetKind(CConstant* constant, int32_t kind)
    {
        // The address of the parameter is passed, so the constant has to take the value during the
        // call. The length is 0 because the property has a fixed size.
        return constant->SetProperty(kPropIdConstantKind, &kind, 0);
    }
    static void SetNumber(CConstant* constant, double number)
    {
        constant->SetProperty(kPropIdConstantNumber, &number, 0);
    }
    static std::string Value(CConstant* constant)
    {
        XVariant value;
        constant->GetConstantValue(value);
        return Describe(value);
    }
    // Swaps in an empty log, so the next call returns just what has happened since this one.
    Log TakeLog() { return std::exchange(m_home->m_log, Log{}); }

    XPtr<CConstantHome> m_home{new CConstantHome};
};

// SetProperty returns 0 here just as it does for an accepted change on an ordinary constant. A
// refusal therefore shows in the unchanged value and name and in the empty log, not in the result.
TEST_F(ConstantTest, BuiltInConstantIsTodayAndRefusesChanges)
{
    CConstant* today = Make(kConstantIdToday);
    QString name;
    today->GetName(name);
    EXPECT_EQ(name, QStringLiteral("TODAY"));
    today->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("TODAY"));
    EXPECT_EQ(Value(today), "date 46000.25");
    // The value is read from the clock at each request: a new day shows without any call on the
    // constant.
    m_home->m_locale->m_today = 46001.5;
    EXPECT_EQ(Value(today), "date 46001.50");

    const int32_t kind = kVarNumber;
    const double number = 3;
    const uint8_t option = 1;
    EXPECT_EQ(today->SetProperty(kPropIdConstantKind, &kind, 0), 0);
    EXPECT_EQ(today->SetProperty(kPropIdConstantNumber, &number, 0), 0);
    EXPECT_EQ(today->SetProperty(kPropIdConstantOption, &option, 0), 0);
    EXPECT_EQ(today->SetProperty(kPropIdName, u"Other", 0), 0);
    // The value is a date, the kind this constant already has, so a mismatch of kinds cannot be
    // the reason for the refusal.
    today->SetName(XVariant::InitTypedDouble(1, kVarDate));
    CPropT<CConstantStyle, kPropConstantStyle> style;
    // The mask marks the fields as given; without it the style would not claim to carry a name and
    // a kind.
    style.SetMask(CConstantStyle::kAllFieldsMask);
    style.constantName.SetString(QStringLiteral("X"));
    style.constantKind = kVarText;
    today->SetStyle(style);
    EXPECT_EQ(Value(today), "date 46001.50");
    today->GetName(name);
    EXPECT_EQ(name, QStringLiteral("TODAY"));
    EXPECT_EQ(TakeLog(), Log{});

    CPropertyLog written;
    today->WriteProperties(written);
    EXPECT_EQ(written.m_log, Log{});
    today->Detach();
    EXPECT_EQ(TakeLog(), Log{}) << "the built-in constant is never tracked";
}

// The order of the log matters. The old number is recorded before the kind, so an undo that runs
// backwards first restores the kind, which resets the value, and then puts the number back.
TEST_F(ConstantTest, KindChangesRecordTheOldContentFirst)
{
    CConstant* constant = Make(101);
    EXPECT_EQ(SetKind(constant, kVarNumber), 0);
    SetNumber(constant, 5);
    EXPECT_EQ(Value(constant), "number 5");
    TakeLog();

    // The old 5 is not carried over: a constant that becomes a date starts with today's value, and
    // one that becomes a number starts at 0.
    SetKind(constant, kVarDate);
    EXPECT_EQ(Value(constant), "date 46000.25");
    EXPECT_EQ(TakeLog(), (Log{"record 72 5 -> 5", "record 20 7 -> 8", "tracked number 5 flag 0",
                              "changed 4"}));
    SetKind(constant, kVarNumber);
    EXPECT_EQ(Value(constant), "number 0");

    SetKind(constant, kVarText);
    // The text is given with length 0 and arrives whole as 'abc', so 0 means up to the terminator
    // and not an empty text.
    constant->SetProperty(kPropIdConstantText, u"abc", 0);
    EXPECT_EQ(Value(constant), "text 'abc'");
    TakeLog();
    SetKind(constant, kVarEmpty);
    EXPECT_EQ(Value(constant), "kind 0");
    // Unlike a number, which is recorded as "5 -> 5", a text is recorded as going to ''.
    EXPECT_EQ(TakeLog(), (Log{"record 51 'abc' -> ''", "record 20 3 -> 0",
                              "tracked text 'abc' flag 0", "changed 4"}));

    // A kind no constant holds is recorded but keeps the value and its tag.
    SetKind(constant, kVarNumber);
    SetNumber(constant, 2);
    TakeLog();
    SetKind(constant, 5);
    EXPECT_EQ(Value(constant), "number 2");
    // No "tracked" line here, in contrast to the changes above, because the value stays at 2.
    EXPECT_EQ(TakeLog(), (Log{"record 72 2 -> 2", "record 20 7 -> 5", "changed 4"}));
}

TEST_F(ConstantTest, ValuesFollowTheKind)
{
    CConstant* constant = Make(101);
    SetKind(constant, kVarText);
    // SetName takes a value and not a name: the text "Rate" passed to it below becomes the
    // constant's value, while a number is dropped by a text constant.
    constant->SetName(XVariant::InitTypedDouble(4, kVarNumber));
    EXPECT_EQ(Value(constant), "text ''") << "a number does not fit a text constant";
    SetNumber(constant, 4);
    EXPECT_EQ(Value(constant), "text ''");
    constant->SetName(XVariant::InitString(QStringLiteral("Rate")));
    EXPECT_EQ(Value(constant), "text 'Rate'");
    TakeLog();
    constant->SetProperty(kPropIdConstantText, u"Rate", 4);
    EXPECT_EQ(TakeLog(), Log{}) << "an equal text changes nothing";
    // Just the first four characters count, so the new text is 'rate'. It differs from 'Rate' in
    // case alone, and that is enough to be a change.
    constant->SetProperty(kPropIdConstantText, u"rate and more", 4);
    EXPECT_EQ(TakeLog(),
              (Log{"record 51 'Rate' -> 'rate'", "tracked text 'Rate' flag 0", "changed 4"}));
    // A null text clears the value and leaves the kind as it is.
    constant->SetProperty(kPropIdConstantText, nullptr, 0);
    EXPECT_EQ(Value(constant), "text ''");

    const uint8_t option = 3;
    TakeLog();
    EXPECT_EQ(constant->SetProperty(kPropIdConstantOption, &option, 0), 0);
    EXPECT_EQ(TakeLog(), Log{"record 80 0 -> 3"}) << "an option change is not reported";

    // A reader sets properties with recording suspended.
    m_home->Suspend(true);
    SetKind(constant, kVarDate);
    // The number property also sets a date: the constant holds today's value after the change of
    // kind, and 12 replaces it.
    SetNumber(constant, 12);
    m_home->Suspend(false);
    EXPECT_EQ(Value(constant), "date 12.00");
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(ConstantTest, StyleCarriesNameKindAndOption)
{
    CConstant* constant = Make(101);
    CPropT<CConstantStyle, kPropConstantStyle> in;
    in.SetMask(CConstantStyle::kAllFieldsMask);
    in.constantName.SetString(QStringLiteral("Share"));
    // The option goes into the high four bits and the kind into the low four: option 0xB and kind
    // 7 give 0xB7.
    in.constantKind = CConstantStyle::PackKind(0xB, kVarNumber);  // a percentage
    constant->SetStyle(in);
    SetNumber(constant, 0.15);
    EXPECT_EQ(constant->GetTypeWord(), 0xB7u);
    EXPECT_EQ(constant->GetOption(), 0xB);
    EXPECT_EQ(Value(constant), "number 0.15");

    // A mask that names fields restricts the answer to them, while the empty mask used further
    // down asks for all fields.
    CConstantStyle record(CConstantStyle::kMaskConstantKind);
    EXPECT_TRUE(constant->GetConstantStyle(record));
    EXPECT_EQ(record.mask, CConstantStyle::kMaskConstantKind);
    EXPECT_EQ(record.constantKind, 0xB7);
    CConstantStyle all(0);
    EXPECT_TRUE(constant->GetConstantStyle(all));
    EXPECT_EQ(all.mask, CConstantStyle::kAllFieldsMask);
    EXPECT_EQ(all.constantName.Text(), QStringLiteral("Share"));

    CPropT<CConstantStyle, kPropConstantStyle> out;
    out.SetMask(CConstantStyle::kMaskConstantName);
    EXPECT_TRUE(constant->GetStyle(out, 0));
    // GetMask still tells what was asked for, and GetMarkedMask tells which fields the constant
    // can supply.
    EXPECT_EQ(out.GetMask(), CConstantStyle::kMaskConstantName);
    EXPECT_EQ(out.GetMarkedMask(), CConstantStyle::kAllFieldsMask);

    // The name alone: an empty name in the style clears it.
    CPropT<CConstantStyle, kPropConstantStyle> unnamed;
    unnamed.SetMask(CConstantStyle::kMaskConstantName);
    constant->SetStyle(unnamed);
    EXPECT_FALSE(constant->HasName());
    EXPECT_EQ(constant->GetTypeWord(), 0xB7u);
}

// The kind comes first for the sake of the reader: a change of kind resets the value, and a value
// that does not fit the current kind is dropped. Written the other way round, the value would be
// lost on reading.
TEST_F(ConstantTest, WritesKindValueOptionThenName)
{
    CConstant* constant = Make(101);
    SetKind(constant, kVarNumber);
    SetNumber(constant, 2.5);
    const uint8_t option = 2;
    constant->SetProperty(kPropIdConstantOption, &option, 0);
    constant->SetProperty(kPropIdName, u"Bonus", 0);
    struct SCase {
        bool hasVersion;
        int32_t version;
        Log expected;
    };
    const Log withOption{"20=7", "72=2.5", "80=2", "3='Bonus'"};
    const Log withoutOption{"20=7", "72=2.5", "3='Bonus'"};
    // The option is written from version 0x900F2 on and also when no version is given; at 0x900F1
    // it is left out and the other lines stay the same.
    for (const SCase& c : {SCase{false, 0, withOption}, SCase{true, 0x900F2, withOption},
                           SCase{true, 0x900F1, withoutOption}}) {
        CPropertyLog written;
        written.m_version = c.hasVersion;
        written.m_versionWord = c.version;
        constant->WriteProperties(written);
        EXPECT_EQ(written.m_log, c.expected) << std::hex << c.version;
    }
    SetKind(constant, kVarText);
    constant->SetProperty(kPropIdConstantText, u"x", 0);
    CPropertyLog text;
    constant->WriteProperties(text);
    // The option is still 2 after the change from number to text, so a new kind does not reset it.
    EXPECT_EQ(text.m_log, (Log{"20=3", "51='x'", "80=2", "3='Bonus'"}));
}

TEST_F(ConstantTest, AttachAndDetachAreTracked)
{
    XPtr<CDataUnknown> made;
    ASSERT_TRUE(CConstant::Create(m_home.Get(), 105, made));
    // The key holds the type code in the upper 32 bits and the id, here 105, in the lower ones.
    // The cast comes before the shift, since shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(made->GetStorageKey(), (static_cast<int64_t>(kTypeConstant) << 32) | 105);
    EXPECT_TRUE(made->Attach());
    EXPECT_EQ(TakeLog(), Log{"tracked kind 0 flag 0"});
    auto* constant = static_cast<CConstant*>(made.Get());
    SetKind(constant, kVarNumber);
    SetNumber(constant, 8);
    TakeLog();
    made->Detach();
    EXPECT_EQ(TakeLog(), Log{"tracked number 8 flag 1"});
}

// The project's own lookups over its real constants.
class ProjectConstants : public qvtest::CProjectTest {
protected:
    // BindCreateFunction returns the function bound before. The destructor binds it again, so
    // later tests in the same process do not get real constants by accident.
    ProjectConstants() : m_old(BindCreateFunction(kTypeConstant, &CConstant::Create)) {}
    ~ProjectConstants() override { BindCreateFunction(kTypeConstant, m_old); }
    CreateFunction m_old;
};

TEST_F(ProjectConstants, EveryProjectHasToday)
{
    XPtr<CProject> project = MakeProject();
    XChProject& lookups = *project;
    XVariant value;
    XPtr<XChConstant> found;
    EXPECT_TRUE(lookups.FindConstantByName(QStringLiteral("TODAY"), value, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetId(), kConstantIdToday);
    EXPECT_EQ(value.Kind(), kVarDate);
    // The same name in lower case is not found: the lookup is case-sensitive.
    EXPECT_FALSE(lookups.FindConstantByName(QStringLiteral("today"), value, found));

    XPtr<CDataUnknown> asData;
    EXPECT_TRUE(project->FindObject(kTypeConstant, kConstantIdToday, &asData));
    EXPECT_TRUE(asData->GetValue(value)) << "a constant's data-object value is its value";
    EXPECT_EQ(value.Kind(), kVarDate);
}

TEST_F(ProjectConstants, UndoRestoresTheValueOfTheOldKind)
{
    // A host whose locale service tells the day.
    XPtr<qvtest::CFakeHost> host(new qvtest::CFakeHost);
    // Set before the project is created from this host, so the clock is in place when the project
    // attaches.
    host->m_locale = XPtr<XLocaleInfo>(new CTodayLocale);
    host->m_defaultValue = 0;
    XPtr<CProject> project(new CProject(host.Get()));
    ASSERT_TRUE(project->Attach());
    auto* constant =
        static_cast<CConstant*>(project->CreateObject(project.Get(), kTypeConstant, 101, nullptr));
    ASSERT_NE(constant, nullptr);
    // Wraps the change of kind and the optional number in one BeginDoing and EndDoing pair, so a
    // single undo step takes back both.
    auto edit = [&](int32_t kind, const double* number) {
        project->BeginDoing(0, 0, true);
        constant->SetProperty(kPropIdConstantKind, &kind, 0);
        if (number) {
            constant->SetProperty(kPropIdConstantNumber, number, 0);
        }
        project->EndDoing(kResultOk, false);
    };
    auto value = [&] {
        XVariant current;
        constant->GetConstantValue(current);
        return Describe(current);
    };
    const double five = 5;
    edit(kVarNumber, &five);
    ASSERT_EQ(value(), "number 5");
    edit(kVarDate, nullptr);
    EXPECT_EQ(value(), "date 46000.25");
    edit(kVarNumber, nullptr);
    EXPECT_EQ(value(), "number 0");

    // The argument is a signed number of steps. From the third edit, -1 leads to the date, another
    // -1 to the number 5, and 2 goes forward over both edits to 0.
    project->UndoRedoCommand(-1);
    EXPECT_EQ(value(), "date 46000.25");
    project->UndoRedoCommand(-1);
    EXPECT_EQ(value(), "number 5");
    project->UndoRedoCommand(2);
    EXPECT_EQ(value(), "number 0");

    // Text goes the same way.
    project->BeginDoing(0, 0, true);
    // Declared as a variable because SetProperty takes the address of a 32-bit kind.
    const int32_t text = kVarText;
    constant->SetProperty(kPropIdConstantKind, &text, 0);
    constant->SetProperty(kPropIdConstantText, u"Berlin", 0);
    project->EndDoing(kResultOk, false);
    edit(kVarNumber, &five);
    project->UndoRedoCommand(-1);
    EXPECT_EQ(value(), "text 'Berlin'");
}

}  // namespace
