// The main window's menu commands and tool buttons: the modules they start, the pages they
// open and the forms they bring up.
#include <set>

#include "app/STD.h"
#include "app/churiruleunit.h"
#include "app/pwdchgunit.h"
#include "app/school.h"
#include "app/yearset1.h"
#include "platform/controls/Menus.h"
#include "scores/StuClearU.h"
#include "scores/jpcopy1.h"
#include "scores/junipsengunit.h"
#include "scores/malcopy1.h"
#include "scores/nesinallcopy1.h"
#include "scores/shcopy1.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

// Drives the main form's menu items and tool buttons and checks what they set off: command lines
// given to WinExec, addresses given to the shell, MDI children and message boxes. Each test begins
// with Start, which writes a school record, brings the program up for 2012 and empties the
// recorded calls, so that later counts belong to the commands alone. ModuleItems and
// OtherCommandItems must together name exactly the items that have a handler, and a walk over the
// whole menu holds them to it. The recorders processes and dialogs and the folder dir are shared
// state, so loops clear the recorded calls wherever a count must belong to one case.
class MenuCommands : public FormsTest {
protected:
    TMainForm* Start(const AnsiString& school = "한빛중학교") {
        // Written before StartUp, because the main form's caption is expected to carry this
        // school's name. The three numbers are the class counts of grades 1 to 3.
        WriteSchoolRecord(dir.AnsiPath() + "ini\\", school, 3, 2, 1);
        TMainForm* form = StartUp(PickYearAndOk(2012));
        form->Show();
        Application->ProcessMessages();
        // Cleared last, after the form is shown and its messages have run, so that nothing done
        // during start-up is counted against a command.
        processes->WinExecCalls.clear();
        processes->ShellExecuteCalls.clear();
        dialogs->Calls.clear();
        return form;
    }
    // Gives null when no component has the name or when it is not a menu item. Tests that hand the
    // result straight to Run rely on the name being there.
    static TMenuItem* Item(TMainForm* form, const char* name) {
        return dynamic_cast<TMenuItem*>(form->FindComponent(name));
    }
    // The captions from the menu bar down to the item.
    static AnsiString Path(TMenuItem* item) {
        // Built from the item upwards. For N5 it starts as "과목명입력", the parent puts "기초작업 > " in
        // front, and the next step up is the menu's root, which has no parent itself and so ends
        // the loop without adding its caption.
        AnsiString path = item->Caption();
        for (TMenuItem* p = item->Parent(); p && p->Parent(); p = p->Parent()) path = p->Caption() + " > " + path;
        return path;
    }
    // Runs the item's command (also for items the menu shows disabled).
    static void Run(TMenuItem* item) {
        // A fatal assertion leaves only this function, not the test that called it: an item
        // without a handler is reported with its path and the test goes on.
        ASSERT_TRUE(item->OnClick) << Path(item);
        // The item is passed as its own sender, as a real click would do. Calling the handler
        // directly also reaches hidden items such as N57.
        item->OnClick(item);
    }
    // Command lines in the order they were started since WinExecCalls was last cleared; a test
    // that does not clear in between sees them add up.
    std::vector<AnsiString> Started() const {
        std::vector<AnsiString> v;
        for (const auto& c : processes->WinExecCalls) v.push_back(c.CmdLine);
        return v;
    }
};

struct TModuleCase {
    const char* Name;
    // Compared character by character with what Path builds, so the blank at the end of N19's
    // caption counts.
    const char* Path;
    const char* CmdLine;
};

