/*
 * Loads RTF or plain text into a memo, saves it again, and carries a look and a vertical offset
 * for each byte of the text through edits. Loading stores the distinct looks in looks_ and an
 * index into them per byte in looksOf_. On a change FollowText compares the text with the one it
 * saw last and shifts both sets of values; Runs then joins bytes of equal look back into runs for
 * saving. The offsets are set and read by messages and are not saved.
 */
#include "platform/controls/RichEdit.h"

#include <algorithm>

#include "platform/rtl/Cp949.h"

#include "platform/graphics/Graphics.h"

void TRichEdit::LoadFromStream(TStream* S) {
    AnsiString bytes(std::size_t(std::max<Int64>(0, S->Size() - S->Position())), '\0');
    // A short read cuts the buffer to the bytes that really came.
    if (!bytes.empty()) bytes.resize(std::size_t(S->Read(bytes.data(), Int64(bytes.size()))));
    AnsiString text;
    looks_.clear();
    looksOf_.clear();
    looksText_.clear();
    if (rtf::ReadPlainText(bytes, text)) {
        std::vector<rtf::TTextRun> runs;
        rtf::ReadRuns(bytes, runs);
        for (rtf::TTextRun& run : runs) {
            // Runs "ab" and "c" give the indexes 0, 0, 1. This is filled before Lines gets the
            // text, so a FollowText set off by that change compares against the new document.
            looksOf_.insert(looksOf_.end(), run.Text.size(), int(looks_.size()));
            looksText_ += run.Text;
            run.Text.clear();
            looks_.push_back(std::move(run));
        }
        Lines()->SetText(text);
        loadedRtf_ = bytes;
        // Read back from Lines rather than taken from text, because SaveToStream compares with
        // what Lines returns.
        loadedText_ = Lines()->Text();
    } else {
        Lines()->SetText(bytes);
        loadedRtf_.clear();
        loadedText_.clear();
    }
    allTextColor_ = clNone;
    FollowText();
    ShowLooks();
}

void TRichEdit::SaveToStream(TStream* S) {
    const AnsiString text = Lines()->Text();
    AnsiString out;
    std::vector<rtf::TTextRun> runs;
    // Unchanged text returns the loaded bytes as they were, including formatting that the runs do
    // not hold.
    if (!loadedRtf_.empty() && text == loadedText_) out = loadedRtf_;
    else if (Runs(runs) && !Text().empty()) out = rtf::WriteRuns(runs);
    else if (Lines()->Count() > 0) out = rtf::WritePlainText(text.substr(0, text.size() - 2));
    if (!out.empty()) S->WriteBuffer(out.data(), Int64(out.size()));
}

void TRichEdit::Clear() {
    Lines()->Clear();
    // Needed even with the lines gone: a loaded document with empty text would still match and be
    // saved again.
    loadedRtf_.clear();
    loadedText_.clear();
    looks_.clear();
    looksOf_.clear();
    looksText_.clear();
    allTextColor_ = clNone;
}

bool TRichEdit::Runs(std::vector<rtf::TTextRun>& Out) {
    Out.clear();
    if (looks_.empty()) return false;
    FollowText();
    const AnsiString& t = looksText_;
    int last = -1;
    for (std::size_t i = 0; i < t.size();) {
        // A character takes the look of its first byte; a run never splits one.
        const std::size_t n = std::max<std::size_t>(1, std::min(cp949::CharLength(t, i), t.size() - i));
        const int look = std::clamp(looksOf_[i], 0, int(looks_.size()) - 1);
        if (Out.empty() || look != last) {
            // The stored looks have their text cleared on loading, so the copy starts empty and
            // collects only the bytes added below.
            Out.push_back(looks_[std::size_t(look)]);
            last = look;
        }
        Out.back().Text += t.substr(i, n);
        i += n;
    }
    return true;
}

