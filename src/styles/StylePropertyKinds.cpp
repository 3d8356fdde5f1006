#include "styles/StylePropertyKinds.h"

#include <array>
#include <cassert>
#include <utility>

namespace ywx {

namespace {

// Written only by the start-up registration, read afterwards.
constinit std::array<PropertyCreator, kPropertyKindTableSize> g_propertyCreators{};

}  // namespace

void RegisterPropertyCreator(int kind, PropertyCreator creator)
{
    if (!IsCreatablePropertyKind(kind)) {
        return;
    }
    auto& entry = g_propertyCreators[static_cast<size_t>(kind)];
    // Two record classes must never claim one kind.
    assert(entry == nullptr || entry == creator);
    entry = creator;
}

PropertyCreator ReplacePropertyCreator(int kind, PropertyCreator creator)
{
    if (!IsCreatablePropertyKind(kind)) {
        return nullptr;
    }
    return std::exchange(g_propertyCreators[static_cast<size_t>(kind)], creator);
}

bool XProperty::Clone(XPtr<XProperty>* out)
{
    if (out) {
        *out = nullptr;
    }
    return false;
}

bool CreateProperty(XPtr<XProperty>* out, int kind)
{
    if (!out) {
        return false;
    }
    *out = nullptr;
    if (kind < 0 || kind >= kPropertyKindTableSize) {
        return false;
    }
    const PropertyCreator creator = g_propertyCreators[static_cast<size_t>(kind)];
    if (!creator) {
        return false;
    }
    // The new property has a count of 0 until the holder's reference.
    *out = XPtr<XProperty>(creator());
    return !out->IsNull();
}

// How a record joins: its file defines `void Register<Name>Kinds()`, which calls
// RegisterPropertyKinds<CRecord, kinds...>() with every kind the record serves, and <Name> is
// added to this list. Nothing else here changes; the order of the list does not matter.
// clang-format off
#define QV_STYLE_RECORD_REGISTRARS(X) \
    X(ShadowStyle) \
    X(TextStyle) \
    X(BoxStyle) \
    X(AmountStyle) \
    X(MoneyStyle) \
    X(FieldValStyle) \
    X(Formula6) \
    X(ProjectStyle) \
    X(DrawingStyle) \
    X(PosLayout) \
    X(LineStyle) \
    X(PictureStyle) \
    X(SubChartStyle) \
    X(SubTitleStyle) \
    X(FieldDefStyle) \
    X(DateTimeStyle) \
    X(NameStyle) \
    X(BranchLayout) \
    X(SpacingStyle) \
    X(LSItemStyle) \
    X(LSBoxLayoutStyle) \
    X(L5PosStyle) \
    X(GroupLayout) \
    X(ChartStyle) \
    X(AuxLineStyle) \
    X(QvImageStyle) \
    X(PictureImage) \
    X(ProfileStyle) \
    X(ProfileItemStyle) \
    X(RepGroupStyle) \
    X(IndexStyle) \
    X(IndexItemStyle) \
    X(ReportStyle) \
    X(DesignItemStyle) \
    X(FormulaStyle) \
    X(ExpGroupStyle) \
    X(DrawingTableStyle) \
    X(DrawingTableItemStyle) \
    X(DrawingLegendItemStyle) \
    X(TrackingStyle) \
    X(LineLabelStyle) \
    X(IncrementStyle) \
    X(ConstantStyle) \
    X(StagingAreaItemStyle) \
    X(L6BoxLayoutStyle) \
    X(L6CellStyle) \
    X(L6ItemStyle) \
    X(L6PosStyle) \
    X(SplitStyle) \
    X(SummaryStyle) \
    X(SummaryItemStyle)
// clang-format on

#define QV_DECLARE_STYLE_REGISTRAR(name) void Register##name##Kinds();
QV_STYLE_RECORD_REGISTRARS(QV_DECLARE_STYLE_REGISTRAR)
#undef QV_DECLARE_STYLE_REGISTRAR

void RegisterStylePropertyKinds()
{
#define QV_CALL_STYLE_REGISTRAR(name) Register##name##Kinds();
    QV_STYLE_RECORD_REGISTRARS(QV_CALL_STYLE_REGISTRAR)
#undef QV_CALL_STYLE_REGISTRAR
}

}  // namespace ywx
