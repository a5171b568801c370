// The grid's settings objects: setters with their repaints and signals, and Assign; the
// settings the grid keeps outside the program: column widths and order, visual properties
// and print settings.
#include <span>
#include <unordered_map>
#include <vector>

#include "grid/DarAvod.h"
#include "grid/zegdd.h"
#include "grid/RorArar.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/rtl/Cp949.h"

// ---- TCellNode ----------------------------------------------------------------------------------

TCellNode::TCellNode(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), expandGlyph_(std::make_unique<TBitmap>()),
      contractGlyph_(std::make_unique<TBitmap>()) {}

TCellNode::~TCellNode() = default;

// Repaint draws at once, where the Invalidate used by TBackGround or TBands only queues a paint.
// Without a grid the setting is just stored.
void TCellNode::RepaintNow() {
    if (grid_) grid_->Repaint();
}

// Each setter of this class hands ChangeValue the field, the new value and the repaint to run, so
// how a node change reaches the screen is decided in RepaintNow alone.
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

// A null source and one of another class both make the cast give null and are ignored without an
// error. No repaint is asked for, so a caller that needs the new look at once has to request it.
void TCellNode::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TCellNode*>(Source);
    if (!s) return;
    // V holds only the plain values. The grid pointer and the bitmaps live outside it, so the
    // receiver stays with its own grid, and the glyphs are assigned one by one below.
    V = s->V;
    expandGlyph_->Assign(s->expandGlyph_.get());
    contractGlyph_->Assign(s->contractGlyph_.get());
}

// ---- TMouseActions ------------------------------------------------------------------------------

bool TMouseActions::Designing() const { return grid_ && (grid_->ComponentState() & csDesigning); }

// Unlike setters built on ChangeValue, this one stores and invalidates without comparing, so
// setting the same value again still queues a paint.
void TMouseActions::SetHotmailRowSelect(bool v) {
    V.HotmailRowSelect = v;
    if (grid_) grid_->Invalidate();
}

// The three disjunct modes exclude each other only while designing: switching one on there clears
// the other two. At run time they are independent flags, and code that sets one must clear the
// others itself if it wants a single mode.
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
    // Only switching on clears the others; switching this mode off leaves them as they are.
    if (v && Designing()) V.DisjunctRowSelect = V.DisjunctColSelect = false;
}

void TMouseActions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TMouseActions*>(Source);
    if (!s) return;
    // The row check boxes and fixed-row sizing stay the receiver's own.
    const TValues own = V;
    // The whole struct is copied and the two exceptions are put back, so a field added to TValues
    // is copied by default and needs a line here only if it should stay the receiver's.
    V = s->V;
    V.HotmailRowSelect = own.HotmailRowSelect;
    V.SizeFixedRow = own.SizeFixedRow;
}

// ---- TColumnSize ---------------------------------------------------------------------------------

TPersistent* TColumnSize::GetOwner() { return grid_; }

// The flag is stored in any case. The range test lets -1 through beside the real columns: with 5
// columns, -1 to 4 reach the grid and 5 does not. A grid without a parent gets no call.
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
    // Plain values only, so one struct copy is the whole job.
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

// Copies values, title lines and the four fonts into the objects this instance already owns.
// Pointers obtained earlier from the receiver, to a font for instance, therefore stay valid.
void TPrintSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TPrintSettings*>(Source);
    if (!s) return;
    V = s->V;
    // A member held by pointer is not part of V; a new one needs its own Assign line here, or it
    // silently keeps the old content.
    titleLines_->Assign(s->titleLines_.get());
    font_->Assign(s->font_.get());
    fixedFont_->Assign(s->fixedFont_.get());
    headerFont_->Assign(s->headerFont_.get());
    footerFont_->Assign(s->footerFont_.get());
}

// ---- TBackGround ---------------------------------------------------------------------------------

TBackGround::TBackGround(ZIzeDavudaVeda* AOwner) : grid_(AOwner), bitmap_(std::make_unique<TBitmap>()) {}

TBackGround::~TBackGround() = default;

// One place for the repaint of every setter below; null-checked because the object can exist
// without a grid.
void TBackGround::Changed() {
    if (grid_) grid_->Invalidate();
}

void TBackGround::SetTop(int v) { ChangeValue(V.Top, v, false, [this] { Changed(); }); }
void TBackGround::SetLeft(int v) { ChangeValue(V.Left, v, false, [this] { Changed(); }); }
void TBackGround::SetDisplay(TBackGroundDisplay v) {
    ChangeValue(V.Display, v, false, [this] { Changed(); });
}
// The picture is assigned into the bitmap owned here, so the argument stays the caller's to free.
// There is no comparison with the old picture, and a repaint is queued each time.
void TBackGround::SetBitmap(TBitmap* v) { bitmap_->Assign(v); Changed(); }
void TBackGround::SetCells(TBackGroundCells v) {
    ChangeValue(V.Cells, v, false, [this] { Changed(); });
}
void TBackGround::SetColor(TColor v) { ChangeValue(V.Color, v, false, [this] { Changed(); }); }
void TBackGround::SetColorTo(TColor v) { ChangeValue(V.ColorTo, v, false, [this] { Changed(); }); }

// Changed is not called after copying, so the grid is not invalidated by this method itself.
void TBackGround::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBackGround*>(Source);
    if (!s) {
        // Here a foreign source is handed to the base class instead of being ignored, as the other
        // settings classes do with it.
        TPersistent::Assign(Source);
        return;
    }
    V = s->V;
    bitmap_->Assign(s->bitmap_.get());
}

// ---- TBands ----------------------------------------------------------------------------------------

void TBands::RepaintIfActive() {
    // While bands are off their colours and lengths are not on screen, so changing them needs no
    // paint.
    if (V.Active && grid_) grid_->Invalidate();
}

void TBands::SetActive(bool v) {
    V.Active = v;
    // Invalidates whatever the new value is. RepaintIfActive would not do: on switching off,
    // V.Active is already false and the old bands would stay on screen.
    if (grid_) grid_->Invalidate();
}

void TBands::SetPrimaryColor(TColor v) {
    ChangeValue(V.PrimaryColor, v, false, [this] { RepaintIfActive(); });
}

