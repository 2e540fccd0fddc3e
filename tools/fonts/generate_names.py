#!/usr/bin/python3
"""Writes the encodings, the CFF strings and charsets, and the glyph list to data/fonts.

Usage: generate_names.py NODE_MODULES
Needs the Debian packages python3-fonttools and aglfn, and npm's @pdf-lib/standard-fonts in NODE_MODULES.
"""

import string
import sys
from pathlib import Path

from fontTools import cffLib
from fontTools.encodings.MacRoman import MacRoman
from fontTools.encodings.StandardEncoding import StandardEncoding

import common

# ISO 32000-1, D.4, as runs of names from a first code. None of the packages has this table.
MAC_EXPERT_RUNS = {
    32: """space exclamsmall Hungarumlautsmall centoldstyle dollaroldstyle dollarsuperior ampersandsmall
        Acutesmall parenleftsuperior parenrightsuperior twodotenleader onedotenleader comma hyphen period
        fraction zerooldstyle oneoldstyle twooldstyle threeoldstyle fouroldstyle fiveoldstyle sixoldstyle
        sevenoldstyle eightoldstyle nineoldstyle colon semicolon""",
    61: "threequartersemdash",
    63: "questionsmall",
    68: "Ethsmall",
    71: "onequarter onehalf threequarters oneeighth threeeighths fiveeighths seveneighths onethird twothirds",
    86: "ff fi fl ffi ffl parenleftinferior",
    93: "parenrightinferior Circumflexsmall hypheninferior Gravesmall",
    97: " ".join(letter + "small" for letter in string.ascii_uppercase),
    123: "colonmonetary onefitted rupiah Tildesmall",
    129: "asuperior centsuperior",
    135: """Aacutesmall Agravesmall Acircumflexsmall Adieresissmall Atildesmall Aringsmall Ccedillasmall
        Eacutesmall Egravesmall Ecircumflexsmall Edieresissmall Iacutesmall Igravesmall Icircumflexsmall
        Idieresissmall Ntildesmall Oacutesmall Ogravesmall Ocircumflexsmall Odieresissmall Otildesmall
        Uacutesmall Ugravesmall Ucircumflexsmall Udieresissmall""",
    161: "eightsuperior fourinferior threeinferior sixinferior eightinferior seveninferior Scaronsmall",
    169: "centinferior twoinferior",
    172: "Dieresissmall",
    174: "Caronsmall osuperior fiveinferior",
    178: "commainferior periodinferior Yacutesmall",
    182: "dollarinferior",
    185: "Thornsmall",
    187: "nineinferior zeroinferior Zcaronsmall AEsmall Oslashsmall questiondownsmall oneinferior Lslashsmall",
    201: "Cedillasmall",
    207: "OEsmall figuredash hyphensuperior",
    214: "exclamdownsmall",
    216: "Ydieresissmall",
    218: """onesuperior twosuperior threesuperior foursuperior fivesuperior sixsuperior sevensuperior
        ninesuperior zerosuperior""",
    228: "esuperior rsuperior tsuperior",
    233: "isuperior ssuperior dsuperior",
    241: """lsuperior Ogoneksmall Brevesmall Macronsmall bsuperior nsuperior msuperior commasuperior
        periodsuperior Dotaccentsmall Ringsmall""",
}

# Adobe Technical Note 5176, appendix B: the Expert charset takes these codes, in its own order.
CFF_EXPERT_CODES = [(32, 34), (36, 63), (65, 69), (73, 73), (76, 79), (82, 84), (86, 91), (93, 126), (161, 163),
                    (166, 170), (172, 172), (175, 175), (178, 179), (182, 184), (188, 197), (200, 255)]


def standard():
    return {code: name for code, name in enumerate(StandardEncoding) if name != ".notdef"}


def mac_roman():
    return {code: name for code, name in enumerate(MacRoman) if code >= 32 and code != 127} | {202: "space"}


def win_ansi(packaged):
    """ISO 32000-1, D.2, whose notes give the unused codes a bullet."""
    unused = {code: "bullet" for code in range(32, 256)}
    return unused | packaged | {159: "Ydieresis"}  # The package has the small letter there.


def mac_expert():
    names = {first + index: name
             for first, run in MAC_EXPERT_RUNS.items() for index, name in enumerate(run.split())}
    assert sorted(names.values()) == sorted(cffLib.cffIExpertStrings[1:])
    return names


def cff_expert():
    codes = [code for first, last in CFF_EXPERT_CODES for code in range(first, last + 1)]
    return dict(zip(codes, cffLib.cffIExpertStrings[1:], strict=True))


def name_array(name, names):
    return common.cpp_array("std::string_view", name, [f'"{each}"' for each in names])


def charset_array(name, names):
    return common.cpp_array("std::uint16_t", name, [str(cffLib.cffStandardStringMapping[each]) for each in names])


def main():
    packaged = {name: dict(table.values())
                for name, table in common.read_metrics_package(Path(sys.argv[1]), "all-encodings").items()}
    encodings = {
        "standard": standard(),
        "win_ansi": win_ansi(packaged["win1252"]),
        "mac_roman": mac_roman(),
        "mac_expert": mac_expert(),
        "cff_expert": cff_expert(),
        "symbol": packaged["symbol"],
        "zapf_dingbats": packaged["zapfdingbats"],
    }
    assert [len(names) for names in encodings.values()] == [149, 224, 223, 165, 165, 189, 202]
    common.write_include("encodings.inc", __file__, [
        name_array(f"{name}_names", [names.get(code, "") for code in range(256)])
        for name, names in encodings.items()])

    common.write_include("cff_strings.inc", __file__, [
        name_array("standard_strings", cffLib.cffStandardStrings),
        charset_array("iso_adobe_charset", cffLib.cffISOAdobeStrings),
        charset_array("expert_charset", cffLib.cffIExpertStrings),
        charset_array("expert_subset_charset", cffLib.cffExpertSubsetStrings)])

    entries = [f'{{"{name}",0x{value:04X}}}' for name, value in sorted(common.read_glyph_list().items())]
    common.write_include("glyph_list.inc", __file__, [common.cpp_array("GlyphListEntry", "glyph_list", entries)])
    common.write("licenses/glyph-list.txt", common.leading_comment(common.GLYPH_LIST.read_text(), "#"))


if __name__ == "__main__":
    main()
