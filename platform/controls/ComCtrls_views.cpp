// zv: utf-8 literals
// The tree view and the list view over the toolkit's item views.
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ControlsQt.h"
#include "platform/graphics/QtBridge.h"

namespace {
void ApplyFrame(QWidget* w, TBorderStyle b) {
    // Without a window the cast yields null and nothing happens; InitWidget applies the stored
    // style later.
    if (auto* f = qobject_cast<QFrame*>(w)) f->setFrameShape(b == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}
}  // namespace

// ---- Both ---------------------------------------------------------------------------------
TCustomItemView::TCustomItemView(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

// The derived part is already gone here and ItemsChanged is pure virtual at this level, so the
// list must not call back while it is destroyed.
TCustomItemView::~TCustomItemView() { items_->OnChange = nullptr; }

void TCustomItemView::SetBorderStyle(TBorderStyle b) {
    borderStyle_ = b;
    ApplyFrame(Widget(), b);
}

void TCustomItemView::InitWidget() {
    TWinControl::InitWidget();
    ApplyFrame(Widget(), borderStyle_);
    // Lines added before the window existed were skipped by ItemsChanged, so they are loaded now.
    ItemsChanged();
}

// ---- Tree view ------------------------------------------------------------------------------
void TCustomTreeView::FullExpand() {
    // Remembered because ItemsChanged rebuilds all nodes and has to expand them again, and because
    // the window may not exist yet.
    expanded_ = true;
    if (auto* tw = qobject_cast<QTreeWidget*>(Widget())) tw->expandAll();
}

QWidget* TCustomTreeView::CreateWidget(QWidget* ParentWidget) {
    auto* tw = new QTreeWidget(ParentWidget);
    tw->setHeaderHidden(true);
    tw->setColumnCount(1);
    return tw;
}

void TCustomTreeView::ItemsChanged() {
    auto* tw = qobject_cast<QTreeWidget*>(Widget());
    if (!tw) return;
    tw->clear();
    // The last item of each level: a line one tab deeper than the one before hangs below it.
    std::vector<QTreeWidgetItem*> last;
    for (int i = 0; i < Items()->Count(); ++i) {
        const AnsiString& line = Items()->Strings(i);
        std::size_t tabs = 0;
        while (tabs < line.size() && line[tabs] == '\t') ++tabs;
        // The depth is capped at one below the previous line. After "A" and "\tB", a line with
        // three tabs gets depth 2 and hangs below B.
        const std::size_t depth = std::min(tabs, last.size());
        QTreeWidgetItem* item = depth == 0 ? new QTreeWidgetItem(tw) : new QTreeWidgetItem(last[depth - 1]);
        item->setText(0, ToQString(line.substr(tabs)));
        // Drops the deeper levels of the previous branch, so later lines cannot attach to them,
        // then makes this item the last of its own level.
        last.resize(depth);
        last.push_back(item);
    }
    if (expanded_) tw->expandAll();
}

// ---- List view ------------------------------------------------------------------------------
bool TCustomListView::Scroll(int dx, int dy) {
    auto* lw = qobject_cast<QListWidget*>(Widget());
    if (!lw) return false;
    // Qt holds the value within the bar's range, so scrolling past an end stops there, and the
    // result is still true.
    lw->horizontalScrollBar()->setValue(lw->horizontalScrollBar()->value() + dx);
    lw->verticalScrollBar()->setValue(lw->verticalScrollBar()->value() + dy);
    return true;
}

QWidget* TCustomListView::CreateWidget(QWidget* ParentWidget) {
    auto* lw = new QListWidget(ParentWidget);
    // The bars count pixels, as Scroll does.
    lw->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lw->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return lw;
}

void TCustomListView::ItemsChanged() {
    auto* lw = qobject_cast<QListWidget*>(Widget());
    if (!lw) return;
    lw->clear();
    // Unlike in the tree view, leading tabs are kept as part of the text.
    for (int i = 0; i < Items()->Count(); ++i) lw->addItem(ToQString(Items()->Strings(i)));
}
