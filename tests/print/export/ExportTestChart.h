/*
 * Writes a small organization chart as XML, loads it into a project through the inherited reader,
 * and hands tests the resulting positions by person number. SetUp works in a fixed order: settings
 * path, application object, host locale, load, then collecting the positions that have a Name.
 * TearDown lets go of the positions and the locale and puts the old settings path back. The
 * document text and the list of six people depend on each other, so a change to one needs the
 * other checked.
 */
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <string>
#include <vector>

#include "WidgetTestApp.h"
#include "app/ChartAppImpl.h"
#include "core/XIterator.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "platform/settings/RegistryStore.h"
#include "scene/ModelObjectLists.h"
#include "storage/xml/ContentReadFixture.h"

// Texts show as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace qvexporttest {

// Six people: 1 heads 2, 3 and 4; 4 heads 5 and 6. Fields: Name, Title, Salary (a number),
// ReportsTo and QV_Position_ID (texts that collide with the generated column names) and a
// Photo field that is never sortable.
inline std::string ExportChartDocument()
{
    // A null member means the element is left out altogether, so that person has no value for the
    // field rather than an empty one.
    struct SPerson {
        const char* name;
        const char* title;
        const char* salary;
        const char* reportsTo;
    };
    // Row n becomes Person_n. The texts go into the XML as they stand, so they must already be
    // escaped: &quot; reads back as a quote, and &#13;&#10; as a carriage return and line feed.
    static const SPerson kPeople[] = {
        {"Person 1", "Chief", "1250", "nobody"},
        {"Smith, Ann", "Sales &quot;East&quot;", nullptr, "one"},
        {"Bea Jones", "Sales Lead", nullptr, "two&#13;&#10;lines"},
        {"Al Brown", "Support", "900", nullptr},
        {"Zed Ray", "Sales", nullptr, nullptr},
        {"Cy Young", nullptr, nullptr, nullptr},
    };
    // Six fields are defined but the box layout shows just Name; no person is given a Photo value.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:amounts><qvml:amountInfo id=\"AmountInfo_1\" format=\"1F\" iDigits=\"0\" "
        "sDecimal=\".\" sThousand=\",\"/></qvml:amounts>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"title\">Title</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_3\" uid=\"3\" type=\"amount\" "
        "valueInfoRef=\"AmountInfo_1\">Salary</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_4\" uid=\"4\" type=\"text\">ReportsTo</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_5\" uid=\"5\" type=\"text\">QV_Position_ID</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_6\" uid=\"6\" type=\"photo\">Photo</qvml:fieldDef>"
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    int number = 0;
    for (const SPerson& person : kPeople) {
        text += "<qvml:person id=\"Person_" + std::to_string(++number) + "\"><qvml:fieldValues>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">" + std::string(person.name) +
                "</qvml:fieldTextValue>";
        if (person.title != nullptr) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">" + std::string(person.title) +
                    "</qvml:fieldTextValue>";
        }
        if (person.salary != nullptr) {
            // Salary is written as an amount attribute with no element text, unlike the other
            // fields; its definition refers to AmountInfo_1 for the format.
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_3\" amount=\"" +
                    std::string(person.salary) + "\"/>";
        }
        if (person.reportsTo != nullptr) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_4\">" +
                    std::string(person.reportsTo) + "</qvml:fieldTextValue>";
        }
        // Written for each person without a condition, giving id1 to id6.
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_5\">id" + std::to_string(number) +
                "</qvml:fieldTextValue>";
        text += "</qvml:fieldValues></qvml:person>";
    }
    // Leaves the position element open on purpose: the caller closes it, either at once for a
    // person without reports or after the nested boxes of the reports.
    auto box = [](int person) {
        return "<qvml:position id=\"Record_" + std::to_string(person) + "\" personRef=\"Person_" +
               std::to_string(person) + "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
    };
    // Boxes 2 and 3 close at once inside 1, then 4 opens and takes 5 and 6. The three closing tags
    // after box 6 end 6, 4 and 1, in that order.
    text += "</qvml:people><qvml:hierarchy><qvml:company>" + box(1) + box(2) + "</qvml:position>" +
            box(3) + "</qvml:position>" + box(4) + box(5) + "</qvml:position>" + box(6) +
            "</qvml:position></qvml:position></qvml:position></qvml:company></qvml:hierarchy>"
            "</qvml:chart>\n";
    return text;
}

