/*
 * Lets tests build a profile and the position it describes in memory, by filling public members
 * that the overrides then hand out. An id ties the parts together: a line's id leads to a
 * definition in the project and to a field in the position, and that field leads on to its value
 * object. Profiles nest through their two sub-profile lists. Containers hold counted references,
 * so a part lives at least as long as the object it was put into.
 */
#pragma once

// Fakes that the profile view tests share: field definitions, values and positions, a project
// that finds the definitions, profile lines and profiles with their sub-profile lists.

#include <QImage>
#include <QString>
#include <map>
#include <vector>

#include "core/ProjectFixture.h"
#include "core/XChProject.h"
#include "core/XIterator.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "reports/XChProfile.h"
#include "styles/CBoxStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/IPUPicture.h"
#include "util/IQvImage.h"

namespace qvtest {

// A field definition of a base type; link fields carry the link flag of their style.
class CPvFieldDef final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CPvFieldDef(int32_t id, int32_t baseType, bool link = false)
        : m_id(id), m_baseType(baseType), m_link(link)
    {
    }
    // Forwards to the count in CObj, so references taken through the interface and through CObj
    // add up in one place.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return m_id; }
    // The type word is the bare base type, with no further bits set.
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_baseType); }
    int32_t GetBaseType() override { return m_baseType; }
    int32_t GetKind() override { return 0; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Answers for the link flag alone. The caller's mask is cut down to that bit: if the link bit
    // was asked for along with others, only it remains, and if it was not asked for, the mask ends
    // up 0. The flags are overwritten in both cases.
    bool GetFieldDefStyle(ywx::CFieldDefStyle& style) override
    {
        style.mask &= ywx::CFieldDefStyle::kMaskFlagLink;
        style.flags = m_link ? static_cast<uint32_t>(ywx::CFieldDefStyle::kFlagLink) : 0U;
        return true;
    }

    int32_t m_id;
    int32_t m_baseType;
    bool m_link;
};

// The value object of a field: its shown value is its name.
class CPvValue final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Succeeds even when no value was set; the caller then gets the default variant.
    bool GetName(ywx::XVariant& out) override
    {
        out = m_value;
        return true;
    }
    ywx::XVariant m_value;
};

// A field of a position, of its definition's type, holding a value object.
class CPvField final : public CFakeEntity<ywx::XChField> {
public:
    using CFakeEntity::CFakeEntity;
    // A field without a definition reports base type 0 instead of reading through a null pointer.
    int32_t GetBaseType() override { return m_def ? m_def->GetBaseType() : 0; }
    // The output and the result agree: without a definition the pointer comes back empty and the
    // result is false. GetValue keeps the same rule.
    bool GetFieldDef(ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        out = ywx::XPtr<ywx::XChFieldDef>(m_def.Get());
        return m_def.Get() != nullptr;
    }
    bool GetValue(ywx::XPtr<ywx::XObj>& out) override
    {
        // The cast names the base through which the value is turned into an XObj pointer.
        out = ywx::XPtr<ywx::XObj>(static_cast<ywx::CDataUnknown*>(m_value.Get()));
        return m_value.Get() != nullptr;
    }
    ywx::XPtr<CPvFieldDef> m_def;
    ywx::XPtr<CPvValue> m_value;
};

// A position with fields by id.
class CPvPosition final : public ywx::CObj, public ywx::XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // A miss returns false and leaves the output as the caller passed it, so the result has to be
    // checked before the pointer is used.
    bool FindFieldFormat(int32_t id, ywx::XPtr<ywx::XChField>* out) override
    {
        const auto it = m_fields.find(id);
        if (it == m_fields.end()) {
            return false;
        }
        *out = ywx::XPtr<ywx::XChField>(it->second.Get());
        return true;
    }
    std::map<int32_t, ywx::XPtr<CPvField>> m_fields;
};

// The project as the views see it: it finds field definitions by id.
class CPvProject final : public ywx::CObj, public ywx::XChProject {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // There is no result to check, so a miss is shown by an empty output pointer; an earlier
    // content never survives the call.
    void FindFieldDef(int32_t id, ywx::XPtr<ywx::XChFieldDef>& out) override
    {
        const auto it = m_defs.find(id);
        out = it == m_defs.end() ? ywx::XPtr<ywx::XChFieldDef>()
                                 : ywx::XPtr<ywx::XChFieldDef>(it->second.Get());
    }
    // This project knows no constants. The lookup by id clears its output, while the lookup by
    // name returns false and leaves its outputs alone.
    void FindConstant(int32_t, ywx::XPtr<ywx::XChConstant>& out) override { out.ResetObjectPtr(); }
    bool FindConstantByName(const QString&, ywx::XVariant&, ywx::XPtr<ywx::XChConstant>&) override
    {
        return false;
    }
    std::map<int32_t, ywx::XPtr<CPvFieldDef>> m_defs;
};

