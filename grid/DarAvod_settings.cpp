// The grid's settings objects: setters with their repaints and signals, and Assign.
#include "grid/DarAvod.h"

// ---- TCellNode ----------------------------------------------------------------------------------

TCellNode::TCellNode(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), expandGlyph_(std::make_unique<TBitmap>()),
      contractGlyph_(std::make_unique<TBitmap>()) {}

TCellNode::~TCellNode() = default;

void TCellNode::RepaintNow() {
    if (grid_) grid_->Repaint();
}

void TCellNode::SetNodeType(TNodeType v) {
    ChangeValue(V.NodeType, v, true, [this] { RepaintNow(); });
}

void TCellNode::SetNodeIndent(int v) {
    ChangeValue(V.NodeIndent, v, true, [this] { RepaintNow(); });
}

void TCellNode::SetShowTree(bool v) { ChangeValue(V.ShowTree, v, true, [this] { RepaintNow(); }); }

void TCellNode::SetShowTreeFull(bool v) {
    ChangeValue(V.ShowTreeFull, v, true, [this] { RepaintNow(); });
}

void TCellNode::SetTreeColor(TColor v) {
    ChangeValue(V.TreeColor, v, true, [this] { RepaintNow(); });
}

void TCellNode::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TCellNode*>(Source);
    if (!s) return;
    V = s->V;
    expandGlyph_->Assign(s->expandGlyph_.get());
    contractGlyph_->Assign(s->contractGlyph_.get());
}

// ---- TMouseActions ------------------------------------------------------------------------------

bool TMouseActions::Designing() const { return grid_ && (grid_->ComponentState() & csDesigning); }

void TMouseActions::SetHotmailRowSelect(bool v) {
    V.HotmailRowSelect = v;
    if (grid_) grid_->Invalidate();
}

void TMouseActions::SetDisjunctRowSelect(bool v) {
    V.DisjunctRowSelect = v;
    if (v && Designing()) V.DisjunctColSelect = V.DisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctColSelect(bool v) {
    V.DisjunctColSelect = v;
    if (v && Designing()) V.DisjunctRowSelect = V.DisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctCellSelect(bool v) {
    V.DisjunctCellSelect = v;
    if (v && Designing()) V.DisjunctRowSelect = V.DisjunctColSelect = false;
}

void TMouseActions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TMouseActions*>(Source);
    if (!s) return;
    // The row check boxes and fixed-row sizing stay the receiver's own.
    const TValues own = V;
    V = s->V;
    V.HotmailRowSelect = own.HotmailRowSelect;
    V.SizeFixedRow = own.SizeFixedRow;
}

// ---- TColumnSize ---------------------------------------------------------------------------------

TPersistent* TColumnSize::GetOwner() { return grid_; }

void TColumnSize::SetStretch(bool v) {
    V.Stretch = v;
    // A grid on a form stretches at once, while it still has the column named.
    if (grid_ && grid_->Parent() && V.StretchColumn >= -1 && V.StretchColumn < grid_->ColCount())
        grid_->StretchColumn(V.StretchColumn);
}

// ---- TNavigation ---------------------------------------------------------------------------------

void TNavigation::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TNavigation*>(Source);
    if (!s) return;
    V = s->V;
}

// ---- THTMLSettings -------------------------------------------------------------------------------

void THTMLSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<THTMLSettings*>(Source);
    if (!s) return;
    V = s->V;
}

// ---- TPrintSettings ------------------------------------------------------------------------------

TPrintSettings::TPrintSettings(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), titleLines_(std::make_unique<TStringList>()),
      font_(std::make_unique<TFont>()), fixedFont_(std::make_unique<TFont>()),
      headerFont_(std::make_unique<TFont>()), footerFont_(std::make_unique<TFont>()) {}

TPrintSettings::~TPrintSettings() = default;

void TPrintSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TPrintSettings*>(Source);
    if (!s) return;
    V = s->V;
    titleLines_->Assign(s->titleLines_.get());
    font_->Assign(s->font_.get());
    fixedFont_->Assign(s->fixedFont_.get());
    headerFont_->Assign(s->headerFont_.get());
    footerFont_->Assign(s->footerFont_.get());
}

// ---- TBackGround ---------------------------------------------------------------------------------

TBackGround::TBackGround(ZIzeDavudaVeda* AOwner) : grid_(AOwner), bitmap_(std::make_unique<TBitmap>()) {}

TBackGround::~TBackGround() = default;

void TBackGround::Changed() {
    if (grid_) grid_->Invalidate();
}

