/*
 * Works out the three pane boxes from the room given by Resize and from the wanted tree width and
 * list height. Both wants are clamped afresh on every call, so each box follows the current room.
 * SplitterAt and SplitterPosition read the same clamped sizes the boxes use. MoveSplitter stores a
 * want already clamped to the room at that moment.
 */
#include "sandbox/window/PaneLayout.h"

#include <algorithm>

namespace {

// `wanted` kept between the bounds; the lower bound wins when the room is too small for both.
int Clamp(int wanted, int lowest, int highest) { return std::max(lowest, std::min(wanted, highest)); }

// Half-open, so a gap of kGap pixels covers exactly kGap columns or rows.
bool Inside(int value, int start, int length) { return value >= start && value < start + length; }

}  // namespace

void PaneLayout::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

int PaneLayout::TreeWidth() const {
  // With a width of 400 the upper bound is 400 - 5 - 240 = 155, so the default 210 gives 155; at a
  // width of 300 the bound is 55 and the lower bound 120 wins.
  return Clamp(wantedTreeWidth_, kMinTreeWidth, width_ - kGap - kMinRightWidth);
}

int PaneLayout::ListHeight() const {
  // A negative want means half of what is left after the gap: a height of 405 gives (405 - 5) / 2
  // = 200.
  const int wanted = wantedListHeight_ >= 0 ? wantedListHeight_ : (height_ - kGap) / 2;
  return Clamp(wanted, kMinListHeight, height_ - kGap - kMinPreviewHeight);
}

PaneBox PaneLayout::Tree() const { return PaneBox{0, 0, TreeWidth(), height_}; }

PaneBox PaneLayout::List() const {
  const int left = TreeWidth() + kGap;
  // The max keeps the width at zero, not negative, when the room is narrower than the tree and its
  // gap.
  return PaneBox{left, 0, std::max(width_ - left, 0), ListHeight()};
}

PaneBox PaneLayout::Preview() const {
  const int left = TreeWidth() + kGap;
  const int top = ListHeight() + kGap;
  return PaneBox{left, top, std::max(width_ - left, 0), std::max(height_ - top, 0)};
}

Splitter PaneLayout::SplitterAt(int x, int y) const {
  if (!Inside(y, 0, height_) || !Inside(x, 0, width_)) return Splitter::kNone;
  // The tree's gap is tested first and spans the whole height, so the list's gap only counts to
  // the right of it.
  if (Inside(x, TreeWidth(), kGap)) return Splitter::kTreeList;
  if (x >= TreeWidth() + kGap && Inside(y, ListHeight(), kGap)) return Splitter::kListPreview;
  return Splitter::kNone;
}

int PaneLayout::SplitterPosition(Splitter splitter) const {
  switch (splitter) {
    case Splitter::kTreeList:
      return TreeWidth();
    case Splitter::kListPreview:
      return ListHeight();
    case Splitter::kNone:
      break;
  }
  // kNone has no position and reads as 0.
  return 0;
}

void PaneLayout::MoveSplitter(Splitter splitter, int position) {
  if (splitter == Splitter::kTreeList) {
    wantedTreeWidth_ = Clamp(position, kMinTreeWidth, width_ - kGap - kMinRightWidth);
  } else if (splitter == Splitter::kListPreview) {
    wantedListHeight_ = Clamp(position, kMinListHeight, height_ - kGap - kMinPreviewHeight);
  }
}
