// Reading RTF documents for their plain text and writing plain text as RTF. The reader is
// one loop over the bytes with an explicit group stack, so no document can run it out of
// stack, and it caps the stack's depth.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "platform/controls/RichEdit.h"
#include "platform/rtl/Cp949.h"

namespace rtf {
namespace {

// Destinations whose content is never text.
bool SkippedDestination(std::string_view w) {
    // The match is exact and case-sensitive. Word asks only about the first control word of a
    // group, so the same word further inside a group hides nothing.
    static const std::string_view words[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "footer",
        "headerf", "footerf", "headerl", "headerr", "footerl", "footerr", "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "fldinst", "revtbl", "filetbl",
        "pgdsctbl", "bkmkstart", "bkmkend", "listtext", "pntext", "pntxta", "pntxtb",
        "template", "userprops", "docvar", "private", "nonshppict", "shpinst", "sp", "atnid",
        "atnauthor", "annotation", "footnote", "xe", "tc", "txe", "mmathPr", "operator",
        "author", "title", "subject", "keywords", "comment", "doccomm", "company",
    };
    for (std::string_view d : words)
        if (d == w) return true;
    return false;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One character of a code page other than 949: ASCII as it is, the upper half taken as the
// Latin-1 character of the same number (what the Western code pages mostly hold there).
AnsiString ByteOfCodePage(unsigned char b, int CodePage) {
    // A byte of code page 949 passes unconverted, since it may be half of a two-byte character;
    // the halves join again when they are appended to the same string. With code page 1252, 0xE9
    // becomes U+00E9 and then goes through FromWide.
    if (CodePage == 949 || b < 0x80) return AnsiString(1, char(b));
    return cp949::FromWide(WideString(1, char16_t(b)));
}

// A copy of the enclosing group's state is pushed at each tracked brace and popped at its end, so
// formatting and the skip and table flags reach inner groups and lapse with their own group.
struct TGroupState {
    bool skip = false;    // inside a destination that gives no text
    bool fontTable = false;
    bool colorTable = false;
    int uc = 1;           // fallback characters after \uN
    int font = -1;
    int halfPoints = 24;  // \fsN; 12 pt unless the document says
    int color = 0;        // \cfN; 0 is the automatic colour
    TFontStyles style = 0;
};

// One reader serves one document: results pile up in its members and nothing resets them. It keeps
// only a reference to the input, which has to outlive it. Control words change the state on top of
// the stack, and Character is the one gate through which text reaches the results.
class TReader {
public:
    explicit TReader(const AnsiString& In) : in_(In) {}

    std::vector<TTextRun> TakeRuns() {
        Run();
        // The runs are moved out, so the reader is spent after this call.
        return std::move(runs_);
    }

    AnsiString Run() {
        // Body has removed the document's opening brace, so this entry stands for the outer group.
        // CloseGroup never pops it, which keeps State() valid.
        stack_.push_back(TGroupState{});
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                OpenGroup();
            } else if (c == '}') {
                ++pos_;
                // Whatever follows the closing brace is ignored: "\rtf1 a} b" gives "a".
                if (depth_ == 0 && overflow_ == 0) break;  // the document's own group ends
                CloseGroup();
            } else if (c == '\\') {
                ++pos_;
                ControlWord();
            } else {
                ++pos_;
                // Raw line breaks are layout of the RTF source, not text. They bypass Character,
                // so a keyword on the line after "{" still counts as the first in its group, and a
                // pending fallback count is not used up.
                if (c == '\r' || c == '\n') continue;
                Character(AnsiString(1, c));
            }
        }
        return out_;
    }

private:
    TGroupState& State() { return stack_.back(); }
    bool Skipping() const { return overflow_ > 0 || stack_.back().skip; }

    void OpenGroup() {
        pendingSkip_ = 0;
        // Past the cap, groups are only counted, so their closing braces still pair up. Two groups
        // too many raise overflow_ to 2, and two "}" bring it back to 0, where text flows again.
        if (overflow_ > 0 || int(stack_.size()) >= MaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(stack_.back());
        ++depth_;
        groupStart_ = true;
    }

    void CloseGroup() {
        pendingSkip_ = 0;
        groupStart_ = false;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.size() > 1) {
            stack_.pop_back();
            --depth_;
        }
    }