void TBackGround::SetTop(int v) { ChangeValue(V.Top, v, false, [this] { Changed(); }); }
void TBackGround::SetLeft(int v) { ChangeValue(V.Left, v, false, [this] { Changed(); }); }
void TBackGround::SetDisplay(TBackGroundDisplay v) {
    ChangeValue(V.Display, v, false, [this] { Changed(); });
}
void TBackGround::SetBitmap(TBitmap* v) { bitmap_->Assign(v); Changed(); }
void TBackGround::SetCells(TBackGroundCells v) {
    ChangeValue(V.Cells, v, false, [this] { Changed(); });
}
void TBackGround::SetColor(TColor v) { ChangeValue(V.Color, v, false, [this] { Changed(); }); }
void TBackGround::SetColorTo(TColor v) { ChangeValue(V.ColorTo, v, false, [this] { Changed(); }); }

void TBackGround::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBackGround*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    V = s->V;
    bitmap_->Assign(s->bitmap_.get());
}

// ---- TBands ----------------------------------------------------------------------------------------

void TBands::RepaintIfActive() {
    if (V.Active && grid_) grid_->Invalidate();
}

void TBands::SetActive(bool v) {
    V.Active = v;
    if (grid_) grid_->Invalidate();
}

void TBands::SetPrimaryColor(TColor v) {
    ChangeValue(V.PrimaryColor, v, false, [this] { RepaintIfActive(); });
}

void TBands::SetPrimaryLength(int v) {
    V.PrimaryLength = v;
    totalLength_ = V.PrimaryLength + V.SecondaryLength;
    RepaintIfActive();
}

void TBands::SetSecondaryColor(TColor v) {
    ChangeValue(V.SecondaryColor, v, false, [this] { RepaintIfActive(); });
}

void TBands::SetSecondaryLength(int v) {
    V.SecondaryLength = v;
    totalLength_ = V.PrimaryLength + V.SecondaryLength;
    RepaintIfActive();
}

void TBands::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBands*>(Source);
    if (!s) return;
    V = s->V;
    totalLength_ = V.PrimaryLength + V.SecondaryLength;
}

// ---- TSortSettings ---------------------------------------------------------------------------------

TSortSettings::TSortSettings(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), upGlyph_(std::make_unique<TBitmap>()), downGlyph_(std::make_unique<TBitmap>()),
      indexUpGlyph_(std::make_unique<TBitmap>()), indexDownGlyph_(std::make_unique<TBitmap>()) {}

TSortSettings::~TSortSettings() = default;

void TSortSettings::SetShow(bool v) {
    if (v == V.Show) return;
    V.Show = v;
    if (grid_) grid_->Invalidate();
}

void TSortSettings::SetRow(int v) {
    if (grid_ && v > grid_->FixedRows())
        throw EDarAvodError("Sort row should be smaller than number of fixed rows");
    V.Row = v;
}

void TSortSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TSortSettings*>(Source);
    if (!s) return;
    V = s->V;
    upGlyph_->Assign(s->upGlyph_.get());
    downGlyph_->Assign(s->downGlyph_.get());
    indexUpGlyph_->Assign(s->indexUpGlyph_.get());
    indexDownGlyph_->Assign(s->indexDownGlyph_.get());
}

// ---- TControlLook ----------------------------------------------------------------------------------

TControlLook::TControlLook(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), checkedGlyph_(std::make_unique<TBitmap>()),
      unCheckedGlyph_(std::make_unique<TBitmap>()), radioOnGlyph_(std::make_unique<TBitmap>()),
      radioOffGlyph_(std::make_unique<TBitmap>()) {}

TControlLook::~TControlLook() = default;

void TControlLook::Changed() {
    if (grid_) grid_->Invalidate();
}

