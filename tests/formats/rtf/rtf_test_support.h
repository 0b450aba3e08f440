/*
 * Helpers shared by the RTF tests. CharExpect describes the format a text run should carry, built
 * through chained setters, and CheckCharFormat compares a QTextCharFormat against it attribute by
 * attribute. EncodeImage makes PNG or JPEG bytes of a given size, ImagesOf gathers the image
 * formats of a document, ReadFixture loads test data, and ConvertWithLibreOffice runs soffice for
 * a reference conversion. Everything is inline, so several test files can include the header.
 */
#pragma once

#include "test_paths.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QtTest>

// What a run of text should carry; an empty family is not checked.
struct CharExpect {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool super = false;
  QString family;
  QString foreground; // "#rrggbb", empty: no colour set
  QString background;
  // The expected size defaults to 12 points and is compared on every check, so runs of any other
  // size need Points().
  double points = 12;

  // Each setter returns *this, so expectations chain, as in CharExpect().Bold().Points(14).
  CharExpect& Bold() {
    bold = true;
    return *this;
  }
  CharExpect& Italic() {
    italic = true;
    return *this;
  }
  CharExpect& Underline() {
    underline = true;
    return *this;
  }
  CharExpect& Strike() {
    strike = true;
    return *this;
  }
  CharExpect& Super() {
    super = true;
    return *this;
  }
  CharExpect& Family(const char* name) {
    family = QString::fromUtf8(name);
    return *this;
  }
  CharExpect& Fg(const char* name) {
    foreground = QString::fromLatin1(name);
    return *this;
  }
  CharExpect& Bg(const char* name) {
    background = QString::fromLatin1(name);
    return *this;
  }
  CharExpect& Points(double size) {
    points = size;
    return *this;
  }
};
// Lets CharExpect be used as a QTest data column.
Q_DECLARE_METATYPE(CharExpect)

inline void CheckCharFormat(const QTextCharFormat& f, const CharExpect& e) {
  // Any weight at or above QFont::Bold counts as bold.
  QCOMPARE(f.fontWeight() >= QFont::Bold, e.bold);
  QCOMPARE(f.fontItalic(), e.italic);
  QCOMPARE(f.fontUnderline(), e.underline);
  QCOMPARE(f.fontStrikeOut(), e.strike);
  QCOMPARE(f.verticalAlignment() == QTextCharFormat::AlignSuperScript, e.super);
  if (!e.family.isEmpty())
    QCOMPARE(f.fontFamilies().toStringList().value(0), e.family);
  // A NoBrush brush means no colour was set and compares as an empty string; otherwise the
  // colour's #rrggbb name is compared.
  QCOMPARE(f.foreground().style() == Qt::NoBrush ? QString() : f.foreground().color().name(),
           e.foreground);
  QCOMPARE(f.background().style() == Qt::NoBrush ? QString() : f.background().color().name(),
           e.background);
  QCOMPARE(f.fontPointSize(), e.points);
}

inline QByteArray EncodeImage(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  // Varied pixels, so that a large picture stays large once compressed.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y * 7) & 255, (x ^ y) & 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}
inline QByteArray TestPng(int width, int height) {
  return EncodeImage(width, height, "PNG");
}
inline QByteArray TestJpeg(int width, int height) {
  return EncodeImage(width, height, "JPEG");
}

inline QList<QTextImageFormat> ImagesOf(const QTextDocument& doc) {
  QList<QTextImageFormat> images;
  // Walks every fragment of every block and keeps image formats in document order.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        images.append(it.fragment().charFormat().toImageFormat());
  return images;
}

inline QByteArray ReadFixture(const QString& relative) {
  QFile file(testDataPath(relative));
  // A missing or unreadable fixture gives empty bytes, not a test failure.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Converts a file with LibreOffice in a private profile; empty when
// LibreOffice is not installed or the conversion failed.
inline QByteArray ConvertWithLibreOffice(const QString& source, const QString& format) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty())
    return QByteArray();
  QTemporaryDir dir;
  QProcess process;
  // -env:UserInstallation gives LibreOffice a profile inside the temporary directory, separate
  // from the user's own.
  process.start(soffice, {QStringLiteral("--headless"),
                          QStringLiteral("-env:UserInstallation=file://") + dir.path() + "/lo",
                          QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                          dir.path(), source});
  // Waits up to two minutes; a timeout returns empty bytes.
  if (!process.waitForFinished(120000))
    return QByteArray();
  // completeBaseName keeps every suffix but the last, so a.b.rtf gives a.b.
  const QString base = QFileInfo(source).completeBaseName();
  // The output extension is the format up to its first colon, so pdf:writer_pdf_Export writes
  // base.pdf.
  const QString extension = format.section(':', 0, 0);
  QFile out(dir.path() + "/" + base + "." + extension);
  return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}
