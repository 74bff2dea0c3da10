#include "painter.h"

#include <SDL.h>

namespace ui {

namespace {

SDL_Rect sdl(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

void fill(SDL_Surface* target, const Rect& r, Color c) {
    if (r.empty()) return;
    SDL_Rect rect = sdl(r);
    SDL_FillRect(target, &rect, SDL_MapRGB(target->format, c.r, c.g, c.b));
}

// Copies `src` (the part `from` of it) so that its top-left lands at x, y,
// drawing only inside `clip`.
void blit(SDL_Surface* src, Rect from, SDL_Surface* target, int x, int y, const Rect& clip) {
    Rect dest = Rect{x, y, from.w, from.h}.intersect(clip);
    if (dest.empty()) return;
    SDL_Rect s{from.x + dest.x - x, from.y + dest.y - y, dest.w, dest.h};
    SDL_Rect d = sdl(dest);
    SDL_BlitSurface(src, &s, target, &d);
}

// A dotted rectangle that inverts every other pixel of its outline, as the
// focus of a push button is drawn.
void dottedRect(SDL_Surface* target, const Rect& r, const Rect& clip) {
    if (target->format->BytesPerPixel != 4 || r.empty()) return;
    if (SDL_LockSurface(target) != 0) return;
    auto dot = [&](int x, int y) {
        if (!clip.contains(x, y) || ((x + y) & 1)) return;
        auto* row = static_cast<std::uint8_t*>(target->pixels) + y * target->pitch;
        auto* px = reinterpret_cast<std::uint32_t*>(row) + x;
        std::uint32_t rgb = target->format->Rmask | target->format->Gmask | target->format->Bmask;
        *px ^= rgb;
    };
    for (int x = r.x; x < r.right(); ++x) {
        dot(x, r.y);
        dot(x, r.bottom() - 1);
    }
    for (int y = r.y + 1; y < r.bottom() - 1; ++y) {
        dot(r.x, y);
        dot(r.right() - 1, y);
    }
    SDL_UnlockSurface(target);
}

std::uint32_t lowerLeftPixel(SDL_Surface* s) {
    std::uint32_t px = 0;
    if (SDL_LockSurface(s) != 0) return px;
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + (s->h - 1) * s->pitch;
    SDL_memcpy(&px, row, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    return px;
}

}  // namespace

void Painter::paint(const Form& form, SDL_Surface* target, const Rect& area) {
    Rect clip = area.intersect({0, 0, target->w, target->h});
    if (clip.empty()) return;
    SDL_Rect sdlClip = sdl(clip);
    SDL_SetClipRect(target, &sdlClip);
    fill(target, clip, form.color);
    for (const Control* c : form.controls()) {
        if (!c->visible() || c->bounds().intersect(clip).empty()) continue;
        if (auto* image = dynamic_cast<const Image*>(c)) paintImage(*image, target, clip);
        if (auto* label = dynamic_cast<const Label*>(c)) paintLabel(*label, target, clip);
    }
    for (const Control* c : form.controls()) {
        if (!c->visible() || c->bounds().intersect(clip).empty()) continue;
        if (auto* button = dynamic_cast<const BitBtn*>(c)) paintButton(form, *button, target, clip);
    }
    SDL_SetClipRect(target, nullptr);
}

void Painter::paintImage(const Image& image, SDL_Surface* target, const Rect& clip) {
    SDL_Surface* pic = image.picture().surface();
    if (!pic) return;
    const Rect& b = image.bounds();
    blit(pic, {0, 0, pic->w, pic->h}, target, b.x, b.y, clip.intersect(b));
}

void Painter::paintLabel(const Label& label, SDL_Surface* target, const Rect& clip) {
    SDL_Surface* text = fonts_.render(label.font(), label.caption());
    if (!text) return;
    const Rect& b = label.bounds();
    int x = b.x;
    if (label.alignment() == Alignment::Center) x = b.x + (b.w - text->w) / 2;
    if (label.alignment() == Alignment::Right) x = b.right() - text->w;
    blit(text, {0, 0, text->w, text->h}, target, x, b.y, clip.intersect(b));
}

void Painter::paintButton(const Form& form, const BitBtn& button, SDL_Surface* target, const Rect& clip) {
    const Rect& b = button.bounds();
    Rect inside = clip.intersect(b);
    fill(target, inside, clBtnFace);
    int offset = 0;
    if (button.down()) {
        // Pushed in: the picture moves one pixel down and right, uncovering
        // a dark line along the top and the left.
        fill(target, Rect{b.x, b.y, b.w, 1}.intersect(inside), clBtnShadow);
        fill(target, Rect{b.x, b.y, 1, b.h}.intersect(inside), clBtnShadow);
        offset = 1;
    }
    if (SDL_Surface* glyph = button.glyph().surface()) {
        // The pair holds the enabled picture on the left, the disabled one on
        // the right; the lower-left pixel's colour is transparent.
        SDL_SetColorKey(glyph, SDL_TRUE, lowerLeftPixel(glyph));
        int half = glyph->w / 2;
        Rect from{button.enabled() ? 0 : half, 0, half, glyph->h};
        blit(glyph, from, target, b.x + offset, b.y + offset, inside);
    }
    if (button.focused() && form.active()) dottedRect(target, {b.x + 4, b.y + 4, b.w - 8, b.h - 8}, inside);
}

}  // namespace ui
