// The class-sheet imports maximised in the main window of a 1024-pixel screen: every word of
// their top panel stays in sight, and the loaded file's name shows whole, beside nothing.
#include "scores/ClassSheetImport.h"
#include "scores/jpcopy1.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

bool Overlap(const TControl* a, const TControl* b) {
    return a->Left() < b->Left() + b->Width() && b->Left() < a->Left() + a->Width() && a->Top() < b->Top() + b->Height() &&
           b->Top() < a->Top() + a->Height();
}

class ScreenFit : public ScoreFormsTest {
protected:
    // The main window as a 1024x768 screen shows it restored, the import maximised in it.
    template <class F>
    F* OpenMaximisedAt1024(void (TMainForm::*command)(TObject*)) {
        main->SetWindowState(wsNormal);
        main->SetBounds(0, 0, 1024, 740);
        Application->ProcessMessages();
        F* f = OpenForm<F>(command);
        if (!f) return nullptr;
        f->SetWindowState(wsMaximized);
        Application->ProcessMessages();
        return f;
    }
};

TEST_F(ScreenFit, TheTopPanelIsWholeInAMaximisedImportAt1024) {
    StartYear();
    const std::pair<const char*, void (TMainForm::*)(TObject*)> commands[] = {
        {"written scores", &TMainForm::N22Click}, {"performance", &TMainForm::N87Click}};
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        auto* f = OpenMaximisedAt1024<TClassSheetImportForm>(command);
        ASSERT_NE(f, nullptr);
        ASSERT_LE(f->ClientWidth(), 1024);
        const int right = f->Panel1->ClientWidth();
        for (int i = 0; i < f->Panel1->ControlCount(); ++i) {
            TControl* c = f->Panel1->Controls(i);
            if (!c->Visible()) continue;
            EXPECT_LE(c->Left() + c->Width(), right) << c->Name() << " \"" << c->Caption() << "\"";
        }
        delete f;
        Application->ProcessMessages();
    }
}

TEST_F(ScreenFit, ALongWorkFileNameShowsWholeBesideNothing) {
    StartYear();
    auto* f = OpenMaximisedAt1024<Tjpcopyform1>(&TMainForm::N22Click);
    ASSERT_NE(f, nullptr);
    const AnsiString names[] = {"list.xls", "2012학년도 1학기 2학년 지필평가 교과목별 일람표(전체학급) 수학 최종본.xls"};
    for (const AnsiString& name : names) {
        SCOPED_TRACE(name);
        f->Label4->SetCaption(name);  // as a load names its file
        EXPECT_LE(f->Label4->Left() + f->Label4->Width(), f->Panel1->ClientWidth());
        EXPECT_LE(f->Label4->Top() + f->Label4->Height(), f->Panel1->ClientHeight());
        for (int i = 0; i < f->Panel1->ControlCount(); ++i) {
            TControl* c = f->Panel1->Controls(i);
            if (c != f->Label4 && c->Visible()) EXPECT_FALSE(Overlap(f->Label4, c)) << c->Name();
        }
    }
    delete f;
    Application->ProcessMessages();
}

}  // namespace
}  // namespace scoreformstest
