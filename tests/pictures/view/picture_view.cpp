// The picture files named on the command line side by side in image controls of one form,
// each stretched to ZOOM times its size over a lime form, with its file name below: for
// looking at how the picture classes draw files (clear pixels show the lime). With --animate,
// each file is in an animated picture control of 380 x 250 instead, at its own size, with the
// frame it shows below.
//   zv_pictureview [--zoom N] FILE...
//   zv_pictureview --animate FILE...
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/VekPicture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The files in animated picture controls, two to a row.
void ShowAnimated(TForm* form, int first, int argc, char** argv) {
    for (int i = first; i < argc; ++i) {
        const int x = 8 + (i - first) % 2 * 392, y = 8 + (i - first) / 2 * 280;
        auto* picture = new TVekPicture(form);
        picture->SetParent(form);
        picture->SetBounds(x, y, 380, 250);
        picture->Picture()->LoadFromFile(argv[i]);
        auto* name = new TLabel(form);
        name->SetParent(form);
        name->SetBounds(x, y + 254, 380, 18);
        const AnsiString file = ExtractFileName(argv[i]);
        name->SetCaption(file + (picture->Picture()->Empty() ? ": not loaded" : ""));
        picture->OnFrameChange = [=](TObject*) {
            name->SetCaption(file + ": frame " + IntToStr(picture->Picture()->Frame()) + " of " +
                             IntToStr(picture->Picture()->GetFrameCount()));
        };
    }
    form->SetBounds(0, 0, 792, 8 + (argc - first + 1) / 2 * 280 + 40);
    form->Show();
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* picture = dynamic_cast<TVekPicture*>(form->Components(i))) {
            picture->Loaded();
            picture->SetAnimate(true);
        }
}

}  // namespace

int main(int argc, char** argv) {
    int zoom = 4, first = 1;
    const bool animate = argc > 1 && !std::strcmp(argv[1], "--animate");
    if (animate) first = 2;
    if (argc > 2 && !std::strcmp(argv[1], "--zoom")) {
        zoom = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--zoom N] FILE...\n", argv[0]);
        return 2;
    }
    InitForms();
    Application->Initialize();
    Application->SetTitle("Pictures");
    auto* form = Application->CreateForm<TForm>();
    form->SetText("Pictures");
    form->SetColor(clLime);
    if (animate) {
        ShowAnimated(form, first, argc, argv);
        std::printf("shown\n");
        std::fflush(stdout);
        Application->Run();
        DoneForms();
        return 0;
    }
    int x = 8, y = 8, rowHeight = 0, right = 0;
    for (int i = first; i < argc; ++i) {
        auto* image = new TImage(form);
        image->SetParent(form);
        AnsiString said;
        try {
            image->Picture()->LoadFromFile(argv[i]);
        } catch (const Exception& e) {
            said = e.Message();
        }
        const int w = std::max(16, image->Picture()->Width() * zoom), h = std::max(16, image->Picture()->Height() * zoom);
        if (x > 8 && x + w > 1200) {
            x = 8;
            y += rowHeight + 28;
            rowHeight = 0;
        }
        image->SetStretch(true);
        image->SetBounds(x, y, w, h);
        auto* name = new TLabel(form);
        name->SetParent(form);
        name->SetCaption(ExtractFileName(argv[i]) + (said.empty() ? AnsiString() : ": " + said));
        name->SetBounds(x, y + h + 4, std::max(w, 120), 18);
        x += std::max(w, 120) + 12;
        right = std::max(right, x);
        rowHeight = std::max(rowHeight, h);
    }
    form->SetBounds(0, 0, std::min(1260, right + 8), y + rowHeight + 80);
    form->Show();
    std::printf("shown\n");
    std::fflush(stdout);
    Application->Run();
    DoneForms();
    return 0;
}
