"""Makes font programs for the tests, and says what fontTools draws for them.

Usage: font_judge.py cff|truetype OUTPUT
Writes the program to OUTPUT and prints one line for each glyph, which begins with its character code.
"""

import sys

from fontTools import subset
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

CODES = [*range(33, 127), 0x80, 0x93, *range(0xC0, 0x100)]

# The font uses every other path operator, but no flex.
FLEX_GLYPHS = {
    "zero": [10, 20, 30, 41, 50, 6, 70, -8, 90, -10, 11, -12, 50, "flex"],
    "one": [10, 20, 30, 41, 50, 60, 70.5, "hflex"],
    "two": [10, 2, 30, 4, 50, 60, 70, -9, 80, "hflex1"],
    "three": [10, 2, 30, 4, 50, 6, 70, -8, 90, -1, 11, "flex1", 2, 10, 4, 30, 6, 50, -8, 70, -1, 90, 11, "flex1"],
}


def open_subset(path):
    """The font cut down to CODES, and the glyph name of each."""
    font = TTFont(path)
    characters = {code: ord(bytes([code]).decode("cp1252")) for code in CODES}
    subsetter = subset.Subsetter(subset.Options(layout_features=[], notdef_outline=True, drop_tables=["FFTM"]))
    subsetter.populate(unicodes=characters.values())
    subsetter.subset(font)
    return font, {code: font.getBestCmap()[character] for code, character in characters.items()}


def cff(output):
    """A glyph is its operators, m, l and c, each followed by its coordinates."""
    font, names = open_subset("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf")
    top = font["CFF "].cff[0]
    for name, program in FLEX_GLYPHS.items():
        top.CharStrings[name] = T2CharString(program=[5, 7, "rmoveto", *program, 9, "hlineto", "endchar"],
                                             private=top.Private, globalSubrs=top.GlobalSubrs)
    used = {token for name in names.values() for token in top.CharStrings[name].program}
    assert {"callsubr", "callgsubr", "hintmask"} <= used
    output.write(font["CFF "].compile(font))
    for code, name in names.items():
        pen = RecordingPen()
        top.CharStrings[name].draw(pen)
        steps = [(operator[0], *sum(points, ())) for operator, points in pen.value if points]
        print(code, *sum(steps, ()))


def truetype(output):
    """A glyph is its index and its signed area in square ems."""
    font, names = open_subset("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    macintosh = CmapSubtable.newSubtable(0)
    macintosh.platformID, macintosh.platEncID, macintosh.language = 1, 0, 0
    macintosh.cmap = {255 - code: name for code, name in names.items()}
    font["cmap"].tables = [macintosh, font["cmap"].getcmap(3, 1)]
    font.save(output)
    glyph_set = font.getGlyphSet()
    for code, name in names.items():
        pen = AreaPen(glyph_set)
        glyph_set[name].draw(pen)
        print(code, font.getGlyphID(name), pen.value / font["head"].unitsPerEm ** 2)


with open(sys.argv[2], "wb") as file:
    {"cff": cff, "truetype": truetype}[sys.argv[1]](file)
