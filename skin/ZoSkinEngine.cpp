// The skin engine, its broadcasts and the embedded skin lists.
#include "skin/ZoSkinEngine.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoSkinForms.h"

namespace {

// The flag byte and the "kskn" layout of a source.
void WriteFlagged(TStream* s, TZoSkinSource* src, Byte flag) {
    // An empty source is stored as the single byte 0 with nothing after it.
    const Byte b = src->GetCount() > 0 ? flag : 0;
    s->WriteBuffer(&b, 1);
    if (b) src->SaveToStream(s);
}

// Returns whether a skin was read. On a zero flag the source is left as it was, not cleared.
bool ReadFlagged(TStream* s, TZoSkinSource* src) {
    Byte b = 0;
    s->ReadBuffer(&b, 1);
    if (!b) return false;
    src->LoadFromStream(s);
    return true;
}

}  // namespace

// ---- TZoSkinEngine ----------------------------------------------------------------------
TZoSkinEngine::TZoSkinEngine(TComponent* AOwner) : TComponent(AOwner), source_(new TZoSkinSource(this)) {}

// The source is an owned component: the component base tells those who asked for free
// notification first, and frees the source after.
TZoSkinEngine::~TZoSkinEngine() { SetDestroying(); }

void TZoSkinEngine::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The list is going away, so the pointer and the index into it are dropped. The skin in use
    // stays, because the source holds its own copy.
    if (Operation == opRemove && AComponent == static_cast<TComponent*>(skinList_)) {
        skinList_ = nullptr;
        skinIndex_ = -1;
    }
}

void TZoSkinEngine::DoLoaded() {
    if (OnAfterChange && source_->GetCount() > 0) OnAfterChange(this);
    // At run time an index set before its list is kept but loads nothing; it is applied here, once
    // both are known.
    if (skinList_ && skinIndex_ >= 0) SetSkinIndex(skinIndex_);
}

void TZoSkinEngine::PerformAll(TControl* control, UINT msg) {
    if (!control) return;
    const auto self = LPARAM(this);
    auto* win = dynamic_cast<TWinControl*>(control);
    if (!win) {
        control->Perform(msg, WPARAM(self), self);
        return;
    }
    if (dynamic_cast<TCustomForm*>(win))
        SendMessage(win->Handle(), msg, WPARAM(self), self);
    else
        win->Perform(msg, WPARAM(self), self);
    for (int i = 0; i < win->ControlCount(); ++i) PerformAll(win->Controls(i), msg);
}

void TZoSkinEngine::BeforeUpdate() {
    if (OnBeforeChange) OnBeforeChange(this);
    if (!Screen) return;
    // Messages are processed between forms, so other handlers can run in the middle of a broadcast
    // and the form count must be read on each pass.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        PerformAll(Screen->Forms(i), WM_BEFORECHANGE);
        if (Application) Application->ProcessMessages();
    }
}

void TZoSkinEngine::Update() {
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i) {
            PerformAll(Screen->Forms(i), WM_SKINCHANGE);
            if (Application) Application->ProcessMessages();
        }
    if (OnAfterChange) OnAfterChange(this);
}

void TZoSkinEngine::RepaintForms() {
    if (!Screen) return;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (!form->Visible()) continue;
        for (int k = 0; k < form->ComponentCount(); ++k)
            if (auto* skinned = dynamic_cast<TZoSkinForm*>(form->Components(k))) {
                skinned->UpdateForm();
                skinned->UpdateControls();
            }
    }
}

// Both paths clear Changing before Update, so controls told of the change find a source that is
// complete or empty. The hue is applied after the load and before that broadcast, so they take the
// shifted colours at once.
template <class Load>
void TZoSkinEngine::Reload(bool announceBefore, Load load) {
    if (announceBefore) {
        source_->Changing = true;
        BeforeUpdate();
    }
    try {
        source_->Clear();
        load();
    } catch (...) {
        // Controls must not keep copies of a half-read skin: they repaint without one.
        source_->Clear();
        source_->Changing = false;
        Update();
        throw;
    }
    source_->Changing = false;
    source_->SetDeltaHue(deltaHue_);
    Update();
}

void TZoSkinEngine::SetSkinFile(const AnsiString& name) {
    skinFile_ = name;
    // The designer records the name and, unless it is empty, drops a loaded skin; no file is read
    // and no broadcast is sent.
    if (Designing()) {
        if (!name.empty() && source_->GetCount() > 0) source_->Clear();
        skinIndex_ = -1;
        return;
    }
    // With an empty source the first broadcast is left out, and Changing is not set.
    Reload(source_->GetCount() > 0, [&] { source_->LoadFromFile(name); });
}

