#pragma once

// Where the panes of the main window go: the folder tree on the left, the message list above the
// preview on the right, and between them gaps the user drags to share the room out anew. Plain of
// windows, so the tests check it alone.

struct PaneBox {
  int left;
  int top;
  int width;
  int height;
};

enum class Splitter { kNone, kTreeList, kListPreview };

class PaneLayout {
 public:
  static constexpr int kGap = 5;
  static constexpr int kMinTreeWidth = 120;
  static constexpr int kMinRightWidth = 240;
  static constexpr int kMinListHeight = 80;
  static constexpr int kMinPreviewHeight = 80;
  // The least room the panes need together; the window keeps at least this much.
  static constexpr int kMinWidth = kMinTreeWidth + kGap + kMinRightWidth;
  static constexpr int kMinHeight = kMinListHeight + kGap + kMinPreviewHeight;

  // The room the panes share: the client area above the status bar.
  void Resize(int width, int height);

  PaneBox Tree() const;
  PaneBox List() const;
  PaneBox Preview() const;

  // The gap under a point of the room, or kNone.
  Splitter SplitterAt(int x, int y) const;
  // Where a splitter's gap starts: x for the tree's, y for the list's.
  int SplitterPosition(Splitter splitter) const;
  // Puts the gap at `position`, as near as the smallest panes allow. The wish is kept, so that
  // a window made small and then large again gives the panes back their room.
  void MoveSplitter(Splitter splitter, int position);

 private:
  int TreeWidth() const;
  int ListHeight() const;

  int width_ = 0;
  int height_ = 0;
  int wantedTreeWidth_ = 210;
  int wantedListHeight_ = -1;  // half the height until the user moves it
};
