#!/usr/bin/env bash
# The check kit run as a user on Windows runs it: unzipped (names read in code page 932, as
# Windows reads them on a Japanese system), then `cmd /c check.cmd` in a Wine prefix made fresh for
# this run, headless, with Japanese as the system locale. Passes when the kit's last line says
# nothing failed, the report has a passing run of every test program and every scenario, and the
# prefix's own user has no settings key of the client and no scratch key left.
# Usage: tests/check_kit_test.sh BUILD_DIR WORK_DIR
#   CHECK_KIT_WINDOWS=winxp (or win7, win10, ...) makes the prefix report that Windows version.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
rm -rf "$2"
mkdir -p "$2"
work="$(cd "$2" && pwd)"

zip="$(python3 "$source_dir/release/check_kit.py" "$build/bin" "$work")"
python3 -c '
import sys, zipfile
zipfile.ZipFile(sys.argv[1], metadata_encoding="cp932").extractall(sys.argv[2])' "$zip" "$work/kit"

source "$source_dir/scripts/wine-env.sh" "$work"
ensure_wine_prefix
start_wineserver
if [ -n "${CHECK_KIT_WINDOWS:-}" ]; then
  wine winecfg -v "$CHECK_KIT_WINDOWS" </dev/null >/dev/null 2>&1
fi
status=0
(cd "$work/kit" && LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 wine cmd /c check.cmd) \
  </dev/null >"$work/console.txt" 2>&1 || status=$?

# The user's own settings: the fresh prefix had none, and no scratch key may outlive its run.
left=""
for key in 'HKCU\Software\Ondrel' 'HKCU\Software\ArchivePluginTests' \
           'HKCU\Software\SandboxScratch'; do
  if wine reg query "$key" </dev/null >/dev/null 2>&1; then left="$left $key"; fi
done
echo "$left" >"$work/keys-left.txt"

python3 - "$work/kit" "$work/console.txt" "$status" "$work/keys-left.txt" <<'CHECK'
import os, re, sys
kit, console, status = sys.argv[1], sys.argv[2], int(sys.argv[3])
keys_left = open(sys.argv[4]).read().split()
def text(path):
    return open(path, encoding="cp932", errors="replace").read().replace("\r", "")
lines = [line for line in text(console).split("\n") if line]
report = text(os.path.join(kit, "check-report.txt"))
problems = []
last = re.fullmatch(r"(\d+) passed, (\d+) failed", lines[-1] if lines else "")
if not last or last.group(2) != "0" or int(last.group(1)) == 0:
    problems.append("the last line is %r" % (lines[-1] if lines else ""))
for key in keys_left:
    problems.append("the run left the registry key " + key)
if status != 0:
    problems.append("check.cmd ended with status %d" % status)
if report.rstrip("\n").split("\n")[-1] != (lines[-1] if lines else None):
    problems.append("the report does not end with the console's last line")
runs = [name[:-len(".script")] for name in os.listdir(os.path.join(kit, "sandbox", "scenarios"))]
with open(os.path.join(kit, "sandbox", "scenario-runs.txt"), encoding="cp932") as table:
    runs += [line.split()[0] for line in table if line.strip() and not line.startswith("#")]
for run in sorted(set(runs)):
    if not re.search(r"^PASS scenario %s \(" % re.escape(run), report, re.M):
        problems.append("no passing run of the scenario " + run)
for name in sorted(os.listdir(os.path.join(kit, "bin"))):
    if name.endswith(".exe") and name != "sandbox.exe":
        if not re.search(r"^PASS %s \S" % re.escape(name[:-4]), report, re.M):
            problems.append("no passing run of " + name)
print("\n".join(lines[-3:]))
if problems:
    print("\n".join(problems))
    print("--- check-report.txt\n" + report)
    sys.exit(1)
CHECK
