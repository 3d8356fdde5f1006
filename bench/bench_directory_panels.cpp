// The Directory grid and the Find by Photo list at 1,000 to 100,000 persons: filling in the
// Entire chart and All Records modes, a three-key sort, making every text for a copy, refreshing
// and removing 1,000 changed and deleted persons, and rebuilding the photo list.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QRadioButton>
#include <map>
#include <vector>

#include "BenchGui.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/CFieldDef.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "entities/XChOffice.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChStagingAreaItem.h"
#include "model/XChart.h"
#include "panels/directory/CIdxCtlNew.h"
#include "panels/directory/CXFindByPhoto.h"
#include "styles/FieldTypeWord.h"
#include "styles/IPUPicture.h"
#include "undo/CDataHolded.h"
#include "util/IQvImage.h"

namespace {

using namespace ywx;

// How many persons the refresh and removal benchmarks aim to touch. They walk the list with a step
// of size / 1000, at least 1: 100,000 persons give a step of 100 and exactly 1,000 persons, while
// 2,500 would give a step of 2 and 1,250 persons.
constexpr int kDirBenchChanged = 1000;

// A value of a person: a data object under the project that answers its value.
class CDirBenchValue final : public CDataHolded, public XChFieldVal {
public:
    CDirBenchValue(CDataUnknown* owner, int32_t id, XVariant value)
        : CDataHolded(owner, id), m_value(std::move(value))
    {
    }
    int32_t GetTypeCode() override { return kTypeFieldVal; }
    // The qualified call goes straight to the base version; an unqualified one would call this
    // override again without end.
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Like the other lookups here with nothing to give, it clears the out pointer before it
    // reports failure, so a caller's old pointer does not survive the call.
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    int32_t GetFieldType() override { return 0; }
    int32_t GetBaseType() override { return m_baseType; }
    int32_t GetValueKind() override { return 0; }
    int32_t GetPersonId(XPtr<XChPerson>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    int32_t GetOfficeId(XPtr<XChOffice>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    bool SetValueAtPosition(const XVariant&, bool) override { return false; }
    bool GetName(XVariant& out) override
    {
        // Hands out the stored variant whatever it holds: a text for the three text fields, or the
        // shared picture object for a photo.
        out = m_value;
        return true;
    }
    XVariant m_value;
    // Stays 0 for texts. The data constructor sets it to kValueKindPicture for photo values, to
    // match the base type that CDirBenchPictureField reports.
    int32_t m_baseType = 0;
};

class CDirBenchPerson final : public CObj, public XChPerson {
public:
    // AddRef and Release are forwarded to CObj, so a pointer to the person and a pointer to its
    // XChPerson interface share one reference count. The other classes here built on CObj do the
    // same.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int64_t GetStorageKey() override { return m_id; }
    int32_t GetId() override { return m_id; }
    bool GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetRecords(XPtr<XIterator>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    void GetFieldValues(XPtr<XIterator>& out) override { out.ResetObjectPtr(); }
    // Looks the value up by field definition id, not by the value's own id. A field the person
    // lacks gives a null pointer and false.
    bool FindFieldValue(int32_t fieldId, XPtr<XChFieldVal>& out) override
    {
        const auto it = m_values.find(fieldId);
        out = it == m_values.end() ? XPtr<XChFieldVal>() : XPtr<XChFieldVal>(it->second.Get());
        return static_cast<bool>(out);
    }
    bool GetLinkSources(XPtr<XIterator>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetLinkTarget(XPtr<XChPerson>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool IsAbsentFrom(CDataUnknown*) override { return false; }
    bool IsInStagingArea(CDataUnknown*) override { return false; }
    bool FindStagingAreaItem(CDataUnknown*, XPtr<XChStagingAreaItem>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    int32_t m_id = 0;
    // Keyed by the ids in CDirBenchData::m_fields. The map owns a reference to each value.
    std::map<int32_t, XPtr<CDirBenchValue>> m_values;
};

class CDirBenchRecord final : public CObj, public XChRecord {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetPerson(XPtr<XChPerson>& out) override
    {
        // The person is set after the record is made; until then the answer is a null pointer and
        // false.
        out = m_person;
        return static_cast<bool>(out);
    }
    XPtr<XChPerson> m_person;
};

class CDirBenchPictureField final : public CObj, public XChField {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetBaseType() override { return kValueKindPicture; }
    bool GetValue(XPtr<XObj>& out) override
    {
        out = m_value;
        return static_cast<bool>(out);
    }
    XPtr<XObj> m_value;
};

class CDirBenchPosition final : public CObj, public XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetLinkKind() override { return 2; }
    // The out pointer may be null when the caller only asks whether there is a record. The record
    // is made with the position, so the answer is always true.
    bool GetRecord(XPtr<XChRecord>* out) override
    {
        if (out) {
            *out = XPtr<XChRecord>(m_record.Get());
        }
        return true;
    }
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        // Only the photo field is answered. Without photos m_picture is null and every id fails;
        // with them, an id other than m_pictureId fails and leaves the out pointer as it was.
        if (!m_picture || id != m_pictureId) {
            return false;
        }
        *out = XPtr<XChField>(m_picture.Get());
        return true;
    }
    XPtr<CDirBenchRecord> m_record{new CDirBenchRecord};
    XPtr<CDirBenchPictureField> m_picture;
    int32_t m_pictureId = -1;
};

class CDirBenchChart final : public CObj, public XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // Visits the positions in the order they were added, which is the order of the persons, and
    // ignores both flags. The visitor gets a plain pointer, kept valid by the chart's own
    // reference.
    void WalkPositions(PositionVisitor visitor, void* context, bool, bool) override
    {
        for (const auto& position : m_positions) {
            visitor(position.Get(), context);
        }
    }
    std::vector<XPtr<CDirBenchPosition>> m_positions;
};

class CDirBenchSubChart final : public CObj, public XChSubChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool GetChart(XPtr<XChart>* out) override
    {
        if (out) {
            *out = m_chart;
        }
        return static_cast<bool>(m_chart);
    }
    XPtr<XChart> m_chart;
};

class CDirBenchImage final : public IQvImage {
public:
    int32_t GetSourceKind() override { return 0; }
    // Does nothing because the image is a plain member of CDirBenchData and not a heap object;
    // deleting it here would destroy it twice.
    void Release() override {}
    bool IsOk() override { return true; }
    // Fills a new white image of the size asked for, so the photo benchmark includes the cost of
    // allocating and filling a thumbnail but none of reading or decoding a file.
    QImage MakeThumbnail(int width, int height, bool, uint32_t) override
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
};

class CDirBenchPicture final : public CObj, public ywxpu::IPUPicture {
public:
    explicit CDirBenchPicture(IQvImage* image) : m_image(image) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return 1; }
    int32_t GetKind() override { return 0; }
    IQvImage* GetImage() override { return m_image; }
    IQvImgMgr* GetPictureManager(bool) override { return nullptr; }
    bool FindEmbedded(XPtr<CPictureUrl>*, int32_t) override { return false; }
    bool FindById(XPtr<CPictureUrl>*, int32_t) override { return false; }
    bool CreateFromPath(XPtr<CPictureUrl>*, const QString&, int32_t) override { return false; }
    bool CreateFromStream(XPtr<CPictureUrl>*, int32_t, qvplatform::ByteStream*,
                          const QString&) override
    {
        return false;
    }
    bool CreateEmbedded(XPtr<CPictureUrl>*, int32_t, int32_t, const void*, const QString&) override
    {
        return false;
    }

private:
    // Borrowed, not owned: the image must outlive every reference to this picture.
    IQvImage* m_image;
};

// A project with three text fields in one directory, a chart of n boxes and n persons.
class CDirBenchData {
public:
    // Builds the data in dependency order: field definitions first, then the index that lists
    // them, then the persons with values keyed by those fields, and last the sub-chart around the
    // finished chart. With photos set, each position also gets a picture field.
    explicit CDirBenchData(int persons, bool photos = false)
    {
        m_project = m_projects.Make();
        // The earlier setting is kept and put back once the fields and the index exist, so
        // recording is off for these definitions only.
        const bool wasOff = m_project->SetRecordingOff(true);
        for (int i = 0; i < 3; ++i) {
            XPtr<XChFieldDef> field;
            m_project->CreateFieldDef(&field, -1);
            m_fields.push_back(field->GetId());
        }
        // Stays null without photos and is used only under the same flag below. It is not added to
        // m_fields, so the directory gets no column for it and the persons get no text for it.
        XPtr<XChFieldDef> picture;
        if (photos) {
            m_project->CreateFieldDef(&picture, -1);
            if (auto* typed = dynamic_cast<CFieldDef*>(picture.Get())) {
                const uint32_t word = kTypeWordPicture;
                typed->SetProperty(kFieldPropTypeWord, &word, 0);
            }
        }
        m_project->CreateIndex(&m_index);
        // The items follow the order of m_fields, which is also the order of the texts made below:
        // team, name, number.
        for (int32_t id : m_fields) {
            m_index->CreateItem(nullptr, id, nullptr);
        }
        m_project->SetRecordingOff(wasOff);
        m_picture = XPtr<CDirBenchPicture>(new CDirBenchPicture(&m_image));
        m_chart = XPtr<CDirBenchChart>(new CDirBenchChart);
        for (int i = 0; i < persons; ++i) {
            // The name number (i * 7919) % persons scatters the names. As 7919 is prime, names do
            // not repeat unless the count is a multiple of it. With 1,000 persons, i = 118 gives
            // Team 16, Name 442 and 17. The product fits an int up to about 271,000 persons. With
            // no persons the loop does not run, so there is no division by zero.
            XPtr<CDirBenchPerson> person(new CDirBenchPerson);
            person->m_id = i + 1;
            // Few distinct first keys, so that the later keys decide.
            const QString values[] = {QStringLiteral("Team %1").arg(i % 17),
                                      QStringLiteral("Name %1").arg((i * 7919) % persons),
                                      QStringLiteral("%1").arg(i % 101)};
            // Pairs fields and texts by position, so m_fields must not hold more ids than there
            // are texts. The three values of a person share the id 1000 + i, which does no harm to
            // FindFieldValue because the map is keyed by field.
            for (size_t f = 0; f < m_fields.size(); ++f) {
                person->m_values[m_fields[f]] = XPtr<CDirBenchValue>(
                    new CDirBenchValue(m_project.Get(), 1000 + i, XVariant::InitString(values[f])));
            }
            XPtr<CDirBenchPosition> position(new CDirBenchPosition);
            position->m_record->m_person = XPtr<XChPerson>(person.Get());
            if (photos) {
                // Every photo value refers to the one shared picture, so the number of pictures
                // does not grow with the number of persons.
                auto* value = new CDirBenchValue(m_project.Get(), 5000 + i,
                                                 XVariant::InitObject(m_picture.Get()));
                value->m_baseType = kValueKindPicture;
                position->m_picture = XPtr<CDirBenchPictureField>(new CDirBenchPictureField);
                position->m_picture->m_value = XPtr<XObj>(static_cast<CDataUnknown*>(value));
                // Without this id the position would refuse the lookup, since m_pictureId starts
                // at -1.
                position->m_pictureId = picture->GetId();
            }
            m_persons.push_back(person);
            m_chart->m_positions.push_back(position);
        }
        m_subChart = XPtr<CDirBenchSubChart>(new CDirBenchSubChart);
        m_subChart->m_chart = XPtr<XChart>(m_chart.Get());
    }

