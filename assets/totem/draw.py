#!/usr/bin/env python3
"""Draws Totem_Korvash.zip, the built-in resource pack. Run it by hand after a change; the build only embeds the result.

The launcher recognises an installed copy by its digest, so players who have the old bytes will be told that the file
is somebody else's."""
import pathlib
import struct
import zipfile
import zlib

# A copper owl with amethyst eyes.
TOTEM = """
................
...oo......oo...
...oLo....oCo...
...oLLooooCCo...
...oLLLCCCCDo...
...oWVWCCWVWo...
...oWVWGGWVWo...
...oCCCGGCCDo...
.ooooDCCCCDoooo.
oLLCoLGCCGDoCCDo
.oCDoLCGGCDoCDo.
..oooLCCCCDooo..
....oLGCCGDo....
.....oCGGDo.....
.....oDooDo.....
......o..o......
""".split()
COLOURS = {".": "00000000", "o": "3a2018ff", "L": "f0a868ff", "C": "c8743cff", "D": "8f4a2aff", "G": "5fc9a8ff",
           "W": "f6ecffff", "V": "7d50e0ff"}
MCMETA = '{"pack":{"description":"Тотем Korvash для Tavrelholm","pack_format":34}}\n'


def png(rows):
    def chunk(name, body):
        return struct.pack(">I", len(body)) + name + body + struct.pack(">I", zlib.crc32(name + body))

    pixels = b"".join(b"\0" + bytes.fromhex("".join(COLOURS[cell] for cell in row)) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


entries = {
    "pack.png": png(TOTEM),
    "pack.mcmeta": MCMETA.encode(),
    "assets/": b"",
    "assets/minecraft/": b"",
    "assets/minecraft/textures/": b"",
    "assets/minecraft/textures/item/": b"",
    "assets/minecraft/textures/item/totem_of_undying.png": png(TOTEM),
}
with zipfile.ZipFile(pathlib.Path(__file__).with_name("Totem_Korvash.zip"), "w") as pack:
    for name, body in entries.items():
        entry = zipfile.ZipInfo(name)
        entry.external_attr = (0o40755 if name.endswith("/") else 0o100644) << 16
        pack.writestr(entry, body)
