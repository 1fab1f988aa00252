#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/<target>/.

Every seed is a first byte of flags and then parts, each a 16-bit
little-endian length and its bytes (see fuzz_input.h). Run it again after
changing a seed; the fuzzers read the files, not this script.
"""
import pathlib
import re
import struct

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE / "corpus"


def board_layout():
    """The record layout that the tests keep: name -> offset or width."""
    text = (HERE.parent / "tests" / "support" / "board_layout.h").read_text()
    found = re.findall(r"inline constexpr std::size_t (k\w+) = (\d+);", text)
    return {name: int(value) for name, value in found}


L = board_layout()


def parts(flags, *items):
    out = bytes([flags])
    for item in items:
        out += struct.pack("<H", len(item)) + item
    return out


def padded(text, width):
    return text[:width].ljust(width, b" ")


def group(kind, ident):
    rec = bytearray(range(L["kGroupRecord"]))
    rec[L["kGroupType"]] = kind
    rec[L["kGroupId"]] = ident
    return bytes(rec)


def sys_paths(data_path):
    rec = bytearray(L["kSysPathsRecord"])
    put(rec, L["kDataPath"], padded(data_path, L["kDataPathWidth"]))
    return bytes(rec)


def area(base, path, title, ident):
    rec = bytearray(L["kDatabaseRecord"])
    put(rec, L["kBaseName"], padded(base, L["kBaseNameWidth"]))
    put(rec, L["kFilePath"], padded(path, L["kFilePathWidth"]))
    put(rec, L["kTitle"], padded(title, L["kTitleWidth"]))
    end = L["kTitle"] + L["kTitleWidth"]
    rec[end:L["kAreaId"]] = b"\x07\x00"
    rec[L["kAreaId"]] = ident
    tail = L["kAreaId"] + 1
    rec[tail:] = bytes((i * 7) & 0xFF for i in range(len(rec) - tail))
    return bytes(rec)


def file_record(name, raised, seed=0):
    rec = bytearray((i * 13 + seed) & 0xFF for i in range(L["kFileRecord"]))
    put(rec, L["kFileName"], padded(name, L["kFileNameWidth"]))
    put(rec, L["kRaisedValue"], struct.pack("<i", raised))
    return bytes(rec)


def put(rec, at, data):
    rec[at:at + len(data)] = data


def write(target, name, data):
    folder = ROOT / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def main():
    # Record layouts and derived texts.
    write("records", "plain", parts(0b101, sys_paths(b"C:\\BBS\\DATA"),
                                    area(b"MAIN", b"C:\\FILES", b"Main area", ord("A")),
                                    file_record(b"GAME.ZIP", 0), b"Tue Mar 15, 1994 14:07:32",
                                    struct.pack("<iHH", 1234, 0x1C6F, 0x71F0)))
    write("records", "blanks-and-nuls", parts(0b110, sys_paths(b"  D:\\AREAS\\ "),
                                              b"\0" * 40 + b"  TITLE", bytes(L["kFileRecord"]),
                                              b"x" * 60,
                                              struct.pack("<iHH", -1, 0, 0xFFFF)))
    write("records", "bad-month", parts(0b111, bytes(L["kSysPathsRecord"]),
                                        bytes(L["kDatabaseRecord"]),
                                        file_record(b"  A.B  ", -7), b"",
                                        struct.pack("<iHH", (1 << 31) - 1, 0x01A0 | (13 << 5), 0)))

    # DOS paths on the host.
    for name, mode, first, second in [
        ("record-files", 0, b"C:\\BBS\\DATA\\MAIN    .dat", b"DATA\\main.dat"),
        ("lookups", 1, b"C:\\FILES\\game.zip\0", b"c:\\files\\*.1st"),
        ("dots", 0, b"..\\..\\..\\FILES\\.\\README.1ST", b"\\FILES\\SUB.DIR\\..\\PIPE"),
        ("bad-names", 2, b"C:\\FI+LES\\A;B", b"E:\\NOWHERE\\X.DAT"),
        ("long", 0, b"C:\\" + b"ABCDEFGH\\" * 14 + b"X.DAT", b"D:CD\\" + b"A" * 120),
        ("wildcards", 3, b"C:\\FILES\\????.*", b"C:\\FILES\\SUB.DIR\\DEEP\\*"),
    ]:
        write("dos_path", name, parts(mode, first, second))

    # Formats.
    for name, kind, fmt, text, value in [
        ("path", 0, b" \\" + b" " * 29 + b"\\", b"C:\\FILES\\GAME.ZIP\0", 0),
        ("stamp", 0, b" \\" + b" " * 25 + b"\\", b"", 0),
        ("size", 2, b" ########", b"", 123456789),
        ("count", 1, b"##### files.", b"", 32767),
        ("seconds", 2, b"##### seconds", b"", -2147483648),
        ("no-field", 0, b"plain \\ text", b"x", 0),
        ("mismatch", 1, b" \\  \\", b"", 5),
    ]:
        write("format", name, parts(kind, fmt, text) + struct.pack("<i", value))

    # Line answers, as typed on redirected input.
    for name, data in [
        ("plain", b"  fgh  \r"),
        ("refused", b"F,G\r\"F,G\"\r"),
        ("quoted", b"\t\"ABC\r"),
        ("editing", b"AB\x08C\x1bDEF\r\n\r"),
        ("long", b"X" * 300 + b"\r"),
        ("break", b"AB\x03"),
    ]:
        write("line_answer", name, data)

    # Whole runs.
    data = file_record(b"GAME.ZIP", 0, 1) + file_record(b"GONE.ZIP", 5, 2) + \
        file_record(b"  README.1ST", -3, 3) + b"T" * 100
    areas = area(b"MAIN", b"C:\\FILES", b"Main area", ord("A")) + \
        area(b"LAST", b"C:\\FILES", b"Never visited", ord("A"))
    write("whole_run", "groups", parts(0, b"/S /D ", group(ord("F"), ord("A")),
                                       sys_paths(b"C:\\BBS\\DATA"), areas, b"", data))
    write("whole_run", "command-list", parts(0, b"(a) /E D", b"",
                                             sys_paths(b"DATA"), areas, b"", data))
    write("whole_run", "prompt", parts(0, b"/M", bytes(L["kGroupRecord"]), sys_paths(b"\\BBS\\DATA\\"), areas,
                                       b"a,b\r\"A\"\r", data))
    write("whole_run", "escape", parts(8, b"(A)", b"", sys_paths(b"C:\\BBS\\DATA"), areas,
                                       b"\0\0\x1b", data))
    write("whole_run", "missing-data", parts(0, b"(A)", b"", sys_paths(b"C:\\NODATA"), areas,
                                             b"", data))
    write("whole_run", "nul-paths", parts(0, b"", group(ord("F"), ord("A")),
                                          bytes(L["kSysPathsRecord"]),
                                          areas, b"", data))


if __name__ == "__main__":
    main()