    // Makes a new list over the same persons at each call. The All Records benchmark calls it
    // inside its timed loop, so building the list is part of that result.
    XPtr<XIterator> Persons() const
    {
        auto* list = new CStdListIterator;
        for (const auto& person : m_persons) {
            list->Add(person.Get());
        }
        return XPtr<XIterator>(list);
    }

    // The order of these members matters, because they are destroyed from last to first. Persons
    // and chart go before the picture, the picture before the image it borrows, and the project
    // that owns the values after all of them.
    qvbench::CBenchProjects m_projects;
    XPtr<CProject> m_project;
    std::vector<int32_t> m_fields;
    XPtr<XChIndex> m_index;
    CDirBenchImage m_image;
    XPtr<CDirBenchPicture> m_picture;
    XPtr<CDirBenchChart> m_chart;
    XPtr<CDirBenchSubChart> m_subChart;
    std::vector<XPtr<CDirBenchPerson>> m_persons;
};

// Qt aborts when a widget is made without a QApplication, so each benchmark must call this before
// it makes a grid or panel and return at once on false. The run is then reported as skipped with
// an error.
bool EnsureDirBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

void BM_DirectoryFillEntireChart(benchmark::State& state)
{
    if (!EnsureDirBenchApp(state)) {
        return;
    }
    // Declared before the grid, so the grid is destroyed first, while the index, chart and persons
    // it was given still exist. The other benchmarks keep the same order.
    CDirBenchData data(static_cast<int>(state.range(0)));
    CIdxCtlNew grid(nullptr, nullptr);
    grid.SetIndex(data.m_index.Get());
    grid.SetMode(CIdxCtlNew::kModeEntireChart);
    for (auto _ : state) {
        // The same grid is filled each time, so every iteration after the first starts from a grid
        // that has already been filled.
        grid.FillFromChart(data.m_chart.Get());
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_DirectoryFillAllRecords(benchmark::State& state)
{
    if (!EnsureDirBenchApp(state)) {
        return;
    }
    CDirBenchData data(static_cast<int>(state.range(0)));
    CIdxCtlNew grid(nullptr, nullptr);
    grid.SetIndex(data.m_index.Get());
    grid.SetMode(CIdxCtlNew::kModeAllRecords);
    for (auto _ : state) {
        XPtr<XIterator> persons = data.Persons();
        grid.FillFromCollection(persons.Get(), CIdxCtlNew::kFilterAll);
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_DirectorySortThreeKeys(benchmark::State& state)
{
    if (!EnsureDirBenchApp(state)) {
        return;
    }
    CDirBenchData data(static_cast<int>(state.range(0)));
    CIdxCtlNew grid(nullptr, nullptr);
    grid.SetIndex(data.m_index.Get());
    grid.FillFromChart(data.m_chart.Get());
    bool ascending = true;
    for (auto _ : state) {
        // The directions flip on each pass, so a sort does not receive rows already in the order
        // it asks for. The first pass sorts teams up, names down and numbers up, and the second
        // sorts them the other way round.
        grid.SortRows({{0, ascending}, {1, !ascending}, {2, ascending}});
        ascending = !ascending;
        benchmark::DoNotOptimize(grid.GetRowPerson(0));
    }
    qvbench::ReportChartBoxes(state);
}

void BM_DirectoryRefreshChangedPersons(benchmark::State& state)
{
    if (!EnsureDirBenchApp(state)) {
        return;
    }
    CDirBenchData data(static_cast<int>(state.range(0)));
    CIdxCtlNew grid(nullptr, nullptr);
    grid.SetIndex(data.m_index.Get());
    grid.FillFromChart(data.m_chart.Get());
    const size_t step = std::max<size_t>(1, data.m_persons.size() / kDirBenchChanged);
    for (auto _ : state) {
        // Held for one whole pass and released at the end of each iteration, so whatever the
        // release costs is timed too.
        CIdxCtlNew::CRedrawLock lock(&grid);
        for (size_t i = 0; i < data.m_persons.size(); i += step) {
            // No value has changed: what is measured is the grid finding and refreshing the row of
            // each chosen person.
            grid.RefreshPersonRow(data.m_persons[i].Get());
        }
    }
    qvbench::ReportChartBoxes(state);
}

// Texts are made when rows are shown or read: a copy of the whole grid makes every row's.
void BM_DirectoryCopyAllTexts(benchmark::State& state)
{
    if (!EnsureDirBenchApp(state)) {
        return;
    }
    CDirBenchData data(static_cast<int>(state.range(0)));
    CIdxCtlNew grid(nullptr, nullptr);
    grid.SetIndex(data.m_index.Get());
    grid.FillFromChart(data.m_chart.Get());
    for (auto _ : state) {
        state.PauseTiming();
        // Refreshed before each copy with the clock stopped, so that a copy does not profit from
        // texts made by the one before it.
        grid.RefreshAllRows();
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid.BuildSelectionText(false, 0, 0, false));
    }
    qvbench::ReportChartBoxes(state);
}

void BM_DirectoryRemoveDeletedPersons(benchmark::State& state)
{
    if (!EnsureDirBenchApp(state)) {
        return;
    }
    CDirBenchData data(static_cast<int>(state.range(0)));
    CIdxCtlNew grid(nullptr, nullptr);
    grid.SetIndex(data.m_index.Get());
    const size_t step = std::max<size_t>(1, data.m_persons.size() / kDirBenchChanged);
    // Chosen once, before the timing, and spread evenly over the list. With 10,000 persons the
    // step is 10 and 9,000 rows remain; with 1,000 the step is 1 and every person is removed.
    std::vector<XPtr<XChPerson>> deleted;
    for (size_t i = 0; i < data.m_persons.size(); i += step) {
        deleted.emplace_back(data.m_persons[i].Get());
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The last iteration took rows out, so the grid is filled again with the clock stopped.
        // Without this, later iterations would look for persons that are already gone.
        grid.FillFromChart(data.m_chart.Get());
        state.ResumeTiming();
        grid.RemovePersonRows(deleted);
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_FindByPhotoRebuild(benchmark::State& state)
{
    if (!EnsureDirBenchApp(state)) {
        return;
    }
    CDirBenchData data(static_cast<int>(state.range(0)), true);
    CXFindByPhoto panel(nullptr);
    // The panel is created, told that it is shown and given its source before the chart button is
    // clicked. All of this happens ahead of the loop, so only Rebuild and the row count are timed.
    panel.Create(nullptr, nullptr);
    panel.OnShowChanged(true);
    panel.SetSource(data.m_project.Get(), data.m_subChart.Get(), nullptr);
    panel.GetChartButton()->click();
    for (auto _ : state) {
        panel.Rebuild();
        benchmark::DoNotOptimize(panel.GetPhotoModel()->rowCount());
    }
    qvbench::ReportChartBoxes(state);
}

}  // namespace

// Each benchmark reads its number of persons from range(0), so ChartScales must supply at least
// that one argument.
BENCHMARK(BM_DirectoryFillEntireChart)->Apply(qvbench::ChartScales);
BENCHMARK(BM_DirectoryFillAllRecords)->Apply(qvbench::ChartScales);
BENCHMARK(BM_DirectorySortThreeKeys)->Apply(qvbench::ChartScales);
BENCHMARK(BM_DirectoryRefreshChangedPersons)->Apply(qvbench::ChartScales);
BENCHMARK(BM_DirectoryCopyAllTexts)->Apply(qvbench::ChartScales);
BENCHMARK(BM_DirectoryRemoveDeletedPersons)->Apply(qvbench::ChartScales);
BENCHMARK(BM_FindByPhotoRebuild)->Apply(qvbench::ChartScales);
