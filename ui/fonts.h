// Fonts by name, found through fontconfig. The faces a Windows machine
// would have are mapped to free ones of the same kind; bold and italic are
// synthesised where the face found has neither.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "controls.h"
#include "form.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace ui {

class FontCache : public TextMeasurer {
public:
    FontCache();
    ~FontCache() override;

    // The family fontconfig is asked for first, for a name a design uses.
    static std::string substituteFor(const std::string& name);

    // The open font for a design font, or nullptr when no face at all is installed.
    TTF_Font* open(const Font& f);

    // The text rendered in the font's colour with an alpha channel, cached;
    // at a scale, in the font opened that many times as high. nullptr for
    // empty text or a missing font.
    SDL_Surface* render(const Font& f, const std::string& text, int scale = 1);

    Rect measure(const Font& font, const std::string& text) override;

    // Renders the texts the form's visible labels show, at scale 1, so that
    // painting it first only copies them.
    void prerender(const Form& form);

private:
    using Key = std::tuple<std::string, int, bool, bool>;
    using TextKey = std::tuple<std::string, int, bool, bool, std::uint32_t, std::string>;
    struct CloseFont {
        void operator()(TTF_Font*) const;
    };
    struct FreeSurface {
        void operator()(SDL_Surface*) const;
    };
    std::map<Key, std::unique_ptr<TTF_Font, CloseFont>> fonts_;
    std::map<TextKey, std::unique_ptr<SDL_Surface, FreeSurface>> texts_;
};

}  // namespace ui
