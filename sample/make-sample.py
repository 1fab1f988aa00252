#!/usr/bin/env python3
"""Builds the sample board in sample/board/ (run it from anywhere).

The board: drive C: is board/c, drive D: is board/d, and the board's
configuration files live in C:\\BBS. The generated files are kept in the
repository; run this again only after changing it. Git keeps no file
times, so the times of the area files are listed in file-times.txt and
set on the copy by run-sample.sh.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
BOARD = os.path.join(HERE, "board")


def padded(text, width):
    data = text.encode("cp437")[:width]
    return data + b" " * (width - len(data))


def group_record(group_type, group_id, name):
    record = bytearray(128)
    record[0] = ord(group_type)
    record[1] = ord(group_id)
    record[2:2 + 40] = padded(name, 40)
    return bytes(record)


def syspaths_record(data_path):
    record = bytearray(b" " * 360)
    record[280:320] = padded(data_path, 40)
    return bytes(record)


def database_record(base_name, file_path, title, area_id):
    record = bytearray(b" " * 131)
    record[0:8] = padded(base_name, 8)
    record[8:40] = padded(file_path, 32)
    record[40:72] = padded(title, 32)
    record[72:74] = b"\0\0"
    record[74] = ord(area_id)
    return bytes(record)


def file_record(file_name, description, raised_value, uploader):
    record = bytearray(582)
    record[0:60] = padded(description, 60)
    record[60:96] = padded(uploader, 36)
    record[334:374] = padded("", 40)                # stamp text
    struct.pack_into("<hh", record, 374, 0, 7)       # missing flag, cleared word
    struct.pack_into("<i", record, 378, 0)           # file size
    record[382:394] = padded(file_name, 12)
    record[394:458] = padded("last checked by hand", 64)
    struct.pack_into("<ii", record, 478, 0, raised_value)
    return bytes(record)


def write(relative, data):
    path = os.path.join(BOARD, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


# (path on the board, contents, modification time in local time)
AREA_FILES = [
    ("c/FILES/UTILS/VIEWER.ZIP", b"A file viewer\n" * 40, "1994-03-15 14:07:32"),
    ("c/FILES/UTILS/UNPACK.EXE", b"An archive extractor\n" * 100, "1993-02-01 09:30:00"),
    ("c/FILES/UTILS/README.TXT", b"Read me first.\n", "1993-06-28 23:59:58"),
    ("c/FILES/GAMES/BLOCKS.ZIP", b"Falling blocks\n" * 300, "1992-11-11 11:11:10"),
    ("c/FILES/GAMES/CHESS.ARJ", b"Kings and queens\n" * 50, "1993-01-01 00:00:00"),
    ("d/CDROM/DISC1.ISO", b"A shareware disc\n" * 10, "1993-05-05 05:05:04"),
]


def main():
    shutil.rmtree(BOARD, ignore_errors=True)
    write("c/BBS/DBGROUP.CFG", b"".join([
        group_record("F", "U", "Utilities"),
        group_record("M", "M", "Message areas"),
        group_record("F", "g", "Games"),
        group_record("F", "D", "CD-ROM"),
    ]))
    write("c/BBS/SYSPATHS.CFG", syspaths_record("C:\\BBS\\DATA"))
    write("c/BBS/DATABASE.CFG", b"".join([
        database_record("UTILS", "C:\\FILES\\UTILS", "Utilities and tools", "U"),
        database_record("GAMES", "c:\\files\\games\\", "Games (names in other case)", "G"),
        database_record("SYSOP", "C:\\FILES\\SYSOP", "Sysop area (not chosen)", "S"),
        database_record("CDROM", "D:\\CDROM", "Shareware CD-ROM", "D"),
        database_record("NEWAREA", "C:\\FILES\\NEW", "New area, no database yet", "U"),
        database_record("LAST", "C:\\FILES\\UTILS", "The last record, never visited", "U"),
    ]))
    write("c/BBS/DATA/UTILS.DAT", b"".join([
        file_record("VIEWER.ZIP", "File viewer", 12, "Sysop"),
        file_record("UNPACK.EXE", "Archive extractor", 0, "Sysop"),
        file_record("PACKER.EXE", "Archiver (deleted from disk)", 3, "A caller"),
        file_record("README.TXT", "Read me first", -1, "Sysop"),
    ]))
    write("c/BBS/DATA/GAMES.DAT", b"".join([
        file_record("blocks.zip", "Falling blocks", 5, "A caller"),
        file_record("Chess.Arj", "Chess", 0, "Another caller"),
        file_record("maze.zip", "Boxes in a maze (not on disk)", 2, "A caller"),
    ]))
    write("c/BBS/DATA/SYSOP.DAT", file_record("SECRET.TXT", "Not scanned", 1, "Sysop"))
    write("c/BBS/DATA/CDROM.DAT", file_record("DISC1.ISO", "Skipped with /E D", 1, "Sysop"))
    write("c/BBS/DATA/LAST.DAT", file_record("VIEWER.ZIP", "Never visited", 0, "Sysop"))
    os.makedirs(os.path.join(BOARD, "c/FILES/SYSOP"), exist_ok=True)
    os.makedirs(os.path.join(BOARD, "c/FILES/NEW"), exist_ok=True)
    for directory in ("c/FILES/SYSOP", "c/FILES/NEW"):
        write(directory + "/.keep", b"")
    with open(os.path.join(HERE, "file-times.txt"), "w") as times:
        for path, contents, modified in AREA_FILES:
            write(path, contents)
            times.write(f"{modified} {path}\n")


if __name__ == "__main__":
    main()
