#pragma once

#include "ui/toolbars/CToolbarDataHolder.h"

namespace nmQVUI::ToolBar {

// The zoom box: fixed percentages, the two fits and "Custom...", and a typed percentage
// within the view's limits.
class CScaleHolderEx : public CToolbarDataHolder {
public:
    // The special values of the list.
    static constexpr int kFitToWindow = -1;
    static constexpr int kFitToWidth = -2;
    static constexpr int kCustom = -3;
    static constexpr int kNoZoom = -1;

    enum class EParse { kValid, kInvalid, kOutOfRange };

    CScaleHolderEx(IComboRedrawSite* site, int commandId) : CToolbarDataHolder(site, commandId) {}

    void FillList(QComboBox& listBox) override;
    QString GetText() const override;
    bool ApplyTypedText(IToolbarSink* sink, const QString& text) override;
    // (minimum scale, maximum scale, current scale), 1.0 being 100 %.
    void Update(const QVariantList& values) override;
    void UpdateScales(double minimum, double maximum, double current);
    bool GetListSize(const QWidget& button, QSize& size) override;
    bool ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox) override;

    int GetCurrent() const { return m_current; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }

    // A scale factor as a whole percentage.
    static int ScaleToPercent(double scale);
    static QString FormatPercent(int percent);
    // Reads a typed percentage: white space around it, an optional "%" last (not first), a
    // whole positive base-10 number. A number too large for 32 bits is out of range.
    static EParse ParsePercentage(const QString& text, int& value);
    // As ParsePercentage, then the range; shows the refusal when asked. True when taken.
    bool CheckTyped(const QString& text, int& value, bool messages, QWidget* parent) const;

protected:
    int m_current = kNoZoom;
    int m_min = 10;
    int m_max = 400;
};

}  // namespace nmQVUI::ToolBar
