/*
 * Builds what the viewer tests run on: a harness that owns an application state, a scripted
 * prompter, a manual clock, recording platform doubles and a temporary folder, plus free functions
 * that write test files (raw bytes, multi-page PDFs, striped pictures, an MJPEG AVI clip, and
 * bitmap and PNG headers that claim huge sizes). The constructor only lays out the DATA and CONF
 * folders. make() must be called before a viewer exists; it builds the context from the harness's
 * members and links the viewer back into it. setDocument then points the state at a file inside
 * the temporary folder.
 */
#pragma once

#include "core/clock/clock.h"
#include "core/state/app_state.h"
#include "platform/platform_services.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/viewer/viewer_window.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>

// One viewer with its own state, prompter, clock and desktop doubles, and a
// temporary folder for its files.
struct ViewerHarness {
  // Members are destroyed in reverse order, so the temporary folder outlives the viewer and
  // context declared after it.
  QTemporaryDir dir;
  AppState state;
  ScriptedPrompter prompter;
  ManualClock clock{QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4))};
  // platform, shell and word are initialised from recording, so they must stay declared after it.
  RecordingPlatform recording = MakeRecordingPlatform();
  PlatformServices& platform = recording.services;
  RecordingShellServices* shell = recording.shell;
  RecordingWordConverter* word = recording.word;
  // Declared before viewer, so the viewer, which is built on *context, is destroyed first.
  std::unique_ptr<AppContext> context;
  std::unique_ptr<ViewerWindow> viewer;

  ViewerHarness() {
    // A converter writes the RTF beside the Word document.
    word->rtfContent = "{\\rtf1\\ansi Lettre du {\\b Docteur} MARTIN\\par}";
    state.folders.data = dir.filePath(QStringLiteral("DATA"));
    state.folders.conf = dir.filePath(QStringLiteral("CONF"));
    state.folders.settingsFile = dir.filePath(QStringLiteral("user.ini"));
    QDir().mkpath(state.folders.data);
    QDir().mkpath(state.folders.conf);
  }
  ViewerWindow& make() {
    context = std::make_unique<AppContext>(AppContext{state, prompter, clock, platform});
    viewer = std::make_unique<ViewerWindow>(*context);
    // Set only after the window exists, so the context can reach the viewer from then on.
    context->viewer = viewer.get();
    return *viewer;
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  void setDocument(const QString& fileName) {
    state.document.source = DocumentSource::DroppedFile;
    state.document.path = path(fileName);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Keeps the last dot and upper-cases: "clip.avi" gives ".AVI", "a.tar.gz" gives ".GZ", and a
    // name with no dot gives an empty extension.
    state.document.extension = dot < 0 ? QString() : fileName.mid(dot).toUpper();
  }
};

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(bytes);
}

// A PDF whose pages carry known lines of text, one line per entry.
inline void writePdf(const QString& path, const QList<QStringList>& pages) {
  QPdfWriter writer(path);
  // At 300 points per inch, the start at y = 300 is one inch down and each step of 120 is 0.4
  // inch.
  writer.setResolution(300);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(14);
  painter.setFont(font);
  for (qsizetype p = 0; p < pages.size(); ++p) {
    if (p > 0)
      writer.newPage();
    int y = 300;
    for (const QString& line : pages[p]) {
      painter.drawText(200, y, line);
      y += 120;
    }
  }
}

// A picture with stripes of colour, easy to tell from a blank window.
inline QImage stripes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::yellow};
  for (int i = 0; i < 4; ++i)
    painter.fillRect(i * width / 4, 0, width / 4 + 1, height, colours[i]);
  return image;
}

// A Windows bitmap header claiming 60000 x 60000 points (10 GB decoded) with
// hardly any data behind it.
inline QByteArray bombBitmap() {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("BM", 2);
  // A 14-byte file header plus a 40-byte info header give the 54-byte pixel offset, and the file
  // size counts 64 more bytes.
  out << quint32(54 + 64) << quint32(0) << quint32(54);
  out << quint32(40) << qint32(60000) << qint32(60000) << quint16(1) << quint16(24) << quint32(0)
      << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
  bytes.append(QByteArray(64, '\x7f'));
  return bytes;
}

