// zv: utf-8 literals
// Drawing a rich edit's document onto a canvas, run by run. Qt's text document does the
// line breaking and the mixed fonts; the runs come from our own RTF reader.
#include <memory>
#include <utility>

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/RichEdit.h"
#include "platform/graphics/QtBridge.h"

void TRichEdit::FormatRange(TCanvas* Canvas, const TRect& Rect) {
    if (!Canvas || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
    QPainter* p = Canvas->Painter();
    if (!p) return;

    AnsiString text = Lines()->Text();
    std::vector<rtf::TTextRun> runs;
    const bool formatted = !loadedRtf_.empty() && text == loadedText_ ? rtf::ReadRuns(loadedRtf_, runs) : Runs(runs);
    if (!formatted) {
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
        rtf::TTextRun plain;
        plain.Text = text;
        plain.Style = Font()->Style();
        runs.assign(1, plain);
    }

    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(ToQFont(*Font()));
    doc.setTextWidth(Rect.Width());
    QTextCursor cursor(&doc);
    for (const rtf::TTextRun& run : runs) {
        TFont f;
        f.Assign(Font());
        if (!run.FontName.empty()) f.SetName(run.FontName);
        if (run.Size > 0) f.SetSize(run.Size);
        f.SetStyle(run.Style);
        const TColor colour = allTextColor_ != clNone ? allTextColor_
                              : run.Color != clNone  ? run.Color
                                                     : Font()->Color();
        QTextCharFormat format;
        format.setFont(ToQFont(f));
        format.setForeground(ToQColor(colour));
        QString s = ToQString(run.Text);
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        s.replace(QChar('\r'), QChar('\n'));
        cursor.insertText(s, format);
    }

    p->save();
    p->setClipRect(ToQRect(Rect), Qt::IntersectClip);
    p->translate(Rect.Left, Rect.Top);
    doc.drawContents(p, QRectF(0, 0, Rect.Width(), Rect.Height()));
    p->restore();
}

namespace {

QTextCharFormat LookFormat(const rtf::TTextRun& Run, TFont* Base) {
    TFont f;
    f.Assign(Base);
    if (!Run.FontName.empty()) f.SetName(Run.FontName);
    if (Run.Size > 0) f.SetSize(Run.Size);
    f.SetStyle(Run.Style);
    QTextCharFormat format;
    format.setFont(ToQFont(f));
    if (Run.Color != clNone) format.setForeground(ToQColor(Run.Color));
    return format;
}

}  // namespace

void TRichEdit::ShowLooks() {
    auto* te = qobject_cast<QPlainTextEdit*>(Widget());
    std::vector<rtf::TTextRun> runs;
    if (!te || !Runs(runs)) return;
    QTextDocument* doc = te->document();
    const int end = std::max(0, doc->characterCount() - 1);
    // Formatting is not typing: the memo must not take it for an edit.
    settingText_ = true;
    QTextCursor cursor(doc);
    int pos = 0;
    for (const rtf::TTextRun& run : runs) {
        QString s = ToQString(run.Text);
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const int from = std::min(pos, end), to = std::min(pos + int(s.size()), end);
        pos += int(s.size());
        if (from >= to) continue;
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(LookFormat(run, Font()));
    }
    // What is typed at the caret takes the look before it, as the runs do.
    QTextCursor caret = te->textCursor();
    te->setCurrentCharFormat(caret.charFormat());
    settingText_ = false;
}

void TRichEdit::InitWidget() {
    TCustomMemo::InitWidget();
    ShowLooks();
    auto* te = qobject_cast<QPlainTextEdit*>(Widget());
    if (!te) return;
    // A moved caret or a changed selection, by the user or by code, but not by our own
    // setting of the text.
    auto shown = std::make_shared<std::pair<int, int>>(te->textCursor().selectionStart(),
                                                       te->textCursor().selectionEnd());
    auto changed = [this, te, shown] {
        const std::pair<int, int> now{te->textCursor().selectionStart(), te->textCursor().selectionEnd()};
        if (now == *shown) return;
        *shown = now;
        if (settingText_) return;
        RunGuarded(this, [this] { SelectionChange(); });
    };
    QObject::connect(te, &QPlainTextEdit::cursorPositionChanged, te, changed);
    QObject::connect(te, &QPlainTextEdit::selectionChanged, te, changed);
}

void TRichEdit::SelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}