// Every item that starts a module of the suite, with the command line it gives.
const TModuleCase ModuleItems[] = {
    {"N2", "기초작업 > 전년도 카드 설정 복사", "CardSetCopy.exe"},
    {"N5", "기초작업 > 과목명입력", "SubjectName.exe"},
    {"N7", "기초작업 > [교무업무(CS)] 출력파일 읽어오기 > 학적사항 텍스트파일 읽기", "CsRecordText.exe"},
    {"N162", "기초작업 > [교무업무(CS)] 출력파일 읽어오기 > 인적사항 텍스트파일 읽기", "CsPersonText.exe"},
    {"N10", "기초작업 > 사용자정의OMR카드 환경설정", "OmrCardSetup.exe"},
    {"N12", "기초작업 > 지필및수행평가 반영비율입력", "ScoreRatio.exe"},
    {"N13", "기초작업 > 과목별 수행평가 입력상황", "PerformStatus.exe"},
    {"N14", "기초작업 > 담임명입력", "HomeTeacher.exe"},
    {"N15", "기초작업 > 과목담당교사입력", "SubjectTeacher.exe"},
    {"N19", "나이스 호환작업 > 교과목정보 가져오기 ", "NeisSubject.exe tavo"},
    {"N21", "나이스 호환작업 > 카드리딩CSV파일 읽어오기", "CardCsvRead.exe"},
    {"N163", "나이스 호환작업 > 정답배점파일(엑셀) 읽어오기", "AnswerKeyExcel.exe"},
    {"N25", "나이스 호환작업 > 수행평가파일 읽어오기 > 학급별-전과목파일", "NeisPerformClass.exe"},
    {"N28", "나이스 호환작업 > 지필평가파일 읽어오기 > 학급별-전과목파일", "NeisWrittenClass.exe"},
    {"N30", "나이스 호환작업 > 전과목/전학생 성적일람표파일 읽어오기", "NeisScoreList.exe"},
    {"N32", "나이스 호환작업 > 지필-정답/배점카드파일 만들기", "MakeAnswerKeyCard.exe"},
    {"N33", "나이스 호환작업 > 지필-학생답안카드파일 만들기", "MakeAnswerCard.exe"},
    {"N34", "나이스 호환작업 > 지필-수행점수카드파일 만들기", "MakeWrittenScoreCard.exe"},
    {"N35", "나이스 호환작업 > 수행-수행점수카드파일 만들기", "MakePerformScoreCard.exe"},
    {"N36", "나이스 호환작업 > 학기말성적파일만들기", "MakeSemesterFile.exe"},
    {"N38", "나이스 호환작업 > 지필-학생답안카드파일 읽어오기", "ReadAnswerCard.exe"},
    {"N39", "나이스 호환작업 > 지필-학생점수카드파일 읽어오기", "ReadScoreCard.exe"},
    {"N40", "입력하기 > 학급별불러오기", "ClassLoad.exe"},
    {"N41", "입력하기 > 원시파일불러오기", "RawFileLoad.exe"},
    {"N45", "입력하기 > 신상카드읽기", "PersonCardRead.exe"},
    {"N48", "입력하기 > 결시학생입력 > 결시점수컴퓨터계산", "AbsenceScoreCalc.exe"},
    {"N54", "입력하기 > 수행평가불러오기", "PerformLoad.exe"},
    {"N55", "입력하기 > 수행평가-병합", "PerformMerge.exe"},
    {"N164", "입력하기 > 수행도우미텍스트파일변환", "PerformHelperText.exe"},
    {"N165", "처리하기 > 자료추출하기", "DataExtract.exe"},
    {"N58", "처리하기 > 자료변환하기", "DataConvert.exe"},
    {"N60", "처리하기 > 고사별 종합처리", "ExamTotal.exe"},
    {"N62", "처리하기 > 합산처리(지필+수행)", "WrittenPerformSum.exe"},
    {"N63", "처리하기 > 지필수행식 종합처리", "WrittenPerformTotal.exe"},
    {"N64", "처리하기 > 특기생점수처리", "SkillScore.exe"},
    {"N65", "처리하기 > 사용자정의 특기생처리", "SkillScoreCustom.exe"},
    {"N67", "처리하기 > 학생부자료변환 > 인적사항변환작업", "RecordPersonConvert.exe"},
    {"N68", "처리하기 > 학생부자료변환 > 교과성적변환작업", "RecordScoreConvert.exe"},
    {"N70", "처리하기 > C/S방식자료변환 > 인적사항변환작업", "CsPersonConvert.exe"},
    {"N71", "처리하기 > C/S방식자료변환 > 교과성적변환작업", "CsScoreConvert.exe"},
    {"N72", "처리하기 > C/S방식자료변환 > 수행평가변환작업", "CsPerformConvert.exe"},
    {"N74", "처리하기 > 수상자료만들기", "AwardData.exe"},
    {"N76", "처리하기 > 선발고사형모의고사처리", "MockSelection.exe"},
    {"N78", "처리하기 > 수능모의고사처리", "MockCsat.exe"},
    {"N80", "처리하기 > 학업성취도평가처리", "Achievement.exe"},
    {"N82", "처리하기 > 울산지역고입내신처리", "UlsanAdmission.exe"},
    {"N84", "처리하기 > 신입생 성적처리", "FreshmanScore.exe"},
    {"N86", "처리하기 > 재학생 학급편성", "ClassAssign.exe"},
    {"N88", "처리하기 > 수작업교 점수계산작업", "ManualScoreCalc.exe"},
    {"N89", "처리하기 > 고사합산처리", "ExamSum.exe"},
    {"N91", "처리하기 > 수준별반편성처리", "LevelClassAssign.exe"},
    {"N95", "처리하기 > 외부학적성적자료(텍스트)변환 > 성적텍스트자료변환", "ScoreTextConvert.exe"},
    {"N96", "처리하기 > 외부학적성적자료(텍스트)변환 > 학적텍스트자료변환", "RecordTextConvert.exe"},
    {"N97", "처리하기 > 액셀자료 변환하기", "ExcelConvert.exe"},
    {"N101", "인쇄하기 > 학급별성적일람표", "PrintClassScores.exe"},
    {"N102", "인쇄하기 > 과목별성적일람표", "PrintSubjectScores.exe"},
    {"N103", "인쇄하기 > 학급별단과전표", "PrintClassSlips.exe"},
    {"N104", "인쇄하기 > 학년별성적통계표", "PrintGradeStatistics.exe"},
    {"N105", "인쇄하기 > 월별개인성적표", "PrintMonthlyReport.exe"},
    {"N106", "인쇄하기 > 개인성적누계표", "PrintCumulativeReport.exe"},
    {"N107", "인쇄하기 > 지필수행식통지표 - 표준편차 출력", "PrintNoticeDeviation.exe"},
    {"N108", "인쇄하기 > 지필수행식통지표", "PrintNotice.exe"},
    {"N109", "인쇄하기 > 학급별과목석차일람표", "PrintClassRanks.exe"},
    {"N110", "인쇄하기 > 학급별과목석차백분률", "PrintClassRankPercent.exe"},
    {"N111", "인쇄하기 > 과목석차연명부", "PrintSubjectRankRoll.exe"},
    {"N112", "인쇄하기 > 학년석차연명부", "PrintGradeRankRoll.exe"},
    {"N113", "인쇄하기 > 학급별과목영역별일람표", "PrintClassAreas.exe"},
    {"N114", "인쇄하기 > 학기별전과목성적일람표", "PrintSemesterScores.exe"},
    {"N115", "인쇄하기 > 학기별 전과목 성적일람표 - 표준편차 출력", "PrintSemesterDeviation.exe"},
    {"N116", "인쇄하기 > 과목별성적향상,하락,우수,부진자명부인쇄", "PrintSubjectProgress.exe"},
    {"N117", "인쇄하기 > 평균및석차백분률성적향상,하락,우수,부진자명부인쇄", "PrintAverageProgress.exe"},
    {"N119", "인쇄하기 > 점수미입력자인쇄", "PrintMissingScores.exe"},
    {"N120", "인쇄하기 > 결시학생점수인쇄", "PrintAbsenceScores.exe"},
    {"N121", "인쇄하기 > 과목별최저,최고,평균점수", "PrintSubjectMinMax.exe"},
    {"N122", "인쇄하기 > 전입생지필점수인쇄", "PrintTransferScores.exe"},
    {"N123", "인쇄하기 > 특기생처리결과표인쇄", "PrintSkillResults.exe"},
    {"N125", "인쇄하기 > 학생부보조부", "PrintRecordSupplement.exe"},
    {"N126", "인쇄하기 > 개인별봉투인쇄", "PrintEnvelopes.exe"},
    {"N128", "인쇄하기 > 학급별학생명렬표 > 학급별명렬표인쇄", "PrintClassRoll.exe"},
    {"N129", "인쇄하기 > 학급별학생명렬표 > 학년별명렬표인쇄", "PrintGradeRoll.exe"},
    {"N130", "인쇄하기 > 학년별이름(가나다순)", "PrintNameOrder.exe"},
    {"N131", "인쇄하기 > 학생신상자료인쇄", "PrintPersonalData.exe"},
    {"N132", "인쇄하기 > 성적증명서인쇄", "PrintCertificate.exe"},
    {"N133", "인쇄하기 > 수기생활기록부인쇄", "PrintHandRecord.exe"},
    {"N135", "인쇄하기 > 교육청제출용과목평균표준편차성취도분포인쇄", "PrintOfficeDistribution.exe"},
    {"N136", "기타 > 3월 전국연합진단평가 개인성적표", "MarchNational.exe 0"},
    {"N137", "기타 > 3월 전국연합진단평가 파일만들기", "MarchNational.exe 2"},
    {"N139", "기타 > 재시험 병합 처리용", "RetestMerge.exe"},
    {"N167", "기타 > 국가수준 학업성취도평가용 파일만들기", "NationalAchievementFile.exe"},
    {"N142", "기타 > 충남교육청 학업성취도평가보고용 파일만들기", "ChungnamAchievementFile.exe"},
    {"N144", "기타 > E-mail 전송", "EmailSend.exe"},
    {"N148", "기타 > 자료백업/복구 > 자료백업하기", "DataBackup.exe"},
    {"N149", "기타 > 자료백업/복구 > 자료복구하기", "DataRestore.exe"},
    {"N153", "기타 > 전자계산기", "calc.exe"},
    {"N155", "기타 > DM발송하기", "DmSend.exe"},
    {"N156", "기타 > 카드계수기", "CardCounter.exe"},
    {"N157", "기타 > 설문조사카드리딩", ".\\bin\\SurveyCardRead.exe"},
    {"N159", "기타 > 경기도교육청학업성취도평가 통계자료인쇄", "GyeonggiAchievementPrint.exe"},
    {"N160", "기타 > 울산고입내신처리인쇄", "UlsanAdmissionPrint.exe"},
    {"Objection_Viewer", "기타 > 이의 신청 보기 자료 만들기", ".\\bin\\ObjectionViewer.exe"},
};

