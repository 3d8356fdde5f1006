#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"
#include "expressions/IFieldMap.h"
#include "storage/qvx/OlderWriteSupport.h"

namespace ywx {
class CBackgroundValue;
class CPictureStyle;
class CBoxStyle;
class CLineStyle;
class CMoneyStyle;
class CProject;
class CShadowStyle;
class CSubChartStyle;
class CTextStyle;
class XChFieldDef;
class XChPosition;
class XChSubChart;
class XObj;
}  // namespace ywx

namespace ywxls {
class ILSBoxLayout;
}

namespace QVX {

class CRecordStreamWriter;

// Writes a project as the full record set of the oldest generation: the field definitions, then
// the main chart with its page setup, box layouts, fonts, titles, boxes, lines, free objects,
// fills and packed reports. Shared styles are numbered by their content in order of first use.
class COlderRecordSet final : public expression::IFieldMap {
public:
    COlderRecordSet(CRecordStreamWriter& records, ywx::CProject& project);
    ~COlderRecordSet();
    COlderRecordSet(const COlderRecordSet&) = delete;
    COlderRecordSet& operator=(const COlderRecordSet&) = delete;

    // Writes group 5 and group 3; false when a record could not be written or the chart holds
    // more boxes than 16-bit box numbers can name.
    bool Write();

    // The field's number in the file; -1 for a field that is not written.
    int32_t GetFieldId(ywx::XChFieldDef* field) override;

private:
    struct SField {
        ywx::XPtr<ywx::XChFieldDef> def;  // null: the companion of the picture link before it
        int32_t dataType = 0;
        bool link = false;
        bool picture = false;
    };
    struct SLayout {
        ywx::XPtr<ywxls::ILSBoxLayout> older;
        std::vector<uint8_t> record;
        // The fields the layout's field items show (picture fields left out), by their index in
        // the field list, in the order the items stand; and the same as a mark per field.
        std::vector<size_t> shownFields;
        std::vector<bool> shown;
    };
    struct SFont {
        QString face;
        uint8_t charset = 0;
    };
    // A formatted text taken apart: its 8-bit text and the attribute changes at byte positions.
    struct SFormatted {
        QByteArray text;
        std::vector<SOlderAttribute> changes;
    };

    // Record primitives.
    bool Mark(uint16_t tag);
    bool Record(uint16_t tag, const std::vector<uint8_t>& data);
    bool WordRecord(uint16_t tag, uint16_t value);
    bool DwordRecord(uint16_t tag, uint32_t value);
    bool TextRecord(uint16_t tag, const QByteArray& text);
    bool Attributes(const std::vector<SOlderAttribute>& attributes);
    bool ChunkedBytes(uint16_t tag, const QByteArray& bytes);

    void BuildFieldList();
    bool CollectFontsAndCounts();
    bool WriteFieldDefinitions();
    bool WriteChartGroup();
    bool WritePageSetup();
    bool PageSetup(ywx::CSubChartStyle& page);
    void ChartBoxLook(ywx::CBoxStyle& box, ywx::CShadowStyle& shadow);
    bool WriteFontTable();
    bool WriteTitles();
    bool WriteBoxTree();
    bool WriteBox(ywx::XChPosition* position, ywx::XChPosition* parent, int boxKind);
    bool WriteFieldValues(ywx::XChPosition* position);
    bool WriteLines();
    bool WriteFreeObjects();
    bool WriteFills();
    bool WriteReports();
    std::vector<uint8_t> NumberFormat(const SField& field);
    // The project's default money format of money fields.
    ywx::CMoneyStyle DefaultMoneyFormat();
    bool WriteFormattedText(const SFormatted& text, bool wordWrap, const ywx::CShadowStyle& shadow);
    bool WritePictureRecords(ywx::XObj* picture, const ywx::CPictureStyle& placement);
    bool WriteObjectBox(const ywx::CBoxStyle& box, const ywx::CShadowStyle& shadow);
    bool WriteLineLook(const ywx::CLineStyle& line, const ywx::CShadowStyle& shadow);
    // Takes a formatted text apart into runs, entering their fonts in the font table.
    SFormatted Formatted(const QString& text, const ywx::CTextStyle& base);
    std::vector<ywx::XPtr<ywx::XObj>> Drawings();

    int32_t FontNumber(const ywx::CTextStyle& text);
    int32_t AddFont(const ywx::CTextStyle& text);
    int32_t FillNumber(const ywx::CBackgroundValue& background);
    int32_t LayoutNumber(ywx::XChPosition* position);
    // Notes the fields a new layout's field items show and enters the fonts the items carry.
    void TakeLayoutItems(SLayout& layout);
    // Enters the font of the box's value of the field in the font table.
    void AddValueFont(ywx::XChPosition* position, const SField& field);
    ywx::XPtr<ywxls::ILSBoxLayout> OlderLayoutOf(ywx::XChPosition* position);
    int32_t FieldNumber(ywx::XChFieldDef* def);
    bool FindItemEmphasis(ywxls::ILSBoxLayout* layout, int32_t fieldId);

    CRecordStreamWriter& m_records;
    ywx::CProject& m_project;
    ywx::XPtr<ywx::XChSubChart> m_chart;
    bool m_ok = true;
    std::vector<SField> m_fields;
    std::unordered_map<ywx::XChFieldDef*, int32_t> m_fieldIndex;
    std::unordered_map<int32_t, int32_t> m_fieldById;
    // Box layouts: by record content, and the converted layout of each grid layout met.
    std::vector<SLayout> m_layouts;
    std::unordered_map<std::string, int32_t> m_layoutByContent;
    std::unordered_map<ywx::XObj*, int32_t> m_layoutOfGrid;
    std::vector<SFont> m_fonts;
    std::unordered_map<std::string, int32_t> m_fontByKey;
    std::vector<std::unique_ptr<ywx::CBackgroundValue>> m_fills;
    std::unordered_multimap<uint64_t, int32_t> m_fillByHash;
    // Box and parent numbers of the positions written, by position.
    std::unordered_map<ywx::XObj*, std::pair<uint16_t, uint16_t>> m_boxNumbers;
    std::unordered_map<int32_t, std::pair<uint16_t, uint16_t>> m_boxNumbersById;
    // Formatted texts of titles and drawings, taken apart once by the collection pass.
    std::unordered_map<ywx::XObj*, SFormatted> m_formatted;
    int32_t m_boxCount = 0;
    double m_marginLeft = 0;
    double m_marginTop = 0;
};

}  // namespace QVX
