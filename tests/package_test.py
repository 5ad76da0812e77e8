#!/usr/bin/env python3
"""The release zip as release/package.py writes it for scripts/package, from the built DLL.

Usage: tests/package_test.py DLL WORK_DIR
"""
import hashlib
import io
import os
import shutil
import sys
import unittest
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "release"))
import package  # noqa: E402

DLL = None
WORK = None

SECTIONS = ["概要", "動作環境", "インストール", "使い方", "アンインストール", "注意", "履歴"]
# What a user looks for in the readme: the menu items as the menu shows them, the keys, the stored
# value and the oldest Windows supported.
MENTIONS = ["メールをアーカイブ(J)", "アーカイブ先に設定する(J)", "Alt+Delete", "Alt+ダブルクリック",
            "HKEY_CURRENT_USER\\Software\\Ondrel\\Z2\\Settings", "ARCFolder", "Windows XP 以降"]


def assert_crlf_only(test, data, name):
    test.assertNotIn(b"\n", data.replace(b"\r\n", b""), name + ": a line ends in LF alone")
    test.assertNotIn(b"\r", data.replace(b"\r\n", b""), name + ": a line ends in CR alone")
    test.assertTrue(data.endswith(b"\r\n"), name + ": the last line has no line end")


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        cls.version = package.read_version()
        cls.path = package.make_package(DLL, os.path.join(WORK, "first"))
        with open(cls.path, "rb") as f:
            cls.bytes = f.read()
        cls.zip = zipfile.ZipFile(io.BytesIO(cls.bytes))
        with open(DLL, "rb") as f:
            cls.dll = f.read()

    def entry(self, name):
        return self.zip.read(name)

    def test_is_named_after_the_version(self):
        self.assertRegex(self.version, r"^\d+(\.\d+){0,3}$")
        self.assertEqual("zvarchive-%s.zip" % self.version, os.path.basename(self.path))

    def test_holds_the_four_files_in_order_intact(self):
        self.assertEqual(["zvarchive.dll", "readme.txt", "LICENSE.txt", "SHA256SUMS.txt"],
                         self.zip.namelist())
        self.assertIsNone(self.zip.testzip())

    def test_the_dll_inside_is_the_built_one(self):
        self.assertEqual(hashlib.sha256(self.dll).hexdigest(),
                         hashlib.sha256(self.entry("zvarchive.dll")).hexdigest())

    def test_readme_is_code_page_932_with_crlf_and_every_section(self):
        data = self.entry("readme.txt")
        with self.assertRaises(UnicodeDecodeError, msg="still UTF-8"):
            data.decode("utf-8")
        text = data.decode("cp932")
        assert_crlf_only(self, data, "readme.txt")
        lines = text.split("\r\n")
        for section in SECTIONS:
            self.assertIn("■ " + section, lines)
        for mention in MENTIONS:
            self.assertIn(mention, text)
        self.assertIn("Zarvik!アーカイブプラグイン " + self.version, lines[0])
        self.assertNotRegex(text, r"@[A-Z_]+@", "a placeholder left")

    def test_licence_is_mit_for_the_authors_with_crlf(self):
        data = self.entry("LICENSE.txt")
        assert_crlf_only(self, data, "LICENSE.txt")
        text = data.decode("ascii")
        self.assertTrue(text.startswith("MIT License\r\n"))
        self.assertRegex(text, r"Copyright \(c\) \d{4} the zvarchive authors\r\n")

    def test_checksums_name_each_other_file_with_its_sha256(self):
        data = self.entry("SHA256SUMS.txt")
        assert_crlf_only(self, data, "SHA256SUMS.txt")
        expected = ["%s  %s" % (hashlib.sha256(self.entry(name)).hexdigest(), name)
                    for name in ("zvarchive.dll", "readme.txt", "LICENSE.txt")]
        self.assertEqual(expected, data.decode("ascii").split("\r\n")[:-1])

    def test_entries_carry_the_release_time_and_windows_attributes(self):
        when = package.release_time()
        for info in self.zip.infolist():
            self.assertEqual(when, info.date_time, info.filename)
            self.assertEqual(0, info.create_system, info.filename)
            self.assertEqual(0x20, info.external_attr, info.filename)

    def test_a_second_package_has_the_same_bytes(self):
        with open(package.make_package(DLL, os.path.join(WORK, "second")), "rb") as f:
            self.assertEqual(self.bytes, f.read())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    DLL, WORK = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
