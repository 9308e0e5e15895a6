"""Writes dejavu_advances.inc: the advance widths of the three DejaVu faces that figure text is
drawn in (Sans, Sans Bold, Sans Mono), read from the installed font files' cmap and hmtx tables,
and the side bearings of the printable ASCII characters (from hmtx and glyf), where a text's ink
begins and ends inside its first and last advance.

Run from this folder: python3 dejavu_advances.py > dejavu_advances.inc
"""

import struct
import sys

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FACES = [("kSansAdvances", "DejaVuSans.ttf"), ("kSansBoldAdvances", "DejaVuSans-Bold.ttf"),
         ("kSansMonoAdvances", "DejaVuSansMono.ttf")]


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        out[tag.decode("ascii")] = (offset, length)
    return out


def character_map(data, where):
    """Code point -> glyph id, from the Unicode subtables (format 12 when present, then 4)."""
    base = where["cmap"][0]
    count = struct.unpack(">H", data[base + 2:base + 4])[0]
    subtables = {}
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i:base + 12 + 8 * i])
        subtables[(platform, encoding)] = base + offset
    glyphs = {}
    if (3, 10) in subtables:
        s = subtables[(3, 10)]
        assert struct.unpack(">H", data[s:s + 2])[0] == 12
        groups = struct.unpack(">I", data[s + 12:s + 16])[0]
        for g in range(groups):
            first, last, glyph = struct.unpack(">III", data[s + 16 + 12 * g:s + 28 + 12 * g])
            for c in range(first, last + 1):
                glyphs[c] = glyph + c - first
    s = subtables[(3, 1)]
    fmt, _, _, seg_x2 = struct.unpack(">HHHH", data[s:s + 8])
    assert fmt == 4
    segs = seg_x2 // 2
    ends = struct.unpack(">%dH" % segs, data[s + 14:s + 14 + seg_x2])
    starts = struct.unpack(">%dH" % segs, data[s + 16 + seg_x2:s + 16 + 2 * seg_x2])
    deltas = struct.unpack(">%dh" % segs, data[s + 16 + 2 * seg_x2:s + 16 + 3 * seg_x2])
    range_at = s + 16 + 3 * seg_x2
    ranges = struct.unpack(">%dH" % segs, data[range_at:range_at + seg_x2])
    for i in range(segs):
        for c in range(starts[i], ends[i] + 1):
            if c == 0xFFFF:
                continue
            if ranges[i] == 0:
                glyph = (c + deltas[i]) & 0xFFFF
            else:
                at = range_at + 2 * i + ranges[i] + 2 * (c - starts[i])
                glyph = struct.unpack(">H", data[at:at + 2])[0]
                if glyph:
                    glyph = (glyph + deltas[i]) & 0xFFFF
            if glyph:
                glyphs.setdefault(c, glyph)
    return glyphs


def glyph_right(data, where, glyph):
    """The glyph's xMax from its glyf header; None for a glyph without outline."""
    head = where["head"][0]
    long_offsets = struct.unpack(">h", data[head + 50:head + 52])[0] == 1
    loca = where["loca"][0]
    if long_offsets:
        start, end = struct.unpack(">II", data[loca + 4 * glyph:loca + 4 * glyph + 8])
    else:
        start, end = (2 * v for v in struct.unpack(">HH", data[loca + 2 * glyph:loca + 2 * glyph + 4]))
    if start == end:
        return None
    at = where["glyf"][0] + start
    return struct.unpack(">h", data[at + 6:at + 8])[0]


def face_metrics(path):
    data = open(path, "rb").read()
    where = tables(data)
    units = struct.unpack(">H", data[where["head"][0] + 18:where["head"][0] + 20])[0]
    metrics = struct.unpack(">H", data[where["hhea"][0] + 34:where["hhea"][0] + 36])[0]
    at = where["hmtx"][0]
    advances = [struct.unpack(">H", data[at + 4 * i:at + 4 * i + 2])[0] for i in range(metrics)]
    glyph_count = struct.unpack(">H", data[where["maxp"][0] + 4:where["maxp"][0] + 6])[0]
    lefts = [struct.unpack(">h", data[at + 4 * i + 2:at + 4 * i + 4])[0] for i in range(metrics)]
    lefts += [struct.unpack(">h", data[at + 4 * metrics + 2 * i:at + 4 * metrics + 2 * i + 2])[0]
              for i in range(glyph_count - metrics)]
    glyphs = character_map(data, where)

    def advance(glyph):
        return advances[min(glyph, metrics - 1)]  # glyphs past the table share its last advance

    runs = []
    for c, glyph in sorted(glyphs.items()):
        if runs and runs[-1][1] == c - 1 and runs[-1][2] == advance(glyph):
            runs[-1][1] = c
        else:
            runs.append([c, c, advance(glyph)])
    bearings = []
    for c in range(0x21, 0x7F):
        glyph = glyphs[c]
        right = glyph_right(data, where, glyph)
        bearings.append((lefts[glyph], advance(glyph) - right) if right is not None else (0, 0))
    return units, runs, bearings


def main():
    out = sys.stdout
    out.write("// Written by dejavu_advances.py from " + FONT_DIR + "; rebuild it with that script.\n")
    out.write("// Advance widths in font units, as runs of consecutive code points of one advance.\n")
    out.write("// Side bearings {left, right} of the characters 0x21 to 0x7E, in font units.\n")
    for name, file in FACES:
        units, runs, bearings = face_metrics(FONT_DIR + file)
        assert units == 2048
        out.write("constexpr AdvanceRun %s[] = {\n" % name)
        for i in range(0, len(runs), 6):
            out.write("    " + " ".join("{0x%X, 0x%X, %d}," % tuple(r) for r in runs[i:i + 6]) + "\n")
        out.write("};\n")
        out.write("constexpr SideBearings %s[] = {\n" % name.replace("Advances", "Bearings"))
        for i in range(0, len(bearings), 8):
            out.write("    " + " ".join("{%d, %d}," % b for b in bearings[i:i + 8]) + "\n")
        out.write("};\n")


main()
