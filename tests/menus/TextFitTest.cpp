// Every text of every form fits its control, in the fonts the program uses here: each form the
// menus open (the hidden items' too), the log-in, the modal dialogs and the card samples, with
// every caption, label, button text, group caption, grid title and dropped-down list row
// measured against the control that shows it.
#include <map>
#include <set>
#include <tuple>
#include <sstream>

#include "app/CardSample.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/QtDriver.h"
#include "shared/SchoolRecord.h"
#include "skin/Zo_controls.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

// What a control shows and the room it has for it.
struct TMeasured {
    int Width = 0, Height = 0;  // of the text
};

class TTextMeter {
public:
    TTextMeter() : bmp_(8, 8, pf24bit) {}
    // A text of several lines (CR, LF or both between them) is as wide as its widest line.
    TMeasured Measure(const TFont* font, const AnsiString& text) {
        TCanvas* c = bmp_.Canvas();
        c->Font()->Assign(const_cast<TFont*>(font));
        TMeasured m;
        std::size_t from = 0;
        while (from <= text.size()) {
            std::size_t to = text.find_first_of("\r\n", from);
            if (to == AnsiString::npos) to = text.size();
            const AnsiString line = text.substr(from, to - from);
            m.Width = std::max(m.Width, c->TextWidth(line));
            m.Height += c->TextHeight("0");
            if (to < text.size() && text[to] == '\r' && to + 1 < text.size() && text[to + 1] == '\n') ++to;
            from = to + 1;
        }
        return m;
    }
    // The rows the glyphs of a one-line text cover, from the top of the line as TextOut draws
    // it (a glyph may reach above it: Top < 0).
    struct TInk {
        int Top = 0, Bottom = 0;
        bool Any = false;
    };
    TInk Ink(const TFont* font, const AnsiString& text) {
        const auto key = std::make_tuple(font->Name(), font->Size(), int(font->Style()), text);
        if (auto it = inks_.find(key); it != inks_.end()) return it->second;
        constexpr int pad = 16;
        TBitmap bmp(8, 8, pf24bit);
        TCanvas* c = bmp.Canvas();
        c->Font()->Assign(const_cast<TFont*>(font));
        c->Font()->SetColor(clBlack);
        const TSize size = c->TextExtent(text);
        bmp.SetSize(size.cx + 2 * pad, size.cy + 2 * pad);
        c->Brush()->SetColor(clWhite);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(TRect{0, 0, bmp.Width(), bmp.Height()});
        c->Brush()->SetStyle(bsClear);
        c->TextOut(pad, pad, text);
        TInk ink;
        for (int y = 0; y < bmp.Height(); ++y) {
            const auto* row = static_cast<const unsigned char*>(bmp.ScanLine(y));
            bool dark = false;
            for (int x = 0; x < bmp.Width() * 3 && !dark; ++x) dark = row[x] < 160;
            if (!dark) continue;
            if (!ink.Any) ink.Top = y - pad;
            ink.Bottom = y - pad + 1;
            ink.Any = true;
        }
        inks_[key] = ink;
        return ink;
    }

private:
    TBitmap bmp_;
    std::map<std::tuple<AnsiString, int, int, AnsiString>, TInk> inks_;
};

// The inside of a control's client where its children show (a panel's inside its bevels).
TRect InsideOf(const TWinControl* parent) {
    struct TInside : TWinControl {
        using TWinControl::AdjustClientRect;
    };
    void (TWinControl::*adjust)(TRect&) const = &TInside::AdjustClientRect;
    TRect r = parent->ClientRect();
    (parent->*adjust)(r);
    return r;
}

// Captions lose their '&' (the underline marks the next character).
AnsiString Shown(const AnsiString& caption) {
    AnsiString s;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        s += caption[i];
    }
    return s;
}

class TextFit : public FormsTest {
protected:
    std::vector<std::string> faults;
    std::set<AnsiString> formsSeen;
    TTextMeter meter;

    void Fault(const TComponent* form, const TComponent* c, const AnsiString& text, const std::string& what) {
        std::ostringstream s;
        s << form->Name() << "." << c->Name() << " (" << c->ClassName() << ") \"" << cp949::ToUtf8(text)
          << "\": " << what;
        faults.push_back(s.str());
    }

    // A text drawn from (inset, top) in a room of w x h.
    void Check(const TComponent* form, const TControl* c, const AnsiString& text, int inset, int w, int h,
               const std::string& where = "") {
        Check(form, c, c->Font(), text, inset, w, h, where);
    }
    void Check(const TComponent* form, const TControl* c, const TFont* font, const AnsiString& text, int inset,
               int w, int h, const std::string& where) {
        if (Trim(text).empty()) return;
        const TMeasured m = meter.Measure(font, text);
        if (inset + m.Width > w) {
            std::ostringstream s;
            s << where << "width " << m.Width << " + " << inset << " > " << w;
            Fault(form, c, text, s.str());
        }
        if (m.Height > h) {
            std::ostringstream s;
            s << where << "height " << m.Height << " > " << h;
            Fault(form, c, text, s.str());
        }
    }

