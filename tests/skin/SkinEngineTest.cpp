// The skin engine: the order of its broadcasts over forms and controls, list items,
// clamping, hue, its stored property, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "skin/ZoSampleSkin.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinForms.h"
#include "skin/ZoSkinObjects.h"
#include "tests/support/TestSupport.h"

namespace {

// Points to the running test's log. It is null outside a test, so messages that reach the controls
// while the fixture is being destroyed are not recorded.
std::vector<std::string>* g_log = nullptr;

// Logs the skin messages it gets from its engine, by name.
template <class Base>
class TListening : public Base {
public:
    using Base::Base;
    // Must be set before the first broadcast, since WndProc expects both message parameters to
    // carry this pointer.
    TZoSkinEngine* Engine = nullptr;

protected:
    void WndProc(TMessage& m) override {
        if ((m.Msg == WM_SKINCHANGE || m.Msg == WM_BEFORECHANGE) && g_log) {
            EXPECT_EQ(m.WParam, WPARAM(Engine));
            EXPECT_EQ(m.LParam, LPARAM(Engine));
            g_log->push_back(std::string(m.Msg == WM_SKINCHANGE ? "after " : "before ") + this->Name());
        }
        // The message is passed on after logging, so the control still handles it as its base
        // class does.
        Base::WndProc(m);
    }
};

// Holds the forms and the log that the broadcast tests compare. The forms live until the fixture
// is destroyed, after TearDown has cleared g_log, while each test keeps its engine as a local.
class SkinEngine : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        ZoSkinSourceStartUp();
        g_log = &log;
    }
    void TearDown() override { g_log = nullptr; }
    // Two forms, each with one button-like control.
    void TwoForms(TZoSkinEngine* e) {
        for (int i = 1; i <= 2; ++i) {
            auto* f = new TListening<TForm>(nullptr);
            f->SetName("form" + IntToStr(i));
            f->Engine = e;
            // The form owns the button and frees it; the form has no owner and is freed by the
            // forms vector alone.
            auto* b = new TListening<TWinControl>(f);
            b->SetName("button" + IntToStr(i));
            b->SetParent(f);
            b->Engine = e;
            forms.emplace_back(f);
        }
    }
    // Returns the sample skin as the bytes of a file of the given kind. The extension picks the
    // filter that writes it and is also stored as the skin's name, so a test can tell from
    // SkinName which file was loaded.
    std::string SampleBytes(const char* ext) {
        TZoSkinSource s(nullptr);
        BuildSampleSkin(&s);
        s.SkinName = ext;
        std::unique_ptr<TZoSkinFilter> f(GetSkinFilterByFileName(AnsiString("a.") + ext)->Create());
        f->SetSkinSource(&s);
        TMemoryStream m;
        f->WriteSkin(&m);
        return std::string(m.Bytes().begin(), m.Bytes().end());
    }
    std::vector<std::string> log;
    std::vector<std::unique_ptr<TForm>> forms;
};

}  // namespace

TEST_F(SkinEngine, ChangesAreAnnouncedToEveryFormInOrder) {
    zvtest::TTempProgramFolder dir;
    dir.Write("a.kskn", SampleBytes("kskn"));
    dir.Write("b.uskn", SampleBytes("uskn"));
    TZoSkinEngine engine(nullptr);
    TwoForms(&engine);
    engine.OnBeforeChange = [&](TObject* s) {
        EXPECT_EQ(s, &engine);
        log.push_back("OnBeforeChange");
    };
    engine.OnAfterChange = [&](TObject*) {
        // The element count is logged at the moment of the event, which shows that the new skin is
        // already in place, or that the source is empty after a missing file.
        log.push_back("OnAfterChange " + std::to_string(engine.Source()->GetCount()));
        EXPECT_FALSE(engine.Source()->Changing);
    };
    // The first load into an empty source skips the "before" half.
    engine.SetSkinFile("a.kskn");
    // Each form comes before its own control, and the event comes last, once all of them have been
    // told.
    EXPECT_EQ(log, (std::vector<std::string>{"after form1", "after button1", "after form2", "after button2",
                                             "OnAfterChange 2"}));
    log.clear();
    // The source now holds a skin, so the "before" half runs too. There the event comes first,
    // ahead of the forms.
    engine.SetSkinFile("b.uskn");
    EXPECT_EQ(log, (std::vector<std::string>{"OnBeforeChange", "before form1", "before button1", "before form2",
                                             "before button2", "after form1", "after button1", "after form2",
                                             "after button2", "OnAfterChange 2"}));
    EXPECT_EQ(engine.Source()->SkinName, "uskn");
    // A missing file leaves the source empty and still tells the controls.
    log.clear();
    // Unlike a damaged file, a missing one does not throw, and the engine keeps the name it was
    // given.
    engine.SetSkinFile("missing.kskn");
    EXPECT_EQ(engine.Source()->GetCount(), 0);
    EXPECT_EQ(log.back(), "OnAfterChange 0");
    EXPECT_EQ(engine.SkinFile(), "missing.kskn");
    EXPECT_EQ(engine.GetSkinStore(), "(none)");
}