// The other commands, each covered by a test below.
const char* const OtherCommandItems[] = {
    "N1", "N161", "N4", "N11", "N16", "N18", "N152",  // own forms and the end
    "N43", "N44",                                      // reader work
    "N143", "N150", "N151",                            // web pages
    "N145",                                            // the launcher's update
    "N158", "OMR1",                                    // bin modules started when present
    "N3", "N8", "N141", "N56", "N22", "N87", "N57",    // score entry and imports: later
};

// One main form serves the whole table. A wrong path or command line is noted and the loop goes
// on; a missing item, or a count of starts other than one, ends the test.
TEST_F(MenuCommands, EveryModuleItemStartsItsModuleWithItsArgumentAndNothingElse) {
    TMainForm* form = Start();
    for (const TModuleCase& c : ModuleItems) {
        SCOPED_TRACE(c.Name);
        TMenuItem* item = Item(form, c.Name);
        ASSERT_NE(item, nullptr);
        // Ties the component name to its place in the menu: an item moved or renamed fails here
        // even if it still starts the right module.
        EXPECT_EQ(Path(item), c.Path);
        // Emptied for each item, so that the size of 1 below means this item started one module,
        // not that an earlier one did.
        processes->WinExecCalls.clear();
        Run(item);
        // Has to be an ASSERT, since the next lines read element 0.
        ASSERT_EQ(processes->WinExecCalls.size(), 1u);
        EXPECT_EQ(processes->WinExecCalls[0].CmdLine, c.CmdLine);
        EXPECT_EQ(processes->WinExecCalls[0].Show, SW_SHOWNORMAL);
    }
    // These lists are not cleared in the loop, so this check and the two after it speak for all
    // items of the table at once.
    EXPECT_TRUE(processes->ShellExecuteCalls.empty());
    EXPECT_TRUE(dialogs->Calls.empty()) << "a module that does not start is not reported";
    EXPECT_EQ(form->MDIChildCount(), 0);
}

