/*
 * Edits the rules for absences, special-skill students and awards, and the examination names, held
 * partly in one school record and partly in the settings file. Opening loads the record, then the
 * settings, and remembers both as the ground for the next save. Change actions put record values
 * into Table1's edit buffer, while a save goes through the saved_ table: it compares the form, the
 * remembered values and the files as they are now, and writes the fields the merge plan marks. The
 * month mapping stands outside this and goes to the settings file at once. loading_ keeps the
 * change actions quiet while code fills the controls.
 */
#include "app/churiruleunit.h"

#include <memory>
#include <tuple>

#include "app/Main.h"
#include "platform/system/Windows.h"
#include "shared/FormSupport.h"
#include "shared/SchoolRecord.h"
#include "shared/ZvCommon.h"

// The formulas D and E in force for this run, as positions in the formula texts. They are kept in
// the settings file instead of the school record, and a choice in the form changes them before any
// save.
int SpecialFormulaD = 0;
int SpecialFormulaE = 0;

namespace {

// The index is shared: entry k belongs to MonthList(k) and to ExamNameDefaults[k], so the three
// must keep the same order.
const TIniInt* const MonthKeys[4] = {&iniSem1Midterm, &iniSem1Final, &iniSem2Midterm, &iniSem2Final};
constexpr int MonthCount = 12;

// The position of a stored code, or -1 (no choice shown) outside the list.
int ListPosition(int code, int count) { return code >= 0 && code < count ? code : -1; }

// A formula D or E of the settings file: its position, or `current` when the text is empty
// or names no formula.
int FormulaSetting(const TIniText& key, int current) {
    // Read as text so that an empty or misspelt setting can be told from formula 0; "0" selects
    // the first formula, while "" or "-1" leaves the current one.
    const AnsiString text = Trim(ReadIni(VEDivIniFile, key));
    int value = 0;
    if (!TryStrToInt(text, value) || value < 0 || value >= school::kSpecialFormulaCount) return current;
    return value;
}

}  // namespace

// Builds the controls and connects the events; the record and the settings are read later, in
// FormCreate.
Tchuriruleform::Tchuriruleform(TComponent* AOwner) : TForm(AOwner) { BuildForm(); }

Tchuriruleform::~Tchuriruleform() = default;

