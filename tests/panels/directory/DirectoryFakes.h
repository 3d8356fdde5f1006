/*
 * Supplies the model, application and view fakes with which the tests drive the Directory panel
 * without a real project file. A view source leads to a chart, the chart to its boxes, a box
 * through its record to a person, and the person to values by field id. Answers come from public
 * members that a test sets beforehand, and some fakes count or remember calls for checking
 * afterwards. Objects of the model are mostly held by counted pointers, while the application, the
 * view source and the update also keep raw ones that the test must keep alive.
 */
#pragma once

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <map>
#include <vector>

#include "FakePicture.h"
#include "WidgetTestApp.h"
#include "core/CUpdateInfo.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "entities/XChOffice.h"
#include "entities/XChSubChart.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChStagingAreaItem.h"
#include "model/XChart.h"
#include "panels/directory/IDirectoryViewSource.h"
#include "reports/ReportModelFixture.h"
#include "styles/CFieldValStyle.h"
#include "styles/XPropT.h"
#include "util/IQvImage.h"
#include "view/ViewInterfaces.h"

namespace qvtest {

// Closes the next modal box that opens and keeps its text.
inline void CloseNextModal(QString* text)
{
    // The timer fires once an event loop runs, which is the loop of the modal box itself. This
    // must therefore be called before the box is opened, and the text must still exist when the
    // timer fires.
    QTimer::singleShot(0, [text] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (text) {
                for (QObject* child : modal->findChildren<QObject*>()) {
                    // Any widget with a non-empty "text" property counts, buttons as well as
                    // labels. Each text is followed by '|', so a box with "Delete?" and "OK" gives
                    // both words with a bar after each.
                    if (const auto* label = qobject_cast<QWidget*>(child)) {
                        const QVariant shown = label->property("text");
                        if (shown.isValid() && !shown.toString().isEmpty()) {
                            *text += shown.toString() + QLatin1Char('|');
                        }
                    }
                }
            }
            // Without this the call that opened the box would not return and the test would hang.
            modal->close();
        }
    });
}

// An application that keeps its sinks in a list and knows no view.
class CDirTestApp final : public ywx::CObj, public ywx::XChartApp {
public:
    // The host is borrowed and answers for the locale, user and backing, so it must outlive the
    // application.
    explicit CDirTestApp(CFakeHost* host) : m_host(host) {}
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return m_host->GetLocaleInfoIf(); }
    ywx::XUserInfo* GetUserInfoIf() override { return m_host->GetUserInfoIf(); }
    ywx::XBacking* GetBackingIf() override { return m_host->GetBackingIf(); }
    ywx::XChartApp* GetChartApp() override { return this; }
    // Sinks are kept in the order they come, and the flag is ignored. A sink added twice is listed
    // twice.
    void AddNotifySink(ywx::INotifyElement* sink, bool) override { m_sinks.push_back(sink); }
    void RemoveNotifySink(ywx::INotifyElement* sink) override
    {
        // Takes out every entry equal to the sink, so one removal undoes repeated additions; an
        // unknown sink changes nothing.
        m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
    }
    bool HasNotifySink(ywx::INotifyElement* sink) override
    {
        return std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end();
    }
    void ShowHelpTopic(int topic) override { m_helpTopic = topic; }

    CFakeHost* m_host;
    std::vector<ywx::INotifyElement*> m_sinks;
    int m_helpTopic = 0;
};

// A person's value of one field: a value, and a link address in its value style.
class CDirValue final : public CFakeEntity<ywx::XChFieldVal> {
public:
    // The id given by SetValue is the id of the definition, so a value and its field are found
    // under the same number.
    CDirValue(ywx::CDataUnknown* owner, int32_t id, ywx::XChFieldDef* definition)
        : CFakeEntity(owner, id, ywx::kTypeFieldVal), m_definition(definition)
    {
    }
    bool GetFieldDef(ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        out = m_definition;
        return static_cast<bool>(out);
    }
    int32_t GetFieldType() override { return 0; }
    int32_t GetBaseType() override { return m_definition ? m_definition->GetBaseType() : 0; }
    int32_t GetValueKind() override { return 0; }
    // There is no reference to a person here: the output is cleared and -1 stands for no id.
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
    // Answers itself only when a value style is asked for and a link is set; other requests go to
    // the base class.
    bool GetStyle(ywx::XProperty& property, uint8_t flag) override
    {
        auto* typed = dynamic_cast<ywx::XPropT<ywx::CFieldValStyle>*>(&property);
        if (!typed || m_link.isEmpty()) {
            return CFakeEntity::GetStyle(property, flag);
        }
        typed->GetRecord().value.SetString(m_link);
        // Marks the value as the only filled field of the style, so a reader does not take the
        // others for real settings.
        typed->SetMask(ywx::CFieldValStyle::kMaskValue);
        return true;
    }

