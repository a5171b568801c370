// The student register form: loading a class, typing codes and names, saving, what happens
// to typed changes when the class, the grade or the form is left, and two teachers saving the
// same class.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "app/STD.h"
#include "app/pwdchgunit.h"
#include "platform/controls/Clipbrd.h"
#include "platform/db/DBTables.h"
#include "platform/testing/QtDriver.h"
#include "scores/StuClearU.h"
#include "shared/StudentTable.h"
#include "tests/support/FormsFixture.h"
#include "tests/support/TestSupport.h"

namespace formstest {
namespace {

constexpr int KeyUp = 0x01000013;
constexpr int KeyRight = 0x01000014;

struct TSlot {
    AnsiString Name;
    int Status = 0, Sex = 0, Type = 0;
    AnsiString Jumin, Orinum, Neisnum, Zip, Juso, Bohoja;
};

class RegisterForm : public FormsTest {
protected:
    using G = TstdForm1;

    // Grade 1 has three classes, grade 2 two, grade 3 none unless given.
    TMainForm* Start(int classes1 = 3, int classes2 = 2, int classes3 = 0) {
        WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", classes1, classes2, classes3);
        main = StartUp(PickYearAndOk(2012));
        main->Show();
        Application->ProcessMessages();
        dialogs->Calls.clear();
        return main;
    }
    AnsiString Data() const { return dir.AnsiPath() + "2012data\\"; }

    void Put(int grade, int cls, int number, const TSlot& s) {
        PutStudentFields(Data(), grade, cls, number,
                         {{student::NAME, s.Name}, {student::JAEHAK, IntToStr(s.Status)}, {student::SEX, IntToStr(s.Sex)},
                          {student::SKILL, IntToStr(s.Type)}, {student::JUMIN, s.Jumin}, {student::ZIP, s.Zip},
                          {student::JUSO, s.Juso}});
    }
    TSlot Get(int grade, int cls, int number) {
        TTable t(nullptr);
        t.SetDatabaseName(Data());
        t.SetTableName(student::kTableName);
        t.Open();
        TSlot s;
        EXPECT_TRUE(student::LocateSlot(&t, grade, cls, number));
        s.Name = t.FieldByName(student::NAME)->AsString();
        s.Status = t.FieldByName(student::JAEHAK)->AsInteger();
        s.Sex = t.FieldByName(student::SEX)->AsInteger();
        s.Type = t.FieldByName(student::SKILL)->AsInteger();
        s.Jumin = t.FieldByName(student::JUMIN)->AsString();
        s.Orinum = t.FieldByName(student::ORINUM)->AsString();
        s.Neisnum = t.FieldByName(student::NEISNUM)->AsString();
        s.Zip = t.FieldByName(student::ZIP)->AsString();
        s.Juso = t.FieldByName(student::JUSO)->AsString();
        s.Bohoja = t.FieldByName(student::BOHOJA)->AsString();
        t.Close();
        return s;
    }

    // Opens the form from the menu and waits for its first load.
    TstdForm1* Open() {
        main->N4Click(nullptr);
        TstdForm1* form = nullptr;
        RunUntil([&] {
            form = dynamic_cast<TstdForm1*>(main->ActiveMDIChild());
            return form != nullptr;
        });
        return form;
    }
    static AnsiString Cell(TstdForm1* f, int c, int r) { return f->StringGrid1->Cells(c, r); }
    // Where the keyboard's input goes: the editor while it is open, else the grid.
    static TWinControl* KeyTarget(TstdForm1* f) {
        TStringGrid* g = f->StringGrid1;
        return g->EditorMode() && g->InplaceEditor() ? static_cast<TWinControl*>(g->InplaceEditor())
                                                     : static_cast<TWinControl*>(g);
    }
    // Types ASCII text into the current cell as the keyboard does.
    static void Type(TstdForm1* f, const AnsiString& text) {
        for (char ch : text) {
            const int key = ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
            qtdrv::SendKey(KeyTarget(f), key, AnsiString(1, ch));
        }
    }
    static void Key(TstdForm1* f, int qtKey) {
        qtdrv::SendKey(KeyTarget(f), qtKey, qtKey == qtdrv::Key_Return ? "\r" : "");
    }
    static void ChooseClass(TstdForm1* f, int cls) {
        f->ComboBox3->SetItemIndex(cls - 1);
        f->ComboBox3Change(f->ComboBox3);
    }
    static void ChooseGrade(TstdForm1* f, int grade) {
        f->ComboBox2->SetItemIndex(grade - 1);
        f->ComboBox2Change(f->ComboBox2);
    }

    TMainForm* main = nullptr;
};

TEST_F(RegisterForm, TheFirstActivationShowsGradeOneClassOneWithCodesAsWords) {
    Start();
    Put(1, 1, 1, {"김하나", 1, 2, 3, "900101-2345678", "", "", "123-456", "서울"});
    Put(1, 1, 80, {"박끝", 8, 1, 0});
    Put(1, 1, 7, {"이상함", 12, 5, 9});
    Put(1, 2, 1, {"다른반", 1, 1, 1});
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);

