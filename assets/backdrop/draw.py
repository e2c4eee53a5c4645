#!/usr/bin/env python3
"""Draws dusk.png, the window's backdrop. Run it by hand after a change; the build only embeds the result."""
import math
import pathlib
import random
import struct
import zlib

WIDTH, HEIGHT = 600, 350
SUN = (392, 176)
SHORE = 238
SKY = [(0, 0x14122B), (60, 0x241C4D), (112, 0x4A3485), (150, 0x8A52A3), (182, 0xDB7A8E), (212, 0xFFB77D), (HEIGHT, 0xFFD9A0)]

rng = random.Random(21)
pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]


def rgb(colour):
    return colour if isinstance(colour, tuple) else (colour >> 16, colour >> 8 & 255, colour & 255)


def mix(a, b, share):
    return tuple(x + (y - x) * min(1, max(0, share)) for x, y in zip(rgb(a), rgb(b)))


def fill(x, y, width, height, colour, alpha=1.0):
    for row in range(max(0, y), min(HEIGHT, y + height)):
        for column in range(max(0, x), min(WIDTH, x + width)):
            pixels[row][column] = mix(pixels[row][column], colour, alpha)


def glow(centre_x, centre_y, radius, colour, strength, cell=2):
    for y in range(centre_y - radius, centre_y + radius, cell):
        for x in range(centre_x - radius, centre_x + radius, cell):
            nearness = 1 - math.hypot(x - centre_x, y - centre_y) / radius
            if nearness > 0:
                fill(x, y, cell, cell, colour, strength * nearness**2)


def block(x, y, size, colour, grain):
    shade = rng.uniform(-grain, grain)
    for row in range(0, size, 2):
        for column in range(0, size, 2):
            fleck = shade + rng.uniform(-grain, grain)
            fill(x + column, y + row, 2, 2, mix(colour, 0xFFFFFF if fleck > 0 else 0, abs(fleck) * (0.3 if fleck > 0 else 1.6)))


def sky():
    for y in range(0, HEIGHT, 2):
        (top, upper), (bottom, lower) = next(pair for pair in zip(SKY, SKY[1:]) if pair[1][0] > y)
        fill(0, y, WIDTH, 2, mix(upper, lower, (y - top) / (bottom - top)))
    for _ in range(130):
        y = int(rng.random() ** 1.6 * 120)
        fill(rng.randrange(WIDTH), y, 1, 1, 0xF2F2F4, rng.uniform(0.2, 0.9) * (1 - y / 130))
    glow(*SUN, 170, 0xFFB070, 0.6)
    for half, alpha in ((25, 0.14), (21, 0.25), (17, 1)):
        fill(SUN[0] - half, SUN[1] - half, 2 * half, 2 * half, 0xFFF0C8, alpha)


