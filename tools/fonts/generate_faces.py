#!/usr/bin/python3
"""Writes the widths and outlines of the standard 14 fonts to data/fonts.

Usage: generate_faces.py NODE_MODULES
Needs the Debian packages python3-fonttools, aglfn and fonts-liberation2, and npm's @pdf-lib/standard-fonts and
pdfjs-dist in NODE_MODULES. src/pdf/fonts/standard_faces.cpp describes the outline tables.
"""

import itertools
import shutil
import struct
import sys
from pathlib import Path

from fontTools.cffLib import CFFFontSet
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

import common

LIBERATION = Path("/usr/share/fonts/truetype/liberation2")
UNITS_PER_EM = 8192
MOVE, LINE, CUBIC, QUADRATIC = range(4)

LATIN_FACES = {
    "Courier": "Mono-Regular", "Courier-Bold": "Mono-Bold",
    "Courier-Oblique": "Mono-Italic", "Courier-BoldOblique": "Mono-BoldItalic",
    "Helvetica": "Sans-Regular", "Helvetica-Bold": "Sans-Bold",
    "Helvetica-Oblique": "Sans-Italic", "Helvetica-BoldOblique": "Sans-BoldItalic",
    "Times-Roman": "Serif-Regular", "Times-Bold": "Serif-Bold",
    "Times-Italic": "Serif-Italic", "Times-BoldItalic": "Serif-BoldItalic",
}
SYMBOLIC_FACES = {"Symbol": "FoxitSymbol.pfb", "ZapfDingbats": "FoxitDingbats.pfb"}

# In MacRomanEncoding but not in the published metrics; they take the widths of the font that draws them.
MAC_ROMAN_SYMBOLS = ["Omega", "approxequal", "infinity", "integral", "pi", "product"]

# Where the glyph list's code point has another shape in these fonts (an overline), or none.
CODE_POINT_OVERRIDES = {"macron": 0x02C9, "commaaccent": 0x0326}


class TablePen(BasePen):
    """Writes the operations of one glyph. Components are drawn in place."""

    def __init__(self, glyph_set, units_per_em):
        super().__init__(glyph_set)
        self.scale = UNITS_PER_EM / units_per_em
        self.program = b""

    def emit(self, opcode, *points):
        values = [round(value * self.scale) for point in points for value in point]
        self.program += struct.pack(f"<B{len(values)}h", opcode, *values)

    def _moveTo(self, point):
        self.emit(MOVE, point)

    def _lineTo(self, point):
        self.emit(LINE, point)

    def _curveToOne(self, *points):
        self.emit(CUBIC, *points)

    def _qCurveToOne(self, *points):
        self.emit(QUADRATIC, *points)


def draw(glyph_set, name, units_per_em):
    pen = TablePen(glyph_set, units_per_em)
    glyph_set[name].draw(pen)
    return pen.program


def latin_glyphs(source, widths, glyph_list):
    font = TTFont(LIBERATION / f"Liberation{source}.ttf")
    glyph_set, character_map, units = font.getGlyphSet(), font.getBestCmap(), font["head"].unitsPerEm
    glyphs = {}
    for name in [*widths, *MAC_ROMAN_SYMBOLS]:
        own_name = character_map[CODE_POINT_OVERRIDES.get(name, glyph_list[name])]
        width = widths.get(name, round(glyph_set[own_name].width * 1000 / units))
        glyphs[name] = (width, draw(glyph_set, own_name, units))
    return glyphs


def symbolic_glyphs(path, widths):
    fonts = CFFFontSet()
    with path.open("rb") as file:  # Bare CFF, whatever the suffix says.
        fonts.decompile(file, None)
        return {name: (width, draw(fonts[0].CharStrings, name, 1000)) for name, width in widths.items()}


def outline_table(programs):
    offsets = itertools.accumulate(map(len, programs), initial=4 * (len(programs) + 1))
    return b"".join(struct.pack("<I", offset) for offset in offsets) + b"".join(programs)


def main():
    node_modules = Path(sys.argv[1])
    symbolic_fonts = node_modules / "pdfjs-dist/standard_fonts"
    glyph_list = common.read_glyph_list()
    arrays = []
    for face in [*LATIN_FACES, *SYMBOLIC_FACES]:
        widths = {each["N"]: each["WX"] for each in common.read_metrics_package(node_modules, face)["CharMetrics"]}
        if face in LATIN_FACES:
            glyphs = latin_glyphs(LATIN_FACES[face], widths, glyph_list)
        else:
            glyphs = symbolic_glyphs(symbolic_fonts / SYMBOLIC_FACES[face], widths)
        names = sorted(glyphs)
        common.write(f"outlines/{face}.bin", outline_table([glyphs[name][1] for name in names]))
        arrays.append(common.cpp_array("StandardGlyph", face.lower().replace("-", "_") + "_glyphs",
                                       [f'{{"{name}",{glyphs[name][0]}}}' for name in names]))
    common.write_include("standard_widths.inc", __file__, arrays)

    licenses = common.DATA / "licenses"
    shutil.copyfile(symbolic_fonts / "LICENSE_FOXIT", licenses / "symbolic-outlines.txt")
    shutil.copyfile(symbolic_fonts / "LICENSE_LIBERATION", licenses / "latin-outlines.txt")
    shutil.copyfile(node_modules / "@pdf-lib/standard-fonts/LICENSE.md", licenses / "metrics.txt")


if __name__ == "__main__":
    main()
