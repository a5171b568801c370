// The main menu and the tool bar: every item in menu order with its caption, visibility
// and command. Most commands start one of the suite's modules and return at once; the
// others open the program's own forms, web pages, documents or the calculator.
#include "app/Main.h"
#include "app/STD.h"
#include "app/churiruleunit.h"
#include "app/databaseconectunit.h"
#include "app/pwdchgunit.h"
#include "app/school.h"
#include "app/yearset1.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Dialogs.h"
#include "platform/system/Windows.h"
#include "scores/StuClearU.h"
#include "scores/jpcopy1.h"
#include "scores/junipsengunit.h"
#include "scores/malcopy1.h"
#include "scores/nesinallcopy1.h"
#include "scores/shcopy1.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "shared/ZvCommon.h"

namespace {

// Turns one table of rows into the main window's menu and carries out what its items and the tool
// bar buttons ask for. BuildMenu walks MenuSpecs from top to bottom, makes a TMenuItem per row,
// hangs it under a parent chosen by Level and binds the row's handler to OnClick. Handlers go
// through StartModule for a separate process, OpenChildForm for a window inside the frame or
// OpenAddress for the shell; a few do their own steps. Card and listening work pass through
// StartReaderWork, which picks the module from SchoolName and ReaderType. Checks for installed
// files build on ProgramFolder, so start-up has to set it first.
struct TMenuSpec {
    int Level;  // 0: a top-level menu, 1: its item, 2: an item of a submenu
    // A caption of "-" becomes a separator line, the usual VCL convention; BuildMenu asks IsLine
    // about it and gives such a row no hint.
    const char* Caption;
    // Becomes the component name, so it has to be unique within the form. BuildMenu finds nine
    // items again by this text, so renaming one of those means changing the matching find call
    // too. The numbers do not follow menu order: N3 sits between N48 and N50, and N94 near the
    // very end.
    const char* Name;
    // Applies to the row's own item. A hidden submenu takes its children out of reach whatever
    // their flags say: N6 is hidden, so N7 and N162 cannot be picked although both are marked
    // visible.
    bool Visible;
    bool Enabled;
    void (TMainForm::*Handler)(TObject*);  // nullptr: separators, submenus, no command
};

// Row order is the tree. A level 1 row belongs to the nearest level 0 row above it, and a level 2
// row to the nearest level 1 row above it. N7 and N162 therefore hang under N6, while N9, back at
// level 1, goes under MenuBasic again. Moving a row can change its parent, and a submenu has to
// move together with the level 2 rows that follow it.
const TMenuSpec MenuSpecs[] = {
    {0, "기초작업", "MenuBasic", true, true, nullptr},
    {1, "처리년도입력", "N1", false, true, &TMainForm::N1Click},
    {1, "전년도 카드 설정 복사", "N2", false, true, &TMainForm::N2Click},
    {1, "학교기본자료", "N161", true, true, &TMainForm::N161Click},
    {1, "학생기본자료", "N4", true, true, &TMainForm::N4Click},
    {1, "과목명입력", "N5", true, true, &TMainForm::N5Click},
    {1, "[교무업무(CS)] 출력파일 읽어오기", "N6", false, false, nullptr},
    {2, "학적사항 텍스트파일 읽기", "N7", true, true, &TMainForm::N7Click},
    {2, "인적사항 텍스트파일 읽기", "N162", true, true, &TMainForm::N162Click},
    {1, "-", "N9", true, true, nullptr},
    {1, "사용자정의OMR카드 환경설정", "N10", true, true, &TMainForm::N10Click},
    {1, "처리기준 및 고사명칭 설정", "N11", true, true, &TMainForm::N11Click},
    {1, "지필및수행평가 반영비율입력", "N12", true, true, &TMainForm::N12Click},
    {1, "과목별 수행평가 입력상황", "N13", true, true, &TMainForm::N13Click},
    {1, "담임명입력", "N14", true, true, &TMainForm::N14Click},
    {1, "과목담당교사입력", "N15", true, true, &TMainForm::N15Click},
    {1, "학생기본자료 초기화", "N16", true, true, &TMainForm::N16Click},
    {1, "-", "N17", true, false, nullptr},
    {1, "끝내기", "N18", true, true, &TMainForm::N18Click},
    {0, "나이스 호환작업", "MenuNeis", true, true, nullptr},
    {1, "교과목정보 가져오기 ", "N19", true, true, &TMainForm::N19Click},
    {1, "학적인적파일 읽어오기", "N56", true, true, &TMainForm::N56Click},
    {1, "카드리딩CSV파일 읽어오기", "N21", true, true, &TMainForm::N21Click},
    {1, "정답배점파일(엑셀) 읽어오기", "N163", true, true, &TMainForm::N163Click},
    {1, "수행평가파일 읽어오기", "N23", true, true, nullptr},
    {2, "과목별-전학급파일", "N87", true, true, &TMainForm::N87Click},
    {2, "학급별-전과목파일", "N25", true, true, &TMainForm::N25Click},
    {1, "지필평가파일 읽어오기", "N26", true, true, nullptr},
    {2, "과목별-전학급파일", "N22", true, true, &TMainForm::N22Click},
    {2, "학급별-전과목파일", "N28", true, true, &TMainForm::N28Click},
    {1, "학기말성적파일 읽어오기", "N57", false, true, &TMainForm::N57Click},
    {1, "전과목/전학생 성적일람표파일 읽어오기", "N30", true, true, &TMainForm::N30Click},
    {1, "-", "N31", true, true, nullptr},
    {1, "지필-정답/배점카드파일 만들기", "N32", true, true, &TMainForm::N32Click},
    {1, "지필-학생답안카드파일 만들기", "N33", true, true, &TMainForm::N33Click},
    {1, "지필-수행점수카드파일 만들기", "N34", true, true, &TMainForm::N34Click},
    {1, "수행-수행점수카드파일 만들기", "N35", true, true, &TMainForm::N35Click},
    {1, "학기말성적파일만들기", "N36", false, true, &TMainForm::N36Click},
    {1, "-", "N37", false, true, nullptr},
    {1, "지필-학생답안카드파일 읽어오기", "N38", false, true, &TMainForm::N38Click},
    {1, "지필-학생점수카드파일 읽어오기", "N39", false, true, &TMainForm::N39Click},
    {0, "입력하기", "MenuInput", true, true, nullptr},
    {1, "학급별불러오기", "N40", true, true, &TMainForm::N40Click},
    {1, "원시파일불러오기", "N41", true, true, &TMainForm::N41Click},
    {1, "-", "N42", true, true, nullptr},
    {1, "카드리더작업", "N43", true, true, &TMainForm::N43Click},
    {1, "듣기평가작업", "N44", true, true, &TMainForm::N44Click},
    {1, "신상카드읽기", "N45", false, true, &TMainForm::N45Click},
    {1, "-", "N46", true, true, nullptr},
    {1, "결시학생입력", "N47", true, true, nullptr},
    {2, "결시점수컴퓨터계산", "N48", true, true, &TMainForm::N48Click},
    {2, "결시종류및결시점수입력", "N3", true, true, &TMainForm::N3Click},
    {2, "손상파일복구", "N50", false, false, nullptr},
    {1, "전입생지필점수입력", "N8", true, true, &TMainForm::N8Click},
    {1, "특기생지필점수-수작업입력", "N141", true, true, &TMainForm::N141Click},
    {1, "-", "N53", true, true, nullptr},
    {1, "수행평가불러오기", "N54", true, true, &TMainForm::N54Click},
    {1, "수행평가-병합", "N55", true, true, &TMainForm::N55Click},
    {1, "수행도우미텍스트파일변환", "N164", false, true, &TMainForm::N164Click},
    {0, "처리하기", "MenuProcess", true, true, nullptr},
    {1, "자료추출하기", "N165", true, true, &TMainForm::N165Click},
    {1, "자료변환하기", "N58", true, true, &TMainForm::N58Click},
    {1, "-", "N59", true, true, nullptr},
    {1, "고사별 종합처리", "N60", true, true, &TMainForm::N60Click},
    {1, "-", "N61", true, true, nullptr},
    {1, "합산처리(지필+수행)", "N62", false, true, &TMainForm::N62Click},
    {1, "지필수행식 종합처리", "N63", false, false, &TMainForm::N63Click},
    {1, "특기생점수처리", "N64", true, true, &TMainForm::N64Click},
    {1, "사용자정의 특기생처리", "N65", true, true, &TMainForm::N65Click},
    {1, "학생부자료변환", "N66", false, false, nullptr},
    {2, "인적사항변환작업", "N67", true, true, &TMainForm::N67Click},
    {2, "교과성적변환작업", "N68", true, true, &TMainForm::N68Click},
    {1, "C/S방식자료변환", "N69", false, false, nullptr},
    {2, "인적사항변환작업", "N70", true, true, &TMainForm::N70Click},
    {2, "교과성적변환작업", "N71", true, true, &TMainForm::N71Click},
    {2, "수행평가변환작업", "N72", true, true, &TMainForm::N72Click},
    {1, "-", "N73", true, true, nullptr},
    {1, "수상자료만들기", "N74", true, true, &TMainForm::N74Click},
    {1, "-", "N75", true, true, nullptr},
    {1, "선발고사형모의고사처리", "N76", true, true, &TMainForm::N76Click},
    {1, "-", "N77", true, true, nullptr},
    {1, "수능모의고사처리", "N78", false, true, &TMainForm::N78Click},
    {1, "-", "N79", false, true, nullptr},
    {1, "학업성취도평가처리", "N80", false, true, &TMainForm::N80Click},
    {1, "-", "N81", false, true, nullptr},
    {1, "울산지역고입내신처리", "N82", false, true, &TMainForm::N82Click},
    {1, "-", "N83", false, true, nullptr},
    {1, "신입생 성적처리", "N84", true, true, &TMainForm::N84Click},
    {1, "-", "N85", true, true, nullptr},
    {1, "재학생 학급편성", "N86", true, true, &TMainForm::N86Click},
    {1, "-", "N166", false, false, nullptr},
    {1, "수작업교 점수계산작업", "N88", false, true, &TMainForm::N88Click},
    {1, "고사합산처리", "N89", false, false, &TMainForm::N89Click},
    {1, "-", "N90", true, true, nullptr},
    {1, "수준별반편성처리", "N91", true, true, &TMainForm::N91Click},
    {1, "-", "N92", true, true, nullptr},
    {1, "외부학적성적자료(텍스트)변환", "N93", true, true, nullptr},
    {2, "성적텍스트자료변환", "N95", true, true, &TMainForm::N95Click},
    {2, "학적텍스트자료변환", "N96", true, true, &TMainForm::N96Click},
    {1, "액셀자료 변환하기", "N97", true, true, &TMainForm::N97Click},
    {1, "학기말성적엑셀자료 변환하기", "N98", false, true, nullptr},
    {2, "학급별변환", "N99", true, true, nullptr},
    {2, "과목별변환", "N100", true, true, nullptr},
    {0, "인쇄하기", "MenuPrint", true, true, nullptr},
    {1, "학급별성적일람표", "N101", true, true, &TMainForm::N101Click},
    {1, "과목별성적일람표", "N102", true, true, &TMainForm::N102Click},
    {1, "학급별단과전표", "N103", true, true, &TMainForm::N103Click},
    {1, "학년별성적통계표", "N104", true, true, &TMainForm::N104Click},
    {1, "월별개인성적표", "N105", false, true, &TMainForm::N105Click},
    {1, "개인성적누계표", "N106", false, true, &TMainForm::N106Click},
    {1, "지필수행식통지표 - 표준편차 출력", "N107", true, true, &TMainForm::N107Click},
    {1, "지필수행식통지표", "N108", true, true, &TMainForm::N108Click},
    {1, "학급별과목석차일람표", "N109", true, true, &TMainForm::N109Click},
    {1, "학급별과목석차백분률", "N110", true, true, &TMainForm::N110Click},
    {1, "과목석차연명부", "N111", true, true, &TMainForm::N111Click},
    {1, "학년석차연명부", "N112", true, true, &TMainForm::N112Click},
    {1, "학급별과목영역별일람표", "N113", true, true, &TMainForm::N113Click},
    {1, "학기별전과목성적일람표", "N114", true, true, &TMainForm::N114Click},
    {1, "학기별 전과목 성적일람표 - 표준편차 출력", "N115", true, true, &TMainForm::N115Click},
    {1, "과목별성적향상,하락,우수,부진자명부인쇄", "N116", true, true, &TMainForm::N116Click},
    {1, "평균및석차백분률성적향상,하락,우수,부진자명부인쇄", "N117", true, true, &TMainForm::N117Click},
    {1, "-", "N118", true, true, nullptr},
    {1, "점수미입력자인쇄", "N119", true, true, &TMainForm::N119Click},
    {1, "결시학생점수인쇄", "N120", true, true, &TMainForm::N120Click},
    {1, "과목별최저,최고,평균점수", "N121", true, true, &TMainForm::N121Click},
    {1, "전입생지필점수인쇄", "N122", true, true, &TMainForm::N122Click},
    {1, "특기생처리결과표인쇄", "N123", true, true, &TMainForm::N123Click},
    {1, "-", "N124", true, true, nullptr},
    {1, "학생부보조부", "N125", true, true, &TMainForm::N125Click},
    {1, "개인별봉투인쇄", "N126", true, true, &TMainForm::N126Click},
    {1, "학급별학생명렬표", "N127", true, true, nullptr},
    {2, "학급별명렬표인쇄", "N128", true, true, &TMainForm::N128Click},
    {2, "학년별명렬표인쇄", "N129", true, true, &TMainForm::N129Click},
    {1, "학년별이름(가나다순)", "N130", true, true, &TMainForm::N130Click},
    {1, "학생신상자료인쇄", "N131", false, true, &TMainForm::N131Click},
    {1, "성적증명서인쇄", "N132", true, true, &TMainForm::N132Click},
    {1, "수기생활기록부인쇄", "N133", false, true, &TMainForm::N133Click},
    {1, "-", "N134", true, true, nullptr},
    {1, "교육청제출용과목평균표준편차성취도분포인쇄", "N135", true, true, &TMainForm::N135Click},
    {0, "기타", "MenuEtc", true, true, nullptr},
    {1, "3월 전국연합진단평가 개인성적표", "N136", true, true, &TMainForm::N136Click},
    {1, "3월 전국연합진단평가 파일만들기", "N137", true, true, &TMainForm::N137Click},
    {1, "-", "N138", true, true, nullptr},
    {1, "재시험 병합 처리용", "N139", true, true, &TMainForm::N139Click},
    {1, "-", "N140", true, true, nullptr},
    {1, "국가수준 학업성취도평가용 파일만들기", "N167", true, true, &TMainForm::N167Click},
    {1, "충남교육청 학업성취도평가보고용 파일만들기", "N142", true, true, &TMainForm::N142Click},
    {1, "원격A/S신청", "N143", true, true, &TMainForm::N143Click},
    {1, "E-mail 전송", "N144", false, true, &TMainForm::N144Click},
    {1, "업데이트다시하기", "N145", true, true, &TMainForm::N145Click},
    {1, "-", "N146", true, true, nullptr},
    {1, "자료백업/복구", "N147", false, true, nullptr},
    {2, "자료백업하기", "N148", true, true, &TMainForm::N148Click},
    {2, "자료복구하기", "N149", true, true, &TMainForm::N149Click},
    {1, "홈페이지 연결", "N150", true, true, &TMainForm::N150Click},
    {1, "도움말", "N151", false, true, &TMainForm::N151Click},
    {1, "암호바꾸기", "N152", true, true, &TMainForm::N152Click},
    {1, "전자계산기", "N153", true, true, &TMainForm::N153Click},
    {1, "-", "N154", true, true, nullptr},
    {1, "DM발송하기", "N155", true, true, &TMainForm::N155Click},
    {1, "카드계수기", "N156", true, true, &TMainForm::N156Click},
    {1, "설문조사카드리딩", "N157", true, true, &TMainForm::N157Click},
    {1, "설문조사스캔리딩", "N158", true, true, &TMainForm::N158Click},
    {1, "경기도교육청학업성취도평가 통계자료인쇄", "N159", true, true, &TMainForm::N159Click},
    {1, "울산고입내신처리인쇄", "N160", true, true, &TMainForm::N160Click},
    {1, "-", "N94", true, true, nullptr},
    {1, "OMR,스캔용지 스캔/전송", "OMR1", true, true, &TMainForm::OMR1Click},
    {1, "이의 신청 보기 자료 만들기", "Objection_Viewer", true, true, &TMainForm::Objection_ViewerClick},
};

}  // namespace

