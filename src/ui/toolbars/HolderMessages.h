#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace nmQVUI::ToolBar {

// The texts of a refused typed value.
QString NotValidMeasurementText();
QString NumberRangeText(int minimum, int maximum);

// Shows a refusal to the user (a modal warning). A handler set here receives the text instead;
// the previous handler is answered.
using HolderMessageHandler = std::function<void(const QString&)>;
HolderMessageHandler SetHolderMessageHandler(HolderMessageHandler handler);
void ShowHolderMessage(QWidget* parent, const QString& text);

}  // namespace nmQVUI::ToolBar
