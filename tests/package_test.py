#!/usr/bin/env python3
"""The release zip as release/package.py writes it for scripts/package, from the built DLL.

Usage: tests/package_test.py DLL WORK_DIR
"""
import hashlib
import io
import os
import re
import shutil
import struct
import sys
import unicodedata
import unittest
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "release"))
import check_kit  # noqa: E402
import package  # noqa: E402

DLL = None
WORK = None

SECTIONS = ["概要", "ファイル構成", "動作環境", "既知の問題", "インストール", "使い方", "メッセージ",
            "アップデート", "アンインストール", "注意", "ファイルの確認", "動作確認キット", "作者", "免責",
            "履歴"]
AUTHOR = "Quenlow"
# What a user looks for in the readme: the menu items as the menu shows them, the keys, the stored
# value and the oldest Windows supported.
MENTIONS = ["メールをアーカイブ(J)", "アーカイブ先に設定する(J)", "Alt+Delete", "Alt+ダブルクリック",
            "HKEY_CURRENT_USER\\Software\\Ondrel\\Z2\\Settings", "ARCFolder", "Windows XP 以降",
            "certutil -hashfile zvarchive.dll SHA256", "コマンド ウィンドウをここで開く",
            "アドレス バーに cmd", "開発元", AUTHOR]
# Said once, under 既知の問題, and nowhere else.
NOT_YET_RUN = "実際の Windows でも実際の Zarvik! でも"
# Every text the plug-in can show, as its message boxes write it: one line each of an indented
# block in the readme's メッセージ section.
MESSAGES = ["このメールボックスのアーカイブ先が設定されていません。",
            "フォルダーを選んで「アーカイブ先に設定する」を実行してください。",
            "アーカイブできませんでした。", "が見つかりません。",
            "もう一度アーカイブ先のフォルダーを設定してください。",
            "がアーカイブ先に設定されました。",
            "をアーカイブ先に設定しましたが、保存できませんでした。",
            "この設定は次回の起動時には失われます。"]
# Line starts that mean a line was broken inside a word ("切り替わり" / "ます").
BROKEN_WORD_STARTS = ("ます", "ません", "ました", "でした", "です", "います", "あります", "ありません",
                      "ください", "かった")
WIDEST_LINE = 72  # display columns, a full-width character counting two

KIT_SECTIONS = ["概要", "動作環境", "ファイル構成", "準備", "実行のしかた", "途中で止めるには", "結果",
                "キットが作るもの", "作者と免責"]
# What a stranger needs before running the kit: what to do with the keyboard and mouse, what the
# kit leaves behind and how to remove it, how to get past the download block, what it needs.
KIT_MENTIONS = ["check.cmd", "ほかのアプリを閉じ、終わるまでマウスとキーボードに触れないでください",
                "HKEY_CURRENT_USER\\Software\\SandboxScratch",
                'reg delete "HKCU\\Software\\SandboxScratch" /f',
                "work フォルダー",
                "check-report.txt", "ブロックの解除", "許可する", "SmartScreen", "Windows 7 以降",
                "日本語 (日本)", "Ctrl+C", "N passed, M failed, K skipped", "Quenlow"]
# Bytes a command interpreter reading another code page than 932 takes for \, ^ or |.
MISREAD_TRAIL_BYTES = (0x5C, 0x5E, 0x7C)
CONSOLE_WIDTH = 80  # columns of a console window as Windows opens it; a longer line wraps anywhere


def assert_crlf_only(test, data, name):
    test.assertNotIn(b"\n", data.replace(b"\r\n", b""), name + ": a line ends in LF alone")
    test.assertNotIn(b"\r", data.replace(b"\r\n", b""), name + ": a line ends in CR alone")
    test.assertTrue(data.endswith(b"\r\n"), name + ": the last line has no line end")


def check_readme_lines(test, text):
    for line in text.split("\r\n"):
        width = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
        test.assertLessEqual(width, WIDEST_LINE, line)
        test.assertFalse(line.lstrip().startswith(BROKEN_WORD_STARTS), line)


def section(text, title):
    """The lines of a readme's section, up to the next one."""
    lines = text.split("\r\n")
    start = lines.index("■ " + title) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("■ ")), len(lines))
    return lines[start:end]


def listed_files(text):
    """The first word of each line of the ファイル構成 section that names a file or folder."""
    return {line.split()[0] for line in section(text, "ファイル構成")
            if line.startswith("  ") and not line.startswith("   ")}