void TBands::SetPrimaryLength(int v) {
    V.PrimaryLength = v;
    // totalLength_ is the length of one full cycle, primary plus secondary: 2 and 1 give 3. It is
    // stored rather than computed on reading, so each place that changes either length has to
    // renew it, before the repaint.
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
    // The sum lies outside V and is not copied with it, so it is rebuilt from the lengths just
    // taken over.
    totalLength_ = V.PrimaryLength + V.SecondaryLength;
}

// ---- TSortSettings ---------------------------------------------------------------------------------

TSortSettings::TSortSettings(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), upGlyph_(std::make_unique<TBitmap>()), downGlyph_(std::make_unique<TBitmap>()),
      indexUpGlyph_(std::make_unique<TBitmap>()), indexDownGlyph_(std::make_unique<TBitmap>()) {}

TSortSettings::~TSortSettings() = default;

// An unchanged value returns early and costs no repaint.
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
    // Values first, then the four glyphs, each into the receiver's own bitmap. Nothing is
    // invalidated, and the source's row comes over without passing through SetRow and its check.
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

// Shared by the setters below that change how controls in cells are drawn.
void TControlLook::Changed() {
    if (grid_) grid_->Invalidate();
}

void TControlLook::SetColor(TColor v) { ChangeValue(V.Color, v, false, [this] { Changed(); }); }
void TControlLook::SetCommentColor(TColor v) {
    ChangeValue(V.CommentColor, v, false, [this] { Changed(); });
}
// The four glyph setters copy the picture into the owned bitmap and invalidate each time, since
// pictures are not compared.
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

// The value is stored here and also forwarded to the grid, which keeps a gradient of its own. The
// grid takes both ends at once, so the other end is read back from it and passed along unchanged.
void TControlLook::SetFixedGradientFrom(TColor v) {
    V.FixedGradientFrom = v;
    // clNone is stored but not forwarded, so it leaves the grid's present gradient as it is.
    if (v != clNone && grid_) grid_->SetFixedGradient(v, grid_->FixedGradientTo());
}

void TControlLook::SetFixedGradientTo(TColor v) {
    // Mirror of SetFixedGradientFrom: here the start colour is the one read back from the grid.
    V.FixedGradientTo = v;
    if (v != clNone && grid_) grid_->SetFixedGradient(grid_->FixedGradientFrom(), v);
}

void TControlLook::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TControlLook*>(Source);
    if (!s) return;
    // The gradient, drop-down, button and progress-style values stay the receiver's own.
    const TValues own = V;
    // Copying everything and restoring the exceptions means a new field of TValues is taken from
    // the source unless it is listed below. The gradient ends are restored in V alone, so the
    // grid's gradient is not touched.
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
    // Same pattern as in TControlLook: copy the struct, then put the receiver's exceptions back.
    V = s->V;
    V.HeaderLineColor = own.HeaderLineColor;
    V.HeaderLineWidth = own.HeaderLineWidth;
    V.SummaryLineColor = own.SummaryLineColor;
    V.SummaryLineWidth = own.SummaryLineWidth;
    V.Summary = own.Summary;
}

// ---- TDragDropSettings -------------------------------------------------------------------------

bool TDragDropSettings::RTFAware() { return zegdd::RTFAware(); }
// The flag is kept by zegdd, not in V, so it is not a per-object setting: a change through one
// grid's settings is seen by another's, and Assign has no part in it.
void TDragDropSettings::SetRTFAware(bool v) { zegdd::SetRTFAware(v); }

// Sets two things: the flag shared through zegdd and this object's own V.OleDropRTF. Reading one
// does not tell the other, as SetRTFAware can be called alone.
void TDragDropSettings::SetOleDropRTF(bool v) {
    SetRTFAware(v);
    V.OleDropRTF = v;
}

void TDragDropSettings::SetOleDropTarget(bool v) {
    V.OleDropTarget = v;
    // The grid is told on every call, also when the value is the same, and has to cope with being
    // switched on twice.
    if (grid_) grid_->SetOleDropTargetActive(v);
}

// ---- TBalloonSettings, TShowModified ---------------------------------------------------------

void TBalloonSettings::SetEnable(bool v) {
    V.Enable = v;
    // Fired after the value is stored, so a handler reads the new state. It fires for an unchanged
    // value too.
    if (OnEnableChange) OnEnableChange(this);
}

void TBalloonSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBalloonSettings*>(Source);
    if (!s) return;
    // Transparency stays the receiver's own; OnEnableChange does not fire.
    const TValues own = V;
    // Goes straight to V and not through SetEnable, which is why no event is raised even if Enable
    // changes.
    V = s->V;
    V.Transparency = own.Transparency;
}

// OnChange comes after the store and also for an equal colour. Assign below replaces V without it.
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
    // The show switches report through Signal, so whoever listens applies all of the footer's
    // settings to the bar in one go instead of following single properties.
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

// The grid's SearchExit closes the bar through this setter; hiding is thus a settings change like
// the others and not a direct call on the panel.
void TSearchFooter::SetVisible(bool v) { ChangeValue(V.Visible, v, true, [this] { Signal(); }); }

void TSearchFooter::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TSearchFooter*>(Source);
    if (!s) return;
    // AutoSearch and AutoThemeAdapt stay the receiver's own; no signal.
    const TValues own = V;
    // A struct copy bypasses the setters and so their Signal; the two fields restored below are
    // the receiver's.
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
    // Margins and delays are objects of their own and not part of V. They are assigned into, not
    // replaced, so the receiver's pointers stay the same.
    margins_->Assign(s->margins_.get());
    delays_->Assign(s->delays_.get());
}

// ---- TFloatingFooter -----------------------------------------------------------------------------

void TFloatingFooter::Invalidate() {
    // Repaints the footer panel only. Setters that also change the grid's rows call the grid's
    // Invalidate as well.
    if (grid_ && grid_->FooterPanel()) grid_->FooterPanel()->Invalidate();
}

// Plain fields are written directly, and the two that affect controls go through their setters at
// the end. V.Height is not taken over, so the receiver's panel keeps its own height.
void TFloatingFooter::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TFloatingFooter*>(Source);
    if (!s) return;
    V.CalculateHiddenRows = s->V.CalculateHiddenRows;
    V.Color = s->V.Color;
    V.Column = s->V.Column;
    V.CustomTemplate = s->V.CustomTemplate;
    V.FooterStyle = s->V.FooterStyle;
    // Must come after FooterStyle is copied: SetVisible reads the style to decide whether the
    // grid's last row becomes the fixed footer. With the old style still in V the wrong kind of
    // footer would be set up.
    SetVisible(s->V.Visible);
    SetShowHint(s->V.ShowHint);
}

