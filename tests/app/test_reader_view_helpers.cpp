// The small accessors the reader view relies on: an object's value as text, a drawing's anchor
// and whether a position is a co-manager.
#include <gtest/gtest.h>

#include "app/ReaderViewHelpers.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "styles/CDrawingStyle.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

// A stored object whose name is its value.
class CNamedValue final : public CDataHolded {
public:
    explicit CNamedValue(const XVariant& value) : CDataHolded(nullptr, 1), m_value(value) {}
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { m_value.ToCString(out); }

private:
    XVariant m_value;
};

// An object that is no stored object at all.
class CPlainObject final : public CObj {};

// A drawing that answers its anchor as told; one may refuse its style or leave the anchor out.
class CAnchoredDrawing final : public CObj, public XChDrawing {
public:
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        if (!answers) {
            return false;
        }
        if (!hasAnchor) {
            style.mask &= ~CDrawingStyle::kMaskAnchor;
            return true;
        }
        style.anchorKind = kind;
        style.anchor = anchor;
        return true;
    }
    bool answers = true;
    bool hasAnchor = true;
    int32_t kind = CDrawingStyle::kAnchorPosition;
    XPtr<XObj> anchor;
};

TEST(ReaderViewHelpersTest, ValueTextAnswersOnlyForTextValues)
{
    struct SCase {
        const char* name;
        XObj* object;
        bool answer;
        QString text;
    };
    XPtr<CNamedValue> text(new CNamedValue(XVariant::InitString(QStringLiteral("Finance"))));
    XPtr<CNamedValue> empty(new CNamedValue(XVariant::InitString(QString())));
    XPtr<CNamedValue> number(new CNamedValue(XVariant::InitInt(42)));
    XPtr<CPlainObject> plain(new CPlainObject);
    const SCase cases[] = {
        {"text", text.Get(), true, QStringLiteral("Finance")},
        {"empty text", empty.Get(), true, QString()},
        {"number", number.Get(), false, QString()},
        {"no stored object", plain.Get(), false, QString()},
        {"null", nullptr, false, QString()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the text held before, it is replaced.
        QString out = QStringLiteral("stale");
        EXPECT_EQ(GetValueText(c.object, 1, out), c.answer);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ReaderViewHelpersTest, AnchorKindOfADrawingAndItsAnchor)
{
    XPtr<CPosition> position(new CPosition(nullptr, 3));
    struct SCase {
        const char* name;
        bool answers;
        bool hasAnchor;
        int32_t kind;
        XObj* anchor;
        int32_t expected;
        XObj* expectedAnchor;
    };
    const SCase cases[] = {
        {"anchored to a position", true, true, CDrawingStyle::kAnchorPosition, position.Get(),
         CDrawingStyle::kAnchorPosition, position.Get()},
        {"another anchor class", true, true, CDrawingStyle::kAnchorClass256, position.Get(),
         CDrawingStyle::kAnchorClass256, position.Get()},
        {"not anchored", true, true, CDrawingStyle::kAnchorNone, nullptr,
         CDrawingStyle::kAnchorNone, nullptr},
        {"no anchor in the style", true, false, CDrawingStyle::kAnchorPosition, position.Get(),
         CDrawingStyle::kAnchorNone, nullptr},
        {"no style", false, true, CDrawingStyle::kAnchorPosition, position.Get(),
         CDrawingStyle::kAnchorNone, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        XPtr<CAnchoredDrawing> drawing(new CAnchoredDrawing);
        drawing->answers = c.answers;
        drawing->hasAnchor = c.hasAnchor;
        drawing->kind = c.kind;
        drawing->anchor = XPtr<XObj>(c.anchor);
        // A stale anchor from an earlier call never survives.
        XPtr<XObj> anchor(static_cast<XObj*>(drawing.Get()));
        EXPECT_EQ(ReadDrawingStyleMask8(drawing.Get(), &anchor), c.expected);
        EXPECT_EQ(anchor.Get(), c.expectedAnchor);
        // Not asked for the anchor: the kind alone.
        EXPECT_EQ(ReadDrawingStyleMask8(drawing.Get(), nullptr), c.expected);
    }
    XPtr<XObj> anchor(static_cast<XObj*>(position.Get()));
    EXPECT_EQ(ReadDrawingStyleMask8(nullptr, &anchor), CDrawingStyle::kAnchorNone);
    EXPECT_EQ(anchor.Get(), nullptr);
}

TEST(ReaderViewHelpersTest, KindTwoIsACoManagerPosition)
{
    struct SCase {
        int32_t kind;
        bool expected;
    };
    const SCase cases[] = {
        {kLinkCoManaged, true},    {kLinkCoBox, false}, {kLinkAssistant, false},
        {kLinkSubordinate, false}, {kLinkGroup, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        XPtr<CPosition> position(new CPosition(nullptr, 5));
        position->SetLinkKind(c.kind);
        EXPECT_EQ(IsObjectKind2(position.Get()), c.expected);
    }
    // An object without a kind code of its own, and none at all.
    XPtr<CNamedValue> other(new CNamedValue(XVariant::InitInt(2)));
    EXPECT_FALSE(IsObjectKind2(other.Get()));
    EXPECT_FALSE(IsObjectKind2(nullptr));
}

}  // namespace
