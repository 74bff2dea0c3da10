// Paints a form onto any SDL surface: the window's own surface in the game,
// a surface in memory in the tests. Controls are drawn in creation order,
// buttons last, since a button is a window of its own above the others.
// Controls keep their design coordinates; at a scale above 1 the painter
// draws them that many times larger, for a desktop of high pixel density:
// text from fonts that many times higher, the pictures smoothed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/form.h"
#include "ui/picture.h"
#include "ui/sdl/font_cache.h"

struct SDL_Surface;
struct SDL_Thread;

namespace ui {

// Design pixels as target pixels at a scale (quarter steps from 1), and
// back: design pixel d covers the target's from toTarget(d) up to
// toTarget(d + 1), so that the parts of a form tile its window.
int toTarget(int design, double scale);
Rect toTarget(const Rect& design, double scale);
int toDesign(int target, double scale);

class Painter {
public:
    explicit Painter(FontCache& fonts) : fonts_(fonts) {}
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Target pixels per design pixel.
    double scale = 1;

    // Paints the part of the form inside `area` (in design pixels); nothing
    // outside it is touched.
    void paint(const Form& form, SDL_Surface* target, const Rect& area);

    // Starts making what the form's first paint at this scale takes, its
    // pictures stretched and the texts it shows rendered, on threads of
    // their own, while the window opens; the next paint waits for them.
    void prepare(const Form& form);

private:
    void finishPreparing();
    // Forgets the pictures stretched for another scale than `scale`.
    void dropOtherScales();
    // What of a picture is stretched: the image's part that shows, a
    // button's half for its state.
    static Rect visiblePart(const Image& image, SDL_Surface* pic);
    static Rect glyphPart(const BitBtn& button, SDL_Surface* glyph);
    // Whether an opaque picture covers all of `clip`.
    static bool coveredByPicture(const Form& form, const Rect& clip);
    void paintImage(const Image& image, SDL_Surface* target, const Rect& clip);
    void paintLabel(const Label& label, SDL_Surface* target, const Rect& clip);
    void paintButton(const Form& form, const BitBtn& button, SDL_Surface* target, const Rect& clip);

    // The part `from` of a picture, `scale` times as large and smoothed;
    // made at the first paint and kept. A glyph's colour-keyed pixels become
    // transparent first, since smoothing would smear the key colour.
    SDL_Surface* scaled(SDL_Surface* src, const Rect& from, bool keyed);

    struct Scaled {
        SDL_Surface* source = nullptr;  // held by a reference, so no new picture can take its address
        SDL_Surface* surface = nullptr;
        std::unique_ptr<std::uint32_t[]> pixels;  // the surface's
        Scaled() = default;
        Scaled(const Scaled&) = delete;
        Scaled& operator=(const Scaled&) = delete;
        ~Scaled();
    };
    using ScaledKey = std::tuple<SDL_Surface*, int, int, int, int, double, bool>;

    FontCache& fonts_;
    std::map<ScaledKey, Scaled> scaled_;
    double scaledAt_ = 1;  // what scaled_ holds pictures for
    struct Preparing {
        std::function<void()> work;
        SDL_Thread* thread = nullptr;
    };
    std::vector<std::unique_ptr<Preparing>> preparing_;
};

}  // namespace ui
