#include "core/text/name_key.h"

namespace {

bool isSeparator(QChar c) {
  switch (c.unicode()) {
  case '-':
  case '\'':
  case '_':
  case '.':
  case 0x2010: // hyphen
  case 0x2011: // non-breaking hyphen
  case 0x2013: // en dash
  case 0x2019: // right single quotation mark, the typographic apostrophe
  case 0x02BC: // modifier letter apostrophe
    return true;
  default:
    return c.isSpace() || c.unicode() < 32;
  }
}

// Letters that decomposition leaves whole.
QString expandLigature(QChar c) {
  switch (c.unicode()) {
  case 0x0152: // Œ
  case 0x0153: // œ
    return QStringLiteral("OE");
  case 0x00C6: // Æ
  case 0x00E6: // æ
    return QStringLiteral("AE");
  case 0x00DF: // ß
    return QStringLiteral("SS");
  case 0x00D8: // Ø
  case 0x00F8: // ø
    return QStringLiteral("O");
  default:
    return QString();
  }
}

} // namespace

QString FoldName(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  bool pendingBlank = false;
  for (const QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing)
      continue;
    if (isSeparator(c)) {
      pendingBlank = !out.isEmpty();
      continue;
    }
    if (pendingBlank) {
      out += QLatin1Char(' ');
      pendingBlank = false;
    }
    if (const QString expanded = expandLigature(c); !expanded.isEmpty())
      out += expanded;
    else
      out += c.toUpper();
  }
  return out;
}

QString NameKey(const QString& text) {
  QString folded = FoldName(text);
  folded.remove(QLatin1Char(' '));
  return folded;
}

QStringList ParticleVariantKeys(const QString& name) {
  // The particles of French, Breton, Dutch, German and Italian surnames, as
  // FoldName leaves them ("D'ARC" is "D ARC").
  static const QStringList kParticles = {
      QStringLiteral("LE"),     QStringLiteral("LA"),    QStringLiteral("LES"),
      QStringLiteral("DE"),     QStringLiteral("DU"),    QStringLiteral("DES"),
      QStringLiteral("DI"),     QStringLiteral("DA"),    QStringLiteral("D"),
      QStringLiteral("L"),      QStringLiteral("VAN"),   QStringLiteral("VON"),
      QStringLiteral("DER"),    QStringLiteral("DEN"),   QStringLiteral("DEL"),
      QStringLiteral("DELLA"),  QStringLiteral("DOS"),   QStringLiteral("DELA"),
      QStringLiteral("VANDER"), QStringLiteral("VANDEN")};
  const QStringList words = FoldName(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  qsizetype first = 0;
  // The last word is never a particle: it is what the particles stand before.
  while (first + 1 < words.size() && kParticles.contains(words[first]))
    ++first;
  const QString core = words.mid(first).join(QString());
  if (core.isEmpty())
    return {};
  const QString own = NameKey(name);
  QStringList keys;
  auto add = [&](const QString& key) {
    if (key != own && !keys.contains(key))
      keys << key;
  };
  add(core);
  for (const QString& particle : kParticles)
    add(particle + core);
  return keys;
}