// Builds the menu in one pass, without looking ahead, by remembering the last item made at the two
// upper levels. It fills the form's menu pointers at the end, so code that uses MenuBasic, N94 and
// the others has to run after it.
void TMainForm::BuildMenu() {
    // parents[L] is the item that receives rows of level L. Slot 0 is the menu bar's root; slots 1
    // and 2 stay null until a row of the level above has been made, so the table has to begin with
    // a level 0 row and may not skip a level.
    TMenuItem* parents[3] = {MainMenu1->Items(), nullptr, nullptr};
    for (const TMenuSpec& spec : MenuSpecs) {
        // The form is the owner, which is what lets FindComponent below find the item by name.
        // Being owned is separate from being placed in the menu; the Add call further down does
        // that.
        auto* item = new TMenuItem(this);
        item->SetName(spec.Name);
        item->SetCaption(spec.Caption);
        // The hint is trimmed but the caption is not: N19's caption ends in a space, which stays
        // in the menu text and is dropped from the hint.
        if (!item->IsLine()) item->SetHint(Trim(spec.Caption));
        item->SetVisible(spec.Visible);
        item->SetEnabled(spec.Enabled);
        // Without a handler OnClick stays unset, which is what submenu titles and separators need.
        if (spec.Handler) {
            // A local copy, so that the lambda holds the member pointer by value and does not
            // refer to the loop's spec.
            auto handler = spec.Handler;
            // Joins the row's member pointer with this form. The clicked item arrives as s and is
            // passed on as the handler's Sender. The lambda keeps a bare this, so it must not be
            // called once the form is gone.
            item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
        }
        // A level 0 row goes to the root, a level 1 row to the current top-level menu and a level
        // 2 row to the current level 1 item.
        parents[spec.Level]->Add(item);
        // Opens the next level down for the rows that follow. For MenuBasic, N6, N7, N9: MenuBasic
        // fills slot 1, N6 fills slot 2, N7 is added to N6 and changes nothing, and N9 replaces N6
        // in slot 2. A level 2 row placed straight after a separator would thus hang under the
        // separator. Level 2 is left out because slot 3 lies past the array.
        if (spec.Level < 2) parents[spec.Level + 1] = item;
    }
    // The cast is unchecked, so a name given here has to belong to a menu item. A name that is not
    // in the table yields null, and the member that receives it is then null as well.
    auto find = [this](const char* name) { return static_cast<TMenuItem*>(FindComponent(name)); };
    // These lookups come after the loop because the items do not exist earlier. The six top-level
    // menus and three items at the end of MenuEtc get a member of their own; other rows stay
    // reachable by name through FindComponent.
    MenuBasic = find("MenuBasic");
    MenuNeis = find("MenuNeis");
    MenuInput = find("MenuInput");
    MenuProcess = find("MenuProcess");
    MenuPrint = find("MenuPrint");
    MenuEtc = find("MenuEtc");
    N94 = find("N94");
    OMR1 = find("OMR1");
    Objection_Viewer = find("Objection_Viewer");
}