void TFloatingFooter::SetVisible(bool v) {
    V.Visible = v;
    if (!grid_) return;
    if (TFooterPanel* p = grid_->FooterPanel()) {
        // The panel is one pixel lower than the height set: 25 gives 24. The max keeps a height of
        // 0 from becoming -1, and a hidden footer takes no room at all.
        p->SetHeight(v ? std::max(V.Height - 1, 0) : 0);
        p->SetVisible(v);
    }
    // One footer row is fixed only for a visible footer of the fsFixedLastRow kind; in all other
    // cases the count goes back to 0. The last-row flag set next follows the same condition, and
    // the two belong together.
    grid_->SetFixedFooters(v && V.FooterStyle == fsFixedLastRow ? 1 : 0);
    grid_->SetLastRowIsFooter(V.FooterStyle == fsFixedLastRow && v);
    grid_->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle v) {
    V.FooterStyle = v;
    if (!grid_) return;
    grid_->SetLastRowIsFooter(v == fsFixedLastRow && V.Visible);
    // Two different paints: the grid's, because the last row may have changed its role, and then
    // this class's own Invalidate for the footer panel.
    grid_->Invalidate();
    Invalidate();
}

void TFloatingFooter::SetColumn(int v) {
    V.Column = v;
    // Only the panel is repainted; the grid's cells do not change with the footer column.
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
    // The hint switch is passed to the panel directly, since it changes behaviour and nothing that
    // needs painting.
    if (grid_ && grid_->FooterPanel()) grid_->FooterPanel()->SetShowHint(v);
}

void TFloatingFooter::SetHeight(int v) {
    V.Height = v;
    // The same one-pixel reduction as in SetVisible. Zero and negative heights are stored but
    // leave the panel as it is.
    if (grid_ && grid_->FooterPanel() && v > 0) grid_->FooterPanel()->SetHeight(v - 1);
}

// The calculation type is kept in the properties of the column's cell in the last row, not in V.
// Out-of-range columns and an empty grid are ignored. The column is checked against TotalColCount,
// so hidden columns can be given a type too.
void TFloatingFooter::SetColumnCalc(int ACol, TColumnCalcType CalcType) {
    if (!grid_) return;
    if (ACol < 0 || ACol >= grid_->TotalColCount() || grid_->RowCount() < 1) return;
    grid_->GetCellProperties(ACol, grid_->RowCount() - 1)->SetColumnCalc(CalcType);
    grid_->UpdateCell(ACol, grid_->RowCount() - 1);
}

// Reads the same last-row cell that SetColumnCalc writes. This object without a grid, a bad column
// and an empty grid all give acNONE.
TColumnCalcType TFloatingFooter::ColumnCalc(int ACol) const {
    if (!grid_ || ACol < 0 || ACol >= grid_->TotalColCount() || grid_->RowCount() < 1) return acNONE;
    TCellProperties* p = grid_->GetGridObject(ACol, grid_->RowCount() - 1);
    // A cell may have no properties object; it then has no calculation.
    return p ? p->ColumnCalc() : acNONE;
}

// ---- Settings kept outside the program -----------------------------------------------------

namespace {

// The store ColumnSize names: an INI file or a registry key below the current user.
std::unique_ptr<TCustomIniFile> OpenColumnStore(const TColumnSize& cs) {
    // The same Key is a file name in one case and a registry path in the other. Callers see only
    // the common base class, so the four column methods below work alike for both, and the store
    // is closed when their unique_ptr goes out of scope.
    if (cs.Location() == clIniFile) return std::make_unique<TIniFile>(cs.Key());
    return std::make_unique<TRegistryIniFile>(cs.Key());
}

// Builds the numbered entry names: "Col" and 3 give "Col3". Saving and loading both use it, which
// keeps their names equal.
AnsiString Numbered(const char* Prefix, int n) { return AnsiString(Prefix) + IntToStr(n); }

}  // namespace

bool ZIzeDavudaVeda::ColumnStoreNamed() const {
    // Both a key and a section are needed. A grid being designed is refused, so work in the form
    // designer neither overwrites nor applies a user's stored columns.
    return !columnSize_->Key().empty() && !columnSize_->Section().empty() &&
           !(ComponentState() & csDesigning);
}

// Entries are numbered by column position, from Col0 to ColCount() - 1. Entries with higher
// numbers, left by a wider grid, are not removed.
void ZIzeDavudaVeda::SaveColSizes() {
    if (!ColumnStoreNamed()) return;
    auto store = OpenColumnStore(*columnSize_);
    for (int c = 0; c < ColCount(); ++c)
        store->WriteInteger(columnSize_->Section(), Numbered("Col", c), ColWidths(c));
}

void ZIzeDavudaVeda::LoadColSizes() {
    if (!ColumnStoreNamed()) return;
    auto store = OpenColumnStore(*columnSize_);
    for (int c = 0; c < ColCount(); ++c) {
        // The current width is the default, so a column without a stored entry compares equal
        // below and is left alone.
        const int w = store->ReadInteger(columnSize_->Section(), Numbered("Col", c), ColWidths(c));
        // A negative width is no width a column can have: the stored value is damaged.
        if (w >= 0 && w != ColWidths(c)) SetColWidths(c, w);
    }
}

// Entry Pos<i> holds the home number of the column now at position i, taken from columnOrder_. An
// empty list writes nothing.
void ZIzeDavudaVeda::SaveColPositions() {
    if (!ColumnStoreNamed()) return;
    auto store = OpenColumnStore(*columnSize_);
    for (int i = 0; i < columnOrder_->Count(); ++i)
        store->WriteInteger(columnSize_->Section(), Numbered("Pos", i), columnOrder_->GetInteger(i));
}