// ---- Layout ---------------------------------------------------------------------------------
void Tchuriruleform::BuildForm() {
    SetUniqueName(this, "churiruleform");
    SetCaption("처리기준 및 고사명칭 설정작업");
    // Closed by 닫기, its close box or Ctrl+F4 alike: each saves first.
    SetBorderIcons({biSystemMenu});
    // Laid out to show whole, maximised, in the main window of an 800x600 screen.
    SetClientSize(780, 440);

    // Absences and special-skill students: the rules on the left, the formulas on the right,
    // the two switches across below.
    GroupBox1 = MakeGroup(this, this, "GroupBox1", "특기생처리 및 결시처리기준", 4, 2, 512, 312);
    // List is the address of the form's member, so that one loop can create the control and store
    // it in the member.
    struct TRow {
        TComboBox** List;
        const char* Name;
        const char* Label;
    };
    // The rows are in screen order, which is not the order of the ComboBox numbers; LoadRecord and
    // BuildSavedValues pair the same lists with their fields and must agree with these labels.
    const TRow absence[] = {
        {&ComboBox3, "ComboBox3", "공 결  처리기준"},   {&ComboBox2, "ComboBox2", "병 결  처리기준"},
        {&ComboBox1, "ComboBox1", "사고결 처리기준"},   {&ComboBox15, "ComboBox15", "상고 처리기준"},
        {&ComboBox4, "ComboBox4", "미인정 처리기준"},   {&ComboBox13, "ComboBox13", "기타결 처리기준"},
    };
    // Six rows of 24 bring top from 20 to 164, where the rows for whole absences go on; their
    // three end at 236, just above CheckBox1 at 240. A further row needs the controls below moved.
    int top = 20;
    for (const TRow& row : absence) {
        MakeLabel(this, GroupBox1, row.Label, 10, top + 3);
        *row.List = MakeList(this, GroupBox1, row.Name, 104, top, 150);
        Fill(*row.List, school::AbsenceRuleTexts);
        top += 24;
    }
    const TRow whole[] = {
        {&ComboBox8, "ComboBox8", "전부결시(공결)"},
        {&ComboBox9, "ComboBox9", "전부결시(병결)"},
        {&ComboBox6, "ComboBox6", "전부결시(기타결)"},
    };
    for (const TRow& row : whole) {
        MakeLabel(this, GroupBox1, row.Label, 10, top + 3);
        *row.List = MakeList(this, GroupBox1, row.Name, 104, top, 150);
        Fill(*row.List, school::WholeAbsenceRuleTexts);
        top += 24;
    }

    GroupBox2 = MakeGroup(this, GroupBox1, "GroupBox2", "특기생 처리기준", 262, 14, 242, 150);
    // A, B and C are kept in the record, B and C together in one field; D and E are kept in the
    // settings file.
    const TRow formulas[] = {
        {&ComboBox5, "ComboBox5", "특기생A"},   {&ComboBox7, "ComboBox7", "특기생B"},
        {&ComboBox16, "ComboBox16", "특기생C"}, {&ComboBox17, "ComboBox17", "특기생D"},
        {&ComboBox18, "ComboBox18", "특기생E"},
    };
    // Five rows of 26 starting at 20 put the last list at 124, inside the group's height of 150.
    int ftop = 20;
    for (const TRow& row : formulas) {
        MakeLabel(this, GroupBox2, row.Label, 8, ftop + 3);
        *row.List = MakeList(this, GroupBox2, row.Name, 58, ftop, 176);
        // The formulas' texts are longer than the list: the open list shows them whole.
        (*row.List)->SetDropDownWidth(300);
        Fill(*row.List, school::SpecialFormulaTexts);
        ftop += 26;
    }

    CheckBox1 = new TCheckBox(this);
    CheckBox1->SetName("CheckBox1");
    CheckBox1->SetParent(GroupBox1);
    CheckBox1->SetBounds(10, 240, 490, 20);
    CheckBox1->SetCaption("병결,공결 인정점부여시 학년평균 비교값 곱함");
    MakeLabel(this, GroupBox1, "인정점X(결시고사학년평균/비교고사학년평균)", 30, 262);
    CheckBox2 = new TCheckBox(this);
    CheckBox2->SetName("CheckBox2");
    CheckBox2->SetParent(GroupBox1);
    CheckBox2->SetBounds(10, 284, 490, 20);
    CheckBox2->SetCaption("사고결,미인정을 평소의 고사에서 처리함");

    // Awards, two to a line, below.
    GroupBox3 = MakeGroup(this, this, "GroupBox3", "상장수여 기준", 4, 318, 512, 80);
    // One award: a list for the basis it is judged on and a spin box for its threshold. Overall
    // chooses between the two sets of basis texts.
    struct TAwardRow {
        TComboBox** List;
        const char* ListName;
        TCSpinEdit** Spin;
        const char* SpinName;
        const char* Label;
        bool Overall;
        int Max;
        int Initial;
    };
    // Max must fit the digit count that the CSpinEdit change actions pass to ThresholdChanged: 99
    // goes with two digits, 100 with three. Initial is what the form shows when the record cannot
    // be read.
    const TAwardRow awards[] = {
        {&ComboBox10, "ComboBox10", &CSpinEdit1, "CSpinEdit1", "교과우수상", false, 100, 5},
        {&ComboBox11, "ComboBox11", &CSpinEdit2, "CSpinEdit2", "성적우수상", true, 99, 90},
        {&ComboBox12, "ComboBox12", &CSpinEdit3, "CSpinEdit3", "교과진보상", false, 99, 10},
        {&ComboBox14, "ComboBox14", &CSpinEdit4, "CSpinEdit4", "성적진보상", true, 100, 10},
    };
    for (int k = 0; k < 4; ++k) {
        const TAwardRow& row = awards[k];
        // Two columns, filled line by line: k = 3 gives left 8 + 246 = 254 and top 20 + 28 = 48.
        const int left = 8 + (k % 2) * 246, atop = 20 + (k / 2) * 28;
        MakeLabel(this, GroupBox3, row.Label, left, atop + 3);
        *row.List = MakeList(this, GroupBox3, row.ListName, left + 64, atop, 96);
        (*row.List)->SetDropDownWidth(160);
        if (row.Overall) Fill(*row.List, school::AwardBasisOverallTexts);
        else Fill(*row.List, school::AwardBasisSubjectTexts);
        auto* spin = new TCSpinEdit(this);
        spin->SetName(row.SpinName);
        spin->SetParent(GroupBox3);
        spin->SetBounds(left + 163, atop, 40, 21);
        // The bounds are set before the value and stay in force later: ThresholdChanged reads the
        // value back from the control to store what the bounds allow.
        spin->SetMinValue(1);
        spin->SetMaxValue(row.Max);
        spin->SetValue(row.Initial);
        *row.Spin = spin;
        MakeLabel(this, GroupBox3, "%(점)", left + 206, atop + 3);
    }

    // Examination names, and below them the month mapping of the first four.
    GroupBox4 = MakeGroup(this, this, "GroupBox4", "고사명칭 설정(인쇄시)", 520, 2, 256, 380);
    // Entry k is examination k + 1: the same order as ExamNameDefaults, GosaField and ExamEdit,
    // the last two of which count from 1.
    TEdit** edits[school::kExamNameCount] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5,
                                             &Edit6, &Edit7, &Edit8, &Edit9};
    top = 20;
    for (int k = 0; k < school::kExamNameCount; ++k) {
        MakeLabel(this, GroupBox4, school::ExamNameDefaults[k], 8, top + 3);
        auto* e = new TEdit(this);
        e->SetName("Edit" + IntToStr(k + 1));
        e->SetParent(GroupBox4);
        e->SetBounds(100, top, 146, 21);
        // The default name stands here until LoadRecord replaces it, and stays when the record
        // cannot be opened.
        e->SetText(school::ExamNameDefaults[k]);
        *edits[k] = e;
        top += 24;
    }
    GroupBox5 = MakeGroup(this, GroupBox4, "GroupBox5", " [                 ] ", 6, 240, 244, 134);
    // Below the caption, inside the frame: on the frame line the box would be cut.
    CheckBox3 = new TCheckBox(this);
    CheckBox3->SetName("CheckBox3");
    CheckBox3->SetParent(GroupBox5);
    CheckBox3->SetBounds(10, 18, 160, 18);
    CheckBox3->SetCaption("회차 지정 사용");
    // These lists stay empty here; LoadSettings fills them with the twelve months.
    TComboBox** months[4] = {&ComboBox19, &ComboBox20, &ComboBox21, &ComboBox22};
    for (int k = 0; k < 4; ++k) {
        // Each list beside the name of the examination it maps.
        MakeLabel(this, GroupBox5, school::ExamNameDefaults[k], 8, 43 + 23 * k);
        MakeLabel(this, GroupBox5, "->", 96, 43 + 23 * k);
        *months[k] = MakeList(this, GroupBox5, "ComboBox" + IntToStr(19 + k), 114, 40 + 23 * k, 122);
        (*months[k])->SetDropDownCount(MonthCount);
    }

    SpeedButton2 = new TSpeedButton(this);
    SpeedButton2->SetName("SpeedButton2");
    SpeedButton2->SetParent(this);
    SpeedButton2->SetBounds(566, 392, 100, 40);
    SpeedButton2->SetCaption("저장");
    SpeedButton2->SetHint("저장하기");
    SpeedButton2->SetShowHint(true);
    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName("SpeedButton1");
    SpeedButton1->SetParent(this);
    SpeedButton1->SetBounds(676, 392, 100, 40);
    SpeedButton1->SetCaption("닫기");
    SpeedButton1->SetHint("작업종료");
    SpeedButton1->SetShowHint(true);
    LoadGlyph(SpeedButton1->Glyph(), "tb_exit.bmp");

    // Owned by the form. It is opened in FormCreate, and again by the save button when that first
    // attempt failed.
    Table1 = new TTable(this);
    Table1->SetName("Table1");

    // Events.
    struct TListEvent {
        // The control itself this time, not the member's address: the lists exist by now, so this
        // table has to come after the loops that create them.
        TComboBox* List;
        void (Tchuriruleform::*Handler)(TObject*);
    };
    const TListEvent lists[] = {
        {ComboBox1, &Tchuriruleform::ComboBox1Change},   {ComboBox2, &Tchuriruleform::ComboBox2Change},
        {ComboBox3, &Tchuriruleform::ComboBox3Change},   {ComboBox4, &Tchuriruleform::ComboBox4Change},
        {ComboBox5, &Tchuriruleform::ComboBox5Change},   {ComboBox6, &Tchuriruleform::ComboBox6Change},
        {ComboBox7, &Tchuriruleform::ComboBox7Change},   {ComboBox8, &Tchuriruleform::ComboBox8Change},
        {ComboBox9, &Tchuriruleform::ComboBox9Change},   {ComboBox10, &Tchuriruleform::ComboBox10Change},
        {ComboBox11, &Tchuriruleform::ComboBox11Change}, {ComboBox12, &Tchuriruleform::ComboBox12Change},
        {ComboBox13, &Tchuriruleform::ComboBox13Change}, {ComboBox14, &Tchuriruleform::ComboBox14Change},
        {ComboBox15, &Tchuriruleform::ComboBox15Change}, {ComboBox16, &Tchuriruleform::ComboBox16Change},
        {ComboBox17, &Tchuriruleform::ComboBox17Change}, {ComboBox18, &Tchuriruleform::ComboBox18Change},
        {ComboBox19, &Tchuriruleform::ComboBox19Change}, {ComboBox20, &Tchuriruleform::ComboBox20Change},
        {ComboBox21, &Tchuriruleform::ComboBox21Change}, {ComboBox22, &Tchuriruleform::ComboBox22Change},
    };
    for (const TListEvent& e : lists) {
        // Copied so that the lambda holds the method pointer by value; the table it comes from is
        // gone when BuildForm returns.
        auto handler = e.Handler;
        e.List->OnChange = [this, handler](TObject* s) {
            // While loading_ is set the values come from the record or the files, not from the
            // user, and must not be written back as changes.
            if (!loading_) (this->*handler)(s);
        };
    }
    // In the order of edits above; a handler in the wrong place would write one examination's name
    // into another's field.
    void (Tchuriruleform::*editHandlers[school::kExamNameCount])(TObject*) = {
        &Tchuriruleform::Edit1Change, &Tchuriruleform::Edit2Change, &Tchuriruleform::Edit3Change,
        &Tchuriruleform::Edit4Change, &Tchuriruleform::Edit5Change, &Tchuriruleform::Edit6Change,
        &Tchuriruleform::Edit7Change, &Tchuriruleform::Edit8Change, &Tchuriruleform::Edit9Change};
    for (int k = 0; k < school::kExamNameCount; ++k) {
        auto handler = editHandlers[k];
        (*edits[k])->OnChange = [this, handler](TObject* s) {
            if (!loading_) (this->*handler)(s);
        };
    }
    // Same order as spins below; each handler carries the field and the digit count of its own
    // box.
    void (Tchuriruleform::*spinHandlers[4])(TObject*) = {
        &Tchuriruleform::CSpinEdit1Change, &Tchuriruleform::CSpinEdit2Change,
        &Tchuriruleform::CSpinEdit3Change, &Tchuriruleform::CSpinEdit4Change};
    TCSpinEdit* spins[4] = {CSpinEdit1, CSpinEdit2, CSpinEdit3, CSpinEdit4};
    for (int k = 0; k < 4; ++k) {
        auto handler = spinHandlers[k];
        spins[k]->OnChange = [this, handler](TObject* s) {
            if (!loading_) (this->*handler)(s);
        };
    }
    // The check boxes follow the same rule: held back while loading, after which LoadRecord and
    // LoadSettings call the click handlers themselves.
    CheckBox1->OnClick = [this](TObject* s) {
        if (!loading_) CheckBox1Click(s);
    };
    CheckBox2->OnClick = [this](TObject* s) {
        if (!loading_) CheckBox2Click(s);
    };
    CheckBox3->OnClick = [this](TObject* s) {
        if (!loading_) CheckBox3Click(s);
    };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // Has to follow the creation of the controls, because the functions it stores keep the control
    // pointers.
    BuildSavedValues();
    SetFormStyle(fsMDIChild);
    SetWindowState(wsMaximized);
}

