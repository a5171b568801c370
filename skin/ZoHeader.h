#pragma once
// The self-drawn column header: sections laid out left to right and an empty tail. Sections
// are clicked, resized by their right edge (live, or with a tracking line drawn until the
// release) and, with DragReorder, dragged to a new place. Classic look only.
#include <functional>

#include "platform/controls/ImgList.h"
#include "skin/ZoControl.h"

enum TZoHeaderSectionStyle { hsText, hsOwnerDraw };
enum TZoHeaderGliphLayout { hglGlyphLeft, hglGlyphRight };
enum class TZoSectionState { ssNormal, ssPressed, ssDraggedOut, ssDraggin, ssHot, ssUnderDrag };
enum TZoSectionTrackState { tsTrackBegin, tsTrackMove, tsTrackEnd };

class TZoCustomHeaderControl;
class TZoHeaderSections;

class TZoHeaderSection : public TCollectionItem {
public:
    explicit TZoHeaderSection(TCollection* Collection);
    AnsiString ClassName() const override { return "TZoHeaderSection"; }
    TZoCustomHeaderControl* HeaderControl() const;

    bool AllowClick() const { return allowClick_; }
    void SetAllowClick(bool v) { allowClick_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int v);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int v);
    // The stored width, or with AutoSize the width of the content.
    int Width() const;
    void SetWidth(int v);
    const WideString& Text() const { return text_; }
    void SetText(const WideString& v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TZoHeaderSectionStyle Style() const { return style_; }
    void SetStyle(TZoHeaderSectionStyle v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    TZoHeaderGliphLayout Layout() const { return layout_; }
    void SetLayout(TZoHeaderGliphLayout v);
    bool ShowImage() const { return showImage_; }
    void SetShowImage(bool v);

    int GetLeft() const;
    int GetRight() const { return GetLeft() + Width(); }
    int GetResizeCatchAreaWidth() const { return std::min(10, Width() / 3); }
    void Assign(TPersistent* Source) override;
    AnsiString DisplayName() const override;

private:
    // Repaints this section, or it and everything right of it.
    void Changed(bool following);
    bool allowClick_ = true;
    bool autoSize_ = false;
    int maxWidth_ = 10000;
    int width_ = 50;
    int minWidth_ = 0;
    WideString text_;
    TAlignment alignment_ = taLeftJustify;
    TZoHeaderSectionStyle style_ = hsText;
    int imageIndex_ = -1;
    int margin_ = 7;
    int spacing_ = 4;
    TZoHeaderGliphLayout layout_ = hglGlyphLeft;
    bool showImage_ = true;
};

class TZoHeaderSections : public TCollection {
public:
    explicit TZoHeaderSections(TZoCustomHeaderControl* Header);
    AnsiString ClassName() const override { return "TZoHeaderSections"; }
    TZoCustomHeaderControl* Owner() const { return header_; }
    // Raises EListError out of range.
    TZoHeaderSection* Items(int i) const { return static_cast<TZoHeaderSection*>(TCollection::Items(i)); }
    TZoHeaderSection* Add() { return static_cast<TZoHeaderSection*>(TCollection::Add()); }
    // Appends, as Add does: the index is not used.
    TZoHeaderSection* Insert(int) { return Add(); }
    // Without an item: Add. With one: it moves here, to Index when that is a valid place,
    // else last.
    TZoHeaderSection* AddItem(TZoHeaderSection* Item, int Index);

protected:
    void Update(TCollectionItem* Item) override;

private:
    TZoCustomHeaderControl* header_;
};

using TZoSectionNotifyEvent = std::function<void(TZoCustomHeaderControl* Header, TZoHeaderSection* Section)>;
using TZoSectionTrackEvent = std::function<void(TZoCustomHeaderControl* Header, TZoHeaderSection* Section,
                                                int Width, TZoSectionTrackState State)>;
using TZoSectionDragEvent = std::function<void(TObject* Sender, TZoHeaderSection* FromSection,
                                               TZoHeaderSection* ToSection, bool& AllowDrag)>;
using TZoDrawSectionEvent = std::function<void(TZoCustomHeaderControl* Header, TZoHeaderSection* Section,
                                               const TRect& Rect, TZoSectionState State)>;
using TZoHeaderSectionClass = std::function<TZoHeaderSection*(TCollection* Collection)>;
using TZoCreateSectionClassEvent = std::function<void(TObject* Sender, TZoHeaderSectionClass& SectionClass)>;

class TZoCustomHeaderControl : public TZoCustomControl {
public:
    explicit TZoCustomHeaderControl(TComponent* AOwner);
    ~TZoCustomHeaderControl() override;
    AnsiString ClassName() const override { return "TZoCustomHeaderControl"; }

    TZoHeaderSections* Sections() const { return sections_.get(); }
    void SetSections(TZoHeaderSections* v) { sections_->Assign(v); }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* v);
    bool DragReorder() const { return dragReorder_; }
    void SetDragReorder(bool v) { dragReorder_ = v; }
    bool FullDrag() const { return fullDrag_; }
    void SetFullDrag(bool v) { fullDrag_ = v; }
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v);

    TZoSectionNotifyEvent OnSectionClick;
    TNotifyEvent OnSectionEndDrag;
    TZoSectionDragEvent OnSectionDrag;
    TZoSectionNotifyEvent OnSectionResize;
    TZoSectionTrackEvent OnSectionTrack;
    TZoDrawSectionEvent OnDrawSection;
    TZoCreateSectionClassEvent OnCreateSectionClass;

    // Section i's rectangle; an index outside the sections raises EListError.
    TRect GetSectionRect(int Index) const;
    // The section under x, -1 left of the border, the section count right of the last one.
    int GetSectionIndexAtPoint(int X) const;
    // The index before which a section dropped with its left edge at x would land.
    int GetDropPosition(int X) const;
    // The section under p and whether p lies on a resize edge; -1 when none.
    int GetPtInSection(const TPoint& P, bool& OnResizeArea) const;
    int GetMouseOnSectionIndex() const;
    int GetPressedSection() const;
    int HotSection() const { return hotSection_; }
    bool OnResizeArea() const { return onResizeArea_; }
    int ResizingSection() const { return resizingSection_; }
    int TrackedWidth() const { return trackedWidth_; }
    int DraggingSection() const { return draggingSection_; }
    int DropPosition() const { return dropPosition_; }
    // The state a section paints in now.
    TZoSectionState SectionState(int Index) const;

    virtual TZoHeaderSection* CreateSection(TCollection* Collection);
    virtual TRect GetImageRect(TZoHeaderSection* Section);
    virtual TSize GetImageSize(TZoHeaderSection* Section) const;
    virtual TSize GetTextSize(TZoHeaderSection* Section) const;
    virtual TRect GetTextRect(TZoHeaderSection* Section);
    // Repaints a section, or it, every later one and the tail.
    virtual void SectionChanged(int Index, bool Following);

    void Dispatch(TMessage& Message) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintBuffer() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual void DrawSectionImage(TZoHeaderSection* Section, const TRect& R, TZoSectionState State, int Offset);
    virtual void DrawSectionText(TZoHeaderSection* Section, const TRect& R, TZoSectionState State, int Offset);
    virtual void DrawSection(TZoHeaderSection* Section, const TRect& R, TZoSectionState State);
    virtual void DrawTailSection(const TRect& R);
    virtual void PaintSection(int Index);
    virtual void DoSectionClick(TZoHeaderSection* Section);
    virtual void DoSectionResize(TZoHeaderSection* Section);
    virtual void DoSectionTrack(TZoHeaderSection* Section, int Width, TZoSectionTrackState State);
    virtual void DoDrawSection(TZoHeaderSection* Section, const TRect& R, TZoSectionState State);