namespace {

// The module runs on its own: nothing waits for it, and a module that does not start is
// not reported (the suite's installer puts them all in place).
void StartModule(const AnsiString& file, const AnsiString& argument = "") {
    // Builds one command line: "NeisSubject.exe" with "tavo" gives "NeisSubject.exe tavo", and an
    // empty argument adds no trailing space. A bare file name is left to WinExec's own search,
    // which covers the program's directory, the current directory, the system directories and the
    // PATH. A path that may contain spaces has to arrive already quoted, as OMR1Click passes it.
    WinExec(argument.empty() ? file : file + " " + argument, SW_SHOWNORMAL);
}

// The modules that live in the program folder's bin folder.
AnsiString BinModule(const char* file) { return AnsiString(".\\bin\\") + file; }

void OpenAddress(TMainForm* form, const AnsiString& address) {
    // The "open" verb lets Windows choose the program registered for the address, normally the
    // default browser. The form's handle serves as the parent for message boxes the shell may
    // show. The result is dropped, so the caller learns nothing about a failed start.
    ShellExecute(form->Handle(), "open", address, "", "", SW_SHOW);
}

// The own-form pattern: an open child of the class comes to the front, else a new one
// is made (it shows itself as an MDI child and frees itself when closed).
template <class F>
F* OpenChildForm(TMainForm* frame) {
    // Looks through the frame's open children and stops at the first match, so repeated clicks on
    // one menu item do not pile up copies of its form.
    for (int i = 0; i < frame->MDIChildCount(); ++i) {
        // Matches by run-time type, so a child of a class derived from F counts as an F too. Two
        // form classes where one derives from the other would therefore share a window here.
        if (auto* open = dynamic_cast<F*>(frame->MDIChildren(i))) {
            // Show comes first so that a child that was hidden is visible before it is raised.
            open->Show();
            open->BringToFront();
            return open;
        }
    }
    // Application is the owner, not the frame; the search above goes by the frame's MDI children,
    // so it does not depend on ownership.
    auto* form = new F(Application);
    // Called once new has finished and the object is a complete F. A virtual call made from a base
    // class constructor would not yet reach F's overrides.
    form->AfterConstruction();
    // The form may already have shown itself during the call above; the test avoids showing it a
    // second time.
    if (!form->Visible()) form->Show();
    // Returns the live form in both cases, so callers may store it. Such a pointer is good only
    // until the form closes, because the form frees itself then.
    return form;
}

const char* const ReaderNewModule = "OmrReader.exe";          // in bin
// The older modules are started by bare name, without the bin prefix that the new reader gets from
// BinModule.
const char* const ReaderOldCardModule = "CardReaderOld.exe";
const char* const ReaderOldListeningModule = "ListeningOld.exe";
const char* const ReaderOldListening8Module = "ListeningOld8.exe";  // reader type 8
// Relative to ProgramFolder, which has to end in a backslash for the joined path to be right;
// SetProgramFolder adds one to a folder that is not empty.
const char* const ReaderSchoolList = "ini\\Reader_new_List.txt";

// Whether the school still works with the older reader modules: a line of the school list
// occurs in its name.
bool UsesOldReaderModules() {
    const AnsiString list = ProgramFolder + ReaderSchoolList;
    // No list file means no school is on the older modules, so the new reader is chosen.
    if (!FileExists(list)) return false;
    TStringList lines;
    lines.LoadFromFile(list);
    for (int i = 0; i < lines.Count(); ++i) {
        // Used exactly as read, with no trimming: a stray space in the file is part of what has to
        // occur in the name.
        const AnsiString line = lines.Strings(i);
        // Blank lines have to be skipped because an empty string is found at position 0 of a name,
        // which would put each school on the older modules. The test is for a part, not for
        // equality: a line "ABC" matches the school name "X ABC Y", so a short line can catch
        // several schools.
        if (!line.empty() && SchoolName.find(line) != AnsiString::npos) return true;
    }
    return false;
}

// "카드리더작업" and "듣기평가작업".
void StartReaderWork(bool listening) {
    // Has to come before the list check. An empty name contains none of the list's lines, so
    // without this test the click would quietly go on to the new reader.
    if (SchoolName.empty()) {
        ShowMessage("학교 정보를 입력 후 실행해 주십시요.!");
        return;
    }
    // The list decides first. A listed school returns from this block and does not reach the new
    // reader, even when that module is installed.
    if (UsesOldReaderModules()) {
        // Card reading uses one old module whatever ReaderType is; the type matters just for
        // listening. Listening with type 8 starts ListeningOld8.exe, and with type 1, the start
        // value, ListeningOld.exe.
        if (!listening) StartModule(ReaderOldCardModule);
        else StartModule(ReaderType == 8 ? ReaderOldListening8Module : ReaderOldListeningModule);
        return;
    }
    // One executable does both jobs and the argument tells them apart: "1" for cards, "2" for
    // listening. The check uses the full path while BinModule gives a path relative to the current
    // directory, so both mean the same file as long as the current directory is the program
    // folder. If the file is missing, the click has no effect.
    if (FileExists(ProgramFolder + "bin\\" + ReaderNewModule))
        StartModule(BinModule(ReaderNewModule), listening ? "2" : "1");
}

}  // namespace

