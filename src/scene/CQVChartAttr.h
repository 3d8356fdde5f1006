#pragma once

namespace ywx {

// The display options of a chart scene, given when the scene is made and copied member by
// member. Options named by number are read by the layout, painting and output code.
struct CQVChartAttr {
    bool option1 = false;
    bool option2 = false;
    double option3 = 1.0;
    int showPageShadow = 1;
    int option5 = 0;
    bool option6 = true;
    bool option7 = false;
    // A page of a sub-chart: the page insets of the chart's page settings are not applied.
    bool subChartPage = false;
    bool option9 = false;
    bool showBoxMarkers = true;
    bool option11 = true;
    bool option12 = false;
    bool option13 = false;
    bool hidePageObjects = false;
    bool option15 = false;
    bool option16 = false;
    // The outline's spacing factors are (0, 0).
    bool zeroSpacing = false;
    // The rebuild lays the chart out again when the project has pending picture work.
    bool secondLayoutPass = false;
    bool hairlineOutput = false;
    bool backgroundOnly = false;
    bool option21 = false;
    bool drawPageAreaBackground = true;
    bool drawPageBackground = true;
    bool option24 = true;
    // What free boxes show in page fields outside a print job.
    int printPageCount = 0;
    int printPageNumber = -1;

    bool operator==(const CQVChartAttr&) const = default;
};

}  // namespace ywx
