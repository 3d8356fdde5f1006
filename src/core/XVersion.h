#pragma once

#include <QString>
#include <QUuid>
#include <cstdint>

#include "core/XIterator.h"

namespace ywx {

// The version, identity and path of a project's file.
class XVersion : public virtual XObj {
public:
    virtual uint8_t GetVersionFlag() = 0;
    // The format id, sign-extended from its 16 bits.
    virtual int32_t GetFormatId() = 0;
    // The template kind of a template generation's format id; -1 for any other format.
    virtual int32_t GetTemplateKind() = 0;
    virtual bool GetFilePath(QString& out) = 0;
    // Null stands for the empty path.
    virtual void SetFilePath(const QString* path) = 0;
    virtual bool GetSecondText(QString& out) = 0;
    virtual void SetSecondText(const QString* text) = 0;
    // Made when first asked and kept; true when the identity is not all zero.
    virtual bool GetIdentity(QUuid& out) = 0;
    virtual void GetAuthors(XPtr<XIterator>* out) = 0;
    // Adds an author entry with a name and a text (null stands for empty).
    virtual void AddAuthor(const QString* name, const QString* text) = 0;

protected:
    ~XVersion() override = default;
};

}  // namespace ywx