    EXPECT_EQ(f->Caption(), "학생기본자료");
    EXPECT_FALSE(main->Webpanel->Visible());
    EXPECT_EQ(f->ComboBox2->Text(), "1");
    EXPECT_EQ(f->ComboBox3->Items()->Count(), 3);
    EXPECT_EQ(f->ComboBox3->Text(), "1");
    EXPECT_EQ(f->Panel1->Caption(), "[입력방식]  네글자 이내의 한글로 입력합니다. ");
    const std::vector<AnsiString> row1 = {"김하나", "재학", "900101-2345678", "여", "", "특기생B", "", "123-456", "서울", ""};
    for (int c = G::colName; c < G::colCount; ++c) EXPECT_EQ(Cell(f, c, 1), row1[std::size_t(c - 1)]) << c;
    EXPECT_EQ(Cell(f, G::colStatus, 80), "전출");
    EXPECT_EQ(Cell(f, G::colSkill, 80), "");
    EXPECT_EQ(Cell(f, G::colSex, 80), "남");
    // Codes outside the lists show empty.
    EXPECT_EQ(Cell(f, G::colStatus, 7), "");
    EXPECT_EQ(Cell(f, G::colSex, 7), "");
    EXPECT_EQ(Cell(f, G::colSkill, 7), "");
    EXPECT_EQ(Cell(f, G::colName, 2), "");
    EXPECT_EQ(Cell(f, G::colNumber, 9), "  9");
    EXPECT_EQ(Cell(f, G::colNumber, 80), " 80");
    EXPECT_FALSE(f->Modified());
}

struct TSaveCase {
    const char* Label;
    std::vector<std::pair<int, AnsiString>> Cells;  // column, text as left in the grid
    TSlot Stored;
    const char* StatusShown;
};

TEST_F(RegisterForm, WhatIsLeftInTheGridIsSavedAsTheCodesItStandsFor) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    const TSaveCase cases[] = {
        {"digits left by mouse or Tab", {{1, "가나"}, {2, "3"}, {4, "1"}, {6, "2"}}, {"가나", 3, 1, 2}, "편입학"},
        {"a name alone", {{1, "다라"}}, {"다라", 1, 0, 1}, "재학"},
        {"withdrawn keeps no type", {{1, "마바"}, {2, "자퇴"}, {6, "특기생A"}}, {"마바", 7, 0, 0}, "자퇴"},
        {"withdrawn as a digit", {{1, "사아"}, {2, "9"}, {6, "3"}}, {"사아", 9, 0, 0}, "유예"},
        {"codes out of the lists", {{1, "자차"}, {2, "12"}, {4, "3"}, {6, "7"}}, {"자차", 0, 0, 0}, ""},
        {"words", {{1, "카타"}, {2, "복학"}, {4, "여"}, {6, "특기생E"}}, {"카타", 5, 2, 6}, "복학"},
        {"empty masks", {{1, "파하"}, {3, "      -"}, {8, "   -"}}, {"파하", 1, 0, 1, "", "", "", ""}, "재학"},
        {"texts", {{1, "김"}, {3, "900101-1234567"}, {5, "12345678"}, {7, "1234567890"}, {8, "123-456"},
                   {9, "서울시 중구"}, {10, "김보호"}},
         {"김", 1, 0, 1, "900101-1234567", "12345678", "1234567890", "123-456", "서울시 중구", "김보호"}, "재학"},
    };
    int row = 1;
    for (const TSaveCase& c : cases) {
        for (const auto& [col, text] : c.Cells) f->StringGrid1->SetCells(col, row, text);
        ++row;
    }
    EXPECT_TRUE(f->Modified());
    ClickControl(f->SpeedButton2);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "저장이 완료되었습니다");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자확인");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_FALSE(f->Modified());

    row = 1;
    for (const TSaveCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const TSlot s = Get(1, 1, row);
        EXPECT_EQ(s.Name, c.Stored.Name);
        EXPECT_EQ(s.Status, c.Stored.Status);
        EXPECT_EQ(s.Sex, c.Stored.Sex);
        EXPECT_EQ(s.Type, c.Stored.Type);
        EXPECT_EQ(s.Jumin, c.Stored.Jumin);
        EXPECT_EQ(s.Orinum, c.Stored.Orinum);
        EXPECT_EQ(s.Neisnum, c.Stored.Neisnum);
        EXPECT_EQ(s.Zip, c.Stored.Zip);
        EXPECT_EQ(s.Juso, c.Stored.Juso);
        EXPECT_EQ(s.Bohoja, c.Stored.Bohoja);
        EXPECT_EQ(Cell(f, G::colStatus, row), c.StatusShown) << "the grid shows what was saved";
        ++row;
    }
    EXPECT_EQ(Get(1, 2, 1).Name, "") << "other classes are left alone";
}

// The class's records as another program reads them: dbfread's raw field bytes of numbers
// 1-5 of grade 1, class 1, one line each.
std::string RawClassRows(const std::string& table) {
    const std::string script =
        "import dbfread, sys\n"
        "for r in dbfread.DBF(sys.argv[1], raw=True):\n"
        "    if int(r['HAK']) == 1 and int(r['BAN']) == 1 and int(r['BUN']) <= 5:\n"
        "        print(int(r['BUN']), repr([r[k] for k in ('NAME', 'JAEHAK', 'SEX', 'SKILL', 'JUMIN')]))\n";
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 -c \"" + script + "\" " + zvtest::ShellQuote(table) + " 2>&1");
    EXPECT_EQ(run.Status, 0) << run.Output;
    return run.Output;
}

TEST_F(RegisterForm, SavingWritesTheTypedRowsOnlyAndLeavesTheOthersAsStored) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    Start();
    Put(1, 1, 1, {"가나", 0, 0, 0});  // no status, no type: a row of an earlier program
    Put(1, 1, 2, {"다라", 7, 1, 2});  // withdrawn, yet with a type
    Put(1, 1, 3, {"마바", 1, 3, 1});  // a sex code the grid cannot show
    Put(1, 1, 5, {"사아", 0, 2, 0});
    const std::string table = dir.File("2012data/student.dbf");
    const std::string before = RawClassRows(table);
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);

    f->StringGrid1->FocusCell(G::colName, 4, true);
    Type(f, "Lee");
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colStatus, 1), "") << "a row nobody typed into takes no defaults";
    EXPECT_EQ(Cell(f, G::colStatus, 4), "재학");
    f->StringGrid1->SetCells(G::colSkill, 5, "3");  // left by the mouse: still a typed row
    ClickControl(f->SpeedButton2);

    const std::string after = RawClassRows(table);
    auto line = [](const std::string& rows, int bun) {
        std::istringstream in(rows);
        std::string l;
        while (std::getline(in, l))
            if (l.rfind(std::to_string(bun) + " ", 0) == 0) return l;
        return std::string();
    };
    for (int bun : {1, 2, 3}) EXPECT_EQ(line(after, bun), line(before, bun)) << "number " << bun;
    EXPECT_EQ(line(after, 4), "4 [b'Lee                 ', b' 1', b' 0', b' 1', b'              ']");
    // A typed row takes the defaults it lacked; its name is written back as it was.
    std::string five = line(before, 5);
    const std::string codes = "b' 0', b' 2', b' 0'";
    ASSERT_NE(five.find(codes), std::string::npos) << five;
    five.replace(five.find(codes), codes.size(), "b' 1', b' 2', b' 3'");
    EXPECT_EQ(line(after, 5), five);
}