// k counts from 1 to 9, as the GosaField numbers do; other values are outside the array.
TEdit* Tchuriruleform::ExamEdit(int k) const {
    TEdit* const edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
    return edits[k - 1];
}

// k counts from 0 to 3, unlike ExamEdit, and matches MonthKeys.
TComboBox* Tchuriruleform::MonthList(int k) const {
    TComboBox* const lists[] = {ComboBox19, ComboBox20, ComboBox21, ComboBox22};
    return lists[k];
}

// ---- Opening ------------------------------------------------------------------------------
void Tchuriruleform::FormCreate(TObject*) {
    // A table that cannot be opened is reported as the engine says; the settings part of
    // the form does not depend on it and is loaded all the same.
    try {
        // recordLoaded_ is set after both steps have succeeded. Until then SaveMerged leaves the
        // record out, so that controls which do not show it cannot overwrite it.
        OpenTable();
        LoadRecord();
        recordLoaded_ = true;
    } catch (const std::exception& e) {
        // LoadRecord may have stopped halfway with loading_ still set; left so, the controls would
        // ignore the user's changes.
        loading_ = false;
        Application->ShowException(e);
    }
    LoadSettings();
    // Comes last, so that the remembered form values include the record's and the settings' values
    // as the controls show them.
    RememberOpened();
}

