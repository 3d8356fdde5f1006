// The profile views on a selection that moves over 1,000 elements: every SetItem rebuilds all
// rows of the grid (texts, links and pictures) with one redraw, so the cost is linear in the
// profile's lines; the composite view rebuilds its cells and each cell's grid.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <vector>

#include "BenchGui.h"
#include "BenchProject.h"
#include "core/XChProject.h"
#include "core/XIterator.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "panels/info/CCompositeProfileCtl.h"
#include "panels/info/CProfileCtl.h"
#include "reports/XChProfile.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/IPUPicture.h"
#include "undo/CDataHolded.h"
#include "util/IQvImage.h"

namespace {

using namespace ywx;

constexpr int kPvBenchElements = 1000;
// Distinct elements the selection cycles through.
constexpr int kPvBenchDistinct = 8;
// Line i shows the field with the id 20000 + i. Definitions, fields and profile lines all rely on
// this, and the lookups below turn an id back into an index by subtracting it.
constexpr int32_t kPvBenchFirstField = 20000;
constexpr int32_t kPvBaseTypeText = 1;
constexpr int32_t kPvBaseTypePicture = 5;

enum EPvLineKind { kPvText, kPvLink, kPvPicture };

// Repeats every five lines: three texts, a link, a picture. Ten lines thus hold six texts, two
// links and two pictures.
EPvLineKind LineKindOf(int index)
{
    switch (index % 5) {
        case 3:
            return kPvLink;
        case 4:
            return kPvPicture;
        default:
            return kPvText;
    }
}

// An image that is ready at once, so no loading or decoding enters the measured time.
class CPvBenchImage final : public IQvImage {
public:
    int32_t GetSourceKind() override { return kImageEmbedded; }
    // Does nothing, because the image is a plain member of CPvBenchData and must not be deleted by
    // whoever releases it.
    void Release() override {}
    bool IsOk() override { return true; }
    // A fixed half inch each way, whatever the number of pixels.
    bool GetSizeInches(double& width, double& height) override
    {
        width = 0.5;
        height = 0.5;
        return true;
    }
    QImage GetImage() override { return m_image; }
    QImage m_image{16, 16, QImage::Format_RGB32};
};

// Wraps the shared image as a picture object. The lookups and creators all return false and leave
// their output pointer untouched; only the image itself can be had from it.
class CPvBenchPicture final : public CObj, public ywxpu::IPUPicture {
public:
    explicit CPvBenchPicture(IQvImage* image) : m_image(image) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return 1; }
    int32_t GetKind() override { return kKindEmbedded; }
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
    // Borrowed, not owned: the image has to outlive this object.
    IQvImage* m_image;
};

// A definition without a name. Texts and links share the base type for text and differ only in the
// link flag of their style; pictures have a base type of their own.
class CPvBenchDef final : public CObj, public XChFieldDef {
public:
    CPvBenchDef(int32_t id, EPvLineKind kind) : m_id(id), m_kind(kind) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    // Repeats the base type, with no further bits set.
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(GetBaseType()); }
    int32_t GetBaseType() override
    {
        return m_kind == kPvPicture ? kPvBaseTypePicture : kPvBaseTypeText;
    }
    int32_t GetKind() override { return 0; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    bool GetFieldDefStyle(CFieldDefStyle& style) override
    {
        // Narrows the caller's mask to the link bit, the one part of the style answered here. A
        // caller that did not ask for it gets a mask of 0, though flags is written either way.
        style.mask &= CFieldDefStyle::kMaskFlagLink;
        style.flags = m_kind == kPvLink ? static_cast<uint32_t>(CFieldDefStyle::kFlagLink) : 0U;
        return true;
    }
    int32_t m_id;
    EPvLineKind m_kind;
};

// A value: a data object that answers its value as its name.
class CPvBenchValue final : public CDataHolded {
public:
    // The project given as owner goes to the base class together with the id; the value is taken
    // by copy and moved into place.
    CPvBenchValue(CDataUnknown* owner, int32_t id, XVariant value)
        : CDataHolded(owner, id), m_value(std::move(value))
    {
    }
    int32_t GetTypeCode() override { return 9500; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Hands out the stored value, of whatever kind, as the name, although HasName says there is
    // none.
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    XVariant m_value;
};

// One element's entry for one field: the base type and the value object, both filled in by
// CPvBenchData after construction.
class CPvBenchField final : public CObj, public XChField {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetBaseType() override { return m_baseType; }
    bool GetValue(XPtr<XObj>& out) override
    {
        // The cast names the base through which the value is handed out as an XObj. With no value
        // set, out becomes null and the result is false.
        out = XPtr<XObj>(static_cast<CDataUnknown*>(m_value.Get()));
        return static_cast<bool>(out);
    }
    int32_t m_baseType = kPvBaseTypeText;
    XPtr<CPvBenchValue> m_value;
};

// An element that can be selected: its fields lie in line order, without gaps, so an id leads
// straight to its index.
class CPvBenchPosition final : public CObj, public XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        const auto index = static_cast<size_t>(id - kPvBenchFirstField);
        // Ids outside the range return false and leave out as it was. With ten fields, 20009 finds
        // index 9 and 20010 finds nothing.
        if (id < kPvBenchFirstField || index >= m_fields.size()) {
            return false;
        }
        *out = XPtr<XChField>(m_fields[index].Get());
        return true;
    }
    std::vector<XPtr<CPvBenchField>> m_fields;
};

