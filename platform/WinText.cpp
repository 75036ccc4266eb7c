// Fonts and text: the pinned DejaVu faces, metrics, TextOut, DrawText, extents, and the
// program's 8-bit character set.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/WinGdiInternal.h"

namespace winlayer {
// Draws and measures 8-bit text for the device contexts of the platform layer, using Qt fonts.
// Bytes become a QString through the character table, and a font handle becomes a QFont through
// FontOf, with CellPad making up the difference between the face and the cell height asked for.
// ExtTextOut and DrawText take the context's font, colours and modes once, work out positions from
// the same metrics that callers can query, and end in DrawRun, which renders a mask and hands it
// to PlotMask. Measuring and drawing must keep using the same FontOf and CellPad results, or
// layouts drift from what is painted.
LOGFONT LogFontOf(HFONT f);
HFONT DcFont(HDC hdc);
void PlotMask(HDC hdc, int x, int y, const QImage& mask, COLORREF color);
void RecordText(HDC hdc, const char* what, int x, int y, const char* text, int count);
int RecordingDepthEnter(HDC hdc);
void RecordingDepthLeave();
}  // namespace winlayer

using namespace winlayer;

// ---- Character set ----

std::uint32_t WinCharToUnicode(unsigned char c) {
  // Indexed by c - 0x80, so byte 0x80 gives 0x20AC. Some slots, such as 0x81, map to their own
  // value.
  static const std::uint16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (c >= 0x80 && c < 0xA0) return high[c - 0x80];
  if (c == 0xAD) return 0x00B0;  // drawn as the degree sign
  return c;
}

// Inverse of WinCharToUnicode, except that byte 0xAD does not come back: it maps to 0x00B0, which
// returns as 0xB0. Codes outside the direct ranges are searched for in the 0x80 to 0x9F block, and
// what is not found there becomes '?'.
unsigned char WinUnicodeToChar(std::uint32_t u) {
  if (u < 0x80) return static_cast<unsigned char>(u);
  if (u == 0x00B0) return 0xB0;
  if (u >= 0xA0 && u <= 0xFF) return static_cast<unsigned char>(u);
  for (int c = 0x80; c < 0xA0; ++c)
    if (WinCharToUnicode(static_cast<unsigned char>(c)) == u) return static_cast<unsigned char>(c);
  return '?';
}