// Closes first so that it can be called again after a failed attempt. It ends in edit state, since
// the change actions write into the open record.
void Tchuriruleform::OpenTable() {
    Table1->Close();
    Table1->SetDatabaseName(DataFolder);
    Table1->SetTableName(school::kTableName);
    Table1->Open();
    Table1->Edit();
}

// Fills the controls from the record with the change actions held back, then runs some of those
// actions once by hand so that Table1's edit buffer agrees with the controls.
void Tchuriruleform::LoadRecord() {
    struct TListField {
        TComboBox* List;
        const char* Field;
    };
    // The stored code of these lists is the list position itself, so reordering the texts of a
    // list would change the meaning of records already saved.
    const TListField lists[] = {
        {ComboBox3, school::KONG},     {ComboBox2, school::ILL},      {ComboBox1, school::SAGO},
        {ComboBox15, school::SANGGO},  {ComboBox4, school::MUDAN},    {ComboBox13, school::ETC},
        {ComboBox5, school::SPC},      {ComboBox8, school::ALLKONG},  {ComboBox9, school::ALLILL},
        {ComboBox6, school::ALLETC},   {ComboBox10, school::SANG1},   {ComboBox11, school::SANG2},
        {ComboBox12, school::SANG3},   {ComboBox14, school::SANG4},
    };
    loading_ = true;
    // A code outside the list, such as 7 in a list of 5, shows no choice instead of a wrong one.
    for (const TListField& l : lists)
        l.List->SetItemIndex(ListPosition(school::ReadCode(Table1, l.Field), l.List->Items()->Count()));
    // Formulas B and C share the text field BIGO, so they are unpacked together and cannot go
    // through the table above.
    int b = 0, c = 0;
    school::UnpackFormulas(school::ReadText(Table1, school::BIGO), b, c);
    ComboBox7->SetItemIndex(ListPosition(b, school::kSpecialFormulaCount));
    ComboBox16->SetItemIndex(ListPosition(c, school::kSpecialFormulaCount));

    CheckBox1->SetChecked(school::ReadCode(Table1, school::BG) != 0);
    CheckBox2->SetChecked(school::ReadCode(Table1, school::SM) != 0);
    // Entry k belongs to spins[k]; the order is that of the awards in the layout.
    const char* thresholds[4] = {school::SANG1J, school::SANG2J, school::SANG3J, school::SANG4J};
    TCSpinEdit* spins[4] = {CSpinEdit1, CSpinEdit2, CSpinEdit3, CSpinEdit4};
    for (int k = 0; k < 4; ++k) spins[k]->SetValue(school::ReadCode(Table1, thresholds[k]));
    // A name never stored shows its default, which then goes into the record.
    for (int k = 1; k <= school::kExamNameCount; ++k) {
        // Trimmed, so a field holding nothing but spaces counts as never stored.
        const AnsiString name = Trim(school::ReadText(Table1, school::GosaField(k).c_str()));
        ExamEdit(k)->SetText(name.empty() ? AnsiString(school::ExamNameDefaults[k - 1]) : name);
    }
    loading_ = false;

    // The loaded values go back into the record as their controls hold them: an empty
    // threshold, brought into its bounds, is stored as such.
    CheckBox1Click(CheckBox1);
    // Called directly because loading_ held the events back above. These calls reach Table1's edit
    // buffer, not yet the file.
    CheckBox2Click(CheckBox2);
    CSpinEdit1Change(CSpinEdit1);
    CSpinEdit2Change(CSpinEdit2);
    CSpinEdit3Change(CSpinEdit3);
    CSpinEdit4Change(CSpinEdit4);
    for (int k = 1; k <= school::kExamNameCount; ++k) ExamNameChanged(k);
}

// Reads formulas D and E and the month mapping. It does not need the school record, so it also
// works when Table1 could not be opened.
void Tchuriruleform::LoadSettings() {
    // A formula setting that is missing or no formula keeps the one chosen before.
    SpecialFormulaD = FormulaSetting(iniSpcdType, SpecialFormulaD);
    // On a missing or invalid setting the global keeps its value, and the list below then shows
    // that value.
    SpecialFormulaE = FormulaSetting(iniSpceType, SpecialFormulaE);
    ComboBox17->SetItemIndex(ListPosition(SpecialFormulaD, school::kSpecialFormulaCount));
    ComboBox18->SetItemIndex(ListPosition(SpecialFormulaE, school::kSpecialFormulaCount));

    // The stored month is the list position: 0 is January and 11 December. Position 2 shows as "
    // 3월 고사", the number padded to two places. A value outside 0 to 11 leaves the list without a
    // choice.
    for (int k = 0; k < 4; ++k) {
        TComboBox* list = MonthList(k);
        list->Items()->Clear();
        for (int m = 1; m <= MonthCount; ++m) list->Items()->Add(Format("%2d월 고사", m));
        list->SetItemIndex(ListPosition(ReadIni(VEDivIniFile, *MonthKeys[k]), MonthCount));
    }

    loading_ = true;
    // Exactly "true" switches the mapping on; an empty or different text counts as off.
    CheckBox3->SetChecked(ReadIni(VEDivIniFile, iniSemesterMapping) == "true");
    loading_ = false;
    // Called by hand because loading_ held the event back; it shows or hides the month lists. It
    // also writes the settings, so opening the form already stores the switch, and -1 for the four
    // months when it is off.
    CheckBox3Click(CheckBox3);
}

// The counterpart is ShowWebPanel(true) in SpeedButton1Click and FormClose.
void Tchuriruleform::FormActivate(TObject*) {
    ShowWebPanel(false);
}

