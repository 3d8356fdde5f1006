#pragma once

namespace ywx {

class XProperty;
class XStyleDefaultsSource;

// Fills a new property of one kind with that kind's defaults, reading the project's default
// tables where a kind needs them (the project may be null). False when the property holds no
// record of the kind (it is left alone), or when the table entry that a kind is made from is
// missing (the property is left with no field set).
using StyleDefaultsInitialiser = bool (*)(XStyleDefaultsSource* project, XProperty& property);

// Enters the initialiser of a kind, replacing the one it had. False, changing nothing, for a
// value that is no property kind or a null initialiser.
bool EnterStyleDefaults(int kind, StyleDefaultsInitialiser initialiser);

// Whether a kind has an initialiser.
bool HasStyleDefaults(int kind);

// Enters the defaults of every kind that has them: all 62 kinds except 59 (the Track Changes
// settings, which are never made fresh). Runs at start-up; running it again restores them.
void RegisterStyleDefaults();

// Runs the initialiser of the property's kind with the project that will own the property.
// A kind without an initialiser leaves the property unchanged and answers false.
bool ApplyStyleDefaults(XProperty* property, XStyleDefaultsSource* project);

}  // namespace ywx