private:
    friend class TZoHeaderSection;
    // The next paint, forced now when there is a window.
    void RepaintNow();
    bool GlyphCounts(TZoHeaderSection* Section) const;
    void PaintBackGround();
    void PaintTailSection();
    // Stores a changed state and repaints.
    template <class T>
    void ChangeState(T& field, T v);
    void SetMouseOnSectionIndex(int v);
    void SetMouseDownOnSectionIndex(int v);
    void SetUnderDragSectionIndex(int v);
    void SetDraggingSectionIndex(int v);
    void SetMouseOnResizeArea(bool v);
    // The section under the pointer and whether it is on a resize edge.
    void TrackPointer(int X, int Y);
    void BeginSectionResize();
    void ContinueSectionResize(int X);
    void EndSectionResize();
    void ResizeSection(int Index, int Width);
    void BeginSectionDrag();
    void ContinueSectionDrag(int X);
    void EndSectionDrag();
    TRect FloatingRect() const;

    std::unique_ptr<TZoHeaderSections> sections_;
    int pressX_ = -1;
    int hotSection_ = -1;
    int pressedSection_ = -1;
    bool onResizeArea_ = false;
    int resizingSection_ = -1;
    int dropPosition_ = -1;
    int draggingSection_ = -1;
    int gripOffset_ = 0;
    int trackedWidth_ = -1;
    int draggedLeft_ = -1;
    bool dragReorder_ = false;
    bool fullDrag_ = true;
    TCustomImageList* images_ = nullptr;
    bool hotTrack_ = false;
};