def pe_time_stamps(image):
    """The time stamps of a PE image: its file header's, and those of its export, resource and
    debug directories where it has them."""
    header = struct.unpack_from("<I", image, 0x3C)[0]
    sections = struct.unpack_from("<H", image, header + 6)[0]
    optional_size = struct.unpack_from("<H", image, header + 20)[0]
    optional = header + 24
    directories = optional + (96 if struct.unpack_from("<H", image, optional)[0] == 0x10B else 112)
    table = optional + optional_size
    spans = [struct.unpack_from("<IIII", image, table + 40 * i + 8) for i in range(sections)]

    def offset(rva):
        for virtual_size, address, raw_size, raw in spans:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError("RVA %#x lies in no section" % rva)

    stamps = {"file header": struct.unpack_from("<I", image, header + 8)[0]}
    for name, index, stamp_at in (("export directory", 0, 4), ("resource directory", 2, 4)):
        rva, size = struct.unpack_from("<II", image, directories + 8 * index)
        if size:
            stamps[name] = struct.unpack_from("<I", image, offset(rva) + stamp_at)[0]
    rva, size = struct.unpack_from("<II", image, directories + 8 * 6)
    for entry in range(size // 28):
        stamps["debug entry %d" % entry] = struct.unpack_from("<I", image, offset(rva) + 28 * entry + 4)[0]
    return stamps


def version_string(dll, key):
    """A value of the version resource's string table: the key in UTF-16, padded to four bytes,
    then the value up to its NUL."""
    name = (key + "\0").encode("utf-16-le")
    at = dll.find(name)
    if at < 0:
        return None
    start = at + len(name)
    start += -start % 4
    end = start
    while dll[end:end + 2] != b"\0\0":
        end += 2
    return dll[start:end].decode("utf-16-le")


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
        for title in SECTIONS:
            self.assertIn("■ " + title, lines)
        for mention in MENTIONS:
            self.assertIn(mention, text)
        messages = "\r\n".join(section(text, "メッセージ"))
        for message in MESSAGES:
            self.assertRegex(messages, r"(?m)^    [^\r\n]*" + re.escape(message))
        self.assertEqual(1, text.count(NOT_YET_RUN))
        self.assertIn(NOT_YET_RUN, "".join(section(text, "既知の問題")))
        self.assertEqual([AUTHOR], [line for line in section(text, "作者") if line])
        self.assertIn("Zarvik!アーカイブプラグイン " + self.version, lines[0])
        self.assertNotRegex(text, r"@[A-Z_]+@", "a placeholder left")

    def test_readme_dates_the_release_in_japan(self):
        text = self.entry("readme.txt").decode("cp932")
        self.assertIn("%s (%04d/%02d/%02d)" % ((self.version,) + package.release_time()[:3]), text)

    def test_readme_lines_are_narrow_and_not_broken_inside_words(self):
        check_readme_lines(self, self.entry("readme.txt").decode("cp932"))

    def test_readme_lists_the_files_of_the_zip(self):
        self.assertEqual(set(self.zip.namelist()), listed_files(self.entry("readme.txt").decode("cp932")))

    def test_licence_is_mit_for_the_author_with_crlf(self):
        data = self.entry("LICENSE.txt")
        assert_crlf_only(self, data, "LICENSE.txt")
        text = data.decode("ascii")
        self.assertTrue(text.startswith("MIT License\r\n"))
        self.assertRegex(text, r"Copyright \(c\) \d{4} %s\r\n" % AUTHOR)

    def test_the_author_is_the_vendor_the_dll_names(self):
        self.assertEqual(AUTHOR, version_string(self.dll, "CompanyName"))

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

    def test_release_time_is_the_commit_time_in_japan(self):
        # 2026-12-12 17:46:16 UTC is past midnight in Japan; zip times have two-second steps.
        cases = [("0", (1970, 1, 1, 9, 0, 0)),
                 ("1797097576", (2026, 12, 13, 2, 46, 16)),
                 ("1797055199", (2026, 12, 12, 14, 59, 58))]
        saved = os.environ.get("SOURCE_DATE_EPOCH")
        try:
            for epoch, expected in cases:
                os.environ["SOURCE_DATE_EPOCH"] = epoch
                self.assertEqual(expected, package.release_time(), epoch)
        finally:
            if saved is None:
                del os.environ["SOURCE_DATE_EPOCH"]
            else:
                os.environ["SOURCE_DATE_EPOCH"] = saved

    def test_dll_names_the_licence_holder_as_the_licence_does(self):
        licence = self.entry("LICENSE.txt").decode("ascii").split("\r\n")
        holder = next(line for line in licence if line.startswith("Copyright"))
        self.assertEqual(holder, version_string(self.dll, "LegalCopyright"))

    def test_a_second_package_has_the_same_bytes(self):
        with open(package.make_package(DLL, os.path.join(WORK, "second")), "rb") as f:
            self.assertEqual(self.bytes, f.read())


class CheckKitTest(unittest.TestCase):
    """The kit's contents; tests/check_kit_test.sh runs it."""

    @classmethod
    def setUpClass(cls):
        path = check_kit.make_check_kit(os.path.dirname(DLL), os.path.join(WORK, "kit"))
        cls.zip = zipfile.ZipFile(path, metadata_encoding="cp932")
        cls.names = cls.zip.namelist()

    def test_holds_the_test_programs_the_sandbox_and_its_plugins_but_not_the_benchmark(self):
        for name in ["check.cmd", "kit-files.txt", "program-runs.txt", "any-code-page.txt",
                     "sandbox/scenario-runs.txt", "readme.txt",
                     "LICENSE.txt", "bin/zvarchive.dll", "bin/unit_tests.exe",
                     "bin/plugin_dll_tests.exe", "bin/sandbox_model_tests.exe", "bin/stress_host.exe",
                     "bin/soak_host.exe", "bin/sandbox.exe", "bin/refusing_plugin.dll",
                     "sandbox/scenarios/demo.script", "sandbox/sample-store/太郎/受信箱/0001.eml",
                     "sandbox/sample-store/サポート/アーカイブ/.keep"]:
            self.assertIn(name, self.names)
        self.assertNotIn("bin/plugin_bench.exe", self.names)

    def test_japanese_names_are_code_page_932_with_the_utf8_name_beside(self):
        info = self.zip.getinfo("sandbox/sample-store/太郎/受信箱/0001.eml")
        self.assertEqual(0, info.flag_bits & 0x800, "the UTF-8 flag is set")
        utf8 = "sandbox/sample-store/太郎/受信箱/0001.eml".encode("utf-8")
        self.assertEqual(bytes.fromhex("7570") + (5 + len(utf8)).to_bytes(2, "little") + b"\x01",
                         info.extra[:5])
        self.assertEqual(utf8, info.extra[9:])

    def test_check_cmd_has_crlf_and_the_version(self):
        data = self.zip.read("check.cmd")
        assert_crlf_only(self, data, "check.cmd")
        self.assertIn(b"zvarchive check kit " + package.read_version().encode("ascii") + b"\r\n",
                      data)

    def test_check_cmd_holds_no_character_that_another_code_page_misreads(self):
        for character in self.zip.read("check.cmd").decode("cp932"):
            encoded = character.encode("cp932")
            self.assertFalse(len(encoded) == 2 and encoded[1] in MISREAD_TRAIL_BYTES, character)

    def test_check_cmd_says_nothing_wider_than_a_console(self):
        for line in self.zip.read("check.cmd").decode("cp932").split("\r\n"):
            said = line.strip()
            if said.startswith("echo ") and "%" not in said:
                width = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in said[5:])
                self.assertLess(width, CONSOLE_WIDTH, line)

    def test_readme_is_the_kits_own_in_code_page_932_with_crlf(self):
        data = self.zip.read("readme.txt")
        assert_crlf_only(self, data, "readme.txt")
        text = data.decode("cp932")
        self.assertIn("動作確認キット " + package.read_version(), text.split("\r\n")[0])
        for title in KIT_SECTIONS:
            self.assertIn("■ " + title, text.split("\r\n"))
        for mention in KIT_MENTIONS:
            self.assertIn(mention, text)
        check_readme_lines(self, text)

    def test_readme_lists_every_file_and_folder_at_the_top_of_the_kit(self):
        top = {name.split("/")[0] + ("\\" if "/" in name else "") for name in self.names}
        self.assertEqual(top, listed_files(self.zip.read("readme.txt").decode("cp932")))

    def test_programs_carry_no_time_stamp_and_no_folder_of_the_build(self):
        build = os.path.dirname(os.path.dirname(os.path.abspath(DLL)))
        folders = [SOURCE, build]
        programs = [name for name in self.names if name.startswith("bin/")]
        self.assertGreater(len(programs), 10)
        for name in programs:
            image = self.zip.read(name)
            for place, stamp in pe_time_stamps(image).items():
                self.assertEqual(0, stamp, "%s: %s" % (name, place))
            for folder in folders:
                for encoding in ("utf-8", "utf-16-le"):
                    self.assertNotIn(folder.encode(encoding), image, "%s names %s" % (name, folder))

    def test_file_list_names_every_file_outside_the_sample_store(self):
        listed = self.zip.read("kit-files.txt").decode("cp932").split("\r\n")
        expected = [name.replace("/", "\\") for name in self.names
                    if name != "kit-files.txt" and not name.startswith("sandbox/sample-store/")]
        self.assertEqual(sorted(expected), sorted(line for line in listed if line and not line.startswith("#")))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    DLL, WORK = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
