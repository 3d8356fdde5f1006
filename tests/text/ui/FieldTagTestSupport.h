#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include "WidgetTestApp.h"
#include "text/FieldCodeFixture.h"
#include "text/FieldCodes.h"
#include "text/ui/FieldTags.h"

namespace qvtest {

// Field codes with a project whose dates format as "date:<days>:<pattern>", and a widget
// application for the controls.
class FieldTagTest : public FieldCodeTest {
protected:
    void SetUp() override
    {
        EnsureWidgetTestApp();
        FieldCodeTest::SetUp();
    }

    static QString TagCode(int32_t type)
    {
        QString code;
        ywx::GetFieldCodeText(type, code);
        return code;
    }
    static QString TagSuffix(uint16_t word)
    {
        QString suffix;
        ywx::FormatSuffix(suffix, word);
        return suffix;
    }
    // The control's text, paragraph marks as '\n'.
    static QString TextOf(const ywx::CFieldTagControl& control)
    {
        return control.document()->toPlainText();
    }
    static void Place(ywx::CFieldTagControl& control, int start, int end)
    {
        control.SetSel(start, end);
    }
};

}  // namespace qvtest
