#!/usr/bin/env python3
"""Writes the seed corpus of the .qvml read fuzz target into fuzz/corpus/qvml_read."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "qvml_read")

HEAD = '<?xml version="1.0" encoding="windows-1252"?>\n'
ROOT = '<qvml:chart xmlns:qvml="urn:yarrowmede:qvml">\n%s\n</qvml:chart>\n'

STYLES = """<qvml:styles>
<qvml:files><qvml:fileInfo id="Photo_1" type="bmp"><![CDATA[+B>H]]></qvml:fileInfo>
<qvml:fileInfo id="Photo_2" type="jpeg" url="x.jpg"/></qvml:files>
<qvml:backgrounds defaultInfoRef="BackgroundInfo_1">
<qvml:backgroundInfo id="BackgroundInfo_1" style="simple"><qvml:simpleColor colorref="FFFFFF"/></qvml:backgroundInfo>
<qvml:backgroundInfo id="BackgroundInfo_2" style="gradient" gradStyle="vertical" gradType="single" gradVar="0x10" boxAligned="true"><qvml:gradColor1 red="0.5"/><qvml:gradColor2 colorref="ff000000"/></qvml:backgroundInfo>
<qvml:backgroundInfo id="BackgroundInfo_3" style="texture" textureFileInfoRef="Photo_1"/>
<qvml:backgroundInfo id="BackgroundInfo_4" style="picture" pictureFileInfoRef="Photo_2"><qvml:pictureColor colorref="FF"/></qvml:backgroundInfo>
</qvml:backgrounds>
<qvml:photos defaultInfoRef="PhotoInfo_1"><qvml:photoInfo id="PhotoInfo_1" align="right" retainAspectRatio="false"><qvml:targetSize cx="0.5" cy="0.7"/></qvml:photoInfo></qvml:photos>
<qvml:shadows defaultInfoRef="ShadowInfo_1"><qvml:shadowInfo id="ShadowInfo_1" style="drop"><qvml:offset x="-3" y="2"/><qvml:shadowColor colorref="808080"/><qvml:hiliteColor red="1" green="1" blue="1"/></qvml:shadowInfo></qvml:shadows>
<qvml:arrows defaultInfoRef="ArrowInfo_1"><qvml:arrowInfo id="ArrowInfo_1" height="0.05" length="0.1" offset="0"/></qvml:arrows>
<qvml:lines defaultInfoRef="LineInfo_1"><qvml:lineInfo id="LineInfo_1" style="dashed" width="0.01" direction="lb2rt" shadowInfoRef="ShadowInfo_1" startArrowInfoRef="ArrowInfo_1" endArrowInfoRef="x"><qvml:color colorref="0"/></qvml:lineInfo></qvml:lines>
<qvml:boxes defaultInfoRef="BoxInfo_1"><qvml:boxInfo id="BoxInfo_1" shape="rhombus" style="quad-single" lineStyle="dotted" backgroundInfoRef="BackgroundInfo_2" shadowInfoRef="ShadowInfo_1"><qvml:lineColor colorref="FF"/></qvml:boxInfo>
<qvml:boxInfo id="BoxInfo_2"><qvml:color colorref="00FF00"/></qvml:boxInfo></qvml:boxes>
<qvml:fonts defaultInfoRef="FontInfo_1"><qvml:fontInfo id="FontInfo_1" faceName="Arial"><qvml:winCharset>russian</qvml:winCharset></qvml:fontInfo></qvml:fonts>
<qvml:texts defaultInfoRef="TextInfo_1"><qvml:textInfo id="TextInfo_1" size="10" style="bold italic underline strikethrough" align="center" wordWrap="true" showLabel="true" typeFormat="Last, F." fontInfoRef="FontInfo_1" shadowInfoRef="ShadowInfo_1"><qvml:color colorref="FF0000"/></qvml:textInfo></qvml:texts>
<qvml:spaces defaultInfoRef="SpacingInfo_1"><qvml:spaceInfo id="SpacingInfo_1" topSpacing="0.1" bottomSpacing="0.1" horizSpacing="0.2" vertSpacing="-1" grpDistance="0.1" boxMinWidth="0.6" boxMinHeight="0.2"/></qvml:spaces>
<qvml:branches defaultInfoRef="BranchInfo_1"><qvml:branchInfo id="BranchInfo_1" style="stagger_tree" align="left" inConnectorRef="LineInfo_1"><qvml:displacement x="0.1" y="0"/><qvml:boxDisplacement x="0" y="0.1"/></qvml:branchInfo></qvml:branches>
<qvml:prints defaultInfoRef="PrintInfo_1"><qvml:printInfo id="PrintInfo_1" centerHorizontally="true" printOverAndDown="false" pageOverlap="0.2" pageAcross="2" pageDown="2"><qvml:margins top="0.5" left="0.5" right="0.5" bottom="0.5"/><qvml:devmode>zzzzzzzzzzzzzzzzzzzz!!#!!!"*!!!</qvml:devmode></qvml:printInfo></qvml:prints>
<qvml:charts defaultInfoRef="chart_1"><qvml:chartInfo id="chart_1" boxInfoRef="BoxInfo_1" spaceInfoRef="SpacingInfo_1"><qvml:title valueInfoRef="TextInfo_1" filter="A85">#7</qvml:title></qvml:chartInfo></qvml:charts>
<qvml:amounts defaultInfoRef="AmountInfo_1"><qvml:amountInfo id="AmountInfo_1" format="1F" iDigits="2" sDecimal="." sThousand="," cyBefore="false" sCurrency="EUR"/><qvml:amountInfo id="AmountInfo_2" format="10"/></qvml:amounts>
</qvml:styles>
<qvml:people><qvml:person id="Person_1"><qvml:value filter="tab">a\\sb</qvml:value></qvml:person></qvml:people>"""

SEEDS = {
    "styles.qvml": (HEAD + ROOT % STYLES).encode("cp1252"),
    "utf16.qvml": ('<?xml version="1.0" encoding="UTF-16"?>' + ROOT % STYLES).encode("utf-16"),
    "cut.qvml": (HEAD + ROOT % STYLES)[:900].encode("cp1252"),
    "other_root.qvml": (HEAD + '<other xmlns="urn:yarrowmede:qvml"/>').encode(),
    "doctype.qvml": (HEAD + '<!DOCTYPE chart [<!ENTITY a "aaaa">]><chart xmlns="urn:yarrowmede:qvml">&a;</chart>').encode(),
    "deep.qvml": (HEAD + '<chart xmlns="urn:yarrowmede:qvml">' + "<a>" * 3000 + "</a>" * 3000 + "</chart>").encode(),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