// A profile line with a name and an item style; its id names its field.
class CPvLine final : public CFakeEntity<ywx::XChProfileItem> {
public:
    using CFakeEntity::CFakeEntity;
    void GetDisplayName(QString& out) override { out = m_name; }
    // The position is ignored, so a line has the same style for whichever box is shown.
    bool GetItemStyle(ywx::CProfileItemStyle& style, ywx::XChPosition*) override
    {
        style.CopyFrom(m_style);
        return true;
    }
    // Reports that there is no shadow and leaves the style untouched, as GetShadowStyle does.
    bool GetPictureShadowStyle(bool, ywx::CShadowStyle&, ywx::XChPosition*) override
    {
        return false;
    }
    bool GetImageStyle(bool, ywx::CQvImageStyle& style, ywx::XChPosition*) override
    {
        style.CopyFrom(m_imageStyle);
        return true;
    }
    bool GetShadowStyle(bool, ywx::CShadowStyle&, ywx::XChPosition*) override { return false; }
    // Only the value text can be styled. For a label the caller's style stays as it was, yet the
    // call still succeeds.
    bool GetTextStyle(bool label, ywx::CTextStyle& style, ywx::XChPosition*) override
    {
        if (!label) {
            style.CopyFrom(m_valueText);
        }
        return true;
    }
    QString m_name;
    ywx::CProfileItemStyle m_style{0};
    ywx::CQvImageStyle m_imageStyle{0};
    ywx::CTextStyle m_valueText{0};
};

// A profile: lines, two lists of sub-profiles, a style and a box style.
class CPvProfile final : public CFakeEntity<ywx::XChProfile> {
public:
    using CFakeEntity::CFakeEntity;
    void GetDisplayName(QString& out) override { out = m_name; }
    bool GetProfileStyle(ywx::CProfileStyle& style) override
    {
        style.CopyFrom(m_style);
        return true;
    }
    void GetItems(ywx::XPtr<ywx::XIterator>& out) override
    {
        // Each call builds its own iterator, so two callers can walk the lines without disturbing
        // each other, and lines added later do not show up in one already handed out.
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const auto& line : m_lines) {
            list->Add(static_cast<ywx::XChProfileItem*>(line.Get()));
        }
        list->Reset();
        // The output takes its own reference, which keeps the iterator alive when the local
        // pointer goes out of scope.
        out = ywx::XPtr<ywx::XIterator>(list.Get());
    }
    // Succeeds for an empty list too, so a caller learns that there are no sub-profiles from the
    // iterator and not from the result.
    bool GetSubProfiles(bool second, ywx::XPtr<ywx::XIterator>& out, ywx::XChPosition*) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        // Both choices are vectors of the same type, so the loop runs over the member itself and
        // copies nothing.
        for (const auto& sub : second ? m_tabs : m_main) {
            list->Add(static_cast<ywx::XChProfile*>(sub.Get()));
        }
        list->Reset();
        out = ywx::XPtr<ywx::XIterator>(list.Get());
        return true;
    }
    bool GetBoxStyle(ywx::CBoxStyle& style, ywx::XChPosition*) override
    {
        style = m_box;
        return true;
    }
    QString m_name;
    ywx::CProfileStyle m_style{0};
    ywx::CBoxStyle m_box{0};
    std::vector<ywx::XPtr<CPvLine>> m_lines;
    // Handed out when the flag is false; m_tabs is handed out when it is true.
    std::vector<ywx::XPtr<CPvProfile>> m_main;
    std::vector<ywx::XPtr<CPvProfile>> m_tabs;
};

// An image of a given size in inches that hands out a plain picture.
class CPvImage final : public IQvImage {
public:
    CPvImage(double width, double height) : m_width(width), m_height(height) {}
    int32_t GetSourceKind() override { return kImageEmbedded; }
    // Does nothing, so the image is not destroyed by its users and whoever created it must keep it
    // alive and delete it.
    void Release() override {}
    bool IsOk() override { return true; }
    bool GetSizeInches(double& width, double& height) override
    {
        width = m_width;
        height = m_height;
        return true;
    }
    // Gives the same inches as GetSizeInches, so both ways of asking agree.
    bool GetSize(QSizeF& inches) override
    {
        inches = QSizeF(m_width, m_height);
        return true;
    }
    QImage GetImage() override
    {
        // The pixels do not follow the size in inches: an image of 2 by 1 inches still hands out 8
        // by 8 blue pixels. Code that needs the proportions must ask for the size.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }
    double m_width;
    double m_height;
};

}  // namespace qvtest
