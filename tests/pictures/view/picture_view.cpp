// The picture files named on the command line side by side in image controls of one form,
// each stretched to ZOOM times its size over a lime form, with its file name below: for
// looking at how the picture classes draw files (clear pixels show the lime).
//   zv_pictureview [--zoom N] FILE...
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

int main(int argc, char** argv) {
    int zoom = 4, first = 1;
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
