"""Shows a 320x240 SDL 1.2 display through sdl12-compat, as the game does (a window, no
flags), with a pattern whose every column and row differs from its neighbours; resizes
the window to a panel's size, as a handheld's KMS/DRM SDL 2 makes every window the
panel's size; presents again and saves the X screen.
Usage: sdl12_scaling_probe.py LIBSDL WIDTHxHEIGHT OUT.png   (DISPLAY set)"""
import ctypes
import os
import subprocess
import sys
import time

lib = ctypes.CDLL(sys.argv[1])
lib.SDL_SetVideoMode.restype = ctypes.c_void_p
if lib.SDL_Init(0x20) != 0:  # SDL_INIT_VIDEO
    sys.exit("SDL_Init failed")
surface = lib.SDL_SetVideoMode(320, 240, 16, 0)
if not surface:
    sys.exit("SDL_SetVideoMode failed")
# SDL 1.2's SDL_Surface on a 64-bit machine: w at 16, pitch at 24, pixels at 32.
width = ctypes.c_int.from_address(surface + 16).value
pitch = ctypes.c_uint16.from_address(surface + 24).value // 2
pixels = ctypes.c_void_p.from_address(surface + 32).value
assert width == 320
display = (ctypes.c_uint16 * (pitch * 240)).from_address(pixels)
for y in range(240):
    for x in range(320):
        display[y * pitch + x] = (0xF800 if x % 2 else 0x001F) | (0x07E0 if y % 2 else 0)


def present(times):
    event = ctypes.create_string_buffer(64)
    for _ in range(times):
        while lib.SDL_PollEvent(event):
            pass
        lib.SDL_Flip(ctypes.c_void_p(surface))
        time.sleep(0.05)


present(1)
window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                         str(os.getpid())], check=True, capture_output=True,
                        text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowmove", window, "0", "0",
                "windowsize", window, *sys.argv[2].split("x")], check=True)
present(20)
subprocess.run(["import", "-window", "root", sys.argv[3]], check=True)
lib.SDL_Quit()
