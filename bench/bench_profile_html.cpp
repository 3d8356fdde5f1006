// The HTML profile's template: parsed once per template (linear in its length and placeholders),
// rendered once per shown person (linear in its pieces, one value lookup each), and the
// follow-selection pick of the Profile panel (one pass over the selected boxes).
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "model/XChPosition.h"
#include "panels/info/ProfileHtmlTemplate.h"
#include "panels/profile/ProfileSelectionPick.h"
#include "ui/panels/CXFieldVal.h"

namespace {

using namespace ywx;

constexpr int kPhBenchFields = 16;
constexpr int kPhBenchPersons = 1000;
// Field f has the id 30000 + f, so the 16 fields end at 30015; the name table and the definitions
// both count from here.
constexpr int32_t kPhBenchFirstField = 30000;
constexpr uint32_t kPhBenchTextWord = 0x101;
// Levels of the chart the selected boxes are spread over.
constexpr int kPhBenchLevels = 8;
constexpr int32_t kPhBenchLinkKind = 4;

// A text field whose values show as they are.
class CPhBenchFieldDef final : public CObj, public XChFieldDef {
public:
    explicit CPhBenchFieldDef(int32_t id) : m_id(id) {}
    // Both bases are counted interfaces; forwarding to CObj keeps one count, whichever base a
    // pointer was taken through.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return kPhBenchTextWord; }
    int32_t GetBaseType() override { return 1; }
    int32_t GetKind() override { return 0; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("F%1").arg(m_id); }
    // Leaves the value as it is and only reports whether it is text already.
    bool FormatValueAsText(XVariant& value) override { return value.Kind() == kVarText; }

private:
    int32_t m_id;
};

// The template and the name table both take their names from here, so each placeholder matches an
// entered name.
QString PhBenchName(int field)
{
    return QStringLiteral("Field%1").arg(field);
}

// A template of count placeholders: values in table cells, every fourth a link.
QString PhBenchTemplate(int count)
{
    QString text = QStringLiteral("<html><body><table>\n");
    for (int i = 0; i < count; ++i) {
        // Names repeat after 16 placeholders. As 16 is a multiple of 4, the links always fall on
        // fields 3, 7, 11 and 15, and the other fields appear only as cell text.
        const QString name = PhBenchName(i % kPhBenchFields);
        if (i % 4 == 3) {
            text += QStringLiteral("<tr><td><a href=\"[@") + name + QStringLiteral("@]\">link</a>");
        } else {
            text += QStringLiteral("<tr><td><i>") + name + QStringLiteral(":</i></td><td><b>[@") +
                    name + QStringLiteral("@]</b>");
        }
        text += QStringLiteral("</td></tr>\n");
    }
    return text + QStringLiteral("</table></body></html>\n");
}

// Both benchmarks call this once, before the template is parsed.
void PhBenchEnterNames(ProfilePanel::CProfileTemplate& view)
{
    for (int f = 0; f < kPhBenchFields; ++f) {
        view.AddFieldName(PhBenchName(f), kPhBenchFirstField + f);
    }
}

void BM_ProfileTemplateParse(benchmark::State& state)
{
    const QString text = PhBenchTemplate(static_cast<int>(state.range(0)));
    ProfilePanel::CProfileTemplate view;
    PhBenchEnterNames(view);
    for (auto _ : state) {
        // Pieces and count are set back before each parse, so a pass does not start from what the
        // one before it left. The names were entered outside the loop and are not part of the
        // measured time.
        view.ClearPieces();
        view.SetPlaceholderCount(0);
        ProfilePanel::ParseProfileTemplate(view, text);
        benchmark::DoNotOptimize(view.Pieces().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProfileTemplateParse)->Arg(10)->Arg(100)->Arg(1000);

// Renders the template once for each of 1,000 persons, each with a value per field.
void BM_ProfileTemplateRender(benchmark::State& state)
{
    // Declared before the persons, so the definitions are destroyed after the values made with
    // them.
    std::vector<XPtr<CPhBenchFieldDef>> definitions;
    for (int f = 0; f < kPhBenchFields; ++f) {
        definitions.emplace_back(new CPhBenchFieldDef(kPhBenchFirstField + f));
    }
    std::vector<XPtr<CXFieldValVector>> persons;
    for (int p = 0; p < kPhBenchPersons; ++p) {
        XPtr<CXFieldValVector> values(new CXFieldValVector);
        for (int f = 0; f < kPhBenchFields; ++f) {
            auto value = std::make_unique<CXFieldVal>(
                static_cast<XChFieldDef*>(definitions[static_cast<size_t>(f)].Get()));
            // The text holds <, > and &, which have a meaning of their own in HTML, as in "Person
            // 3 <5> & co".
            value->SetText(QStringLiteral("Person %1 <%2> & co").arg(p).arg(f));
            value->SetLinkText(QStringLiteral("p%1@example.com").arg(p));
            values->Append(std::move(value));
        }
        persons.push_back(values);
    }
    ProfilePanel::CProfileTemplate view;
    PhBenchEnterNames(view);
    ProfilePanel::ParseProfileTemplate(view, PhBenchTemplate(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        for (const XPtr<CXFieldValVector>& person : persons) {
            // The template stays parsed; only the values are exchanged between two renderings.
            view.SetFieldValues(person);
            benchmark::DoNotOptimize(ProfilePanel::RenderProfileTemplate(view));
        }
    }
    // Takes the last person's values out of the view before the locals are destroyed.
    view.SetFieldValues({});
    // An item is one placeholder for one person: 100 placeholders make 100,000 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * kPhBenchPersons * state.range(0));
}
BENCHMARK(BM_ProfileTemplateRender)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A box of a chart: a subordinate below a chain of managers.
class CPhBenchPosition final : public CObj, public XChPosition {
public:
    explicit CPhBenchPosition(CPhBenchPosition* parent) : m_parent(parent) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetKindCode() override { return kPhBenchLinkKind; }
    int32_t GetLinkKind() override { return kPhBenchLinkKind; }
    // The top of the chain sets *out to null and returns -1; any other box hands out its parent
    // and returns the link kind.
    int32_t GetParent(XPtr<XChPosition>* out) override
    {
        *out = XPtr<XChPosition>(m_parent);
        return m_parent ? kPhBenchLinkKind : -1;
    }

private:
    // Not counted: the managers list of the benchmark keeps the parents alive.
    CPhBenchPosition* m_parent;
};

void BM_ProfileFollowSelectionPick(benchmark::State& state)
{
    std::vector<XPtr<CPhBenchPosition>> managers;
    for (int level = 0; level < kPhBenchLevels; ++level) {
        // Builds a single chain: level 0 has no parent and each later level hangs under the one
        // before it, so a box under managers[7] has eight managers above it.
        managers.emplace_back(new CPhBenchPosition(level ? managers.back().Get() : nullptr));
    }
    std::vector<XPtr<CPhBenchPosition>> boxes;
    std::vector<XObj*> selected;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // Deeper boxes first, so that the pick changes along the way.
        const int level = kPhBenchLevels - 1 - (i * kPhBenchLevels / std::max(count, 1));
        // With 100 boxes, 0 to 12 go under managers[7], 13 to 24 under managers[6] and so on,
        // until 88 to 99 go under managers[0]. A single box goes under managers[7].
        boxes.emplace_back(new CPhBenchPosition(managers[static_cast<size_t>(level)].Get()));
        // The list holds plain pointers, taken through the XChPosition base; the references in
        // boxes keep the objects alive during the picks.
        selected.push_back(static_cast<XChPosition*>(boxes.back().Get()));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(PickTopmostSelected(selected).Get());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProfileFollowSelectionPick)->Arg(1)->Arg(100)->Arg(10000);

}  // namespace