// Text from another program pasted into a cell's editor (F2, Ctrl+V, Enter) is stored as
// the cell shows it: the first cell of the pasted text, without its TAB or line end, as
// another program reads student.dbf.
TEST_F(RegisterForm, APasteIntoTheEditorIsStoredAsTheCellShowsIt) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        int col, bun;
        const char* clip;
        AnsiString stored;
    } cases[] = {
        {G::colName, 1, "한가온\n", "한가온"},                 // one cell copied from a spreadsheet
        {G::colBohoja, 2, "가나\t33\n다라\t44\n", "가나"},      // rows of cells
        {G::colJuso, 3, "서울시 중구\r\n2동", "서울시 중구"},  // two lines of a text
        {G::colName, 4, "\t박\n", ""},
    };
    constexpr int KeyF2 = 0x01000031;
    for (const auto& c : cases) {
        Clipboard()->SetAsText(c.clip);
        f->StringGrid1->FocusCell(c.col, c.bun, true);
        Key(f, KeyF2);
        ASSERT_TRUE(f->StringGrid1->EditorMode());
        qtdrv::SendKey(KeyTarget(f), 'V', "\x16", qtdrv::Ctrl);
        qtdrv::HoldModifiers(qtdrv::NoMod);  // Ctrl goes up again
        Key(f, qtdrv::Key_Return);
        EXPECT_EQ(Cell(f, c.col, c.bun), c.stored) << c.bun;
    }
    f->StringGrid1->SetCells(G::colName, 4, "이름");  // a named row, so that it is saved
    ClickControl(f->SpeedButton2);

    const std::string script =
        "import dbfread, sys\n"
        "for r in dbfread.DBF(sys.argv[1], raw=True):\n"
        "    if int(r['HAK']) == 1 and int(r['BAN']) == 1 and int(r['BUN']) <= 4:\n"
        "        print(int(r['BUN']), ' '.join(r[k].rstrip(b' ').hex() or '-' for k in ('NAME', 'JUSO', 'BOHOJA')))\n";
    const zvtest::TRun run =
        zvtest::RunCommand("/usr/bin/python3 -c \"" + script + "\" " + zvtest::ShellQuote(dir.File("2012data/student.dbf")) + " 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    auto hex = [](const AnsiString& s) {
        static const char* const digits = "0123456789abcdef";
        std::string h;
        for (unsigned char ch : s) h += {digits[ch >> 4], digits[ch & 15]};
        return h.empty() ? std::string("-") : h;
    };
    std::map<int, std::string> rows;
    std::istringstream in(run.Output);
    for (std::string l; std::getline(in, l);) rows[std::stoi(l)] = l.substr(l.find(' ') + 1);
    EXPECT_EQ(rows[1], hex("한가온") + " - -");
    EXPECT_EQ(rows[2], "- - " + hex("가나"));
    EXPECT_EQ(rows[3], "- " + hex("서울시 중구") + " -");
    EXPECT_EQ(rows[4], hex("이름") + " - -");
}

TEST_F(RegisterForm, EnterTurnsTheTypedDigitIntoItsWordAndMovesDown) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;

    g->FocusCell(G::colName, 4, true);
    Type(f, "Kim");
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colName, 4), "Kim");
    EXPECT_EQ(Cell(f, G::colStatus, 4), "재학") << "a named row takes its defaults";
    EXPECT_EQ(Cell(f, G::colSkill, 4), "일반학생");
    EXPECT_EQ(g->Row(), 5);

    g->FocusCell(G::colStatus, 4, true);
    Type(f, "3");
    EXPECT_TRUE(g->EditorMode());
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colStatus, 4), "편입학");
    EXPECT_EQ(g->Row(), 5);
    EXPECT_EQ(g->Col(), G::colStatus);
    EXPECT_FALSE(g->EditorMode());

    // Up from the editor does the same and moves up.
    g->FocusCell(G::colSkill, 4, true);
    Type(f, "2");
    Key(f, KeyUp);
    EXPECT_EQ(Cell(f, G::colSkill, 4), "특기생A");
    EXPECT_EQ(g->Row(), 3);

    // The status mask takes one digit, nothing else.
    g->FocusCell(G::colStatus, 10, true);
    Type(f, "x");
    Type(f, "8");
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colStatus, 10), "전출");

    // On the last row Enter stays.
    g->FocusCell(G::colName, 80, true);
    Type(f, "End");
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(g->Row(), 80);
    EXPECT_EQ(Cell(f, G::colStatus, 80), "재학");

    // A postal code typed through its mask keeps the dash.
    g->FocusCell(G::colZip, 4, true);
    Type(f, "123456");
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colZip, 4), "123-456");

    ClickControl(f->SpeedButton2);
    const TSlot s = Get(1, 1, 4);
    EXPECT_EQ(s.Name, "Kim");
    EXPECT_EQ(s.Status, 3);
    EXPECT_EQ(s.Type, 2);
    EXPECT_EQ(s.Zip, "123-456");
    EXPECT_EQ(Get(1, 1, 10).Status, 8);
}

TEST_F(RegisterForm, AKoreanNameTypedOverACellKeepsEveryCharacter) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->FocusCell(G::colName, 3, true);
    for (const char* ch : {"박", "영", "희"}) qtdrv::SendKey(KeyTarget(f), 0, ch);
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colName, 3), "박영희");
    // In a column of digits it is refused whole.
    f->StringGrid1->FocusCell(G::colStatus, 3, true);
    qtdrv::SendKey(KeyTarget(f), 0, "박");
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colStatus, 3), "재학");
}

