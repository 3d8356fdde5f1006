/*
 * Test fixture that loads chart text into a real project and gives tests short ways to look at the
 * result. The constructor installs fakes and the content reader in global hooks and creates the
 * project; the destructor undoes this. Load runs the whole reader, while LoadSections parses the
 * text itself and calls the section readers one by one. After either, Root leads to the first box,
 * PersonOf from a box to its person, and PersonValue or ShowsLabel to the details.
 */
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "entities/CDrawing.h"
#include "entities/FakeRichText.h"
#include "entities/XChFieldVal.h"
#include "entities/XChSubChart.h"
#include "model/CPosition.h"
#include "model/XChRecord.h"
#include "storage/CSerializer.h"
#include "storage/ReadFilter.h"
#include "storage/StorageFakes.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/xml/ChartContent.h"
#include "storage/zdx/CLoadStorage.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"

namespace qvtest {

// Reads chart documents into a real project, as an open does: the project is cleared and the
// reader runs inside the load's edit.
class ContentReadTest : public ::testing::Test {
protected:
    // Each Set call hands back the previous hook, kept for the destructor to restore. The hooks
    // are in place before the project is created.
    ContentReadTest()
    {
        m_oldFilter = ywx::SetAccessFilterMaker(&MakeFakeFilter);
        m_oldContent = QVML::SetChartContentReader(&QVML::ReadChartContent);
        m_oldRichText = ywx::SetDrawingRichText(&m_richText);
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
    }
    // The project is released first, while the fakes are still installed and alive. Leaving it to
    // member destruction would be too late: m_richText is declared after m_project and so is
    // destroyed before it.
    ~ContentReadTest() override
    {
        m_project = {};
        ywx::SetDrawingRichText(m_oldRichText);
        QVML::SetChartContentReader(m_oldContent);
        ywx::SetAccessFilterMaker(m_oldFilter);
    }

    // The reader's result for the document.
    int32_t Load(const std::string& text)
    {
        // The callback captures nothing, so this struct, passed as the context pointer, carries
        // the bytes in and the result out. The result stays -1 if no reader was run.
        struct SLoad {
            std::vector<uint8_t> bytes;
            int32_t result = -1;
        } load{std::vector<uint8_t>(text.begin(), text.end())};
        m_project->LoadFrom(
            [](ywx::XObj* project, void* context) {
                auto* load = static_cast<SLoad*>(context);
                auto* typed = ZD5::LoadTarget(project);
                // Declared ahead of the filter, which is given its address, so that it is
                // destroyed after the filter pointer.
                CMemorySource source(load->bytes);
                ywx::XPtr<ywx::CReadFilter> filter(
                    new ywx::CReadFilter(&source, QVML::CSerializerModule::kHeaderSize));
                ywx::XPtr<ywx::XDataReader> reader;
                ywx::CSerializer registry;
                if (!typed || !QVML::CreateChartReader(*filter, reader, -1, registry)) {
                    return false;
                }
                // The code is stored before the callback reports success or failure, so the caller
                // gets the reader's own number and not just a bool.
                load->result = reader->Read(*typed);
                return load->result == 0;
            },
            &load);
        return load.result;
    }

    // The result of reading the field definitions, layouts and the hierarchy's sections alone
    // (people, hierarchy, free objects, lines) after the style lists, into the read's scenario.
    int32_t LoadSections(const std::string& text)
    {
        // Works as in Load: -1 remains when the text does not parse as a chart or the read
        // scenario cannot be created, so it means that no section was read.
        struct SLoad {
            QByteArray bytes;
            int32_t result = -1;
        } load{QByteArray::fromStdString(text)};
        m_project->LoadFrom(
            [](ywx::XObj* project, void* context) {
                auto* load = static_cast<SLoad*>(context);
                auto* typed = ZD5::LoadTarget(project);
                QVML::CXmlTree tree;
                if (!typed || QVML::ParseChartXml(load->bytes, &tree).outcome !=
                                  QVML::EParseOutcome::kChart) {
                    return false;
                }
                QVML::CXmlReadContext read(tree, typed, nullptr);
                if (!read.CreateReadScenario()) {
                    return false;
                }
                read.ReadStyleLists();
                // The sections run in this order, with the hierarchy parsed before it is built,
                // and the first nonzero result ends the loop and is returned. The functions must
                // share one type, or the list would not compile.
                for (auto* section : {&QVML::ReadFieldDefs, &QVML::ReadLayouts, &QVML::ReadPeople,
                                      &QVML::ReadHierarchyParse, &QVML::ReadHierarchyBuild,
                                      &QVML::ReadFreeObjects, &QVML::ReadAuxLines}) {
                    load->result = section(read);
                    if (load->result != 0) {
                        break;
                    }
                }
                return load->result == 0;
            },
            &load);
        return load.result;
    }