void TControlLook::SetColor(TColor v) { ChangeValue(V.Color, v, false, [this] { Changed(); }); }
void TControlLook::SetCommentColor(TColor v) {
    ChangeValue(V.CommentColor, v, false, [this] { Changed(); });
}
void TControlLook::SetCheckedGlyph(TBitmap* v) { checkedGlyph_->Assign(v); Changed(); }
void TControlLook::SetUnCheckedGlyph(TBitmap* v) { unCheckedGlyph_->Assign(v); Changed(); }
void TControlLook::SetRadioOnGlyph(TBitmap* v) { radioOnGlyph_->Assign(v); Changed(); }
void TControlLook::SetRadioOffGlyph(TBitmap* v) { radioOffGlyph_->Assign(v); Changed(); }
void TControlLook::SetCheckSize(int v) {
    ChangeValue(V.CheckSize, v, false, [this] { Changed(); });
}
void TControlLook::SetRadioSize(int v) {
    ChangeValue(V.RadioSize, v, false, [this] { Changed(); });
}
void TControlLook::SetControlStyle(TControlStyle v) {
    ChangeValue(V.ControlStyle, v, false, [this] { Changed(); });
}
void TControlLook::SetDropDownAlwaysVisible(bool v) {
    ChangeValue(V.DropDownAlwaysVisible, v, false, [this] { Changed(); });
}
void TControlLook::SetFlatButton(bool v) {
    ChangeValue(V.FlatButton, v, false, [this] { Changed(); });
}
void TControlLook::SetNoDisabledCheckRadioLook(bool v) {
    ChangeValue(V.NoDisabledCheckRadioLook, v, false, [this] { Changed(); });
}
void TControlLook::SetNoDisabledButtonLook(bool v) {
    ChangeValue(V.NoDisabledButtonLook, v, false, [this] { Changed(); });
}
void TControlLook::SetProgressMarginX(int v) {
    ChangeValue(V.ProgressMarginX, v, false, [this] { Changed(); });
}
void TControlLook::SetProgressMarginY(int v) {
    ChangeValue(V.ProgressMarginY, v, false, [this] { Changed(); });
}
void TControlLook::SetProgressXP(bool v) {
    ChangeValue(V.ProgressXP, v, false, [this] { Changed(); });
}

void TControlLook::SetFixedGradientFrom(TColor v) {
    V.FixedGradientFrom = v;
    if (v != clNone && grid_) grid_->SetFixedGradient(v, grid_->FixedGradientTo());
}

void TControlLook::SetFixedGradientTo(TColor v) {
    V.FixedGradientTo = v;
    if (v != clNone && grid_) grid_->SetFixedGradient(grid_->FixedGradientFrom(), v);
}

void TControlLook::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TControlLook*>(Source);
    if (!s) return;
    // The gradient, drop-down, button and progress-style values stay the receiver's own.
    const TValues own = V;
    V = s->V;
    V.FixedGradientFrom = own.FixedGradientFrom;
    V.FixedGradientTo = own.FixedGradientTo;
    V.DropDownAlwaysVisible = own.DropDownAlwaysVisible;
    V.FlatButton = own.FlatButton;
    V.NoDisabledCheckRadioLook = own.NoDisabledCheckRadioLook;
    V.NoDisabledButtonLook = own.NoDisabledButtonLook;
    V.ProgressXP = own.ProgressXP;
    checkedGlyph_->Assign(s->checkedGlyph_.get());
    unCheckedGlyph_->Assign(s->unCheckedGlyph_.get());
    radioOnGlyph_->Assign(s->radioOnGlyph_.get());
    radioOffGlyph_->Assign(s->radioOffGlyph_.get());
}

// ---- TGrouping -------------------------------------------------------------------------------------

void TGrouping::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TGrouping*>(Source);
    if (!s) return;
    // The line colours and widths and the summary switch stay the receiver's own.
    const TValues own = V;
    V = s->V;
    V.HeaderLineColor = own.HeaderLineColor;
    V.HeaderLineWidth = own.HeaderLineWidth;
    V.SummaryLineColor = own.SummaryLineColor;
    V.SummaryLineWidth = own.SummaryLineWidth;
    V.Summary = own.Summary;
}

// ---- TDragDropSettings -------------------------------------------------------------------------

namespace {
bool rtfAware = false;
}

bool TDragDropSettings::RTFAware() { return rtfAware; }
void TDragDropSettings::SetRTFAware(bool v) { rtfAware = v; }

void TDragDropSettings::SetOleDropRTF(bool v) {
    SetRTFAware(v);
    V.OleDropRTF = v;
}

void TDragDropSettings::SetOleDropTarget(bool v) {
    // Registering the window as a drop target belongs to the drag-and-drop side.
    V.OleDropTarget = v;
}

// ---- TBalloonSettings, TShowModified ---------------------------------------------------------

void TBalloonSettings::SetEnable(bool v) {
    V.Enable = v;
    if (OnEnableChange) OnEnableChange(this);
}

void TBalloonSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBalloonSettings*>(Source);
    if (!s) return;
    // Transparency stays the receiver's own; OnEnableChange does not fire.
    const TValues own = V;
    V = s->V;
    V.Transparency = own.Transparency;
}

void TShowModified::SetColor(TColor v) {
    V.Color = v;
    if (OnChange) OnChange(this);
}

void TShowModified::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TShowModified*>(Source);
    if (!s) return;
    V = s->V;
}

