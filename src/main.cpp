// main.cpp: makes the game, shows the loading screen (which runs the whole start-up)
// and runs the event loop until Escape or a quit request. Threads: main thread.
#include "frontend/loader.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

int main() {
    main_game = new Swap_Game();
    // Without SDL there is no display to play on: construction has said so already.
    if (main_game->video_surface == nullptr) return 1;
    screen_intro = main_game->make_screen("graphics/backround_intro.bmp");
    Screen_Layout* intro = main_game->get_screen(screen_intro);
    if (intro != nullptr) intro->set_load_func(load_screen_intro);
    main_game->load_screen(screen_intro);
    main_game->run_game();

    // The shown screen's animator draws through SDL: stop it before the exit handler
    // shuts SDL down underneath it.
    Screen_Layout* shown = main_game->get_screen(main_game->current_screen);
    if (shown != nullptr) shown->stop_animator_engine();
    return 0;
}