// Compares two sets, so it fails both ways: when an item gets a handler but is in neither table,
// and when a table names an item that has lost its handler or is gone. A new menu command needs an
// entry in one of the tables.
TEST_F(MenuCommands, EveryItemWithACommandIsAccountedFor) {
    TMainForm* form = Start();
    std::set<AnsiString> known;
    for (const TModuleCase& c : ModuleItems) known.insert(c.Name);
    for (const char* n : OtherCommandItems) known.insert(n);
    std::set<AnsiString> bound;
    // A std::function rather than auto, because the lambda calls itself by name and needs a type
    // that is known before its body.
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* m) {
        for (int i = 0; i < m->Count(); ++i) {
            TMenuItem* item = m->Items(i);
            if (item->OnClick) bound.insert(item->Name());
            // Both sides must agree. A separator or a submenu heading must have no handler (true
            // == true), a plain item such as N5 must have one (false == false), and the three
            // captions listed are the plain items allowed to have none.
            EXPECT_EQ(item->OnClick == nullptr, item->IsLine() || item->Count() > 0 ||
                                                    item->Caption() == "손상파일복구" ||
                                                    item->Caption() == "학급별변환" ||
                                                    item->Caption() == "과목별변환")
                << Path(item);
            // Called for every item; one without children has a Count of 0 and the call returns at
            // once.
            walk(item);
        }
    };
    // Starts below the root, which is itself neither checked nor collected.
    walk(form->MainMenu1->Items());
    EXPECT_EQ(bound, known);
}

