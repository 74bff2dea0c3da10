// Paints a form onto any SDL surface: the window's own surface in the game,
// a surface in memory in the tests. Controls are drawn in creation order,
// buttons last, since a button is a window of its own above the others.
#pragma once

#include "fonts.h"
#include "form.h"

struct SDL_Surface;

namespace ui {

class Painter {
public:
    explicit Painter(FontCache& fonts) : fonts_(fonts) {}

    // Paints the part of the form inside `area`; nothing outside it is touched.
    void paint(const Form& form, SDL_Surface* target, const Rect& area);

private:
    void paintImage(const Image& image, SDL_Surface* target, const Rect& clip);
    void paintLabel(const Label& label, SDL_Surface* target, const Rect& clip);
    void paintButton(const Form& form, const BitBtn& button, SDL_Surface* target, const Rect& clip);

    FontCache& fonts_;
};

}  // namespace ui
