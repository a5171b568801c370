#include "platform/controls/RichEdit.h"

#include <algorithm>

#include "platform/graphics/Graphics.h"

void TRichEdit::LoadFromStream(TStream* S) {
    AnsiString bytes(std::size_t(std::max<Int64>(0, S->Size() - S->Position())), '\0');
    if (!bytes.empty()) bytes.resize(std::size_t(S->Read(bytes.data(), Int64(bytes.size()))));
    AnsiString text;
    if (rtf::ReadPlainText(bytes, text)) {
        Lines()->SetText(text);
        loadedRtf_ = bytes;
        loadedText_ = Lines()->Text();
    } else {
        Lines()->SetText(bytes);
        loadedRtf_.clear();
        loadedText_.clear();
    }
    allTextColor_ = clNone;
}

void TRichEdit::SaveToStream(TStream* S) {
    const AnsiString text = Lines()->Text();
    AnsiString out;
    if (!loadedRtf_.empty() && text == loadedText_) out = loadedRtf_;
    else if (Lines()->Count() > 0) out = rtf::WritePlainText(text.substr(0, text.size() - 2));
    if (!out.empty()) S->WriteBuffer(out.data(), Int64(out.size()));
}

void TRichEdit::Clear() {
    Lines()->Clear();
    loadedRtf_.clear();
    loadedText_.clear();
    allTextColor_ = clNone;
}

void TRichEdit::FollowText() {
    const AnsiString now = Text();
    if (now == offsetsText_ && offsets_.size() == now.size()) return;
    const AnsiString& old = offsetsText_;
    // The common head and tail keep their offsets; what came in between takes the offset
    // of the character before it, as typing does.
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    std::vector<int> next(now.size(), 0);
    const int inherit = head > 0 && head - 1 < offsets_.size() ? offsets_[head - 1] : 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (i < head) next[i] = i < offsets_.size() ? offsets_[i] : 0;
        else if (i >= now.size() - tail) {
            const std::size_t j = old.size() - (now.size() - i);
            next[i] = j < offsets_.size() ? offsets_[j] : 0;
        } else next[i] = inherit;
    }
    offsets_ = std::move(next);
    offsetsText_ = now;
}

void TRichEdit::Change() {
    FollowText();
    TCustomMemo::Change();
    REQRESIZE req;
    req.nmhdr.code = EN_REQUESTRESIZE;
    req.rc = RequestedRect();
    Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&req));
}

TRect TRichEdit::RequestedRect() {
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
    const int start = std::clamp(SelStart(), 0, n), end = std::clamp(SelStart() + SelLength(), start, n);
    if (Message.Msg == EM_SETCHARFORMAT) {
        if (!(Message.WParam & SCF_SELECTION) || !(cf->dwMask & CFM_OFFSET)) return;
        std::fill(offsets_.begin() + start, offsets_.begin() + end, cf->yOffset);
    } else {
        const int at = start < end ? start : start - 1;
        cf->dwMask = CFM_OFFSET;
        cf->yOffset = at >= 0 && at < n ? offsets_[at] : 0;
    }
    Message.Result = 1;
}
