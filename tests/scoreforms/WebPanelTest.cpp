// zv: own unit
// The main window's web panel hides while a form is open and comes back when the last form
// goes, whether the teacher closed it with 닫기 or with the window's own close box.
#include "platform/testing/QtDriver.h"
#include "scores/junipsengunit.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

class WebPanel : public ScoreFormsTest {};

TEST_F(WebPanel, ComesBackHoweverTheLastFormWasClosed) {
    StartYear(3, 2, 1);
    Subjects({{"1", "1", "kk", "국어"}});
    Students({{1, 1, 4, "이전입", 2}});
    main->Timer3Timer(nullptr);  // the panel shows a second after start
    ASSERT_TRUE(main->Webpanel->Visible());
    const struct {
        const char* name;
        bool byButton;
    } ways[] = {{"닫기", true}, {"the close box", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto* f = OpenForm<Tjunipsengform>(&TMainForm::N8Click);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(main->Webpanel->Visible()) << "hidden while the form is open";
        if (way.byButton) {
            CloseWithButton(f);
        } else {
            f->SetWindowState(wsNormal);
            Application->ProcessMessages();
            qtdrv::ClickSubWindowButton(f, qtdrv::CloseButton);
            EXPECT_TRUE(Freed(f));
        }
        Application->ProcessMessages();
        EXPECT_EQ(main->MDIChildCount(), 0);
        EXPECT_TRUE(main->Webpanel->Visible()) << "no empty grey area";
    }
}

}  // namespace
}  // namespace scoreformstest