    // Text of the document: dropped inside destinations and while fallback bytes of a
    // \uN are being skipped.
    void Character(const AnsiString& s) {
        // The order of the tests matters. Fallback characters are used up first, even inside a
        // skipped group; skipping comes before the tables, so a skipped group nested in the font
        // table adds nothing to a font's name.
        groupStart_ = false;
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (Skipping()) return;
        if (State().fontTable) {
            // The semicolon ends the name; anything more before the next \f is dropped.
            if (s == ";") tableName_ = false;
            else if (tableName_) fontName_[tableFont_] += s;
            return;
        }
        if (State().colorTable) {
            // Each semicolon closes one entry, and an entry without components, usually the first,
            // is stored as clNone. \red255\green128\blue0; becomes 255 | 128 << 8 = 0x0080FF, with
            // red in the low byte.
            if (s == ";") {
                colors_.push_back(colorSet_ ? TColor(red_ | (green_ << 8) | (blue_ << 16)) : clNone);
                red_ = green_ = blue_ = 0;
                colorSet_ = false;
            }
            return;
        }
        // Both results grow together, so the texts of the runs joined in order equal the plain
        // text.
        out_ += s;
        AddToRun(s);
    }

    // Consecutive characters of one look share a run.
    void AddToRun(const AnsiString& s) {
        const TGroupState& g = State();
        TTextRun look;
        const auto name = fontName_.find(g.font);
        if (name != fontName_.end()) look.FontName = name->second;
        // Whole points only: \fs19 gives 9.
        look.Size = g.halfPoints / 2;
        // Index 0, or one beyond the table read so far, leaves TTextRun's own default colour.
        if (g.color > 0 && std::size_t(g.color) < colors_.size()) look.Color = colors_[std::size_t(g.color)];
        look.Style = g.style;
        // Only the last run is compared, so a look that returns after another one starts a new run
        // and the order of the text is kept.
        if (runs_.empty() || runs_.back().FontName != look.FontName || runs_.back().Size != look.Size ||
            runs_.back().Color != look.Color || runs_.back().Style != look.Style)
            runs_.push_back(look);
        runs_.back().Text += s;
    }

    void SetStyle(TFontStyles bit, bool hasParam, long param) {
        // \b and \b1 switch the style on, \b0 switches it off.
        if (hasParam && param == 0) State().style &= ~bit;
        else State().style |= bit;
    }

