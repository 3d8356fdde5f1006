#pragma once

#include <QString>
#include <cstdint>

#include "entities/XChSubTitle.h"
#include "undo/CDataHolded.h"

namespace ywx {

class XChSubChart;

// Property ids of a sub-title. They are stored in files and undo records and never change.
enum ESubTitleProperty : int32_t {
    kSubTitlePropValue = 24,
    kSubTitlePropShadow = 42,
    kSubTitlePropFont = 58,
    kSubTitlePropTextFormat = 74,
    kSubTitlePropText = 83,
};

// Change flag a sub-title reports, for its sub-chart.
constexpr uint32_t kChangedSubTitle = 128;

// One of the seven text lines of a sub-chart's page (type -40), its id the title number. It
// keeps a rich text, its own text look (font, text format and text shadow records) and the
// value of the sub-title style. While the project's sub-chart looks are chart-wide (project
// mode 2) the looks and the text are those of the chart's sub-chart design entry for the id.
class CSubTitle final : public XChSubTitle, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CSubTitle(CDataUnknown* owner, int32_t id);

    // XChSubTitle
    bool GetSubTitleStyle(CSubTitleStyle& style) override;
    bool GetTextStyle(CTextStyle& style) override;
    bool GetTextShadowStyle(CShadowStyle& style) override;
    bool GetRichTextStyle(CTextStyle& style) override;
    void GetText(XVariant& out, bool useContext) override;
    void GetPlainText(XVariant& out, bool useContext) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--SubTitle--"); }

    // Data object
    int32_t GetTypeCode() override { return kTypeSubTitle; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void RemapReferences(XRefMapper& mapper) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    // Read access for the sub-chart and tests.
    double Value() const { return m_value; }
    const QString& Text() const { return m_text; }
    CDataUnknown* Font() const { return m_font.Get(); }
    CDataUnknown* TextFormat() const { return m_textFormat.Get(); }
    CDataUnknown* Shadow() const { return m_shadow.Get(); }

private:
    ~CSubTitle() override = default;

    XChSubChart* OwningSubChart() const;
    bool IsChartWide() const;
    int32_t SetRecord(int32_t propertyId, XPtr<CDataUnknown>& member, const void* value);
    int32_t SetTextProperty(const char16_t* text, int32_t length);
    void DeriveTextStyle();
    void TakeDesignLook();
    // The text with its field codes resolved (rich or plain); empty for no text.
    void ResolvedText(XVariant& out, bool useContext, bool rich);
    QString TextForVersion(int32_t version);
    void Report();

    double m_value = 0.0;
    XPtr<CDataUnknown> m_font;
    XPtr<CDataUnknown> m_textFormat;
    XPtr<CDataUnknown> m_shadow;
    QString m_text;
};

}  // namespace ywx
