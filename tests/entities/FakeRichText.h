/*
 * Stands in for the rich-text service with a single stored string. Either setter replaces the
 * string and ignores the style, and the plain and rich getters hand it over and leave it empty, so
 * one stored text can be read out only once. The multi-byte, append and range-formatting calls do
 * nothing.
 */
#pragma once

#include <utility>

#include <QString>

#include "styles/CTextStyle.h"
#include "text/XRichText.h"

namespace qvtest {

using namespace ywx;

// A rich-text service that keeps the text it is given: its rich form is the text in braces.
class CFakeRichText : public XRichText {
public:
    void SetText(QStringView text, const CTextStyle&) override { m_text = text.toString(); }
    void SetMultiByteText(const QByteArray&, const CTextStyle&) override {}
    int AppendMultiByteText(const QByteArray&, const QString&, uint8_t) override { return 0; }
    int AppendText(QStringView, const QString&) override { return 0; }
    void SetSizeFrom(int, int32_t) override {}
    void SetEffectsFrom(int, uint32_t) override {}
    void SetColorFrom(int, COLORREF) override {}
    void InsertFieldCode(int, int32_t) override {}
    void Reserved() override {}
    bool ExpandFieldCode(int32_t, XChSubChart*) override { return false; }
    void SetFormattedText(const CTextStyle&, QStringView text, XChSubChart*) override
    {
        m_text = text.toString();
    }
    bool GetMultiByteCharAt(int, CTextStyle&, QByteArray&) override { return false; }
    // Meant to be walked from position 0 until it answers false, which also empties the text. For
    // "ab", positions 0 and 1 give bold "a" and "b" and position 2 ends the walk, making three
    // counted reads.
    bool GetCharAt(int position, CTextStyle& style, QString& text) override
    {
        ++m_charReads;
        if (position >= m_text.size()) {
            style.mask = 0;
            m_text.clear();
            return false;
        }
        // The text's characters are bold.
        style.mask = CTextStyle::kMaskWeight;
        style.logFont.lfWeight = 700;
        text = m_text.mid(position, 1);
        return true;
    }
    void GetPlainText(QString& text) override { text = std::exchange(m_text, QString()); }
    void GetCommonFormat(CTextStyle& style) override { style.mask = 0; }
    // Takes the text with it: "abc" comes back as "{abc}", and a second call gives "{}".
    void GetRtf(CTextStyle& style, QString& text) override
    {
        style.mask = 0;
        text = "{" + std::exchange(m_text, QString()) + "}";
    }
    void ApplyStyle(const CTextStyle&) override {}

    QString m_text;
    int m_charReads = 0;
};

}  // namespace qvtest