    void ControlWord() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        // Taken before the flag is cleared, because Word and ControlSymbol need to know whether
        // this is the first thing in the group.
        const bool atStart = groupStart_;
        groupStart_ = false;
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c, atStart);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
        // A view into the input, not a copy; it stays valid because the reader does not change
        // in_.
        const std::string_view word(in_.data() + start, pos_ - start);
        bool hasParam = false;
        long param = 0;
        bool neg = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            neg = true;
            ++pos_;
        }
        std::size_t digits = 0;
        while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
            if (digits < 10) param = param * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        hasParam = digits > 0;
        if (neg) param = -param;
        // Just one space belongs to the control word. In "\b  x" the second space is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting space
        Word(word, hasParam, param, atStart);
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void ControlSymbol(char c, bool atStart) {
        switch (c) {
            case '\\': case '{': case '}': Character(AnsiString(1, c)); break;
            case '~': Character(" "); break;
            case '_': Character("-"); break;
            case '\t': Character("\t"); break;
            case '\r': case '\n': Character("\r\n"); break;
            case '*':
                // \* at the start of a group marks a destination a reader may ignore, and here
                // such a group is skipped whatever keyword follows.
                if (atStart) State().skip = true;
                break;
            case '\'': {
                const int hi = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
                const int lo = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
                // The position stays just behind the quote, so \'zz comes out as the text "zz".
                if (hi < 0 || lo < 0) break;
                pos_ += 2;
                Character(ByteOfCodePage(static_cast<unsigned char>(hi * 16 + lo), CodePage()));
                break;
            }
            default: break;  // \- optional hyphen, \| and the rest: no text
        }
    }

    int CodePage() const {
        // The current font's charset wins over the document's code page: 129 means 949 even after
        // \ansicpg1252. A font without a known charset falls back to codePage_.
        const auto f = fontCharset_.find(stack_.back().font);
        if (f != fontCharset_.end() && f->second == 129) return 949;
        return codePage_;
    }

    void Word(std::string_view w, bool hasParam, long param, bool atStart) {
        if (atStart && (w == "fonttbl")) {
            State().fontTable = true;
            return;
        }
        if (atStart && w == "colortbl") {
            State().colorTable = true;
            return;
        }
        // Inside the colour table the components only collect in red_, green_ and blue_; Character
        // stores them at the semicolon. Values are held to 0..255, so that one component cannot
        // spill into the next one's bits.
        if (State().colorTable) {
            const int v = hasParam ? int(std::clamp<long>(param, 0, 255)) : 0;
            if (w == "red") red_ = v;
            else if (w == "green") green_ = v;
            else if (w == "blue") blue_ = v;
            else return;
            colorSet_ = true;
            return;
        }
        if (atStart && SkippedDestination(w)) {
            State().skip = true;
            return;
        }
        if (State().fontTable) {
            if (w == "f" && hasParam) {
                tableFont_ = int(param);
                // A font number defined twice keeps the later name instead of both run together.
                fontName_[tableFont_].clear();
                tableName_ = true;
            }
            else if (w == "fcharset" && hasParam) fontCharset_[tableFont_] = int(param);
            return;
        }
        if (w == "bin" && hasParam) {
            // Raw bytes are jumped over because they may hold braces or backslashes. This also
            // works in a skipped group such as \pict, since Word still runs there. The jump stops
            // at the end of the input.
            if (param > 0) pos_ += std::min<std::size_t>(std::size_t(param), in_.size() - pos_);
            return;
        }
        if (w == "ansicpg" && hasParam) {
            codePage_ = int(param);
            return;
        }
        if (w == "f" && hasParam) {
            State().font = int(param);
            return;
        }
        if (w == "fs" && hasParam) {
            // At least 2 half-points, so a run's size is never 0; 3276 gives 1638 points.
            State().halfPoints = int(std::clamp<long>(param, 2, 3276));
            return;
        }
        if (w == "cf") {
            State().color = hasParam ? int(std::max<long>(param, 0)) : 0;
            return;
        }
        if (w == "b") return SetStyle(fsBold, hasParam, param);
        if (w == "i") return SetStyle(fsItalic, hasParam, param);
        if (w == "strike") return SetStyle(fsStrikeOut, hasParam, param);
        if (w == "ul") return SetStyle(fsUnderline, hasParam, param);
        if (w == "ulnone") return SetStyle(fsUnderline, true, 0);
        if (w == "plain") {
            State().halfPoints = 24;
            State().style = 0;
            State().color = 0;
            return;
        }
        if (w == "uc" && hasParam) {
            State().uc = param < 0 ? 0 : int(std::min<long>(param, 16));
            return;
        }
        if (w == "u" && hasParam) {
            const int skip = State().uc;
            Character(Unicode(param));
            pendingSkip_ = skip;
            return;
        }
        if (w == "par" || w == "line" || w == "row" || w == "page" || w == "sect") {
            // Breaks and tabs take the same gate as letters, so they too vanish in skipped groups
            // and count as one fallback character.
            Character("\r\n");
            return;
        }
        if (w == "tab" || w == "cell") {
            Character("\t");
            return;
        }
        if (w == "emdash" || w == "endash") Character("-");
        else if (w == "bullet") Character(Unicode(0x2022));
        else if (w == "lquote" || w == "rquote") Character("'");
        else if (w == "ldblquote" || w == "rdblquote") Character("\"");
        else if (pendingSkip_ > 0) --pendingSkip_;  // another control word counts as one
    }

    static AnsiString Unicode(long n) {
        // RTF writes the parameter as a signed 16-bit number: -21504 + 65536 = 44032, which is
        // U+AC00. Halves of a surrogate pair are not joined; each becomes "?".
        if (n < 0) n += 65536;
        if (n <= 0 || n > 0xFFFF || (n >= 0xD800 && n <= 0xDFFF)) return "?";
        if (n < 0x80) return AnsiString(1, char(n));
        return cp949::FromWide(WideString(1, char16_t(n)));
    }

    const AnsiString& in_;
    std::size_t pos_ = 0;
    std::vector<TGroupState> stack_;
    int depth_ = 0;
    int overflow_ = 0;  // groups opened past MaxDepth, skipped by counting
    int pendingSkip_ = 0;
    // True from an opened brace until the first text or control word after it.
    bool groupStart_ = false;
    int codePage_ = 949;
    int tableFont_ = -1;
    std::map<int, int> fontCharset_;
    std::map<int, AnsiString> fontName_;
    bool tableName_ = false;
    std::vector<TColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    // Tells black, \red0\green0\blue0;, from an entry with no components at all.
    bool colorSet_ = false;
    AnsiString out_;
    std::vector<TTextRun> runs_;
};

}  // namespace

namespace {

// The document without its outer brace; false when the bytes are not RTF.
bool Body(const AnsiString& Rtf, AnsiString& Out) {
    std::size_t i = 0;
    while (i < Rtf.size() && (Rtf[i] == ' ' || Rtf[i] == '\r' || Rtf[i] == '\n' || Rtf[i] == '\t')) ++i;
    // Empty or blank input fails here too, since i is at most the size and compare then sees an
    // empty string. On false, Out and the callers' results stay untouched.
    if (Rtf.compare(i, 5, "{\\rtf") != 0) return false;
    Out = Rtf.substr(i + 1);
    return true;
}

}  // namespace

bool ReadPlainText(const AnsiString& Rtf, AnsiString& Text) {
    AnsiString body;
    if (!Body(Rtf, body)) return false;
    // The temporary reader refers to body, which lives until the function returns.
    Text = TReader(body).Run();
    return true;
}

