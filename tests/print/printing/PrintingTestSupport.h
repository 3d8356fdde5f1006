/*
 * Puts test doubles in place of the printers, the submission of documents and the print messages,
 * which are reached through global registrations. CPrintingEnvironment holds the doubles and
 * registers pointers to them, so it must stay alive and in place between Install and Uninstall.
 * Tests set the answers beforehand and read what was sent or said afterwards; PrintingTest does
 * the installing around each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>
#include <vector>

#include "WidgetTestApp.h"
#include "print/PrintMessages.h"
#include "print/XDocumentSubmitter.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/XPrinterSystem.h"

namespace qvprinttest {

// Printers the tests name: "Office" (the default, unless none is) and "Lab". Their own
// settings dialog answers what the test sets, and nothing is ever printed on them.
class CFakePrinters final : public ywx::XPrinterSystem {
public:
    bool hasDefault = true;
    bool confirmEdit = false;
    ywx::CPrinterSettings edited;

    QStringList ListPrinters() override
    {
        return {QStringLiteral("Office"), QStringLiteral("Lab")};
    }
    bool GetDefaultPrinter(QString& name) override
    {
        name = hasDefault ? QStringLiteral("Office") : QString();
        return hasDefault;
    }
    // Any name is accepted, even one ListPrinters does not give; the result is default settings
    // carrying that name.
    bool GetPrinterDefaults(const QString& name, ywx::CPrinterSettings& out) override
    {
        out = ywx::CPrinterSettings{};
        out.printerName = name;
        return true;
    }
    bool GetPaperNames(const QString&, QStringList& names) override
    {
        names.clear();
        return true;
    }
    bool GetPaperCodes(const QString&, std::vector<int16_t>& codes) override
    {
        codes.clear();
        return true;
    }
    // Without confirmEdit, out stays untouched and the answer is false, as if the user had
    // cancelled.
    bool EditSettings(QObject*, const ywx::CPrinterSettings&, ywx::CPrinterSettings& out) override
    {
        if (confirmEdit) {
            out = edited;
        }
        return confirmEdit;
    }
    bool GetDeviceMetrics(const ywx::CPrinterSettings&, ywx::SPrinterDeviceMetrics&) override
    {
        return false;
    }
    bool ApplyToDevice(const ywx::CPrinterSettings&, QPagedPaintDevice&) override { return true; }
};

// Records what would go to the print system.
class CRecordingSubmitter final : public ywx::XDocumentSubmitter {
public:
    // Paths whose submission the print system refuses.
    QStringList refused;

    // A path is refused only if it equals an entry of refused as text. A refusal sets error and
    // records nothing, so Sent() holds just the accepted submissions, in the order they came.
    bool Submit(const QString& printer, const QString& path, const QString& title,
                QString& error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (refused.contains(path)) {
            error = QStringLiteral("refused");
            return false;
        }
        m_sent.push_back({printer, path});
        (void)title;
        return true;
    }
    // Returns a copy made under the lock, so a Submit on another thread cannot change it while a
    // test reads it.
    std::vector<std::pair<QString, QString>> Sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<QString, QString>> m_sent;
};

// Fake printers, a recording print system and message capture while it is installed.
class CPrintingEnvironment {
public:
    void Install()
    {
        qvtest::EnsureWidgetTestApp();
        // The old printers and holder are read before the fakes replace them. A second Install
        // without Uninstall would keep the fakes as the old ones.
        m_oldPrinters = ywx::GetPrinterSystem();
        m_oldHolder = ywx::GetPrintDataHolder();
        ywx::RegisterPrinterSystem(&printers);
        ywx::RegisterPrintDataHolder(nullptr);
        ywx::RegisterDocumentSubmitter(&submitter);
        ywx::SetPrintMessageHandler(
            [this](const QString& text, ywx::EPrintMessageKind) { messages.push_back(text); });
    }
    void Uninstall()
    {
        // The handler captures this and the submitter is a member, so neither may stay registered
        // once the environment is gone.
        ywx::SetPrintMessageHandler(nullptr);
        ywx::RegisterDocumentSubmitter(nullptr);
        ywx::RegisterPrintDataHolder(m_oldHolder);
        ywx::RegisterPrinterSystem(m_oldPrinters);
    }

    CFakePrinters printers;
    CRecordingSubmitter submitter;
    QStringList messages;

private:
    ywx::XPrinterSystem* m_oldPrinters = nullptr;
    ywx::IPrintDataHolder* m_oldHolder = nullptr;
};

// The printing environment for the length of a test.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override { m_environment.Install(); }
    void TearDown() override { m_environment.Uninstall(); }

    // Must be declared before the references below, as members are initialised in the order of
    // declaration.
    CPrintingEnvironment m_environment;
    CFakePrinters& printers = m_environment.printers;
    CRecordingSubmitter& submitter = m_environment.submitter;
    QStringList& messages = m_environment.messages;
};

}  // namespace qvprinttest
