// The skin file readers: the four layouts, the zlib stream and block, the text form of a
// component stream and the binary element record.
#include <cstdlib>

#include "fuzz/FuzzEntries.h"
#include "platform/controls/Forms.h"
#include "skin/ZoSkinSource.h"
#include "skin/Zo_zstream.h"

namespace {

constexpr Int64 kMaxOut = Int64(16) << 20;

void Started() {
    static bool done = false;
    if (done) return;
    done = true;
    InitForms();
    ZoSkinSourceStartUp();
}

// What a control does with a loaded skin: copy, lay out, draw and shape every element.
void Use(TZoSkinObject* o) {
    std::unique_ptr<TZoSkinObject> copy(o->CreateCopy(nullptr));
    if (!copy) return;
    // Elements of absurd sizes are the file's business, not a finding; keep drawing cheap.
    copy->SetBoundsRect({0, 0, 64, 48});
    TZoBitmap canvas;
    canvas.SetSize(64, 48);
    copy->Draw(canvas.Canvas());
    if (HRGN r = copy->GetRegion()) DeleteObject(r);
    copy->FindObjectByPoint({10, 10});
}

}  // namespace

int ZvFuzzSkinFileInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Started();
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 8) {
            case 0: case 1: case 2: case 3: {
                static const char* const kExt[] = {"a.uskn", "a.kskn", "a.xskn", "a.mskn"};
                TZoSkinSource src(nullptr);
                std::unique_ptr<TZoSkinFilter> f(GetSkinFilterByFileName(kExt[data[0] % 8])->Create());
                f->SetSkinSource(&src);
                // A body of hundreds of megabytes is refused all the same, only later.
                if (auto* z = dynamic_cast<TZoSkinFilterCompressed*>(f.get())) z->MaxBody = kMaxOut;
                TStringStream s(body);
                f->ReadSkin(&s);
                src.CheckingObject();
                src.SetDeltaHue(40);
                for (int i = 0; i < src.GetCount(); ++i) Use(src.GetObject(i));
                TMemoryStream again;
                src.SaveToStream(&again);
                break;
            }
            case 4: {
                TStringStream s(body);
                TDecompressionStream z(&s);
                char buf[4096];
                Int64 total = 0;
                for (Int64 n; (n = z.Read(buf, sizeof buf)) > 0 && total < kMaxOut;) total += n;
                z.Seek(0, soBeginning);
                z.Read(buf, 10);
                break;
            }
            case 5: {
                void* out = nullptr;
                Int64 n = 0;
                DecompressBuf(body.data(), Int64(body.size()), 0, out, n, kMaxOut);
                std::free(out);
                break;
            }
            case 6: {
                TStringStream in(body), bin;
                ObjectTextToBinary(&in, &bin);
                bin.SetPosition(0);
                TStringStream text;
                ObjectBinaryToText(&bin, &text);
                break;
            }
            default: {
                TStringStream s(body);
                std::unique_ptr<TZoSkinObject> o(LoadSkinObjectBinary(&s, nullptr));
                if (o) Use(o.get());
                break;
            }
        }
    } catch (const Exception&) {
        // Malformed input is reported by the readers' exceptions.
    }
    return 0;
}
