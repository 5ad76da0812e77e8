#!/usr/bin/env python3
"""Writes the check kit: everything needed to run the plug-in's checks on a real Windows with no
tools installed, by double-clicking check.cmd in the unzipped folder.

What goes in is found by rule, so that new test programs, test plug-ins and scenarios come along
without anyone listing them:
- bin/: zvarchive.dll, every GoogleTest program of the build, sandbox.exe, and every other DLL of
  the build (the test plug-ins that scenarios put beside zvarchive.dll);
- sandbox/sample-store/ and every sandbox/scenarios/*.script;
- check.cmd, the kit's own readme (release/check-kit/readme.txt) and the licence;
- kit-files.txt, the list of every other file but the sample store's, by which check.cmd finds a
  partial unpack; it counts the sample store's files instead (a command interpreter reads their
  Japanese names back from a file only in the system's code page, and Wine's not even then).
Small tables hold the exceptions: release/check-kit/program-runs.txt, the test programs that are
not GoogleTest programs, with their arguments; release/check-kit/any-code-page.txt, the programs
that pass under any ANSI code page; sandbox/scenario-runs.txt, the scenario runs that need an
extra plug-in or must fail, which ctest reads too.
Names are written in code page 932, as Windows' own unzipping reads them on a Japanese system,
with the UTF-8 name alongside for other tools. Entries carry the release zip's time.

Usage: release/check_kit.py BIN_DIR OUTPUT_DIR   (prints the zip's path)
"""
import os
import struct
import sys
import zipfile
import zlib

import package

SOURCE = package.SOURCE
KIT_SOURCE_IN_TREE = os.path.join("release", "check-kit")
SCENARIO_RUNS = "sandbox/scenario-runs.txt"
PROGRAM_RUNS = "release/check-kit/program-runs.txt"
ANY_CODE_PAGE = "release/check-kit/any-code-page.txt"
KIT_README = "release/check-kit/readme.txt"
FILE_LIST_NAME = "kit-files.txt"
SANDBOX_PROGRAM = "sandbox.exe"
# Every program linked with GoogleTest holds its flag names.
GOOGLETEST_MARKER = b"gtest_list_tests"
UNICODE_PATH_FIELD = 0x7075
# What a text may not hold to pass through check.cmd's call and find unchanged.
FAILURE_TEXT_FORBIDDEN = '"%^&|<>!\\'


def kit_name(version):
    return "zvarchive-check-%s.zip" % version


class Cp932Info(zipfile.ZipInfo):
    """An entry whose name is stored in code page 932 without the UTF-8 flag, since older
    Windows' own unzipping ignores that flag and reads names in the system's code page; the UTF-8
    name goes in an extra field for other tools."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp932"), self.flag_bits & ~0x800


def entry_info(name, date_time):
    info = Cp932Info(name, date_time=date_time)
    legacy = name.encode("cp932")
    if legacy != name.encode("utf-8"):
        unicode_name = name.encode("utf-8")
        info.extra = struct.pack("<HHBI", UNICODE_PATH_FIELD, 5 + len(unicode_name), 1,
                                 zlib.crc32(legacy)) + unicode_name
    return info


def is_test_program(path):
    with open(path, "rb") as f:
        return GOOGLETEST_MARKER in f.read()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def table_lines(path, source=SOURCE):
    """The lines of one of the kit's tables, comments and blank lines left out."""
    with open(os.path.join(source, path), encoding="ascii") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


class ScenarioRun:
    """A line of the scenario table: RUN SCRIPT STATUS PLUG-INS [FAILURE]."""

    def __init__(self, line):
        words = line.split(None, 4)
        if len(words) < 4 or not words[2].isdigit():
            raise SystemExit("%s: not RUN SCRIPT STATUS PLUG-INS [FAILURE]: %s" % (SCENARIO_RUNS, line))
        self.name, self.script, self.status = words[0], words[1], int(words[2])
        self.plugins = [] if words[3] == "-" else words[3].split(",")
        self.failure = words[4] if len(words) == 5 else ""


def scenario_runs(source=SOURCE):
    return [ScenarioRun(line) for line in table_lines(SCENARIO_RUNS, source)]


def listed_programs(source=SOURCE):
    """The programs that the program table runs with arguments."""
    return {line.split()[0] + ".exe" for line in table_lines(PROGRAM_RUNS, source)}


def any_code_page_programs(source=SOURCE):
    return {line.split()[0] + ".exe" for line in table_lines(ANY_CODE_PAGE, source)}