// Restores a stored order in two stages: read and check everything without touching the grid, then
// move the columns. A return in the first stage leaves the present order untouched.
void ZIzeDavudaVeda::LoadColPositions() {
    if (!ColumnStoreNamed()) return;
    auto store = OpenColumnStore(*columnSize_);
    const AnsiString& section = columnSize_->Section();
    if (store->ReadInteger(section, "Pos0", -1) == -1) return;  // nothing saved
    // Read and check the whole order first: only a permutation of this grid's columns is an
    // arrangement to restore; anything else (a store of another grid, a damaged key) is left.
    const int n = ColCount();
    std::vector<int> saved(static_cast<std::size_t>(n));
    std::vector<int> inverse(std::size_t(n), -1);
    for (int j = 0; j < n; ++j) {
        const int home = store->ReadInteger(section, Numbered("Pos", j), -1);
        // A missing entry reads as -1 and fails here, as does a number past the last column or one
        // already used. For example 0, 0, 1 stops at the second 0, because inverse[0] is no longer
        // -1.
        if (home < 0 || home >= n || inverse[std::size_t(home)] != -1) return;
        saved[std::size_t(j)] = home;
        inverse[std::size_t(home)] = j;
    }
    // The saved order is one of home columns: columns moved since are brought home first, or
    // the moves below would start from the wrong places (a second load would move them again).
    ResetColumnOrder();
    // With the inverse as the record, moving the columns "back" puts them where they were
    // saved; the list then records the saved order.
    columnOrder_->Clear();
    // For a saved order of 2, 0, 1 the inverse is 1, 2, 0. Starting from home, the reset sends
    // column 0 to place 1, column 1 to place 2 and column 2 to place 0, so the places then show 2,
    // 0, 1 as saved.
    for (int i = 0; i < n; ++i) columnOrder_->Add(inverse[std::size_t(i)]);
    ResetColumnOrder();
    columnOrder_->Clear();
    // The inverse served only to steer the moves. The list must end up with the saved order
    // itself, or the next SaveColPositions would write the wrong one.
    for (int j = 0; j < n; ++j) columnOrder_->Add(saved[std::size_t(j)]);
}

// ---- Visual properties file ------------------------------------------------------------------

