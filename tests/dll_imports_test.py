#!/usr/bin/env python3
"""Every function the built zvarchive.dll imports is on the list of what the oldest supported
Windows has (release/windows-xp-imports.txt), and its header asks for no newer Windows.

Usage: tests/dll_imports_test.py DLL [OBJDUMP]
"""
import os
import re
import struct
import subprocess
import sys
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOWED_LIST = os.path.join(SOURCE, "release", "windows-xp-imports.txt")
OLDEST_WINDOWS = (5, 1)  # Windows XP
IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13

DLL = None
OBJDUMP = None


class PeImage:
    """The parts of a PE32 file that say what it needs from Windows."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.os_version = struct.unpack_from("<HH", data, optional + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, optional + 48)
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8xIIII", data, table + 40 * i) for i in range(sections)]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw_offset in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw_offset
        raise ValueError("RVA %#x is in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """{dll name in lower case: [function names]}; an import by ordinal is named '#N'."""
        result = {}
        rva = self.directories[IMPORT_DIRECTORY][0]
        if rva == 0:
            return result
        descriptor = self.offset(rva)
        while True:
            lookup, _, _, name, address = struct.unpack_from("<5I", self.data, descriptor)
            if name == 0:
                return result
            functions = result.setdefault(self.text(name).lower(), [])
            entry = self.offset(lookup or address)
            while True:
                value = struct.unpack_from("<I", self.data, entry)[0]
                if value == 0:
                    break
                functions.append("#%d" % (value & 0xFFFF) if value & 0x80000000 else self.text(value + 2))
                entry += 4
            descriptor += 20


def read_allowed(path):
    """{dll name in lower case: set of function names} from the list file."""
    allowed, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                current = allowed.setdefault(line.strip("[]").lower(), set())
            else:
                current.add(line)
    return allowed


def objdump_imports(objdump, path):
    """The imports as binutils reads them, to check the reader above against."""
    out = subprocess.run([objdump, "-p", path], check=True, capture_output=True, text=True).stdout
    result, current = {}, None
    for line in out.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = result.setdefault(m.group(1).lower(), [])
            continue
        m = re.match(r"\s*[0-9a-f]+\s+[0-9a-f]+\s+(\S+)$", line)
        if current is not None and m:
            current.append(m.group(1))
        elif not line.strip():
            current = None
    return result


class DllImportsTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        with open(DLL, "rb") as f:
            cls.image = PeImage(f.read())
        cls.imports = cls.image.imports()
        cls.allowed = read_allowed(ALLOWED_LIST)

    def test_is_a_32_bit_image(self):
        self.assertEqual(IMAGE_FILE_MACHINE_I386, self.image.machine)
        self.assertEqual(PE32_MAGIC, self.image.magic)

    def test_header_asks_for_no_newer_windows(self):
        self.assertLessEqual(tuple(self.image.subsystem_version), OLDEST_WINDOWS)
        self.assertLessEqual(tuple(self.image.os_version), OLDEST_WINDOWS)

    def test_reads_the_same_imports_as_binutils(self):
        if OBJDUMP is None:
            self.skipTest("no objdump given")
        self.assertEqual(objdump_imports(OBJDUMP, DLL), self.imports)
        self.assertIn("kernel32.dll", self.imports)

    def test_imports_only_listed_dlls_and_functions(self):
        self.assertTrue(self.imports.get("kernel32.dll"), "no import read at all")
        unlisted = ["%s!%s" % (dll, function)
                    for dll, functions in sorted(self.imports.items())
                    for function in functions
                    if function not in self.allowed.get(dll, ())]
        self.assertEqual([], unlisted, "not known to exist on Windows XP")
        total = sum(len(functions) for functions in self.imports.values())
        print("%d functions from %s" % (total, ", ".join(sorted(self.imports))))

    def test_loads_nothing_late(self):
        # A delay-loaded DLL would escape the list above.
        self.assertEqual(0, self.image.directories[DELAY_IMPORT_DIRECTORY][0])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    DLL = sys.argv[1]
    OBJDUMP = sys.argv[2] if len(sys.argv) > 2 else None
    unittest.main(argv=sys.argv[:1], verbosity=2)