TEST_F(SkinEngine, AFailedLoadLeavesAnEmptySourceAndAnnouncesIt) {
    zvtest::TTempProgramFolder dir;
    std::string bad = SampleBytes("kskn");
    // Half the bytes are enough for the file to be recognised but not to be read to its end.
    bad.resize(bad.size() / 2);
    dir.Write("bad.kskn", bad);
    dir.Write("good.kskn", SampleBytes("kskn"));
    TZoSkinEngine engine(nullptr);
    TwoForms(&engine);
    engine.SetSkinFile("good.kskn");
    // Drops the messages of the good load, so the log holds those of the failed one alone.
    log.clear();
    EXPECT_THROW(engine.SetSkinFile("bad.kskn"), Exception);
    EXPECT_EQ(engine.Source()->GetCount(), 0);
    EXPECT_FALSE(engine.Source()->Changing);
    ASSERT_FALSE(log.empty());
    // The exception reaches the caller only after the "after" half has gone out, so the controls
    // do not go on showing a skin that is no longer there.
    EXPECT_EQ(log.back(), "after button2");
    EXPECT_EQ(log.front(), "before form1");
    // From a list: a corrupt item fails the same way.
    TZoSkinList list(nullptr);
    TZoSkinStream* item = list.Skins()->Add();
    BuildSampleSkin(item->Source());
    engine.SetSkinList(&list);
    // The item holds a whole sample skin, and choosing it fills the source that the failed load
    // left empty.
    engine.SetSkinIndex(0);
    EXPECT_EQ(engine.Source()->GetCount(), 2);
}

TEST_F(SkinEngine, ListItemsAreChosenAndClamped) {
    TZoSkinEngine engine(nullptr);
    TZoSkinList list(nullptr);
    for (int i = 0; i < 3; ++i) {
        TZoSkinStream* s = list.Skins()->Add();
        BuildSampleSkin(s->Source());
        s->Source()->SkinName = "item" + IntToStr(i);
    }
    EXPECT_EQ(list.Skins()->Items(0)->DisplayName(), "item0");
    EXPECT_EQ(list.Skins()->Items(0)->GetSkinStore(), "(empty)");
    EXPECT_EQ(list.Skins()->Add()->DisplayName(), "(empty)");
    // Removes the empty item added just above, so that 2 is the last index again and the clamping
    // below has a skin to land on.
    list.Skins()->Delete(3);
    engine.SetSkinIndex(1);  // no list yet: nothing
    EXPECT_EQ(engine.Source()->GetCount(), 0);
    engine.SetSkinList(&list);
    const struct {
        int set, index;
        const char* name;
    } cases[] = {{5, 2, "item2"}, {0, 0, "item0"}, {-1, -1, "item0"}, {1, 1, "item1"}};
    // The order of the cases matters: 5 is clamped to the last item, while -1 is kept as an index
    // and leaves the skin of the case before it, item0, in the source.
    for (const auto& c : cases) {
        engine.SetSkinIndex(c.set);
        EXPECT_EQ(engine.SkinIndex(), c.index) << c.set;
        EXPECT_EQ(engine.Source()->SkinName, c.name) << c.set;
    }
    EXPECT_FALSE(engine.IsSkinLoaded());
    // Without a list an index has nothing to refer to, so it falls back to -1.
    engine.SetSkinList(nullptr);
    EXPECT_EQ(engine.SkinIndex(), -1);
    // A list freed while referred to is forgotten.
    auto* other = new TZoSkinList(nullptr);
    other->Skins()->Add();
    engine.SetSkinList(other);
    delete other;
    EXPECT_EQ(engine.SkinList(), nullptr);
}

