#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// What the benchmarks share: the figure they report of a set of samples, and the floor of a move.

inline double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t middle = samples.size() / 2;
  return samples.size() % 2 != 0 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// The files moved with MoveFileExW alone, as the disk's own cost of a move.
inline void MoveAll(const std::wstring& from, const std::wstring& to, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) MoveFileExW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), 0);
}