TEST_F(RegisterForm, TextStillInTheEditorIsSavedToo) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->FocusCell(G::colName, 2, true);
    Type(f, "Lee");
    ASSERT_TRUE(f->StringGrid1->EditorMode());
    ClickControl(f->SpeedButton2);
    EXPECT_EQ(Get(1, 1, 2).Name, "Lee");
    EXPECT_EQ(Get(1, 1, 2).Status, 1);
}

TEST_F(RegisterForm, ANameLongerThanItsFieldCannotBeTyped) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->FocusCell(G::colBohoja, 1, true);
    Type(f, "abcdefghijKLM");
    Key(f, qtdrv::Key_Return);
    EXPECT_EQ(Cell(f, G::colBohoja, 1), "abcdefghij") << "what shows is what the 10-byte field keeps";
}

// A grade change saves the typed page first; a class change asks, and "아니오" throws the
// page away (a teacher's way out of a mistyped page).
struct TSwitchCase {
    const char* Label;
    bool ByGrade;  // the grade list changes, else the class list
    bool Kept;     // the typed changes reach the register
};

class RegisterSwitch : public RegisterForm, public ::testing::WithParamInterface<TSwitchCase> {};

TEST_P(RegisterSwitch, TypedChangesAreKeptByAGradeChangeAndDroppedOnlyWhenAsked) {
    const TSwitchCase& c = GetParam();
    Start();
    Put(1, 1, 2, {"원래", 1, 1, 1});
    Put(1, 2, 1, {"둘째반", 1, 1, 1});
    Put(2, 1, 1, {"이학년", 2, 2, 1});
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);

    f->StringGrid1->SetCells(G::colName, 3, "새학생");
    f->StringGrid1->SetCells(G::colName, 2, "잘못");
    if (c.ByGrade) {
        ChooseGrade(f, 2);
        EXPECT_EQ(f->CurrentGrade(), 2);
        EXPECT_EQ(f->ComboBox3->Items()->Count(), 2);
        EXPECT_EQ(Cell(f, G::colName, 1), "이학년");
        EXPECT_EQ(Cell(f, G::colStatus, 1), "전입");
    } else {
        dialogs->QueueAnswer(IDNO);
        ChooseClass(f, 2);
        EXPECT_EQ(f->CurrentClass(), 2);
        EXPECT_EQ(Cell(f, G::colName, 1), "둘째반");
    }
    EXPECT_EQ(Cell(f, G::colName, 3), "");
    EXPECT_FALSE(f->Modified()) << "the grid holds the class just loaded";
    EXPECT_EQ(MessageTexts(), c.ByGrade ? std::vector<AnsiString>{}
                                        : std::vector<AnsiString>{"변경된 내용을 저장하시겠습니까?"})
        << "a grade change saves without a word; a class change asks";
    EXPECT_EQ(Get(1, 1, 3).Name, c.Kept ? "새학생" : "");
    EXPECT_EQ(Get(1, 1, 3).Status, c.Kept ? 1 : 0);
    EXPECT_EQ(Get(1, 1, 2).Name, c.Kept ? "잘못" : "원래");

    // Back on the first class, the grid shows the register as it now stands.
    if (c.ByGrade) ChooseGrade(f, 1);
    ChooseClass(f, 1);
    EXPECT_EQ(Cell(f, G::colName, 3), c.Kept ? "새학생" : "");
    EXPECT_EQ(Cell(f, G::colName, 2), c.Kept ? "잘못" : "원래");
}

INSTANTIATE_TEST_SUITE_P(Lists, RegisterSwitch,
                         ::testing::Values(TSwitchCase{"ClassChangeDrops", false, false},
                                           TSwitchCase{"GradeChangeSaves", true, true}),
                         [](const auto& info) { return std::string(info.param.Label); });

// A class change with typed rows asks as the score forms do: "예" saves them, "아니오" drops
// them, "취소" stays on the class with the rows kept. However the list changes (a pick, a key
// on the list, the wheel over it), and with the typed text still in the cell's editor.
struct TClassAskCase {
    const char* Label;
    int Answer;
    enum { Pick, Key, Wheel } Way;
    bool Enter;  // Enter ends the typing; else the editor is still open
};

class RegisterClassAsk : public RegisterForm, public ::testing::WithParamInterface<TClassAskCase> {};