TEST_F(SkinEngine, HueIsStoredAppliedOnceAndToEveryNewSkin) {
    TZoSkinEngine engine(nullptr);
    TwoForms(&engine);
    engine.SetDeltaHue(40);  // empty source: stored only
    EXPECT_EQ(engine.DeltaHue(), 40);
    EXPECT_TRUE(log.empty());
    TZoSkinList list(nullptr);
    BuildSampleSkin(list.Skins()->Add()->Source());
    // Taken from the list's own copy, which the engine's hue does not touch, as the reference for
    // the shifted colours below.
    const TKColor plain = list.Skins()->Items(0)->Source()->Bitmaps()->GetBitmap(0)->GetPixel(10, 10);
    engine.SetSkinList(&list);
    engine.SetSkinIndex(0);
    TZoBitmap* b = engine.Source()->Bitmaps()->GetBitmap(0);
    EXPECT_EQ(b->GetPixel(10, 10), ChangeHue(plain, 40));
    log.clear();
    engine.SetDeltaHue(40);
    EXPECT_TRUE(log.empty());
    engine.SetDeltaHue(70);
    // Two halves, each telling two forms and two buttons: 2 * 4 = 8 messages.
    EXPECT_EQ(log.size(), 8u);
    // Only the difference of 70 - 40 = 30 is applied, to pixels already shifted by 40. The
    // expected colour repeats both steps because rounding could make a single shift of 70 differ.
    EXPECT_EQ(engine.Source()->Bitmaps()->GetBitmap(0)->GetPixel(10, 10), ChangeHue(ChangeHue(plain, 40), 30));
    // Reloaded: the new skin gets the engine's hue, not nothing.
    engine.SetSkinIndex(0);
    EXPECT_EQ(engine.Source()->Bitmaps()->GetBitmap(0)->GetPixel(10, 10), ChangeHue(plain, 70));
    // A hue change from inside a broadcast does not broadcast again.
    int afters = 0;
    engine.OnAfterChange = [&](TObject*) {
        ++afters;
        // Every call asks for a new hue, so without a guard against nested broadcasts this handler
        // would call itself again and again.
        engine.SetDeltaHue(engine.DeltaHue() + 1);
    };
    engine.SetDeltaHue(90);
    EXPECT_EQ(afters, 1);
}

TEST_F(SkinEngine, StoredSkinStreams) {
    TZoSkinEngine engine(nullptr);
    TMemoryStream empty;
    engine.WriteSkinStream(&empty);
    // An empty source is stored as the flag 0 alone.
    EXPECT_EQ(std::string(empty.Bytes().begin(), empty.Bytes().end()), std::string(1, '\0'));
    BuildSampleSkin(engine.Source());
    TMemoryStream m;
    engine.WriteSkinStream(&m);
    ASSERT_GT(m.Size(), 5);
    // The engine writes the flag 2, and the packed skin with its four-letter mark follows
    // directly.
    EXPECT_EQ(m.Bytes()[0], 2);
    EXPECT_EQ(std::string(m.Bytes().begin() + 1, m.Bytes().begin() + 5), "ZOLZ");
    TZoSkinEngine back(nullptr);
    zvtest::TTempProgramFolder dir;
    // Gives the engine a file name first, so the check below can show that reading a stored skin
    // clears it.
    back.SetSkinFile("gone.kskn");
    // Writing left the stream at its end, so it has to be rewound before each reading.
    m.SetPosition(0);
    back.ReadSkinStream(&m);
    EXPECT_EQ(back.Source()->GetCount(), 2);
    EXPECT_EQ(back.SkinFile(), "");
    empty.SetPosition(0);
    back.ReadSkinStream(&empty);
    EXPECT_EQ(back.Source()->GetCount(), 2);  // a 0 flag reads nothing
    // A list item's stream carries the flag 1; any non-zero flag reads.
    TZoSkinList list(nullptr);
    TZoSkinStream* item = list.Skins()->Add();
    m.SetPosition(0);
    item->ReadSkinStream(&m);
    TMemoryStream itemBytes;
    item->WriteSkinStream(&itemBytes);
    EXPECT_EQ(itemBytes.Bytes()[0], 1);
    // The engine's stream was read with its flag 2 and written back with 1; all bytes behind the
    // flag must be the same.
    EXPECT_EQ(std::string(itemBytes.Bytes().begin() + 1, itemBytes.Bytes().end()),
              std::string(m.Bytes().begin() + 1, m.Bytes().end()));
}

