#pragma once

namespace ywx {

class XObj;
class XProperty;

// Broadcasting one style property to the objects that keep styles of its kind, as readers of
// older files do with styles that those files stored once for a whole project or chart. Every
// change goes through the owning project's commands, so it is recorded like any other.

// Posts the property to the items of a design (a design map): each of its design lists that
// has an item of the property's kind gets the property on that item.
void PostPropertyToItems(XObj* container, XProperty* property);

// Posts the property to the project's two default designs, the field-category defaults first,
// then the drawing defaults. Nothing for an object that is no project.
void ApplyPropertyToProjectDefaults(XObj* project, XProperty* property);

// Posts the property to a chart's designs (with withLayoutDefaults first to its sub-chart
// design, then to each level design) and, for line styles, line shadows, branch styles and
// branch spacings, to its positions: each position without bound drawings and its co-box take
// the property, a line style's connector fields (0x41) going to connectors 0 and 6 instead.
// Line styles leave out field 0x20 and branch spacings field 0x10 on positions. Nothing when the
// property names no fields; the property's field mask is the same after the call as before.
void ApplyPropertyToChart(XObj* chart, XProperty* property, bool withLayoutDefaults);

}  // namespace ywx
