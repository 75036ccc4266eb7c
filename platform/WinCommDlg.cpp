// Common dialogs on Qt's non-native QFileDialog and QColorDialog.
#include "platform/WinCommDlg.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/WinFiles.h"
#include "platform/WinWindow.h"

namespace {

// Each dialog function resets this to 0 on entry. A FALSE result with 0 here therefore means the
// user cancelled, and any other value means a failure.
std::atomic<DWORD> g_lastError{0};
// The owner takes no input while a chooser is open (the layer's flag only; nothing greys).
void DisableOwner(HWND owner, BOOL enable) { EnableWindow(owner, enable); }
// May be set to null, and then owners are left alone.
std::atomic<CommonDialogOwnerHook> g_ownerHook{&DisableOwner};

// Disables the owner for the life of a common dialog.
struct OwnerDisabled {
  // The callers declare this before their dialog, so the dialog is destroyed first and the owner
  // takes input again after that. A null owner is skipped. The hook is loaded anew at each end.
  explicit OwnerDisabled(HWND owner) : owner_(owner) {
    if (CommonDialogOwnerHook h = g_ownerHook.load(); h && owner_) h(owner_, FALSE);
  }
  ~OwnerDisabled() {
    if (CommonDialogOwnerHook h = g_ownerHook.load(); h && owner_) h(owner_, TRUE);
  }
  HWND owner_;
};

// "*.sv3" -> "*.[sS][vV]3": Qt's wildcards match case-sensitively on Linux.
QString NoCasePattern(const std::string& pattern) {
  QString out;
  // The unsigned type matters: isalpha must not be given the negative value that a byte above 0x7F
  // has in a signed char.
  for (unsigned char c : pattern) {
    if (std::isalpha(c)) {
      out += '[';
      out += QChar(char(std::tolower(c)));
      out += QChar(char(std::toupper(c)));
      out += ']';
    } else {
      out += QChar(char(c));
    }
  }
  return out;
}

// The filter pairs as Qt name filters "description (patterns)".
QStringList NameFilters(LPCSTR filter) {
  // The filter is a list of strings ended by an empty one. "Saves\0*.sv3;*.sav\0\0" gives "Saves
  // (*.[sS][vV]3 *.[sS][aA][vV])". A null or empty filter gives an empty list, and a description
  // without patterns ends the list.
  QStringList out;
  for (const char* p = filter; p && *p;) {
    const std::string desc = p;
    p += desc.size() + 1;
    if (!*p) break;
    const std::string patterns = p;
    p += patterns.size() + 1;
    QStringList qt;
    std::string cur;
    // The added semicolon flushes the last pattern, which has no separator of its own.
    for (char c : patterns + ";") {
      if (c == ';' || c == ' ') {
        if (!cur.empty()) qt << NoCasePattern(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    out << QString::fromLocal8Bit(desc.c_str()) + " (" + qt.join(' ') + ")";
  }
  return out;
}

// Writes the chosen path and the fields that depend on it. If the path does not fit with its
// terminator, the offsets and title are left alone and the error is set.
bool CopyOut(const QString& path, OPENFILENAME* ofn) {
  const QByteArray bytes = path.toLocal8Bit();
  if (!ofn->lpstrFile || std::size_t(bytes.size()) + 1 > ofn->nMaxFile) {
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {  // the size needed, in the first two bytes
      // Low byte first: a need of 300 bytes is stored as 0x2C, 0x01. Needs beyond 16 bits are
      // reported as 0xFFFF.
      const std::size_t need = std::min<std::size_t>(std::size_t(bytes.size()) + 1, 0xFFFF);
      ofn->lpstrFile[0] = char(need & 0xFF);
      ofn->lpstrFile[1] = char(need >> 8);
    }
    g_lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(ofn->lpstrFile, bytes.constData(), std::size_t(bytes.size()) + 1);
  const int slash = bytes.lastIndexOf('/');
  const int name = slash + 1;
  const int dot = bytes.lastIndexOf('.');
  ofn->nFileOffset = WORD(name);
  // A dot counts only after the last slash, so one in a folder name gives 0. For
  // "/home/a/game.sv3" the name starts at 8 and the extension at 13.
  ofn->nFileExtension = WORD(dot > slash ? dot + 1 : 0);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const QByteArray title = bytes.mid(name);
    // A long title is cut to leave room for its terminator, and this is not an error.
    const std::size_t n = std::min<std::size_t>(std::size_t(title.size()), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.constData(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  return true;
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
  g_lastError = 0;
  // Qt widgets need a running QApplication, so without one the call fails before any dialog is
  // built.
  if (!ofn || !QApplication::instance()) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  OwnerDisabled disabled(ofn->hwndOwner);
  QFileDialog dlg;
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  dlg.setWindowModality(Qt::ApplicationModal);
  if (ofn->lpstrTitle) dlg.setWindowTitle(QString::fromLocal8Bit(ofn->lpstrTitle));
  else dlg.setWindowTitle(save ? "Save As" : "Open");
  const QStringList filters = NameFilters(ofn->lpstrFilter);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // nFilterIndex counts from 1, and 0 selects the first filter. An index past the list leaves
    // the dialog's own choice.
    const int index = ofn->nFilterIndex ? int(ofn->nFilterIndex) - 1 : 0;
    if (index >= 0 && index < filters.size()) dlg.selectNameFilter(filters[index]);
  }
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt) dlg.setDefaultSuffix(QString::fromLocal8Bit(ofn->lpstrDefExt));
  // An initial directory from the caller wins; the folder part of the file name is used only when
  // there is none.
  QString start = ofn->lpstrInitialDir && *ofn->lpstrInitialDir
                      ? QString::fromLocal8Bit(ResolvePath(ofn->lpstrInitialDir).c_str())
                      : QString();
  QString initialName;
  if (ofn->lpstrFile && ofn->nMaxFile && ofn->lpstrFile[0]) {
    // The length is bounded by the buffer, so a name without a terminator is not read past its
    // end.
    const std::size_t len = strnlen(ofn->lpstrFile, ofn->nMaxFile);
    initialName = QString::fromLocal8Bit(ofn->lpstrFile, qsizetype(len));
    initialName.replace('\\', '/');
    const QFileInfo info(initialName);
    if (initialName.contains('/')) {
      if (start.isEmpty()) start = info.path();
      initialName = info.fileName();
    }
  }
  if (!start.isEmpty()) dlg.setDirectory(start);
  if (save) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(ofn->Flags & OFN_OVERWRITEPROMPT));
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(ofn->Flags & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!initialName.isEmpty()) dlg.selectFile(initialName);
  // On cancel nothing in ofn has been changed and the error is still 0.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return FALSE;
  // The selected filter comes back without its pattern part (HideNameFilterDetails).
  for (int i = 0; i < filters.size(); ++i)
    if (filters[i].left(filters[i].lastIndexOf(" (")) == dlg.selectedNameFilter() ||
        filters[i] == dlg.selectedNameFilter()) {
      // Stored counting from 1 again. This happens before CopyOut, so the index is updated even if
      // the path then does not fit.
      ofn->nFilterIndex = DWORD(i + 1);
      break;
    }
  return CopyOut(dlg.selectedFiles().front(), ofn) ? TRUE : FALSE;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); }

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
// Reading does not clear the value; it stays until the next dialog call.
DWORD CommDlgExtendedError() { return g_lastError; }

// path is both input and output: a non-empty value is the folder shown first. On cancel or failure
// it keeps its contents, and a buffer too small sets the error without reporting the size needed.
BOOL ChooseFolder(HWND owner, LPCSTR title, LPSTR path, DWORD size) {
  g_lastError = 0;
  if (!path || size == 0 || !QApplication::instance()) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  OwnerDisabled disabled(owner);
  QFileDialog dlg;
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setWindowModality(Qt::ApplicationModal);
  dlg.setWindowTitle(title ? QString::fromLocal8Bit(title) : QString("Choose Folder"));
  if (path[0]) dlg.setDirectory(QString::fromLocal8Bit(ResolvePath(path).c_str()));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return FALSE;
  const QByteArray bytes = dlg.selectedFiles().front().toLocal8Bit();
  if (std::size_t(bytes.size()) + 1 > size) {
    g_lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(path, bytes.constData(), std::size_t(bytes.size()) + 1);
  return TRUE;
}

BOOL ChooseColor(CHOOSECOLOR* cc) {
  g_lastError = 0;
  if (!cc || !QApplication::instance()) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  OwnerDisabled disabled(cc->hwndOwner);
  // Qt keeps its custom colours for the whole program, so the caller's 16 are loaded before the
  // dialog is built.
  if (cc->lpCustColors)
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(cc->lpCustColors[i]));
  QColorDialog dlg;
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  dlg.setWindowModality(Qt::ApplicationModal);
  if (cc->Flags & CC_RGBINIT) dlg.setCurrentColor(ToQColor(cc->rgbResult));
  const bool ok = dlg.exec() == QDialog::Accepted;
  // Copied back before the result is tested, so custom colours edited by the user are kept even on
  // cancel. rgbResult changes only on OK.
  if (cc->lpCustColors)
    for (int i = 0; i < 16; ++i) cc->lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
  if (!ok) return FALSE;
  cc->rgbResult = FromQColor(dlg.selectedColor());
  return TRUE;
}

void SetCommonDialogOwnerHook(CommonDialogOwnerHook hook) { g_ownerHook = hook; }
