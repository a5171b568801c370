// The register: a pupil's name typed through the input method with its last syllable still
// composing, then each way a teacher leaves the edit (a wheel notch then 저장, the window's
// close box, 끝내기, 닫기, 저장, another class): the register file holds the whole name.
#include "app/STD.h"
#include "platform/controls/Menus.h"
#include "platform/db/DBTables.h"
#include "platform/testing/QtDriver.h"
#include "shared/StudentTable.h"
#include "tests/support/FormsFixture.h"

namespace composed_name {

using formstest::FormsTest;
using G = TstdForm1;

enum class Way { WheelThenSave, CloseBox, EndCommand, CloseButton, SaveButton, OtherClass };

struct TWayCase {
    const char* name;
    Way way;
    int answer;  // the one question the way asks, 0 for none
    const char* question;
};

class ComposedName : public FormsTest, public ::testing::WithParamInterface<TWayCase> {
protected:
    void Start() {
        formstest::WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 2, 1, 0);
        main = StartUp(PickYearAndOk(2012));
        main->Show();
        Application->ProcessMessages();
        main->N4Click(nullptr);
        RunUntil([&] {
            form = dynamic_cast<TstdForm1*>(main->ActiveMDIChild());
            return form != nullptr;
        });
        dialogs->Calls.clear();
    }
    AnsiString StoredName(int number) {
        TTable t(nullptr);
        t.SetDatabaseName(dir.AnsiPath() + "2012data\\");
        t.SetTableName(student::kTableName);
        t.Open();
        EXPECT_TRUE(student::LocateSlot(&t, 1, 1, number));
        const AnsiString name = t.FieldByName(student::NAME)->AsString();
        t.Close();
        return name;
    }
    // A click on one of the form's speed buttons, as the mouse gives it to the window.
    static void ClickButton(TControl* b) {
        auto* parent = b->Parent();
        qtdrv::WindowClick(parent, b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
        qtdrv::ProcessEvents();
    }
    TMainForm* main = nullptr;
    TstdForm1* form = nullptr;
};

TEST_P(ComposedName, TheRegisterHoldsTheWholeName) {
    const TWayCase& c = GetParam();
    Start();
    ASSERT_NE(form, nullptr);
    TStringGrid* g = form->StringGrid1;
    g->FocusCell(G::colName, 1, true);
    g->SetFocus();
    qtdrv::ProcessEvents();
    // 김민 committed, 소 still composing; the grid opens its editor for the composition.
    const std::pair<const char16_t*, const char16_t*> typed[] = {
        {u"ㄱ", u""}, {u"기", u""}, {u"김", u""}, {u"ㅁ", u"김"}, {u"미", u""}, {u"민", u""}, {u"ㅅ", u"민"}, {u"소", u""}};
    for (const auto& [preedit, commit] : typed) qtdrv::SendInputMethodToFocus(preedit, commit);
    ASSERT_TRUE(g->EditorMode());

    if (c.answer) dialogs->QueueAnswer(c.answer);
    switch (c.way) {
    case Way::WheelThenSave: {
        const TRect r = g->CellRect(G::colName, 3);
        qtdrv::WindowWheel(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, -1);
        qtdrv::ProcessEvents();
        EXPECT_EQ(g->Row(), 2) << "the wheel moved the current cell";
        // The input method's late flush of the syllable, where the focus is now.
        qtdrv::SendInputMethodToFocus(u"", u"소");
        qtdrv::ProcessEvents();
        ClickButton(form->SpeedButton2);
        EXPECT_EQ(g->Cells(G::colName, 1), "김민소");
        EXPECT_EQ(g->Cells(G::colName, 2), "") << "nothing of it in the row the wheel moved to";
        EXPECT_EQ(StoredName(2), "");
        break;
    }
    case Way::CloseBox: qtdrv::WindowSystemClose(main); break;
    case Way::EndCommand: qtdrv::TriggerAction(dynamic_cast<TMenuItem*>(main->FindComponent("N18"))); break;
    case Way::CloseButton: ClickButton(form->SpeedButton1); break;
    case Way::SaveButton: ClickButton(form->SpeedButton2); break;
    case Way::OtherClass:
        form->ComboBox3->SetItemIndex(1);
        form->ComboBox3Change(form->ComboBox3);
        break;
    }
    qtdrv::ProcessEvents();
    EXPECT_EQ(StoredName(1), "김민소");
    if (c.question) {
        const std::vector<AnsiString> texts = MessageTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), AnsiString(c.question)), texts.end()) << c.question;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachWayOut, ComposedName,
    ::testing::Values(TWayCase{"WheelThenSave", Way::WheelThenSave, 0, "저장이 완료되었습니다"},
                      TWayCase{"CloseBoxYes", Way::CloseBox, IDYES, "모든작업을 종료하시겠습니까?"},
                      TWayCase{"EndCommandYes", Way::EndCommand, IDYES, "모든작업을 종료하시겠습니까?"},
                      TWayCase{"CloseButton", Way::CloseButton, 0, nullptr},
                      TWayCase{"SaveButton", Way::SaveButton, 0, "저장이 완료되었습니다"},
                      TWayCase{"OtherClassSaved", Way::OtherClass, IDYES, "변경된 내용을 저장하시겠습니까?"}),
    [](const ::testing::TestParamInfo<TWayCase>& i) { return std::string(i.param.name); });

}  // namespace composed_name