// ---- "기초작업" --------------------------------------------------------------------------------
// "처리년도입력": the form may change the year.
void TMainForm::N1Click(TObject*) {
    OpenChildForm<TyearsetForm1>(this);
    SetYearCaption();
}
void TMainForm::N2Click(TObject*) { StartModule("CardSetCopy.exe"); }
// The returned form is not kept here; OpenChildForm finds it again among the MDI children at the
// next click.
void TMainForm::N161Click(TObject*) { OpenChildForm<TschoolForm1>(this); }
void TMainForm::N4Click(TObject*) { OpenChildForm<TstdForm1>(this); }
void TMainForm::N5Click(TObject*) { StartModule("SubjectName.exe"); }
void TMainForm::N7Click(TObject*) { StartModule("CsRecordText.exe"); }
void TMainForm::N162Click(TObject*) { StartModule("CsPersonText.exe"); }
void TMainForm::N10Click(TObject*) { StartModule("OmrCardSetup.exe"); }
void TMainForm::N11Click(TObject*) { OpenChildForm<Tchuriruleform>(this); }
void TMainForm::N12Click(TObject*) { StartModule("ScoreRatio.exe"); }
void TMainForm::N13Click(TObject*) { StartModule("PerformStatus.exe"); }
void TMainForm::N14Click(TObject*) { StartModule("HomeTeacher.exe"); }
void TMainForm::N15Click(TObject*) { StartModule("SubjectTeacher.exe"); }
// "학생기본자료 초기화": always a new modal dialog.
void TMainForm::N16Click(TObject*) {
    auto* dialog = new TStuClearF(Application);
    // The same order as in OpenChildForm: finish construction first, then show.
    dialog->AfterConstruction();
    // Blocks until the dialog closes. Since the dialog is freed by then, the pointer must not be
    // used after this line.
    dialog->ShowModal();  // frees itself on closing
}
// "끝내기": the close question follows.
void TMainForm::N18Click(TObject*) { Close(); }