// The context in which the views look up definitions; it is separate from the real project that
// owns the values.
class CPvBenchProject final : public CObj, public XChProject {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    void FindFieldDef(int32_t id, XPtr<XChFieldDef>& out) override
    {
        const auto index = static_cast<size_t>(id - kPvBenchFirstField);
        // Uses the same mapping from id to index as the elements do. There is no result to return,
        // so an unknown id is reported by setting out to null.
        out = id >= kPvBenchFirstField && index < m_defs.size()
                  ? XPtr<XChFieldDef>(m_defs[index].Get())
                  : XPtr<XChFieldDef>();
    }
    void FindConstant(int32_t, XPtr<XChConstant>& out) override { out.ResetObjectPtr(); }
    bool FindConstantByName(const QString&, XVariant&, XPtr<XChConstant>&) override
    {
        return false;
    }
    std::vector<XPtr<CPvBenchDef>> m_defs;
};

// A profile line whose id is the id of the field it shows. It refuses every style request, so
// nothing in a line sets it apart except its field.
class CPvBenchLine final : public CObj, public XChProfileItem {
public:
    explicit CPvBenchLine(int32_t id) : m_id(id) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    bool GetItemStyle(CProfileItemStyle& style, XChPosition*) override
    {
        // An empty mask goes with the refusal, so no part of the style counts as set.
        style.mask = 0;
        return false;
    }
    bool GetPictureShadowStyle(bool, CShadowStyle&, XChPosition*) override { return false; }
    bool GetImageStyle(bool, CQvImageStyle&, XChPosition*) override { return false; }
    bool GetShadowStyle(bool, CShadowStyle&, XChPosition*) override { return false; }
    bool GetTextStyle(bool, CTextStyle&, XChPosition*) override { return false; }
    int32_t m_id;
};