    // The root box of the main sub-chart; null when there is none.
    ywx::CPosition* Root()
    {
        ywx::XPtr<ywx::XChSubChart> subChart;
        if (!m_project->GetMainSubChart(&subChart) || !subChart) {
            return nullptr;
        }
        // The cast gives null for a root of another class as well as for a missing one, so tests
        // should check the pointer before use.
        return dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition());
    }

    // The text of a person's value of the field; empty when there is none.
    static QString PersonValue(ywx::XChPerson* person, int32_t fieldId)
    {
        ywx::XPtr<ywx::XChFieldVal> value;
        ywx::XVariant text;
        if (!person || !person->FindFieldValue(fieldId, value) || !value) {
            return {};
        }
        value->AsDataObject()->GetName(text);
        // A value that is not text also gives an empty string; use PersonVariant to tell that from
        // a missing value.
        return text.Kind() == ywx::kVarText ? text.Text() : QString();
    }
    // Returns the value with its kind unchanged, or a default-constructed variant when the person
    // or the value is missing.
    static ywx::XVariant PersonVariant(ywx::XChPerson* person, int32_t fieldId)
    {
        ywx::XPtr<ywx::XChFieldVal> value;
        ywx::XVariant out;
        if (person && person->FindFieldValue(fieldId, value) && value) {
            value->AsDataObject()->GetName(out);
        }
        return out;
    }
    // The person a box shows; null for none.
    static ywx::XPtr<ywx::XChPerson> PersonOf(ywx::CPosition* position)
    {
        ywx::XPtr<ywx::XChRecord> record;
        ywx::XPtr<ywx::XChPerson> person;
        if (position && position->GetRecord(&record) && record) {
            // The result of the call is not checked; a record that supplies no person leaves the
            // pointer null, as it started.
            record->GetPerson(person);
        }
        return person;
    }

    XPtr<CFakeHost> m_host{new CFakeHost};
    ywx::XPtr<ywx::CProject> m_project;
    // Must outlive its use as the global rich text hook, which holds its address until the
    // destructor puts the old one back.
    CFakeRichText m_richText;

private:
    // The hooks found at construction; they are restored as they were, even if null.
    ywx::AccessFilterMaker m_oldFilter = nullptr;
    QVML::ChartContentReader m_oldContent = nullptr;
    ywx::XRichText* m_oldRichText = nullptr;
};

// Whether the item of the field in the box's layout shows its label; false without one.
inline bool ShowsLabel(ywx::CPosition* box, int32_t fieldId)
{
    // The mask limits the request to the box layout, the only part of the position style used
    // here.
    ywx::XPropAuto<ywx::CPropT<ywx::CL6PosStyle, ywx::kPropL6PositionStyle>> layout(
        ywx::CL6PosStyle::kMaskBoxLayout);
    ywx::XPtr<ywxl6::ILSItem> item;
    if (!box || !box->GetL6PositionStyle(layout, false) || !layout.boxLayout ||
        !layout.boxLayout->FindItem(fieldId, &item) || !item) {
        return false;
    }
    ywx::CL6ItemStyle style(ywx::CL6ItemStyle::kMaskShowLabel);
    // True needs both a successful style query and the flag set, so false can mean a hidden label
    // as well as a missing box, layout or item.
    return item->GetStyle(style) && (style.itemFlags & ywx::CL6ItemStyle::kFlagShowLabel) != 0;
}

}  // namespace qvtest