// A PNG whose header claims 50000 x 50000 points (10 GB decoded) around
// the data of a tiny picture.
inline QByteArray bombPng() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
  // IHDR data starts at 16: width, height, then the chunk's CRC at 29.
  auto put32 = [&png](int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
      png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
  };
  put32(16, 50000);
  put32(20, 50000);
  quint32 crc = 0xffffffffu;
  // Bytes 12 to 28 are the IHDR type and its 13 data bytes, which the CRC covers; without a
  // matching CRC a decoder would refuse the chunk before reading the size.
  for (int i = 12; i < 29; ++i) {
    crc ^= quint8(png[i]);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  put32(29, crc ^ 0xffffffffu);
  return png;
}

// A small MJPEG AVI clip: frames of moving stripes.
inline QByteArray mjpegAvi(int width, int height, int frames, int fps) {
  QList<QByteArray> jpegs;
  for (int i = 0; i < frames; ++i) {
    QImage frame = stripes(width, height);
    QPainter painter(&frame);
    // Each frame gets a white bar 10 points wide at (i * 7) % width, so consecutive frames differ.
    painter.fillRect((i * 7) % width, 0, 10, height, Qt::white);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPEG", 85);
    jpegs << jpeg;
  }
  auto u32 = [](quint32 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
      b[i] = char((v >> (8 * i)) & 0xff);
    return b;
  };
  auto u16 = [](quint16 v) {
    QByteArray b(2, 0);
    b[0] = char(v & 0xff);
    b[1] = char(v >> 8);
    return b;
  };
  auto chunk = [&](const char* id, const QByteArray& data) {
    QByteArray c = QByteArray(id, 4) + u32(quint32(data.size())) + data;
    // RIFF chunks are padded to an even length, but the size field keeps the unpadded count.
    if (data.size() % 2)
      c.append('\0');
    return c;
  };
  auto list = [&](const char* type, const QByteArray& data) {
    // A list's size counts its 4-byte type as well as its data.
    return QByteArray("LIST", 4) + u32(quint32(data.size() + 4)) + QByteArray(type, 4) + data;
  };
  const quint32 maxFrame = quint32(
      std::max_element(jpegs.begin(), jpegs.end(), [](const QByteArray& a, const QByteArray& b) {
        return a.size() < b.size();
      })->size());
  // With fps 10 the first field, microseconds per frame, is 100000; the largest JPEG sizes both
  // the byte rate and the suggested buffer.
  QByteArray avih = u32(1000000 / fps) + u32(maxFrame * fps) + u32(0) + u32(0x10) +
                    u32(quint32(frames)) + u32(0) + u32(1) + u32(maxFrame) + u32(width) +
                    u32(height) + QByteArray(16, 0);
  QByteArray strh = QByteArray("vidsMJPG", 8) + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) +
                    u32(fps) + u32(0) + u32(quint32(frames)) + u32(maxFrame) + u32(0xffffffff) +
                    u32(0) + u16(0) + u16(0) + u16(width) + u16(height);
  QByteArray strf = u32(40) + u32(width) + u32(height) + u16(1) + u16(24) + QByteArray("MJPG", 4) +
                    u32(width * height * 3) + u32(0) + u32(0) + u32(0) + u32(0);
  QByteArray hdrl =
      list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
  QByteArray movi;
  QByteArray idx;
  for (const QByteArray& jpeg : jpegs) {
    // Offsets count from the "movi" type field, hence the + 4: the first frame is at 4, and each
    // entry records the unpadded JPEG size.
    idx += QByteArray("00dc", 4) + u32(0x10) + u32(quint32(movi.size() + 4)) +
           u32(quint32(jpeg.size()));
    movi += chunk("00dc", jpeg);
  }
  QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx);
  return QByteArray("RIFF", 4) + u32(quint32(body.size())) + body;
}
