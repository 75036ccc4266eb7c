// Aids of the shell's game tests: one update of the running program, a group found by a unit's
// name, a list-view row by its text, and screenshots for people to look at (the frame with an
// owned popup drawn over it).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

#include "platform/WinTest.h"
#include "shell/MainLoop.h"
#include "shell/MainWindows.h"
#include "sim/SimulationUpdate.h"
#include "state/Records.h"

// Runs the main loop on the fake clock until the game clock has moved once.
inline void RunOneUpdate() {
  const int32_t before = GameTime;
  for (int i = 0; i < 1000 && GameTime == before; ++i) {
    ASSERT_TRUE(CommandStep());
    WinTestAdvanceClock(MillisecondsToNextUpdate() + 16);
  }
}

// The group of the unit of that name, or null.
inline Group* GroupWithUnit(const char* name) {
  for (Group* g = Bhead.FirstGroup; g; g = g->Next)
    for (Unit* u = g->Units; u; u = u->GroupNext)
      if (std::string(u->Name) == name) return g;
  return nullptr;
}

// The first row of a list view whose column holds text, or -1.
inline int RowOf(HWND lv, const char* text, int column) {
  for (int r = 0; r < ListView_GetItemCount(lv); ++r) {
    char cell[64] = {};
    ListView_GetItemText(lv, r, column, cell, sizeof cell);
    if (std::string(cell).find(text) != std::string::npos) return r;
  }
  return -1;
}

// The frame with an owned popup drawn over it at its place on the screen, as one picture.
inline bool SaveFrameWithPopup(HWND popup, const std::string& path) {
  const std::string framePath = path + ".frame.png", popupPath = path + ".popup.png";
  if (!WinTestSaveWindowPng(hwndFullScreen, framePath.c_str()) || !WinTestSaveWindowPng(popup, popupPath.c_str()))
    return false;
  QImage frame(QString::fromStdString(framePath));
  const QImage over(QString::fromStdString(popupPath));
  RECT f, p;
  GetWindowRect(hwndFullScreen, &f);
  GetWindowRect(popup, &p);
  {
    QPainter painter(&frame);
    painter.drawImage(p.left - f.left, p.top - f.top, over);
  }
  std::filesystem::remove(framePath);
  std::filesystem::remove(popupPath);
  return frame.save(QString::fromStdString(path));
}