namespace {

// Decides how a value is written as text, read back and applied. A new kind needs a case in
// PropText and ConvertProp, and also in ApplyProp if it does not go through Set.
enum class TPropKind { Color, Integer, Byte, Boolean, Enum, FontColor, FontStyle, FontSize, FontName };

// One line of the file. Plain properties read and write an int (colours, integers, Booleans
// and enumeration indexes); the font lines go through the font the entry names.
struct TVisualProp {
    // Written as given but compared without regard to letter case on loading, so no two rows may
    // differ in case alone.
    const char* Name;
    TPropKind Kind;
    // Get and Set are null in the font rows, which use Font instead; in all other rows Font is
    // null. Kind tells which of them may be called.
    int (*Get)(ZIzeDavudaVeda&);
    void (*Set)(ZIzeDavudaVeda&, int);
    TFont* (*Font)(ZIzeDavudaVeda&);
    std::span<const char* const> Names;  // of an enumeration, in value order
};

using G = ZIzeDavudaVeda;
// Short names that keep the table rows below readable.
constexpr TPropKind kColor = TPropKind::Color, kInt = TPropKind::Integer, kByte = TPropKind::Byte,
                    kBool = TPropKind::Boolean, kEnum = TPropKind::Enum;

// Makes a plain row. The expressions are pasted into lambdas, where g is the grid and v the int to
// set. The lambdas capture nothing, as they must to convert to the function pointers of
// TVisualProp.
#define ZV_PROP(Name, Kind, GetExpr, SetExpr) \
    {Name, Kind, [](G& g) { return int(GetExpr); }, [](G& g, int v) { SetExpr; }, nullptr, {}}
// As ZV_PROP, but the setter expression uses e, the int already cast to the enumeration type.
#define ZV_ENUM(Name, Type, GetExpr, SetExpr, Names) \
    {Name, kEnum, [](G& g) { return int(GetExpr); }, [](G& g, int v) { auto e = Type(v); SetExpr; }, nullptr, Names}
#define ZV_FONT(Prefix, FontExpr)                                                              \
    {Prefix ".Color", TPropKind::FontColor, nullptr, nullptr, [](G& g) { return FontExpr; }, {}}, \
    {Prefix ".Style", TPropKind::FontStyle, nullptr, nullptr, [](G& g) { return FontExpr; }, {}}, \
    {Prefix ".Size", TPropKind::FontSize, nullptr, nullptr, [](G& g) { return FontExpr; }, {}},   \
    {Prefix ".Name", TPropKind::FontName, nullptr, nullptr, [](G& g) { return FontExpr; }, {}}

// A name's index is used as the enumeration's value, so the order here must follow the
// enumeration: "csWinXP" stands at index 2 and is applied as value 2. The three lists after this
// one work the same way.
constexpr const char* ControlStyleNames[] = {"csClassic", "csFlat", "csWinXP", "csBorland",
                                            "csDOZ", "csGlyph", "csTheme"};
constexpr const char* LookNames[] = {"glStandard", "glSoft", "glClassic", "glDOZ", "glXP", "glListView"};
constexpr const char* DisplayNames[] = {"bdTile", "bdFixed", "bdGradientHorz", "bdGradientVert"};
constexpr const char* CellsNames[] = {"bcNormal", "bcFixed", "bcAll"};

// SaveVisualProps writes the rows in this order and LoadVisualProps applies them in it. Where a
// setter also changes another listed property, the later row has the last word, so moving rows can
// change the result of a load.
const TVisualProp VisualProps[] = {
    ZV_PROP("Color", kColor, g.Color(), g.SetColor(TColor(v))),
    ZV_PROP("HintColor", kColor, g.HintColor(), g.SetHintColor(TColor(v))),
    ZV_PROP("SelectionColor", kColor, g.SelectionColor(), g.SetSelectionColorEx(TColor(v))),
    ZV_PROP("SelectionColorTo", kColor, g.SelectionColorTo(), g.SetSelectionColorToEx(TColor(v))),
    ZV_PROP("SelectionTextColor", kColor, g.SelectionTextColor(), g.SetSelectionTextColorEx(TColor(v))),
    ZV_PROP("URLColor", kColor, g.URLColor(), g.SetURLColor(TColor(v))),
    ZV_PROP("URLShow", kBool, g.URLShow(), g.SetURLShow(v != 0)),
    ZV_PROP("ScrollColor", kColor, g.ScrollColor(), g.SetScrollColor(TColor(v))),
    ZV_PROP("ActiveRowColor", kColor, g.ActiveRowColor(), g.SetActiveRowColor(TColor(v))),
    ZV_PROP("ActiveRowShow", kBool, g.ActiveRowShow(), g.SetActiveRowShow(v != 0)),
    ZV_PROP("ActiveCellShow", kBool, g.ActiveCellShow(), g.SetActiveCellShow(v != 0)),
    ZV_FONT("Font", g.Font()),
    ZV_PROP("ActiveCellColor", kColor, g.ActiveCellColor(), g.SetActiveCellColor(TColor(v))),
    ZV_PROP("ActiveCellColorTo", kColor, g.ActiveCellColorTo(), g.SetActiveCellColorTo(TColor(v))),
    ZV_FONT("ActiveCellFont", g.ActiveCellFont()),
    ZV_FONT("FixedFont", g.FixedFont()),
    ZV_PROP("Balloon.BackgroundColor", kColor, g.Balloon()->BackgroundColor(),
            g.Balloon()->SetBackgroundColor(TColor(v))),
    ZV_PROP("Balloon.TextColor", kColor, g.Balloon()->TextColor(), g.Balloon()->SetTextColor(TColor(v))),
    ZV_PROP("Balloon.Transparency", kByte, g.Balloon()->Transparency(), g.Balloon()->SetTransparency(Byte(v))),
    ZV_PROP("Bands.PrimaryColor", kColor, g.Bands()->PrimaryColor(), g.Bands()->SetPrimaryColor(TColor(v))),
    ZV_PROP("Bands.SecondaryColor", kColor, g.Bands()->SecondaryColor(),
            g.Bands()->SetSecondaryColor(TColor(v))),
    ZV_PROP("Bands.Active", kBool, g.Bands()->Active(), g.Bands()->SetActive(v != 0)),
    ZV_PROP("SortSettings.IndexColor", kColor, g.SortSettings()->IndexColor(),
            g.SortSettings()->SetIndexColor(TColor(v))),
    ZV_PROP("FloatingFooter.Color", kColor, g.FloatingFooter()->Color(),
            g.FloatingFooter()->SetColor(TColor(v))),
    ZV_PROP("ControlLook.CheckSize", kInt, g.ControlLook()->CheckSize(), g.ControlLook()->SetCheckSize(v)),
    ZV_PROP("ControlLook.Color", kColor, g.ControlLook()->Color(), g.ControlLook()->SetColor(TColor(v))),
    ZV_PROP("ControlLook.CommentColor", kColor, g.ControlLook()->CommentColor(),
            g.ControlLook()->SetCommentColor(TColor(v))),
    ZV_ENUM("ControlLook.ControlStyle", TControlLook::TControlStyle, g.ControlLook()->ControlStyle(),
            g.ControlLook()->SetControlStyle(e), ControlStyleNames),
    ZV_PROP("ControlLook.FixedGradientFrom", kColor, g.ControlLook()->FixedGradientFrom(),
            g.ControlLook()->SetFixedGradientFrom(TColor(v))),
    ZV_PROP("ControlLook.FixedGradientTo", kColor, g.ControlLook()->FixedGradientTo(),
            g.ControlLook()->SetFixedGradientTo(TColor(v))),
    ZV_PROP("ControlLook.RadioSize", kInt, g.ControlLook()->RadioSize(), g.ControlLook()->SetRadioSize(v)),
    ZV_PROP("ControlLook.FlatButton", kBool, g.ControlLook()->FlatButton(), g.ControlLook()->SetFlatButton(v != 0)),
    ZV_PROP("ControlLook.ProgressBorderColor", kColor, g.ControlLook()->ProgressBorderColor(),
            g.ControlLook()->SetProgressBorderColor(TColor(v))),
    ZV_PROP("ControlLook.ProgressXP", kBool, g.ControlLook()->ProgressXP(), g.ControlLook()->SetProgressXP(v != 0)),
    ZV_ENUM("Look", TGridLook, g.Look(), g.SetLook(e), LookNames),
    ZV_PROP("SearchFooter.Color", kColor, g.SearchFooter()->Color(), g.SearchFooter()->SetColor(TColor(v))),
    ZV_PROP("SearchFooter.ColorTo", kColor, g.SearchFooter()->ColorTo(), g.SearchFooter()->SetColorTo(TColor(v))),
    ZV_PROP("Grouping.HeaderColor", kColor, g.Grouping()->HeaderColor(), g.Grouping()->SetHeaderColor(TColor(v))),
    ZV_PROP("Grouping.HeaderColorTo", kColor, g.Grouping()->HeaderColorTo(),
            g.Grouping()->SetHeaderColorTo(TColor(v))),
    ZV_PROP("Grouping.HeaderTextColor", kColor, g.Grouping()->HeaderTextColor(),
            g.Grouping()->SetHeaderTextColor(TColor(v))),
    ZV_PROP("Grouping.HeaderUnderline", kBool, g.Grouping()->HeaderUnderline(),
            g.Grouping()->SetHeaderUnderline(v != 0)),
    ZV_PROP("Grouping.HeaderLineColor", kColor, g.Grouping()->HeaderLineColor(),
            g.Grouping()->SetHeaderLineColor(TColor(v))),
    ZV_PROP("Grouping.HeaderLineWidth", kInt, g.Grouping()->HeaderLineWidth(), g.Grouping()->SetHeaderLineWidth(v)),
    ZV_PROP("Grouping.SummaryColor", kColor, g.Grouping()->SummaryColor(), g.Grouping()->SetSummaryColor(TColor(v))),
    ZV_PROP("Grouping.SummaryColorTo", kColor, g.Grouping()->SummaryColorTo(),
            g.Grouping()->SetSummaryColorTo(TColor(v))),
    ZV_PROP("Grouping.SummaryTextColor", kColor, g.Grouping()->SummaryTextColor(),
            g.Grouping()->SetSummaryTextColor(TColor(v))),
    ZV_PROP("Grouping.SummaryLine", kBool, g.Grouping()->SummaryLine(), g.Grouping()->SetSummaryLine(v != 0)),
    ZV_PROP("Grouping.SummaryLineColor", kColor, g.Grouping()->SummaryLineColor(),
            g.Grouping()->SetSummaryLineColor(TColor(v))),
    ZV_PROP("Grouping.SummaryLineWidth", kInt, g.Grouping()->SummaryLineWidth(),
            g.Grouping()->SetSummaryLineWidth(v)),
    ZV_PROP("GridLineColor", kColor, g.GridLineColor(), g.SetGridLineColor(TColor(v))),
    ZV_PROP("BackGround.Top", kInt, g.BackGround()->Top(), g.BackGround()->SetTop(v)),
    ZV_PROP("BackGround.Left", kInt, g.BackGround()->Left(), g.BackGround()->SetLeft(v)),
    ZV_ENUM("BackGround.Display", TBackGroundDisplay, g.BackGround()->Display(), g.BackGround()->SetDisplay(e),
            DisplayNames),
    ZV_ENUM("BackGround.Cells", TBackGroundCells, g.BackGround()->Cells(), g.BackGround()->SetCells(e),
            CellsNames),
    ZV_PROP("BackGround.Color", kColor, g.BackGround()->Color(), g.BackGround()->SetColor(TColor(v))),
    ZV_PROP("BackGround.ColorTo", kColor, g.BackGround()->ColorTo(), g.BackGround()->SetColorTo(TColor(v))),
};

#undef ZV_PROP
#undef ZV_ENUM
#undef ZV_FONT

struct TStyleName {
    TFontStyle Style;
    const char* Name;
};
// Used in both directions, by StyleText for writing and by ConvertProp for reading. No name here
// is part of another, which the substring search on reading depends on.
constexpr TStyleName StyleNames[] = {
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};

// The widest font size the platform draws; beyond it a value is damage, not a setting.
constexpr int MaxFontPoints = 1638;

// Joins the names of the styles that are set: bold and underline give "fsBold,fsUnderline", and no
// style gives an empty text.
AnsiString StyleText(TFontStyles s) {
    AnsiString r;
    for (const TStyleName& n : StyleNames)
        if (s & n.Style) r += (r.empty() ? "" : ",") + AnsiString(n.Name);
    return r;
}

AnsiString PropText(ZIzeDavudaVeda& g, const TVisualProp& p) {
    switch (p.Kind) {
        case TPropKind::Color: return ColorToString(TColor(p.Get(g)));
        case TPropKind::Integer:
        case TPropKind::Byte: return IntToStr(p.Get(g));
        case TPropKind::Boolean: return p.Get(g) ? "true" : "false";
        case TPropKind::Enum: {
            const int v = p.Get(g);
            // A value without a name is written as empty text. On loading that matches no name
            // either, so the property is kept as it is.
            return v >= 0 && v < int(p.Names.size()) ? AnsiString(p.Names[std::size_t(v)]) : AnsiString();
        }
        case TPropKind::FontColor: return ColorToString(p.Font(g)->Color());
        case TPropKind::FontStyle: return StyleText(p.Font(g)->Style());
        case TPropKind::FontSize: return IntToStr(p.Font(g)->Size());
        case TPropKind::FontName: return p.Font(g)->Name();
    }
    return AnsiString();
}

// A line's text converted to what the entry sets; Keep for an enumeration name that matches
// none (the property stays as it is). Raises EConvertError for a bad colour or integer.
struct TPropValue {
    // Carries every kind except a font name: a colour, a number, 0 or 1, an enumeration index or
    // style bits.
    int Int = 0;
    // Used for font names only.
    AnsiString Text;
    bool Keep = false;
};

// Only converts and touches no grid, so LoadVisualProps can run it over all rows and still give up
// without having changed anything.
TPropValue ConvertProp(const TVisualProp& p, const AnsiString& s) {
    TPropValue v;
    switch (p.Kind) {
        case TPropKind::Color:
        case TPropKind::FontColor: v.Int = int(StringToColor(s)); break;
        case TPropKind::Integer: v.Int = StrToInt(s); break;
        case TPropKind::Byte:
            // A value past a byte would wrap into another one.
            v.Int = StrToInt(s);
            // Cast to a byte, 300 would become 44 and -1 would become 255; both are refused here.
            if (v.Int < 0 || v.Int > 255) throw EConvertError(Format("'%s' is not a valid byte value", s));
            break;
        // Only "true", in any letter case, counts as true. Any other text is false and raises no
        // error.
        case TPropKind::Boolean: v.Int = cp949::Upper(s) == "TRUE"; break;
        case TPropKind::Enum: {
            const AnsiString up = cp949::Upper(s);
            // Assumed unmatched until a name is found; the loop clears Keep together with setting
            // the index.
            v.Keep = true;
            int i = 0;
            for (const char* name : p.Names) {
                if (up == cp949::Upper(name)) {
                    v.Int = i;
                    v.Keep = false;
                    break;
                }
                ++i;
            }
            break;
        }
        case TPropKind::FontStyle: {
            const AnsiString up = cp949::Upper(s);
            // Each style name is searched for anywhere in the text, so order and separators do not
            // matter and unknown words are passed over. A text without any of the names clears all
            // styles when applied.
            for (const TStyleName& n : StyleNames)
                if (up.find(cp949::Upper(n.Name)) != AnsiString::npos) v.Int |= int(n.Style);
            break;
        }
        case TPropKind::FontSize:
            v.Int = StrToInt(s);
            // The limit applies to both signs: -12 is accepted, 1639 is not.
            if (v.Int < -MaxFontPoints || v.Int > MaxFontPoints)
                throw EConvertError(Format("'%s' is not a valid font size", s));
            break;
        case TPropKind::FontName: v.Text = s; break;
    }
    return v;
}

void ApplyProp(ZIzeDavudaVeda& g, const TVisualProp& p, const TPropValue& v) {
    // Nothing in the file matched this enumeration, so its setter is not called at all.
    if (v.Keep) return;
    switch (p.Kind) {
        case TPropKind::FontColor: p.Font(g)->SetColor(TColor(v.Int)); break;
        case TPropKind::FontStyle: p.Font(g)->SetStyle(TFontStyles(v.Int)); break;
        case TPropKind::FontSize: p.Font(g)->SetSize(v.Int); break;
        case TPropKind::FontName: p.Font(g)->SetName(v.Text); break;
        // All kinds that are not fonts arrive here. A new font kind without its own case above
        // would call Set through a null pointer.
        default: p.Set(g, v.Int); break;
    }
}

}  // namespace

