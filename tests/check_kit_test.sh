#!/usr/bin/env bash
# The check kit run as a user on Windows runs it: unzipped (names read in code page 932, as
# Windows reads them on a Japanese system), then `cmd /c check.cmd /auto` in a Wine prefix made
# fresh for this run, headless. Under Japanese as the system locale (code page 932) it passes when
# the kit's last line says nothing failed and nothing was skipped, and the report has a passing run
# of every test program and every scenario run. Under another locale (CHECK_KIT_LOCALE=en_US.UTF-8:
# code page 1252) it passes when the kit says why, runs only the programs of any-code-page.txt,
# all passing, and ends "N passed, 0 failed, M skipped". Either way: no line of check.cmd is
# misread by the command interpreter, the prefix's own user has no settings key of the client and
# no scratch key left, and a kit with files missing names them and runs nothing.
# Usage: tests/check_kit_test.sh BUILD_DIR WORK_DIR
#   CHECK_KIT_WINDOWS=winxp (or win7, win10, ...) makes the prefix report that Windows version.
#   CHECK_KIT_LOCALE: the Unix locale Wine takes the code page from (default ja_JP.UTF-8).
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
rm -rf "$2"
mkdir -p "$2"
work="$(cd "$2" && pwd)"
kit_locale="${CHECK_KIT_LOCALE:-ja_JP.UTF-8}"
if ! locale -a | grep -qix "$(echo "$kit_locale" | sed 's/UTF-8/utf8/I')"; then
  echo "the locale $kit_locale is missing: scripts/setup makes it" >&2
  exit 1
fi

zip="$(python3 "$source_dir/release/check_kit.py" "$build/bin" "$work")"
python3 -c '
import sys, zipfile
zipfile.ZipFile(sys.argv[1], metadata_encoding="cp932").extractall(sys.argv[2])' "$zip" "$work/kit"
# A partial unpack: one program and one file of the sample store gone.
cp -R "$work/kit" "$work/partial"
rm "$work/partial/bin/soak_host.exe" "$work/partial/sandbox/sample-store/太郎/受信箱/0002.eml"

source "$source_dir/scripts/wine-env.sh" "$work"
ensure_wine_prefix
start_wineserver
if [ -n "${CHECK_KIT_WINDOWS:-}" ]; then
  wine winecfg -v "$CHECK_KIT_WINDOWS" </dev/null >/dev/null 2>&1
fi
run_kit() {
  (cd "$1" && LC_ALL="$kit_locale" LANG="$kit_locale" wine cmd /c check.cmd /auto) </dev/null >"$2" 2>&1
}
partial_status=0
run_kit "$work/partial" "$work/partial-console.txt" || partial_status=$?
status=0
run_kit "$work/kit" "$work/console.txt" || status=$?

# The user's own settings: the fresh prefix had none, and no scratch key may outlive its run.
left=""
for key in 'HKCU\Software\Ondrel' 'HKCU\Software\SandboxScratch'; do
  if wine reg query "$key" </dev/null >/dev/null 2>&1; then left="$left $key"; fi
done
echo "$left" >"$work/keys-left.txt"

python3 - "$work" "$status" "$partial_status" "$kit_locale" "$source_dir/release" <<'CHECK'
import os, re, sys
work, status, partial_status, kit_locale = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
sys.path.insert(0, sys.argv[5])
import check_kit
kit = os.path.join(work, "kit")
japanese = kit_locale.startswith("ja_")
keys_left = open(os.path.join(work, "keys-left.txt")).read().split()
def text(path):
    return open(path, encoding="cp932", errors="replace").read().replace("\r", "")
def lines_of(path):
    return [line for line in text(path).split("\n") if line]
lines = lines_of(os.path.join(work, "console.txt"))
report = text(os.path.join(kit, "check-report.txt"))
problems = []
last = lines[-1] if lines else ""

# A line of check.cmd that the interpreter misread shows as a command it cannot find.
for console in ("console.txt", "partial-console.txt"):
    for line in lines_of(os.path.join(work, console)):
        if "Can't recognize" in line or "内部コマンド" in line:
            problems.append("%s: a line of check.cmd was misread: %s" % (console, line))

partial = text(os.path.join(work, "partial-console.txt"))
if partial_status != 2:
    problems.append("with files missing, check.cmd ended with status %d, not 2" % partial_status)
store_files = sum(len(files) for _, _, files in os.walk(os.path.join(kit, "sandbox", "sample-store")))
missing = ["bin\\soak_host.exe"]
if japanese:
    missing.append("sandbox\\sample-store: %d / %d" % (store_files - 1, store_files))
for name in missing:
    if name not in partial:
        problems.append("with files missing, check.cmd did not name " + name)
if os.path.exists(os.path.join(work, "partial", "check-report.txt")):
    problems.append("with files missing, check.cmd ran all the same")

programs = sorted(name[:-4] for name in os.listdir(os.path.join(kit, "bin"))
                  if name.endswith(".exe") and name != "sandbox.exe")
runs = [name[:-len(".script")] for name in os.listdir(os.path.join(kit, "sandbox", "scenarios"))]
runs = sorted(set(runs + [run.name for run in check_kit.scenario_runs()]))
anywhere = {name[:-4] for name in check_kit.any_code_page_programs()}
def passed(title):
    return re.search(r"^PASS %s[ (]" % re.escape(title), report, re.M)

if japanese:
    match = re.fullmatch(r"(\d+) passed, (\d+) failed", last)
    if not match or match.group(2) != "0" or int(match.group(1)) == 0:
        problems.append("the last line is %r" % last)
    for run in runs:
        if not passed("scenario " + run):
            problems.append("no passing run of the scenario " + run)
    for program in programs:
        if not passed(program):
            problems.append("no passing run of " + program)
else:
    match = re.fullmatch(r"(\d+) passed, (\d+) failed, (\d+) skipped", last)
    if not match or match.group(2) != "0" or "0" in (match.group(1), match.group(3)):
        problems.append("the last line is %r" % last)
    if "not Japanese (ANSI code page 1252)" not in " ".join(lines):
        problems.append("the console does not say why the checks are skipped")
    if re.search(r"^(PASS|FAIL) scenario", report, re.M):
        problems.append("a scenario ran under code page %s" % kit_locale)
    for program in programs:
        ran = re.search(r"^(PASS|FAIL) %s[ (]" % re.escape(program), report, re.M)
        if program in anywhere and not passed(program):
            problems.append("no passing run of " + program)
        if program not in anywhere and ran:
            problems.append("%s ran, though it needs code page 932" % program)
for key in keys_left:
    problems.append("the run left the registry key " + key)
if status != 0:
    problems.append("check.cmd ended with status %d" % status)
if report.rstrip("\n").split("\n")[-1] != last:
    problems.append("the report does not end with the console's last line")
print("\n".join(lines[-3:]))
if problems:
    print("\n".join(problems))
    print("--- console\n" + "\n".join(lines))
    print("--- check-report.txt\n" + report)
    sys.exit(1)
CHECK
