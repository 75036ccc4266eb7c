// Test support: the frame window with an owned popup drawn over it at its place on the screen,
// saved as one PNG picture.
#pragma once

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

#include "platform/WinTest.h"
#include "shell/MainWindows.h"

namespace frame_picture {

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

}  // namespace frame_picture
