#include "scene/ChartTextPremeasure.h"

#include <algorithm>
#include <array>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "scene/ElementKind.h"
#include "styles/CTextStyle.h"

namespace ywx {

namespace {

// Field definitions of this base type hold pictures.
constexpr int32_t kPictureBaseType = 5;

// What of a font description a field's font is made from.
struct SFontKey {
    std::array<char16_t, kLogFontFaceSize> face{};
    int32_t height = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;

    explicit SFontKey(const LOGFONTW& lf)
        : height(lf.lfHeight),
          weight(lf.lfWeight),
          italic(lf.lfItalic),
          underline(lf.lfUnderline),
          strikeOut(lf.lfStrikeOut)
    {
        std::copy(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), face.begin());
    }
    bool operator==(const SFontKey&) const = default;
};

// The fields a box shows are learnt from the first boxes, whose fields are all read; after
// them a box's fields are found by number. A field met only in later boxes is measured by the
// layout itself.
class CGatherer {
public:
    static constexpr size_t kLearningBoxes = 64;

    explicit CGatherer(CTextPremeasure& table) : m_table(table) {}

    void AddBox(CQVBox& box)
    {
        XChPosition* position = box.GetContentPosition();
        if (position == nullptr || box.ShowsFieldNames()) {
            return;
        }
        if (m_boxes++ < kLearningBoxes) {
            Learn(*position);
            return;
        }
        for (const int32_t id : m_fieldIds) {
            XPtr<XChField> field;
            if (position->FindFieldFormat(id, &field) && field) {
                AddField(*field);
            }
        }
    }

private:
    void Learn(XChPosition& position)
    {
        XPtr<XIterator> fields;
        position.GetFieldFormats(fields);
        if (!fields || !fields->Reset()) {
            return;
        }
        for (;;) {
            XPtr<XObj> object;
            if (!fields->Next(object)) {
                break;
            }
            auto* field = dynamic_cast<XChField*>(object.Get());
            if (field == nullptr || !AddField(*field)) {
                continue;
            }
            // Found again by its number, as a box's field finds its format.
            const int32_t id = field->GetId();
            XPtr<XChField> found;
            if (position.FindFieldFormat(id, &found) && found.Get() == field &&
                std::find(m_fieldIds.begin(), m_fieldIds.end(), id) == m_fieldIds.end()) {
                m_fieldIds.push_back(id);
            }
        }
    }

    // Reads the field's style and value text as a text field's measuring does and lists what
    // it will measure with no width: the words of a wrapping text, the whole of one that does
    // not wrap. False for a picture field.
    bool AddField(XChField& field)
    {
        if (field.GetBaseType() == kPictureBaseType) {
            return false;
        }
        CTextStyle style(CTextStyle::kAllFieldsMask);
        if (!field.GetTextStyle(style, 1)) {
            style.mask = 0;
        }
        const QString text = ReadValueText(field, style.wordWrap == 0);
        const QStringView trimmed = QStringView(text).trimmed();
        if (!trimmed.isEmpty()) {
            const uint32_t font = FontOf(style);
            const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
            if (style.wordWrap != 0) {
                ForEachMeasuredWord(trimmed,
                                    [&](QStringView word) { m_table.Add(font, format, word); });
            } else {
                m_table.Add(font, format, trimmed);
            }
        }
        return true;
    }

    // The value as text, on one line when asked.
    static QString ReadValueText(XChField& field, bool singleLine)
    {
        XPtr<XObj> valueObject;
        if (!field.GetValue(valueObject) || !valueObject) {
            return {};
        }
        CDataUnknown* data = valueObject->AsDataObject();
        XVariant value;
        if (data == nullptr || !data->GetName(value)) {
            return {};
        }
        XPtr<XChFieldDef> def;
        field.GetFieldDef(def);
        if (def) {
            def->FormatValueAsText(value);
        }
        QString text;
        if (!value.GetString(text)) {
            return {};
        }
        if (singleLine && (text.contains(u'\r') || text.contains(u'\n'))) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            text.replace(u'\r', u' ');
            text.replace(u'\n', u' ');
        }
        return text;
    }

    // The font a label measures a style's texts in: the style's face and size in points.
    uint32_t FontOf(const CTextStyle& style)
    {
        const SFontKey key(style.logFont);
        for (const auto& [known, number] : m_fonts) {
            if (known == key) {
                return number;
            }
        }
        const QFont font =
            MakeStyleFont(style, std::fabs(static_cast<double>(style.logFont.lfHeight)));
        const uint32_t number = m_table.AddFont(font);
        m_fonts.emplace_back(key, number);
        return number;
    }

    CTextPremeasure& m_table;
    std::vector<std::pair<SFontKey, uint32_t>> m_fonts;
    // The numbers of the text fields met while learning.
    std::vector<int32_t> m_fieldIds;
    size_t m_boxes = 0;
};

// The boxes in the order the layout measures them: each before its children, the children of
// a collapsed box left out, the inner boxes of a box after it.
std::vector<CQVBox*> BoxesOf(CQVGroupBox* root)
{
    std::vector<CQVBox*> boxes;
    std::vector<CQVGroupBox*> pending{root};
    while (!pending.empty()) {
        CQVGroupBox* group = pending.back();
        pending.pop_back();
        if (group->GetKind() == ekBox) {
            auto* box = static_cast<CQVBox*>(group);
            boxes.push_back(box);
            for (CQVBox* inner : box->GetInnerBoxes()) {
                boxes.push_back(inner);
            }
        }
        if (group != root && group->IsCollapsed()) {
            continue;
        }
        const std::vector<CQVGroupBox*>& children = group->GetChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return boxes;
}

}  // namespace

CChartPremeasureScope::CChartPremeasureScope(SChartPremeasure* premeasure)
    : m_texts(premeasure != nullptr ? &premeasure->texts : nullptr)
{
}

std::unique_ptr<SChartPremeasure> PremeasureBranchTexts(CQVGroupBox* root, int workers,
                                                        size_t leastBoxes)
{
    if (root == nullptr || workers <= 0) {
        return nullptr;
    }
    const std::vector<CQVBox*> boxes = BoxesOf(root);
    if (boxes.size() < leastBoxes) {
        return nullptr;
    }
    auto premeasure = std::make_unique<SChartPremeasure>();
    CGatherer gatherer(premeasure->texts);
    for (CQVBox* box : boxes) {
        gatherer.AddBox(*box);
    }
    premeasure->texts.Start(workers);
    return premeasure;
}

}  // namespace ywx