// ---- Change actions ---------------------------------------------------------------------------
void Tchuriruleform::WriteField(const char* field, int code) {
    // Without an open table the change stays in the control alone, so the form can still be used
    // for its settings part.
    if (Table1->Active()) school::WriteCode(Table1, field, code);
}

void Tchuriruleform::WriteField(const char* field, const AnsiString& text) {
    if (Table1->Active()) school::WriteText(Table1, field, text);
}

// Stores the list position as the field's code, the reverse of what LoadRecord does.
void Tchuriruleform::ListChanged(TComboBox* list, const char* field) {
    WriteField(field, list->ItemIndex());
}

// Both formulas are packed again whichever of them changed, because they share one field.
void Tchuriruleform::FormulaBCChanged() {
    WriteField(school::BIGO, school::PackFormulas(ComboBox7->ItemIndex(), ComboBox16->ItemIndex()));
}

// Turns the typed text into a threshold, puts it back into the box and stores it. The digit count
// is 3 for the boxes that go up to 100 and 2 for those up to 99.
void Tchuriruleform::ThresholdChanged(TCSpinEdit* spin, int digits, const char* field) {
    // SetValue below changes the box and may bring its change event back here; the flag stops that
    // second round.
    if (inThreshold_) return;
    // Only the first digits count, as many as the field's largest value needs.
    int value = 0;
    // With two digits "905" counts as 90. An empty box or a text that is no number leaves both the
    // box and the record as they were.
    if (!TryStrToInt(Trim(Copy(spin->Text(), 1, digits)), value)) return;  // still being typed
    // Can apply to the three-digit boxes alone: "250" becomes 100, while two digits cannot exceed
    // 99.
    if (value > 100) value = 100;
    inThreshold_ = true;
    spin->SetValue(value);
    inThreshold_ = false;
    // Takes the value from the box, not the local variable, because the box may have moved it into
    // its own bounds: its minimum is 1.
    WriteField(field, spin->Value());
}

// k counts from 1. The spaces around the name are dropped, as they are when the names are read and
// compared.
void Tchuriruleform::ExamNameChanged(int k) {
    WriteField(school::GosaField(k).c_str(), Trim(ExamEdit(k)->Text()));
}

// Goes straight to the settings file: the month mapping is not part of saved_, so it is kept even
// if the form's save is refused.
void Tchuriruleform::MonthChanged(int k) {
    WriteIni(VEDivIniFile, *MonthKeys[k], MonthList(k)->ItemIndex());
}

// The numbers of the lists do not follow the order of the fields. The pairs here must match those
// in LoadRecord and BuildSavedValues, or a list would load one field and change another.
void Tchuriruleform::ComboBox1Change(TObject*) { ListChanged(ComboBox1, school::SAGO); }
void Tchuriruleform::ComboBox2Change(TObject*) { ListChanged(ComboBox2, school::ILL); }
void Tchuriruleform::ComboBox3Change(TObject*) { ListChanged(ComboBox3, school::KONG); }
void Tchuriruleform::ComboBox4Change(TObject*) { ListChanged(ComboBox4, school::MUDAN); }
void Tchuriruleform::ComboBox5Change(TObject*) { ListChanged(ComboBox5, school::SPC); }
void Tchuriruleform::ComboBox6Change(TObject*) { ListChanged(ComboBox6, school::ALLETC); }
void Tchuriruleform::ComboBox7Change(TObject*) { FormulaBCChanged(); }
void Tchuriruleform::ComboBox8Change(TObject*) { ListChanged(ComboBox8, school::ALLKONG); }
void Tchuriruleform::ComboBox9Change(TObject*) { ListChanged(ComboBox9, school::ALLILL); }
void Tchuriruleform::ComboBox10Change(TObject*) { ListChanged(ComboBox10, school::SANG1); }
void Tchuriruleform::ComboBox11Change(TObject*) { ListChanged(ComboBox11, school::SANG2); }
void Tchuriruleform::ComboBox12Change(TObject*) { ListChanged(ComboBox12, school::SANG3); }
void Tchuriruleform::ComboBox13Change(TObject*) { ListChanged(ComboBox13, school::ETC); }
void Tchuriruleform::ComboBox14Change(TObject*) { ListChanged(ComboBox14, school::SANG4); }
void Tchuriruleform::ComboBox15Change(TObject*) { ListChanged(ComboBox15, school::SANGGO); }
void Tchuriruleform::ComboBox16Change(TObject*) { FormulaBCChanged(); }
// Takes effect for the running program at once; the settings key is written by the next save.
void Tchuriruleform::ComboBox17Change(TObject*) { SpecialFormulaD = ComboBox17->ItemIndex(); }
void Tchuriruleform::ComboBox18Change(TObject*) { SpecialFormulaE = ComboBox18->ItemIndex(); }
void Tchuriruleform::ComboBox19Change(TObject*) { MonthChanged(0); }
void Tchuriruleform::ComboBox20Change(TObject*) { MonthChanged(1); }
void Tchuriruleform::ComboBox21Change(TObject*) { MonthChanged(2); }
void Tchuriruleform::ComboBox22Change(TObject*) { MonthChanged(3); }
void Tchuriruleform::Edit1Change(TObject*) { ExamNameChanged(1); }
void Tchuriruleform::Edit2Change(TObject*) { ExamNameChanged(2); }
void Tchuriruleform::Edit3Change(TObject*) { ExamNameChanged(3); }
void Tchuriruleform::Edit4Change(TObject*) { ExamNameChanged(4); }
void Tchuriruleform::Edit5Change(TObject*) { ExamNameChanged(5); }
void Tchuriruleform::Edit6Change(TObject*) { ExamNameChanged(6); }
void Tchuriruleform::Edit7Change(TObject*) { ExamNameChanged(7); }
void Tchuriruleform::Edit8Change(TObject*) { ExamNameChanged(8); }
void Tchuriruleform::Edit9Change(TObject*) { ExamNameChanged(9); }
// The digit count must match the box's maximum in the awards table: 3 for 100, 2 for 99.
void Tchuriruleform::CSpinEdit1Change(TObject*) { ThresholdChanged(CSpinEdit1, 3, school::SANG1J); }
void Tchuriruleform::CSpinEdit2Change(TObject*) { ThresholdChanged(CSpinEdit2, 2, school::SANG2J); }
void Tchuriruleform::CSpinEdit3Change(TObject*) { ThresholdChanged(CSpinEdit3, 2, school::SANG3J); }
void Tchuriruleform::CSpinEdit4Change(TObject*) { ThresholdChanged(CSpinEdit4, 3, school::SANG4J); }
void Tchuriruleform::CheckBox1Click(TObject*) { WriteField(school::BG, CheckBox1->Checked() ? 1 : 0); }
void Tchuriruleform::CheckBox2Click(TObject*) { WriteField(school::SM, CheckBox2->Checked() ? 1 : 0); }

