"""The steps a player takes through the game, written once for whatever shows it: the
game in an X window (vorlix_e2e.Game) and the emulated handheld (the device harness).

A player is a subclass of vorlix_e2e.Watched that gives:
  click(x, y)               a press and release of the first button at display pixel
                            (x, y) of the 320x240 display
  move(x, y)                the pointer to display pixel (x, y), no press
  capture()                 the display as it is now: a vorlix_e2e.Image, its array .a
                            of 240 rows of 320 0xRRGGBB pixels
  check_alive()             raises vorlix_e2e.Failure once the game is gone
  quit_with_escape(timeout) sends Escape; fails unless the game ends with status 0
and may set slack, the factor its waits are stretched by. Watched builds the waits
(wait_until, wait_for_screen) and the canvas steps (click_canvas, move_canvas,
park_pointer, which a player may replace) on them; the screens' waits are in screens.py.
"""

from vorlix_e2e import Failure, display_point, log, shrink
import screens as S


def swap(player, a, b):
    """Presses cell a, then cell b, then parks the pointer."""
    player.click_canvas(*S.cell_centre(*a))
    player.click_canvas(*S.cell_centre(*b))
    player.park_pointer()


def no_line_swap(board):
    """Two neighbours with different faces whose exchange makes no line."""
    good = set(S.moves_on(board))
    for col in range(S.SIZE - 1):
        for row in range(S.SIZE):
            pair = ((col, row), (col + 1, row))
            if pair not in good and board[pair[0]] != board[pair[1]]:
                return pair
    raise Failure("every swap on this board makes a line:\n" + S.board_text(board))


def choose_and_play(player, assets, moves=True):
    """From the mode choice with moves marked: marks time unless moves, then Play."""
    if not moves:
        S.press(player, assets, S.CHOICE_TIME)
        player.park_pointer()
        S.wait_choice(player, assets, moves_chosen=False)
    S.press(player, assets, S.CHOICE_PLAY)
    player.park_pointer()


def start_game(player, assets, moves=True):
    """From the instructions into a game in the chosen mode (its board still dropping)."""
    S.press(player, assets, S.INSTRUCTIONS_PLAY)
    player.park_pointer()
    S.wait_choice(player, assets, moves_chosen=True)
    choose_and_play(player, assets, moves)


def new_game(player, assets, moves=True):
    """From a game, New game and into another in the chosen mode."""
    S.press(player, assets, S.GAME_NEW)
    player.park_pointer()
    S.wait_choice(player, assets, moves_chosen=True)
    choose_and_play(player, assets, moves)


def wait_selected(player, cell, clean, timeout=5):
    """Presses a cell and waits for the selector's frame around it; clean: the game
    screen with nothing selected."""
    frame = S.selector_frame(cell)
    player.click_canvas(*S.cell_centre(*cell))
    player.park_pointer()
    player.wait_until("the selector around %s" % (cell,),
                      lambda: S.ratio_on(player.capture(), clean, frame) < 0.9, timeout)
    return frame


def clean_board(assets):
    """The game screen as it shows with nothing on its board, at display size."""
    return shrink(S.game_background(assets))


def run_out_of_energy(player, assets, timeout=40):
    """In a time game: waits for the game-over screen. The energy drains by itself; the
    game notices it at the pointer's next crossing of a cell's edge, so the pointer
    goes back and forth between two cells meanwhile. Returns the game-over shot."""
    spots = [display_point(*S.cell_centre(0, 0)), display_point(*S.cell_centre(1, 0))]
    turn = [0]

    def nudge():
        turn[0] ^= 1
        player.move(*spots[turn[0]])
    return S.wait_gameover(player, assets, timeout=timeout, nudge=nudge)


def went_back(player, reader, assets, board, score_before, timeout=30):
    """After a swap that makes no line: the board settles as it was dealt and the score's
    picture is unchanged (score_before: its signature before the swap)."""
    back, shot = S.wait_board(player, reader, assets, settle=1.0, timeout=timeout)
    if back != board:
        raise Failure("a swap without a line changed the board:\n" + S.board_text(back))
    if S.signature(shot, S.score_pixels()) != score_before:
        raise Failure("a swap without a line changed the score")


def scoring_swap(player, reader, assets, board, move, score_before, timeout=30):
    """Swaps the two cells of move, which makes a line: the score's picture must change,
    and the board settle changed, with no line left. Returns the board after."""
    a, b = move
    log("   swapping %s and %s" % (a, b))
    swap(player, a, b)
    score = S.score_pixels()

    def scored():
        shot = player.capture()
        return shot if S.signature(shot, score) != score_before else None
    player.wait_until("the score to change", scored, timeout)

    after, shot = S.wait_board(player, reader, assets, timeout=max(timeout, 30))
    log("   board after the move:\n" + S.board_text(after))
    if after == board:
        raise Failure("the board did not change after a scoring swap")
    if S.lines_on(after):
        raise Failure("lines are left on the board after the move:\n" + S.board_text(after))
    if S.signature(shot, score) == score_before:
        raise Failure("the score went back to its old picture")
    return after


def moves_game(game, assets, allowed=None, watch_loading=True):
    """A game from its start: the loading screen followed (unless not watch_loading),
    both modes chosen in turn, a swap that makes no line and goes back, a scoring swap,
    New game back to the mode choice, and Escape; nothing printed but the lines
    allowed(line) accepts, as check_quiet takes it. game: a vorlix_e2e.Game."""
    reader = S.BoardReader(assets)
    loading = S.LoadingScreen(assets) if watch_loading else None
    _, states = S.reach_instructions(game, assets, loading)
    if watch_loading:
        log("   loading bar: %d different pictures seen" % states)

    S.choose_both_modes(game, assets)
    board, shot, moves = S.deal_with_a_move(game, reader, assets)
    log("   dealt board:\n" + S.board_text(board))

    score = S.score_pixels()
    score_before = S.signature(shot, score)

    # A swap that makes no line: the faces go back, nothing scores.
    # The swap there and back is over too quickly to be sure of catching it; what
    # stays is the selection: its frame comes with the first press and goes with the
    # second, as the swap starts.
    a, b = no_line_swap(board)
    log("   swapping %s and %s, which makes no line" % (a, b))
    clean = clean_board(assets)
    frame = wait_selected(game, a, clean)
    game.click_canvas(*S.cell_centre(*b))
    game.park_pointer()
    game.wait_for_screen("the selector around %s to go as the swap starts" % (a,), clean,
                         frame, ratio=1.0, timeout=5)
    went_back(game, reader, assets, board, score_before)
    scoring_swap(game, reader, assets, board, moves[0], score_before, timeout=20)

    # New game leads back to the mode choice, on moves.
    S.press(game, assets, S.GAME_NEW)
    game.park_pointer()
    S.wait_choice(game, assets, moves_chosen=True)
    game.quit_with_escape()
    game.check_quiet(allowed)
