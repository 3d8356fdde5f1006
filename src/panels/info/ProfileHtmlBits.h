#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

class CXFieldVal;

namespace ProfilePanel {

class CProfileTemplate;

// One piece of a parsed profile template: plain text, or a placeholder that renders a value of
// the shown item.
class IHtmlBit {
public:
    enum EKind : int {
        kKindText = 0,
        kKindValue = 1,
        kKindPicture = 2,
        kKindLink = 3,
    };

    virtual ~IHtmlBit() = default;
    virtual int GetKind() const = 0;
    // Appends what the piece shows for the template's current item.
    virtual void Render(CProfileTemplate& view, QString& out) = 0;
};

// Text of the template that is shown as it stands.
class TSmplHtmlTxt final : public IHtmlBit {
public:
    explicit TSmplHtmlTxt(QString text) : m_text(std::move(text)) {}
    int GetKind() const override { return kKindText; }
    void Render(CProfileTemplate& view, QString& out) override;
    const QString& GetText() const { return m_text; }

private:
    QString m_text;
};

// A placeholder of one field: renders the item's value of the field, or a default without one.
class TFldDefIdHolder : public IHtmlBit {
public:
    explicit TFldDefIdHolder(int32_t fieldId) : m_fieldId(fieldId) {}
    void Render(CProfileTemplate& view, QString& out) override;
    int32_t GetFieldId() const { return m_fieldId; }

protected:
    virtual void RenderValue(CProfileTemplate& view, CXFieldVal& value, QString& out) = 0;
    // Nothing by default.
    virtual void RenderDefault(CProfileTemplate& view, QString& out);

private:
    int32_t m_fieldId;
};

// The value's display text, escaped for HTML: a value never adds markup to the page.
class TFldValHtml final : public TFldDefIdHolder {
public:
    using TFldDefIdHolder::TFldDefIdHolder;
    int GetKind() const override { return kKindValue; }

protected:
    void RenderValue(CProfileTemplate& view, CXFieldVal& value, QString& out) override;
};

// The address of the value's picture, for an src attribute. Each piece owns a private "~Im"
// file and its ".jpg" copy, into which a stored picture is written for the page to show; both
// go when the piece goes.
class TImgSrcHtml final : public TFldDefIdHolder {
public:
    explicit TImgSrcHtml(int32_t fieldId);
    ~TImgSrcHtml() override;
    TImgSrcHtml(const TImgSrcHtml&) = delete;
    TImgSrcHtml& operator=(const TImgSrcHtml&) = delete;

    int GetKind() const override { return kKindPicture; }
    const QString& GetTempFile() const { return m_tempFile; }
    const QString& GetPictureFile() const { return m_pictureFile; }
    const QString& GetPictureUrl() const { return m_pictureUrl; }

protected:
    void Render(CProfileTemplate& view, QString& out) override;
    void RenderValue(CProfileTemplate& view, CXFieldVal& value, QString& out) override;
    // The placeholder picture.
    void RenderDefault(CProfileTemplate& view, QString& out) override;

private:
    void RemoveFiles() const;

    QString m_tempFile;
    QString m_pictureFile;
    QString m_pictureUrl;
};

// The value's link address for an href attribute; an e-mail address becomes a "mailto:" link.
class TFldLinkHtml final : public TFldDefIdHolder {
public:
    using TFldDefIdHolder::TFldDefIdHolder;
    int GetKind() const override { return kKindLink; }

protected:
    void RenderValue(CProfileTemplate& view, CXFieldVal& value, QString& out) override;
};

// The link address a link placeholder writes for an address: "mailto:" in front of an e-mail
// address (an "@" neither first nor last, no "mailto:" or "ftp://" already), else as it stands.
QString ProfileLinkAddress(const QString& address);
// Text with &, <, > and " written as entities, fit for element text and attribute values.
QString EscapeProfileHtml(const QString& text);

}  // namespace ProfilePanel
}  // namespace ywx
