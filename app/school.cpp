/*
 * Runs the school form, which edits the school record in Table1 and the settings in two ini files
 * and searches a school directory through Query1. BuildForm makes the controls and saved_, the
 * list telling for each stored value where it lives and how to read and show it; FormValues,
 * FileValues and SaveMerged walk it by index. FormCreate loads the controls, gives merge_ its
 * starting values through RememberOpened and then sets loaded_, without which SaveMerged is not
 * reached. The save button, the close button, the close query and the close itself lead to
 * SaveMerged.
 */
#include "app/school.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "app/CardSample.h"
#include "app/Main.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Ime.h"
#include "platform/rtl/Cp949.h"
#include "shared/FormSupport.h"
#include "shared/MergedSave.h"
#include "shared/SchoolRecord.h"
#include "shared/ZvCommon.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/classes/IniFiles.h"
#include "platform/db/DbfFile.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"

// Both globals follow their lists at once, before any save. ReadingScreenKind is the position in
// ComboBox5, counted from 0; CurrentCardType is the position in ComboBox1 plus 1.
int ReadingScreenKind = 1;
int CurrentCardType = 1;

namespace {

// Reader models: 0-8 serial mark readers (RTYPE = position + 1), 9-11 image scanners.
const char* const ReaderNames[] = {
    "OMR 카드리더 A형",
    "OMR 카드리더 B/C/D/E/F형 호환",
    "OMR 카드리더 G형",
    "OMR 카드리더 H형",
    "OMR 카드리더 J형",
    "OMR 카드리더 K형",
    "OMR 카드리더 USB형",
    "Scanner",
    "OMR 카드리더 L형(구형)",
    "시트급지 스캐너",
    "흑백 스캐너",
    "고속 컬러 스캐너(2개 기종)",
};
// Readers from this position on also bring up CheckBox1, and their choice is kept only in
// ReaderSet.ini.
constexpr int kFirstScanner = 9;

const char* const ScreenKindNames[] = {"반쪽화면(메시지가 리딩화면에 가려지는 학교)",
                                       "전체화면(메시자가 정상적으로 보이는 학교)"};
const char* const RoundingNames[] = {"둘째자리(셋째반올림)", "둘째자리(셋째버림)",
                                     "네째자리(다섯째반올림)", "네째자리(다섯째버림)"};

// The directory query, as three lines.
const char* const DirectorySql[] = {"SELECT areaname, SCHNAME, ZIPCODE, ADDRESS, TEL",
                                    "FROM \"MHISCH.DBF\" Mhisch",
                                    "WHERE Mhisch.SCHNAME LIKE :schname order by schname;"};

// The JANG and GAM widths the Enter key cuts the typed names to.
constexpr std::size_t kPrincipalBytes = 10;
// Counted in CP949 bytes, where a Hangul syllable takes two: 10 bytes hold five syllables, 18 hold
// nine.
constexpr std::size_t kVicePrincipalBytes = 18;

AnsiString VEDivFile() { return IniFolder + VEDivIniName; }

// ---- The save, whole ----------------------------------------------------------------------
// The save changes two settings files and the school record: the files are kept in the save
// journal before the first of them changes, so that a save that fails is put back at once,
// and one that was killed by the first opener of any of them.

// The settings file of a saved value: 'V' VEDiv.ini, 'R' ReaderSet.ini.
AnsiString SettingsFile(char file) { return file == 'V' ? VEDivFile() : AnsiString(ReaderSetIniFile); }

// The files a save of the form writes, native.
std::vector<std::string> SavedFiles() {
    // The record's file has to stay last: SaveMerged replaces files.back() with Table1's own path
    // and, when it saves the record alone, erases everything before it.
    return {ResolvePath(SettingsFile('V')), ResolvePath(SettingsFile('R')),
            ResolvePath(DataFolder + school::kTableName)};
}

TDBEdit* MakeDBEdit(TForm* form, TWinControl* parent, const AnsiString& name, TDataSource* source,
                    const char* field, int left, int top, int width) {
    auto* e = new TDBEdit(form);
    e->SetName(name);
    e->SetParent(parent);
    e->SetBounds(left, top, width, 21);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

// Region 0 (nothing chosen) and an empty field are no postal code; anything else that is no
// region number is one, stored there by older versions.
bool IsOldPostalCode(const AnsiString& zip) {
    const AnsiString t = Trim(zip);
    int v = 0;
    // "" and "00" stop here as no postal code. A text such as "123-456" is no number, so it goes
    // on and counts as a postal code when RegionOf finds no region for it.
    if (t.empty() || (TryStrToInt(t, v) && v == 0)) return false;
    return school::RegionOf(t) == 0;
}

// How three reader models take 19200 baud: a rotary switch turned to 3, two DIP switches
// raised, a jumper moved. The panels are stacked to fill the search list's place.
void DrawSwitchSettings(TPicture* picture) {
    // Three panels of 212 make 636, and the width is 300: exactly the size of Image1, so its
    // stretching does not distort the drawing. A change of either size needs the other to follow.
    const int w = 300, panelH = 212;
    TBitmap bmp(w, panelH * 3, pf24bit);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect({0, 0, w, panelH * 3});
    c->Font()->SetName("굴림");
    c->Font()->SetSize(9);
    const TColor red = TColor(RGB(210, 30, 30));
    const TColor gray = TColor(RGB(150, 150, 150));
    // Writes with a clear brush, so that the ground shows between the letters, and puts the solid
    // brush back for the shapes drawn next.
    auto text = [&](int x, int y, const AnsiString& s, TColor color, bool bold) {
        c->Brush()->SetStyle(bsClear);
        c->Font()->SetColor(color);
        c->Font()->SetStyle(bold ? TFontStyles(fsBold) : TFontStyles(0));
        c->TextOut(x, y, s);
        c->Brush()->SetStyle(bsSolid);
    };
    // Frames one panel with its title at the top and the instruction at the bottom. The frame is
    // drawn with a clear brush to keep the white ground, and the pen goes back to black for the
    // figure inside.
    auto panel = [&](int y, const char* title, const char* caption) {
        c->Pen()->SetColor(gray);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(4, y + 4, w - 4, y + panelH - 4);
        c->Brush()->SetStyle(bsSolid);
        text(14, y + 12, title, clBlack, true);
        text(14, y + panelH - 30, caption, red, false);
        c->Pen()->SetColor(clBlack);
    };

    // Rotary switch at 3.
    int y = 0;
    panel(y, "A형, B형 계열 리더", "로터리 스위치를 3에 맞춥니다");
    const int cx = w / 2, cy = y + 100;
    c->Brush()->SetColor(TColor(RGB(230, 230, 230)));
    c->Ellipse(cx - 50, cy - 50, cx + 50, cy + 50);
    // Offsets of the digits 0 to 9 from the dial's centre, clockwise from the top in steps of 36
    // degrees at a radius of about 66. Digit 3 stands at 108 degrees: 66 * sin = 62 across and 20
    // down.
    static const int dx[] = {0, 38, 62, 62, 38, 0, -38, -62, -62, -38};
    static const int dy[] = {-66, -53, -20, 20, 53, 66, 53, 20, -20, -53};
    for (int n = 0; n < 10; ++n)
        text(cx + dx[n] - 4, cy + dy[n] - 7, IntToStr(n), n == 3 ? red : clBlack, n == 3);
    c->Pen()->SetColor(red);
    c->Pen()->SetWidth(5);
    c->MoveTo(cx, cy);
    // The pointer aims at digit 3: 13 / 40 is nearly the slope 20 / 62 of that digit's offset. The
    // pen width must go back to 1 afterwards, since the next panels use the same pen.
    c->LineTo(cx + 40, cy + 13);
    c->Pen()->SetWidth(1);

    // Two DIP switches up.
    y = panelH;
    panel(y, "H형, K형 리더", "딥스위치 1, 2번을 위로 올립니다");
    c->Brush()->SetColor(TColor(RGB(40, 80, 160)));
    c->Rectangle(50, y + 45, 250, y + 165);
    for (int n = 0; n < 8; ++n) {
        const int sx = 62 + n * 23;
        c->Brush()->SetColor(clWhite);
        c->Rectangle(sx, y + 58, sx + 15, y + 130);
        const bool up = n < 2;
        c->Brush()->SetColor(up ? red : TColor(RGB(90, 90, 90)));
        // The slot runs from 58 to 130 and the knob is 32 high: 60 to 92 when raised, 96 to 128
        // when down, which leaves 2 pixels to the slot's end either way.
        c->Rectangle(sx + 2, up ? y + 60 : y + 96, sx + 13, up ? y + 92 : y + 128);
        text(sx + 3, y + 138, IntToStr(n + 1), clWhite, false);
    }
    text(56, y + 48 - 16, "ON", clBlack, true);

    // Jumper on the 19200 pins.
    y = panelH * 2;
    panel(y, "USB형, L형 리더", "점퍼를 19200 자리로 옮깁니다");
    c->Brush()->SetColor(TColor(RGB(20, 110, 60)));
    c->Rectangle(50, y + 45, 250, y + 165);
    const char* const speeds[] = {"9600", "19200", "38400"};
    for (int n = 0; n < 3; ++n) {
        const int py = y + 62 + n * 34;
        // The jumper is painted before the two pins of its row, so that they stay visible on top
        // of it.
        if (n == 1) {
            c->Brush()->SetColor(red);
            c->Rectangle(80, py - 5, 124, py + 15);
        }
        c->Brush()->SetColor(TColor(RGB(220, 200, 80)));
        c->Ellipse(86, py, 96, py + 10);
        c->Ellipse(108, py, 118, py + 10);
        text(140, py - 2, speeds[n], n == 1 ? TColor(RGB(255, 230, 120)) : clWhite, n == 1);
    }
    picture->SetBitmap(&bmp);
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------
TschoolForm1::TschoolForm1(TComponent* AOwner) : TForm(AOwner) { BuildForm(); }

TschoolForm1::~TschoolForm1() = default;

void TschoolForm1::BuildForm() {
    SetUniqueName(this, "schoolForm1");
    SetCaption("학교자료입력");
    SetBorderStyle(bsDialog);
    SetBorderIcons({});
    Font()->SetName("굴림체");
    Font()->SetStyle(TFontStyles(fsBold));
    SetClientSize(960, 700);

    Table1 = new TTable(this);
    Table1->SetName("Table1");
    Query1 = new TQuery(this);
    Query1->SetName("Query1");
    for (const char* line : DirectorySql) Query1->SQL()->Add(line);
    Query1->ParamByName("schname")->SetDataType(ftString);
    // Table1 feeds the data-bound edits and Query1 the search list. Neither is opened here;
    // FormCreate does that once the handlers are set.
    DataSource1 = new TDataSource(this);
    DataSource1->SetName("DataSource1");
    DataSource1->SetDataSet(Table1);
    DataSource2 = new TDataSource(this);
    DataSource2->SetName("DataSource2");
    DataSource2->SetDataSet(Query1);

    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName("SpeedButton1");
    SpeedButton1->SetParent(this);
    SpeedButton1->SetBounds(10, 8, 80, 30);
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetCaption("닫기");
    SpeedButton2 = new TSpeedButton(this);
    SpeedButton2->SetName("SpeedButton2");
    SpeedButton2->SetParent(this);
    SpeedButton2->SetBounds(96, 8, 80, 30);
    SpeedButton2->SetFlat(true);
    SpeedButton2->SetCaption("저장");
    Label17 = MakeLabel(this, this, "주의=>처음 설정한 끝반을 나중에 수정하면 안됩니다!!", 196, 16, "Label17");
    Label17->Font()->SetColor(clRed);

    // The school.
    GroupBox1 = MakeGroup(this, this, "GroupBox1", "학교 기본자료", 10, 46, 590, 250);
    MakeLabel(this, GroupBox1, "학교명", 14, 27);
    DBEdit1 = MakeDBEdit(this, GroupBox1, "DBEdit1", DataSource1, school::SNAME, 100, 24, 250);
    BitBtn3 = MakeButton(this, GroupBox1, "BitBtn3", "학교명 검색", 358, 22, 110);
    Label14 = MakeLabel(this, GroupBox1, "(입력은 학교명 더블클릭)", 100, 48, "Label14");
    Label14->Font()->SetColor(clRed);
    MakeLabel(this, GroupBox1, "지역", 14, 75);
    ComboBox13 = MakeList(this, GroupBox1, "ComboBox13", 100, 72, 150);
    Fill(ComboBox13, school::RegionNames);
    ComboBox13->SetDropDownCount(30);
    MakeLabel(this, GroupBox1, "우편번호", 270, 75);
    // A plain edit despite its name, not bound to Table1: the postal code lives in VEDiv.ini,
    // while the record's ZIP field holds the region number chosen in ComboBox13.
    DBEdit2 = new TEdit(this);
    DBEdit2->SetName("DBEdit2");
    DBEdit2->SetParent(GroupBox1);
    DBEdit2->SetBounds(350, 72, 118, 21);
    MakeLabel(this, GroupBox1, "주소", 14, 107);
    DBEdit3 = MakeDBEdit(this, GroupBox1, "DBEdit3", DataSource1, school::JUSO, 100, 104, 470);
    MakeLabel(this, GroupBox1, "전화번호", 14, 139);
    DBEdit4 = MakeDBEdit(this, GroupBox1, "DBEdit4", DataSource1, school::TEL, 100, 136, 150);
    MakeLabel(this, GroupBox1, "학교장", 14, 171);
    DBEdit5 = MakeDBEdit(this, GroupBox1, "DBEdit5", DataSource1, school::JANG, 100, 168, 150);
    MakeLabel(this, GroupBox1, "교감", 14, 203);
    DBEdit6 = MakeDBEdit(this, GroupBox1, "DBEdit6", DataSource1, school::GAM, 100, 200, 200);

    // Classes and ranks.
    GroupBox2 = MakeGroup(this, this, "GroupBox2", "끝반 및 처리기준 설정", 10, 304, 590, 100);
    // Addresses of the members, so that one loop can create and store all three: i = 2 makes
    // CSpinEdit3 at left 70 + 280 = 350.
    TCSpinEdit** spins[] = {&CSpinEdit1, &CSpinEdit2, &CSpinEdit3};
    const char* const grades[] = {"1학년", "2학년", "3학년"};
    for (int i = 0; i < 3; ++i) {
        MakeLabel(this, GroupBox2, grades[i], 14 + i * 140, 29);
        auto* s = new TCSpinEdit(this);
        s->SetName("CSpinEdit" + IntToStr(i + 1));
        s->SetParent(GroupBox2);
        s->SetBounds(70 + i * 140, 26, 60, 22);
        s->SetMinValue(0);
        s->SetMaxValue(30);
        *spins[i] = s;
    }
    MakeLabel(this, GroupBox2, "학년석차처리기준", 14, 65);
    ComboBox2 = MakeList(this, GroupBox2, "ComboBox2", 150, 62, 120);
    ComboBox2->Items()->Add("총점기준");
    ComboBox2->Items()->Add("평균기준");

    // Cards and the reader.
    GroupBox3 = MakeGroup(this, this, "GroupBox3", "카드 및 카드리더기 설정", 10, 412, 590, 280);
    MakeLabel(this, GroupBox3, "사용카드종류", 14, 27);
    ComboBox1 = MakeList(this, GroupBox3, "ComboBox1", 120, 24, 300);
    // Added in card order from 1, so a position plus 1 is the card number. CurrentCardType and the
    // CTYPE field depend on that.
    for (int n = 1; n <= school::kCardTypeCount; ++n) ComboBox1->Items()->Add(school::CardTypeText(n));
    ComboBox1->SetDropDownCount(12);
    Label22 = MakeLabel(this, GroupBox3, "(사용자정의는 61번)", 430, 27, "Label22");
    Label22->Font()->SetColor(clRed);
    BitBtn4 = MakeButton(this, GroupBox3, "BitBtn4", "카드종류별 카드이미지보기", 120, 52, 220);
    Label23 = MakeLabel(this, GroupBox3, "카드종류수", 360, 57, "Label23");
    ComboBox12 = MakeList(this, GroupBox3, "ComboBox12", 450, 54, 60);
    for (const char* n : {"1", "2", "3", "4", "5"}) ComboBox12->Items()->Add(n);
    // Hidden until ComboBox1Change finds the card type kCardKindsCard chosen.
    Label23->SetVisible(false);
    ComboBox12->SetVisible(false);

    MakeLabel(this, GroupBox3, "카드리더기", 14, 91);
    ComboBox6 = new TVekComboBox(this);
    ComboBox6->SetName("ComboBox6");
    ComboBox6->SetParent(GroupBox3);
    ComboBox6->SetStyle(csDropDownList);
    ComboBox6->SetBounds(120, 88, 300, 21);
    Fill(ComboBox6, ReaderNames);
    ComboBox6->SetDropDownCount(15);
    ComboBox6->SetColorEx(clInfoBk);
    MakeLabel(this, GroupBox3, "통신포트", 14, 123);
    ComboBox7 = MakeList(this, GroupBox3, "ComboBox7", 120, 120, 90);
    // What gets stored is the position, not the text: COM3 is 2 in ReaderSet.ini and 3 in the
    // record's RPORT. Reordering the items here, or in the reader and speed lists, would change
    // the meaning of values already saved.
    for (const char* p : {"COM1", "COM2", "COM3", "COM4"}) ComboBox7->Items()->Add(p);
    MakeLabel(this, GroupBox3, "통신속도", 230, 123);
    ComboBox4 = MakeList(this, GroupBox3, "ComboBox4", 320, 120, 90);
    for (const char* p : {"9600", "19200", "38400"}) ComboBox4->Items()->Add(p);
    MakeLabel(this, GroupBox3, "패 리 티", 14, 155);
    ComboBox9 = MakeList(this, GroupBox3, "ComboBox9", 120, 152, 90);
    for (const char* p : {"NONE", "EVEN", "ODD"}) ComboBox9->Items()->Add(p);
    MakeLabel(this, GroupBox3, "데이터비트", 230, 155);
    ComboBox10 = MakeList(this, GroupBox3, "ComboBox10", 320, 152, 90);
    for (const char* p : {"7", "8"}) ComboBox10->Items()->Add(p);
    MakeLabel(this, GroupBox3, "스톱비트", 430, 155);
    ComboBox11 = MakeList(this, GroupBox3, "ComboBox11", 510, 152, 60);
    for (const char* p : {"1", "2"}) ComboBox11->Items()->Add(p);
    BitBtn1 = MakeButton(this, GroupBox3, "BitBtn1", "통신속도(19200)에 따른 딥스위치조정", 120, 184, 300);
    BitBtn1->Font()->SetColor(clRed);
    MakeLabel(this, GroupBox3, "카드리딩시 화면크기", 14, 223);
    ComboBox5 = MakeList(this, GroupBox3, "ComboBox5", 170, 220, 400);
    Fill(ComboBox5, ScreenKindNames);
    CheckBox1 = new TCheckBox(this);
    CheckBox1->SetName("CheckBox1");
    CheckBox1->SetParent(GroupBox3);
    CheckBox1->SetBounds(170, 250, 300, 20);
    CheckBox1->SetCaption("스캐너 감도조절버튼 숨기기");
    CheckBox1->SetVisible(false);

    // The search list and, in its place, the switch-setting picture.
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName("DBGrid1");
    DBGrid1->SetParent(this);
    DBGrid1->SetBounds(612, 52, 300, 636);
    DBGrid1->SetReadOnly(true);
    // Tab and Shift+Tab go on to the next control, as from every list of the program: the
    // list is read by rows, never cell by cell.
    DBGrid1->SetOptions(DBGrid1->Options() >> dgTabs);
    DBGrid1->SetDataSource(DataSource2);
    TColumn* name = DBGrid1->Columns()->Add();
    name->SetFieldName("SCHNAME");
    name->Title()->SetCaption("     학  교  명");
    name->SetWidth(180);
    TColumn* area = DBGrid1->Columns()->Add();
    area->SetFieldName("areaname");
    area->Title()->SetCaption("지역");
    area->Title()->SetAlignment(taCenter);
    area->SetWidth(50);
    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetBounds(612, 52, 300, 636);
    Image1->SetStretch(true);
    Image1->SetVisible(false);
    DrawSwitchSettings(Image1->Picture());

    // Never shown.
    ComboBox3 = MakeList(this, this, "ComboBox3", 620, 10, 200);
    Fill(ComboBox3, RoundingNames);
    ComboBox3->SetVisible(false);
    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBounds(300, 200, 400, 200);
    Panel1->SetVisible(false);
    // Each directory search adds two lines here, the database and the SQL text, although the panel
    // around the memo is created invisible.
    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(Panel1);
    Memo1->SetAlign(alClient);

    // Events.
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    BitBtn3->OnClick = [this](TObject* s) { BitBtn3Click(s); };
    BitBtn4->OnClick = [this](TObject* s) { BitBtn4Click(s); };
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };
    DBGrid1->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { DBGrid1KeyDown(s, k, sh); };
    DBGrid1->OnDrawColumnCell = [this](TObject* s, const TRect& r, int c, TColumn* col,
                                       TGridDrawState st) { DBGrid1DrawColumnCell(s, r, c, col, st); };
    DBEdit1->OnChange = [this](TObject* s) { DBEdit1Change(s); };
    DBEdit1->OnClick = [this](TObject* s) { DBEdit1Click(s); };
    DBEdit1->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { DBEdit1KeyDown(s, k, sh); };
    DBEdit3->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { DBEdit3KeyDown(s, k, sh); };
    DBEdit4->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { DBEdit4KeyDown(s, k, sh); };
    DBEdit5->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { DBEdit5KeyDown(s, k, sh); };
    DBEdit6->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { DBEdit6KeyDown(s, k, sh); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    ComboBox1->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { ComboBox1KeyDown(s, k, sh); };
    ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };
    // Whichever of the four lists changed, the shared handler looks at the speed in ComboBox4.
    for (TComboBox* c : {ComboBox4, ComboBox9, ComboBox10, ComboBox11})
        c->OnChange = [this](TObject* s) { ComboBox4Change(s); };
    ComboBox5->OnChange = [this](TObject* s) { ComboBox5Change(s); };
    ComboBox6->OnChange = [this](TObject* s) { ComboBox6Change(s); };
    ComboBox12->OnChange = [this](TObject* s) { ComboBox6Change(s); };
    ComboBox6->OnEnter = [this](TObject* s) { ComboBox6Enter(s); };
    ComboBox7->OnChange = [this](TObject* s) { ComboBox7Change(s); };
    CSpinEdit1->OnChange = [this](TObject* s) { CSpinEdit1Change(s); };
    CSpinEdit2->OnChange = [this](TObject* s) { CSpinEdit2Change(s); };
    CSpinEdit3->OnChange = [this](TObject* s) { CSpinEdit3Change(s); };
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
    Image1->OnDblClick = [this](TObject* s) { Image1DblClick(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // Has to follow the creation of the controls: several of the functions stored in saved_ copy
    // the control pointers at this moment.
    BuildSavedValues();
    SetFormStyle(fsMDIChild);
    SetWindowState(wsMaximized);
}

// ---- What a save writes -------------------------------------------------------------------
void TschoolForm1::BuildSavedValues() {
    using Value = std::optional<AnsiString>;
    // Reads a list as position plus offset, the number its file holds: position 2 with offset 1
    // gives "3". With nothing chosen it gives nullopt, so the form offers no value for that row.
    auto position = [](TCustomComboBox* list, int offset) {
        return [list, offset]() -> Value {
            return list->ItemIndex() >= 0 ? Value(IntToStr(list->ItemIndex() + offset)) : std::nullopt;
        };
    };
    // The way back from stored text to position. With offset 1, "3" gives position 2, and a text
    // that is no number gives (-1 + 1) - 1 = -1, no choice.
    auto select = [](TCustomComboBox* list, int offset) {
        return [list, offset](const AnsiString& v) { list->SetItemIndex(StrToIntDef(Trim(v), -1 + offset) - offset); };
    };
    auto record = [this](const char* field) {
        return [this, field]() -> Value {
            if (!Table1->Active()) return std::nullopt;
            // Brings text still standing in a data-bound edit into the field first. Without it, a
            // save made while the cursor is in that edit would miss the latest typing.
            if (Table1->State() == dsEdit) Table1->UpdateRecord();
            return Trim(school::ReadText(Table1, field));
        };
    };
    auto shownByRecord = [](const AnsiString&) {};  // the data-bound edits follow the record
    auto spin = [](TCSpinEdit* s) {
        return [s]() -> Value { return IntToStr(s->Value()); };
    };
    auto setSpin = [](TCSpinEdit* s) { return [s](const AnsiString& v) { s->SetValue(school::CodeOf(v)); }; };
    // Setting the position from code runs no change event, so the check box is brought in line
    // here too.
    auto readerShown = [this](const AnsiString& v) {
        ComboBox6->SetItemIndex(StrToIntDef(Trim(v), -1));
        CheckBox1->SetVisible(ComboBox6->ItemIndex() >= kFirstScanner);
    };
    // A row holds the label for messages, the file, the section and key or field name, the list
    // that gives a readable text, the offset from position to stored number, and the functions
    // that read and show the value. Other code knows a row by its index. Reader, port and speed
    // have two rows each: one for ReaderSet.ini counted from 0 and one for the record counted from
    // 1, so COM2 is stored as 1 and as 2.
    saved_ = {
        {"카드리딩시 화면크기", 'V', iniScreenKind.Section, iniScreenKind.Ident, ComboBox5, 0,
         [] { return Value(IntToStr(ReadingScreenKind)); },
         [this](const AnsiString& v) {
             int kind = 0;
             if (!TryStrToInt(Trim(v), kind)) return;
             ReadingScreenKind = kind;
             ComboBox5->SetItemIndex(kind);
         }},
        {"우편번호", 'V', iniZipCode.Section, iniZipCode.Ident, nullptr, 0,
         [this] { return Value(DBEdit2->GetText()); }, [this](const AnsiString& v) { DBEdit2->SetText(v); }},
        {"카드리더기", 'R', iniReader.Section, iniReader.Ident, ComboBox6, 0,
         [this] { return Value(IntToStr(ComboBox6->ItemIndex())); }, readerShown},
        {"통신포트", 'R', iniPort.Section, iniPort.Ident, ComboBox7, 0,
         [this] { return Value(IntToStr(ComboBox7->ItemIndex())); }, select(ComboBox7, 0)},
        {"통신속도", 'R', iniBaud.Section, iniBaud.Ident, ComboBox4, 0,
         [this] { return Value(IntToStr(ComboBox4->ItemIndex())); }, select(ComboBox4, 0)},
        {"패리티", 'R', iniParity.Section, iniParity.Ident, ComboBox9, 0,
         [this] { return Value(IntToStr(ComboBox9->ItemIndex())); }, select(ComboBox9, 0)},
        {"데이터비트", 'R', iniDatabit.Section, iniDatabit.Ident, ComboBox10, 0,
         [this] { return Value(IntToStr(ComboBox10->ItemIndex())); }, select(ComboBox10, 0)},
        {"스톱비트", 'R', iniStopbit.Section, iniStopbit.Ident, ComboBox11, 0,
         [this] { return Value(IntToStr(ComboBox11->ItemIndex())); }, select(ComboBox11, 0)},
        {"카드종류수", 'R', iniOmrCount.Section, iniOmrCount.Ident, ComboBox12, 1,
         [this] { return Value(IntToStr(ComboBox12->ItemIndex() + 1)); }, select(ComboBox12, 1)},
        {"스캐너 감도조절버튼 숨기기", 'R', iniScanSensorShow.Section, iniScanSensorShow.Ident, nullptr, 0,
         [this] { return Value(CheckBox1->Checked() ? "1" : "0"); },
         [this](const AnsiString& v) { CheckBox1->SetChecked(Trim(v) == "1"); }},
        {"1학년 끝반", 'S', "", school::ONEEND, nullptr, 0, spin(CSpinEdit1), setSpin(CSpinEdit1)},
        {"2학년 끝반", 'S', "", school::TWOEND, nullptr, 0, spin(CSpinEdit2), setSpin(CSpinEdit2)},
        {"3학년 끝반", 'S', "", school::THREEEND, nullptr, 0, spin(CSpinEdit3), setSpin(CSpinEdit3)},
        {"사용카드종류", 'S', "", school::CTYPE, ComboBox1, 1, position(ComboBox1, 1),
         [this](const AnsiString& v) {
             ComboBox1->SetItemIndex(school::OneIfZero(school::CodeOf(v)) - 1);
             // Called by hand, as setting the position runs no change event: it updates
             // CurrentCardType and shows or hides ComboBox12.
             ComboBox1Change(this);
         }},
        // The list shows the settings' reader; a scanner leaves the record's type alone.
        {"카드리더기", 'S', "", school::RTYPE, ComboBox6, 1,
         [this]() -> Value {
             const int reader = ComboBox6->ItemIndex();
             // Position 8 is saved as "9"; position 9, a scanner, and -1 give nullopt.
             return reader >= 0 && reader < kFirstScanner ? Value(IntToStr(reader + 1)) : std::nullopt;
         },
         shownByRecord},
        {"통신포트", 'S', "", school::RPORT, ComboBox7, 1, position(ComboBox7, 1), select(ComboBox7, 1)},
        {"통신속도", 'S', "", school::SCODE, ComboBox4, 1, position(ComboBox4, 1),
         [this](const AnsiString& v) { ComboBox4->SetItemIndex(school::LineSpeedCode(v) - 1); }},
        {"학년석차처리기준", 'S', "", school::GITA, ComboBox2, 1, position(ComboBox2, 1),
         [this](const AnsiString& v) { ComboBox2->SetItemIndex(school::RankBasisCode(v) - 1); }},
        {"학교명", 'S', "", school::SNAME, nullptr, 0, record(school::SNAME), shownByRecord},
        {"지역", 'S', "", school::ZIP, ComboBox13, 0, record(school::ZIP),
         // Closing writes the list's region: it must show the one saved.
         [this](const AnsiString& v) {
             // An old postal code in the field names no region, so the list then keeps its choice.
             if (!IsOldPostalCode(v)) ComboBox13->SetItemIndex(school::RegionOf(v));
         }},
        {"주소", 'S', "", school::JUSO, nullptr, 0, record(school::JUSO), shownByRecord},
        {"전화번호", 'S', "", school::TEL, nullptr, 0, record(school::TEL), shownByRecord},
        {"학교장", 'S', "", school::JANG, nullptr, 0, record(school::JANG), shownByRecord},
        {"교감", 'S', "", school::GAM, nullptr, 0, record(school::GAM), shownByRecord},
    };
}

// One entry for each row of saved_, in the same order. This is more than a read: the rows of the
// record's text fields push pending edits into Table1 through UpdateRecord.
std::vector<std::optional<AnsiString>> TschoolForm1::FormValues() {
    std::vector<std::optional<AnsiString>> values;
    for (const TSavedValue& v : saved_) values.push_back(v.Mine());
    return values;
}

std::vector<AnsiString> TschoolForm1::FileValues() const {
    // A table of its own: it reads the record as the file holds it now, while Table1 keeps
    // this form's changes.
    TTable now(nullptr);
    now.SetDatabaseName(DataFolder);
    now.SetTableName(school::kTableName);
    now.Open();
    std::vector<AnsiString> values;
    // The order is that of saved_, so the result can be compared with FormValues by index. Values
    // are trimmed because text fields in a DBF file are padded with spaces, which would otherwise
    // look like changes.
    for (const TSavedValue& v : saved_)
        values.push_back(v.File == 'S' ? Trim(school::ReadText(&now, v.Ident))
                                       : Trim(TIniFile(SettingsFile(v.File)).ReadString(v.Section, v.Ident, "")));
    now.Close();
    return values;
}

// Gives merge_ the form's values and the files' values side by side, as the starting point of the
// next save. It belongs after the controls are filled; run earlier, it would make the filling
// itself look like the user's changes.
void TschoolForm1::RememberOpened() { merge_.Remember(FormValues(), FileValues()); }

// Tells merge_ about a setting written outside SaveMerged, so that the next save does not take the
// form's own write for a colleague's. Rows are found by key name alone, without the section, and
// the record's rows are passed over.
void TschoolForm1::NoteWritten(const char* ident, const AnsiString& value) {
    for (std::size_t i = 0; i < saved_.size(); ++i)
        if (saved_[i].File != 'S' && std::strcmp(saved_[i].Ident, ident) == 0)
            merge_.Remember(i, saved_[i].Mine(), Trim(value));
}

// Saves the form over what the files hold now; settings = false limits the save to the record.
// When merge_.Save returns false, the shown values and the starting values stay as they were. If
// given, writing turns true just before SaveFilesWhole and false again when that returns false, so
// an exception raised before the file work leaves it as the caller set it.
bool TschoolForm1::SaveMerged(bool settings, bool* writing) {
    const std::vector<std::optional<AnsiString>> mine = FormValues();
    const std::size_t n = saved_.size();
    std::vector<std::string> files = SavedFiles();
    files.back() = ResolvePath(Table1->FileName());
    // Erasing up to end() - 1 drops both ini files and keeps the record: three paths become one.
    if (!settings) files.erase(files.begin(), files.end() - 1);
    // merge_.Save works out which rows to write; these steps tell it how to lock, read, write and
    // name them, each by index into saved_.
    TMergedSave::TSteps steps;
    steps.Considered = [this, settings](std::size_t i) { return settings || saved_[i].File == 'S'; };
    // The settings keys are all there after a save, as the form shows them.
    steps.WriteUnchanged = [this](std::size_t i) { return saved_[i].File != 'S'; };
    steps.Locked = [&](const std::function<bool()>& body) {
        if (writing) *writing = true;
        const bool saved = SaveFilesWhole(files, "설정과 학교기본자료", body);
        if (!saved && writing) *writing = false;
        return saved;
    };
    steps.Read = [this] { return FileValues(); };
    // The parameter mine hides the outer one: what merge_ hands over is what gets written. The
    // plan may mark only rows that have a value, since *mine[i] is taken without a test.
    steps.Write = [this, n](const TMergedSave::TPlan& plan, const std::vector<std::optional<AnsiString>>& mine) {
        for (std::size_t i = 0; i < n; ++i)
            if (plan.Write[i] && saved_[i].File != 'S')
                TIniFile(SettingsFile(saved_[i].File)).WriteString(saved_[i].Section, saved_[i].Ident, *mine[i]);
        // The record as the file holds it now, with only the fields this save writes: the
        // fields marked by the form's earlier changes would carry their old neighbours
        // along, and the data-bound edits show what colleagues saved.
        Table1->Cancel();
        // Cancel has dropped the pending field changes, but they live on as text in mine. The
        // record is read again before the planned ones are put back.
        Table1->Refresh();
        for (std::size_t i = 0; i < n; ++i) {
            if (!plan.Write[i] || saved_[i].File != 'S') continue;
            // Edit mode is entered at the first field to write, so a plan without record rows
            // leaves the table in browse mode and the Post below is skipped.
            if (Table1->State() != dsEdit) Table1->Edit();
            TField* f = Table1->FieldByName(saved_[i].Ident);
            // The field's type in the table decides the form of the value: text as it is, anything
            // else as the number CodeOf finds in it.
            if (f->DataType() == ftString) school::WriteText(Table1, saved_[i].Ident, *mine[i]);
            else school::WriteCode(Table1, saved_[i].Ident, school::CodeOf(*mine[i]));
        }
        if (Table1->State() == dsEdit) Table1->Post();
    };
    steps.Name = [this](std::size_t i) { return AnsiString(saved_[i].Label); };
    steps.Shown = [this](std::size_t i, const AnsiString& value) {
        const TSavedValue& v = saved_[i];
        // Turns a stored number into the list's own words for a message: with offset 1, "2" for
        // the port becomes item 1, "COM2". The default of -1000 puts a text that is no number
        // below 0, so it is returned as it is.
        const int at = StrToIntDef(Trim(value), -1000) - v.Offset;
        if (v.List && at >= 0 && at < v.List->Items()->Count()) return v.List->Items()->Strings(at);
        return Trim(value);
    };
    TMergedSave::TPlan plan;
    std::vector<AnsiString> now, after;
    if (!merge_.Save(mine, steps, plan, now, after)) return false;
    // The form shows what the files now hold, and takes them as the ground of its next save.
    for (std::size_t i = 0; i < n; ++i)
        if (plan.Theirs[i]) saved_[i].Show(now[i]);
    // FormValues is read again after the Show calls, so the new starting point includes the
    // colleagues' values that have just come into the form.
    merge_.Rebase(FormValues(), after, steps.Considered);
    return true;
}

// Settles the save journal of each file a school save writes. FormCreate calls it before reading
// any of them, so that the form does not load one half of a save that broke off.
void PutBackKilledSchoolSave() {
    // A file that cannot be put back refuses its open later, with the reason.
    for (const std::string& f : SavedFiles()) (void)savejournal::Settle(f);
}

// ---- Opening ------------------------------------------------------------------------------
void TschoolForm1::FormCreate(TObject*) {
    SetImeMode(this, IME_MODE_HANGUL);
    PutBackKilledSchoolSave();
    try {
        // A reading-screen kind that is no number is as good as none: the form keeps its own.
        const AnsiString veDiv = VEDivFile();
        const AnsiString kind = Trim(ReadIni(veDiv, iniScreenKind));
        DBEdit2->SetText(ReadIni(veDiv, iniZipCode));
        int value = 0;
        if (TryStrToInt(kind, value)) ReadingScreenKind = value;
        ComboBox5->SetItemIndex(ReadingScreenKind);

        Table1->SetDatabaseName(DataFolder);
        Table1->SetTableName(school::kTableName);
        Table1->Open();  // showing the name runs the first search

        // The directory once more, from the data folder's copy, for the stored name.
        TParam* schname = Query1->ParamByName("schname");
        // Opening Table1 normally sets the parameter through DBEdit1Change. If the name edit did
        // not change, as with an empty name, no search has run and the parameter is set here.
        if (!schname->Bound()) schname->SetAsString("%" + DBEdit1->GetText() + "%");
        OpenDirectory(DataFolder);

        const AnsiString zip = school::ReadText(Table1, school::ZIP);
        if (IsOldPostalCode(zip)) {
            // Moves a postal code from the record's ZIP field to VEDiv.ini, where it now belongs.
            // RegionOf gives 0 for it, so the user has to choose a region before the save button
            // works. The write comes before RememberOpened and so is part of the starting values.
            WriteIni(veDiv, iniZipCode, Trim(zip));
            DBEdit2->SetText(Trim(zip));
        }
        ComboBox13->SetItemIndex(school::RegionOf(zip));

        CSpinEdit1->SetValue(school::ReadCode(Table1, school::ONEEND));
        CSpinEdit2->SetValue(school::ReadCode(Table1, school::TWOEND));
        CSpinEdit3->SetValue(school::ReadCode(Table1, school::THREEEND));

        CurrentCardType = school::OneIfZero(school::ReadCode(Table1, school::CTYPE));
        ComboBox1->SetItemIndex(CurrentCardType - 1);

        ComboBox6->SetItemIndex(ReadIni(ReaderSetIniFile, iniReader));
        ComboBox7->SetItemIndex(ReadIni(ReaderSetIniFile, iniPort));
        ComboBox4->SetItemIndex(ReadIni(ReaderSetIniFile, iniBaud));
        ComboBox9->SetItemIndex(ReadIni(ReaderSetIniFile, iniParity));
        ComboBox10->SetItemIndex(ReadIni(ReaderSetIniFile, iniDatabit));
        ComboBox11->SetItemIndex(ReadIni(ReaderSetIniFile, iniStopbit));
        // The file holds the count itself, the list counts from 0: 3 kinds give position 2.
        ComboBox12->SetItemIndex(ReadIni(ReaderSetIniFile, iniOmrCount) - 1);
        CheckBox1->SetChecked(ReadIni(ReaderSetIniFile, iniScanSensorShow) == 1);

        // The record's reader type is used only when the setting gives no position: a stored 3
        // then selects position 2. The port below follows the same rule.
        if (ComboBox6->ItemIndex() < 0)
            ComboBox6->SetItemIndex(school::OneIfZero(school::ReadCode(Table1, school::RTYPE)) - 1);
        CheckBox1->SetVisible(ComboBox6->ItemIndex() >= kFirstScanner);
        if (ComboBox7->ItemIndex() < 0)
            ComboBox7->SetItemIndex(school::OneIfZero(school::ReadCode(Table1, school::RPORT)) - 1);
        ComboBox2->SetItemIndex(school::RankBasisCode(school::ReadText(Table1, school::GITA)) - 1);
        ComboBox3->SetItemIndex(school::ReadCode(Table1, school::BIGO));
        // The second time ComboBox4 is set, and this one wins: for the speed the record goes
        // before ReaderSet.ini, unlike the reader and the port.
        ComboBox4->SetItemIndex(school::LineSpeedCode(school::ReadText(Table1, school::SCODE)) - 1);

        // Run by hand to bring the dependent controls in line: at 19200 the switch picture
        // replaces the search list as soon as the form opens. The speed is also written to Table1,
        // so this has to come before RememberOpened.
        ComboBox4Change(this);
        ComboBox1Change(this);
        RememberOpened();
        // Set last, so an exception anywhere above leaves it false, and the save button then shows
        // loadError_ instead of writing.
        loaded_ = true;
    } catch (const std::exception& e) {
        // The controls not reached keep their first values; they do not hold the record.
        loadError_ = e.what();
        Application->ShowException(e);
    }
}

void TschoolForm1::FormActivate(TObject*) {
    ShowWebPanel(false);
}

// ---- The school directory -------------------------------------------------------------------
void TschoolForm1::OpenDirectory(const AnsiString& database) {
    if (closing_) return;
    // A query has to be closed before its database can be changed.
    Query1->Close();
    Query1->SetDatabaseName(database);
    Memo1->Lines()->Add("- " + Query1->DatabaseName());
    Memo1->Lines()->Add("- " + StringReplace(Trim(Query1->Text()), "\r\n", " ", rfReplaceAll));
    try {
        Query1->Open();
    } catch (const std::exception& e) {
        // An unreadable directory leaves the list empty; the record does not depend on it.
        Application->ShowException(e);
    }
}

void TschoolForm1::SearchSchools() {
    if (closing_) return;
    ShowSearchList();
    Query1->Close();
    // Finds the typed text anywhere in a name. An empty edit gives "%%", which matches every name.
    Query1->ParamByName("schname")->SetAsString("%" + DBEdit1->GetText() + "%");
    OpenDirectory(IniFolder);
}

void TschoolForm1::BitBtn3Click(TObject*) { SearchSchools(); }

// Runs for typed text and for text the record brings in alike, so each keystroke starts a new
// query.
void TschoolForm1::DBEdit1Change(TObject*) { SearchSchools(); }

void TschoolForm1::DBGrid1DblClick(TObject*) {
    if (!Table1->Active() || !Query1->Active() || Query1->IsEmpty()) return;
    // The whole row first: writing the name runs a new search, which moves the list.
    const AnsiString name = Query1->FieldByName("SCHNAME")->AsString();
    const AnsiString zip = Query1->FieldByName("ZIPCODE")->AsString();
    const AnsiString address = Query1->FieldByName("ADDRESS")->AsString();
    const AnsiString tel = Query1->FieldByName("TEL")->AsString();
    const AnsiString area = Query1->FieldByName("areaname")->AsString();

    school::WriteText(Table1, school::SNAME, name);
    DBEdit2->SetText(zip);
    // The postal code goes to its file at once, while the name, address, telephone and region wait
    // in Table1 for a save.
    WriteIni(VEDivFile(), iniZipCode, DBEdit2->GetText());
    NoteWritten(iniZipCode.Ident, DBEdit2->GetText());
    school::WriteText(Table1, school::JUSO, address);
    school::WriteText(Table1, school::TEL, tel);
    // Starts at 1 because position 0 stands for no region. A name that matches none exactly leaves
    // the list's choice as it was, and that choice is written below.
    for (int r = 1; r <= school::kRegionCount; ++r)
        if (area == school::RegionNames[r]) ComboBox13->SetItemIndex(r);
    school::WriteText(Table1, school::ZIP, IntToStr(ComboBox13->ItemIndex()));
    SearchSchools();
}

void TschoolForm1::DBGrid1KeyDown(TObject* Sender, Word& Key, TShiftState) {
    if (Key == VK_RETURN) DBGrid1DblClick(Sender);
}

void TschoolForm1::DBGrid1DrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumn* Column,
                                         TGridDrawState State) {
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    TCanvas* c = DBGrid1->Canvas();
    c->Brush()->SetStyle(bsSolid);
    // The fill covers what the default drawing left, including the mark of the selected row, so
    // each cell shows its column's colour: the name in column 0, the area in column 1. The text
    // has to be drawn again after it.
    c->Brush()->SetColor(DataCol % 2 == 1 ? TColor(0xFEFEF1) : TColor(0xFDE8C1));
    c->FillRect(Rect);
    c->Font()->SetColor(TColor(0));
    TField* f = Column ? Column->Field() : nullptr;
    c->TextRect(Rect, Rect.Left, Rect.Top, f ? f->AsString() : AnsiString());
}

// ---- The switch-setting picture ---------------------------------------------------------
void TschoolForm1::ShowSearchList() {
    // The list and the picture share one rectangle, so the two are always switched together, here
    // and in ShowSwitchPicture.
    Image1->SetVisible(false);
    DBGrid1->SetVisible(true);
}

void TschoolForm1::ShowSwitchPicture() {
    DBGrid1->SetVisible(false);
    Image1->SetVisible(true);
}

void TschoolForm1::BitBtn1Click(TObject*) { ShowSwitchPicture(); }
void TschoolForm1::Image1Click(TObject*) { ShowSearchList(); }
void TschoolForm1::Image1DblClick(TObject*) { ShowSearchList(); }
void TschoolForm1::DBEdit1Click(TObject*) { ShowSearchList(); }

// ---- Keys ---------------------------------------------------------------------------------
void TschoolForm1::DBEdit1KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    // Typing has already searched; repeating it on Enter also brings the list back if the switch
    // picture is in its place.
    SearchSchools();
    DBEdit3->SetFocus();
}

// Enter leads from the name to the address, the telephone, the principal and the vice principal,
// where it stops. The postal code in DBEdit2 is passed over.
void TschoolForm1::DBEdit3KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_RETURN) DBEdit4->SetFocus();
}

