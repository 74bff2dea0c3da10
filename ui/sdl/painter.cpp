#include "ui/sdl/painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "ui/sdl/sdl_picture.h"

namespace ui {

// The scales are quarter steps, so d * scale is exact.
int toTarget(int design, double scale) { return static_cast<int>(std::floor(design * scale)); }

Rect toTarget(const Rect& r, double scale) {
    const int x = toTarget(r.x, scale), y = toTarget(r.y, scale);
    return {x, y, toTarget(r.right(), scale) - x, toTarget(r.bottom(), scale) - y};
}

// The last design pixel that begins at or before `target`.
int toDesign(int target, double scale) { return static_cast<int>(std::ceil((target + 1) / scale)) - 1; }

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
// focus of a push button is drawn. `r` and `clip` are in design pixels; at
// a scale each dot covers its design pixel's target pixels.
void dottedRect(SDL_Surface* target, const Rect& r, const Rect& clip, double s) {
    if (target->format->BytesPerPixel != 4 || r.empty()) return;
    if (SDL_LockSurface(target) != 0) return;
    std::uint32_t rgb = target->format->Rmask | target->format->Gmask | target->format->Bmask;
    auto dot = [&](int x, int y) {
        if (!clip.contains(x, y) || ((x + y) & 1)) return;
        const Rect square = toTarget(Rect{x, y, 1, 1}, s).intersect({0, 0, target->w, target->h});
        for (int py = square.y; py < square.bottom(); ++py) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) + py * target->pitch);
            for (int px = square.x; px < square.right(); ++px) row[px] ^= rgb;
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

// Draws a text's coverage in a colour with its cell's top-left at x, y,
// only inside `clip`. Full coverage gives the colour itself.
void blend(const TextMask& mask, Color c, SDL_Surface* target, int x, int y, const Rect& clip) {
    Rect dest = Rect{x + mask.ink.x, y + mask.ink.y, mask.ink.w, mask.ink.h}.intersect(clip);
    if (dest.empty() || SDL_LockSurface(target) != 0) return;
    const SDL_PixelFormat* f = target->format;
    const int sx = dest.x - x - mask.ink.x, sy = dest.y - y - mask.ink.y;
    const std::uint8_t* src = mask.coverage.data() + sy * mask.ink.w + sx;
    auto mix = [](unsigned from, unsigned to, unsigned a) {  // (from * (255 - a) + to * a) / 255, rounded
        unsigned v = from * (255 - a) + to * a + 128;
        return (v + (v >> 8)) >> 8;
    };
    if (f->BytesPerPixel == 4) {
        const std::uint32_t rgb = f->Rmask | f->Gmask | f->Bmask;
        const std::uint32_t full = SDL_MapRGB(f, c.r, c.g, c.b) & rgb;
        for (int row = 0; row < dest.h; ++row, src += mask.ink.w) {
            auto* line = static_cast<std::uint8_t*>(target->pixels) + (dest.y + row) * target->pitch;
            auto* d = reinterpret_cast<std::uint32_t*>(line) + dest.x;
            for (int i = 0; i < dest.w; ++i) {
                unsigned a = src[i];
                if (a == 0) continue;
                std::uint32_t p = d[i];
                if (a == 255) {
                    d[i] = (p & ~rgb) | full;
                    continue;
                }
                unsigned r = mix((p & f->Rmask) >> f->Rshift, c.r, a), g = mix((p & f->Gmask) >> f->Gshift, c.g, a),
                         b = mix((p & f->Bmask) >> f->Bshift, c.b, a);
                d[i] = (p & ~rgb) | (r << f->Rshift) | (g << f->Gshift) | (b << f->Bshift);
            }
        }
    } else {
        // Any other depth, a pixel at a time through SDL's mapping.
        const int bpp = f->BytesPerPixel;
        for (int row = 0; row < dest.h; ++row, src += mask.ink.w) {
            auto* d = static_cast<std::uint8_t*>(target->pixels) + (dest.y + row) * target->pitch + dest.x * bpp;
            for (int i = 0; i < dest.w; ++i, d += bpp) {
                unsigned a = src[i];
                if (a == 0) continue;
                std::uint32_t p = 0;
                SDL_memcpy(&p, d, static_cast<std::size_t>(bpp));
                std::uint8_t r, g, b;
                SDL_GetRGB(p, f, &r, &g, &b);
                p = SDL_MapRGB(f, static_cast<std::uint8_t>(mix(r, c.r, a)), static_cast<std::uint8_t>(mix(g, c.g, a)),
                               static_cast<std::uint8_t>(mix(b, c.b, a)));
                SDL_memcpy(d, &p, static_cast<std::size_t>(bpp));
            }
        }
    }
    SDL_UnlockSurface(target);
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
    // In memory SDL does not clear first: the stretch writes every pixel,
    // and at scale 3 the face's 23 MB cleared cost as much again.
    const int bigW = toTarget(from.w, scale), bigH = toTarget(from.h, scale);
    entry.pixels.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(bigW) * static_cast<std::size_t>(bigH)]);
    SDL_Surface* big = entry.pixels ? SDL_CreateRGBSurfaceWithFormatFrom(entry.pixels.get(), bigW, bigH, 32, bigW * 4,
                                                                         SDL_PIXELFORMAT_ARGB8888)
                                    : nullptr;
    if (part && big) {
        if (keyed) {
            // The picture's colour key is set: its transparent pixels take
            // the colour that shows through them, so that the smoothed edge
            // fades into the button face.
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
    if (!entry.surface) entry.pixels.reset();
    return entry.surface;
}

Painter::~Painter() { finishPreparing(); }

void Painter::dropOtherScales() {
    // A new scale draws every picture anew: those of the old one would only
    // hold memory.
    if (scale == scaledAt_) return;
    scaled_.clear();
    scaledAt_ = scale;
}

void Painter::prepare(const Form& form) {
    finishPreparing();
    dropOtherScales();
    // What the threads work on is taken here: they never see the form,
    // which may be gone before they end, and each picture is kept alive.
    struct Stretch {
        std::shared_ptr<Picture::Decoded> keep;
        SDL_Surface* picture;
        Rect from;
        bool keyed;
    };
    std::vector<Stretch> stretches;
    std::vector<std::pair<Font, std::string>> texts;
    for (const Control* c : form.controls()) {
        if (!c->visible()) continue;
        if (auto* label = dynamic_cast<const Label*>(c)) texts.emplace_back(label->font(), label->caption());
        if (scale == 1) continue;
        if (auto* image = dynamic_cast<const Image*>(c))
            if (SDL_Surface* pic = surfaceOf(image->picture()))
                stretches.push_back({image->picture().decoded(), pic, visiblePart(*image, pic), false});
        if (auto* button = dynamic_cast<const BitBtn*>(c))
            if (SDL_Surface* glyph = surfaceOf(button->glyph()))
                stretches.push_back({button->glyph().decoded(), glyph, glyphPart(*button, glyph), true});
    }
    auto start = [this](std::function<void()> work) {
        auto& p = *preparing_.emplace_back(std::make_unique<Preparing>());
        p.work = std::move(work);
        // SDL's threads, which free SDL's per-thread error slot as they end.
        p.thread = SDL_CreateThread(
            [](void* data) {
                try {
                    static_cast<Preparing*>(data)->work();
                } catch (...) {
                    // What is missing is made, or given up, at the paint.
                }
                return 0;
            },
            "brimvale-paint", &p);
        if (!p.thread) preparing_.pop_back();  // the paint makes it
    };
    // At scale 3 the face's stretch and the reel digits' rendering each
    // take about as long as the window's opening.
    if (!stretches.empty())
        start([this, stretches = std::move(stretches)] {
            for (const Stretch& s : stretches) scaled(s.picture, s.from, s.keyed);
        });
    start([this, texts = std::move(texts), s = scale] {
        for (const auto& [font, text] : texts) fonts_.render(font, text, s);
    });
}

void Painter::finishPreparing() {
    for (auto& p : preparing_) SDL_WaitThread(p->thread, nullptr);
    preparing_.clear();
}

bool Painter::coveredByPicture(const Form& form, const Rect& clip) {
    for (const Control* c : form.controls()) {
        auto* image = dynamic_cast<const Image*>(c);
        if (!image || !image->visible() || image->bounds().intersect(clip) != clip) continue;
        const SDL_Surface* pic = surfaceOf(image->picture());
        if (pic && pic->format->Amask == 0 && !SDL_HasColorKey(const_cast<SDL_Surface*>(pic)) &&
            pic->w >= image->bounds().w && pic->h >= image->bounds().h)
            return true;
    }
    return false;
}

void Painter::paint(const Form& form, SDL_Surface* target, const Rect& area) {
    if (!preparing_.empty() && SDL_LockSurface(target) == 0) {
        // While the threads finish, the window's fresh memory is brought in
        // a page at a time, as the paint would otherwise fault it in.
        auto* bytes = static_cast<volatile std::uint8_t*>(target->pixels);
        const std::size_t size = static_cast<std::size_t>(target->pitch) * static_cast<std::size_t>(target->h);
        for (std::size_t at = 0; at < size; at += 4096) bytes[at] = bytes[at];
        SDL_UnlockSurface(target);
    }
    finishPreparing();
    dropOtherScales();
    Rect clip = area.intersect({0, 0, toDesign(target->w - 1, scale) + 1, toDesign(target->h - 1, scale) + 1});
    if (clip.empty()) return;
    SDL_Rect sdlClip = sdl(toTarget(clip, scale));
    SDL_SetClipRect(target, &sdlClip);
    // The form's colour only where no picture hides it: under the face it
    // would be a whole window's pixels written for nothing.
    if (!coveredByPicture(form, clip)) fill(target, toTarget(clip, scale), form.color);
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

Rect Painter::visiblePart(const Image& image, SDL_Surface* pic) {
    // A row more than the control shows, so that its last row is smoothed
    // towards the row below as in the whole picture.
    return {0, 0, std::min(pic->w, image.bounds().w + 1), std::min(pic->h, image.bounds().h + 1)};
}

Rect Painter::glyphPart(const BitBtn& button, SDL_Surface* glyph) {
    // The pair holds the enabled picture on the left, the disabled one on
    // the right; the lower-left pixel's colour is transparent.
    const int half = glyph->w / 2;
    return {button.enabled() ? 0 : half, 0, half, glyph->h};
}

void Painter::paintImage(const Image& image, SDL_Surface* target, const Rect& clip) {
    SDL_Surface* pic = surfaceOf(image.picture());
    if (pic && scale != 1) pic = scaled(pic, visiblePart(image, pic), false);
    if (!pic) return;
    const Rect& b = image.bounds();
    blit(pic, {0, 0, pic->w, pic->h}, target, toTarget(b.x, scale), toTarget(b.y, scale),
         toTarget(clip.intersect(b), scale));
}

void Painter::paintLabel(const Label& label, SDL_Surface* target, const Rect& clip) {
    // Rendered at the scaled size rather than stretched, so it stays sharp.
    auto text = fonts_.render(label.font(), label.caption(), scale);
    if (!text || text->ink.empty()) return;
    const Rect b = toTarget(label.bounds(), scale);
    int x = b.x;
    // Centred on the ink, the pixels a player sees: a slanted digit's cell
    // leans out on one side.
    if (label.alignment() == Alignment::Center) x = b.x + (b.w - text->ink.w) / 2 - text->ink.x;
    if (label.alignment() == Alignment::Right) x = b.right() - text->w;
    // Cut off at the label's box, as a label of fixed size is.
    blend(*text, label.font().color, target, x, b.y, toTarget(clip.intersect(label.bounds()), scale));
}

void Painter::paintButton(const Form& form, const BitBtn& button, SDL_Surface* target, const Rect& clip) {
    const Rect& b = button.bounds();
    Rect inside = clip.intersect(b);
    fill(target, toTarget(inside, scale), clBtnFace);
    int offset = 0;
    if (button.down()) {
        // Pushed in: the picture moves one pixel down and right, uncovering
        // a dark line along the top and the left.
        fill(target, toTarget(Rect{b.x, b.y, b.w, 1}.intersect(inside), scale), clBtnShadow);
        fill(target, toTarget(Rect{b.x, b.y, 1, b.h}.intersect(inside), scale), clBtnShadow);
        offset = 1;
    }
    if (SDL_Surface* glyph = surfaceOf(button.glyph())) {
        const Rect from = glyphPart(button, glyph);
        if (scale == 1) {
            blit(glyph, from, target, b.x + offset, b.y + offset, inside);
        } else if (SDL_Surface* big = scaled(glyph, from, true)) {
            blit(big, {0, 0, big->w, big->h}, target, toTarget(b.x + offset, scale), toTarget(b.y + offset, scale),
                 toTarget(inside, scale));
        }
    }
    if (button.focused() && form.active())
        dottedRect(target, {b.x + 4, b.y + 4, b.w - 8, b.h - 8}, inside, scale);
}

}  // namespace ui