void ZIzeDavudaVeda::SaveVisualProps(const AnsiString& FileName) {
    TStringList lines;
    // Every row gives exactly one Name=Value line, including those whose value text is empty.
    for (const TVisualProp& p : VisualProps) lines.Add(AnsiString(p.Name) + "=" + PropText(*this, p));
    // Written to a temporary file and renamed over the old one: a failed save keeps it.
    try {
        lines.SaveToFile(FileName);
    } catch (const EFCreateError&) {
        // Replaces the platform's error with one that names the file. Other exceptions raised
        // while saving pass through unchanged.
        throw Exception("Cannot Create " + FileName);
    }
}

// Works in three passes: collect the lines by name, convert a value for each table row, then set
// them all. Lines whose names are not in the table are ignored.
void ZIzeDavudaVeda::LoadVisualProps(const AnsiString& FileName) {
    TStringList lines;
    try {
        lines.LoadFromFile(FileName);
    } catch (const EFOpenError&) {
        throw Exception("Cannot open file " + FileName);
    }
    // The first line of each name counts, in any letter case.
    std::unordered_map<AnsiString, AnsiString> byName;
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString line = lines.Strings(i);
        const std::size_t eq = line.find('=');
        // A line without an equals sign is skipped, which leaves room for blank lines.
        if (eq == AnsiString::npos) continue;
        // emplace does not replace an existing key, so a later line of the same name has no
        // effect. Only the first equals sign divides the line, and spaces around it stay part of
        // the name or value.
        byName.emplace(cp949::Upper(line.substr(0, eq)), line.substr(eq + 1));
    }
    // Every value is converted before the first is set: a bad one changes nothing.
    std::vector<TPropValue> values;
    values.reserve(std::size(VisualProps));
    for (const TVisualProp& p : VisualProps) {
        const auto it = byName.find(cp949::Upper(p.Name));
        // A name the file lacks is converted from empty text, not passed over: a Boolean comes out
        // false and font styles come out empty, while an enumeration is kept.
        values.push_back(ConvertProp(p, it == byName.end() ? AnsiString() : it->second));
    }
    // Held until the method returns, so it spans all the setters below and ends even if one of
    // them throws.
    TUpdateScope update(this);
    // values got exactly one entry per table row in the same order, which is what lets one index
    // serve both.
    for (std::size_t i = 0; i < values.size(); ++i) ApplyProp(*this, VisualProps[i], values[i]);
}