// Switches the month mapping and stores it at once. Switching it off also clears the four stored
// months, so the choices do not come back when it is switched on again.
void Tchuriruleform::CheckBox3Click(TObject*) {
    const bool on = CheckBox3->Checked();
    for (int k = 0; k < 4; ++k) MonthList(k)->SetVisible(on);
    WriteIni(VEDivIniFile, iniSemesterMapping, on ? "true" : "false");
    for (int k = 0; k < 4; ++k) {
        // Shows what the settings file holds. After an earlier switch-off that is -1, so the list
        // comes back without a choice.
        if (on) MonthList(k)->SetItemIndex(ListPosition(ReadIni(VEDivIniFile, *MonthKeys[k]), MonthCount));
        else WriteIni(VEDivIniFile, *MonthKeys[k], -1);
    }
}

// ---- What a save writes ----------------------------------------------------------------------
namespace {

// Codes are compared as decimal text, so that the record's value and the form's value have the
// same shape in the merge.
AnsiString StoredCode(TDataSet* record, const char* field) { return IntToStr(school::ReadCode(record, field)); }

// Trimmed like the form's own names; otherwise trailing spaces in the field would look like a
// change.
AnsiString StoredText(TDataSet* record, const char* field) { return Trim(school::ReadText(record, field)); }

// Formula B (hundreds) or C (units) of BIGO.
AnsiString StoredFormula(TDataSet* record, bool b) {
    int fb = 0, fc = 0;
    school::UnpackFormulas(school::ReadText(record, school::BIGO), fb, fc);
    return IntToStr(b ? fb : fc);
}

// Reads the field afresh and replaces one half of it, so that saving formula B keeps the C the
// record holds now, and the other way round.
void PutFormula(TDataSet* record, bool b, const AnsiString& value) {
    int fb = 0, fc = 0;
    school::UnpackFormulas(school::ReadText(record, school::BIGO), fb, fc);
    (b ? fb : fc) = school::CodeOf(value);
    school::WriteText(record, school::BIGO, school::PackFormulas(fb, fc));
}

}  // namespace