// ---- TSearchFooter ------------------------------------------------------------------------------

void TSearchFooter::SetShowFindNext(bool v) {
    ChangeValue(V.ShowFindNext, v, true, [this] { Signal(); });
}

void TSearchFooter::SetShowFindPrev(bool v) {
    ChangeValue(V.ShowFindPrev, v, true, [this] { Signal(); });
}

void TSearchFooter::SetShowHighLight(bool v) {
    ChangeValue(V.ShowHighLight, v, true, [this] { Signal(); });
}

void TSearchFooter::SetShowMatchCase(bool v) {
    ChangeValue(V.ShowMatchCase, v, true, [this] { Signal(); });
}

void TSearchFooter::SetVisible(bool v) { ChangeValue(V.Visible, v, true, [this] { Signal(); }); }

void TSearchFooter::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TSearchFooter*>(Source);
    if (!s) return;
    // AutoSearch and AutoThemeAdapt stay the receiver's own; no signal.
    const TValues own = V;
    V = s->V;
    V.AutoSearch = own.AutoSearch;
    V.AutoThemeAdapt = own.AutoThemeAdapt;
}

// ---- Drag scrolling -----------------------------------------------------------------------------

void TDragScrollDelays::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TDragScrollDelays*>(Source);
    if (!s) return;
    V = s->V;
}

void TDragScrollMargins::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TDragScrollMargins*>(Source);
    if (!s) return;
    V = s->V;
}

void TDragScrollOptions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TDragScrollOptions*>(Source);
    if (!s) return;
    V = s->V;
    margins_->Assign(s->margins_.get());
    delays_->Assign(s->delays_.get());
}

// ---- TFloatingFooter -----------------------------------------------------------------------------

void TFloatingFooter::Invalidate() {
    if (grid_ && grid_->FooterPanel()) grid_->FooterPanel()->Invalidate();
}

void TFloatingFooter::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TFloatingFooter*>(Source);
    if (!s) return;
    V.CalculateHiddenRows = s->V.CalculateHiddenRows;
    V.Color = s->V.Color;
    V.Column = s->V.Column;
    V.CustomTemplate = s->V.CustomTemplate;
    V.FooterStyle = s->V.FooterStyle;
    SetVisible(s->V.Visible);
    SetShowHint(s->V.ShowHint);
}

void TFloatingFooter::SetVisible(bool v) {
    V.Visible = v;
    if (!grid_) return;
    if (TFooterPanel* p = grid_->FooterPanel()) {
        p->SetHeight(v ? std::max(V.Height - 1, 0) : 0);
        p->SetVisible(v);
    }
    grid_->SetFixedFooters(v && V.FooterStyle == fsFixedLastRow ? 1 : 0);
    grid_->SetLastRowIsFooter(V.FooterStyle == fsFixedLastRow && v);
    grid_->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle v) {
    V.FooterStyle = v;
    if (!grid_) return;
    grid_->SetLastRowIsFooter(v == fsFixedLastRow && V.Visible);
    grid_->Invalidate();
    Invalidate();
}

void TFloatingFooter::SetColumn(int v) {
    V.Column = v;
    Invalidate();
}

void TFloatingFooter::SetColor(TColor v) {
    V.Color = v;
    Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const AnsiString& v) {
    V.CustomTemplate = v;
    Invalidate();
}

void TFloatingFooter::SetShowHint(bool v) {
    V.ShowHint = v;
    if (grid_ && grid_->FooterPanel()) grid_->FooterPanel()->SetShowHint(v);
}

void TFloatingFooter::SetHeight(int v) {
    V.Height = v;
    if (grid_ && grid_->FooterPanel() && v > 0) grid_->FooterPanel()->SetHeight(v - 1);
}

void TFloatingFooter::SetColumnCalc(int ACol, TColumnCalcType CalcType) {
    if (!grid_) return;
    if (ACol < 0 || ACol >= grid_->TotalColCount() || grid_->RowCount() < 1) return;
    grid_->GetCellProperties(ACol, grid_->RowCount() - 1)->SetColumnCalc(CalcType);
    grid_->UpdateCell(ACol, grid_->RowCount() - 1);
}

TColumnCalcType TFloatingFooter::ColumnCalc(int ACol) const {
    if (!grid_ || ACol < 0 || ACol >= grid_->TotalColCount() || grid_->RowCount() < 1) return acNONE;
    TCellProperties* p = grid_->GetGridObject(ACol, grid_->RowCount() - 1);
    return p ? p->ColumnCalc() : acNONE;
}