void TschoolForm1::DBEdit4KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_RETURN) DBEdit5->SetFocus();
}

void TschoolForm1::DBEdit5KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    // The name is cut before its spaces are removed, so spaces count towards the width: "가 나 다 라"
    // takes 8 + 3 = 11 bytes and is cut to fit 10, though "가나다라" needs only 8.
    if (Table1->Active())
        school::WriteText(Table1, school::JANG,
                          StringReplace(cp949::CutToWidth(DBEdit5->GetText(), kPrincipalBytes), " ", "",
                                        rfReplaceAll));
    DBEdit6->SetFocus();
}

void TschoolForm1::DBEdit6KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN || !Table1->Active()) return;
    school::WriteText(Table1, school::GAM,
                      StringReplace(cp949::CutToWidth(DBEdit6->GetText(), kVicePrincipalBytes), " ", "",
                                    rfReplaceAll));
}

void TschoolForm1::ComboBox1KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_RETURN) DBEdit1->SetFocus();
}

// ---- Choices that take effect at once --------------------------------------------------------
void TschoolForm1::ComboBox1Change(TObject*) {
    // With nothing chosen the last card type stays in force, so CurrentCardType does not become 0
    // here.
    if (ComboBox1->ItemIndex() >= 0) CurrentCardType = ComboBox1->ItemIndex() + 1;
    const bool kinds = CurrentCardType == school::kCardKindsCard;
    Label23->SetVisible(kinds);
    ComboBox12->SetVisible(kinds);
}