// ---- Print settings --------------------------------------------------------------------------

namespace {

// The counterpart of the yes lambda in LoadPrintSettings, which accepts exactly this capital Y.
AnsiString YN(bool b) { return b ? "Y" : "N"; }

// Four entries per font, named by prefix: "HeaderFont" gives HeaderFontName, HeaderFontSize and so
// on. Style and colour are stored as numbers here, unlike the names in the visual properties file.
// ReadFont must use the same endings.
void WriteFont(TCustomIniFile& ini, const AnsiString& Section, const AnsiString& Prefix, TFont* f) {
    ini.WriteString(Section, Prefix + "Name", f->Name());
    ini.WriteInteger(Section, Prefix + "Size", f->Size());
    ini.WriteInteger(Section, Prefix + "Style", int(f->Style()));
    ini.WriteInteger(Section, Prefix + "Color", int(f->Color()));
}

void ReadFont(TCustomIniFile& ini, const AnsiString& Section, const AnsiString& Prefix, TFont* f) {
    // Name, size and colour fall back to fixed defaults when the entry is missing, not to what the
    // font has now.
    f->SetName(ini.ReadString(Section, Prefix + "Name", "Arial"));
    f->SetSize(ini.ReadInteger(Section, Prefix + "Size", 10));
    // Stored styles are added: a style the font has stays on.
    const int bits = ini.ReadInteger(Section, Prefix + "Style", 0);
    // The mask drops stored bits that belong to none of the four known styles.
    f->SetStyle(f->Style() | (TFontStyles(bits) & (fsBold | fsItalic | fsUnderline | fsStrikeOut)));
    f->SetColor(TColor(ini.ReadInteger(Section, Prefix + "Color", 0)));
}

// An enumeration stored as its number: applied only within 0..Last.
template <class E, class Setter>
void ReadRanged(TCustomIniFile& ini, const AnsiString& Section, const char* Key, int Last, Setter Set) {
    // A missing entry reads as 0, which lies within the range, so the setter is called with the
    // first value of the enumeration. Only a number outside 0 to Last leaves the setting as it
    // was.
    const int v = ini.ReadInteger(Section, Key, 0);
    if (v >= 0 && v <= Last) Set(E(v));
}

// Stricter than ReadRanged: anything outside 1 to 6, a missing entry included, gives ppNone, so an
// old position does not survive a load. A stored 7 switches the item off.
TPrintPosition ReadPosition(TCustomIniFile& ini, const AnsiString& Section, const char* Key) {
    const int v = ini.ReadInteger(Section, Key, 0);
    return v >= 1 && v <= 6 ? TPrintPosition(v) : ppNone;
}

}  // namespace

