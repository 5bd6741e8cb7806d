"""What each screen of the game should look like, and how a player walks through them.
Shared by the end-to-end tests and the screenshot script."""

import time

import numpy as np

import places as P

from vorlix_e2e import (BOARD_X, BOARD_Y, CELL_DX, CELL_DY, DISPLAY_W, FACE, Failure,
                        cell_centre, cell_corner, display_rect, everything, log, pack565,
                        pixels_in, ratio_on, shrink, signature, stretch_source_col,
                        stretch_source_row)

SIZE = P.board_size

# Buttons, top-left corners on the canvas (sizes come from their pictures).
def _button(box, picture):
    return box.x, box.y, picture


INSTRUCTIONS_PLAY = _button(P.instructions_play_button, "instructions_play_off")
CHOICE_PLAY = _button(P.playchoice_play_button, "playchoice_play_off")
CHOICE_MOVES = _button(P.playchoice_moves_button, "playchoice_moves_off")
CHOICE_TIME = _button(P.playchoice_time_button, "playchoice_time_off")
GAME_PAUSE = _button(P.pause_button, "game_pause_off")
GAME_SOUND = _button(P.sound_button, "game_sounds_off_off")
GAME_NEW = _button(P.new_game_button, "game_newgame_off")
GAME_HINT = _button(P.hint_button, "game_hint_off")
GAMEOVER_PLAY = _button(P.gameover_playagain_button, "gameover_playagain_off")

MOVES_MARK = (P.moves_marker_x, P.mode_marker_y)
TIME_MARK = (P.time_marker_x, P.mode_marker_y)

# Inside the score field, around its centre: two pixels in from the box's sides.
SCORE_BOX = (P.score_box_centre_x - P.score_box_width // 2 + 1,
             P.score_box_centre_y - P.score_box_height // 2, P.score_box_width - 2,
             P.score_box_height)
PROGRESS_BAR = (P.progress_bar.x, P.progress_bar.y)
LOAD_BAR_CENTRE = (P.load_bar_centre_x, P.load_bar_centre_y)
FINAL_SCORE_CENTRE = (P.final_score_centre_x, P.final_score_centre_y)


def button_rect(assets, button):
    x, y, name = button
    w, h = assets.size("graphics/buttons/%s.bmp" % name)
    return x, y, w, h


def button_centre(assets, button):
    x, y, w, h = button_rect(assets, button)
    return x + w // 2, y + h // 2


def press(game, assets, button):
    game.click_canvas(*button_centre(assets, button))


def pixels_of(canvas_rect):
    """Display pixel indexes showing canvas rect (x, y, w, h)."""
    return pixels_in(display_rect(*canvas_rect))


def ring(outer, inner):
    """Display pixels of canvas rect outer that are not in canvas rect inner."""
    return pixels_of(outer) - pixels_of(inner)


# ---------------------------------------------------------------------------
# Loading, title and instructions.

def loading_bar_rect(assets):
    w = h = 0
    names = ["graphics/load_bar_%d.bmp" % i for i in range(6)] + ["graphics/loaded_bar.bmp"]
    for name in names:
        if assets.exists(name):
            pw, ph = assets.size(name)
            w, h = max(w, pw), max(h, ph)
    cx, cy = LOAD_BAR_CENTRE
    return cx - w // 2 - 2, cy - h // 2 - 2, w + 4, h + 4


