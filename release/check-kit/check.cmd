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
for %%S in (sandbox\scenarios\*.script) do call :RunPlainScenario %%~nS
for /f "usebackq eol=# tokens=1-4,*" %%A in ("sandbox\scenario-runs.txt") do (
  call :RunScenario %%A %%B %%C %%D "%%E"
)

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
call :RecordExit %errorlevel% "%1 %~2" "%work%\output.txt"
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
call :RecordExit %errorlevel% "%1 %case%" "%work%\output.txt"
exit /b

rem RunPlainScenario NAME: once with zvarchive.dll alone, unless the scenario table has a run of
rem that name, which takes its place.
:RunPlainScenario
for /f "usebackq eol=# tokens=1" %%A in ("sandbox\scenario-runs.txt") do if /i "%%A"=="%1" exit /b
call :RunScenario %1 %1 0 -
exit /b

rem RunScenario RUN SCRIPT STATUS PLUG-INS ["FAILURE"]: plays the script on a fresh copy of the
rem sample store, with a plug-in folder of its own and a scratch registry key; it passes when it
rem ends with STATUS and, for a run that must fail, its FAILED line holds FAILURE.
:RunScenario
set /a runs+=1
set "run=%work%\%runs%-%1"
set "failure=%~5"
mkdir "%run%\plugins"
xcopy /e /i /q "sandbox\sample-store" "%run%\store" >nul
copy /y bin\zvarchive.dll "%run%\plugins\" >nul
if not "%4"=="-" for %%P in (%4) do copy /y "bin\%%P" "%run%\plugins\" >nul
rem Called directly, not through start: a command script waits for a window program too, while
rem start goes through the shell, which may stop to ask about a downloaded file in a dialog box.
bin\sandbox.exe --store "%run%\store" --plugins "%run%\plugins" ^
  --script "%kit%\sandbox\scenarios\%2.script" ^
  --transcript "%run%\transcript.txt" --scratch-registry
set "status=%errorlevel%"
set "outcome=fail"
if "%status%"=="%3" set "outcome=pass"
if defined failure if "%outcome%"=="pass" (
  find "FAILED (line" < "%run%\transcript.txt" | find "%failure%" >nul || set "outcome=fail"
)
call :Record %status% %outcome% "scenario %1" "%run%\transcript.txt"
exit /b

rem RecordExit STATUS TITLE LOG: a program passes when it exits with 0.
:RecordExit
set "outcome=fail"
if "%1"=="0" set "outcome=pass"
call :Record %1 %outcome% %2 %3
exit /b

rem Record STATUS pass|fail TITLE LOG: counts one outcome and writes it to the report.
:Record
set "outcome=FAIL"
if "%2"=="pass" set "outcome=PASS"
if "%outcome%"=="PASS" (set /a passed+=1) else (set /a failed+=1)
echo %outcome% %~3
>> "%report%" echo %outcome% %~3 (exit status %1)
if "%outcome%"=="FAIL" if exist "%~4" type "%~4" >> "%report%"
exit /b