// ---- "나이스 호환작업" -------------------------------------------------------------------------
void TMainForm::N19Click(TObject*) { StartModule("NeisSubject.exe", "tavo"); }
// The import forms below come with the score files and imports.
void TMainForm::N56Click(TObject*) { neisallcopyform1 = OpenChildForm<Tneisallcopyform1>(this); }
void TMainForm::N21Click(TObject*) { StartModule("CardCsvRead.exe"); }
void TMainForm::N163Click(TObject*) { StartModule("AnswerKeyExcel.exe"); }
// Stores the form in a global that other units can use. Assigning it on each click keeps it
// current: an open form gives back the same pointer, and a form closed in the meantime is replaced
// by the new one. The other handlers that assign a form global work the same way.
void TMainForm::N87Click(TObject*) { shcopyform1 = OpenChildForm<Tshcopyform1>(this); }
void TMainForm::N25Click(TObject*) { StartModule("NeisPerformClass.exe"); }
void TMainForm::N22Click(TObject*) { jpcopyform1 = OpenChildForm<Tjpcopyform1>(this); }
void TMainForm::N28Click(TObject*) { StartModule("NeisWrittenClass.exe"); }
void TMainForm::N57Click(TObject*) { malcopyform1 = OpenChildForm<Tmalcopyform1>(this); }
void TMainForm::N30Click(TObject*) { StartModule("NeisScoreList.exe"); }
void TMainForm::N32Click(TObject*) { StartModule("MakeAnswerKeyCard.exe"); }
void TMainForm::N33Click(TObject*) { StartModule("MakeAnswerCard.exe"); }
void TMainForm::N34Click(TObject*) { StartModule("MakeWrittenScoreCard.exe"); }
void TMainForm::N35Click(TObject*) { StartModule("MakePerformScoreCard.exe"); }
void TMainForm::N36Click(TObject*) { StartModule("MakeSemesterFile.exe"); }
void TMainForm::N38Click(TObject*) { StartModule("ReadAnswerCard.exe"); }
void TMainForm::N39Click(TObject*) { StartModule("ReadScoreCard.exe"); }

