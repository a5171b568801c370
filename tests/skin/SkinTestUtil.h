/*
 * Fills an element's published properties with values computed from a seed, so that tests can tell
 * when a written and reread element loses or swaps one, and unpacks zlib streams for comparison
 * with plain bytes.
 */
#pragma once
// Helpers the skin tests share.
#include <cstdlib>
#include <string>

#include "skin/ZoSkinObjects.h"
#include "skin/Zo_zstream.h"

namespace skintest {

// Every published property set away from its construction value, through the table.
inline void Dress(TZoSkinObject* o, int seed) {
    TZoPropList props;
    o->GetPublished(props);
    int n = seed;
    for (const TZoPropInfo* p : props) {
        // Counting up per property keeps neighbours apart: with seed 100, an integer property
        // listed first gets 101 * 3 = 303.
        ++n;
        switch (p->Kind) {
            case pkInteger: p->SetOrd(o, n * 3); break;
            case pkEnum: p->SetOrd(o, n % p->NameCount); break;
            case pkBoolean: p->SetOrd(o, n % 2); break;
            // Every third number gives a system colour instead of a plain RGB value, so both sorts
            // pass through the records.
            case pkColor: p->SetOrd(o, n % 3 ? 0x00123456 + n : int(clBtnFace)); break;
            case pkString: p->SetStr(o, "Str" + IntToStr(n)); break;
            case pkFont: {
                auto* f = static_cast<TFont*>(p->GetObj(o));
                f->SetName(n % 2 ? "Tahoma" : "\xB1\xBC\xB8\xB2");
                f->SetHeight(-n);
                f->SetColor(clRed);
                f->SetStyle(fsBold | fsUnderline);
                f->SetPitch(n % 2 ? fpFixed : fpDefault);
                break;
            }
            case pkLink: {
                auto* l = static_cast<TZoBitmapLink*>(p->GetObj(o));
                l->Name = "bmp" + IntToStr(n);
                l->Rect = {n, n + 1, n + 20, n + 30};
                break;
            }
        }
    }
    o->Tag = seed;
}


// A whole zlib stream inflated by DecompressBuf.
inline std::string Inflate(const std::string& z) {
    void* out = nullptr;
    Int64 n = 0;
    DecompressBuf(z.data(), Int64(z.size()), 0, out, n);
    std::string s(static_cast<char*>(out), std::size_t(n));
    // The string holds its own copy by now; the buffer from DecompressBuf is the caller's to
    // release, with free and not delete.
    std::free(out);
    return s;
}

}  // namespace skintest