namespace winlayer {

// A negative count means the text ends at its NUL; null text gives an empty string. Each byte
// becomes exactly one QChar, so positions in the result equal byte positions in the input.
QString WinToQString(const char* text, int count) {
  QString s;
  if (!text) return s;
  if (count < 0) count = int(std::strlen(text));
  s.reserve(count);
  for (int i = 0; i < count; ++i) s.append(QChar(char16_t(WinCharToUnicode(static_cast<unsigned char>(text[i])))));
  return s;
}

// Works on UTF-16 units, so a character stored as a surrogate pair comes out as two '?'.
std::string WinFromQString(const QString& s) {
  std::string out;
  out.reserve(size_t(s.size()));
  for (QChar ch : s) out.push_back(static_cast<char>(WinUnicodeToChar(ch.unicode())));
  return out;
}

static QFont BaseFont(const LOGFONT& lf) {
  bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
  QFont f(fixed ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
  // Without font merging, a glyph the face lacks is not borrowed from another installed font,
  // which would change the metrics.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setBold(lf.lfWeight >= 600);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  // With kerning off, a character's advance does not depend on its neighbour, which suits
  // per-character widths and the underline offset in DrawRun.
  f.setKerning(false);
  return f;
}

QFont FontOf(HFONT h) {
  EnsureApp();
  LOGFONT lf = LogFontOf(h);
  static std::map<std::tuple<LONG, LONG, int, int, int, int>, int> sizeCache;
  QFont f = BaseFont(lf);
  LONG height = lf.lfHeight;
  if (height < 0) {
    // A negative height is the em size itself: -12 gives a 12-pixel font, with no search and no
    // padding.
    f.setPixelSize(std::max<LONG>(1, -height));
  } else {
    if (height == 0) height = 13;
    // Underline and strikeout are left out of the key because they do not affect the size that is
    // chosen.
    auto key = std::make_tuple(height, lf.lfWeight, int(lf.lfPitchAndFamily), int(lf.lfItalic), 0, 0);
    auto it = sizeCache.find(key);
    int px;
    if (it != sizeCache.end()) {
      px = it->second;
    } else {
      // A height asked for is a character cell, internal leading included. The program's pixel
      // layouts (the time readout, caption boxes and titles, button rows) were drawn for the
      // narrow sans-serif face of its dialogs; the pinned face is wider for its em, so its em is
      // 10/13 of the cell (a 13-pixel cell: em 10, 5 pixels average width; 16: em 12, bold 7),
      // at most the size whose ascent and descent fit the cell. The cell keeps the height asked
      // for: what is left over is internal leading above the glyphs (CellPad).
      px = 1;
      // Adding 6 before dividing by 13 rounds to nearest: a cell of 18 starts at 186 / 13 = 14.
      // The loop then steps down until ascent plus descent fit; if no size fits, px stays 1.
      for (int p = std::max(1, int((height * 10 + 6) / 13)); p >= 1; --p) {
        f.setPixelSize(p);
        QFontMetrics fm(f);
        if (fm.ascent() + fm.descent() <= height) {
          px = p;
          break;
        }
      }
      sizeCache[key] = px;
    }
    // Needed on both paths: a cache hit has set no size yet, and a failed search leaves the last
    // size tried.
    f.setPixelSize(px);
  }
  return f;
}

QFont WinQFont(HFONT font) { return FontOf(font ? font : GetStockObject(ANSI_VAR_FONT)); }

// The internal leading a font's cell holds above the face's own ascent: a font asked for by its
// cell height is exactly that high.
int CellPad(HFONT h) {
  // Must follow FontOf's reading of lfHeight: negative heights get no padding, and zero stands for
  // 13. In a 16-pixel cell, a face with ascent plus descent of 14 gets 2.
  LOGFONT lf = LogFontOf(h);
  if (lf.lfHeight < 0) return 0;
  LONG height = lf.lfHeight ? lf.lfHeight : 13;
  QFontMetrics fm(FontOf(h));
  return std::max(0, int(height) - (fm.ascent() + fm.descent()));
}

void TextMetricsOf(HFONT h, TEXTMETRIC* tm) {
  QFont f = FontOf(h);
  QFontMetrics fm(f);
  LOGFONT lf = LogFontOf(h);
  *tm = TEXTMETRIC();
  // The padding goes into the ascent, so tmHeight equals the cell asked for and tmAscent equals
  // the baseline offset that DrawRun uses.
  tm->tmAscent = fm.ascent() + CellPad(h);
  tm->tmDescent = fm.descent();
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  // Height minus em: a 16-pixel cell drawn at em 12 reports 4.
  tm->tmInternalLeading = std::max(0, int(tm->tmHeight) - f.pixelSize());
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  // In this field a set low bit means variable pitch, so fixed-pitch fonts report 0 there.
  tm->tmPitchAndFamily = BYTE(((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1) | FF_SWISS);
}

int TextWidth(HFONT h, const QString& s) {
  QFontMetrics fm(FontOf(h));
  return fm.horizontalAdvance(s);
}

}  // namespace winlayer

namespace {

// The context's text state, read once at the start of a call so that all its runs are drawn alike.
struct DcInfo {
  HFONT font;
  COLORREF text, bk;
  int bkMode;
  UINT align;
};

DcInfo Info(HDC hdc) {
  DcInfo i;
  i.font = DcFont(hdc);
  i.text = GetTextColor(hdc);
  i.bk = GetBkColor(hdc);
  i.bkMode = GetBkMode(hdc);
  i.align = GetTextAlign(hdc);
  return i;
}

// Renders the string's glyph mask (no antialiasing) and sets the text-colour pixels, so an
// 8-bit surface only ever receives the text colour's index.
void DrawRun(HDC hdc, int x, int y, const QString& s, const DcInfo& info, const RECT* clip, bool opaque,
             int underlineIndex) {
  QFont f = FontOf(info.font);
  QFontMetrics fm(f);
  int w = fm.horizontalAdvance(s);
  int pad = CellPad(info.font);
  int h = fm.ascent() + fm.descent() + pad;
  int baseline = pad + fm.ascent();
  if (w <= 0 || h <= 0) return;
  // Spare columns on both sides keep glyphs that overhang their advance, such as italics, from
  // being cut off. PlotMask gets x - margin to cancel the shift.
  int margin = 2;
  QImage mask(w + 2 * margin, h, QImage::Format_Grayscale8);
  mask.fill(0);
  {
    // The painter lives in its own block so that it has finished with the mask before PlotMask
    // reads it.
    QPainter p(&mask);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255));
    p.drawText(margin, baseline, s);
    if (underlineIndex >= 0 && underlineIndex < s.size()) {
      // The offset is the advance of the text before the mnemonic, so the line starts where that
      // character does.
      int ux = margin + fm.horizontalAdvance(s.left(underlineIndex));
      int uw = fm.horizontalAdvance(s.mid(underlineIndex, 1));
      p.fillRect(QRect(ux, baseline + 1, std::max(1, uw), 1), QColor(255, 255, 255));
    }
  }
  // The saved state confines the clip set below to this run.
  int saved = SaveDC(hdc);
  if (clip) IntersectClipRect(hdc, clip->left, clip->top, clip->right, clip->bottom);
  if (opaque) {
    // The background covers the advance width only, not the margins, and is filled first so that
    // the glyphs land on top.
    RECT box{x, y, x + w, y + h};
    HBRUSH bb = CreateSolidBrush(info.bk);
    FillRect(hdc, &box, bb);
    DeleteObject(bb);
  }
  PlotMask(hdc, x - margin, y, mask, info.text);
  RestoreDC(hdc, saved);
}

}  // namespace