// ---- "입력하기" -------------------------------------------------------------------------------
void TMainForm::N40Click(TObject*) { StartModule("ClassLoad.exe"); }
void TMainForm::N41Click(TObject*) { StartModule("RawFileLoad.exe"); }
// Shares its code with the tool bar button VekToolButton1Click, so both follow the same choice of
// reader; N44 and VekToolButton3Click pair up likewise.
void TMainForm::N43Click(TObject*) { StartReaderWork(false); }
void TMainForm::N44Click(TObject*) { StartReaderWork(true); }
void TMainForm::N45Click(TObject*) { StartModule("PersonCardRead.exe"); }
void TMainForm::N48Click(TObject*) { StartModule("AbsenceScoreCalc.exe"); }
void TMainForm::N3Click(TObject*) { ksjumipform = OpenChildForm<Tksjumipform>(this); }
void TMainForm::N8Click(TObject*) { junipsengform = OpenChildForm<Tjunipsengform>(this); }
void TMainForm::N141Click(TObject*) { spcinForm = OpenChildForm<TspcinForm>(this); }
void TMainForm::N54Click(TObject*) { StartModule("PerformLoad.exe"); }
void TMainForm::N55Click(TObject*) { StartModule("PerformMerge.exe"); }
void TMainForm::N164Click(TObject*) { StartModule("PerformHelperText.exe"); }

