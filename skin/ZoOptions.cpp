/*
 * Stores option values within their limits and copies them between objects. The Assign methods of
 * the single option objects copy the fields straight from a source of their own class and hand
 * anything else, null included, to TPersistent::Assign; an OnChange handler is not copied.
 * Blending and shadow call OnChange after a change, while gravitation, dragging and animation are
 * silent, so their owner has to read them when needed. TZoEffectOptions holds three such objects,
 * copies into them and then raises its own event.
 */
#include "skin/ZoOptions.h"

void TZoBlending::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TZoBlending*>(Source)) {
        enabled_ = b->enabled_;
        value_ = b->value_;
        win2k_ = b->win2k_;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

void TZoBlending::Change() {
    if (OnChange) OnChange(this);
}

void TZoBlending::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Change();
}

void TZoBlending::SetValue(int v) {
    if (v == value_) return;
    // Clamped before Change, so a listener reads a value in range: 300 is stored as 255.
    value_ = v < 0 ? 0 : v > 255 ? 255 : v;
    Change();
}

void TZoBlending::SetWin2KBlending(bool v) {
    if (v == win2k_) return;
    win2k_ = v;
    Change();
}

void TZoShadow::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TZoShadow*>(Source)) {
        enabled_ = s->enabled_;
        size_ = s->size_;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

void TZoShadow::Change() {
    if (OnChange) OnChange(this);
}

void TZoShadow::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Change();
}

void TZoShadow::SetSize(int v) {
    if (v == size_) return;
    size_ = v;
    // The field is cleared directly, so one change event covers both. A later positive size does
    // not switch the shadow on again.
    if (size_ <= 0) enabled_ = false;
    if (size_ > 20) size_ = 20;
    Change();
}

void TZoGravitation::Assign(TPersistent* Source) {
    if (auto* g = dynamic_cast<TZoGravitation*>(Source)) {
        enabled_ = g->enabled_;
        size_ = g->size_;
        kind_ = g->kind_;
        return;
    }
    TPersistent::Assign(Source);
}

void TZoGravitation::SetSize(int v) {
    if (v == size_) return;
    size_ = v < 1 ? 1 : v > 50 ? 50 : v;
}

void TZoDragging::Assign(TPersistent* Source) {
    if (auto* d = dynamic_cast<TZoDragging*>(Source)) {
        Sizeable = d->Sizeable;
        Moveable = d->Moveable;
        DragMode = d->DragMode;
        return;
    }
    TPersistent::Assign(Source);
}

void TZoAnimation::Assign(TPersistent* Source) {
    if (auto* a = dynamic_cast<TZoAnimation*>(Source)) {
        Enabled = a->Enabled;
        time_ = a->time_;
        resolution_ = a->resolution_;
        tileCount_ = a->tileCount_;
        Effect = a->Effect;
        Direction = a->Direction;
        return;
    }
    TPersistent::Assign(Source);
}

void TZoAnimation::SetTime(int v) {
    if (v == time_) return;
    time_ = v <= 50 ? 50 : v > 9000 ? 9000 : v;
}

void TZoAnimation::SetResolution(int v) {
    if (v == resolution_) return;
    resolution_ = v <= 0 ? 1 : v > 10 ? 10 : v;
}

void TZoAnimation::SetTileCount(int v) {
    if (v == tileCount_) return;
    tileCount_ = v <= 0 ? 1 : v > 20 ? 20 : v;
}

// The three objects live as long as the group: the setters copy into them and never replace them,
// so pointers from the getters stay valid until the group is destroyed.
TZoEffectOptions::TZoEffectOptions()
    : blending_(new TZoBlending), shadow_(new TZoShadow), animation_(new TZoAnimation) {}

TZoEffectOptions::~TZoEffectOptions() {
    delete animation_;
    delete shadow_;
    delete blending_;
}

void TZoEffectOptions::Assign(TPersistent* Source) {
    // SameKind checks the class before the cast, so form options are not copied into popup menu
    // options.
    if (Source && SameKind(Source)) {
        auto* o = static_cast<TZoEffectOptions*>(Source);
        blending_->Assign(o->blending_);
        shadow_->Assign(o->shadow_);
        animation_->Assign(o->animation_);
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

void TZoEffectOptions::Change() {
    if (OnChange) OnChange(this);
}

void TZoEffectOptions::SetBlending(TZoBlending* v) {
    blending_->Assign(v);
    Change();
}

void TZoEffectOptions::SetShadow(TZoShadow* v) {
    shadow_->Assign(v);
    Change();
}

void TZoEffectOptions::SetAnimation(TZoAnimation* v) {
    animation_->Assign(v);
    Change();
}
