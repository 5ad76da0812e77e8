@echo off
rem Runs the checks of this kit on this Windows, from the folder the kit was unzipped to: first
rem each sandbox scenario, which drives the mouse and keyboard, then each GoogleTest case of the
rem programs in bin\ in a process of its own and the other test programs as program-runs.txt
rem says. The user's own settings are never touched: each program works on a scratch registry
rem key and deletes it at the end.
rem It checks first that every file of the kit is there (kit-files.txt; the sample store's files,
rem whose names are Japanese, are counted) and that the system's ANSI code page is 932; under another one it runs only the programs of any-code-page.txt and
rem counts the rest as skipped. It waits for a key before it starts and before it ends, except
rem with /auto. Ends with one line "N passed, M failed" (", K skipped" when some were);
rem check-report.txt holds every outcome and the output of each failure.
rem The messages are Japanese in code page 932. None of their characters has a second byte that
rem a command interpreter reading another code page would take for \, | or ^.
rem Plain %-expansion in subroutines only: Wine's cmd, where ctest runs this, lacks the substring
rem forms of delayed expansion.
setlocal EnableExtensions
pushd "%~dp0"
set "kit=%CD%"
set "report=%kit%\check-report.txt"
set "work=%kit%\work"
set "auto="
if /i "%~1"=="/auto" set "auto=yes"
set /a passed=0, failed=0, skipped=0, runs=0, missing=0
set "stopped="

echo zvarchive 動作確認キット / check kit @VERSION@
echo.

rem Japanese as the system locale: the scenarios and most test programs need code page 932.
set "acp="
for /f "tokens=1,3" %%A in ('reg query "HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage" /v ACP 2^>nul') do (
  if /i "%%A"=="ACP" set "acp=%%B"
)
set "japanese="
if "%acp%"=="932" set "japanese=yes"

rem A partial unpack, or check.cmd opened from inside the zip.
if not exist "kit-files.txt" goto KitIncomplete
for /f "usebackq eol=# delims=" %%F in ("kit-files.txt") do if not exist "%%F" call :NoteMissing "%%F"
rem Without code page 932 the sample store's Japanese names may not unzip as written; only the
rem scenarios need them, and they are skipped then.
set /a storeFiles=0
for /f "delims=" %%N in ('dir /s /b /a-d "sandbox\sample-store" 2^>nul') do set /a storeFiles+=1
if defined japanese if %storeFiles% lss @STORE_FILES@ call :NoteMissing "sandbox\sample-store: %storeFiles% / @STORE_FILES@"
if %missing% gtr 0 goto KitIncomplete

if exist "%work%" rd /s /q "%work%"
mkdir "%work%"
> "%report%" echo zvarchive check kit @VERSION@
>> "%report%" ver
>> "%report%" echo ANSI code page: %acp%
if not defined japanese echo Only the programs of any-code-page.txt run: the rest needs code page 932.>> "%report%"
>> "%report%" echo.

if defined japanese (call :TellWhatHappens) else (call :TellWhyMostIsSkipped)
if not defined auto (
  echo 何かキーを押すと開始します . . .
  pause >nul
)
echo.

rem Blocks call subroutines: Wine's cmd misreads an else after a block that holds a for /f.
if defined japanese (call :RunScenarios) else (call :SkipScenarios)
for %%P in (bin\*.exe) do call :RunProgramAsListed %%~nP

set "results=%passed% passed, %failed% failed"
if %skipped% gtr 0 set "results=%results%, %skipped% skipped"
>> "%report%" echo %results%
echo.
echo 詳しい結果は次のファイルに保存しました。結果をお知らせいただける場合は、
echo このファイルをお送りください。
echo   %report%
echo 成功 %passed% 件、失敗 %failed% 件、スキップ %skipped% 件。
if not defined auto (
  echo %results%
  echo.
  echo 何かキーを押すと終了します . . .
  pause >nul
) else (
  echo %results%
)
popd
if %failed% gtr 0 exit /b 1
exit /b 0