// ---- "처리하기" -------------------------------------------------------------------------------
void TMainForm::N165Click(TObject*) { StartModule("DataExtract.exe"); }
void TMainForm::N58Click(TObject*) { StartModule("DataConvert.exe"); }
void TMainForm::N60Click(TObject*) { StartModule("ExamTotal.exe"); }
void TMainForm::N62Click(TObject*) { StartModule("WrittenPerformSum.exe"); }
void TMainForm::N63Click(TObject*) { StartModule("WrittenPerformTotal.exe"); }
void TMainForm::N64Click(TObject*) { StartModule("SkillScore.exe"); }
void TMainForm::N65Click(TObject*) { StartModule("SkillScoreCustom.exe"); }
void TMainForm::N67Click(TObject*) { StartModule("RecordPersonConvert.exe"); }
void TMainForm::N68Click(TObject*) { StartModule("RecordScoreConvert.exe"); }
void TMainForm::N70Click(TObject*) { StartModule("CsPersonConvert.exe"); }
void TMainForm::N71Click(TObject*) { StartModule("CsScoreConvert.exe"); }
void TMainForm::N72Click(TObject*) { StartModule("CsPerformConvert.exe"); }
void TMainForm::N74Click(TObject*) { StartModule("AwardData.exe"); }
void TMainForm::N76Click(TObject*) { StartModule("MockSelection.exe"); }
void TMainForm::N78Click(TObject*) { StartModule("MockCsat.exe"); }
void TMainForm::N80Click(TObject*) { StartModule("Achievement.exe"); }
void TMainForm::N82Click(TObject*) { StartModule("UlsanAdmission.exe"); }
void TMainForm::N84Click(TObject*) { StartModule("FreshmanScore.exe"); }
void TMainForm::N86Click(TObject*) { StartModule("ClassAssign.exe"); }
void TMainForm::N88Click(TObject*) { StartModule("ManualScoreCalc.exe"); }
void TMainForm::N89Click(TObject*) { StartModule("ExamSum.exe"); }
void TMainForm::N91Click(TObject*) { StartModule("LevelClassAssign.exe"); }
void TMainForm::N95Click(TObject*) { StartModule("ScoreTextConvert.exe"); }
void TMainForm::N96Click(TObject*) { StartModule("RecordTextConvert.exe"); }
void TMainForm::N97Click(TObject*) { StartModule("ExcelConvert.exe"); }

// ---- "인쇄하기" -------------------------------------------------------------------------------
void TMainForm::N101Click(TObject*) { StartModule("PrintClassScores.exe"); }
// The print handlers pass no argument, so a print module does not learn the ProcessingYear or
// DataFolder of this process from its command line.
void TMainForm::N102Click(TObject*) { StartModule("PrintSubjectScores.exe"); }
void TMainForm::N103Click(TObject*) { StartModule("PrintClassSlips.exe"); }
void TMainForm::N104Click(TObject*) { StartModule("PrintGradeStatistics.exe"); }
void TMainForm::N105Click(TObject*) { StartModule("PrintMonthlyReport.exe"); }
void TMainForm::N106Click(TObject*) { StartModule("PrintCumulativeReport.exe"); }
// The standard deviation variant is an executable of its own, separate from PrintNotice.exe, not a
// switch on a shared one; N114 and N115 are split in the same way.
void TMainForm::N107Click(TObject*) { StartModule("PrintNoticeDeviation.exe"); }
void TMainForm::N108Click(TObject*) { StartModule("PrintNotice.exe"); }
void TMainForm::N109Click(TObject*) { StartModule("PrintClassRanks.exe"); }
void TMainForm::N110Click(TObject*) { StartModule("PrintClassRankPercent.exe"); }
void TMainForm::N111Click(TObject*) { StartModule("PrintSubjectRankRoll.exe"); }
void TMainForm::N112Click(TObject*) { StartModule("PrintGradeRankRoll.exe"); }
void TMainForm::N113Click(TObject*) { StartModule("PrintClassAreas.exe"); }
void TMainForm::N114Click(TObject*) { StartModule("PrintSemesterScores.exe"); }
void TMainForm::N115Click(TObject*) { StartModule("PrintSemesterDeviation.exe"); }
void TMainForm::N116Click(TObject*) { StartModule("PrintSubjectProgress.exe"); }
void TMainForm::N117Click(TObject*) { StartModule("PrintAverageProgress.exe"); }
void TMainForm::N119Click(TObject*) { StartModule("PrintMissingScores.exe"); }
void TMainForm::N120Click(TObject*) { StartModule("PrintAbsenceScores.exe"); }
void TMainForm::N121Click(TObject*) { StartModule("PrintSubjectMinMax.exe"); }
void TMainForm::N122Click(TObject*) { StartModule("PrintTransferScores.exe"); }
void TMainForm::N123Click(TObject*) { StartModule("PrintSkillResults.exe"); }
void TMainForm::N125Click(TObject*) { StartModule("PrintRecordSupplement.exe"); }
void TMainForm::N126Click(TObject*) { StartModule("PrintEnvelopes.exe"); }
void TMainForm::N128Click(TObject*) { StartModule("PrintClassRoll.exe"); }
void TMainForm::N129Click(TObject*) { StartModule("PrintGradeRoll.exe"); }
void TMainForm::N130Click(TObject*) { StartModule("PrintNameOrder.exe"); }
void TMainForm::N131Click(TObject*) { StartModule("PrintPersonalData.exe"); }
void TMainForm::N132Click(TObject*) { StartModule("PrintCertificate.exe"); }
void TMainForm::N133Click(TObject*) { StartModule("PrintHandRecord.exe"); }
void TMainForm::N135Click(TObject*) { StartModule("PrintOfficeDistribution.exe"); }

