#pragma once

#include <QString>

#include "app/FileTypes.h"

namespace ywx {

class CQVChart;
class CQVView;

// Writes the chart a view shows as a picture of the type: SVG for 265, PDF for 266 (the vector
// forms that stand for the metafiles; the path must carry that extension), else a raster picture
// of a scene rebuilt from the view's chart. False when the view has no chart or nothing was
// written. The flag has no effect.
bool SaveChartAsPicture(const QString& path, CQVView* view, bool flag, EFileType type);
// The same for a chart scene, without a view.
bool SaveChartSceneAsPicture(CQVChart& scene, const QString& path, EFileType type);

// Writes an HTML page that shows the chart as a JPEG picture beside it (the page's name with
// ".jpg", numbered when that name is taken). Says "Error - unable to save file(s)" when the
// picture or the page cannot be written. The flag has no effect.
bool SaveChartAsHtml(const QString& path, CQVView* view, bool flag);
// The page and its picture for a chart scene, without a view and without a message: the entry
// for callers that run without windows. False when either file cannot be written; the picture
// is then not left behind.
bool SaveChartSceneAsHtml(CQVChart& scene, const QString& path);

// The page's text for a picture file name (no folder).
QString ChartHtmlPageText(const QString& pictureName);
// The picture name for a page: the page's name with ".jpg" in its folder, else that name
// followed by 1, 2, 3 ... whichever is free first.
QString FreeHtmlPicturePath(const QString& pagePath);

}  // namespace ywx
