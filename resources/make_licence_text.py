#!/usr/bin/env python3
"""Writes the licence text resource from the notices of the pinned PDFium.

Usage: make_licence_text.py <pdfium folder> <pdfium version> <output file>

The folder holds METADATA and BUILD_LICENSES/ as scripts/setup unpacked them
from the wheel; the version (major.minor.build.patch) is the one the build
read from the library's version record. The output is UTF-8 without a
byte-order mark, every line ended by CR LF.
"""
import pathlib
import re
import sys

SECTIONS = [
    ("LICENSE", "pdfium-binaries.txt"),
    ("abseil.txt", "abseil.txt"),
    ("agg23.txt", "agg23.txt"),
    ("fast_float.txt", "fast_float.txt"),
    ("freetype.txt", "freetype.txt"),
    ("icu.txt", "icu.txt"),
    ("lcms.txt", "lcms.txt"),
    ("libjpeg_turbo.ijg", "libjpeg_turbo.ijg"),
    ("libjpeg_turbo.md", "libjpeg_turbo.md"),
    ("libopenjpeg.txt", "libopenjpeg.txt"),
    ("libpng.txt", "libpng.txt"),
    ("libtiff.txt", "libtiff.txt"),
    ("llvm-libc.txt", "llvm-libc.txt"),
    ("pdfium.txt", "pdfium.txt"),
    ("simdutf.txt", "simdutf.txt"),
    ("zlib.txt", "zlib.txt"),
]
RULE = "=" * 62


def notice_lines(path):
    raw = path.read_bytes()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        # Some notices are stored in Latin-1.
        text = raw.decode("cp1252")
    text = text.lstrip("\ufeff").replace("\0", "")
    lines = [line.rstrip() for line in re.split(r"\r\n|\r|\n", text)]
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    return lines


def download_address(folder, build):
    metadata = (folder / "METADATA").read_text(encoding="utf-8")
    match = re.search(r"https://github\.com/bblanchon/pdfium-binaries/?", metadata)
    if not match:
        sys.exit("METADATA does not name the pdfium-binaries project")
    return match.group(0).rstrip("/") + "/releases/tag/chromium/" + str(build)


def main():
    folder = pathlib.Path(sys.argv[1])
    number = sys.argv[2]
    output = pathlib.Path(sys.argv[3])
    build = number.split(".")[2]

    lines = [
        "Parvelo \u2013 Drittanbieter-Lizenzen",
        "PDFium " + number,
        download_address(folder, build),
        "",
    ]
    for index, (title, name) in enumerate(SECTIONS):
        if index > 0:
            lines.append("")
        lines += [RULE, title, RULE]
        lines += notice_lines(folder / "BUILD_LICENSES" / name)

    data = "".join(line + "\r\n" for line in lines).encode("utf-8")
    output.write_bytes(data)


if __name__ == "__main__":
    main()
