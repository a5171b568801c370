// A skinned form to try by hand (and under a bare X server): the sample skin, with menu
// elements added, written to a skin file and read back by a skin engine; a skinned menu bar
// and popup menu; a button that switches the skin off and on again; and buttons that show
// the library's message dialogs.
//   zv_skindemo [folder for the skin file]
#include <cstdio>
#include <cstdlib>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMessages.h"
#include "skin/ZoSampleSkin.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinForms.h"
#include "skin/ZoSkinMenus.h"
#include "skin/ZoSkinObjects2.h"
#include "tools/SkinDemo.h"

namespace {

TZoColorButtonObject* Element(TZoSkinObject* owner, const char* name, TColor colour, int w, int h) {
    auto* o = new TZoColorButtonObject(owner);
    o->SetName(name);
    o->Color = colour;
    o->SetBoundsRect({0, 0, w, h});
    return o;
}

// An "Item" element (of the menu bar or of the drop-down): hot and focused in colour, with
// white text.
TZoColorButtonObject* ItemElement(TZoSkinObject* owner, TColor colour, int w, TColor focused) {
    TZoColorButtonObject* item = Element(owner, "Item", colour, w, 22);
    item->HotColor = TColor(RGB(90, 142, 213));
    item->FocusedColor = focused;
    item->HotFont->SetColor(clWhite);
    item->FocusedFont->SetColor(clWhite);
    return item;
}

// The sample skin and a menu bar and drop-downs in its colours.
void BuildDemoSkin(TZoSkinSource* src) {
    BuildSampleSkin(src);
    TZoSkinObject* bar = Element(nullptr, "MenuBar", TColor(RGB(236, 233, 216)), 300, 22);
    TZoColorButtonObject* item = ItemElement(bar, TColor(RGB(236, 233, 216)), 40, TColor(RGB(10, 36, 106)));
    item->TextMarginLeft = item->TextMarginRight = 8;
    item->TextAlign = ZoSkinObjects::taCenter;
    src->Add(bar);
    TZoSkinObject* popup = Element(nullptr, "PopupMenu", TColor(RGB(250, 250, 245)), 150, 100);
    ItemElement(popup, TColor(RGB(250, 250, 245)), 150, TColor(RGB(58, 110, 165)));
    // The separator: a dark line across the middle of its row.
    TZoSkinObject* separator = Element(popup, "Separator", TColor(RGB(250, 250, 245)), 150, 9);
    separator->DrawIfOwner = true;
    for (const char* part : {"Above", "Line"}) {
        TZoSkinObject* o = Element(separator, part, TColor(RGB(160, 160, 150)), 150, *part == 'A' ? 10 : 1);
        o->Align = saTop;
        if (*part == 'A') o->Color = clNone;
    }
    TZoSkinObject* frame = Element(popup, "Frame", TColor(RGB(10, 36, 106)), 150, 100);
    frame->MarginLeft = frame->MarginTop = frame->MarginRight = frame->MarginBottom = 2;
    src->Add(popup);
}

TButton* Button(TForm* f, const char* text, int x, int y, TNotifyEvent click) {
    auto* b = new TButton(f);
    b->SetParent(f);
    b->SetBounds(x, y, 150, 26);
    b->SetText(text);
    b->OnClick = std::move(click);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    StartSkinDemo("Skinned form demo");
    ZoSkinSourceStartUp();

    // The skin goes through a file, as a program ships it.
    const AnsiString folder = argc > 1 ? AnsiString(argv[1]) : AnsiString("/tmp");
    const AnsiString file = folder + "/demo.kskn";
    {
        TZoSkinSource src(nullptr);
        BuildDemoSkin(&src);
        src.SaveToFile(file);
    }
    auto* engine = new TZoSkinEngine(Application);
    engine->SetSkinFile(file);
    std::printf("skin %s: %d elements\n", file.c_str(), engine->Source()->GetCount());

    auto* main = Application->CreateForm<TForm>();
    main->SetText("Skinned form");
    main->SetBounds(80, 60, 520, 360);
    auto* bar = new TZoCustomMenuBar(main);
    bar->SetParent(main);
    bar->SetAlign(alTop);
    auto item = [&](TZoCustomItem* parent, const char16_t* caption, const char* shortCut = "") {
        auto* i = AddDemoItem<TZoSkinItem>(main, parent, caption, shortCut);
        i->SetSkinEngine(engine);
        return i;
    };
    TZoCustomItem* file1 = item(bar->Items(), u"&File");
    item(file1, u"&Open", "F3");
    item(file1, u"-");
    TZoCustomItem* exitItem = item(file1, u"E&xit", "Alt+X");
    TZoCustomItem* view = item(bar->Items(), u"&View");
    TZoCustomItem* checked = item(view, u"&Status bar");
    checked->SetChecked(true);
    TZoCustomItem* more = item(view, u"&More");
    item(more, u"One");
    item(more, u"Two");
    bar->Loaded();

    auto* deco = new TZoSkinForm(main);
    deco->SetMenuBar(bar);
    deco->SetSkinEngine(engine);
    deco->Shadow()->SetEnabled(true);
    deco->Shadow()->SetSize(6);
    exitItem->OnClick = [main](TObject*) { main->Close(); };
    checked->OnClick = [checked](TObject*) { checked->SetChecked(!checked->Checked()); };

    auto* popup = new TZoCustomPopupMenu(main, [&](TComponent* o) -> TZoCustomItem* {
        auto* root = new TZoSkinItem(o);
        root->SetSkinEngine(engine);
        return root;
    });
    item(popup->Items(), u"Cu&t", "Ctrl+X");
    item(popup->Items(), u"&Copy", "Ctrl+C");
    item(popup->Items(), u"-");
    item(popup->Items(), u"&Paste", "Ctrl+V");
    main->SetPopupMenu(popup);

    static bool skinned = true;
    Button(main, "Skin off / on", 20, 50, [engine, file](TObject*) {
        skinned = !skinned;
        engine->SetSkinFile(skinned ? file : AnsiString("none.kskn"));
    });
    Button(main, "Information", 20, 90, [](TObject*) {
        ZoMessageDlg(u"성적 파일을 저장했습니다.", mtInformation, {mbOK}, 0);
    });
    Button(main, "Confirm", 20, 125, [](TObject*) {
        const int r = ZoMessageDlg(u"Save the scores before closing?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
        std::printf("confirm: %d\n", r);
        std::fflush(stdout);
    });
    Button(main, "Error", 20, 160, [](TObject*) {
        ZoMessageDlg(u"The score file could not be written.", mtError, {mbAbort, mbRetry, mbIgnore}, 0);
    });
    Button(main, "Warning, to all", 20, 195, [](TObject*) {
        const int r = ZoMessageDlg(u"Replace the existing scores of class 3?", mtWarning,
                                   {mbYes, mbNo, mbYesToAll, mbNoToAll}, 0);
        std::printf("warning: %d\n", r);
        std::fflush(stdout);
    });
    Button(main, "Show message", 20, 230, [](TObject*) { ZoShowMessage(u"Done."); });
    Button(main, "Input box", 20, 265, [](TObject*) {
        const WideString name = ZoInputBox(u"Student", u"Name of the student:", u"김철수");
        std::printf("input: %s\n", cp949::FromWide(name).c_str());
        std::fflush(stdout);
    });
    deco->Loaded();

    return RunSkinDemo();
}