// This handler and those for speed, reader and port put position + 1 into Table1's pending edit;
// the file does not change yet. SaveMerged later takes these values from the lists, cancels the
// pending edit and writes them to a fresh copy of the record.
void TschoolForm1::ComboBox2Change(TObject*) {
    if (Table1->Active() && ComboBox2->ItemIndex() >= 0)
        school::WriteCode(Table1, school::GITA, ComboBox2->ItemIndex() + 1);
}

void TschoolForm1::ComboBox4Change(TObject*) {
    const int speed = ComboBox4->ItemIndex();
    if (Table1->Active() && speed >= 0) school::WriteCode(Table1, school::SCODE, speed + 1);
    // Position 1 is 19200, the speed whose switch settings the picture shows.
    if (speed == 1) ShowSwitchPicture();
}

void TschoolForm1::ComboBox5Change(TObject*) { ReadingScreenKind = ComboBox5->ItemIndex(); }

void TschoolForm1::ComboBox6Change(TObject*) {
    const int reader = ComboBox6->ItemIndex();
    if (Table1->Active() && reader >= 0 && reader < kFirstScanner)
        school::WriteCode(Table1, school::RTYPE, reader + 1);
    // Does not depend on the table being open, and with nothing chosen, -1, it hides the box.
    CheckBox1->SetVisible(reader >= kFirstScanner);
}