    // A caption drawn from lineTop inside the control shows whole only where the control and
    // its parent's inside both show: no glyph row may fall on the control's edge, on the
    // parent's border or bevel, or on the first row inside them, where it runs into that line.
    // The control's own rows that show are top..bottom (a panel's inside its bevels).
    void CheckInkRows(const TComponent* form, const TControl* c, const AnsiString& text, int lineTop, int top = 0,
                      int bottom = -1) {
        if (Trim(text).empty() || text.find_first_of("\r\n") != AnsiString::npos) return;
        const TTextMeter::TInk ink = meter.Ink(c->Font(), text);
        if (!ink.Any) return;
        if (bottom < 0) bottom = c->Height();
        if (const TWinControl* parent = c->Parent()) {
            TRect inside = InsideOf(parent);
            // A group box's frame line runs through the middle of its caption's line; beside
            // the caption, what is below that line shows.
            if (dynamic_cast<const TCustomGroupBox*>(parent))
                inside.Top = meter.Measure(parent->Font(), "0").Height / 2 + 1;
            top = std::max(top, inside.Top - c->Top() + 1);
            bottom = std::min(bottom, inside.Bottom - c->Top());
        }
        const int first = lineTop + ink.Top, last = lineTop + ink.Bottom;
        if (first < top || last > bottom) {
            std::ostringstream s;
            s << "glyph rows " << first << ".." << last << " outside the rows " << top << ".." << bottom
              << " that show clear";
            Fault(form, c, text, s.str());
        }
    }

    void CheckControl(const TComponent* form, TControl* c) {
        if (!c->Visible()) return;
        const int w = c->ClientWidth(), h = c->ClientHeight();
        if (auto* l = dynamic_cast<TCustomLabel*>(c)) {
            if (!l->WordWrap()) {
                const AnsiString text = Shown(l->Caption());
                Check(form, c, text, 0, w, h);
                const int lineHeight = meter.Measure(c->Font(), text).Height;
                CheckInkRows(form, c, text,
                             l->Layout() == tlTop      ? 0
                             : l->Layout() == tlBottom ? h - lineHeight
                                                       : (h - lineHeight) / 2);
            }
        } else if (auto* b = dynamic_cast<TSpeedButton*>(c)) {
            const int glyph = b->Glyph() && b->Glyph()->Width() > 0
                                  ? b->Glyph()->Width() / std::max(1, b->NumGlyphs()) + std::max(0, b->Spacing())
                                  : 0;
            Check(form, c, Shown(b->Caption()), 4 + glyph, w, h);
        } else if (dynamic_cast<TZoSkinButton*>(c) || dynamic_cast<TButton*>(c)) {
            Check(form, c, Shown(c->Caption()), 4, w, h);
        } else if (dynamic_cast<TCustomCheckBox*>(c) || dynamic_cast<TRadioButton*>(c)) {
            Check(form, c, Shown(c->Caption()), 18, w, h);  // the box and its gap
        } else if (auto* g = dynamic_cast<TCustomGroupBox*>(c)) {
            Check(form, c, Shown(g->Caption()), 8 + 2, c->Width(), c->Height());
            CheckInkRows(form, c, Shown(g->Caption()), 0);
        } else if (auto* p = dynamic_cast<TCustomPanel*>(c)) {
            Check(form, c, p->Caption(), 4, w, h);
            const TRect inside = InsideOf(p);
            CheckInkRows(form, c, p->Caption(),
                         (inside.Top + inside.Bottom - meter.Measure(c->Font(), "W").Height) / 2, inside.Top,
                         inside.Bottom);
        } else if (auto* dg = dynamic_cast<TCustomDBGrid*>(c)) {
            if (!dg->Options().Contains(dgTitles)) return;
            for (int i = 0; i < dg->Columns()->Count(); ++i) {
                TColumn* col = dg->Columns()->Items(i);
                if (col->Width() <= 0) continue;
                Check(form, c, col->Title()->Font(), col->Title()->Caption(), 2, col->Width(),
                      dg->RowHeights(0) - 2, "title " + std::to_string(i) + ": ");
            }
        } else if (auto* sg = dynamic_cast<TStringGrid*>(c)) {
            // The titles: the fixed rows, and the fixed columns' cells, drawn from the grid's
            // text margin and clear of the column line by as much.
            constexpr int margin = 2;
            for (int r = 0; r < sg->RowCount(); ++r)
                for (int col = 0; col < sg->ColCount(); ++col) {
                    if (r >= sg->FixedRows() && col >= sg->FixedCols()) continue;
                    if (sg->ColWidths(col) <= 0 || sg->RowHeights(r) <= 0) continue;
                    Check(form, c, sg->Cells(col, r), 2 * margin, sg->ColWidths(col), sg->RowHeights(r) - 2,
                          "cell " + std::to_string(col) + "," + std::to_string(r) + ": ");
                }
        } else if (auto* cb = dynamic_cast<TCustomComboBox*>(c)) {
            const int rows = std::min(cb->Items()->Count(), std::max(1, cb->DropDownCount()));
            if (rows == 0) return;
            const int listWidth = std::max(cb->Width(), cb->DropDownWidth());
            const bool scrolls = cb->Items()->Count() > rows;
            for (int i = 0; i < cb->Items()->Count(); ++i)
                Check(form, c, cb->Items()->Strings(i), 4 + (scrolls ? 16 : 0), listWidth,
                      std::max(cb->ItemHeight(), 1) + 8, "row " + std::to_string(i) + ": ");
            auto* form_ = dynamic_cast<const TCustomForm*>(form);
            if (form_ && form_->Visible() && cb->HandleAllocated()) {
                const int whole = qtdrv::ComboDropDownRows(cb);
                if (whole != rows)
                    Fault(form, c, "", "the dropped list shows " + std::to_string(whole) + " whole rows of " +
                                           std::to_string(rows));
            }
        }
    }