TEST_F(SkinEngine, ControlsHearOfTheEngineBeforeItsSourceGoes) {
    struct TWatcher : TComponent {
        using TComponent::TComponent;
        TZoSkinSource* Watched = nullptr;
        // Stays -1 if no removal is announced, which tells that case from a source already
        // emptied, which would give 0.
        int ElementsSeen = -1;
        void Notification(TComponent* c, TOperation op) override {
            if (op == opRemove && Watched) ElementsSeen = Watched->GetCount();
            TComponent::Notification(c, op);
        }
    } watcher(nullptr);
    // Made on the heap so that the test decides when it is destroyed, while the watcher is still
    // there to be told.
    auto* engine = new TZoSkinEngine(nullptr);
    BuildSampleSkin(engine->Source());
    watcher.Watched = engine->Source();
    engine->FreeNotification(&watcher);
    delete engine;
    EXPECT_EQ(watcher.ElementsSeen, 2);
}

TEST_F(SkinEngine, LoadedAnnouncesAStoredSkinAndTakesTheListItem) {
    TZoSkinEngine stored(nullptr);
    BuildSampleSkin(stored.Source());
    TMemoryStream m;
    stored.WriteSkinStream(&m);
    m.SetPosition(0);
    TZoSkinEngine engine(nullptr);
    int afters = 0;
    engine.OnAfterChange = [&](TObject*) { ++afters; };
    // Puts the engine in the state it has while its owner is being read, when announcements and
    // list items wait for Loaded.
    engine.SetComponentState(csLoading);
    engine.ReadSkinStream(&m);
    engine.Loaded();
    // Reading and Loaded together announce the skin once, not once each.
    EXPECT_EQ(afters, 1);
    // With a list and an index, the item replaces the stored skin once loaded.
    TZoSkinList list(nullptr);
    TZoSkinStream* item = list.Skins()->Add();
    BuildSampleSkin(item->Source());
    item->Source()->SkinName = "from the list";
    TZoSkinEngine second(nullptr);
    second.SetComponentState(csLoading);
    second.SetSkinList(&list);
    // The index is only kept for now; Loaded then fetches the item it names.
    second.SetSkinIndex(0);
    second.Loaded();
    EXPECT_EQ(second.Source()->SkinName, "from the list");
    EXPECT_EQ(second.SkinIndex(), 0);
}

// Repainting reaches the skinned forms of the visible forms only, each telling every control
// of its form to repaint from the skin.
TEST_F(SkinEngine, RepaintFormsReachesTheVisibleSkinnedForms) {
    TZoSkinEngine engine(nullptr);
    int repaints[2] = {0, 0};
    struct TCounting : TWinControl {
        using TWinControl::TWinControl;
        int* Count = nullptr;
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_INVALIDATESKINOBJECT) ++*Count;
            TWinControl::WndProc(m);
        }
    };
    for (int i = 0; i < 2; ++i) {
        auto* f = new TForm(nullptr);
        forms.emplace_back(f);
        auto* c = new TCounting(f);
        c->SetParent(f);
        // Has to be set before the skin form is set up, because the message handler counts through
        // this pointer.
        c->Count = &repaints[i];
        auto* deco = new TZoSkinForm(f);
        deco->SetSkinEngine(&engine);
        // Called by hand, since no stream is read here that would do it.
        deco->Loaded();
        if (i == 0) f->Show();
    }
    repaints[0] = repaints[1] = 0;  // what showing the form sent
    engine.RepaintForms();
    EXPECT_EQ(repaints[0], 1);
    EXPECT_EQ(repaints[1], 0);
    EXPECT_EQ(engine.GetVersion(), "3.3.0");
}