void TschoolForm1::ComboBox6Enter(TObject*) { ComboBox6->SetDropWidth(310); }

void TschoolForm1::ComboBox7Change(TObject*) {
    if (Table1->Active() && ComboBox7->ItemIndex() >= 0)
        school::WriteCode(Table1, school::RPORT, ComboBox7->ItemIndex() + 1);
}

void TschoolForm1::LimitClassCount(TCSpinEdit* spin) {
    // Two digits at most: the count is the number the text starts with.
    int value = 0;
    const AnsiString text = spin->GetText();
    // "123" gives 12 and "05" gives 5, and the box is set to that number. An empty text or one
    // such as "a1" is left alone. The comparison also ends the repetition: if SetValue runs this
    // handler again, the text already equals the number.
    if (TryStrToInt(text.substr(0, 2), value) && text != IntToStr(value)) spin->SetValue(value);
}

void TschoolForm1::CSpinEdit1Change(TObject*) { LimitClassCount(CSpinEdit1); }
void TschoolForm1::CSpinEdit2Change(TObject*) { LimitClassCount(CSpinEdit2); }
void TschoolForm1::CSpinEdit3Change(TObject*) { LimitClassCount(CSpinEdit3); }

void TschoolForm1::BitBtn4Click(TObject*) { ShowCardSample(CurrentCardType); }