namespace {

// Values kept one per byte of a text as it changes from Old to Now: the common head and
// tail keep theirs; what came in between takes the value of the character before it, as
// typing does; at the very start, of the one after it when FromAfter, else Default.
void Follow(const AnsiString& Old, const AnsiString& Now, std::vector<int>& Values, int Default, bool FromAfter) {
    // Example: "abcd" with values 0, 0, 1, 1 becomes "abXcd". Head and tail are both 2, X takes
    // the value of b, and the result is 0, 0, 0, 1, 1.
    std::size_t head = 0;
    while (head < Old.size() && head < Now.size() && Old[head] == Now[head]) ++head;
    std::size_t tail = 0;
    // Stopping short of the head keeps a byte from counting twice: "aa" to "aaa" gives head 2 and
    // tail 0.
    while (tail < Old.size() - head && tail < Now.size() - head &&
           Old[Old.size() - 1 - tail] == Now[Now.size() - 1 - tail])
        ++tail;
    std::vector<int> next(Now.size(), Default);
    int inherit = Default;
    if (head > 0 && head - 1 < Values.size()) inherit = Values[head - 1];
    else if (head == 0 && FromAfter && !Values.empty()) inherit = Values[std::min(Old.size() - tail, Values.size() - 1)];
    for (std::size_t i = 0; i < Now.size(); ++i) {
        if (i < head) next[i] = i < Values.size() ? Values[i] : Default;
        else if (i >= Now.size() - tail) {
            // Counts from the end, where the texts agree: in the example i = 3 gives 4 - (5 - 3) =
            // 2, the old place of c.
            const std::size_t j = Old.size() - (Now.size() - i);
            next[i] = j < Values.size() ? Values[j] : Default;
        } else next[i] = inherit;
    }
    Values = std::move(next);
}

}  // namespace

void TRichEdit::FollowText() {
    const AnsiString now = Text();
    if (!looks_.empty() && (now != looksText_ || looksOf_.size() != now.size())) {
        // Text that shares neither end with the document replaced it: its looks go too.
        if (now.empty() || looksText_.empty() || (now.front() != looksText_.front() && now.back() != looksText_.back())) {
            looks_.clear();
            looksOf_.clear();
            looksText_.clear();
        } else {
            // Text typed at the very start takes the look that follows it, whereas the offsets
            // below fall back to 0 there.
            Follow(looksText_, now, looksOf_, 0, true);
            looksText_ = now;
        }
    }
    // Nothing to move, so repeated calls cost only the comparison and callers may call this
    // freely.
    if (now == offsetsText_ && offsets_.size() == now.size()) return;
    Follow(offsetsText_, now, offsets_, 0, false);
    offsetsText_ = now;
}

void TRichEdit::Change() {
    // Comes first, so code notified by the base class finds looks and offsets already in step with
    // the text.
    FollowText();
    TCustomMemo::Change();
    REQRESIZE req;
    req.nmhdr.code = EN_REQUESTRESIZE;
    req.rc = RequestedRect();
    Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&req));
}

TRect TRichEdit::RequestedRect() {
    // Serves only as a canvas to measure the font on.
    TBitmap b;
    b.Canvas()->SetFont(Font());
    const int lineHeight = b.Canvas()->TextHeight("Wg");
    const int lines = std::max(1, Lines()->Count());
    return TRect{0, 0, ClientWidth(), lines * lineHeight};
}

void TRichEdit::DefaultHandler(TMessage& Message) {
    if (Message.Msg != EM_SETCHARFORMAT && Message.Msg != EM_GETCHARFORMAT) {
        TCustomMemo::DefaultHandler(Message);
        return;
    }
    FollowText();
    auto* cf = reinterpret_cast<CHARFORMAT*>(Message.LParam);
    Message.Result = 0;
    if (!cf) return;
    const int n = int(offsets_.size());
    // Keeps the selection inside offsets_: with 5 bytes, a start of 4 and a length of 3 give the
    // range 4 to 5.
    const int start = std::clamp(SelStart(), 0, n), end = std::clamp(SelStart() + SelLength(), start, n);
    if (Message.Msg == EM_SETCHARFORMAT) {
        if (!(Message.WParam & SCF_SELECTION) || !(cf->dwMask & CFM_OFFSET)) return;
        std::fill(offsets_.begin() + start, offsets_.begin() + end, cf->yOffset);
    } else {
        // With nothing selected this is the byte before the caret; at the very start it is -1, and
        // the answer is offset 0.
        const int at = start < end ? start : start - 1;
        cf->dwMask = CFM_OFFSET;
        cf->yOffset = at >= 0 && at < n ? offsets_[at] : 0;
    }
    Message.Result = 1;
}
