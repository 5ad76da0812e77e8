#!/usr/bin/env python3
"""Writes the check kit: everything needed to run the plug-in's checks on a real Windows with no
tools installed, by double-clicking check.cmd in the unzipped folder.

What goes in is found by rule, so that new test programs, test plug-ins and scenarios come along
without anyone listing them:
- bin/: zvarchive.dll, every GoogleTest program of the build, sandbox.exe, and every other DLL of
  the build (the test plug-ins that scenarios put beside zvarchive.dll);
- sandbox/sample-store/ and every sandbox/scenarios/*.script;
- check.cmd, the readme and the licence.
Two small tables in release/check-kit/ hold the exceptions: program-runs.txt, the test programs
that are not GoogleTest programs, with their arguments; scenario-runs.txt, the scenarios that
need an extra plug-in or are meant to fail.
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
SCENARIO_RUNS_NAME = "scenario-runs.txt"
PROGRAM_RUNS_NAME = "program-runs.txt"
SANDBOX_PROGRAM = "sandbox.exe"
# Every program linked with GoogleTest holds its flag names.
GOOGLETEST_MARKER = b"gtest_list_tests"
UNICODE_PATH_FIELD = 0x7075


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


def table_rows(name, source=SOURCE):
    """The lines of one of the kit's tables, as lists of words; comments left out."""
    with open(os.path.join(source, KIT_SOURCE_IN_TREE, name), encoding="ascii") as f:
        return [words for words in (line.split() for line in f)
                if words and not words[0].startswith("#")]


def scenario_runs(source=SOURCE):
    """The scenario table's lines as (scenario, expected outcome, extra plug-ins)."""
    return [(words[0], words[1], words[2:]) for words in table_rows(SCENARIO_RUNS_NAME, source)]


def listed_programs(source=SOURCE):
    """The programs that the program table runs with arguments."""
    return {words[0] + ".exe" for words in table_rows(PROGRAM_RUNS_NAME, source)}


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
    for program in sorted(listed_programs(source)):
        if "bin/" + program not in names:
            raise SystemExit("%s names %s, which the build did not make"
                             % (PROGRAM_RUNS_NAME, program))
    for scenario, expected, plugins in scenario_runs(source):
        if "sandbox/scenarios/%s.script" % scenario not in names:
            raise SystemExit("%s names the scenario %s, which does not exist"
                             % (SCENARIO_RUNS_NAME, scenario))
        if expected not in ("pass", "fail"):
            raise SystemExit("%s: %s should pass or fail, not %s"
                             % (SCENARIO_RUNS_NAME, scenario, expected))
        for plugin in plugins:
            if "bin/" + plugin not in names:
                raise SystemExit("%s: %s needs %s, which the build did not make"
                                 % (SCENARIO_RUNS_NAME, scenario, plugin))


def kit_entries(bin_dir, source=SOURCE):
    version = package.read_version(source)
    check = package.read_text(os.path.join(source, KIT_SOURCE_IN_TREE, "check.cmd"))
    entries = [("check.cmd", package.windows_text(check.replace("@VERSION@", version)))]
    for table in (PROGRAM_RUNS_NAME, SCENARIO_RUNS_NAME):
        text = package.read_text(os.path.join(source, KIT_SOURCE_IN_TREE, table))
        entries.append((table, package.windows_text(text)))
    entries += [
        (package.README_NAME, package.windows_text(package.readme_text(source))),
        (package.LICENSE_NAME,
         package.windows_text(package.read_text(os.path.join(source, "LICENSE")))),
    ]
    entries += program_entries(bin_dir, source) + sandbox_entries(source)
    check_runs_are_possible(entries, source)
    return entries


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