// ---- Saving and closing -----------------------------------------------------------------------
void TschoolForm1::SpeedButton2Click(TObject*) {
    if (!loaded_) {
        // The controls never held the record: writing them would replace it.
        ShowMessage(loadError_);
        return;
    }
    // Both 0, no region, and -1, no choice, are refused.
    if (ComboBox13->ItemIndex() <= 0) {
        ShowMessage("지역을 선택해주세요");
        ComboBox13->SetFocus();
        return;
    }
    // For other card types the count is hidden, so it goes back to position 0 and is saved as 1.
    if (CurrentCardType != school::kCardKindsCard) ComboBox12->SetItemIndex(0);
    // Tells the handler below how far the save got: while it is still false, the message can add
    // that the settings and the record are unchanged.
    bool saving = false;
    try {
        // What a colleague saved since the form opened stays (or is asked about); a record
        // this account may not write refuses, with its name and why, before anything changed.
        if (!SaveMerged(true, &saving)) return;
    } catch (const std::exception& e) {
        Application->MessageBox(AnsiString("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다.\n") + e.what() +
                                    (saving ? "" : "\n설정과 학교기본자료는 저장하기 전 그대로입니다."),
                                "저장에러", MB_OK | MB_ICONERROR);
        return;
    }
    Application->MessageBox("저장이 완료되었습니다.", "사용자 확인", MB_OK);
}