:KitIncomplete
echo キットのファイルが足りません。zip ファイルの中身をすべて同じフォルダーに
echo 展開してから、そのフォルダーの check.cmd を実行してください。
if not exist "kit-files.txt" echo 見つからないファイル: kit-files.txt
echo.
echo Some files of the kit are missing. Extract the whole zip into one folder,
echo then run check.cmd there.
popd
if not defined auto pause
exit /b 2

rem NoteMissing "FILE": one missing file of the kit.
:NoteMissing
if %missing%==0 echo 見つからないファイル / missing files:
set /a missing+=1
echo   %~1
exit /b

:TellWhatHappens
echo Zarvik!アーカイブプラグインのテストを、お使いの Windows で実行します。
echo.
echo  1. サンドボックス (動作確認用のメール画面) のシナリオを順に実行します。
echo     1～2 分のあいだ、マウスとキーボードが自動で操作されます。
echo  2. 続いて、テスト用のプログラムを実行します (1～2 分)。
echo     自動操作はありません。
echo.
echo ほかのアプリを閉じ、終わるまでマウスとキーボードに触れないでください。
echo.
echo 途中で止めるには、サンドボックス以外のウィンドウ (このウィンドウなど) を
echo クリックしてください。サンドボックスはそれ以上の操作を送らずに終了し、
echo 残りのシナリオも実行されません。サンドボックスはこのウィンドウで動く
echo プログラムではないため、Ctrl+C では止まりません。テスト用のプログラムも
echo 止めるときは、続けてこのウィンドウで Ctrl+C を押し、
echo 「バッチ ジョブを終了しますか (Y/N)?」に Y と答えてください。
echo.
exit /b

:TellWhyMostIsSkipped
echo この Windows では、システム ロケール (Unicode 対応ではないプログラムの言語) が
echo 日本語になっていません (ANSI コード ページ: %acp%)。
echo 本プラグインとサンドボックスのシナリオは、日本語のシステム ロケール
echo (コード ページ 932) を前提にしています。そのため、この設定に左右されない
echo テスト用のプログラムだけを実行し、残りはスキップとして数えます。
echo マウスとキーボードの自動操作はしません。
echo.
echo すべてのテストを実行するには、次のように設定を変えて Windows を再起動し、
echo もう一度 check.cmd を実行してください。
echo   1. コントロール パネルの「地域」(Windows 7 では「地域と言語」) を開きます。
echo   2. 「管理」の「システム ロケールの変更」をクリックし、
echo      「日本語 (日本)」を選びます。
echo   3. 同じ画面で Unicode UTF-8 を使う設定にチェックが入っていれば、外します。
echo.
echo The system locale (language for non-Unicode programs) of this Windows is
echo not Japanese (ANSI code page %acp%). The plug-in and the sandbox's scenarios
echo are made for code page 932, so only the test programs that do not depend
echo on it run; the others count as skipped, and nothing drives the mouse or
echo keyboard. To run them all: Control Panel, Region, Administrative, Change
echo system locale, Japanese (Japan), with "Beta: Use Unicode UTF-8 for
echo worldwide language support" unchecked; restart Windows, then run check.cmd
echo again.
echo.
exit /b

rem RunProgramAsListed NAME: skipped when it needs code page 932 and the system has another;
rem else as program-runs.txt says, or as a GoogleTest program.
:RunProgramAsListed
if /i "%1"=="sandbox" exit /b
set "runsAnywhere="
for /f "usebackq eol=# tokens=1" %%A in ("any-code-page.txt") do if /i "%%A"=="%1" set "runsAnywhere=yes"
set "mode=run"
if not defined japanese if not defined runsAnywhere set "mode=skip"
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
if "%mode%"=="skip" (
  call :RecordSkipped "%1 %~2" 1
  exit /b
)
bin\%1.exe %~2 > "%work%\output.txt" 2>&1
call :RecordExit %errorlevel% "%1 %~2" "%work%\output.txt"
exit /b

