// One skinned form in a window of its own, for the desktop checks of moving and sizing it by
// its frame: the skin read from a skin file, size limits given on the command line and set on
// the form after the skin came (or put in by its OnConstrainedResize), and a line on standard
// output for each minimize and maximize it hears.
//   zv_skinform SKINFILE [--performance 0-3] [--limits MINW MINH MAXW MAXH] [--handler]
//               [--at X Y W H] [--shadow N]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/controls/Forms.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinForms.h"
#include "skin/ZoSkinSource.h"
#include "skin/ZoStartUp.h"

namespace {

void Say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SKINFILE [--performance N] [--limits MINW MINH MAXW MAXH] [--handler] "
                             "[--at X Y W H] [--shadow N]\n", argv[0]);
        return 2;
    }
    int performance = 0, shadow = 0;
    int limits[4] = {0, 0, 0, 0};
    int at[4] = {100, 100, 420, 300};
    bool handler = false;
    for (int i = 2; i < argc; ++i) {
        auto numbers = [&](int* out, int n) {
            for (int k = 0; k < n && i + 1 < argc; ++k) out[k] = std::atoi(argv[++i]);
        };
        if (!std::strcmp(argv[i], "--performance")) numbers(&performance, 1);
        else if (!std::strcmp(argv[i], "--limits")) numbers(limits, 4);
        else if (!std::strcmp(argv[i], "--at")) numbers(at, 4);
        else if (!std::strcmp(argv[i], "--shadow")) numbers(&shadow, 1);
        else if (!std::strcmp(argv[i], "--handler")) handler = true;
    }

    InitForms();
    Application->Initialize();
    Application->SetTitle("Skinned form");
    ZoControlsStartUp();
    ZoSkinSourceStartUp();
    auto* engine = new TZoSkinEngine(Application);
    engine->SetSkinFile(argv[1]);

    auto* form = Application->CreateForm<TForm>();
    form->SetText("Skinned form");
    form->SetBounds(at[0], at[1], at[2], at[3]);
    auto* deco = new TZoSkinForm(form);
    deco->SetPerformance(TZoFormPerformance(performance));
    deco->SetSkinEngine(engine);
    if (shadow > 0) {
        deco->Shadow()->SetEnabled(true);
        deco->Shadow()->SetSize(shadow);
    }
    deco->OnMinimize = [](TObject*, bool&) { Say("minimize"); };
    deco->OnMaximize = [](TObject*, bool&) { Say("maximize"); };
    deco->Loaded();
    // The limits come after the decorator, as a form's own code sets them.
    if (handler) {
        form->OnConstrainedResize = [limits](TObject*, int& minW, int& minH, int& maxW, int& maxH) {
            minW = limits[0], minH = limits[1], maxW = limits[2], maxH = limits[3];
        };
    } else {
        TSizeConstraints* c = form->Constraints();
        c->MinWidth = limits[0], c->MinHeight = limits[1], c->MaxWidth = limits[2], c->MaxHeight = limits[3];
    }
    Say("shown");
    Application->Run();
    ZoControlsShutDown();
    DoneForms();
    return 0;
}