def loaded_canvas(assets):
    """The loading screen at 100%, without the percentage."""
    canvas = assets.screen("intro")
    cx, cy = LOAD_BAR_CENTRE
    for i in range(6):
        pic = assets.bmp("graphics/load_bar_%d.bmp" % i)
        canvas.blit(pic, cx - pic.w // 2, cy - pic.h // 2)
    bar = assets.bmp("graphics/loaded_bar.bmp")
    canvas.blit(bar, cx - bar.w // 2, cy - bar.h // 2)
    return canvas


def percentage_box():
    cx, cy = LOAD_BAR_CENTRE
    return cx - 45, cy - 15, 90, 30


class LoadingScreen:
    """The loading screen's expected pictures, worked out before the game starts: the
    loader is done within a fraction of a second of the window's opening."""

    # How long the game runs between two looks at it.
    SLICE = 0.002

    def __init__(self, assets):
        self.intro = shrink(assets.screen("intro"))
        self.intro.c565()
        self.full = shrink(loaded_canvas(assets))
        self.full.c565()
        self.bar = pixels_of(loading_bar_rect(assets))
        self.outside = everything() - self.bar
        self.text = pixels_of(percentage_box())
        self.bar_without_text = self.bar - self.text

    def watch(self, game, timeout=60, keep=None):
        """Follows the game from its start until the fade to the second title begins,
        finding its window on the way. The game runs in short slices and is held still
        (SIGSTOP) while each look is read, so what it shows between two looks is never
        missed however slowly the window is read: the full bar with its percentage, which
        the game holds until the fade, is always seen. Returns the number of different
        bar pictures seen; how many steps fall into one slice depends on the machine, so
        the steps themselves are left to the loader's own tests. keep: a list to append
        each different picture to."""
        states, last = [], None
        deadline = time.monotonic() + timeout
        longest, released = 0.0, None
        while True:
            game.hold()
            if released is not None:
                longest = max(longest, time.monotonic() - released)
            try:
                if game.window is None:
                    game.window = game.search_window()
                shot = game.try_capture() if game.window is not None else None
            finally:
                game.release()
                released = time.monotonic()
            if shot is not None:
                if ratio_on(shot, self.intro, self.outside) >= 0.995:
                    seen = signature(shot, self.bar)
                    if seen != (states[-1] if states else None):
                        states.append(seen)
                        if keep is not None:
                            keep.append(shot)
                    last = shot
                elif states:
                    break              # the fade to the second title has begun
            if time.monotonic() > deadline:
                raise Failure("the loading screen was not followed by the second title "
                              "within %d s (%d bar pictures seen)" % (timeout, len(states)))
            time.sleep(self.SLICE)
        log("   the game ran at most %.0f ms between two looks at the loading screen"
            % (1000 * longest))
        r = ratio_on(last, self.full, self.bar_without_text)
        if r < 0.98:
            raise Failure("the finished loading bar does not look full (%.3f)" % r)
        if ratio_on(last, self.intro, self.bar) > 0.9:
            raise Failure("nothing was drawn over the loading bar's place")
        if ratio_on(last, self.full, self.text) > 0.995:
            raise Failure("no percentage is drawn on the bar")
        return len(states)


def wait_background(game, assets, name, timeout=30, ratio=0.995):
    return game.wait_for_screen("the %s screen" % name, shrink(assets.screen(name)),
                                ratio=ratio, timeout=timeout)


def reach_instructions(game, assets, loading=None):
    """From the program's start to the instructions; loading: a LoadingScreen to check
    the loading screen with on the way."""
    seen = loading.watch(game) if loading else None
    game.find_window()
    wait_background(game, assets, "intro2", timeout=30)
    shot = wait_background(game, assets, "instructions", timeout=30)
    return shot, seen


# ---------------------------------------------------------------------------
# Mode choice.

def choice_canvas(assets, moves_chosen):
    canvas = assets.screen("playchoice")
    chosen = assets.bmp("graphics/buttons/playchoice_select.bmp")
    moves_off = assets.bmp("graphics/buttons/playchoice_moves_select_off.bmp")
    time_off = assets.bmp("graphics/buttons/playchoice_time_select_off.bmp")
    if moves_chosen:
        canvas.blit(chosen, *MOVES_MARK)
        canvas.blit(time_off, *TIME_MARK)
    else:
        canvas.blit(moves_off, *MOVES_MARK)
        canvas.blit(chosen, *TIME_MARK)
    return canvas


def choice_rings(assets):
    w, h = assets.size("graphics/buttons/playchoice_select.bmp")
    moves = ring((MOVES_MARK[0], MOVES_MARK[1], w, h), button_rect(assets, CHOICE_MOVES))
    times = ring((TIME_MARK[0], TIME_MARK[1], w, h), button_rect(assets, CHOICE_TIME))
    return moves, times


def wait_choice(game, assets, moves_chosen, timeout=20):
    """Waits for the mode choice showing its marker on moves (or time). The buttons
    themselves are left out: the pointer's passing redraws them."""
    expected = shrink(choice_canvas(assets, moves_chosen))
    other = shrink(choice_canvas(assets, not moves_chosen))
    moves_ring, time_ring = choice_rings(assets)
    rings = moves_ring | time_ring
    if ratio_on(expected, other, rings) > 0.9:
        raise Failure("the mode markers cannot be told apart on screen")
    buttons = set()
    for b in (CHOICE_PLAY, CHOICE_MOVES, CHOICE_TIME):
        buttons |= pixels_of(button_rect(assets, b))
    rest = everything() - buttons - rings
    what = "the mode choice with %s marked" % ("moves" if moves_chosen else "time")

    def test():
        shot = game.capture()
        return shot if (ratio_on(shot, expected, rings) >= 0.98
                        and ratio_on(shot, expected, rest) >= 0.995) else None
    return game.wait_until(what, test, timeout)


# ---------------------------------------------------------------------------
# The game board.

class BoardReader:
    """Tells which face each board cell shows by comparing with every still face drawn
    over the game background."""

    def __init__(self, assets):
        self.assets = assets
        self.faces = assets.still_faces()
        if not self.faces:
            raise Failure("no face pictures in the run directory")
        bg = assets.background("game")
        self.cells = {}
        for col in range(SIZE):
            for row in range(SIZE):
                x0, y0 = cell_corner(col, row)
                xs, ys = display_rect(x0, y0, FACE, FACE)
                # The canvas pixels those display pixels show, and each face over the
                # background there.
                cy = np.array([stretch_source_row(y) for y in ys])[:, None]
                cx = np.array([stretch_source_col(x) for x in xs])[None, :]
                points = (np.array(ys)[:, None] * DISPLAY_W + np.array(xs)[None, :]).ravel()
                under = bg.a[cy, cx]
                expect = []
                for face in self.faces:
                    drawn = face.a[cy - y0, cx - x0]
                    expect.append(pack565(np.where(drawn == 0xFFFFFF, under, drawn)).ravel())
                self.cells[col, row] = (points, np.array(expect))

    def read(self, shot, need=0.97):
        """The board as a dict (col, row) -> kind, or None when a cell matches no face
        well enough (something is moving or drawn over it)."""
        board = {}
        c = shot.c565()
        for (col, row), (points, expect) in self.cells.items():
            shares = np.mean(expect == c[points][None, :], axis=1)
            kind = int(np.argmax(shares))
            if shares[kind] < need:
                return None
            board[col, row] = kind
        return board


def board_text(board):
    return "\n".join(" ".join("%d" % board[col, row] for col in range(SIZE))
                     for row in range(SIZE))


def lines_on(board):
    """Cells that lie in a run of three or more equal faces along a row or a column."""
    found = set()
    for col in range(SIZE):
        for row in range(SIZE):
            k = board[col, row]
            if col + 2 < SIZE and board[col + 1, row] == k and board[col + 2, row] == k:
                found |= {(col, row), (col + 1, row), (col + 2, row)}
            if row + 2 < SIZE and board[col, row + 1] == k and board[col, row + 2] == k:
                found |= {(col, row), (col, row + 1), (col, row + 2)}
    return found


def moves_on(board):
    """Every swap of neighbours that makes a line, as ((col, row), (col, row))."""
    found = []
    for col in range(SIZE):
        for row in range(SIZE):
            for dc, dr in ((1, 0), (0, 1)):
                c2, r2 = col + dc, row + dr
                if c2 >= SIZE or r2 >= SIZE:
                    continue
                b = dict(board)
                b[col, row], b[c2, r2] = b[c2, r2], b[col, row]
                if lines_on(b):
                    found.append(((col, row), (c2, r2)))
    return found


def game_canvas_rest(assets):
    """Display pixels of the game screen that only the background, the drop cover and
    the board frame should cover: outside the board, the score, the bar and buttons."""
    pixels = everything()
    pixels -= pixels_of((BOARD_X - 5, BOARD_Y - 5, CELL_DX * 7 + FACE + 10,
                         CELL_DY * 7 + FACE + 10))
    pixels -= pixels_of(SCORE_BOX)
    w, h = assets.size("graphics/game_progress_bar.bmp")
    pixels -= pixels_of((PROGRESS_BAR[0], PROGRESS_BAR[1], w, h))
    for b in (GAME_PAUSE, GAME_SOUND, GAME_NEW, GAME_HINT):
        pixels -= pixels_of(button_rect(assets, b))
    return pixels


def game_background(assets):
    canvas = assets.screen("game")
    canvas.blit(assets.bmp("graphics/game_dropcover.bmp"), P.drop_cover_x, 0)
    return canvas


def choose_both_modes(game, assets):
    """From the instructions: Play opens the mode choice on moves; time and back move
    the marker. Ends on the mode choice with moves chosen."""
    press(game, assets, INSTRUCTIONS_PLAY)
    game.park_pointer()
    wait_choice(game, assets, moves_chosen=True)
    press(game, assets, CHOICE_TIME)
    game.park_pointer()
    wait_choice(game, assets, moves_chosen=False)
    press(game, assets, CHOICE_MOVES)
    game.park_pointer()
    wait_choice(game, assets, moves_chosen=True)


def deal_with_a_move(game, reader, assets, timeout=30):
    """From the mode choice with moves chosen: Play, and a full first-round board with
    no line on it, at most five kinds, and a move to make. A deal with nothing to play
    starts over with New game, three times at most. Returns (board, shot, moves)."""
    for _ in range(3):
        press(game, assets, CHOICE_PLAY)
        game.park_pointer()
        board, shot = wait_board(game, reader, assets, timeout=timeout)
        if lines_on(board):
            raise Failure("the dealt board already holds lines:\n" + board_text(board))
        kinds = set(board.values())
        if len(kinds) > 5:
            raise Failure("round 1 shows %d kinds of faces, not at most 5" % len(kinds))
        moves = moves_on(board)
        if moves:
            return board, shot, moves
        press(game, assets, GAME_NEW)
        game.park_pointer()
        wait_choice(game, assets, moves_chosen=True)
    raise Failure("three deals in a row without a move")


def wait_board(game, reader, assets, timeout=30, stable=True, settle=0.6):
    """Waits until every cell shows a still face (the drops and banner are over) and,
    with stable, the board has looked the same for settle seconds: between two lines of
    a cascade the landed faces stay still for a moment, longer on a slower machine (the
    game's slack). Returns (board, shot)."""
    settle *= game.slack
    expected = shrink(game_background(assets))
    rest = game_canvas_rest(assets)
    since = [None, None]           # board, time first seen

    def test():
        shot = game.capture()
        board = None
        if ratio_on(shot, expected, rest) >= 0.995:
            board = reader.read(shot)
        if board is None:
            since[0] = None
            return None
        if not stable:
            return board, shot
        now = time.monotonic()
        if board != since[0]:
            since[0], since[1] = board, now
            return None
        return (board, shot) if now - since[1] >= settle else None
    return game.wait_until("a settled board", test, timeout)


def selector_frame(cell):
    """Display pixels of the selector's frame around a cell: its surroundings, less the
    face and the strip beside and below it that the frame never covers."""
    x, y = cell_corner(*cell)
    inset = P.selector_inset
    return (pixels_of((x - inset, y - inset, P.selector_width, P.selector_height))
            - pixels_of((x, y, P.selector_hole_width, P.selector_hole_height)))


def score_pixels():
    return pixels_of(SCORE_BOX)


# ---------------------------------------------------------------------------
# Game over.

def final_score_box():
    cx, cy = FINAL_SCORE_CENTRE
    return cx - 60, cy - 30, 120, 60


def wait_gameover(game, assets, timeout=20, nudge=None):
    """Waits for the game-over background (the final score aside). nudge() runs
    between looks, to give the game the event it reacts to."""
    expected = shrink(assets.screen("gameover"))
    score = pixels_of(final_score_box())
    button = pixels_of(button_rect(assets, GAMEOVER_PLAY))
    rest = everything() - score - button

    def test():
        shot = game.capture()
        if ratio_on(shot, expected, rest) >= 0.995:
            return shot
        if nudge:
            nudge()
        return None
    return game.wait_until("the game-over screen", test, timeout)


def drawn_box(shot, expected, pixels):
    """Bounding box (x0, y0, x1, y1) in display pixels of where shot differs from
    expected within pixels, or None."""
    i = np.sort(np.fromiter(pixels, np.int64, len(pixels)))
    differ = i[shot.c565()[i] != expected.c565()[i]]
    if not len(differ):
        return None
    xs, ys = differ % DISPLAY_W, differ // DISPLAY_W
    return int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max())
