#!/usr/bin/env python3
"""Writes the seed corpora of the project-file container and stream-filter fuzz targets.

Every seed is built here from the file layout: record framing, the gzip form of the stream filter
(raw deflate ending at a sync flush), the rotor cipher behind its "crypt." header, and RC4 keyed
with the MD5 of the password for whole protected files. Run from the repository root.
"""
import hashlib
import os
import struct
import zlib

PASSWORD = b"pw"
FORMULA_RECORD = 0x0321


def gzip_form(data):
    c = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, -15, 8)
    return bytes([0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0x0B]) + c.compress(data) + c.flush(zlib.Z_SYNC_FLUSH)


def rotor_encipher(key, data):
    n = len(key)
    expanded, b = [], 0
    for i in range(72):
        b = (b + (key[i % n] + i) * 17) % 256
        expanded.append((key[i % n] * b + key[(i + 1) % n]) % 256)
    rotors = [expanded[0:23], expanded[23:47], expanded[47:72]]
    pos, feedback, out = [0, 0, 0], 0, bytearray()
    for x in data:
        k = 0
        for j in range(3):
            k ^= rotors[j][pos[j]]
            pos[j] = (pos[j] + 1) % len(rotors[j])
        feedback = x ^ k ^ feedback
        out.append(feedback)
    return bytes(out)


def crypt_form(key, data):
    return rotor_encipher(key, b"crypt." + struct.pack("<I", len(key)) + data)


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for x in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(x ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def record(tag, data):
    return struct.pack("<HH", tag, len(data)) + data


def mark(tag):
    return struct.pack("<H", tag)


def trailer(body):
    total, rot = 0, 0
    for x in body:
        total = (total + x) & 0xFFFF
        rot ^= x
        rot = ((rot << 1) | (rot >> 15)) & 0xFFFF
    return struct.pack("<HHHHHI", 0x0FFF, 10, 10, total, rot, len(body))


def project(embedded, extra=b""):
    body = b"UOCF" + record(4, b"info") + mark(0x4001) + mark(0x4002)
    body += record(0x0100, b"body\0") + record(FORMULA_RECORD, b"12345@SUM(ALL,\x01\x05)")
    body += record(FORMULA_RECORD, b"12345\x01\x07/@sum(all,\x01\x07)") + extra
    body += mark(0x4023)
    for pos in range(0, len(embedded), 0xFF00):
        body += record(0x00AA, embedded[pos:pos + 0xFF00])
    body += mark(0x6023) + mark(0x6002) + mark(0x6001)
    body += record(0x0D0B, b" Compatible with Quorvin 11.0 Embeded zud. Compressed. Saved by build 0.1.0.0\0")
    return body + trailer(body)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    zdx = b"ZD5 object stream seed " * 20
    container = "fuzz/corpus/qvx_container"
    plain = project(gzip_form(zdx))
    write(container, "plain.qvx", plain)
    write(container, "enciphered_stream.qvx", project(crypt_form(PASSWORD, gzip_form(zdx))))
    write(container, "prefixed.qvx", b"\0\0\0\0" + plain)
    write(container, "lenient_group.qvx", project(b"", mark(0x4016) + mark(0x6020) + mark(0x6016)))
    write(container, "protected.qvx", b"protected." + rc4(hashlib.md5(PASSWORD).digest(), plain))

    filters = "fuzz/corpus/stream_filters"
    write(filters, "expand_sync.bin", b"\0" + gzip_form(zdx))
    c = zlib.compressobj(9, zlib.DEFLATED, 31)
    write(filters, "expand_standard.bin", b"\0" + c.compress(zdx) + c.flush())
    write(filters, "expand_plain.bin", b"\0plain text that is not gzip")
    write(filters, "decipher.bin", b"\1" + crypt_form(PASSWORD, gzip_form(zdx)))
    write(filters, "decipher_own_key.bin", b"\2\3abc" + crypt_form(b"abc", b"payload"))
    write(filters, "round_trip.bin", b"\3" + zdx)


if __name__ == "__main__":
    main()