    // Every control the form owns, and what those own in turn.
    void Walk(const TComponent* form, const TComponent* owner) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            TComponent* comp = owner->Components(i);
            if (auto* ctl = dynamic_cast<TControl*>(comp)) CheckControl(form, ctl);
            Walk(form, comp);
        }
    }

    void MeasureForm(TCustomForm* f) {
        formsSeen.insert(f->ClassName());
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        Walk(f, f);
    }
};

// Runs every menu item below item (an item with a sub-menu opens nothing itself).
void ForEachCommand(TMenuItem* item, const std::function<void(TMenuItem*)>& run) {
    if (item->Count() == 0) {
        if (item->OnClick) run(item);
        return;
    }
    for (int i = 0; i < item->Count(); ++i) ForEachCommand(item->Items(i), run);
}

TEST_F(TextFit, EveryTextOfEveryFormFitsItsControl) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 3, 2, 1);
    TMainForm* main = StartUp([this](Tdatabaseconectform& d) {
        MeasureForm(&d);
        PickYearAndOk(2012)(d);
    });
    ASSERT_NE(main, nullptr);
    // The main window at its design size (the screen here may be smaller): the maximised
    // children fill its client.
    main->SetWindowState(wsNormal);
    main->SetBounds(0, 0, 1024, 740);
    main->Show();
    Application->ProcessMessages();
    MeasureForm(main);

    // Modal dialogs are measured while they are up, then closed.
    TTimer closer(nullptr);
    closer.SetInterval(20);
    closer.SetOnTimer([this](TObject*) {
        for (int i = 0; i < ::Screen->FormCount(); ++i) {
            TCustomForm* f = ::Screen->Forms(i);
            if (!f->Modal() || !f->Visible()) continue;
            MeasureForm(f);
            f->SetModalResult(mrCancel);
        }
    });

    ForEachCommand(main->MainMenu1->Items(), [&](TMenuItem* item) {
        if (item->Name() == "N18") return;  // the end of the program
        item->OnClick(item);
        Application->ProcessMessages();
        for (int i = 0; i < main->MDIChildCount(); ++i) MeasureForm(main->MDIChildren(i));
        while (main->MDIChildCount() > 0) {
            TCustomForm* child = main->MDIChildren(0);
            child->Close();
            Application->ProcessMessages();
            if (main->MDIChildCount() > 0 && main->MDIChildren(0) == child) delete child;
        }
    });
    // The card samples, shown from the school form.
    for (int type = 1; type <= school::kCardTypeCount; ++type) {
        if (CardSampleOf(type) != TCardSample::Picture) continue;
        std::unique_ptr<TForm> sample(CreateCardSampleForm(type, Application));
        sample->AfterConstruction();
        sample->Show();
        MeasureForm(sample.get());
    }

    // The walk reached the forms (a sample of them, as a check on the walk itself).
    for (const char* cls : {"Tdatabaseconectform", "TMainForm", "TschoolForm1", "TstdForm1", "Tksjumipform",
                            "TspcinForm", "Tneisallcopyform1", "TStuClearF", "Tcardform10"})
        EXPECT_TRUE(formsSeen.count(cls)) << cls << " was not opened";
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit:" << all;
}

}  // namespace
}  // namespace formstest