// ---- "기타" -----------------------------------------------------------------------------------
void TMainForm::N136Click(TObject*) { StartModule("MarchNational.exe", "0"); }
// The same executable as N136. The argument alone separates the two commands, "0" there and "2"
// here, so the two lines have to stay in step with what the module accepts.
void TMainForm::N137Click(TObject*) { StartModule("MarchNational.exe", "2"); }
void TMainForm::N139Click(TObject*) { StartModule("RetestMerge.exe"); }
void TMainForm::N167Click(TObject*) { StartModule("NationalAchievementFile.exe"); }
void TMainForm::N142Click(TObject*) { StartModule("ChungnamAchievementFile.exe"); }
void TMainForm::N143Click(TObject*) { OpenAddress(this, RemoteSupportDownload); }
void TMainForm::N144Click(TObject*) { StartModule("EmailSend.exe"); }

// "업데이트다시하기": the launcher redoes its whole update once the program has ended.
void TMainForm::N145Click(TObject*) {
    // Any answer but Yes, closing the box included, leaves before a file is touched or the program
    // is told to end.
    if (Application->MessageBox("업데이트를 다시 하시겠습니까?", "reveded", MB_YESNO) != IDYES) return;
    // Both files go before the launcher is started, so that it no longer finds them. The paths are
    // relative to the current directory, and the existence tests skip a file that is already gone.
    if (FileExists(".\\tavoupdate.txt")) DeleteFile(".\\tavoupdate.txt");
    if (FileExists(".\\tavo_update.txt")) DeleteFile(".\\tavo_update.txt");
    // Terminate just asks the message loop to end and then returns, so the launcher line below
    // still runs. The program and the launcher can therefore be alive together for a moment.
    Application->Terminate();
    WinExec(LauncherFile, SW_SHOWNORMAL);
}

void TMainForm::N148Click(TObject*) { StartModule("DataBackup.exe"); }
void TMainForm::N149Click(TObject*) { StartModule("DataRestore.exe"); }
void TMainForm::N150Click(TObject*) { OpenAddress(this, MakerSite); }
// The AnsiString wrapper makes + join text, as at least one side has to be a string object.
void TMainForm::N151Click(TObject*) { OpenAddress(this, AnsiString(MakerSite) + "/help/tavo/index.htm"); }
void TMainForm::N152Click(TObject*) { OpenChildForm<Tpwdchgform>(this); }
// Windows' own calculator, named without a folder because WinExec's search includes the system
// directory.
void TMainForm::N153Click(TObject*) { StartModule("calc.exe"); }
void TMainForm::N155Click(TObject*) { StartModule("DmSend.exe"); }
void TMainForm::N156Click(TObject*) { StartModule("CardCounter.exe"); }
void TMainForm::N157Click(TObject*) { StartModule(BinModule("SurveyCardRead.exe")); }
void TMainForm::N158Click(TObject*) {
    // The check needs the full path and the start uses the relative one, the same pairing as in
    // StartReaderWork. A missing file makes the click do nothing.
    if (FileExists(ProgramFolder + "bin\\SurveyScanRead.exe"))
        StartModule(BinModule("SurveyScanRead.exe"), "2");
}
void TMainForm::N159Click(TObject*) { StartModule("GyeonggiAchievementPrint.exe"); }
void TMainForm::N160Click(TObject*) { StartModule("UlsanAdmissionPrint.exe"); }
void TMainForm::OMR1Click(TObject*) {
    // Kept as a full path for both the check and the start, so this command does not depend on the
    // current directory.
    const AnsiString module = ProgramFolder + "bin\\ImageScanUpload.exe";
    // The quotes keep a folder with spaces in one piece: without them, C:\Program Files\... would
    // be split at the first space when WinExec looks for the program name. The quoted text goes in
    // as the file, with no argument, so StartModule passes it on unchanged.
    if (FileExists(module)) StartModule("\"" + module + "\"");
}
void TMainForm::Objection_ViewerClick(TObject*) { StartModule(BinModule("ObjectionViewer.exe")); }

// ---- The tool bar -----------------------------------------------------------------------------
void TMainForm::VekToolButton1Click(TObject*) { StartReaderWork(false); }
void TMainForm::VekToolButton3Click(TObject*) { StartReaderWork(true); }
// Forwards to the menu's handler, so changing what N33 starts changes this button as well. The
// call is direct and does not look at the menu item's Visible or Enabled flags.
void TMainForm::VekToolButton6Click(TObject* Sender) { N33Click(Sender); }
void TMainForm::VekToolButton5Click(TObject* Sender) { N60Click(Sender); }
// Takes the same way out as N18, through Close, so the question asked on closing applies to the
// button too.
void TMainForm::VekToolButton4Click(TObject*) { Close(); }