// Each item is run twice in a row, and the forms of earlier items stay open behind the later ones,
// so the search for an open form is also tried with other children around.
TEST_F(MenuCommands, TheScoreEntryItemsOpenTheirFormOnce) {
    TMainForm* form = Start();
    const struct {
        const char* Name;
        const char* Path;
        const char* FormClass;
        // A function and not a copy of the pointer: the table is filled before any form is opened,
        // while the unit's variable must be read after the command has set it. Lambdas without
        // captures convert to this type.
        TCustomForm* (*Pointer)();  // the unit's form pointer
    } items[] = {
        {"N3", "입력하기 > 결시학생입력 > 결시종류및결시점수입력", "Tksjumipform",
         []() -> TCustomForm* { return ksjumipform; }},
        {"N8", "입력하기 > 전입생지필점수입력", "Tjunipsengform", []() -> TCustomForm* { return junipsengform; }},
        {"N141", "입력하기 > 특기생지필점수-수작업입력", "TspcinForm", []() -> TCustomForm* { return spcinForm; }},
        {"N22", "나이스 호환작업 > 지필평가파일 읽어오기 > 과목별-전학급파일", "Tjpcopyform1",
         []() -> TCustomForm* { return jpcopyform1; }},
        {"N87", "나이스 호환작업 > 수행평가파일 읽어오기 > 과목별-전학급파일", "Tshcopyform1",
         []() -> TCustomForm* { return shcopyform1; }},
        {"N57", "나이스 호환작업 > 학기말성적파일 읽어오기", "Tmalcopyform1",
         []() -> TCustomForm* { return malcopyform1; }},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.Name);
        TMenuItem* menuItem = Item(form, item.Name);
        ASSERT_NE(menuItem, nullptr);
        EXPECT_EQ(Path(menuItem), item.Path);
        Run(menuItem);
        // Read straight after the command, without waiting for events: these forms are expected to
        // be the active child as soon as the handler returns.
        TCustomForm* opened = form->ActiveMDIChild();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->ClassName(), item.FormClass);
        // The unit's global pointer must lead to the very form on the screen, not to another one
        // of the same class.
        EXPECT_EQ(item.Pointer(), opened);
        // Chosen again, the open form comes to the front; no second one is made.
        const int children = form->MDIChildCount();
        Run(menuItem);
        EXPECT_EQ(form->MDIChildCount(), children);
        EXPECT_EQ(form->ActiveMDIChild(), opened);
    }
    // One child for each row of the table, as none is closed on the way.
    EXPECT_EQ(form->MDIChildCount(), 6);
    EXPECT_TRUE(Started().empty());
    // N57 is hidden in the menu, yet its command was run above and opened its form.
    EXPECT_EQ(Item(form, "N57")->Visible(), false);
}

