// Compiled with the game's own flags by the test no_sdl_in_game, which
// passes only if SDL's header cannot be found: the game sees the toolkit,
// never the backend's libraries.
#include "game/avt.h"

#include <SDL.h>