TEST_P(RegisterClassAsk, AClassChangeAsksAboutTypedRows) {
    const TClassAskCase& c = GetParam();
    Start(2);
    Put(1, 1, 1, {"첫째", 1, 1, 1});
    Put(1, 2, 1, {"둘째반", 1, 2, 1});
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->FocusCell(G::colOrinum, 1, true);
    Type(f, "12345678");
    if (c.Enter) Key(f, qtdrv::Key_Return);
    else ASSERT_TRUE(f->StringGrid1->EditorMode());

    dialogs->QueueAnswer(c.Answer);
    switch (c.Way) {
    case TClassAskCase::Pick: ChooseClass(f, 2); break;
    case TClassAskCase::Key:
        qtdrv::SendKey(f->ComboBox3, qtdrv::Key_Down, "");
        break;
    case TClassAskCase::Wheel: {
        f->ComboBox3->SetFocus();
        qtdrv::ProcessEvents();
        qtdrv::WindowWheel(f->ComboBox3, f->ComboBox3->Width() / 2, f->ComboBox3->Height() / 2, -1);
        break;
    }
    }
    qtdrv::ProcessEvents();
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "변경된 내용을 저장하시겠습니까?");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자 알림");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));

    const bool stay = c.Answer == IDCANCEL;
    EXPECT_EQ(Get(1, 1, 1).Orinum, c.Answer == IDYES ? "12345678" : "");
    EXPECT_EQ(Get(1, 1, 1).Name, "첫째");
    EXPECT_EQ(f->CurrentClass(), stay ? 1 : 2);
    EXPECT_EQ(f->ComboBox3->Text(), stay ? "1" : "2") << "the list shows the class the grid holds";
    EXPECT_EQ(Cell(f, G::colName, 1), stay ? "첫째" : "둘째반");
    EXPECT_EQ(Cell(f, G::colOrinum, 1), stay ? "12345678" : "");
    EXPECT_EQ(f->Modified(), stay);
    if (!stay) return;
    // Stayed: the typed number is still there to be saved.
    ClickControl(f->SpeedButton2);
    EXPECT_EQ(Get(1, 1, 1).Orinum, "12345678");
    EXPECT_EQ(Get(1, 2, 1).Orinum, "");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RegisterClassAsk,
    ::testing::Values(TClassAskCase{"SaveByPick", IDYES, TClassAskCase::Pick, true},
                      TClassAskCase{"DropByKey", IDNO, TClassAskCase::Key, true},
                      TClassAskCase{"StayByWheel", IDCANCEL, TClassAskCase::Wheel, true},
                      TClassAskCase{"StayByPick", IDCANCEL, TClassAskCase::Pick, true},
                      TClassAskCase{"SaveFromTheOpenEditorByKey", IDYES, TClassAskCase::Key, false},
                      TClassAskCase{"StayWithTheOpenEditorByWheel", IDCANCEL, TClassAskCase::Wheel, false},
                      TClassAskCase{"DropFromTheOpenEditorByPick", IDNO, TClassAskCase::Pick, false}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST_F(RegisterForm, AClassChangeWithoutTypedRowsAsksNothing) {
    Start(2);
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->FocusCell(G::colOrinum, 1, true);
    Key(f, qtdrv::Key_Return);
    qtdrv::SendKey(f->ComboBox3, qtdrv::Key_Down, "");
    qtdrv::ProcessEvents();
    EXPECT_EQ(f->CurrentClass(), 2);
    EXPECT_TRUE(dialogs->Calls.empty());
}

// An unchanged class is not written again by a grade change.
TEST_F(RegisterForm, AGradeChangeWritesNothingWhenNothingWasTyped) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    Put(1, 1, 1, {"밖에서", 1, 1, 1});
    ChooseGrade(f, 2);
    EXPECT_EQ(Get(1, 1, 1).Name, "밖에서");
}

TEST_F(RegisterForm, ActivationKeepsUnsavedEditsAndOtherwiseShowsTheRegisterAsItIsNow) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    ChooseClass(f, 2);

    f->StringGrid1->SetCells(G::colName, 5, "입력중");
    f->FormActivate(f);
    EXPECT_EQ(Cell(f, G::colName, 5), "입력중");
    EXPECT_TRUE(f->Modified());

    ClickControl(f->SpeedButton2);
    Put(1, 2, 6, {"가져옴", 2, 1, 1});
    f->FormActivate(f);
    EXPECT_EQ(f->CurrentClass(), 2) << "the class shown stays";
    EXPECT_EQ(Cell(f, G::colName, 5), "입력중");
    EXPECT_EQ(Cell(f, G::colName, 6), "가져옴");
}

TEST_F(RegisterForm, GoingOverToAnotherChildFormSaves) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->SetCells(G::colName, 8, "옮김");
    main->N152Click(nullptr);
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tpwdchgform*>(main->ActiveMDIChild()) != nullptr; }));
    EXPECT_EQ(Get(1, 1, 8).Name, "옮김");

    main->N4Click(nullptr);
    ASSERT_TRUE(RunUntil([&] { return main->ActiveMDIChild() == f; }));
    EXPECT_EQ(main->MDIChildCount(), 2);
    EXPECT_EQ(Cell(f, G::colName, 8), "옮김");
}

TEST_F(RegisterForm, TheCloseButtonSavesAndTheReopenedFormShowsIt) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->SetCells(G::colName, 12, "닫으며");
    f->StringGrid1->SetCells(G::colSex, 12, "2");
    ClickControl(f->SpeedButton1);
    EXPECT_TRUE(RunUntil([&] { return main->MDIChildCount() == 0; })) << "the form frees itself";
    EXPECT_TRUE(main->Webpanel->Visible());
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(Get(1, 1, 12).Name, "닫으며");
    EXPECT_EQ(Get(1, 1, 12).Sex, 2);

    f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Cell(f, G::colName, 12), "닫으며");
    EXPECT_EQ(Cell(f, G::colSex, 12), "여");
}

TEST_F(RegisterForm, ClosingTheProgramSavesTheOpenForm) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->SetCells(G::colName, 20, "끝까지");
    dialogs->QueueAnswer(IDNO);
    main->Close();
    EXPECT_EQ(Get(1, 1, 20).Name, "끝까지");
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"모든작업을 종료하시겠습니까?"});
}

// A module of the suite may be rewriting the register while a class is loaded: a load that
// fails leaves rows empty that are not, and they must not be saved over the students.
TEST_F(RegisterForm, AClassThatFailedToLoadIsNotWrittenOver) {
    Start();
    Put(1, 2, 1, {"첫째", 1, 1, 1});
    Put(1, 2, 2, {"둘째", 1, 2, 1});
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);

    const std::string file = dir.File("2012data/student.dbf");
    const std::string good = dir.Read("2012data/student.dbf");
    auto rewriteInPlace = [&](const std::string& bytes) {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    };
    std::string damaged = good;
    damaged[0] = '\0';
    rewriteInPlace(damaged);
    EXPECT_ANY_THROW(ChooseClass(f, 2));
    rewriteInPlace(good);
    EXPECT_EQ(f->CurrentClass(), 2);

    f->StringGrid1->SetCells(G::colName, 1, "새이름");
    dialogs->Calls.clear();
    ClickControl(f->SpeedButton2);
    for (const AnsiString& t : MessageTexts()) EXPECT_NE(t, "저장이 완료되었습니다");
    EXPECT_EQ(Get(1, 2, 1).Name, "첫째");
    EXPECT_EQ(Get(1, 2, 2).Name, "둘째");
    EXPECT_EQ(Get(1, 2, 2).Sex, 2);

    // Closing does not write the class either; the register is as it was.
    dialogs->Calls.clear();
    ClickControl(f->SpeedButton1);
    EXPECT_TRUE(RunUntil([&] { return main->MDIChildCount() == 0; }));
    EXPECT_EQ(Get(1, 2, 2).Name, "둘째");
}