// The export chart loaded into a real project, its people's boxes in chart order (index 0 is
// person 1), a settings file of its own and a C-locale formatter.
class ExportChartTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override
    {
        qvtest::EnsureWidgetTestApp();
        ASSERT_TRUE(m_dir.isValid());
        // Kept for TearDown, since the settings path is shared by the whole process and later
        // tests would otherwise inherit this one's temporary file.
        m_oldSettings = qvplatform::SettingsFilePath();
        qvplatform::SetSettingsFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
        m_app = ywx::XPtr<ywx::CChartAppImpl>(new ywx::CChartAppImpl(QLocale::c(), m_dir.path()));
        // The application object doubles as the host's locale source and is set before the load;
        // TearDown empties this pointer again.
        m_host->m_locale = ywx::XPtr<ywx::XLocaleInfo>(m_app.Get());
        ASSERT_EQ(Load(ExportChartDocument()), 0);
        ywx::XPtr<ywx::XChSubChart> main;
        ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
        std::vector<ywx::XChPosition*> all;
        // The visitor captures nothing and gets its list through the untyped context, so the cast
        // must match the type of the address passed last.
        ywx::VisitIfMember(
            main.Get(),
            [](ywx::XChPosition* position, void* context) {
                static_cast<std::vector<ywx::XChPosition*>*>(context)->push_back(position);
            },
            &all);
        // Positions with an empty Name are dropped, so they cannot shift the person numbers.
        for (ywx::XChPosition* position : all) {
            if (!NameOf(position).isEmpty()) {
                m_people.emplace_back(position);
            }
        }
        // Tests index m_people directly, so a wrong count has to stop here, before a test body
        // runs.
        ASSERT_EQ(m_people.size(), 6u);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the list may be short
        // or empty here.
        m_people.clear();
        m_host->m_locale = {};
        qvplatform::SetSettingsFilePath(m_oldSettings);
    }

public:
    // Gives code outside the fixture access to the protected NameOf.
    static QString NameOfPosition(ywx::XChPosition* position) { return NameOf(position); }

protected:
    // Walks the position's fields until one has the display name "Name" and returns its text. A
    // position without such a field, or without a field iterator, gives an empty string, which
    // SetUp uses as its filter.
    static QString NameOf(ywx::XChPosition* position)
    {
        ywx::XPtr<ywx::XIterator> fields;
        position->GetFieldFormats(fields);
        ywx::XPtr<ywx::XObj> next;
        while (fields && fields->Next(next)) {
            // An object that is not a field, or a field without a definition, leaves name empty
            // and is passed over.
            auto field = ywx::XPtr<ywx::XChField>::Cast(next.Get());
            ywx::XPtr<ywx::XChFieldDef> definition;
            QString name;
            if (field && field->GetFieldDef(definition) && definition) {
                definition->GetDisplayName(name);
            }
            if (name == QLatin1String("Name")) {
                QString text;
                ywx::GetLinkedValueText(field.Get(), text, false);
                return text;
            }
            next.ResetObjectPtr();
        }
        return QString();
    }
    // A list of the people numbered 1 to 6, in the order given.
    void Fill(ywx::CXPositionList& list, std::initializer_list<int> people) const
    {
        // Person 4 is index 3. The bounds-checked at() throws for numbers outside the list,
        // including 0, which wraps to a huge index.
        for (int person : people) {
            list.AddHeld(m_people.at(static_cast<size_t>(person - 1)).Get());
        }
    }
    // A position without a Name still adds an empty string, so the result has as many entries as
    // the list.
    static QStringList Names(const ywx::CXPositionList& list)
    {
        QStringList out;
        for (ywx::XChPosition* position : list) {
            out << NameOf(position);
        }
        return out;
    }

    // Declared before m_app, so the directory is removed only after the fixture's own pointer to
    // the application object is gone.
    QTemporaryDir m_dir;
    QString m_oldSettings;
    ywx::XPtr<ywx::CChartAppImpl> m_app;
    std::vector<ywx::XPtr<ywx::XChPosition>> m_people;
};

}  // namespace qvexporttest