// The table holds N56 alone, and running it is expected to leave exactly one child open.
TEST_F(MenuCommands, TheImportItemsWaitForTheirForms) {
    TMainForm* form = Start();
    const std::pair<const char*, const char*> items[] = {
        {"N56", "나이스 호환작업 > 학적인적파일 읽어오기"},
    };
    for (const auto& [name, path] : items) {
        SCOPED_TRACE(name);
        TMenuItem* item = Item(form, name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Path(item), path);
        Run(item);
    }
    // The student-record import opens its form.
    ASSERT_EQ(form->MDIChildCount(), 1);
    // Identified by its type, not by its caption; the cast gives null for any other form.
    EXPECT_NE(dynamic_cast<Tneisallcopyform1*>(form->MDIChildren(0)), nullptr);
    EXPECT_TRUE(Started().empty());
}

// These commands go through ShellExecute and not WinExec, so the list of started modules has to
// stay empty to the end.
TEST_F(MenuCommands, WebPagesAndTheRemoteSupportDownloadOpenThroughTheShell) {
    TMainForm* form = Start();
    // The second member is an AnsiString and not a char pointer because two of the addresses are
    // joined from MakerSite when the table is built.
    const std::pair<const char*, AnsiString> items[] = {
        {"N143", AnsiString(MakerSite) + "/08quarnel/popup/QuarnelRemote.exe"},
        {"N150", MakerSite},
        {"N151", AnsiString(MakerSite) + "/help/tavo/index.htm"},
    };
    for (const auto& [name, address] : items) {
        SCOPED_TRACE(name);
        processes->ShellExecuteCalls.clear();
        Run(Item(form, name));
        ASSERT_EQ(processes->ShellExecuteCalls.size(), 1u);
        EXPECT_EQ(processes->ShellExecuteCalls[0].Verb, "open");
        EXPECT_EQ(processes->ShellExecuteCalls[0].File, address);
        // SW_SHOW here, unlike the modules, which are started with SW_SHOWNORMAL.
        EXPECT_EQ(processes->ShellExecuteCalls[0].Show, SW_SHOW);
    }
    // A failing shell is not reported.
    processes->ShellExecuteResult = SE_ERR_NOASSOC;
    Run(Item(form, "N150"));
    // Covers the successful calls as well, as the dialogs were not cleared after Start.
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_TRUE(Started().empty());
}

// The same two items are run before and after their files appear, with the form left open, so the
// look for the file must take place at each command and not once at start-up.
TEST_F(MenuCommands, BinModulesThatMayBeMissingStartOnlyWhenPresent) {
    TMainForm* form = Start();
    Run(Item(form, "N158"));
    Run(Item(form, "OMR1"));
    // Nothing was started for either item, so the list compared at the end holds only the second
    // pair of runs.
    EXPECT_TRUE(Started().empty());

    // One byte is enough: the test needs the file to be there, while the start itself is only
    // recorded.
    dir.Write("bin/SurveyScanRead.exe", "x");
    dir.Write("bin/ImageScanUpload.exe", "x");
    Run(Item(form, "N158"));
    Run(Item(form, "OMR1"));
    // The two are built differently: the first is a relative path with the argument 2, the second
    // a full path under ProgramFolder in quotes, which keep a folder name with blanks in one
    // piece.
    EXPECT_EQ(Started(), (std::vector<AnsiString>{".\\bin\\SurveyScanRead.exe 2",
                                                  "\"" + ProgramFolder + "bin\\ImageScanUpload.exe\""}));
}

struct TReaderCase {
    const char* Label;
    // An empty name is a case of its own: the command then shows a message and starts nothing.
    const char* School;
    // Null means the file does not exist, which differs from "\r\n", a file that exists and holds
    // one empty line.
    const char* List;  // nullptr: no school list
    bool NewReader;    // the new reader module is in bin
    int ReaderType;
    // An empty vector means that the command must start nothing.
    std::vector<AnsiString> Card, Listening;  // started by each command
};

