// The sandbox client's own parts that need no window: the edge that keeps exceptions in, where
// the panes go, which pane the focus keys lead to, and which plug-ins stay loaded after unloading.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sandbox/base/Boundary.h"
#include "sandbox/base/Handles.h"
#include "sandbox/base/TextCodec.h"
#include "sandbox/base/Transcript.h"
#include "sandbox/plugins/PluginHost.h"
#include "sandbox/window/PaneFocus.h"
#include "sandbox/window/PaneLayout.h"
#include "tests/support/ScratchDirectory.h"

// Found by the comparisons of the tests, beside PaneBox's own namespace.
bool operator==(const PaneBox& a, const PaneBox& b) {
  // Two boxes are equal only when all four of position and size match, so a pane in the right
  // place with the wrong size still fails.
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// gtest looks up this overload to print a PaneBox in a failure message, so a mismatch reads as
// {left, top, width, height} instead of raw bytes.
void PrintTo(const PaneBox& box, std::ostream* out) {
  *out << "{" << box.left << ", " << box.top << ", " << box.width << ", " << box.height << "}";
}

namespace {

// Shared by every test in this file and never emptied on its own, so each test that checks it
// clears it before installing RecordNotice.
std::vector<std::wstring> notices;

// Handed to SetCaughtNotice so that each text the boundary passes on is kept, in order, for the
// test to compare.
void RecordNotice(const std::wstring& text) { notices.push_back(text); }

// Reads the whole file and converts it from UTF-8; if the file cannot be opened the loop never
// runs and the comparison fails instead of crashing.
std::wstring ReadTranscript(const std::wstring& path) {
  // The transcript still holds the file open for writing, so the read has to allow write sharing
  // or the open would fail with a sharing violation.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  // ReadFile succeeds with zero bytes at end of file, which ends the loop; a failed read ends it
  // too.
  while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return FromUtf8(bytes);
}

// One file per case: the transcript keeps the one it had open.
std::wstring ScratchTranscriptPath(const char* name) {
  // GetTempPathW gives the folder with its trailing backslash, so the name is appended directly;
  // the process id keeps two runs of this program from sharing a file.
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + L"boundary-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         FromUtf8(name) + L".txt";
}

// One way for guarded work to fail, named for the test instance, with the exact text the notice
// callback must receive.
struct ThrowCase {
  const char* name;
  void (*work)();
  const wchar_t* told;  // what the status bar is given
};

// The exception that ended the client at one click into the preview, and one of no standard type.
const ThrowCase kThrowCases[] = {
    {"StandardException", [] { throw std::logic_error("basic_string: construction from null is not valid"); },
     L"内部エラー (the main window): basic_string: construction from null is not valid"},
    {"AnyOtherType", [] { throw 42; }, L"内部エラー (the main window): an unknown exception"},
};

// An empty fixture that exists only so the cases of kThrowCases can be run as parameters.
class CaughtAtTheEdge : public testing::TestWithParam<ThrowCase> {};

TEST_P(CaughtAtTheEdge, GivesTheFallbackAndTellsTheTranscriptAndTheStatusBar) {
  const std::wstring path = ScratchTranscriptPath(GetParam().name);
  // The transcript is opened before Guarded runs, so the line written on the catch lands in this
  // case's own file.
  ASSERT_TRUE(Log().OpenFile(path));
  notices.clear();
  SetCaughtNotice(RecordNotice);

  // Guarded runs the work and returns its result, or the fallback 7 when it throws; the 1 is
  // reached only if the case fails to throw.
  const long result = Guarded(L"the main window", 7L, [] {
    // GetParam is static, so this capture-less lambda can still reach the current case.
    GetParam().work();
    return 1L;
  });

  EXPECT_EQ(result, 7L);
  EXPECT_EQ(notices, std::vector<std::wstring>{GetParam().told});
  const std::wstring transcript = ReadTranscript(path);
  const std::wstring told = GetParam().told;
  // Everything after the first ": " is the problem text; for the standard exception that first ":
  // " follows "(the main window)", so the one inside "basic_string: ..." is kept in the problem.
  const std::wstring problem = told.substr(told.find(L": ") + 2);
  // The transcript must hold exactly this one line, with two leading spaces, and nothing else.
  EXPECT_EQ(transcript, L"  caught in the main window: " + problem + L"; the client goes on\n");
  // Removed so that later tests do not feed their notices into this file's vector.
  SetCaughtNotice(nullptr);
  DeleteFileW(path.c_str());
}

// The name generator makes the instance names StandardException and AnyOtherType, taken from each
// case's name field.
INSTANTIATE_TEST_SUITE_P(Boundary, CaughtAtTheEdge, testing::ValuesIn(kThrowCases),
                         [](const testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

TEST(Boundary, WorkThatReturnsGivesItsOwnResultAndTellsNothing) {
  notices.clear();
  SetCaughtNotice(RecordNotice);
  // With a fallback, work that returns gives its own value (3) rather than the fallback (7).
  EXPECT_EQ(Guarded(L"the main window", 7L, [] { return 3L; }), 3L);
  int runs = 0;
  // The overload without a fallback returns true when the work ran to its end; runs shows that it
  // ran exactly once.
  EXPECT_TRUE(Guarded(L"the script runner", [&runs] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(notices.empty());
  SetCaughtNotice(nullptr);
}

TEST(Boundary, WorkWithoutResultSaysWhetherItThrew) {
  SetCaughtNotice(nullptr);  // nobody to tell but the transcript, which may be closed
  // Without a fallback a throw is reported as false.
  EXPECT_FALSE(Guarded(L"the script runner", [] { throw std::runtime_error("x"); }));
}

TEST(PaneLayout, SharesTheRoomOutWithGapsBetweenThePanes) {
  PaneLayout layout;
  layout.Resize(700, 400);
  // In a 700 by 400 room there is a 5 pixel gap between panes: the list starts at 210 + 5 = 215
  // and is 700 - 215 = 485 wide, and 197 + 5 + 198 = 400 in height.
  EXPECT_EQ(layout.Tree(), (PaneBox{0, 0, 210, 400}));
  EXPECT_EQ(layout.List(), (PaneBox{215, 0, 485, 197}));
  EXPECT_EQ(layout.Preview(), (PaneBox{215, 202, 485, 198}));
}

TEST(PaneLayout, FindsTheGapUnderThePointer) {
  PaneLayout layout;
  layout.Resize(700, 400);
  const struct {
    int x, y;
    Splitter found;
  } kCases[] = {
      {210, 300, Splitter::kTreeList},  {214, 0, Splitter::kTreeList},     {209, 300, Splitter::kNone},
      {215, 300, Splitter::kNone},      {400, 197, Splitter::kListPreview}, {400, 201, Splitter::kListPreview},
      {400, 196, Splitter::kNone},      {400, 202, Splitter::kNone},        {100, 199, Splitter::kNone},
      {700, 199, Splitter::kNone},
  };
  // The tree/list gap covers x 210 to 214 and the list/preview gap covers y 197 to 201; x 100 lies
  // over the tree and x 700 lies past the right edge, so neither finds a splitter.
  for (const auto& c : kCases) EXPECT_EQ(layout.SplitterAt(c.x, c.y), c.found) << c.x << "," << c.y;
}

TEST(PaneLayout, KeepsEachPaneItsLeastSizeWhereverTheSplitterGoes) {
  PaneLayout layout;
  layout.Resize(700, 400);
  const struct {
    Splitter splitter;
    int wanted, placed;
  } kCases[] = {
      {Splitter::kTreeList, 300, 300},    {Splitter::kTreeList, 10, 120},     {Splitter::kTreeList, 690, 455},
      {Splitter::kListPreview, 150, 150}, {Splitter::kListPreview, 0, 80},    {Splitter::kListPreview, 399, 315},
  };
  for (const auto& c : kCases) {
    // The cases run one after another on the same layout, each setting its own position;
    // out-of-range wishes are clamped, e.g. the tree/list splitter stops at 455 = 700 - 5 - 240
    // and the list/preview one at 315 = 400 - 5 - 80.
    layout.MoveSplitter(c.splitter, c.wanted);
    EXPECT_EQ(layout.SplitterPosition(c.splitter), c.placed) << c.wanted;
  }
}

TEST(PaneLayout, GivesThePanesTheirRoomBackWhenTheWindowGrowsAgain) {
  PaneLayout layout;
  layout.Resize(900, 600);
  layout.MoveSplitter(Splitter::kTreeList, 400);
  layout.MoveSplitter(Splitter::kListPreview, 350);
  // At the least size the boxes show the least pane sizes: a tree 120 wide, a list 240 wide, and
  // list and preview each 80 high with 80 + 5 + 80 = 165.
  layout.Resize(PaneLayout::kMinWidth, PaneLayout::kMinHeight);
  EXPECT_EQ(layout.Tree(), (PaneBox{0, 0, 120, 165}));
  EXPECT_EQ(layout.List(), (PaneBox{125, 0, 240, 80}));
  EXPECT_EQ(layout.Preview(), (PaneBox{125, 85, 240, 80}));
  // The wished positions 400 and 350 are kept through the shrink and come back once there is room
  // again.
  layout.Resize(900, 600);
  EXPECT_EQ(layout.Tree().width, 400);
  EXPECT_EQ(layout.List().height, 350);
}

TEST(PaneLayout, NeverGivesANegativeSizeInARoomTooSmall) {
  PaneLayout layout;
  layout.Resize(100, 50);
  // The tree and the list keep their least width and height even though the room is only 100 by
  // 50, and the sizes that do not fit become 0 rather than negative.
  EXPECT_EQ(layout.Tree(), (PaneBox{0, 0, 120, 50}));
  EXPECT_EQ(layout.List(), (PaneBox{125, 0, 0, 80}));
  EXPECT_EQ(layout.Preview(), (PaneBox{125, 85, 0, 0}));
}

// Stand-ins for the three panes' handles: the order is all that counts.
HWND FakeWindow(INT_PTR value) { return reinterpret_cast<HWND>(value); }

TEST(PaneFocus, TabAndF6GoRoundThePanesAndShiftGoesBack) {
  const HWND tree = FakeWindow(0x10), list = FakeWindow(0x20), preview = FakeWindow(0x30);
  const HWND elsewhere = FakeWindow(0x40);
  const Panes panes{tree, list, preview};
  const struct {
    HWND from;
    bool backward;
    HWND to;
  } kCases[] = {
      {tree, false, list},    {list, false, preview}, {preview, false, tree},
      {tree, true, preview},  {list, true, tree},     {preview, true, list},
      {elsewhere, false, tree}, {elsewhere, true, preview}, {nullptr, false, tree},
  };
  for (const auto& c : kCases) {
    // The three panes form a ring in both directions; a focus outside them, or none, enters at the
    // tree going forward and at the preview going back.
    EXPECT_EQ(NextPane(panes, c.from, c.backward), c.to) << c.from << (c.backward ? " backward" : "");
  }
}

TEST(PaneFocus, OnlyTabAndF6WithoutCtrlOrAltMoveTheFocus) {
  const struct {
    int key;
    bool alt, ctrl, moves;
  } kCases[] = {
      {VK_TAB, false, false, true}, {VK_F6, false, false, true},  {VK_TAB, false, true, false},
      {VK_TAB, true, false, false}, {VK_F6, true, false, false},  {VK_F6, false, true, false},
      {VK_F5, false, false, false}, {'1', false, false, false},   {VK_DELETE, true, false, false},
  };
  // IsPaneFocusKey takes no shift flag; with either Ctrl or Alt held, even Tab and F6 leave the
  // focus where it is.
  for (const auto& c : kCases) EXPECT_EQ(IsPaneFocusKey(c.key, c.alt, c.ctrl), c.moves) << c.key << c.alt << c.ctrl;
}

// A test plug-in of the build, beside this program.
std::wstring BuiltPlugin(const std::wstring& name) {
  // The path of this program's own executable, from which its folder is taken.
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::wstring path = program;
  // Cutting after the last backslash keeps it; with no backslash, npos + 1 wraps to 0 and the bare
  // name is returned.
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// The client counts the plug-ins still in the process after its FreeLibrary, whatever they
// export. Here a plug-in stays when the test holds a reference of its own.
TEST(PluginHosts, APlugInThatStaysLoadedIsCountedWithOrWithoutZvcOnStart) {
  const struct {
    const wchar_t* dll;
    bool held;
    int stayed;
  } cases[] = {
      {L"focus_ignoring_plugin.dll", false, 0},
      {L"focus_ignoring_plugin.dll", true, 1},
      {L"startless_plugin.dll", false, 0},
      {L"startless_plugin.dll", true, 1},
  };
  for (const auto& c : cases) {
    const std::string label = ToUtf8(c.dll) + (c.held ? ", held" : "");
    // A fresh scratch folder for each case, so LoadAll finds only the one copied plug-in.
    const ScratchDirectory folder(L"sandbox-plugins");
    ASSERT_TRUE(CopyFileW(BuiltPlugin(c.dll).c_str(), folder.PathOf(c.dll).c_str(), FALSE)) << label;
    // Declared after the folder, so the module reference is dropped before the folder is removed
    // at the end of the iteration and the file is no longer in use.
    UniqueModule held;
    {
      PluginHost host;
      // An empty result from LoadAll is taken as no problem reported while loading.
      EXPECT_TRUE(host.LoadAll(folder.path()).empty()) << label;
      ASSERT_EQ(host.plugins().size(), 1u) << label;
      // A second LoadLibraryW of the same file adds a reference, so the host's own unload leaves
      // the module in the process and it must be counted as staying.
      if (c.held) held.reset(LoadLibraryW(folder.PathOf(c.dll).c_str()));
      EXPECT_EQ(host.ExitAndUnloadAll(), c.stayed) << label;
    }
    held.reset();
    // Once the test's own reference is dropped, no module by that name may be left loaded before
    // the next case copies the same plug-in again.
    EXPECT_EQ(GetModuleHandleW(c.dll), nullptr) << label;
  }
}

}  // namespace
