#!/usr/bin/env python3
"""Writes unicode_classes_table.h: the sorted code point ranges of the
characters that separate the words of an argument (general categories Zs,
Zl, Zp, Cc and Cf) and of the dashes (category Pd, and the minus and hyphen
signs of other categories named below).

The categories come from the Unicode Character Database: UnicodeData.txt
when one is given or installed (Debian's unicode-data package puts it in
/usr/share/unicode), else Python's own unicodedata module. Run it from the
checkout and format nothing by hand:

    python3 src/base/unicode_classes_table.py [UnicodeData.txt] \
        > src/base/unicode_classes_table.h
"""

import os
import sys

SEPARATOR_CATEGORIES = {"Zs", "Zl", "Zp", "Cc", "Cf"}
DASH_CATEGORIES = {"Pd"}
# Minus and hyphen signs that the database puts in categories other than
# Pd (Sm, Po, Lm): minus sign, hyphen bullet, superscript minus, subscript
# minus, heavy minus sign, modifier letter minus sign.
OTHER_DASHES = [0x2212, 0x2043, 0x207B, 0x208B, 0x2796, 0x02D7]
INSTALLED = "/usr/share/unicode/UnicodeData.txt"


def categories_from_file(path):
    """Yields (code point, category) for every assigned code point; a
    range given by its <..., First> and <..., Last> lines is expanded."""
    first = None
    with open(path, encoding="utf-8") as data:
        for line in data:
            fields = line.split(";")
            code, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = code
                continue
            if name.endswith(", Last>"):
                for inside in range(first, code + 1):
                    yield inside, category
                first = None
                continue
            yield code, category


def categories_from_python():
    import unicodedata

    for code in range(0x110000):
        category = unicodedata.category(chr(code))
        if category != "Cn":
            yield code, category


def version_of_file(path):
    """The version that a DerivedAge.txt or ReadMe.txt beside the file
    names, or None when none does."""
    folder = os.path.dirname(os.path.abspath(path))
    for name in ("DerivedAge.txt", "ReadMe.txt"):
        beside = os.path.join(folder, name)
        if os.path.exists(beside):
            with open(beside, encoding="utf-8", errors="replace") as text:
                for line in text:
                    for word in line.replace("-", " ").split():
                        parts = word.split(".")
                        if len(parts) == 3 and all(part.isdigit() for part in parts):
                            return word
    return None


def ranges(codes):
    """Sorted code points merged into (first, last) runs."""
    runs = []
    for code in sorted(codes):
        if runs and runs[-1][1] + 1 == code:
            runs[-1][1] = code
        else:
            runs.append([code, code])
    return runs


def table(name, runs, what):
    lines = [f"// {what}: {len(runs)} ranges.", f"inline constexpr CodePointRange {name}[] = {{"]
    for first, last in runs:
        lines.append(f"    {{0x{first:05X}, 0x{last:05X}}},")
    lines.append("};")
    return "\n".join(lines)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else (INSTALLED if os.path.exists(INSTALLED) else None)
    if path:
        pairs = categories_from_file(path)
        version = version_of_file(path)
        source = os.path.basename(path) + (", version " + version if version else "")
    else:
        import unicodedata

        pairs = categories_from_python()
        source = "Python's unicodedata, version " + unicodedata.unidata_version
    separators, dashes = set(), set(OTHER_DASHES)
    for code, category in pairs:
        if category in SEPARATOR_CATEGORIES:
            separators.add(code)
        elif category in DASH_CATEGORIES:
            dashes.add(code)
    print("// Made by unicode_classes_table.py from " + source + "; do not edit.")
    print("// The characters that separate the words of an argument and the dashes,")
    print("// each table sorted by code point, the ranges apart and inclusive.")
    print("#pragma once")
    print()
    print('#include "base/unicode_classes.h"')
    print()
    print("namespace faprobe {")
    print()
    print("// clang-format off")
    print(table("kWordSeparatorRanges", ranges(separators),
                "Categories Zs, Zl, Zp, Cc and Cf"))
    print()
    print(table("kDashRanges", ranges(dashes),
                "Category Pd, and U+2212, U+2043, U+207B, U+208B, U+2796 and U+02D7"))
    print("// clang-format on")
    print()
    print("}  // namespace faprobe")


if __name__ == "__main__":
    main()