TEST_F(RegisterForm, WithoutAClassNothingIsSavedAndNoSuccessIsReported) {
    Start(0, 2, 0);
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox3->Items()->Count(), 0);
    EXPECT_EQ(f->CurrentClass(), 0);
    f->StringGrid1->SetCells(G::colName, 1, "어디에");
    ClickControl(f->SpeedButton2);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장할 학급이 없습니다."});
    EXPECT_EQ(Get(1, 1, 1).Name, "");
}

TEST_F(RegisterForm, SlotsWithoutARecordAreReportedInsteadOfASuccess) {
    Start();
    {
        TTable t(nullptr);
        t.SetDatabaseName(Data());
        t.SetTableName(student::kTableName);
        t.Open();
        for (int n : {5, 6}) {
            ASSERT_TRUE(student::LocateSlot(&t, 1, 3, n));
            t.Delete();
        }
        t.Close();
    }
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    ChooseClass(f, 3);
    f->StringGrid1->SetCells(G::colName, 4, "있음");
    f->StringGrid1->SetCells(G::colName, 5, "없음");
    f->StringGrid1->SetCells(G::colZip, 6, "   -");  // an empty mask holds nothing
    ClickControl(f->SpeedButton2);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Caption, "저장에러");
    EXPECT_NE(dialogs->Calls[0].Text.find(": 5"), AnsiString::npos) << dialogs->Calls[0].Text;
    EXPECT_EQ(dialogs->Calls[0].Text.find("6"), AnsiString::npos);
    EXPECT_EQ(f->UnsavedNumbers(), std::vector<int>{5});
    EXPECT_EQ(Get(1, 3, 4).Name, "있음");
}

TEST_F(RegisterForm, TheHiddenColumnIsNeverEnteredAndEachColumnShowsItsHint) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    g->FocusCell(G::colStatus, 2, true);
    Key(f, KeyRight);
    EXPECT_EQ(g->Col(), G::colSex);
    Key(f, qtdrv::Key_Left);
    EXPECT_EQ(g->Col(), G::colStatus);
    g->SetCol(G::colJumin);
    EXPECT_EQ(g->Col(), G::colStatus);

    g->FocusCell(G::colOrinum, 2, true);
    const AnsiString hint = f->Panel1->Caption();
    EXPECT_EQ(hint.size(), 96u);
    EXPECT_EQ(hint.rfind("[입력방식]  C/S고유번호는", 0), 0u);
    g->FocusCell(G::colSkill, 2, true);
    EXPECT_EQ(f->Panel1->Caption().size(), 100u);

    // Shown, the column's number gives the sex on Enter.
    g->SetColWidths(G::colJumin, 110);
    const std::pair<const char*, const char*> cases[] = {
        {"900101-1234567", "남"}, {"900101-2234567", "여"}, {"050101-3234567", ""}, {"", ""}};
    for (const auto& [jumin, sex] : cases) {
        g->SetCells(G::colJumin, 30, jumin);
        g->SetCells(G::colSex, 30, "여");
        g->FocusCell(G::colJumin, 30, true);
        Key(f, qtdrv::Key_Return);
        EXPECT_EQ(Cell(f, G::colSex, 30), sex) << jumin;
    }
}

TEST_F(RegisterForm, TheGridPaintsItsColumnsInTwoColoursAndTheCurrentCellInNavy) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    g->FocusCell(G::colName, 2, true);
    TBitmap bmp(g->Width(), g->Height(), pf24bit);
    g->PaintTo(bmp.Canvas(), 0, 0);
    auto at = [&](int c, int r) {
        const TRect rc = g->CellRect(c, r);
        return bmp.Canvas()->Pixels(rc.Right - 2, rc.Bottom - 2);
    };
    EXPECT_EQ(at(G::colName, 2), TColor(0x800000));
    EXPECT_EQ(at(G::colName, 3), TColor(0xFEFEF1));
    EXPECT_EQ(at(G::colStatus, 3), TColor(0xFDE8C1));
    EXPECT_EQ(at(G::colSex, 3), TColor(0xFDE8C1));
    EXPECT_EQ(at(G::colOrinum, 3), TColor(0xFEFEF1));
    EXPECT_EQ(ColorDistance(at(G::colNumber, 3), TColor(0xD8D8D8)), 0);
}

TEST_F(RegisterForm, TheClearingButtonSavesFirstAndShowsTheRegisterAfter) {
    Start();
    Put(1, 1, 1, {"그대로", 1, 1, 1});
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    f->StringGrid1->SetCells(G::colName, 2, "먼저저장");
    bool shown = false;
    TTimer closer(nullptr);
    closer.SetInterval(20);
    closer.SetOnTimer([&](TObject*) {
        if (!StuClearF || !StuClearF->Modal()) return;
        shown = true;
        // Meanwhile another writer changes the register.
        Put(1, 1, 1, {"바뀜", 1, 1, 1});
        ClickControl(StuClearF->Button_Close);
    });
    closer.SetEnabled(true);
    ClickControl(f->SpeedButton4);
    closer.SetEnabled(false);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Get(1, 1, 2).Name, "먼저저장");
    EXPECT_EQ(Cell(f, G::colName, 1), "바뀜") << "reloaded after the dialog";
    EXPECT_EQ(Cell(f, G::colName, 2), "먼저저장");
}