// A school found in the list gets the old modules even when the new reader is present, and reader
// type 8 then chooses ListeningOld8.exe over ListeningOld.exe. A school not found gets
// OmrReader.exe, with 1 for cards and 2 for listening, or nothing if that file is missing. A line
// may hold just part of the name: "한빛" and "한빛중" both match 한빛중학교, but " 한빛" with its leading
// blank does not.
TEST_F(MenuCommands, ReaderWorkPicksTheModuleBySchoolListAndReaderType) {
    TMainForm* form = Start();
    const TReaderCase cases[] = {
        {"new reader", "한빛중학교", nullptr, true, 1, {".\\bin\\OmrReader.exe 1"}, {".\\bin\\OmrReader.exe 2"}},
        {"neither", "한빛중학교", nullptr, false, 1, {}, {}},
        {"listed school, type 8", "한빛중학교", "새봄\r\n한빛\r\n", true, 8, {"CardReaderOld.exe"}, {"ListeningOld8.exe"}},
        {"listed school", "한빛중학교", "한빛중\r\n", false, 3, {"CardReaderOld.exe"}, {"ListeningOld.exe"}},
        {"empty and other lines never match", "한빛중학교", "\r\n새봄\r\n 한빛\r\n", true, 8,
         {".\\bin\\OmrReader.exe 1"}, {".\\bin\\OmrReader.exe 2"}},
        {"no school name", "", "\r\n", true, 1, {}, {}},
    };
    for (const TReaderCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Set directly while the form is open, so the commands must read both globals, and look at
        // the two files below, each time they run.
        SchoolName = c.School;
        ReaderType = c.ReaderType;
        // Left over from the case before unless removed: "neither" follows a case that wrote
        // OmrReader.exe. Removing a file that is not there merely fails, and the result is
        // ignored.
        std::remove(dir.File("ini/Reader_new_List.txt").c_str());
        std::remove(dir.File("bin/OmrReader.exe").c_str());
        if (c.List) dir.Write("ini/Reader_new_List.txt", c.List);
        if (c.NewReader) dir.Write("bin/OmrReader.exe", "x");

        // The menu items and the tool buttons do the same.
        for (TControl* button : std::vector<TControl*>{nullptr, form->VekToolButton1}) {
            // Cleared for each of the two ways, or the button's start would be added to the menu
            // item's.
            processes->WinExecCalls.clear();
            dialogs->Calls.clear();
            // The null entry in the list stands for the menu item, the other is the tool button.
            if (button) ClickControl(button);
            else Run(Item(form, "N43"));
            EXPECT_EQ(Started(), c.Card);
            // One message when the school's name is empty, none otherwise, not even in the case
            // where no module is found.
            EXPECT_EQ(MessageTexts().size(), *c.School ? 0u : 1u);
        }
        // The same pair of ways for the listening command, N44 and VekToolButton3; here the
        // message's wording is checked too.
        for (TControl* button : std::vector<TControl*>{nullptr, form->VekToolButton3}) {
            processes->WinExecCalls.clear();
            dialogs->Calls.clear();
            if (button) ClickControl(button);
            else Run(Item(form, "N44"));
            EXPECT_EQ(Started(), c.Listening);
            if (!*c.School) {
                // Must hold before element 0 is read.
                ASSERT_EQ(MessageTexts().size(), 1u);
                EXPECT_EQ(MessageTexts()[0], "학교 정보를 입력 후 실행해 주십시요.!");
            }
        }
    }
}

TEST_F(MenuCommands, TheOtherToolButtonsShareTheirItemsModulesAndTheLastOneCloses) {
    TMainForm* form = Start();
    ClickControl(form->VekToolButton6);
    ClickControl(form->VekToolButton5);
    // The same command lines as N33 and N60 in ModuleItems, in the order of the clicks.
    EXPECT_EQ(Started(), (std::vector<AnsiString>{"MakeAnswerCard.exe", "ExamTotal.exe"}));

    // Answers the question that VekToolButton4 asks. With IDNO the application must keep running,
    // which the rest of the test needs.
    dialogs->QueueAnswer(IDNO);
    ClickControl(form->VekToolButton4);
    ASSERT_EQ(MessageTexts(), std::vector<AnsiString>{"모든작업을 종료하시겠습니까?"});
    EXPECT_FALSE(Application->Terminated());
    dialogs->QueueAnswer(IDNO);
    Run(Item(form, "N18"));
    // The calls were not cleared, so 2 is one question from the button and one from N18.
    EXPECT_EQ(MessageTexts().size(), 2u);
}