void TschoolForm1::SpeedButton1Click(TObject*) {
    // A form that failed to load skips the save and can still be closed.
    if (loaded_) {
        // Without a school name the form may close with no region chosen; ZIP is then stored as
        // "0", since max turns -1 into 0.
        if (!Trim(DBEdit1->GetText()).empty() && ComboBox13->ItemIndex() <= 0) {
            ShowMessage("지역을 선택해주세요");
            ComboBox13->SetFocus();
            return;
        }
        school::WriteText(Table1, school::ZIP, IntToStr(std::max(ComboBox13->ItemIndex(), 0)));
        // Only the record is saved on closing; changed settings need the save button. A false
        // result keeps the form open.
        if (!SaveMerged(false)) return;
    }
    ShowWebPanel(true);
    Close();
}

// The record as the form holds it (the classes, the card type and what was typed), over
// what colleagues saved since it opened.
bool TschoolForm1::PostOnClosing() {
    // True lets the closing go on: a form that never loaded, or whose table is closed, has nothing
    // to store.
    if (!loaded_ || !Table1->Active()) return true;
    return SaveMerged(false);
}

// Closing the program ends this form without its OnClose: what it holds is stored here.
void TschoolForm1::FormCloseQuery(TObject*, bool& CanClose) {
    // A save that is given up forbids the close. The lambda holds CanClose by reference, so it
    // must not run after this method has returned.
    SaveBeforeClosing(this, CanClose, [this, &CanClose] {
        if (!PostOnClosing()) CanClose = false;
    });
}