// ---- The API ----

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  // A negative count draws nothing here, whereas DrawText reads it as NUL-terminated text.
  return ExtTextOut(hdc, x, y, 0, nullptr, text, UINT(count < 0 ? 0 : count), nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int*) {
  if (GetObjectType(reinterpret_cast<HGDIOBJ>(hdc)) == 0) return FALSE;
  // Recorded before the depth is raised, with the caller's own coordinates, not the aligned ones.
  RecordText(hdc, "TextOut", x, y, text, int(count));
  RecordingDepthEnter(hdc);
  struct Leave {
    // Balances RecordingDepthEnter on every return path, including the early one for empty text.
    ~Leave() { RecordingDepthLeave(); }
  } leave;
  DcInfo info = Info(hdc);
  // Comes before the empty-text test, so a call without text can still fill the rectangle.
  if ((options & ETO_OPAQUE) && rect) {
    HBRUSH b = CreateSolidBrush(info.bk);
    FillRect(hdc, rect, b);
    DeleteObject(b);
  }
  if (!text || count == 0) return TRUE;
  QString s = WinToQString(text, int(count));
  TEXTMETRIC tm;
  TextMetricsOf(info.font, &tm);
  int w = TextWidth(info.font, s);
  // Each alignment is a bit field, compared as a whole because TA_CENTER includes the TA_RIGHT
  // bit. With TA_BASELINE, y = 50 and an ascent of 12 put the cell's top at 38.
  UINT ha = info.align & 6, va = info.align & 24;
  if (ha == TA_RIGHT) x -= w;
  else if (ha == TA_CENTER) x -= w / 2;
  if (va == TA_BOTTOM) y -= tm.tmHeight;
  else if (va == TA_BASELINE) y -= tm.tmAscent;
  DrawRun(hdc, x, y, s, info, (options & ETO_CLIPPED) ? rect : nullptr, info.bkMode == OPAQUE, -1);
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* out) {
  if (!out) return FALSE;
  HFONT f = DcFont(hdc);
  TEXTMETRIC tm;
  TextMetricsOf(f, &tm);
  // Empty text still reports the line height in cy; only the width is 0.
  out->cx = (text && count > 0) ? TextWidth(f, WinToQString(text, count)) : 0;
  out->cy = tm.tmHeight;
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* out) {
  if (!out) return FALSE;
  TextMetricsOf(DcFont(hdc), out);
  return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR out) {
  QFont f = FontOf(DcFont(hdc));
  std::string name = f.family().toStdString();
  // Without a buffer, the result is the size needed including the NUL: 12 for "DejaVu Sans".
  // Otherwise the name is cut to size - 1 characters and the count returned excludes the NUL.
  if (!out || size <= 0) return int(name.size()) + 1;
  int n = std::min<int>(int(name.size()), size - 1);
  std::memcpy(out, name.data(), size_t(n));
  out[n] = 0;
  return n;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, int* widths) {
  if (!widths || last < first) return FALSE;
  QFontMetrics fm(FontOf(DcFont(hdc)));
  // Both ends are included, so widths must hold last - first + 1 entries.
  for (UINT c = first; c <= last; ++c)
    widths[c - first] = fm.horizontalAdvance(QChar(char16_t(WinCharToUnicode(static_cast<unsigned char>(c & 0xFF)))));
  return TRUE;
}