// Serves as grid and as composite: a grid fills only m_lines, while a composite fills m_main and
// m_tabs and says so in its style.
class CPvBenchProfile final : public CObj, public XChProfile {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool GetProfileStyle(CProfileStyle& style) override
    {
        style.CopyFrom(m_style);
        return true;
    }
    void GetItems(XPtr<XIterator>& out) override
    {
        // Each call builds a new list, so two readers never share a position. Reset comes after
        // the last Add, before the list is handed out.
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& line : m_lines) {
            list->Add(static_cast<XChProfileItem*>(line.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>(list.Get());
    }
    bool GetSubProfiles(bool second, XPtr<XIterator>& out, XChPosition*) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        // false selects the main sub-profiles and true the tab row. A profile without any still
        // returns true, with an empty list.
        for (const auto& sub : second ? m_tabs : m_main) {
            list->Add(static_cast<XChProfile*>(sub.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>(list.Get());
        return true;
    }
    bool GetBoxStyle(CBoxStyle&, XChPosition*) override { return false; }
    CProfileStyle m_style{0};
    std::vector<XPtr<CPvBenchLine>> m_lines;
    std::vector<XPtr<CPvBenchProfile>> m_main;
    std::vector<XPtr<CPvBenchProfile>> m_tabs;
};

// Fields for n lines, a few elements holding values for all of them, and profiles over them.
class CPvBenchData {
public:
    // Creates one definition per line, then eight elements with a field and a value for each of
    // these lines. All of it is done before the timing starts.
    explicit CPvBenchData(int lines)
    {
        m_project = m_projects.Make();
        // One picture object serves all picture fields of all elements.
        m_picture = XPtr<CPvBenchPicture>(new CPvBenchPicture(&m_image));
        for (int i = 0; i < lines; ++i) {
            m_context->m_defs.emplace_back(new CPvBenchDef(kPvBenchFirstField + i, LineKindOf(i)));
        }
        // Raised before use, so the values have distinct ids from 100001 on: with ten lines,
        // element 0 takes 100001 to 100010 and element 1 starts at 100011.
        int32_t nextId = 100000;
        for (int e = 0; e < kPvBenchDistinct; ++e) {
            XPtr<CPvBenchPosition> position(new CPvBenchPosition);
            for (int i = 0; i < lines; ++i) {
                XPtr<CPvBenchField> field(new CPvBenchField);
                const bool picture = LineKindOf(i) == kPvPicture;
                field->m_baseType = picture ? kPvBaseTypePicture : kPvBaseTypeText;
                // The text names both line and element, such as "value 3 of 2", so the same line
                // changes from one element to the next.
                const XVariant value =
                    picture ? XVariant::InitObject(static_cast<ywxpu::IPUPicture*>(m_picture.Get()))
                            : XVariant::InitString(QStringLiteral("value %1 of %2").arg(i).arg(e));
                field->m_value =
                    XPtr<CPvBenchValue>(new CPvBenchValue(m_project.Get(), ++nextId, value));
                position->m_fields.push_back(field);
            }
            m_elements.push_back(position);
        }
    }

    // Lines start at the first field in every profile made here. The callers pass the line count
    // the data was built with, so each line finds its definition and its value.
    XPtr<CPvBenchProfile> MakeGridProfile(int lines) const
    {
        XPtr<CPvBenchProfile> profile(new CPvBenchProfile);
        for (int i = 0; i < lines; ++i) {
            profile->m_lines.emplace_back(new CPvBenchLine(kPvBenchFirstField + i));
        }
        return profile;
    }

    // The order matters at destruction, which runs from the last member to the first: the elements
    // and their values go before the project that owns the values, and the picture before the
    // image it points to.
    qvbench::CBenchProjects m_projects;
    XPtr<CProject> m_project;
    CPvBenchImage m_image;
    XPtr<CPvBenchPicture> m_picture;
    // Created here and not in the constructor, whose body already adds definitions to it.
    XPtr<CPvBenchProject> m_context{new CPvBenchProject};
    std::vector<XPtr<CPvBenchPosition>> m_elements;
};

// SetItem over 1,000 successive elements on a grid profile of n lines.
void BM_ProfileGridSetItem(benchmark::State& state)
{
    // Widgets need a widget application, so the check comes before the first one is constructed.
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    const auto lines = static_cast<int>(state.range(0));
    CPvBenchData data(lines);
    // Declared before the grid, so profile and data are still there when the grid is destroyed.
    const XPtr<CPvBenchProfile> profile = data.MakeGridProfile(lines);
    ProfilePanel::CProfileCtl grid(nullptr);
    grid.resize(400, 600);
    // Context and profile are set once, outside the timing; the loop changes nothing but the
    // element.
    grid.SetContext(data.m_context.Get());
    grid.SetProfile(profile.Get());
    for (auto _ : state) {
        for (int e = 0; e < kPvBenchElements; ++e) {
            // Each call gets another element than the one before it, even between iterations: the
            // last index, 999, gives element 7 and the next pass starts at element 0.
            grid.SetItem(data.m_elements[static_cast<size_t>(e % kPvBenchDistinct)].Get());
        }
        benchmark::DoNotOptimize(grid.GetContentHeight());
    }
    // Detaches the profile before the locals are destroyed.
    grid.SetProfile(nullptr);
    // The number of lines is the N against which Complexity fits the times.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * kPvBenchElements * state.range(0));
}
BENCHMARK(BM_ProfileGridSetItem)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// SetItem over 1,000 successive elements on a composite of 10 sub-profiles of 10 lines each,
// side by side, with a tab row of two more.
void BM_CompositeProfileSetItem(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    constexpr int kSubProfiles = 10;
    constexpr int kTabProfiles = 2;
    constexpr int kLines = 10;
    // Ten lines of data are enough, because all twelve sub-profiles show the same ten fields.
    CPvBenchData data(kLines);
    XPtr<CPvBenchProfile> composite(new CPvBenchProfile);
    // The mask marks the profile kind as the part of the style that is set.
    composite->m_style.mask = CProfileStyle::kMaskProfileKind;
    composite->m_style.profileKind = CProfileStyle::kProfileComposite;
    for (int i = 0; i < kSubProfiles; ++i) {
        composite->m_main.push_back(data.MakeGridProfile(kLines));
    }
    for (int i = 0; i < kTabProfiles; ++i) {
        composite->m_tabs.push_back(data.MakeGridProfile(kLines));
    }
    ProfilePanel::CCompositeProfileCtl view(nullptr);
    view.resize(1200, 800);
    view.SetContext(data.m_context.Get());
    view.SetProfile(composite.Get());
    for (auto _ : state) {
        for (int e = 0; e < kPvBenchElements; ++e) {
            view.SetItem(data.m_elements[static_cast<size_t>(e % kPvBenchDistinct)].Get());
        }
        benchmark::DoNotOptimize(view.GetTotalHeight());
    }
    view.SetProfile(nullptr);
    // Counts elements, not lines as the grid benchmark does, so the two item rates cannot be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * kPvBenchElements);
}
BENCHMARK(BM_CompositeProfileSetItem)->Unit(benchmark::kMillisecond);

}  // namespace
