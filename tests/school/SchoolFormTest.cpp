// The school basic data form: loading the record and the settings, the choices, the school
// search, saving and closing.
#include <cstdio>

#include "platform/db/DBTables.h"
#include "shared/SchoolRecord.h"
#include "shared/TableTemplates.h"
#include "tests/school/SchoolFixture.h"

namespace schooltest {
namespace {

using formstest::ClickControl;
using formstest::ColorDistance;

// Reads the form's own table, so a value shows here as soon as the form sets it, even before a
// save; Field reads what has reached the file. Tests compare the two to tell "set" from "stored".
AnsiString Buffer(TschoolForm1* f, const char* field) { return school::ReadText(f->Table1, field); }

// Full round trip: values from the file reach the controls, edits reach the settings files and the
// record, and a second form shows them again. Save and close each store their own share, so both
// are checked before reopening.
TEST_F(SchoolTest, ChangesSavedAndClosedComeBackOnReopening) {
    SetFields({{school::SNAME, "별빛예시중학교"}, {school::ZIP, "1"}, {school::ONEEND, "5"},
               {school::TWOEND, "6"}, {school::THREEEND, "7"}, {school::CTYPE, "3"},
               {school::RTYPE, "2"}, {school::RPORT, "2"}, {school::SCODE, "3"}, {school::GITA, "2"},
               {school::JUSO, "서울특별시 예시구 별빛로 1"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(f->Caption(), "학교자료입력");
    EXPECT_EQ(f->FormStyle(), fsMDIChild);
    EXPECT_EQ(f->Owner(), Application);
    EXPECT_EQ(f->DBEdit1->GetText(), "별빛예시중학교");
    // The region is stored as the list index itself, with no offset, because index 0 stands for no
    // region chosen: "1" selects index 1.
    EXPECT_EQ(f->ComboBox13->ItemIndex(), 1);
    EXPECT_EQ(f->CSpinEdit1->Value(), 5);
    EXPECT_EQ(f->CSpinEdit2->Value(), 6);
    EXPECT_EQ(f->CSpinEdit3->Value(), 7);
    // The other codes count from one in the record while the lists count from zero, so CTYPE "3"
    // shows as index 2 and RTYPE "2" as index 1.
    EXPECT_EQ(f->ComboBox1->ItemIndex(), 2);
    EXPECT_EQ(f->ComboBox6->ItemIndex(), 1);
    EXPECT_EQ(f->ComboBox7->ItemIndex(), 1);
    EXPECT_EQ(f->ComboBox4->ItemIndex(), 2);
    EXPECT_EQ(f->ComboBox2->ItemIndex(), 1);
    // The list holds the directory's rows for the stored name.
    ASSERT_TRUE(f->Query1->Active());
    EXPECT_EQ(f->Query1->RecordCount(), 1);

    f->DBEdit3->SetText("경기도 예시시 새길 10");
    f->DBEdit4->SetText("031-000-1234");
    f->DBEdit2->SetText("000-111");
    // Set without Choose, so the test raises no change event for it. The save below therefore
    // leaves ZIP at "1", and the close has to take the region from the list.
    f->ComboBox13->SetItemIndex(8);  // 경기
    f->CSpinEdit1->SetValue(9);
    f->CSpinEdit3->SetValue(12);
    Choose(f->ComboBox1, 41);  // card type 42
    Choose(f->ComboBox6, 4);
    Choose(f->ComboBox7, 3);
    Choose(f->ComboBox4, 0);
    Choose(f->ComboBox9, 2);
    Choose(f->ComboBox10, 1);
    Choose(f->ComboBox11, 0);
    Choose(f->ComboBox5, 0);
    Choose(f->ComboBox2, 0);
    ClickControl(f->SpeedButton2);

    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "저장이 완료되었습니다.");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자 확인");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OK));
    // The settings hold list indexes where the record holds one-based codes: reader index 4 is "4"
    // here but RTYPE "5" below, port index 3 is "3" here and RPORT "4". OmrCount is a count, so
    // its list's index 0 is written as "1".
    const std::pair<const char*, const char*> settings[] = {
        {"Reader", "4"}, {"Port", "3"}, {"Baud", "0"}, {"Parity", "2"},
        {"Databit", "1"}, {"Stopbit", "0"}, {"OmrCount", "1"}, {"ScanSensorShow", "0"}};
    for (const auto& [key, value] : settings) EXPECT_EQ(ReaderSet(key), value) << key;
    EXPECT_EQ(Screen("screenkind"), "0");
    EXPECT_EQ(Screen("zipcode"), "000-111");
    // TWOEND was not edited and must come through the save unchanged at "6", between its two
    // changed neighbours.
    const std::pair<const char*, const char*> fields[] = {
        {school::JUSO, "경기도 예시시 새길 10"}, {school::TEL, "031-000-1234"},
        {school::ONEEND, "9"}, {school::TWOEND, "6"}, {school::THREEEND, "12"},
        {school::CTYPE, "42"}, {school::RTYPE, "5"}, {school::RPORT, "4"},
        {school::SCODE, "1"}, {school::GITA, "1"},
        {school::ZIP, "1"}};  // saving leaves the region to the close
    for (const auto& [field, value] : fields) EXPECT_EQ(Field(field), value) << field;

    ASSERT_TRUE(CloseWithButton(f));
    EXPECT_EQ(Field(school::ZIP), "8");

    // A new form: f was freed above, so g may well be at its address.
    TschoolForm1* g = Open();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->Loaded());
    EXPECT_EQ(g->ComboBox13->ItemIndex(), 8);
    EXPECT_EQ(g->DBEdit3->GetText(), "경기도 예시시 새길 10");
    EXPECT_EQ(g->DBEdit2->GetText(), "000-111");
    EXPECT_EQ(g->CSpinEdit1->Value(), 9);
    EXPECT_EQ(g->CSpinEdit3->Value(), 12);
    EXPECT_EQ(g->ComboBox1->ItemIndex(), 41);
    EXPECT_EQ(g->ComboBox6->ItemIndex(), 4);
    EXPECT_EQ(g->ComboBox7->ItemIndex(), 3);
    EXPECT_EQ(g->ComboBox4->ItemIndex(), 0);
    EXPECT_EQ(g->ComboBox9->ItemIndex(), 2);
    EXPECT_EQ(g->ComboBox10->ItemIndex(), 1);
    EXPECT_EQ(g->ComboBox11->ItemIndex(), 0);
    EXPECT_EQ(g->ComboBox5->ItemIndex(), 0);
    EXPECT_EQ(g->ComboBox2->ItemIndex(), 0);
}

// No click on the save button here: the close alone must store the class counts and the card type.
// List index 6 becomes CTYPE "7", and ZIP is written back as the "15" it was loaded with.
TEST_F(SchoolTest, ClosingStoresTheClassesAndCardTypeWithoutSaving) {
    SetFields({{school::SNAME, "노을예시중학교"}, {school::ZIP, "15"}, {school::ONEEND, "3"},
               {school::CTYPE, "1"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    f->CSpinEdit1->SetValue(4);
    f->CSpinEdit2->SetValue(2);
    Choose(f->ComboBox1, 6);
    ASSERT_TRUE(CloseWithButton(f));
    EXPECT_EQ(Field(school::ONEEND), "4");
    EXPECT_EQ(Field(school::TWOEND), "2");
    EXPECT_EQ(Field(school::CTYPE), "7");
    EXPECT_EQ(Field(school::ZIP), "15");
    EXPECT_FALSE(dir.Exists("ini/ReaderSet.ini")) << "only saving writes the reader settings";
}

// Closing the program asks the open form before it ends it without its close event.
TEST_F(SchoolTest, ClosingTheProgramStoresWhatTheOpenFormHolds) {
    SetFields({{school::SNAME, "노을예시중학교"}, {school::ZIP, "15"}, {school::ONEEND, "3"},
               {school::CTYPE, "1"}, {school::GITA, "1"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    f->CSpinEdit1->SetValue(5);
    Choose(f->ComboBox1, 6);
    Choose(f->ComboBox2, 1);
    // The file is read only after the form is deleted, so what this query stores must also outlast
    // a form that is freed without its close event. The values arrive as a save would write them:
    // index 6 as CTYPE "7", index 1 as GITA "2".
    ASSERT_TRUE(frame->CloseQuery());
    delete f;  // the program's end frees its forms as they are
    EXPECT_EQ(Field(school::ONEEND), "5");
    EXPECT_EQ(Field(school::CTYPE), "7");
    EXPECT_EQ(Field(school::GITA), "2");
    EXPECT_EQ(Field(school::ZIP), "15");
}

// One opening of the form: the settings and record codes it finds, then the zero-based list
// indexes it should show. An index of -1 means nothing is selected. Empty Settings still make a
// file, with just the section heading in it.
struct ReaderCase {
    const char* Name;
    const char* Settings;  // the [Set] lines; nullptr: no settings file
    const char* Rtype;
    const char* Rport;
    const char* Scode;
    int Reader, Port, Speed, Parity, Databits, Stopbits, CardKinds;
    bool Checked, CheckVisible;
};

TEST_F(SchoolTest, ReaderSettingsTakeTheirDefaultsAndFallBackOnTheRecord) {
    // A usable Reader or Port in the settings wins; otherwise the record's code minus one is
    // shown, so RTYPE "5" gives index 4 and Reader=10 beats it. Parity, Databit and Stopbit have
    // no field to fall back on and default to 1, 0 and 1. OmrCount=3 shows as index 2.
    const ReaderCase cases[] = {
        {"no settings file, codes 0", nullptr, "0", "0", "", 0, 0, 0, 1, 0, 1, 0, false, false},
        {"no keys: the record's reader and port", "", "5", "3", "2", 4, 2, 1, 1, 0, 1, 0, false, false},
        {"the second scanner", "Reader=10\r\nScanSensorShow=1\r\n", "5", "1", "1", 10, 0, 0, 1, 0, 1, 0,
         true, true},
        {"-1 takes the record", "Reader=-1\r\nPort=-1\r\n", "7", "4", "3", 6, 3, 2, 1, 0, 1, 0, false, false},
        {"no number reads as missing", "Reader=abc\r\nPort=x\r\n", "2", "2", "1", 1, 1, 0, 1, 0, 1, 0,
         false, false},
        {"outside the lists", "Reader=15\r\nPort=9\r\nParity=7\r\n", "3", "2", "1", 2, 1, 0, -1, 0, 1, 0,
         false, false},
        {"the record's speed wins over Baud", "Baud=2\r\n", "1", "1", "1", 0, 0, 0, 1, 0, 1, 0, false, false},
        {"speed above 3 reads as 9600", "", "1", "1", "5", 0, 0, 0, 1, 0, 1, 0, false, false},
        {"every key", "Reader=3\r\nPort=1\r\nBaud=0\r\nParity=0\r\nDatabit=1\r\nStopbit=0\r\nOmrCount=3\r\n"
                      "ScanSensorShow=0\r\n",
         "9", "4", "2", 3, 1, 1, 0, 1, 0, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Settings from the case before must not leak into this one, so the file is either
        // rewritten or removed. The removal's result is ignored because the file need not exist
        // yet.
        if (c.Settings) WriteReaderSet(c.Settings);
        else std::remove(dir.File("ini/ReaderSet.ini").c_str());
        SetFields({{school::RTYPE, c.Rtype}, {school::RPORT, c.Rport}, {school::SCODE, c.Scode}});
        TschoolForm1* f = Open();
        ASSERT_TRUE(f->Loaded());
        EXPECT_EQ(f->ComboBox6->ItemIndex(), c.Reader);
        EXPECT_EQ(f->ComboBox7->ItemIndex(), c.Port);
        EXPECT_EQ(f->ComboBox4->ItemIndex(), c.Speed);
        // Parity differs from the reader and port when its number lies outside the list: Parity=7
        // leaves the list without a selection instead of taking the default of 1.
        EXPECT_EQ(f->ComboBox9->ItemIndex(), c.Parity);
        EXPECT_EQ(f->ComboBox10->ItemIndex(), c.Databits);
        EXPECT_EQ(f->ComboBox11->ItemIndex(), c.Stopbits);
        EXPECT_EQ(f->ComboBox12->ItemIndex(), c.CardKinds);
        EXPECT_EQ(f->CheckBox1->Checked(), c.Checked);
        EXPECT_EQ(f->CheckBox1->Visible(), c.CheckVisible);
        // 19200 shows the switch settings in the list's place from the start.
        EXPECT_EQ(f->Image1->Visible(), c.Speed == 1);
        EXPECT_EQ(f->DBGrid1->Visible(), c.Speed != 1);
        // The speed is stored in the record at once, as the list shows it.
        EXPECT_EQ(Buffer(f, school::SCODE), IntToStr(c.Speed + 1));
        ASSERT_TRUE(CloseWithButton(f)) << "an empty name closes with region 0";
        EXPECT_EQ(Field(school::ZIP), "0");
        EXPECT_EQ(Field(school::SCODE), IntToStr(c.Speed + 1));
    }
    EXPECT_TRUE(MessageTexts().empty());
}

// Scanners sit in the reader list but have no reader type of their own in the record. The first
// half picks one together with card type 62, the second half goes back to a plain reader and
// checks that the scanner's extras are gone.
TEST_F(SchoolTest, ScannersLeaveTheReaderTypeAndOnlyCardType62ChoosesCardKinds) {
    SetFields({{school::SNAME, "한울예시중학교"}, {school::ZIP, "16"}, {school::RTYPE, "4"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    EXPECT_FALSE(f->ComboBox12->Visible());
    Choose(f->ComboBox6, 10);
    EXPECT_TRUE(f->CheckBox1->Visible());
    // Index 10 would be type 11 by the usual offset. The record keeps the "4" it had, and only the
    // Reader setting remembers the scanner.
    EXPECT_EQ(Buffer(f, school::RTYPE), "4");
    f->CheckBox1->SetChecked(true);
    Choose(f->ComboBox1, 61);  // 62
    EXPECT_TRUE(f->Label23->Visible());
    EXPECT_TRUE(f->ComboBox12->Visible());
    // The list starts at one kind, so index 3 is saved as OmrCount "4".
    Choose(f->ComboBox12, 3);
    ClickControl(f->SpeedButton2);
    EXPECT_EQ(ReaderSet("Reader"), "10");
    EXPECT_EQ(ReaderSet("ScanSensorShow"), "1");
    EXPECT_EQ(ReaderSet("OmrCount"), "4");
    EXPECT_EQ(Field(school::RTYPE), "4");
    EXPECT_EQ(Field(school::CTYPE), "62");

    Choose(f->ComboBox1, 60);  // 61
    EXPECT_FALSE(f->ComboBox12->Visible());
    Choose(f->ComboBox6, 8);
    EXPECT_FALSE(f->CheckBox1->Visible());
    // With card type 61 the list of card kinds is hidden, and the save must not keep its former
    // choice: OmrCount drops from "4" to "1" and the list returns to index 0. Reader index 8 is an
    // ordinary type again and is stored as "9".
    ClickControl(f->SpeedButton2);
    EXPECT_EQ(ReaderSet("OmrCount"), "1");
    EXPECT_EQ(f->ComboBox12->ItemIndex(), 0);
    EXPECT_EQ(Field(school::RTYPE), "9");
    EXPECT_EQ(Field(school::CTYPE), "61");
}

// ZIP has two meanings. Numbers from 0 to 18 are regions; other text such as "612-021", or "19"
// just past the last region, is taken as a postal code and moved to the settings, leaving region
// 0.
TEST_F(SchoolTest, TheRegionFieldSelectsARegionOrCarriesAnOldPostalCode) {
    struct Case {
        const char* Zip;
        int Region;
        const char* ZipCode;  // the settings' postal code afterwards (was "111-222")
    } cases[] = {
        {"7", 7, "111-222"},
        {"18", 18, "111-222"},
        {"612-021", 0, "612-021"},
        {"19", 0, "19"},
        // No region chosen yet is no postal code: the stored one stays.
        {"", 0, "111-222"},
        {"0", 0, "111-222"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Zip);
        // Written afresh in each pass, since a case that carries a postal code over replaces this
        // one.
        WriteScreen("zipcode=111-222\r\n");
        SetFields({{school::ZIP, c.Zip}});
        TschoolForm1* f = Open();
        ASSERT_TRUE(f->Loaded());
        EXPECT_EQ(f->ComboBox13->ItemIndex(), c.Region);
        EXPECT_EQ(Screen("zipcode"), c.ZipCode);
        EXPECT_EQ(f->DBEdit2->GetText(), c.ZipCode);
        // No school name is set in these cases, so even region 0 does not hold the form open.
        ASSERT_TRUE(CloseWithButton(f));
    }
}

TEST_F(SchoolTest, TheReadingScreenKindOfTheSettingsOrOfTheRun) {
    // The last case guards against reading only the leading digits: "0x" taken as 0 would show the
    // half screen, where the whole text must count as no number and leave the 1 of the run.
    struct Case {
        const char* Name;
        const char* Settings;
        int Shown;
    } cases[] = {
        {"no key: the form's own", "", 1},
        {"half screen", "screenkind=0\r\n", 0},
        {"full screen", "screenkind=1\r\n", 1},
        {"not a number: as no key", "screenkind=abc\r\n", 1},
        {"not a number after digits", "screenkind=0x\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The variable outlives the form, so it is put back to 1 for each case; otherwise a kind
        // left by an earlier opening could decide what a case without a usable key shows.
        ReadingScreenKind = 1;
        WriteScreen(c.Settings);
        SetFields({{school::ONEEND, "11"}, {school::CTYPE, "5"}});
        TschoolForm1* f = Open();
        // The rest of the record loads all the same.
        EXPECT_TRUE(f->Loaded());
        EXPECT_EQ(f->ComboBox5->ItemIndex(), c.Shown);
        EXPECT_EQ(f->CSpinEdit1->Value(), 11);
        EXPECT_EQ(f->ComboBox1->ItemIndex(), 4);
        ASSERT_TRUE(CloseWithButton(f));
    }
    EXPECT_TRUE(MessageTexts().empty());

    // Without a key the run's last choice shows, and saving stores what shows.
    WriteScreen("");
    TschoolForm1* f = Open();
    // This changes the kind for the run only. The form is closed without a save, so the 0 shown by
    // the next form cannot come from the settings file, which has no key.
    Choose(f->ComboBox5, 0);
    ASSERT_TRUE(CloseWithButton(f));
    f = Open();
    EXPECT_EQ(f->ComboBox5->ItemIndex(), 0);
    // A region is chosen so that the save cannot be stopped for lack of one.
    f->ComboBox13->SetItemIndex(2);
    ClickControl(f->SpeedButton2);
    EXPECT_EQ(Screen("screenkind"), "0");
}

// The same check guards two ways out, the save and the close. After each refusal the file is read
// to show that nothing was stored in part.
TEST_F(SchoolTest, RegionZeroStopsSavingAndClosingANamedSchool) {
    SetFields({{school::SNAME, "별빛예시중학교"}, {school::ZIP, "0"}, {school::ONEEND, "4"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    f->CSpinEdit1->SetValue(8);
    ClickControl(f->SpeedButton2);
    ASSERT_EQ(MessageTexts(), std::vector<AnsiString>{"지역을 선택해주세요"});
    // The region is checked before the first write: neither settings file has gained a key and the
    // record still has its 4 classes, not the 8 in the control.
    EXPECT_FALSE(dir.Exists("ini/ReaderSet.ini"));
    EXPECT_EQ(Screen("screenkind"), "");
    EXPECT_EQ(Field(school::ONEEND), "4");

    // Passing false keeps the wait short, as the form is expected to refuse. The refusal must give
    // its own message, hence the count of two.
    EXPECT_FALSE(CloseWithButton(f, false)) << "the form stays open";
    EXPECT_EQ(MessageTexts().size(), 2u);
    EXPECT_EQ(MessageTexts().back(), "지역을 선택해주세요");
    EXPECT_EQ(Field(school::ONEEND), "4");

    // Without a name it closes, storing region 0 and the classes.
    f->DBEdit1->SetText("");
    ASSERT_TRUE(CloseWithButton(f));
    EXPECT_EQ(Field(school::ZIP), "0");
    EXPECT_EQ(Field(school::SNAME), "");
    // The 8 typed before both refusals is still in the control and is stored now, so a refused
    // close must not reset what was entered.
    EXPECT_EQ(Field(school::ONEEND), "8");
}

TEST_F(SchoolTest, EnterStoresThePrincipalsWithoutSpacesCutToTheirWidth) {
    struct Case {
        // A pointer to member lets one loop drive either edit of the same form.
        TDBEdit* TschoolForm1::*Edit;
        const char* Field;
        const char* Typed;
        const char* Stored;
    } cases[] = {
        {&TschoolForm1::DBEdit5, school::JANG, "홍 길 동", "홍길동"},
        {&TschoolForm1::DBEdit5, school::JANG, "가나다라마", "가나다라마"},
        // The tenth byte would be half of 마: the cut keeps whole characters.
        {&TschoolForm1::DBEdit5, school::JANG, "A가나다라마", "A가나다라"},
        {&TschoolForm1::DBEdit6, school::GAM, "이 순 신", "이순신"},
        {&TschoolForm1::DBEdit6, school::GAM, "A가나다라마바사아자", "A가나다라마바사아"},
    };
    SetFields({{school::SNAME, "솔숲예시중학교"}, {school::ZIP, "8"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TDBEdit* edit = f->*c.Edit;
        edit->SetText(c.Typed);
        // Enter is what strips and cuts the text. The result must reach the record buffer and the
        // edit at once, and the save then carries the same text to the file.
        PressEnter(edit);
        EXPECT_EQ(Buffer(f, c.Field), c.Stored);
        EXPECT_EQ(edit->GetText(), c.Stored);
        ClickControl(f->SpeedButton2);
        EXPECT_EQ(Field(c.Field), c.Stored);
    }
}

TEST_F(SchoolTest, ClassCountsKeepTheirFirstTwoDigits) {
    TschoolForm1* f = Open();
    // Longer input is cut from the right, not clamped or rejected: "305" becomes 30, not 5 or 99.
    const std::pair<const char*, int> cases[] = {{"7", 7}, {"12", 12}, {"123", 12}, {"305", 30}};
    for (const auto& [typed, value] : cases) {
        SCOPED_TRACE(typed);
        f->CSpinEdit2->SetText(typed);
        EXPECT_EQ(f->CSpinEdit2->GetText(), IntToStr(value));
        EXPECT_EQ(f->CSpinEdit2->Value(), value);
    }
}

// Follows a pick from the list into the record. The danger is that writing the name starts a new
// search, which moves the row being copied from.
TEST_F(SchoolTest, PickingASchoolCopiesThePickedRowWhole) {
    // Two more directory rows: one whose name holds another school's name and sorts before
    // it, one whose region name is none of the list's.
    {
        // The table lives in a block of its own so that it is closed and freed before the form
        // opens the directory.
        TTable t(nullptr);
        t.SetDatabaseName(IniFolder);
        t.SetTableName(templates::mhisch::kTableName);
        t.Open();
        const char* const rows[][5] = {
            {"서울", "가람바다예시중학교", "000-007", "서울특별시 예시구 가람길 7", "000-000-0007"},
            {"국외", "먼바다예시한국학교", "999-999", "바다 건너 예시길 9", "000-999-9999"},
        };
        for (const auto& row : rows) {
            t.Append();
            const char* const fields[] = {"areaname", "SCHNAME", "ZIPCODE", "ADDRESS", "TEL"};
            for (int i = 0; i < 5; ++i) t.FieldByName(fields[i])->SetAsString(row[i]);
            t.Post();
        }
        t.Close();
    }
    SetFields({{school::ZIP, "0"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    // The two rows went into the ini folder's directory alone, so a count of 6 shows that the list
    // without a name comes from the other copy. Searches by name read the ini folder, where the
    // new rows are found.
    EXPECT_EQ(f->Query1->RecordCount(), 6) << "an empty name lists the directory of the data folder";

    f->DBEdit1->SetText("바다");
    const char* const listed[] = {"가람바다예시중학교", "먼바다예시한국학교", "바다예시중학교",
                                  "푸른바다예시중학교"};
    // The search matches anywhere in the name and sorts by name, so the school called exactly
    // "바다예시중학교" comes third of four.
    ASSERT_EQ(f->Query1->RecordCount(), 4);
    f->Query1->First();
    for (const char* name : listed) {
        EXPECT_EQ(f->Query1->FieldByName("SCHNAME")->AsString(), name);
        // Stopping here leaves the query on the third row, which is the row that Enter picks
        // below.
        if (AnsiString(name) == "바다예시중학교") break;
        f->Query1->Next();
    }

    // Writing the picked name runs a search in which "가람바다예시중학교" comes first.
    f->DBGrid1->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(f->DBEdit1->GetText(), "바다예시중학교");
    EXPECT_EQ(Buffer(f, school::SNAME), "바다예시중학교");
    // If the fields were read after the name was written, the address and telephone would be those
    // of "가람바다예시중학교", the first row of the new search. The picked row has to be read before
    // anything is set.
    EXPECT_EQ(Buffer(f, school::JUSO), "부산광역시 예시구 바다로 2");
    EXPECT_EQ(Buffer(f, school::TEL), "000-000-0002");
    EXPECT_EQ(f->DBEdit2->GetText(), "000-002");
    EXPECT_EQ(Screen("zipcode"), "000-002");
    // The region follows from the row's region name by its place in the list, here index 3, and is
    // put into the record at once instead of waiting for the close.
    EXPECT_EQ(f->ComboBox13->ItemIndex(), 3);
    EXPECT_EQ(Buffer(f, school::ZIP), "3");
    // Three of the four names contain the full picked name; "먼바다예시한국학교" drops out.
    EXPECT_EQ(f->Query1->RecordCount(), 3) << "the list follows the new name";

    // A row of no known region leaves the region as it is.
    f->DBEdit1->SetText("먼바다");
    // This row's region, "국외", is not in the list. Index 3 from the previous pick therefore stays,
    // while the name, address and telephone are replaced.
    ASSERT_EQ(f->Query1->RecordCount(), 1);
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(Buffer(f, school::SNAME), "먼바다예시한국학교");
    EXPECT_EQ(Buffer(f, school::TEL), "000-999-9999");
    EXPECT_EQ(f->ComboBox13->ItemIndex(), 3);
    EXPECT_EQ(Buffer(f, school::ZIP), "3");

    ClickControl(f->SpeedButton2);
    EXPECT_EQ(Field(school::SNAME), "먼바다예시한국학교");
    EXPECT_EQ(Field(school::JUSO), "바다 건너 예시길 9");
    EXPECT_EQ(Field(school::ZIP), "3");
    // Each search logs its folder and its query into the hidden memo.
    TStrings* log = f->Memo1->Lines();
    ASSERT_GE(log->Count(), 2);
    // The last search wrote the last two lines, so counting back from the end does not depend on
    // how many searches ran before.
    EXPECT_EQ(log->Strings(log->Count() - 2), "- " + IniFolder);
    EXPECT_EQ(log->Strings(log->Count() - 1).substr(0, 9), "- SELECT ");
}

TEST_F(SchoolTest, AMissingDirectoryEmptiesTheListButNotTheRecord) {
    const std::string directory = dir.Read("ini/MHISCH.DBF");
    for (const char* missing : {"ini/MHISCH.DBF", "2010data/MHISCH.DBF"}) {
        SCOPED_TRACE(missing);
        // Both copies are put back before one is removed, so each pass lacks exactly one
        // directory. The first pass breaks the folder used by name searches, the second the data
        // folder.
        dir.Write("ini/MHISCH.DBF", directory);
        dir.Write("2010data/MHISCH.DBF", directory);
        std::remove(dir.File(missing).c_str());
        SetFields({{school::SNAME, "별빛예시중학교"}, {school::ZIP, "1"}, {school::ONEEND, "5"},
                   {school::CTYPE, "3"}});
        // Messages pile up over both passes, so each pass compares with the count before its own
        // opening.
        const std::size_t before = dialogs->Calls.size();
        TschoolForm1* f = Open();
        ASSERT_GT(dialogs->Calls.size(), before) << "the engine's message";
        EXPECT_EQ(dialogs->Calls.back().Flags & MB_ICONSTOP, unsigned(MB_ICONSTOP));
        // A failed list is reported but does not count as a failed load. The later controls must
        // still be filled, or the close would store empty counts over the "5" and "3" in the
        // record.
        EXPECT_TRUE(f->Loaded());
        EXPECT_EQ(f->CSpinEdit1->Value(), 5);
        EXPECT_EQ(f->ComboBox1->ItemIndex(), 2);
        ASSERT_TRUE(CloseWithButton(f));
        EXPECT_EQ(Field(school::ONEEND), "5");
        EXPECT_EQ(Field(school::CTYPE), "3");
    }
}

// Without school.dbf the form opens but counts as not loaded, and both save and close must then
// write nothing.
TEST_F(SchoolTest, WithoutASchoolRecordNothingIsWritten) {
    std::remove(dir.File("2010data/school.dbf").c_str());
    TschoolForm1* f = Open();
    ASSERT_FALSE(f->Loaded());
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    const AnsiString error = dialogs->Calls[0].Text;
    EXPECT_FALSE(error.empty());
    ClickControl(f->SpeedButton2);
    ASSERT_EQ(dialogs->Calls.size(), 2u);
    // The save's text has to be contained in the message shown on opening, which may say more
    // around it.
    EXPECT_NE(error.find(dialogs->Calls[1].Text), AnsiString::npos) << "saving repeats why it cannot";
    EXPECT_FALSE(dir.Exists("ini/ReaderSet.ini"));
    EXPECT_EQ(Screen("screenkind"), "");
    ASSERT_TRUE(CloseWithButton(f));
    // Closing normally stores classes and region; here it must not create a new, empty record file
    // to hold them.
    EXPECT_FALSE(dir.Exists("2010data/school.dbf"));
}

// The picture and the list share one place, so at every step exactly one of them is visible.
TEST_F(SchoolTest, TheSpeed19200ShowsTheSwitchSettingsInTheListsPlace) {
    SetFields({{school::SCODE, "1"}});
    TschoolForm1* f = Open();
    EXPECT_TRUE(f->DBGrid1->Visible());
    EXPECT_FALSE(f->Image1->Visible());
    EXPECT_GT(f->Image1->Picture()->Width(), 0);
    // The steps run in order on one form, each starting from what the last one left. The parity
    // step brings the picture back only because the speed is still 19200 from the first step, and
    // 38400 is chosen while the picture shows, to prove that it does not hide it.
    struct Step {
        const char* Name;
        std::function<void()> Act;
        bool Picture;
    } steps[] = {
        {"19200", [&] { Choose(f->ComboBox4, 1); }, true},
        {"a click on the picture", [&] { ClickControl(f->Image1); }, false},
        {"parity while 19200", [&] { Choose(f->ComboBox9, 0); }, true},
        {"a search", [&] { f->BitBtn3->Click(); }, false},
        {"the switch button", [&] { f->BitBtn1->Click(); }, true},
        {"38400 leaves it", [&] { Choose(f->ComboBox4, 2); }, true},
        {"a double click on the picture", [&] { f->Image1->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, 0); }, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Act();
        EXPECT_EQ(f->Image1->Visible(), s.Picture);
        EXPECT_EQ(f->DBGrid1->Visible(), !s.Picture);
    }
    // Speed index 2 was the last choice and is stored as code 3; the parity, search and click
    // steps around it leave the code alone.
    EXPECT_EQ(Buffer(f, school::SCODE), "3");
}

TEST_F(SchoolTest, TheSearchListIsPaintedInColumnColours) {
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Query1->Active());
    ASSERT_GE(f->Query1->RecordCount(), 2);
    TBitmap bmp(f->DBGrid1->Width(), f->DBGrid1->Height(), pf24bit);
    f->DBGrid1->PaintTo(bmp.Canvas(), 0, 0);
    // Counting from the end finds the name column either way: with an indicator there are three
    // columns and this gives 1, without one there are two and it gives 0. Row 1 below is the first
    // data row under the titles.
    const int first = f->DBGrid1->ColCount() - 2;  // after the indicator, when there is one
    const TRect name = f->DBGrid1->CellRect(first, 1);
    const TRect area = f->DBGrid1->CellRect(first + 1, 1);
    // Wide enough that the 60 pixel columns searched for ink lie inside the cell.
    ASSERT_GT(name.Width(), 100);
    // The grid's frame is outside the client area that CellRect counts in.
    const int dx = (f->DBGrid1->Width() - f->DBGrid1->ClientWidth()) / 2;
    const int dy = (f->DBGrid1->Height() - f->DBGrid1->ClientHeight()) / 2;
    auto at = [&](int x, int y) { return bmp.Canvas()->Pixels(x + dx, y + dy); };
    // The background is sampled near the lower right corner, away from the text that starts at the
    // left. TColor holds blue in its high byte, so 0xFDE8C1 is red C1, green E8, blue FD, a light
    // blue.
    EXPECT_LE(ColorDistance(at(name.Right - 6, name.Bottom - 3), TColor(0xFDE8C1)), 2);
    EXPECT_LE(ColorDistance(at(area.Right - 4, area.Bottom - 3), TColor(0xFEFEF1)), 2);
    int ink = 0;
    for (int x = name.Left; x < name.Left + 60; ++x)
        for (int y = name.Top; y < name.Bottom; ++y) ink += ColorDistance(at(x, y), clBlack) < 80;
    EXPECT_GT(ink, 10) << "the name in black from the cell's corner";
}

}  // namespace
}  // namespace schooltest