// Builds the table that drives loading back, comparing and saving. An entry holds its label,
// whether it belongs to the record, its list if it has one, and four functions: the form's value,
// the stored value, showing a value and writing it. A new field of the record needs an entry here,
// or its change will be dropped when a save cancels Table1's edit buffer.
void Tchuriruleform::BuildSavedValues() {
    using Value = std::optional<AnsiString>;
    // A list without a choice gives no value at all, which differs from an empty text. Position 2
    // gives "2", the same form StoredCode returns.
    auto position = [](TComboBox* list) {
        return [list]() -> Value { return list->ItemIndex() >= 0 ? Value(IntToStr(list->ItemIndex())) : std::nullopt; };
    };
    // Used to show a value taken from the file; one that is outside the list leaves it without a
    // choice.
    auto select = [](TComboBox* list) {
        return [list](const AnsiString& v) { list->SetItemIndex(ListPosition(school::CodeOf(v), list->Items()->Count())); };
    };
    auto code = [](const char* field) { return [field](TDataSet* r) { return StoredCode(r, field); }; };
    auto putCode = [](const char* field) {
        return [field](TDataSet* r, const AnsiString& v) { school::WriteCode(r, field, school::CodeOf(v)); };
    };
    // This helper may capture by reference because it is used within this method alone; the
    // functions it puts into the entry outlive the method and hold their pointers by value.
    auto list = [&](const char* label, TComboBox* l, const char* field) {
        return TSavedValue{label, true, l, position(l), code(field), select(l), putCode(field)};
    };
    // The position in saved_ is the index i used in FormValues, FileValues and the merge plan, so
    // the table must not change once the opened values have been remembered.
    saved_ = {
        list("공 결  처리기준", ComboBox3, school::KONG),
        list("병 결  처리기준", ComboBox2, school::ILL),
        list("사고결 처리기준", ComboBox1, school::SAGO),
        list("상고 처리기준", ComboBox15, school::SANGGO),
        list("미인정 처리기준", ComboBox4, school::MUDAN),
        list("기타결 처리기준", ComboBox13, school::ETC),
        list("특기생A", ComboBox5, school::SPC),
        list("전부결시(공결)", ComboBox8, school::ALLKONG),
        list("전부결시(병결)", ComboBox9, school::ALLILL),
        list("전부결시(기타결)", ComboBox6, school::ALLETC),
        list("교과우수상 기준", ComboBox10, school::SANG1),
        list("성적우수상 기준", ComboBox11, school::SANG2),
        list("교과진보상 기준", ComboBox12, school::SANG3),
        list("성적진보상 기준", ComboBox14, school::SANG4),
    };
    // b is true for formula B and false for C. They are separate entries although they share a
    // field, so that a change to one is merged apart from the other.
    for (bool b : {true, false}) {
        TComboBox* l = b ? ComboBox7 : ComboBox16;
        saved_.push_back({b ? "특기생B" : "특기생C", true, l, position(l), [b](TDataSet* r) { return StoredFormula(r, b); },
                          select(l), [b](TDataSet* r, const AnsiString& v) { PutFormula(r, b, v); }});
    }
    const std::pair<TCheckBox*, const char*> checks[] = {{CheckBox1, school::BG}, {CheckBox2, school::SM}};
    // The names are captured as box = box because a structured binding cannot be captured directly
    // before C++20.
    for (const auto& [box, field] : checks)
        saved_.push_back({box == CheckBox1 ? "병결,공결 인정점 학년평균 비교값 곱함" : "사고결,미인정을 평소의 고사에서 처리",
                          true, nullptr, [box = box] { return Value(box->Checked() ? "1" : "0"); }, code(field),
                          [box = box](const AnsiString& v) { box->SetChecked(school::CodeOf(v) != 0); }, putCode(field)});
    const std::tuple<const char*, TCSpinEdit*, const char*> thresholds[] = {
        {"교과우수상 %(점)", CSpinEdit1, school::SANG1J},
        {"성적우수상 %(점)", CSpinEdit2, school::SANG2J},
        {"교과진보상 %(점)", CSpinEdit3, school::SANG3J},
        {"성적진보상 %(점)", CSpinEdit4, school::SANG4J},
    };
    // The label repeats the award's name with the unit, to tell the threshold from the basis list
    // of the same award.
    for (const auto& [label, spin, field] : thresholds)
        saved_.push_back({label, true, nullptr, [spin = spin] { return Value(IntToStr(spin->Value())); }, code(field),
                          [spin = spin](const AnsiString& v) { spin->SetValue(school::CodeOf(v)); }, putCode(field)});
    for (int k = 1; k <= school::kExamNameCount; ++k) {
        TEdit* edit = ExamEdit(k);
        // Kept as a string that the lambdas copy: a c_str() of GosaField's temporary result would
        // not outlive this statement.
        const AnsiString field = school::GosaField(k);
        saved_.push_back({school::ExamNameDefaults[k - 1], true, nullptr, [edit] { return Value(Trim(edit->Text())); },
                          [field](TDataSet* r) { return StoredText(r, field.c_str()); },
                          [edit, k](const AnsiString& v) {
                              // An empty stored name shows the default, as in LoadRecord.
                              edit->SetText(v.empty() ? AnsiString(school::ExamNameDefaults[k - 1]) : v);
                          },
                          [field](TDataSet* r, const AnsiString& v) { school::WriteText(r, field.c_str(), v); }});
    }
    // Formulas D and E: settings keys, and the run's choice.
    const std::tuple<const char*, TComboBox*, const TIniText*, int*> formulas[] = {
        {"특기생D", ComboBox17, &iniSpcdType, &SpecialFormulaD},
        {"특기생E", ComboBox18, &iniSpceType, &SpecialFormulaE},
    };
    // These entries have Record false: their functions ignore the record they are given, so
    // SaveMerged can pass nullptr.
    for (const auto& [label, l, key, run] : formulas)
        saved_.push_back({label, false, l, position(l),
                          [key = key](TDataSet*) { return Trim(ReadIni(VEDivIniFile, *key)); },
                          [l = l, run = run](const AnsiString& v) {
                              int f = 0;
                              // The same test as in FormulaSetting: a text that names no formula
                              // changes neither the list nor the running choice.
                              if (!TryStrToInt(Trim(v), f) || f < 0 || f >= school::kSpecialFormulaCount) return;
                              *run = f;
                              l->SetItemIndex(f);
                          },
                          [key = key, run = run](TDataSet*, const AnsiString& v) {
                              // The settings key and the running choice are set together, so that
                              // they agree after a save.
                              WriteIni(VEDivIniFile, *key, v);
                              *run = school::CodeOf(v);
                          }});
}

std::vector<std::optional<AnsiString>> Tchuriruleform::FormValues() const {
    std::vector<std::optional<AnsiString>> values;
    // One value per entry and in the same order; an entry is empty when its list has no choice.
    for (const TSavedValue& v : saved_) values.push_back(v.Mine());
    return values;
}

// The stored values as they are at this moment, in the order of saved_. Called when the form opens
// and again during a save, which is how changes made elsewhere in between are found.
std::vector<AnsiString> Tchuriruleform::FileValues() const {
    // A table of its own: it reads the record as the file holds it now, while Table1 keeps
    // this form's changes.
    std::unique_ptr<TTable> now;
    // When the record was never read it is not opened here either; its entries then come back as
    // empty texts.
    if (recordLoaded_) {
        // Has no owner, so the unique_ptr alone frees it, also when opening or reading throws.
        now = std::make_unique<TTable>(nullptr);
        now->SetDatabaseName(DataFolder);
        now->SetTableName(school::kTableName);
        now->Open();
    }
    std::vector<AnsiString> values;
    // now.get() may be null here, but then just the settings entries are asked, and they do not
    // use it.
    for (const TSavedValue& v : saved_) values.push_back(v.Record && !now ? AnsiString() : v.Stored(now.get()));
    if (now) now->Close();
    return values;
}

// Keeps two pictures, what the form shows and what the files hold, so that a later save can tell
// the user's change from someone else's.
void Tchuriruleform::RememberOpened() { merge_.Remember(FormValues(), FileValues()); }