rem RunCases NAME: every case that bin\NAME.exe lists, each in a process of its own; or, when
rem skipped, their count.
:RunCases
set "suite="
set /a cases=0
for /f "tokens=1" %%T in ('bin\%1.exe --gtest_list_tests') do call :RunListedName %1 %%T
if "%mode%"=="skip" call :RecordSkipped "%1" %cases%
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
if "%mode%"=="skip" (
  set /a cases+=1
  exit /b
)
bin\%1.exe --gtest_filter=%case% > "%work%\output.txt" 2>&1
call :RecordExit %errorlevel% "%1 %case%" "%work%\output.txt"
exit /b

rem RunScenarios: each script once as it stands, then each run of the scenario table.
:RunScenarios
for %%S in (sandbox\scenarios\*.script) do call :RunPlainScenario %%~nS
for /f "usebackq eol=# tokens=1-4,*" %%A in ("sandbox\scenario-runs.txt") do (
  call :RunScenario %%A %%B %%C %%D "%%E"
)
exit /b

rem RunPlainScenario NAME: once with zvarchive.dll alone, unless the scenario table has a run of
rem that name, which takes its place.
:RunPlainScenario
for /f "usebackq eol=# tokens=1" %%A in ("sandbox\scenario-runs.txt") do if /i "%%A"=="%1" exit /b
call :RunScenario %1 %1 0 -
exit /b

rem SkipScenarios: counts every scenario run as skipped.
:SkipScenarios
set /a cases=0
for %%S in (sandbox\scenarios\*.script) do call :CountPlainScenario %%~nS
for /f "usebackq eol=# tokens=1" %%A in ("sandbox\scenario-runs.txt") do set /a cases+=1
call :RecordSkipped "scenarios" %cases%
exit /b

:CountPlainScenario
for /f "usebackq eol=# tokens=1" %%A in ("sandbox\scenario-runs.txt") do if /i "%%A"=="%1" exit /b
set /a cases+=1
exit /b

rem RunScenario RUN SCRIPT STATUS PLUG-INS ["FAILURE"]: plays the script on a fresh copy of the
rem sample store, with a plug-in folder of its own and a scratch registry key; it passes when it
rem ends with STATUS and, for a run that must fail, its FAILED line holds FAILURE. Once a run has
rem stopped because another window came in front, the person has said stop: the rest is skipped.
:RunScenario
if defined stopped (
  call :RecordSkipped "scenario %1" 1
  exit /b
)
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
if defined failure if "%outcome%"=="pass" call :CheckFailureLine "%run%\transcript.txt"
call :Record %status% %outcome% "scenario %1" "%run%\transcript.txt"
rem Exit status 4: the sandbox sent no more input because another window was in front.
if "%status%"=="4" if not "%3"=="4" call :StopScenarios
exit /b

:StopScenarios
set "stopped=yes"
echo サンドボックス以外のウィンドウが前面に出たため、シナリオを中止しました。
echo 残りのシナリオはスキップします。
>> "%report%" echo Another window came in front: the remaining scenarios are skipped.
exit /b

rem CheckFailureLine TRANSCRIPT: the run failed for its own reason. (No || after a pipe, and no
rem switch of find but the text: Wine's cmd and find get them wrong.)
:CheckFailureLine
find "FAILED (line" < "%~1" | find "%failure%" >nul
if errorlevel 1 set "outcome=fail"
exit /b

rem RecordExit STATUS "TITLE" LOG: a program passes when it exits with 0.
:RecordExit
set "outcome=fail"
if "%1"=="0" set "outcome=pass"
call :Record %1 %outcome% %2 %3
exit /b

rem Record STATUS pass|fail "TITLE" LOG: counts one outcome and writes it to the report.
:Record
set "outcome=FAIL"
if "%2"=="pass" set "outcome=PASS"
if "%outcome%"=="PASS" (set /a passed+=1) else (set /a failed+=1)
echo %outcome% %~3
>> "%report%" echo %outcome% %~3 (exit status %1)
if "%outcome%"=="FAIL" if exist "%~4" type "%~4" >> "%report%"
exit /b

rem RecordSkipped "TITLE" COUNT: runs that cannot run here.
:RecordSkipped
set /a skipped+=%2
echo SKIP %~1 (%2)
>> "%report%" echo SKIP %~1 (%2 runs)
exit /b