void TschoolForm1::FormClose(TObject*, TCloseAction& Action) {
    // Set before anything is closed: closing Table1 can change the name edit, whose handler would
    // otherwise open Query1 again on a form about to be freed.
    closing_ = true;
    Action = caFree;
    try {
        // The close button and the close query may have saved already. Each successful save has
        // renewed merge_'s starting values, so this one begins from what was just stored. Its
        // result is not looked at: the form closes either way.
        PostOnClosing();
    } catch (const std::exception& e) {
        Application->ShowException(e);
        // After a save that threw, the table may still be in edit mode; the pending changes are
        // dropped before it is closed.
        Table1->Cancel();
    }
    Query1->Close();
    Table1->Close();
}

// ---- Opening from the menu ------------------------------------------------------------------
TschoolForm1* OpenSchoolForm1() {
    // Keeps to one school form: an open one is found among the main window's MDI children and
    // shown again. The form frees itself on closing, so a caller must not delete the returned
    // pointer or use it after that.
    if (TCustomForm* frame = Application->MainForm())
        for (int i = 0; i < frame->MDIChildCount(); ++i)
            if (auto* open = dynamic_cast<TschoolForm1*>(frame->MDIChildren(i))) {
                open->Show();
                return open;
            }
    auto* form = new TschoolForm1(Application);
    // Runs OnCreate, and so FormCreate, after the constructor has finished and the handlers are
    // set. Without it the form would stay empty and loaded_ false.
    form->AfterConstruction();
    return form;
}
