@echo off
rem Runs every check in this kit on this Windows, from the folder the kit was unzipped to: each
rem GoogleTest case of the programs in bin\ in a process of its own, the other test programs as
rem program-runs.txt says, then each sandbox scenario, which drives the mouse and keyboard. The
rem user's own settings are never touched: each program works on a scratch registry key and
rem deletes it at the end.
rem Ends with one line "N passed, M failed"; check-report.txt holds every outcome and the output
rem of each failure.
rem Plain %-expansion in subroutines only: Wine's cmd, where ctest runs this, lacks the substring
rem forms of delayed expansion.
setlocal EnableExtensions
pushd "%~dp0"
set "kit=%CD%"
set "report=%kit%\check-report.txt"
set "work=%kit%\work"
set /a passed=0, failed=0, runs=0
if not exist "bin\zvarchive.dll" (
  echo Unzip the whole kit into a folder first, then run check.cmd there.
  popd
  pause >nul
  exit /b 2
)
if exist "%work%" rd /s /q "%work%"
mkdir "%work%"

> "%report%" echo zvarchive check kit @VERSION@
>> "%report%" ver
rem The plug-in and the scenarios expect Japanese as the system locale (ANSI code page 932).
>> "%report%" reg query "HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage" /v ACP
>> "%report%" echo.

echo Running the test programs in bin\ ...
for %%P in (bin\*.exe) do call :RunProgramAsListed %%~nP

echo.
echo The sandbox scenarios now drive the mouse and keyboard for about a minute.
echo Please do not touch them until the result line appears.
for %%S in (sandbox\scenarios\*.script) do call :RunScenarioAsListed %%~nS

echo.
echo The full report is in %report%
echo %passed% passed, %failed% failed
>> "%report%" echo %passed% passed, %failed% failed
popd
rem Keeps a window opened by a double-click on screen; returns at once when input is not a console.
pause >nul
if %failed% gtr 0 exit /b 1
exit /b 0

rem RunProgramAsListed NAME: as program-runs.txt says, else as a GoogleTest program.
:RunProgramAsListed
if /i "%1"=="sandbox" exit /b
set "listed="
for /f "usebackq eol=# tokens=1,*" %%A in ("program-runs.txt") do (
  if /i "%%A"=="%1" (
    set "listed=yes"
    call :RunWithArguments %%A "%%B"
  )
)
if not defined listed call :RunCases %1
exit /b

rem RunWithArguments NAME "ARGUMENTS"
:RunWithArguments
bin\%1.exe %~2 > "%work%\output.txt" 2>&1
call :Record %errorlevel% pass "%1 %~2" "%work%\output.txt"
exit /b

rem RunCases NAME: every case that bin\NAME.exe lists, each in a process of its own.
:RunCases
set "suite="
for /f "tokens=1" %%T in ('bin\%1.exe --gtest_list_tests') do call :RunListedName %1 %%T
exit /b

rem RunListedName PROGRAM NAME: a suite's name ends in a dot; the cases of that suite follow it.
:RunListedName
set "name=%2"
if "%name:~-1%"=="." (
  set "suite=%2"
  exit /b
)
if not defined suite exit /b
set "case=%suite%%2"
if not "%case:DISABLED_=%"=="%case%" exit /b
bin\%1.exe --gtest_filter=%case% > "%work%\output.txt" 2>&1
call :Record %errorlevel% pass "%1 %case%" "%work%\output.txt"
exit /b

rem RunScenarioAsListed NAME: as scenario-runs.txt says, else once with zvarchive.dll alone.
:RunScenarioAsListed
set "listed="
for /f "usebackq eol=# tokens=1,2,*" %%A in ("scenario-runs.txt") do (
  if /i "%%A"=="%1" (
    set "listed=yes"
    call :RunScenario %%A %%B %%C
  )
)
if not defined listed call :RunScenario %1 pass
exit /b

rem RunScenario NAME pass|fail [EXTRA_PLUGIN...]: plays the script on a fresh copy of the sample
rem store, with a plug-in folder of its own and a scratch registry key.
:RunScenario
set "scenario=%1"
set "expected=%2"
set /a runs+=1
set "run=%work%\%runs%-%scenario%"
mkdir "%run%\plugins"
xcopy /e /i /q "sandbox\sample-store" "%run%\store" >nul
copy /y bin\zvarchive.dll "%run%\plugins\" >nul
shift
:CopyExtraPlugins
shift
if not "%1"=="" (
  copy /y "bin\%1" "%run%\plugins\" >nul
  goto CopyExtraPlugins
)
rem Called directly, not through start: a command script waits for a window program too, while
rem start goes through the shell, which may stop to ask about a downloaded file in a dialog box.
bin\sandbox.exe --store "%run%\store" --plugins "%run%\plugins" ^
  --script "%kit%\sandbox\scenarios\%scenario%.script" ^
  --transcript "%run%\transcript.txt" --scratch-registry
call :Record %errorlevel% %expected% "scenario %scenario%" "%run%\transcript.txt"
exit /b

rem Record STATUS pass|fail TITLE LOG: counts one outcome and writes it to the report.
:Record
set "outcome=FAIL"
if "%2"=="pass" if "%1"=="0" set "outcome=PASS"
if "%2"=="fail" if not "%1"=="0" set "outcome=PASS"
if "%outcome%"=="PASS" (set /a passed+=1) else (set /a failed+=1)
echo %outcome% %~3
>> "%report%" echo %outcome% %~3 (exit status %1)
if "%outcome%"=="FAIL" if exist "%~4" type "%~4" >> "%report%"
exit /b
