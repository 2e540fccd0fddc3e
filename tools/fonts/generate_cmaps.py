#!/usr/bin/python3
"""Writes the predefined CMaps to data/fonts/cmaps, in the record form of src/pdf/fonts/predefined_cmap.h.

Usage: generate_cmaps.py JAR
JAR is /usr/share/java/fontbox2.jar of the Debian package libfontbox2-java, which holds Adobe's text files.
"""

import re
import struct
import sys
import zipfile

import common

NAMES = ["UniGB-UTF16-H", "UniCNS-UTF16-H", "UniKS-UTF16-H", "UniKS-UCS2-H"]
SECTION = re.compile(r"begincid(?:char|range)(.*?)endcid", re.S)
MAPPING = re.compile(r"<(\w+)>\s+(?:<(\w+)>\s+)?(\d+)")


def read_ranges(text):
    assert "usecmap" not in text
    ranges = sorted((int(first, 16), int(last or first, 16), int(cid))
                    for section in SECTION.findall(text) for first, last, cid in MAPPING.findall(section))
    assert all(before[1] < after[0] for before, after in zip(ranges, ranges[1:]))
    assert all(first <= last and cid + last - first <= 0xFFFF for first, last, cid in ranges)
    return ranges


def main():
    with zipfile.ZipFile(sys.argv[1]) as jar:
        texts = {name: jar.read(f"org/apache/fontbox/cmap/{name}").decode() for name in NAMES}
    for name, text in texts.items():
        common.write(f"cmaps/{name}.bin", b"".join(struct.pack(">IIH", *each) for each in read_ranges(text)))
    notices = sorted({common.leading_comment(text, "%%Copyright:") for text in texts.values()})
    common.write("licenses/cmaps.txt", "\n".join(notices))


if __name__ == "__main__":
    main()