bool ReadRuns(const AnsiString& Rtf, std::vector<TTextRun>& Runs) {
    AnsiString body;
    if (!Body(Rtf, body)) return false;
    Runs = TReader(body).TakeRuns();
    return true;
}

namespace {

// Text's characters as RTF: Korean ones as \uN with their CP949 bytes as the fallback
// (\uc2), line breaks as \par.
void AppendText(AnsiString& out, const AnsiString& Text) {
    for (std::size_t i = 0; i < Text.size();) {
        const unsigned char b = static_cast<unsigned char>(Text[i]);
        // CR LF, a lone CR and a lone LF each give one \par. The reader turns \par into CR LF, so
        // a lone LF does not come back as it was.
        if (b == '\r' || b == '\n') {
            out += "\\par\r\n";
            i += (b == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        const std::size_t n = cp949::CharLength(Text, i);
        if (n == 2) {
            const WideString w = cp949::ToWide(Text.substr(i, 2));
            const int code = w.size() == 1 ? int(w[0]) : '?';
            out += "\\u" + std::to_string(code > 0x7FFF ? code - 65536 : code);
            static const char hex[] = "0123456789abcdef";
            for (std::size_t k = 0; k < 2; ++k) {
                const unsigned char x = static_cast<unsigned char>(Text[i + k]);
                out += "\\'";
                out += hex[x >> 4];
                out += hex[x & 15];
            }
            i += 2;
            continue;
        }
        if (b == '\\' || b == '{' || b == '}') out += '\\';
        // The space ends the control word, and readers swallow it. Other control characters, and
        // single bytes from 0x80 up, are left out.
        if (b == '\t') out += "\\tab ";
        else if (b >= 0x20 && b < 0x80) out += char(b);
        ++i;
    }
}

}  // namespace

AnsiString TextToRtf(const AnsiString& Text) {
    AnsiString out;
    AppendText(out, Text);
    return out;
}

AnsiString WritePlainText(const AnsiString& Text) {
    // The space after \fs18 keeps a text that begins with a digit from being read as part of the
    // size.
    AnsiString out =
        "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 Gulim;}}\r\n"
        "\\uc2\\pard\\f0\\fs18 ";
    AppendText(out, Text);
    out += "\r\n}";
    return out;
}

AnsiString WriteRuns(const std::vector<TTextRun>& Runs) {
    // Each font and colour is listed once, in order of first use; its position becomes the number
    // in \f and \cf. Gulim is always font 0, the one \deff0 gives to runs without a font name.
    std::vector<AnsiString> fonts{"Gulim"};
    std::vector<TColor> colors;
    for (const TTextRun& r : Runs) {
        if (!r.FontName.empty() && std::find(fonts.begin(), fonts.end(), r.FontName) == fonts.end())
            fonts.push_back(r.FontName);
        if (r.Color != clNone && std::find(colors.begin(), colors.end(), r.Color) == colors.end())
            colors.push_back(r.Color);
    }
    AnsiString out = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl";
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        out += "{\\f" + std::to_string(f) + "\\fnil\\fcharset129 ";
        AppendText(out, fonts[f]);
        out += ";}";
    }
    out += "}";
    // Entry 0 is the automatic colour; a run's \cfN counts from 1.
    if (!colors.empty()) {
        out += "{\\colortbl ;";
        for (TColor c : colors) {
            // The low byte is red: 0x0080FF is written as \red255\green128\blue0.
            const unsigned v = unsigned(c);
            out += "\\red" + std::to_string(v & 0xFF) + "\\green" + std::to_string((v >> 8) & 0xFF) +
                   "\\blue" + std::to_string((v >> 16) & 0xFF) + ";";
        }
        out += "}";
    }
    out += "\r\n\\uc2\\pard";
    // A group per run keeps its look from leaking into the next, so nothing has to be switched off
    // again.
    for (const TTextRun& r : Runs) {
        out += "{";
        if (!r.FontName.empty())
            out += "\\f" + std::to_string(std::find(fonts.begin(), fonts.end(), r.FontName) - fonts.begin());
        if (r.Size > 0) out += "\\fs" + std::to_string(r.Size * 2);
        if (r.Color != clNone)
            out += "\\cf" + std::to_string(std::find(colors.begin(), colors.end(), r.Color) - colors.begin() + 1);
        if (r.Style & fsBold) out += "\\b";
        if (r.Style & fsItalic) out += "\\i";
        if (r.Style & fsUnderline) out += "\\ul";
        if (r.Style & fsStrikeOut) out += "\\strike";
        out += " ";
        AppendText(out, r.Text);
        out += "}";
    }
    out += "\r\n}";
    return out;
}

}  // namespace rtf