BOOL GrayString(HDC hdc, HBRUSH, void*, LPARAM text, int count, int x, int y, int, int) {
  const char* s = reinterpret_cast<const char*>(text);
  if (!s) return FALSE;
  if (count <= 0) count = int(std::strlen(s));
  // Colour and background mode are changed only for this call and put back after drawing.
  COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  int mode = SetBkMode(hdc, TRANSPARENT);
  TextOut(hdc, x, y, s, count);
  SetBkMode(hdc, mode);
  SetTextColor(hdc, old);
  return TRUE;
}

namespace {
struct Line {
  QString text;
  // Index into the stripped text, or -1 when there is no mnemonic.
  int underline = -1;
};

// '&' marks the next character as the mnemonic (underlined); "&&" is a literal '&'.
Line StripPrefix(const QString& s, bool prefix) {
  Line l;
  if (!prefix) {
    l.text = s;
    return l;
  }
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
      if (s[i + 1] == QLatin1Char('&')) {
        l.text += QLatin1Char('&');
        ++i;
        continue;
      }
      // The marked character is not appended yet, so the current length is its index: "Save &As"
      // gives "Save As" with 5. Only the first mnemonic counts; later markers are just dropped.
      if (l.underline < 0) l.underline = int(l.text.size());
      continue;
    }
    if (s[i] == QLatin1Char('&')) continue;
    l.text += s[i];
  }
  return l;
}
}  // namespace

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (!rect || !text) return 0;
  if (count < 0) count = int(std::strlen(text));
  // Measuring draws nothing, so it is not recorded.
  if (!(format & DT_CALCRECT)) RecordText(hdc, "DrawText", rect->left, rect->top, text, count);
  RecordingDepthEnter(hdc);
  struct Leave {
    ~Leave() { RecordingDepthLeave(); }
  } leave;
  DcInfo info = Info(hdc);
  TEXTMETRIC tm;
  TextMetricsOf(info.font, &tm);
  int lineH = tm.tmHeight;
  QString all = WinToQString(text, count);
  // A tab becomes eight spaces wherever it stands; it does not advance to a tab stop.
  if (format & DT_EXPANDTABS) all.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
  bool prefix = !(format & DT_NOPREFIX);
  int width = rect->right - rect->left;
  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    QString one = all;
    one.remove(QLatin1Char('\r'));
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines.push_back(StripPrefix(one, prefix));
  } else {
    QString norm = all;
    norm.remove(QLatin1Char('\r'));
    for (const QString& para : norm.split(QLatin1Char('\n'))) {
      if (!(format & DT_WORDBREAK)) {
        lines.push_back(StripPrefix(para, prefix));
        continue;
      }
      // Greedy word wrap at the rectangle's width.
      QStringList words = para.split(QLatin1Char(' '));
      QString cur;
      bool first = true;
      for (const QString& word : words) {
        QString trial = first ? word : cur + QLatin1Char(' ') + word;
        // Measured without the '&' markers, since they take no room on screen. A line's first word
        // is accepted untested, so an overlong word gets its own line instead of being split.
        if (!first && TextWidth(info.font, StripPrefix(trial, prefix).text) > width) {
          lines.push_back(StripPrefix(cur, prefix));
          cur = word;
        } else {
          cur = trial;
        }
        first = false;
      }
      // Flushes the last line; an empty paragraph also adds an empty line, which keeps blank lines
      // in the height.
      lines.push_back(StripPrefix(cur, prefix));
    }
  }
  int total = lineH * int(lines.size());
  if (format & DT_CALCRECT) {
    int maxW = 0;
    for (const Line& l : lines) maxW = std::max(maxW, TextWidth(info.font, l.text));
    // Only the right and bottom edges change: three 16-pixel lines put bottom at top + 48.
    rect->right = rect->left + maxW;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // A 16-pixel line in a 30-pixel rectangle starts 7 below its top.
    if (format & DT_VCENTER) y = rect->top + ((rect->bottom - rect->top) - lineH) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineH;
  }
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
  for (const Line& l : lines) {
    int w = TextWidth(info.font, l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    // Empty lines are not drawn but still move y down.
    if (!l.text.isEmpty()) DrawRun(hdc, x, y, l.text, info, clip, info.bkMode == OPAQUE, l.underline);
    y += lineH;
  }
  return total;
}
