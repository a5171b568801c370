// The card-type samples shown from the school form, and the form as the menu opens it.
#include <set>

#include "app/CardSample.h"
#include "resources/CardPictures.h"
#include "shared/SchoolRecord.h"
#include "tests/school/SchoolFixture.h"

namespace schooltest {
namespace {

using formstest::ClickControl;

struct TSeenSample {
    AnsiString Class;
    int Pictures = 0;  // pictures holding an image
    int FirstWidth = 0, FirstHeight = 0;
};

// Watches for a modal form, notes it and closes it with a click on its picture.
class TSampleCloser {
public:
    TSampleCloser() : timer_(nullptr) {
        timer_.SetInterval(20);
        timer_.SetOnTimer([this](TObject*) { Poll(); });
    }
    std::vector<TSeenSample> Seen;

private:
    void Poll() {
        for (int i = 0; i < ::Screen->FormCount(); ++i) {
            TCustomForm* f = ::Screen->Forms(i);
            if (!f->Modal() || !f->Visible()) continue;
            TSeenSample s;
            s.Class = f->ClassName();
            TImage* first = nullptr;
            for (const char* name : {"Image1", "Image2"})
                if (auto* img = dynamic_cast<TImage*>(f->FindComponent(name))) {
                    if (!first) first = img;
                    if (img->Picture()->Width() > 0) ++s.Pictures;
                }
            if (!first) continue;
            s.FirstWidth = first->Picture()->Width();
            s.FirstHeight = first->Picture()->Height();
            Seen.push_back(s);
            ClickControl(first);
            return;
        }
    }
    TTimer timer_;
};

TEST_F(SchoolTest, TheCardButtonShowsTheCurrentCardTypesSample) {
    formstest::WriteSolidJpeg(dir.File("ini/card02.jpg"), 538, 232, clBlue);
    formstest::WriteSolidJpeg(dir.File("ini/card03.jpg"), 538, 227, clRed);
    formstest::WriteSolidJpeg(dir.File("ini/card53.jpg"), 831, 565, clGreen);
    SetFields({{school::CTYPE, "2"}});
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    TSampleCloser closer;
    const int formsBefore = ::Screen->FormCount();

    struct Case {
        int Card;
        const char* Class;
        int Pictures;
        int Width, Height;
    } cases[] = {
        {2, "Tcardform5", 1, 538, 232},
        {1, "Tcardform", 2, 538, 227},  // the 50-item card above the 30-item card
        {3, "Tcardform4", 1, 538, 227},
        {53, "Tcardform53", 1, 831, 565},
        {6, "Tcardform6", 0, 0, 0},  // its picture is not in the folder: an empty dialog
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Card);
        // The first comes from the record, the others from the list.
        if (!first) Choose(f->ComboBox1, c.Card - 1);
        first = false;
        EXPECT_EQ(CurrentCardType, c.Card);
        const std::size_t seen = closer.Seen.size();
        f->BitBtn4->Click();
        ASSERT_EQ(closer.Seen.size(), seen + 1) << "one modal sample, closed by its picture";
        EXPECT_EQ(closer.Seen.back().Class, c.Class);
        EXPECT_EQ(closer.Seen.back().Pictures, c.Pictures);
        EXPECT_EQ(closer.Seen.back().FirstWidth, c.Width);
        EXPECT_EQ(closer.Seen.back().FirstHeight, c.Height);
        EXPECT_EQ(::Screen->FormCount(), formsBefore) << "made for the showing and freed after";
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(MessageTexts().empty());

    struct Refusal {
        int Card;
        const char* Message;
    } refusals[] = {
        {61, "해당 카드번호는 현재 카드가 설정되어 있지 않습니다."},
        {5, "해당 카드번호는 현재 카드가 설정되어 있지 않습니다."},
        {11, "해당 카드번호는 카드샘플이 없습니다."},
        {60, "해당 카드번호는 카드샘플이 없습니다."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.Card);
        Choose(f->ComboBox1, r.Card - 1);
        const int beepsBefore = beeps;
        const std::size_t seen = closer.Seen.size();
        f->BitBtn4->Click();
        EXPECT_EQ(beeps, beepsBefore + 1);
        ASSERT_FALSE(dialogs->Calls.empty());
        EXPECT_EQ(dialogs->Calls.back().Text, r.Message);
        EXPECT_EQ(closer.Seen.size(), seen) << "no dialog";
    }
}

TEST(CardSamples, EveryCardTypeHasItsKind) {
    const int withPicture[] = {1, 2, 3, 6, 7, 10, 19, 31, 41, 42, 52, 53, 54, 55, 59, 64, 65, 66};
    const int withoutPicture[] = {4, 11, 16, 21, 22, 32, 37, 60};
    int pictures = 0, none = 0, notSetUp = 0;
    for (int card = 0; card <= 67; ++card) {
        SCOPED_TRACE(card);
        const TCardSample kind = CardSampleOf(card);
        bool listed = false;
        for (int t : withPicture) listed |= t == card;
        if (listed) {
            EXPECT_EQ(kind, TCardSample::Picture);
            ++pictures;
            continue;
        }
        for (int t : withoutPicture) listed |= t == card;
        EXPECT_EQ(kind, listed ? TCardSample::NoPicture : TCardSample::NotSetUp);
        ++(listed ? none : notSetUp);
    }
    EXPECT_EQ(pictures, 18);
    EXPECT_EQ(none, 8);
}

TEST_F(SchoolTest, TheMenuOpensOneFormThatHidesTheWebPanelWhileActive) {
    formstest::WriteSchoolRecord(dir.AnsiPath() + "2010data\\", "별빛예시중학교", 4, 4, 4);
    SetFields({{school::ZIP, "1"}});
    TMainForm* main = StartUp(PickYearAndOk(2010));
    ASSERT_NE(main, nullptr);
    main->Show();
    // The web panel shows shortly after the start.
    ASSERT_TRUE(RunUntil([&] { return main->Webpanel->Visible(); }));

    TschoolForm1* f = OpenSchoolForm1();
    ASSERT_TRUE(f->Loaded());
    EXPECT_EQ(f->Owner(), Application);
    EXPECT_EQ(main->MDIChildCount(), 1);
    EXPECT_TRUE(RunUntil([&] { return !main->Webpanel->Visible(); })) << "hidden while the form is active";

    EXPECT_EQ(OpenSchoolForm1(), f) << "an open one is brought forward";
    EXPECT_EQ(main->MDIChildCount(), 1);

    ASSERT_TRUE(CloseWithButton(f));
    EXPECT_TRUE(main->Webpanel->Visible());
    EXPECT_EQ(main->MDIChildCount(), 0);
    EXPECT_EQ(Field(school::ZIP), "1");
}

TEST(CardPictures, TheQuestionCountIsTheOneTheListEntryNames) {
    const struct {
        int Type;
        int Count;
    } cases[] = {
        {10, 40},  // "10(본사개별주관식40문항)"
        {4, 40},   // the count inside the description
        {31, 36},
        {1, 0},    // two counts: a card shared by two layouts
        {66, 0},   // "(1/3Size)" is no count
        {19, 0},   // no description of a count
        {8, 0},    // the number alone
    };
    for (const auto& c : cases) EXPECT_EQ(CardQuestionCount(c.Type), c.Count) << school::CardTypeText(c.Type);
}

// The pictures as the build draws them: each shows the questions its card list entry names, every
// answer row whole, apart from the others and marked.
TEST(CardPictures, EverySampleShowsTheQuestionsOfItsListEntry) {
    // The widget application the forms' tests of this program need: a plain GUI one made
    // here first would stay, and no window could be made after it.
    InitForms();
    DoneForms();
    std::set<int> pictured;
    for (const TCardPicture& card : CardPictures) {
        SCOPED_TRACE(school::CardTypeText(card.Type));
        pictured.insert(card.Type);
        TBitmap bmp;
        const std::vector<TRect> rows = DrawCardPicture(card, bmp);
        ASSERT_EQ(bmp.Width(), card.Width);
        ASSERT_EQ(bmp.Height(), card.Height);
        if (const int named = CardQuestionCount(card.Type)) EXPECT_EQ(int(rows.size()), named);
        else EXPECT_FALSE(rows.empty());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TRect& r = rows[i];
            EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= card.Width && r.Bottom <= card.Height)
                << "question " << i + 1 << " leaves the picture";
            for (std::size_t j = 0; j < i; ++j) {
                TRect both;
                EXPECT_FALSE(IntersectRect(both, r, rows[j])) << "questions " << j + 1 << " and " << i + 1;
            }
            bool marked = false;
            for (int y = r.Top; y < r.Bottom && !marked; ++y)
                for (int x = r.Left; x < r.Right && !marked; ++x)
                    marked = bmp.Canvas()->Pixels(x, y) == clBlack;
            EXPECT_TRUE(marked) << "question " << i + 1 << " has no marked choice";
        }
    }
    // Card type 1 shows the pictures of types 3 and 2; every other type with a sample has its own.
    for (int t = 2; t <= school::kCardTypeCount; ++t)
        if (CardSampleOf(t) == TCardSample::Picture) EXPECT_TRUE(pictured.count(t)) << t;
}

}  // namespace
}  // namespace schooltest