// Saves by merging. It supplies merge_ with the steps that lock, read, write and name the fields,
// then brings the form and the remembered values up to the result. Returns false when merge_ did
// not save; errors go on to the caller.
bool Tchuriruleform::SaveMerged() {
    const std::vector<std::optional<AnsiString>> mine = FormValues();
    const std::size_t n = saved_.size();
    // The files that are saved as one whole: the settings file in every case, the table when its
    // record was read.
    std::vector<std::string> files{ResolvePath(VEDivIniFile)};
    if (recordLoaded_) files.push_back(ResolvePath(Table1->FileName()));
    TMergedSave::TSteps steps;
    // A record never read is not written: the controls do not hold it.
    steps.Considered = [this](std::size_t i) { return recordLoaded_ || !saved_[i].Record; };
    // Formulas D and E are in the settings after every save, as the form shows them.
    steps.WriteUnchanged = [this](std::size_t i) { return !saved_[i].Record; };
    // Holds files by reference, which is fine since the steps are used within this call alone.
    steps.Locked = [&files](const std::function<bool()>& body) { return SaveFilesWhole(files, "처리기준과 설정", body); };
    steps.Read = [this] { return FileValues(); };
    steps.Write = [this, n](const TMergedSave::TPlan& plan, const std::vector<std::optional<AnsiString>>& mine) {
        // The settings entries go first and need no record, so they are written even when the
        // school record could not be opened.
        for (std::size_t i = 0; i < n; ++i)
            if (plan.Write[i] && !saved_[i].Record) saved_[i].Put(nullptr, *mine[i]);
        if (!recordLoaded_) return;
        // The record as the file holds it now, with only the fields this save writes: the
        // fields the change actions marked would carry what the form read along.
        Table1->Cancel();
        // Has to come after Cancel and before the writes: Cancel drops the buffer filled by the
        // change actions, and Refresh fetches the current record. Without both, fields the user
        // did not touch would go back to the values read at opening.
        Table1->Refresh();
        for (std::size_t i = 0; i < n; ++i)
            if (plan.Write[i] && saved_[i].Record) saved_[i].Put(Table1, *mine[i]);
        // Cancel ended the edit state, so the table is in it again just when one of the writes
        // above started an edit; otherwise there is nothing to post.
        if (Table1->State() == dsEdit) Table1->Post();
    };
    steps.Name = [this](std::size_t i) { return AnsiString(saved_[i].Label); };
    // The text for a field's value when the user is asked about it: "2" in a list becomes its
    // third entry, while thresholds, check boxes and names have no list and appear as stored.
    steps.Shown = [this](std::size_t i, const AnsiString& value) {
        const TSavedValue& v = saved_[i];
        const int at = StrToIntDef(Trim(value), -1);
        if (v.List && at >= 0 && at < v.List->Items()->Count()) return v.List->Items()->Strings(at);
        return Trim(value);
    };
    TMergedSave::TPlan plan;
    std::vector<AnsiString> now, after;
    // On false the steps below are skipped: the controls keep what the user chose, and the
    // remembered values are not renewed here.
    if (!merge_.Save(mine, steps, plan, now, after)) return false;
    // The form shows what the files now hold, and takes them as the ground of its next save.
    loading_ = true;
    // Theirs marks the fields where the file's value is taken over, so those controls are set to
    // it. loading_ keeps this from counting as a change by the user.
    for (std::size_t i = 0; i < n; ++i)
        if (plan.Theirs[i]) saved_[i].Show(now[i]);
    loading_ = false;
    // The form is read again because the loop above may have changed it; the next save then
    // compares with this state and does not take saved changes for new ones.
    merge_.Rebase(FormValues(), after, steps.Considered);
    // A posted table is no longer in edit state, and the change actions need it there to go on
    // writing.
    if (recordLoaded_ && Table1->Active() && Table1->State() != dsEdit) Table1->Edit();
    return true;
}

// ---- Buttons --------------------------------------------------------------------------------
void Tchuriruleform::CloseTable() {
    // What is still in the buffer is dropped on purpose: SaveMerged has its own path to the file,
    // so the buffer holds nothing that is waiting to be saved.
    if (Table1->Active() && Table1->State() == dsEdit) Table1->Cancel();
    Table1->Close();
}

// 저장
void Tchuriruleform::SpeedButton2Click(TObject*) {
    // Makes up for a record that could not be read on opening. An error here leaves the handler
    // before the success message can appear.
    if (!recordLoaded_) {
        // A record that could not be opened is not reported as saved: the engine says why.
        OpenTable();
        LoadRecord();
        recordLoaded_ = true;
        // Renews the ground of the merge, since the values remembered at opening had only empty
        // texts for the record.
        RememberOpened();
    }
    try {
        // A save that merge_ did not make ends without any message.
        if (!SaveMerged()) return;
    } catch (const std::exception& e) {
        // The form stays open with the user's choices still in it, so the save can be tried again.
        Application->MessageBox(AnsiString("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다.\n") + e.what(), "저장에러",
                                MB_OK | MB_ICONERROR);
        return;
    }
    Application->MessageBox("저장이 완료되었습니다", "사용자확인", MB_OK | MB_ICONEXCLAMATION);
}

// 닫기
void Tchuriruleform::SpeedButton1Click(TObject*) {
    // The form stays open when the save was not made; an error also leaves before closed_ is set.
    if (!SaveMerged()) return;
    // Set before Close, which asks FormCloseQuery: the flag tells it that the save is done, so it
    // is not made a second time.
    closed_ = true;
    ShowWebPanel(true);
    Close();
}

// Closing the program ends this form without its OnClose, and the close box and Ctrl+F4 close
// it as 닫기 does: the choices are stored here. The record stays open for editing in case the
// program is not closed after all; the teacher who cancels a question keeps the form.
void Tchuriruleform::FormCloseQuery(TObject*, bool& CanClose) {
    // The close button has saved already; the other ways of closing come here with closed_ unset.
    if (closed_) return;
    SaveBeforeClosing(this, CanClose, [this, &CanClose] {
        // CanClose is captured by reference, so that refusing the save inside the helper keeps the
        // form open.
        if (!SaveMerged()) CanClose = false;
    });
}

// Runs after the save, in every way of closing that raises OnClose, so the table can be closed and
// its buffer dropped. The panel is shown here too because the close box and Ctrl+F4 do not pass
// through SpeedButton1Click.
void Tchuriruleform::FormClose(TObject*, TCloseAction& Action) {
    ShowWebPanel(true);
    CloseTable();
    // Frees the form, and with it Table1 and the controls it owns.
    Action = caFree;
}
