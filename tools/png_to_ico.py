#!/usr/bin/env python3
"""Windows icon file from PNG pictures: tools/png_to_ico.py OUT.ico IN.png ... (each square,
256 pixels at most). The icon holds each picture as it is (PNG in ICO, as Windows reads it)."""
import struct
import sys


def size_of(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    width, height = struct.unpack(">II", png[16:24])
    if width != height or width > 256:
        raise SystemExit(f"a picture of {width}x{height}: an icon's are square, 256 at most")
    return width


def main():
    out, names = sys.argv[1], sys.argv[2:]
    pictures = [open(name, "rb").read() for name in names]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    entries, offset = b"", 6 + 16 * len(pictures)
    for png in pictures:
        size = size_of(png) % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(out, "wb") as ico:
        ico.write(header + entries + b"".join(pictures))


if __name__ == "__main__":
    main()