// Copies the skin of a list item into the engine's source. At run time a negative index is stored
// but leaves the current skin alone, as does an item without a skin. An index past the end becomes
// the last one: 9 with five items gives 4.
void TZoSkinEngine::SetSkinIndex(int value) {
    skinIndex_ = value;
    const int count = skinList_ ? skinList_->Skins()->Count() : 0;
    if (Designing() && count == 0) skinIndex_ = -1;
    if (Designing() && !(ComponentState() & csLoading) && skinIndex_ == -1) {
        if (source_->GetCount() > 0) {
            BeforeUpdate();
            source_->Clear();
            Update();
        }
        return;
    }
    if (count == 0 || skinIndex_ < 0) return;
    if (skinIndex_ >= count) skinIndex_ = count - 1;
    TZoSkinSource* item = skinList_->Skins()->Items(skinIndex_)->Source();
    if (item->GetCount() == 0) return;
    // Going through a stream gives the engine its own copy, so later hue shifts do not touch the
    // list item. Writing leaves the position at the end, hence the reset before loading.
    TMemoryStream m;
    item->SaveToStream(&m);
    m.SetPosition(0);
    Reload(true, [&] { source_->LoadFromStream(&m); });
}

void TZoSkinEngine::SetDeltaHue(int value) {
    // Both values are compared because they can differ: a hue set while no skin is loaded is
    // recorded here but not passed to the source.
    if (value == deltaHue_ && value == source_->DeltaHue()) return;
    deltaHue_ = value;
    if (source_->GetCount() == 0 || busy_) return;
    // The broadcasts run handlers that may call SetDeltaHue again. Such a nested call just records
    // its value; if made during the first broadcast, that value is the one applied below. The flag
    // is cleared even when a handler throws.
    busy_ = true;
    auto clear = ScopeExit([&] { busy_ = false; });
    BeforeUpdate();
    source_->SetDeltaHue(deltaHue_);
    Update();
}

// The old list is released before the pointer changes. A new list loads nothing by itself: the
// index is kept until the next SetSkinIndex or DoLoaded.
void TZoSkinEngine::SetSkinList(TZoSkinList* list) {
    if (skinList_) RemoveFreeNotification(static_cast<TComponent*>(skinList_));
    skinList_ = list;
    if (list)
        FreeNotification(static_cast<TComponent*>(list));
    else
        skinIndex_ = -1;
}

void TZoSkinEngine::SetCharSet(TFontCharset charset) {
    // The elements are changed in place, and only the second broadcast follows.
    for (int i = 0; i < source_->GetCount(); ++i)
        if (TZoSkinObject* o = source_->GetObject(i)) o->SetCharset(charset);
    Update();
}

AnsiString TZoSkinEngine::GetSkinStore() const {
    if (Designing() && source_->GetCount() > 0) return ExtractFileName(source_->SkinName);
    return "(none)";
}

void TZoSkinEngine::WriteSkinStream(TStream* s) { WriteFlagged(s, source_, 2); }

void TZoSkinEngine::ReadSkinStream(TStream* s) {
    // The skin now comes from the stream, so a file name would no longer describe it. No broadcast
    // is sent here; DoLoaded raises OnAfterChange.
    if (ReadFlagged(s, source_)) skinFile_.clear();
}

// ---- Skin lists -------------------------------------------------------------------------
TZoSkinStream::TZoSkinStream(TCollection* Collection)
    : TCollectionItem(Collection), source_(std::make_unique<TZoSkinSource>(nullptr)) {}

TZoSkinStream::~TZoSkinStream() = default;

AnsiString TZoSkinStream::DisplayName() const {
    return source_->GetCount() > 0 ? source_->SkinName : AnsiString("(empty)");
}

AnsiString TZoSkinStream::GetSkinStore() const {
    const auto* skins = dynamic_cast<TZoSkinCollection*>(Collection());
    const TZoSkinList* list = skins ? skins->List() : nullptr;
    if (list && (list->ComponentState() & csDesigning) && source_->GetCount() > 0)
        return ExtractFileName(source_->SkinName);
    return "(empty)";
}

void TZoSkinStream::WriteSkinStream(TStream* s) { WriteFlagged(s, source_.get(), 1); }

void TZoSkinStream::ReadSkinStream(TStream* s) { ReadFlagged(s, source_.get()); }

// The factory makes each item a TZoSkinStream, which the unchecked casts in Add and Items depend
// on.
TZoSkinCollection::TZoSkinCollection(TZoSkinList* owner)
    : TCollection([](TCollection* c) -> TCollectionItem* { return new TZoSkinStream(c); }), owner_(owner) {}

TPersistent* TZoSkinCollection::GetOwner() { return owner_; }

TZoSkinList::TZoSkinList(TComponent* AOwner)
    : TComponent(AOwner), skins_(std::make_unique<TZoSkinCollection>(this)) {}
