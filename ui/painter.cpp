#include "painter.h"

#include <SDL.h>

namespace ui {

namespace {

SDL_Rect sdl(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

// A rectangle in design pixels as target pixels.
Rect times(const Rect& r, int s) { return {r.x * s, r.y * s, r.w * s, r.h * s}; }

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
// focus of a push button is drawn. `r` and `clip` are in design pixels; at
// a scale each dot is a square of `s` by `s`.
void dottedRect(SDL_Surface* target, const Rect& r, const Rect& clip, int s) {
    if (target->format->BytesPerPixel != 4 || r.empty()) return;
    if (SDL_LockSurface(target) != 0) return;
    std::uint32_t rgb = target->format->Rmask | target->format->Gmask | target->format->Bmask;
    auto dot = [&](int x, int y) {
        if (!clip.contains(x, y) || ((x + y) & 1)) return;
        for (int py = y * s; py < (y + 1) * s; ++py) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) + py * target->pitch);
            for (int px = x * s; px < (x + 1) * s; ++px) row[px] ^= rgb;
        }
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

Painter::Scaled::~Scaled() {
    SDL_FreeSurface(surface);
    SDL_FreeSurface(source);  // only our reference
}

SDL_Surface* Painter::scaled(SDL_Surface* src, const Rect& from, bool keyed) {
    ScaledKey key{src, from.x, from.y, from.w, from.h, scale, keyed};
    if (auto it = scaled_.find(key); it != scaled_.end()) return it->second.surface;
    Scaled& entry = scaled_[key];
    entry.source = src;
    ++src->refcount;
    // The part on its own, with alpha, then stretched in one go.
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, from.w, from.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, from.w * scale, from.h * scale, 32, SDL_PIXELFORMAT_ARGB8888);
    if (part && big) {
        if (keyed) {
            SDL_SetColorKey(src, SDL_TRUE, lowerLeftPixel(src));
            // Transparent pixels take the colour that shows through them, so
            // that the smoothed edge fades into the button face.
            SDL_FillRect(part, nullptr, SDL_MapRGBA(part->format, clBtnFace.r, clBtnFace.g, clBtnFace.b, 0));
        }
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetSurfaceBlendMode(src, &mode);
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);  // copy the alpha as it is
        SDL_Rect s = sdl(from);
        SDL_BlitSurface(src, &s, part, nullptr);
        SDL_SetSurfaceBlendMode(src, mode);
        if (SDL_SoftStretchLinear(part, nullptr, big, nullptr) == 0) {
            bool alpha = keyed || src->format->Amask != 0;
            SDL_SetSurfaceBlendMode(big, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            entry.surface = big;
            big = nullptr;
        }
    }
    SDL_FreeSurface(part);
    SDL_FreeSurface(big);
    return entry.surface;
}

void Painter::paint(const Form& form, SDL_Surface* target, const Rect& area) {
    Rect clip = area.intersect({0, 0, target->w / scale, target->h / scale});
    if (clip.empty()) return;
    SDL_Rect sdlClip = sdl(times(clip, scale));
    SDL_SetClipRect(target, &sdlClip);
    fill(target, times(clip, scale), form.color);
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
    if (pic && scale != 1) pic = scaled(pic, {0, 0, pic->w, pic->h}, false);
    if (!pic) return;
    const Rect& b = image.bounds();
    blit(pic, {0, 0, pic->w, pic->h}, target, b.x * scale, b.y * scale, times(clip.intersect(b), scale));
}

void Painter::paintLabel(const Label& label, SDL_Surface* target, const Rect& clip) {
    // Rendered at the scaled size rather than stretched, so it stays sharp.
    SDL_Surface* text = fonts_.render(label.font(), label.caption(), scale);
    if (!text) return;
    const Rect b = times(label.bounds(), scale);
    int x = b.x;
    if (label.alignment() == Alignment::Center) x = b.x + (b.w - text->w) / 2;
    if (label.alignment() == Alignment::Right) x = b.right() - text->w;
    blit(text, {0, 0, text->w, text->h}, target, x, b.y, times(clip.intersect(label.bounds()), scale));
}

void Painter::paintButton(const Form& form, const BitBtn& button, SDL_Surface* target, const Rect& clip) {
    const Rect& b = button.bounds();
    Rect inside = clip.intersect(b);
    fill(target, times(inside, scale), clBtnFace);
    int offset = 0;
    if (button.down()) {
        // Pushed in: the picture moves one pixel down and right, uncovering
        // a dark line along the top and the left.
        fill(target, times(Rect{b.x, b.y, b.w, 1}.intersect(inside), scale), clBtnShadow);
        fill(target, times(Rect{b.x, b.y, 1, b.h}.intersect(inside), scale), clBtnShadow);
        offset = 1;
    }
    if (SDL_Surface* glyph = button.glyph().surface()) {
        // The pair holds the enabled picture on the left, the disabled one on
        // the right; the lower-left pixel's colour is transparent.
        int half = glyph->w / 2;
        Rect from{button.enabled() ? 0 : half, 0, half, glyph->h};
        if (scale == 1) {
            SDL_SetColorKey(glyph, SDL_TRUE, lowerLeftPixel(glyph));
            blit(glyph, from, target, b.x + offset, b.y + offset, inside);
        } else if (SDL_Surface* big = scaled(glyph, from, true)) {
            blit(big, {0, 0, big->w, big->h}, target, (b.x + offset) * scale, (b.y + offset) * scale,
                 times(inside, scale));
        }
    }
    if (button.focused() && form.active())
        dottedRect(target, {b.x + 4, b.y + 4, b.w - 8, b.h - 8}, inside, scale);
}

}  // namespace ui
