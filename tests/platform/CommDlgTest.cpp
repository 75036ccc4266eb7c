/*
 * Drives the file, colour and folder choosers without a user and checks what they hand back in the
 * caller's structures and buffers. A test fills the structure, makes a ModalScript whose callbacks
 * act on the modal windows in the order these open, and then makes the call; the script has to
 * exist first because the call does not return until its window closes. The callbacks work on the
 * Qt widgets, while the checks afterwards read the Win32 side: return value, path, offsets and
 * colours.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <cstring>
#include <string>

#include "platform/WinCommDlg.h"
#include "tests/platform/ModalScript.h"
#include "tests/platform/TestApp.h"
#include "tests/platform/TestFolder.h"

namespace {

// Pairs of a shown text and its pattern, each ended by a NUL. The written \0 at the end plus the
// literal's own NUL form the empty string that closes the list.
const char kGames[] = "Seavane Games (*.sv3)\0*.sv3\0All files\0*.*\0";

// QFileDialog::accept is protected; QDialog::accept is the same virtual call.
void Accept(QWidget* w) { qobject_cast<QDialog*>(w)->accept(); }

// The saved-game chooser's fields: filter, buffer, start folder and default extension.
OPENFILENAME GamesChooser(char* file, DWORD size, const char* start) {
  OPENFILENAME ofn;
  ofn.lpstrFilter = kGames;
  ofn.lpstrFile = file;
  ofn.nMaxFile = size;
  ofn.lpstrInitialDir = start;
  ofn.lpstrDefExt = "sv3";
  // The structure holds bare pointers, so the buffer and the start folder must outlive the call;
  // callers keep dir.str() in a named string for that.
  return ofn;
}

// Types a name into the chooser's name field, as a user would.
void Type(QFileDialog* dlg, const char* name) {
  auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}


TEST(CommonDialogs, OpenFindsAnUpperCaseNameUnderALowerCasePattern) {
  TestApp();
  TestFolder dir;
  dir.write("GAME.SV3", "x");
  dir.write("notes.txt", "x");
  QStringList shown;
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Open");
    const QString filter = dlg->nameFilters().front();
    const QString patterns = filter.mid(filter.lastIndexOf('(') + 1).chopped(1);
    // The patterns are the text inside the filter's last parentheses. Matching here is case
    // sensitive, so GAME.SV3 is listed only if the dialog's filter itself covers upper case; a
    // bare *.sv3 would give an empty list.
    shown = QDir(dlg->directory()).entryList(patterns.split(' '), QDir::Files | QDir::CaseSensitive);
    Type(dlg, "GAME.SV3");
    Accept(dlg);
  }});
  char file[256] = "";
  const std::string start = dir.str();
  OPENFILENAME ofn = GamesChooser(file, sizeof file, start.c_str());
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_TRUE(script.done());
  EXPECT_EQ(shown, QStringList{"GAME.SV3"});
  EXPECT_EQ(std::string(file), dir.str() + "/GAME.SV3");
  EXPECT_EQ(std::string(file + ofn.nFileOffset), "GAME.SV3");
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "SV3");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
}

TEST(CommonDialogs, SaveAddsTheDefaultExtensionAndOverwriteCanBeRefused) {
  TestApp();
  TestFolder dir;
  char file[256] = "x";
  const std::string start = dir.str();
  OPENFILENAME ofn = GamesChooser(file, sizeof file, start.c_str());
  ofn.lpstrTitle = "Save Game As";
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  {
    ModalScript script({[](QWidget* w) {
      EXPECT_EQ(w->windowTitle(), "Save Game As");
      Accept(w);  // the preset name "x"
    }});
    ASSERT_TRUE(GetSaveFileName(&ofn));
  }
  EXPECT_EQ(std::string(file), dir.str() + "/x.sv3");

  dir.write("x.sv3", "old game");
  // The first call left the full path in the buffer, so the short name is put back.
  std::strcpy(file, "x");
  bool asked = false;
  // Answering No returns to the chooser, so a third step has to reject it before the call can come
  // back with FALSE.
  ModalScript script({[](QWidget* w) { Accept(w); },
                      [&](QWidget* w) {
                        auto* box = qobject_cast<QMessageBox*>(w);
                        ASSERT_NE(box, nullptr);
                        asked = true;
                        box->button(QMessageBox::No)->click();
                      },
                      [](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); }});
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_TRUE(asked);

  // A result that does not fit the buffer is an error, not a cut path.
  char tiny[8] = "x";
  // "/x.sv3" takes 7 bytes with its NUL, so a folder path of two or more characters already
  // overflows these 8.
  ofn.lpstrFile = tiny;
  ofn.nMaxFile = sizeof tiny;
  // x.sv3 still exists; without OFN_OVERWRITEPROMPT no question box opens and the script needs one
  // step.
  ofn.Flags = OFN_PATHMUSTEXIST;
  ModalScript again({[](QWidget* w) { Accept(w); }});
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST(CommonDialogs, ChooseColorConvertsAndKeepsCustomColours) {
  TestApp();
  COLORREF custom[16] = {};
  custom[3] = RGB(1, 2, 3);
  CHOOSECOLOR cc;
  cc.rgbResult = RGB(0, 255, 255);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  QColor start, seenCustom;
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    start = dlg->currentColor();
    seenCustom = QColorDialog::customColor(3);
    // Slot 5 is changed while the dialog is open and must come back in custom[5], while slot 3
    // went in beforehand and must return unchanged.
    QColorDialog::setCustomColor(5, QColor(10, 20, 30));
    dlg->setCurrentColor(QColor(0, 0, 255));
    dlg->accept();
  }});
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(start, QColor(0, 255, 255));
  EXPECT_EQ(seenCustom, QColor(1, 2, 3));
  EXPECT_EQ(cc.rgbResult, 0x00FF0000u);  // pure blue
  EXPECT_EQ(custom[5], RGB(10, 20, 30));
  EXPECT_EQ(custom[3], RGB(1, 2, 3));

  cc.rgbResult = 0x123456;
  ModalScript cancel({[](QWidget* w) { qobject_cast<QColorDialog*>(w)->reject(); }});
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, 0x123456u);  // Cancel keeps the old colour
}

TEST(CommonDialogs, FolderChoice) {
  TestApp();
  TestFolder dir;
  dir.write("Battlesets/a.res", "x");
  char path[256];
  std::snprintf(path, sizeof path, "%s", dir.str().c_str());
  ModalScript script({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    dlg->setDirectory(QString::fromStdString(dir.str() + "/Battlesets"));
    Accept(dlg);
  }});
  // path names the parent before the call and must name the subfolder after it, so a call that
  // left the buffer alone would fail.
  ASSERT_TRUE(ChooseFolder(nullptr, "Battlesets", path, sizeof path));
  EXPECT_EQ(std::string(path), dir.str() + "/Battlesets");
}

}  // namespace