TEST_F(RegisterForm, TheSearchAnimationPlaysWhileAClassLoadsOnActivation) {
    Start();
    TstdForm1* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Animate1->CommonAVI(), aviFindFile);
    EXPECT_FALSE(f->Animate1->Visible());
    EXPECT_FALSE(f->Animate1->Active());
    Put(1, 1, 1, {"새이름", 1, 1, 1});
    bool shownWhenStarted = false;
    AnsiString shownWhenStopped;
    f->Animate1->OnStart = [&](TObject*) { shownWhenStarted = f->Animate1->Visible(); };
    f->Animate1->OnStop = [&](TObject*) { shownWhenStopped = Cell(f, G::colName, 1); };
    f->FormActivate(f);
    EXPECT_TRUE(shownWhenStarted);
    EXPECT_EQ(shownWhenStopped, "새이름") << "stopped once the class was loaded";
    EXPECT_FALSE(f->Animate1->Visible());
    EXPECT_FALSE(f->Animate1->Active());
}

// ---- Two teachers on one class ------------------------------------------------------------
// The colleague works in this program (a second register form) or in another copy of it (a
// child process that had the class loaded as this form has).
class RegisterColleague : public RegisterForm {
protected:
    // A year folder made anew, pupils 7 and 8 of grade 1, class 1 in it, and the form open.
    TstdForm1* OpenAfresh() {
        std::filesystem::remove_all(dir.File("2012data"));
        Start();
        Put(1, 1, 7, {"김일곱", 1, 1, 1, "", "", "", "101-007", "서울 일곱"});
        Put(1, 1, 8, {"박여덟", 1, 2, 1, "", "", "", "101-008", "서울 여덟"});
        return Open();
    }
    // The colleague types into the class (change) and saves; the messages the colleague saw.
    std::vector<AnsiString> ColleagueSaves(TstdForm1* mine, bool otherProgram,
                                           const std::function<void(TstdForm1*)>& change) {
        auto work = [&](TstdForm1* f) {
            const std::size_t from = dialogs->Calls.size();
            change(f);
            f->SpeedButton2Click(nullptr);
            std::vector<AnsiString> seen;
            for (std::size_t i = from; i < dialogs->Calls.size(); ++i) seen.push_back(dialogs->Calls[i].Text);
            return seen;
        };
        if (!otherProgram) {
            auto* theirs = new TstdForm1(Application);
            theirs->AfterConstruction();
            RunUntil([&] { return main->ActiveMDIChild() == theirs; });
            return work(theirs);
        }
        // The child's own questions, if any, take its copy of the queued answers.
        const int code = zvtest::WaitChild(zvtest::StartChild([&] {
            const std::vector<AnsiString> seen = work(mine);
            return !seen.empty() && seen.back() == "저장이 완료되었습니다" ? 0 : 1;
        }));
        return {code == 0 ? AnsiString("저장이 완료되었습니다") : AnsiString("child ") + IntToStr(code)};
    }
    static void PutZip(TstdForm1* f, int row, const AnsiString& zip) { f->StringGrid1->SetCells(G::colZip, row, zip); }
};

// B changes pupil 7's postal code and pupil 8's name and saves; A, whose grid still shows
// 101-007, changes only pupil 7's C/S number and saves. Before: A's save wrote the whole row
// back, 101-007 with it, and reported success.
TEST_F(RegisterColleague, ASaveWritesOnlyTheFieldsThisFormChanged) {
    for (bool otherProgram : {false, true}) {
        SCOPED_TRACE(otherProgram ? "another copy" : "this program");
        TstdForm1* a = OpenAfresh();
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(Cell(a, G::colZip, 7), "101-007");
        const auto seen = ColleagueSaves(a, otherProgram, [](TstdForm1* b) {
            PutZip(b, 7, "999-999");
            b->StringGrid1->SetCells(G::colName, 8, "박여덟이");
        });
        ASSERT_EQ(seen, std::vector<AnsiString>{"저장이 완료되었습니다"});
        ASSERT_EQ(Get(1, 1, 7).Zip, "999-999");

        dialogs->Calls.clear();
        a->StringGrid1->SetCells(G::colOrinum, 7, "12345678");
        a->StringGrid1->SetCells(G::colJuso, 8, "부산 여덟");
        a->SpeedButton2Click(nullptr);
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장이 완료되었습니다"}) << "nothing is asked";
        const TSlot seven = Get(1, 1, 7), eight = Get(1, 1, 8);
        EXPECT_EQ(seven.Zip, "999-999") << "the colleague's postal code stays";
        EXPECT_EQ(seven.Orinum, "12345678");
        EXPECT_EQ(seven.Name, "김일곱");
        EXPECT_EQ(eight.Name, "박여덟이") << "the colleague's name of another field of a typed row stays";
        EXPECT_EQ(eight.Juso, "부산 여덟");
        // The grid shows what the register holds; saving again writes and asks nothing.
        EXPECT_EQ(Cell(a, G::colZip, 7), "999-999");
        EXPECT_EQ(Cell(a, G::colName, 8), "박여덟이");
        EXPECT_FALSE(a->Modified());
        a->StringGrid1->SetCells(G::colBohoja, 7, "김보호");
        a->SpeedButton2Click(nullptr);
        EXPECT_EQ(Get(1, 1, 7).Zip, "999-999");
        EXPECT_EQ(Get(1, 1, 7).Bohoja, "김보호");
        EXPECT_EQ(Get(1, 1, 8).Name, "박여덟이");
        TearDown();
        SetUp();
    }
}

struct TRegisterAnswer {
    const char* Label;
    int Answer;
};