def program_entries(bin_dir, source=SOURCE):
    """bin/ of the kit: the DLL, the test programs, the sandbox and the test plug-ins."""
    entries = []
    listed = listed_programs(source)
    for name in sorted(os.listdir(bin_dir)):
        path = os.path.join(bin_dir, name)
        lower = name.lower()
        wanted = (lower.endswith(".dll") or lower == SANDBOX_PROGRAM or name in listed
                  or (lower.endswith(".exe") and is_test_program(path)))
        if wanted:
            entries.append(("bin/" + name, read_bytes(path)))
    return entries


def sandbox_entries(source=SOURCE):
    """The sample store (with the .keep files that keep empty folders) and the scenarios."""
    entries = []
    store = os.path.join(source, "sandbox", "sample-store")
    for folder, subfolders, files in os.walk(store):
        subfolders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, os.path.join(source, "sandbox")).replace(os.sep, "/")
            entries.append(("sandbox/" + relative, read_bytes(path)))
    scenarios = os.path.join(source, "sandbox", "scenarios")
    for name in sorted(os.listdir(scenarios)):
        if name.endswith(".script"):
            entries.append(("sandbox/scenarios/" + name,
                            read_bytes(os.path.join(scenarios, name))))
    return entries


def check_runs_are_possible(entries, source=SOURCE):
    """A line of a table that names a missing program, scenario or plug-in is a mistake."""
    names = {name for name, _ in entries}
    for table, programs in ((PROGRAM_RUNS, listed_programs(source)),
                            (ANY_CODE_PAGE, any_code_page_programs(source))):
        for program in sorted(programs):
            if "bin/" + program not in names:
                raise SystemExit("%s names %s, which the build did not make" % (table, program))
    for run in scenario_runs(source):
        if "sandbox/scenarios/%s.script" % run.script not in names:
            raise SystemExit("%s: %s plays the scenario %s, which does not exist"
                             % (SCENARIO_RUNS, run.name, run.script))
        for plugin in run.plugins:
            if "bin/" + plugin not in names:
                raise SystemExit("%s: %s needs %s, which the build did not make"
                                 % (SCENARIO_RUNS, run.name, plugin))
        # check.cmd passes the text on in quotes and looks for it with find.
        if set(run.failure) & set(FAILURE_TEXT_FORBIDDEN):
            raise SystemExit("%s: the failure text of %s holds one of %s"
                             % (SCENARIO_RUNS, run.name, FAILURE_TEXT_FORBIDDEN))


SAMPLE_STORE_PREFIX = "sandbox/sample-store/"


def windows_source_text(path, source=SOURCE, fill=None):
    """A text file of the tree as the kit holds it: code page 932, CRLF, the version and the
    other placeholders of `fill` filled in."""
    text = package.read_text(os.path.join(source, path)).replace("@VERSION@", package.read_version(source))
    for placeholder, value in (fill or {}).items():
        text = text.replace(placeholder, value)
    return package.windows_text(text)


def file_list(entries):
    """kit-files.txt: every entry outside the sample store, as a Windows path."""
    lines = ["# The files of the check kit, which check.cmd looks for before it runs."]
    for name, _ in entries:
        if name.startswith(SAMPLE_STORE_PREFIX):
            continue
        if not name.isascii():
            raise SystemExit("%s: only the sample store's names may be Japanese" % name)
        lines.append(name.replace("/", "\\"))
    return package.windows_text("\n".join(lines) + "\n")


def kit_entries(bin_dir, source=SOURCE):
    store_files = sum(name.startswith(SAMPLE_STORE_PREFIX) for name, _ in sandbox_entries(source))
    check = windows_source_text(os.path.join(KIT_SOURCE_IN_TREE, "check.cmd"), source,
                                {"@STORE_FILES@": str(store_files)})
    entries = [("check.cmd", check),
               (package.README_NAME, windows_source_text(KIT_README, source)),
               (package.LICENSE_NAME, windows_source_text("LICENSE", source))]
    for table in (PROGRAM_RUNS, ANY_CODE_PAGE):
        entries.append((os.path.basename(table), windows_source_text(table, source)))
    entries.append((SCENARIO_RUNS, windows_source_text(SCENARIO_RUNS, source)))
    entries += program_entries(bin_dir, source) + sandbox_entries(source)
    check_runs_are_possible(entries, source)
    return entries[:1] + [(FILE_LIST_NAME, file_list(entries))] + entries[1:]


def make_check_kit(bin_dir, output_dir, source=SOURCE):
    os.makedirs(output_dir, exist_ok=True)
    path = os.path.join(output_dir, kit_name(package.read_version(source)))
    package.write_zip(path, kit_entries(bin_dir, source), package.release_time(source), entry_info)
    return path


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: release/check_kit.py BIN_DIR OUTPUT_DIR\n")
        return 2
    print(make_check_kit(argv[1], argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