    ywx::XPtr<ywx::XChFieldDef> m_definition;
    ywx::XVariant m_value;
    QString m_link;
};

// An entry of the staging area that knows only its parent entry, enough to build a chain; an entry
// without a parent ends it.
class CDirStagingItem final : public ywx::CObj, public ywx::XChStagingAreaItem {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    ywx::CDataUnknown* GetItemHierarchy() override { return nullptr; }
    bool GetParent(ywx::XPtr<ywx::XChStagingAreaItem>& out) override
    {
        out = m_parent;
        return static_cast<bool>(out);
    }
    ywx::XPtr<ywx::XChStagingAreaItem> m_parent;
};

// A person with values by field id and the answers of the chart tests.
class CDirPerson final : public CFakeEntity<ywx::XChPerson> {
public:
    // The owner, usually a project, is also given to the values that SetValue makes.
    CDirPerson(ywx::CDataUnknown* owner, int32_t id) : CFakeEntity(owner, id, ywx::kTypePerson)
    {
        // The type code goes into the upper 32 bits and the id into the lower. Both pass through
        // uint32_t so that a negative number does not spread its sign into the other half: a type
        // code of -8 with id 5 gives 0xFFFFFFF800000005.
        m_storageKey = (static_cast<int64_t>(static_cast<uint32_t>(ywx::kTypePerson)) << 32) |
                       static_cast<uint32_t>(id);
    }
    bool GetScenario(ywx::XPtr<ywx::XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetRecords(ywx::XPtr<ywx::XIterator>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    void GetFieldValues(ywx::XPtr<ywx::XIterator>& out) override { out.ResetObjectPtr(); }
    // A miss clears the output, so a caller may reuse one pointer over several fields.
    bool FindFieldValue(int32_t fieldId, ywx::XPtr<ywx::XChFieldVal>& out) override
    {
        const auto it = m_values.find(fieldId);
        out = it == m_values.end() ? ywx::XPtr<ywx::XChFieldVal>()
                                   : ywx::XPtr<ywx::XChFieldVal>(it->second.Get());
        return static_cast<bool>(out);
    }
    bool GetLinkSources(ywx::XPtr<ywx::XIterator>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetLinkTarget(ywx::XPtr<ywx::XChPerson>& out) override
    {
        out = m_linkTarget;
        return static_cast<bool>(out);
    }
    // The object asked about is ignored here and in the two staging area questions, so a person
    // gives the same answer for whichever chart is shown.
    bool IsAbsentFrom(ywx::CDataUnknown*) override { return m_absent; }
    bool IsInStagingArea(ywx::CDataUnknown*) override { return m_staged; }
    bool FindStagingAreaItem(ywx::CDataUnknown*, ywx::XPtr<ywx::XChStagingAreaItem>& out) override
    {
        out = m_entry;
        return static_cast<bool>(out);
    }

    // Keyed by the id of the definition, which must not be null. Setting a field again replaces
    // the earlier value object. The result is borrowed from the map and lets a test add a link; it
    // is valid until the field is set again or the person goes.
    CDirValue* SetValue(ywx::XChFieldDef* definition, const ywx::XVariant& value)
    {
        auto* made = new CDirValue(GetOwner(), definition->GetId(), definition);
        made->m_value = value;
        m_values[definition->GetId()] = ywx::XPtr<CDirValue>(made);
        return made;
    }

    std::map<int32_t, ywx::XPtr<CDirValue>> m_values;
    ywx::XPtr<ywx::XChPerson> m_linkTarget;
    ywx::XPtr<ywx::XChStagingAreaItem> m_entry;
    bool m_absent = false;
    bool m_staged = false;
};

// Only the way to the person is filled in; hierarchy and scenario are answered as missing.
class CDirRecord final : public ywx::CObj, public ywx::XChRecord {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool GetHierarchy(ywx::XPtr<ywx::XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetScenario(ywx::XPtr<ywx::XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetPerson(ywx::XPtr<ywx::XChPerson>& out) override
    {
        out = m_person;
        return static_cast<bool>(out);
    }
    ywx::XPtr<ywx::XChPerson> m_person;
};

// A picture field of a box.
class CDirPictureField final : public ywx::CObj, public ywx::XChField {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetBaseType() override { return ywx::kValueKindPicture; }
    // The value is handed out as it is, without a look at its type, so a test can also leave it
    // null for a picture field with no picture.
    bool GetValue(ywx::XPtr<ywx::XObj>& out) override
    {
        out = m_value;
        return static_cast<bool>(out);
    }
    ywx::XPtr<ywx::XObj> m_value;
};

// A box: a person through its record, a state word, side-group members and subordinates.
class CDirPosition final : public ywx::CObj, public ywx::XChPosition {
public:
    // Each box gets its own record, and a null person makes a vacant box: the record is still
    // there, but its GetPerson answers false.
    explicit CDirPosition(ywx::XChPerson* person)
    {
        m_record = ywx::XPtr<CDirRecord>(new CDirRecord);
        m_record->m_person = ywx::XPtr<ywx::XChPerson>(person);
    }
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetKind() override { return m_kind; }
    int32_t GetLinkKind() override { return m_linkKind; }
    uint32_t GetState(bool) override { return m_state; }
    // Answers true in any case; whether the box is occupied shows only in the record. The output
    // may be null.
    bool GetRecord(ywx::XPtr<ywx::XChRecord>* out) override
    {
        if (out) {
            *out = ywx::XPtr<ywx::XChRecord>(m_record.Get());
        }
        return true;
    }
    // Past the last member the answer is null, which ends a loop that counts up from 0. The index
    // must not be negative, and the pointer is borrowed.
    ywx::XChPosition* GetGroupMember(int32_t index) override
    {
        return index < static_cast<int32_t>(m_members.size())
                   ? m_members[static_cast<size_t>(index)].Get()
                   : nullptr;
    }
    // Past the last child the answer is -1 and a given output is cleared. Otherwise it is a fixed
    // 2, whatever link kind the child itself has. A box with two children thus answers 2, 2, -1
    // for indexes 0, 1 and 2.
    int32_t GetChild(int32_t index, ywx::XPtr<ywx::XChPosition>* out) override
    {
        if (index >= static_cast<int32_t>(m_children.size())) {
            if (out) {
                out->ResetObjectPtr();
            }
            return -1;
        }
        if (out) {
            *out = ywx::XPtr<ywx::XChPosition>(m_children[static_cast<size_t>(index)].Get());
        }
        return 2;
    }
    // Unlike the lookup of a person's value, a miss leaves the output untouched.
    bool FindFieldFormat(int32_t id, ywx::XPtr<ywx::XChField>* out) override
    {
        const auto it = m_fields.find(id);
        if (it == m_fields.end()) {
            return false;
        }
        *out = ywx::XPtr<ywx::XChField>(it->second.Get());
        return true;
    }

    ywx::XPtr<CDirRecord> m_record;
    int32_t m_kind = 0;
    int32_t m_linkKind = 2;
    uint32_t m_state = 0;
    // Boxes hold members and children but no pointer back to the owner, so the references form no
    // cycle as long as a test builds a tree.
    std::vector<ywx::XPtr<CDirPosition>> m_members;
    std::vector<ywx::XPtr<CDirPosition>> m_children;
    std::map<int32_t, ywx::XPtr<ywx::XChField>> m_fields;
};

// A chart that walks its boxes in the order given and remembers a directory.
class CDirChart final : public ywx::CObj, public ywx::XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    void WalkPositions(ywx::PositionVisitor visitor, void* context, bool, bool) override
    {
        // Lets a test tell whether the panel read the chart again or used what it had.
        ++m_walks;
        for (const auto& position : m_positions) {
            visitor(position.Get(), context);
        }
    }
    // Answers the id of the remembered directory, or -1 when there is none or when it is not a
    // data object. The output gets the directory in either case.
    int32_t GetIndex(ywx::XPtr<ywx::XChIndex>& out) override
    {
        out = m_index;
        ywx::CDataUnknown* data = m_index ? m_index->AsDataObject() : nullptr;
        return data ? data->GetId() : -1;
    }
    std::vector<ywx::XPtr<CDirPosition>> m_positions;
    ywx::XPtr<ywx::XChIndex> m_index;
    int m_walks = 0;
};

class CDirSubChart final : public ywx::CObj, public ywx::XChSubChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // The output is optional; the answer alone tells whether a chart is set.
    bool GetChart(ywx::XPtr<ywx::XChart>* out) override
    {
        if (out) {
            *out = m_chart;
        }
        return static_cast<bool>(m_chart);
    }
    ywx::XPtr<ywx::XChart> m_chart;
};

// The view the Directory panel follows.
class CDirViewSource final : public ywx::IDirectoryViewSource {
public:
    ywx::CProject* GetProject() override { return m_project; }
    ywx::XChart* GetChart() override { return m_chart; }
    ywx::XChSubChart* GetSubChart() override { return nullptr; }
    bool HasSelection() override { return true; }
    std::vector<ywx::XPtr<ywx::XChPosition>> GetSelectedPositions() override { return m_selected; }
    // Builds a new list for each call, so readers do not share a place in the walk, and a later
    // change to m_persons does not reach a list already handed out.
    void GetPersons(ywx::XPtr<ywx::XIterator>& out) override
    {
        auto* list = new ywx::CStdListIterator;
        for (const auto& person : m_persons) {
            list->Add(person.Get());
        }
        out = ywx::XPtr<ywx::XIterator>(list);
    }
    // Only remembers the person and reports success, so a test can see where the panel wanted to
    // go.
    bool NavigateToPerson(ywx::XChPerson* person) override
    {
        m_navigated = person;
        return true;
    }

    // Not counted: the test owns the project and the chart and must keep them as long as the panel
    // follows this view.
    ywx::CProject* m_project = nullptr;
    ywx::XChart* m_chart = nullptr;
    std::vector<ywx::XPtr<ywx::XChPosition>> m_selected;
    std::vector<ywx::XPtr<ywx::XChPerson>> m_persons;
    ywx::XChPerson* m_navigated = nullptr;
};

// An update with flags by object and lists of created and deleted persons.
class CDirUpdate final : public ywx::CObj, public ywx::XUpdator {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // An object without an entry has no flags, which is the answer for one the update does not
    // touch.
    uint32_t GetFlags(ywx::XObj* object) override
    {
        const auto it = m_flags.find(object);
        return it == m_flags.end() ? 0 : it->second.second;
    }
    // Takes the objects of the type that share at least one bit with the kind: kind 0x6 finds an
    // object flagged 0x2. A given output receives a list even if nothing matched, so the answer,
    // and not the pointer, tells whether there are changes.
    bool Enumerate(int32_t kind, int32_t typeCode, ywx::XPtr<ywx::XIterator>* out) override
    {
        auto* list = new ywx::CStdListIterator;
        bool any = false;
        for (const auto& [object, entry] : m_flags) {
            if (entry.first == typeCode && (static_cast<uint32_t>(kind) & entry.second) != 0) {
                list->Add(object);
                any = true;
            }
        }
        if (out) {
            *out = ywx::XPtr<ywx::XIterator>(list);
        }
        return any;
    }
    ywx::XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(ywx::TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    ywx::CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(ywx::SUpdateRect&) override {}
    void Reset() override {}

    // Replaces the entry of the object instead of joining bits: 0x2 followed by 0x4 leaves 0x4. An
    // object has one type code at a time.
    void Flag(ywx::XObj* object, int32_t typeCode, uint32_t flags)
    {
        m_flags[object] = {typeCode, flags};
    }

    ywx::XObj* m_project = nullptr;
    // Ordered by object address, so Enumerate lists objects in no order that a test could rely on.
    std::map<ywx::XObj*, std::pair<int32_t, uint32_t>> m_flags;
};

// An image whose thumbnail is a red band between white bars, as a wide photo gives.
class CDirWideImage final : public IQvImage {
public:
    int32_t GetSourceKind() override { return 0; }
    // Does nothing, so the image belongs to the test that made it and can be looked at after the
    // panel has let go.
    void Release() override {}
    bool IsOk() override { return m_ok; }
    QImage MakeThumbnail(int width, int height, bool, uint32_t background) override
    {
        // Counted so that a test can see whether a thumbnail was made again or reused.
        ++m_thumbnails;
        QImage image(width, height, QImage::Format_RGB32);
        // The background has red in its lowest byte, then green, then blue, so 0x0000FF fills with
        // red and 0xFF0000 with blue.
        image.fill(QColor(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF));
        QPainter painter(&image);
        // The band starts a quarter down and covers half the height: with 100 rows it fills rows
        // 25 to 74, and the background stays visible above and below.
        painter.fillRect(0, height / 4, width, height / 2, Qt::red);
        return image;
    }
    bool m_ok = true;
    int m_thumbnails = 0;
};

}  // namespace qvtest