// Both changed pupil 7's postal code: the save asks, naming the pupil, the field and both
// values. 예 writes this form's, 아니오 keeps the colleague's and saves the rest, 취소 saves
// nothing and keeps the typed rows. Before: A's value went over B's without a question.
TEST_F(RegisterColleague, WhereBothChangedAFieldTheSaveAsks) {
    const TRegisterAnswer answers[] = {{"예", IDYES}, {"아니오", IDNO}, {"취소", IDCANCEL}};
    for (bool otherProgram : {false, true}) {
        for (const TRegisterAnswer& c : answers) {
            SCOPED_TRACE(std::string(c.Label) + (otherProgram ? ", another copy" : ", this program"));
            TstdForm1* a = OpenAfresh();
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(ColleagueSaves(a, otherProgram, [](TstdForm1* b) { PutZip(b, 7, "999-999"); }),
                      std::vector<AnsiString>{"저장이 완료되었습니다"});
            dialogs->Calls.clear();
            PutZip(a, 7, "555-555");
            a->StringGrid1->SetCells(G::colOrinum, 7, "12345678");
            a->StringGrid1->SetCells(G::colStatus, 8, "7");  // 자퇴
            dialogs->QueueAnswer(c.Answer);
            a->SpeedButton2Click(nullptr);
            ASSERT_GE(dialogs->Calls.size(), 1u);
            const zvtest::TMessageBoxCall& q = dialogs->Calls[0];
            EXPECT_EQ(q.Caption, "사용자 확인");
            EXPECT_EQ(q.Flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
            EXPECT_EQ(q.Text.find("1학년 1반을 불러온 뒤에 다른 사용자가 같은 항목을 바꾸어 저장했습니다.\n"), 0u) << q.Text;
            EXPECT_NE(q.Text.find("  7번 김일곱 우편번호: 이 화면 555-555, 저장된 값 999-999\n"), AnsiString::npos) << q.Text;
            EXPECT_EQ(q.Text.find("C/S"), AnsiString::npos) << "only the postal code was changed by both";
            if (c.Answer == IDCANCEL) {
                EXPECT_EQ(dialogs->Calls.size(), 1u) << "no completion, no other message";
                EXPECT_EQ(Get(1, 1, 7).Zip, "999-999");
                EXPECT_EQ(Get(1, 1, 7).Orinum, "") << "nothing saved";
                EXPECT_EQ(Get(1, 1, 8).Status, 1);
                EXPECT_EQ(Cell(a, G::colZip, 7), "555-555") << "the typed rows stay";
                EXPECT_TRUE(a->Modified());
            } else {
                ASSERT_EQ(dialogs->Calls.size(), 2u);
                EXPECT_EQ(dialogs->Calls[1].Text, "저장이 완료되었습니다");
                const AnsiString kept = c.Answer == IDYES ? "555-555" : "999-999";
                EXPECT_EQ(Get(1, 1, 7).Zip, kept);
                EXPECT_EQ(Get(1, 1, 7).Orinum, "12345678");
                EXPECT_EQ(Get(1, 1, 8).Status, 7);
                EXPECT_EQ(Get(1, 1, 8).Type, 0) << "withdrawn: no type";
                EXPECT_EQ(Cell(a, G::colZip, 7), kept);
            }
            TearDown();
            SetUp();
        }
    }
}

// While the question is up, the colleague saves the postal code once more: the answer given
// about the first value does not stand for the second, which is asked about again.
TEST_F(RegisterColleague, TheQuestionIsAskedAgainWhenTheColleagueSavedMeanwhile) {
    TstdForm1* a = OpenAfresh();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(ColleagueSaves(a, true, [](TstdForm1* b) { PutZip(b, 7, "999-999"); }),
              std::vector<AnsiString>{"저장이 완료되었습니다"});
    dialogs.reset();
    auto watching = std::make_unique<zvtest::TWatchingDialogs>();
    zvtest::TWatchingDialogs* w = watching.get();
    dialogs = std::move(watching);
    bool again = false;
    w->OnBox = [&](const AnsiString& text) {
        if (again || text.find("다른 사용자가 같은 항목을") == AnsiString::npos) return;
        again = true;
        // This copy, forked as the box shows, also changed the code: its own save answers 예
        // (the queue's first answer in its copy).
        ASSERT_EQ(ColleagueSaves(a, true, [](TstdForm1* b) { PutZip(b, 7, "777-777"); }),
                  std::vector<AnsiString>{"저장이 완료되었습니다"});
    };
    PutZip(a, 7, "555-555");
    w->QueueAnswer(IDYES);  // about 999-999: no longer there
    w->QueueAnswer(IDNO);   // about 777-777: kept
    a->SpeedButton2Click(nullptr);
    ASSERT_TRUE(again);
    ASSERT_EQ(w->Calls.size(), 3u) << "asked twice, then the completion";
    EXPECT_NE(w->Calls[0].Text.find("이 화면 555-555, 저장된 값 999-999\n"), AnsiString::npos) << w->Calls[0].Text;
    EXPECT_NE(w->Calls[1].Text.find("이 화면 555-555, 저장된 값 777-777\n"), AnsiString::npos) << w->Calls[1].Text;
    EXPECT_EQ(w->Calls[2].Text, "저장이 완료되었습니다");
    EXPECT_EQ(Get(1, 1, 7).Zip, "777-777");
    EXPECT_EQ(Cell(a, G::colZip, 7), "777-777");
}

// The close button and the closing of the window keep the colleague's save too; 취소 at the
// question keeps the form open with its rows.
TEST_F(RegisterColleague, ClosingAsksAsSavingDoes) {
    TstdForm1* a = OpenAfresh();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(ColleagueSaves(a, true, [](TstdForm1* b) { PutZip(b, 7, "999-999"); }),
              std::vector<AnsiString>{"저장이 완료되었습니다"});
    dialogs->Calls.clear();
    PutZip(a, 7, "555-555");
    dialogs->QueueAnswer(IDCANCEL);
    a->SpeedButton1Click(nullptr);
    Application->ProcessMessages();
    ASSERT_EQ(main->MDIChildCount(), 1) << "back to the form";
    EXPECT_EQ(Get(1, 1, 7).Zip, "999-999");
    dialogs->QueueAnswer(IDNO);
    a->SpeedButton1Click(nullptr);
    EXPECT_TRUE(RunUntil([&] { return main->MDIChildCount() == 0; }));
    EXPECT_EQ(Get(1, 1, 7).Zip, "999-999");
    EXPECT_EQ(MessageTexts().size(), 2u) << "the two questions only";
}

}  // namespace
}  // namespace formstest