// Entry names here and in LoadPrintSettings have to stay equal, or a setting would be written and
// never found again. Some are shorter than the property, such as UseDisplFont for UseDisplayFont,
// so rename neither side alone.
void ZIzeDavudaVeda::SavePrintSettings(const AnsiString& FileName, const AnsiString& Section) {
    TIniFile ini(FileName);
    TPrintSettings& p = *printSettings_;
    ini.WriteInteger(Section, "ColumnSpacing", p.ColumnSpacing());
    ini.WriteInteger(Section, "RowSpacing", p.RowSpacing());
    ini.WriteInteger(Section, "TitleSpacing", p.TitleSpacing());
    ini.WriteInteger(Section, "FixedHeight", p.FixedHeight());
    ini.WriteInteger(Section, "FixedWidth", p.FixedWidth());
    ini.WriteString(Section, "Centered", YN(p.Centered()));
    ini.WriteString(Section, "NoAutoSize", YN(p.NoAutoSize()));
    ini.WriteString(Section, "UseFixedHeight", YN(p.UseFixedHeight()));
    ini.WriteString(Section, "UseFixedWidth", YN(p.UseFixedWidth()));
    ini.WriteString(Section, "RepeatFixedRows", YN(p.RepeatFixedRows()));
    ini.WriteString(Section, "RepeatFixedCols", YN(p.RepeatFixedCols()));
    ini.WriteString(Section, "UseDisplFont", YN(p.UseDisplayFont()));
    ini.WriteString(Section, "UseDefOrientation", YN(p.UseDefaultOrientation()));
    // Enumerations go out as their numbers, so reordering one would change the meaning of files
    // already saved.
    ini.WriteInteger(Section, "Borders", int(p.Borders()));
    ini.WriteInteger(Section, "BorderStyle", int(p.BorderStyle()));
    ini.WriteInteger(Section, "Date", int(p.Date()));
    ini.WriteInteger(Section, "PageNr", int(p.PageNr()));
    ini.WriteInteger(Section, "Title", int(p.Title()));
    ini.WriteInteger(Section, "Time", int(p.Time()));
    ini.WriteString(Section, "DateFormat", p.DateFormat());
    ini.WriteString(Section, "TitleText", p.TitleText());
    ini.WriteInteger(Section, "FooterSize", p.FooterSize());
    ini.WriteInteger(Section, "HeaderSize", p.HeaderSize());
    ini.WriteInteger(Section, "LeftSize", p.LeftSize());
    ini.WriteInteger(Section, "RightSize", p.RightSize());
    ini.WriteInteger(Section, "FitToPage", int(p.FitToPage()));
    WriteFont(ini, Section, "Font", p.Font());
    WriteFont(ini, Section, "HeaderFont", p.HeaderFont());
    WriteFont(ini, Section, "FooterFont", p.FooterFont());
    ini.WriteString(Section, "PageNumSep", p.PageNumSep());
    ini.WriteString(Section, "PageSuffix", p.PageSuffix());
    ini.WriteString(Section, "PagePrefix", p.PagePrefix());
    ini.WriteInteger(Section, "Orientation", int(p.Orientation()));
    // An INI value is a single line, while this text may have several, so LFToCLF converts the
    // line breaks first. LoadPrintSettings undoes it with CLFToLF.
    ini.WriteString(Section, "TitleLines", RorArar::LFToCLF(p.TitleLines()->Text()));
}

// Missing entries are no error. Each read has its own default, so loading from an absent section
// resets most settings instead of keeping them; the font styles, which are only added to, are an
// exception.
void ZIzeDavudaVeda::LoadPrintSettings(const AnsiString& FileName, const AnsiString& Section) {
    TIniFile ini(FileName);
    TPrintSettings& p = *printSettings_;
    // Only a capital "Y" counts as yes; "y" or "1" is no. The default is used when the entry is
    // missing.
    const auto yes = [&](const char* Key, const char* Default) { return ini.ReadString(Section, Key, Default) == "Y"; };
    p.SetColumnSpacing(ini.ReadInteger(Section, "ColumnSpacing", 20));
    p.SetRowSpacing(ini.ReadInteger(Section, "RowSpacing", 20));
    p.SetTitleSpacing(ini.ReadInteger(Section, "TitleSpacing", 20));
    p.SetFixedHeight(ini.ReadInteger(Section, "FixedHeight", 0));
    p.SetFixedWidth(ini.ReadInteger(Section, "FixedWidth", 0));
    // Centering is the one switch that is on by default; the others below default to off.
    p.SetCentered(yes("Centered", "Y"));
    p.SetNoAutoSize(yes("NoAutoSize", "N"));
    p.SetUseFixedHeight(yes("UseFixedHeight", "N"));
    p.SetUseFixedWidth(yes("UseFixedWidth", "N"));
    p.SetRepeatFixedRows(yes("RepeatFixedRows", "N"));
    p.SetRepeatFixedCols(yes("RepeatFixedCols", "N"));
    p.SetUseDisplayFont(yes("UseDisplFont", "N"));
    p.SetUseDefaultOrientation(yes("UseDefOrientation", "N"));
    // The last enumerator is passed as the upper limit, so a value added after it would be refused
    // until the limit is changed here.
    ReadRanged<TPrintBorders>(ini, Section, "Borders", pbCustom, [&](TPrintBorders v) { p.SetBorders(v); });
    ReadRanged<TPenStyle>(ini, Section, "BorderStyle", psInsideFrame, [&](TPenStyle v) { p.SetBorderStyle(v); });
    p.SetDate(ReadPosition(ini, Section, "Date"));
    p.SetPageNr(ReadPosition(ini, Section, "PageNr"));
    p.SetTitle(ReadPosition(ini, Section, "Title"));
    p.SetTime(ReadPosition(ini, Section, "Time"));
    p.SetDateFormat(ini.ReadString(Section, "DateFormat", ""));
    p.SetTitleText(ini.ReadString(Section, "TitleText", ""));
    p.SetFooterSize(ini.ReadInteger(Section, "FooterSize", 100));
    p.SetHeaderSize(ini.ReadInteger(Section, "HeaderSize", 100));
    p.SetLeftSize(ini.ReadInteger(Section, "LeftSize", 100));
    p.SetRightSize(ini.ReadInteger(Section, "RightSize", 100));
    ReadRanged<TFitToPage>(ini, Section, "FitToPage", fpCustom, [&](TFitToPage v) { p.SetFitToPage(v); });
    ReadFont(ini, Section, "Font", p.Font());
    ReadFont(ini, Section, "HeaderFont", p.HeaderFont());
    ReadFont(ini, Section, "FooterFont", p.FooterFont());
    p.SetPageNumSep(ini.ReadString(Section, "PageNumSep", ""));
    p.SetPageSuffix(ini.ReadString(Section, "PageSuffix", ""));
    p.SetPagePrefix(ini.ReadString(Section, "PagePrefix", ""));
    ReadRanged<TPrinterOrientation>(ini, Section, "Orientation", poLandscape,
                                    [&](TPrinterOrientation v) { p.SetOrientation(v); });
    // Setting the text replaces all title lines, so a missing entry clears them.
    p.TitleLines()->SetText(RorArar::CLFToLF(ini.ReadString(Section, "TitleLines", "")));
}
