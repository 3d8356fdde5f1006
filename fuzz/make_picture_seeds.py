#!/usr/bin/env python3
"""Writes the seed corpus of the picture decoding fuzz target: small pictures of each format.
The first byte of every seed is the format hint the target passes (0 unknown, 10 PCX, 11 TGA)."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "corpus", "picture_decode")


def pcx(width, height, bpp, planes, rows, palette256=None, ega=None):
    bpl = (width * bpp + 7) // 8
    bpl += bpl % 2
    head = struct.pack("<BBBBHHHHHH", 0x0A, 5, 1, bpp, 0, 0, width - 1, height - 1, 96, 96)
    head += bytes(ega or [0] * 48)
    head += bytes([0, planes]) + struct.pack("<HH", bpl, 1) + bytes(58)
    data = bytearray()
    for row in rows:
        for plane in row:
            line = bytes(plane) + bytes(bpl - len(plane))
            for b in line:
                if b >= 0xC0:
                    data += bytes([0xC1, b])
                else:
                    data.append(b)
    tail = b""
    if palette256 is not None:
        tail = b"\x0c" + bytes(palette256)
    return head + bytes(data) + tail


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp(width, height, pixels):
    row = (width * 3 + 3) // 4 * 4
    body = bytearray()
    for y in reversed(range(height)):
        line = bytes(pixels[y * width * 3:(y + 1) * width * 3])
        body += line + bytes(row - len(line))
    head = b"BM" + struct.pack("<IHHI", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return head + info + bytes(body)


def tga(width, height, pixels):
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    return head + bytes(pixels)


GIF_1X1 = bytes.fromhex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b")


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 4, 3
    rgb = [((x * 60) % 256, (y * 80) % 256, 128) for y in range(h) for x in range(w)]
    flat = [c for p in rgb for c in p]
    seeds = {
        "pcx8.bin": bytes([10]) + pcx(w, h, 8, 1, [[[x + y * w for x in range(w)]] for y in range(h)],
                                      palette256=[i % 256 for i in range(768)]),
        "pcx24.bin": bytes([10]) + pcx(w, h, 8, 3, [[[p[c] for p in rgb[y * w:(y + 1) * w]] for c in range(3)]
                                                    for y in range(h)]),
        "pcx1.bin": bytes([10]) + pcx(9, 2, 1, 1, [[[0xAA, 0x80]], [[0x55, 0x00]]]),
        "pcx_ega.bin": bytes([0]) + pcx(8, 2, 1, 4, [[[0xF0], [0x0F], [0xFF], [0x00]]] * 2,
                                        ega=list(range(48))),
        "png.bin": bytes([0]) + png(w, h, flat),
        "bmp.bin": bytes([0]) + bmp(w, h, flat),
        "tga.bin": bytes([11]) + tga(w, h, flat),
        "gif.bin": bytes([0]) + GIF_1X1,
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
