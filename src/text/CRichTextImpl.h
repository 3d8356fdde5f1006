/*
 * Implements the XRichText interface with calls that set or append text, change it from a given
 * position, expand field codes and read text and formats back. The class declares no data members,
 * so it adds no state to that of its base.
 */
#pragma once

#include "text/XRichText.h"

namespace ywx {

// The rich-text service; the application holds the one instance.
class CRichTextImpl : public XRichText {
public:
    void SetText(QStringView text, const CTextStyle& style) override;
    void SetMultiByteText(const QByteArray& text, const CTextStyle& style) override;
    // The bytes need a charset to be read as characters; AppendText takes none because a
    // QStringView is already UTF-16.
    int AppendMultiByteText(const QByteArray& text, const QString& face, uint8_t charset) override;
    int AppendText(QStringView text, const QString& face) override;
    void SetSizeFrom(int position, int32_t size) override;
    void SetEffectsFrom(int position, uint32_t effects) override;
    void SetColorFrom(int position, COLORREF color) override;
    void InsertFieldCode(int position, int32_t targetType) override;
    void Reserved() override {}
    bool ExpandFieldCode(int32_t targetType, XChSubChart* context) override;
    void SetFormattedText(const CTextStyle& style, QStringView text, XChSubChart* context) override;
    bool GetMultiByteCharAt(int position, CTextStyle& style, QByteArray& text) override;
    bool GetCharAt(int position, CTextStyle& style, QString& text) override;
    void GetPlainText(QString& text) override;
    void GetCommonFormat(CTextStyle& style) override;
    void GetRtf(CTextStyle& style, QString& text) override;
    void ApplyStyle(const CTextStyle& style) override;
};

}  // namespace ywx
