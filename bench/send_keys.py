#!/usr/bin/env python3
"""Types keys into the X display through the XTest extension and prints, for each key, the
moment it was sent (CLOCK_MONOTONIC nanoseconds), so a key log on the same clock gives the
latency from the keyboard to the game.

usage: send_keys.py KEYSYM COUNT INTERVAL_MS
"""
import ctypes
import random
import sys
import time

def main():
    keysym_name, count, interval_ms = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("send_keys: cannot open the display")
    keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(keysym_name.encode()))
    if keycode == 0:
        sys.exit(f"send_keys: no key for {keysym_name}")
    for _ in range(count):
        xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
        sent = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        x11.XFlush(display)
        print(sent, flush=True)
        xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
        x11.XSync(display, 0)
        # Spread the keys over the program's wait so they do not all land at one phase of it.
        time.sleep(interval_ms / 1000.0 * random.uniform(0.5, 1.5))
    x11.XCloseDisplay(display)

main()