def clouds():
    for x, y, length in ((232, 58, 84), (450, 84, 104), (300, 118, 72), (120, 132, 92), (418, 146, 64), (520, 36, 60), (262, 160, 52)):
        body = mix(0x4B3A86, 0xE592A8, (y - 30) / 130)
        fill(x, y, length, 6, body, 0.6)
        fill(x + length // 5, y - 4, length // 2, 4, body, 0.6)
        fill(x + length // 3, y + 6, length // 2, 2, mix(body, 0xFFD2A8, 0.5), 0.6)
        fill(x, y + 5, length, 1, mix(body, 0xFFD2A8, 0.5), 0.5)


def ridge(size, height, roughness, phase, colour, haze):
    """A far range of hills that parts around the sun and fades into the haze over the water."""
    for x in range(0, WIDTH, size):
        waves = sum(math.sin(x / period + phase * period) * weight for period, weight in ((53, 1), (23, 0.5), (9, 0.2)))
        opening = 1 - 0.72 * math.exp(-(((x - SUN[0]) / 85) ** 2))
        top = SHORE - max(1, round((height + waves * roughness) * opening / size)) * size
        for y in range(top, SHORE, size):
            fill(x, y, size, size, mix(colour, haze, ((y - SHORE + height) / height) * 0.5 + rng.uniform(0, 0.04)))
        fill(x, top, size, 1, 0xFFC49A, 0.45 * math.exp(-(((x - SUN[0]) / 190) ** 2)))


def lake():
    for y in range(SHORE, HEIGHT):
        depth = (y - SHORE) / (HEIGHT - SHORE)
        ripple = rng.choice((-4, -2, 0, 0, 2, 4)) if y % 2 else 0
        mirrored = pixels[2 * SHORE - 1 - y]
        pixels[y] = [mix(mirrored[min(WIDTH - 1, max(0, x + ripple))], 0x1C1842, 0.42 + depth * 0.55) for x in range(WIDTH)]
    for y in range(SHORE + 1, SHORE + 84, 3):
        length = rng.randrange(8, 30)
        fill(SUN[0] - length // 2 + rng.randrange(-12, 13), y, length, 1, 0xFFD9A0, 0.7 * (1 - (y - SHORE) / 90))


def spruce(x, ground, tiers, size=6):
    fill(x, ground - 2 * size, size, 2 * size, 0x241A2A)
    for row in range(2 * tiers + 1):
        reach = 0 if row == 0 else (row + 1) // 4 + row % 2
        y = ground - (2 * tiers + 3 - row) * size
        for column in range(-reach, reach + 1):
            block(x + column * size, y, size, 0x1A2A38, 0.06)
        fill(x + reach * size + size - 1 if x < SUN[0] else x - reach * size, y, 1, size, 0xE8927C, 0.4)


def bank(left, tops, size=8):
    for index, top in enumerate(tops):
        x = left + index * size
        for y in range(top, HEIGHT, size):
            block(x, y, size, mix(0x33243C, 0x17141F, (y - top) / 48), 0.07)
        for column in range(0, size, 2):
            fill(x + column, top, 2, rng.choice((2, 3, 4)), mix(0x2F4D48, 0x3F6150, rng.random()))
        fill(x, top, size, 1, 0xD9A078, 0.35)


def tower(x, ground):
    """The watchtower of Tavrelholm, with a hall beside it."""
    for y in range(ground - 20, ground, 4):
        for column in range(x + 20, x + 56, 4):
            block(column, y, 4, 0x3D2C42, 0.06)
    for step in range(5):
        for column in range(x + 16 + 4 * step, x + 60 - 4 * step, 4):
            block(column, ground - 24 - 4 * step, 4, 0x261D38, 0.06)
    for y in range(ground - 68, ground, 4):
        for column in range(x, x + 24, 4):
            block(column, y, 4, mix(0x5A4468, 0x302848, (column - x) / 16), 0.06)
    for step in range(8):
        for column in range(x - 4 + 2 * step, x + 28 - 2 * step, 2):
            block(column, ground - 72 - 3 * step, 4, 0x2B2050, 0.04)
    fill(x + 12, ground - 106, 1, 14, 0x1B1630)
    fill(x + 13, ground - 106, 9, 3, 0xAF98FF)
    fill(x + 13, ground - 103, 6, 2, 0x8D78DE)
    for left, top, height in ((10, 58, 8), (10, 34, 6), (9, 10, 10), (32, 14, 6), (44, 14, 6)):
        glow(x + left + 2, ground - top + 3, 16, 0xFFB35C, 0.5)
        fill(x + left, ground - top, 6 if top == 10 else 4, height, 0xFFD27F)


def save(path):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes(round(channel) for pixel in row for channel in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


sky()
clouds()
ridge(4, 84, 17, 0.31, 0x6B4A98, 0xD685A0)
ridge(4, 54, 13, 0.77, 0x47367A, 0x9A62A0)
ridge(6, 26, 9, 0.13, 0x2C2556, 0x4F3A7C)
lake()
bank(440, [270, 262, 262, 246, 238, 230, 222, 222, 222, 222, 222, 222, 222, 222, 222, 214, 214, 206, 206, 206])
tower(492, 222)
spruce(578, 206, 4)
bank(0, [222] * 4 + [230] * 5 + [238] * 4 + [246] * 5 + [254] * 4 + [262] * 3 + [270] * 3 + [278] * 4 + [286] * 3 + [294] * 3 + [302, 310, 318, 334])
bank(408, [334, 310, 294, 278])
for tree in ((10, 222, 5), (58, 230, 4), (112, 246, 3), (160, 254, 2)):
    spruce(*tree)
for _ in range(16):
    firefly = rng.randrange(30, 290), rng.randrange(214, 266)
    glow(*firefly, 4, 0xFFE08A, 0.4, cell=1)
    fill(*firefly, 1, 1, 0xFFF0B0)
save(pathlib.Path(__file__).with_name("dusk.png"))
