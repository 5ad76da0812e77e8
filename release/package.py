#!/usr/bin/env python3
"""Writes the release zip of zvarchive.dll.

The zip holds, in this order: zvarchive.dll, readme.txt (Japanese, code page 932, CRLF, as
Notepad opens it), LICENSE.txt, and SHA256SUMS.txt with the SHA-256 of the other three. The
readme's source is release/readme.txt in UTF-8; it is converted here. Every entry carries the
time of the last commit (or SOURCE_DATE_EPOCH) as read in Japan, so that every clone of one commit
gives the same zip bytes.

Usage: release/package.py DLL OUTPUT_DIR   (prints the zip's path)
"""
import hashlib
import os
import subprocess
import sys
import time
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DLL_NAME = "zvarchive.dll"
README_NAME = "readme.txt"
LICENSE_NAME = "LICENSE.txt"
SUMS_NAME = "SHA256SUMS.txt"


def read_version(source=SOURCE):
    with open(os.path.join(source, "VERSION"), encoding="ascii") as f:
        return f.readline().strip()


def zip_name(version):
    return "zvarchive-%s.zip" % version


def windows_text(text):
    """Code page 932 with CRLF line ends; a character that code page lacks is an error."""
    lines = text.replace("\r\n", "\n").split("\n")
    return "\r\n".join(lines).encode("cp932")


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def sums_text(entries):
    return "".join("%s  %s\n" % (hashlib.sha256(data).hexdigest(), name) for name, data in entries)


def readme_text(source=SOURCE):
    """The readme as users get it, with the version and the release's date in Japan filled in."""
    text = read_text(os.path.join(source, "release", "readme.txt"))
    text = text.replace("@DATE@", release_date_text(release_time(source)))
    return text.replace("@VERSION@", read_version(source))


def package_entries(dll_bytes, source=SOURCE):
    """The zip's entries as (name, bytes), in their order."""
    readme = readme_text(source)
    entries = [
        (DLL_NAME, dll_bytes),
        (README_NAME, windows_text(readme)),
        (LICENSE_NAME, windows_text(read_text(os.path.join(source, "LICENSE")))),
    ]
    entries.append((SUMS_NAME, windows_text(sums_text(entries))))
    return entries


# Windows shows a zip entry's time as local time, and the readme's users are in Japan.
JAPAN_OFFSET_SECONDS = 9 * 3600


def release_time(source=SOURCE):
    """SOURCE_DATE_EPOCH if set, else the time of the last commit, as a zip date in Japan's
    time (zip times go in steps of two seconds)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        epoch = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                               check=True, capture_output=True, text=True).stdout.strip()
    return time.gmtime((int(epoch) + JAPAN_OFFSET_SECONDS) // 2 * 2)[:6]


def release_date_text(date_time):
    return "%04d/%02d/%02d" % date_time[:3]


def plain_info(name, date_time):
    return zipfile.ZipInfo(name, date_time=date_time)


def write_zip(path, entries, date_time, make_info=plain_info):
    """Writes the entries in the order given, all with `date_time` and Windows attributes."""
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, data in entries:
            info = make_info(name, date_time)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # made on Windows: no Unix owner or mode inside
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            archive.writestr(info, data, compresslevel=9)
    os.replace(temporary, path)


def make_package(dll_path, output_dir, source=SOURCE):
    with open(dll_path, "rb") as f:
        dll_bytes = f.read()
    os.makedirs(output_dir, exist_ok=True)
    path = os.path.join(output_dir, zip_name(read_version(source)))
    write_zip(path, package_entries(dll_bytes, source), release_time(source))
    return path


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: release/package.py DLL OUTPUT_DIR\n")
        return 2
    print(make_package(argv[1], argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