// Opens by the item and waits until the child is the active one.
template <class F>
F* OpenBy(TMainForm* form, TMenuItem* item, std::function<bool(const std::function<bool()>&)> until) {
    item->OnClick(item);
    F* found = nullptr;
    // The result of the wait is not looked at: if the form never becomes active, found is still
    // null and the caller's check fails. While another child is in front the cast gives null, so a
    // form already open behind it counts only once it comes forward.
    until([&] {
        found = dynamic_cast<F*>(form->ActiveMDIChild());
        return found != nullptr;
    });
    return found;
}

TEST_F(MenuCommands, EachOwnFormOpensOnceAndAnOpenOneComesToTheFront) {
    TMainForm* form = Start();
    // OpenBy is a free function and cannot reach the fixture's RunUntil, so it is handed over
    // wrapped in a lambda.
    auto until = [this](const std::function<bool()>& p) { return RunUntil(p); };
    auto* school = OpenBy<TschoolForm1>(form, Item(form, "N161"), until);
    ASSERT_NE(school, nullptr);
    // The underscore at the end is needed because register is a reserved word in C++.
    auto* register_ = OpenBy<TstdForm1>(form, Item(form, "N4"), until);
    ASSERT_NE(register_, nullptr);
    auto* rules = OpenBy<Tchuriruleform>(form, Item(form, "N11"), until);
    ASSERT_NE(rules, nullptr);
    auto* password = OpenBy<Tpwdchgform>(form, Item(form, "N152"), until);
    ASSERT_NE(password, nullptr);
    auto* year = OpenBy<TyearsetForm1>(form, Item(form, "N1"), until);
    ASSERT_NE(year, nullptr);
    // All five are open together, so the second round below finds each one behind others and
    // compares its address with the first round's.
    EXPECT_EQ(form->MDIChildCount(), 5);
    EXPECT_FALSE(form->Webpanel->Visible());
    EXPECT_FALSE(form->MenuInput->Enabled()) << "the menus are locked while a child is open";

    // Again: the open one comes forward, no second one is made.
    EXPECT_EQ(OpenBy<TschoolForm1>(form, Item(form, "N161"), until), school);
    EXPECT_EQ(OpenBy<TstdForm1>(form, Item(form, "N4"), until), register_);
    EXPECT_EQ(OpenBy<Tchuriruleform>(form, Item(form, "N11"), until), rules);
    EXPECT_EQ(OpenBy<Tpwdchgform>(form, Item(form, "N152"), until), password);
    EXPECT_EQ(OpenBy<TyearsetForm1>(form, Item(form, "N1"), until), year);
    EXPECT_EQ(form->MDIChildCount(), 5);
    // The main window's title keeps to school and year with five children open.
    EXPECT_EQ(form->Caption(), "dovidazu-한빛중학교-2012년도");
    EXPECT_TRUE(Started().empty());
}

// The command does not return until its dialog is closed, so the dialog has to be closed from
// inside its own message loop; the timer does that.
TEST_F(MenuCommands, TheRegisterClearingIsANewModalDialogEveryTime) {
    TMainForm* form = Start();
    int closes = 0;
    TTimer closer(nullptr);
    closer.SetInterval(20);
    closer.SetOnTimer([&](TObject*) {
        // Ticks also come before the dialog exists and after it is gone, when the global is null,
        // and possibly while it exists but is not yet modal. Only a modal dialog is clicked.
        if (!StuClearF || !StuClearF->Modal()) return;
        // Counted before the click, so that the number is right by the time Run returns.
        ++closes;
        ClickControl(StuClearF->Button_Close);
    });
    closer.SetEnabled(true);
    // The second round needs closes to reach 2, which happens only if a dialog is shown again.
    for (int run = 1; run <= 2; ++run) {
        Run(Item(form, "N16"));
        EXPECT_EQ(closes, run) << "the command returns once its dialog is closed";
        EXPECT_TRUE(RunUntil([] { return StuClearF == nullptr; })) << "the dialog frees itself";
    }
    // The dialog is not an MDI child and leaves none behind.
    EXPECT_EQ(form->MDIChildCount(), 0);
}

}  // namespace
}  // namespace formstest
