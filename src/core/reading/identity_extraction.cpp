#include "core/reading/identity_extraction.h"

#include "core/reading/common_first_names.h"
#include "core/reading/french_dates.h"
#include "core/reading/identity_vocabulary.h"
#include "core/reading/letter_words.h"
#include "core/text/name_key.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

using namespace reading_detail;

namespace {

// Who a name is, told by the words before it.
enum class Role { Neutral, Patient, Doctor, Partner, Baby, Mother };

// ---------------------------------------------------------------------------
// Dates of birth.

enum class DateKind { Other, Birth, BabyBirth };

// The start of the clause a position stands in: the sentence's start, the
// line's start, or the end of what `floor` says came before.
qsizetype clauseStart(const Document& doc, qsizetype pos, qsizetype floor) {
  const Line& line = doc.lines[doc.lineOf(pos)];
  qsizetype i = pos - 1;
  for (; i >= std::max(line.start, floor); --i) {
    const QChar c = doc.text.at(i);
    if (c == QLatin1Char(';') || c == QLatin1Char('!') || c == QLatin1Char('?'))
      break;
    if (c == QLatin1Char('.')) {
      // "Dr.", "M.", "Mme." end no sentence.
      qsizetype w = i - 1;
      while (w >= line.start && doc.text.at(w).isLetter())
        --w;
      if (i - 1 - w > 3)
        break;
    }
  }
  return std::max(i + 1, std::max(line.start, floor));
}

DateKind classifyDate(const Document& doc, int dateIndex) {
  const DateMention& d = doc.dates[dateIndex];
  const int lineIndex = doc.lineOf(d.start);
  const Line& line = doc.lines[lineIndex];
  if (line.fax)
    return DateKind::Other;
  qsizetype floor = line.start;
  if (dateIndex > 0 && doc.dates[dateIndex - 1].end > floor)
    floor = doc.dates[dateIndex - 1].end;
  const QString before = doc.text.mid(floor, d.start - floor);
  QString folded = foldWords(before);
  bool birth = isBirthLabel(folded);
  if (!birth && folded.isEmpty()) {
    // A date alone at the start of its line takes the label of the line
    // above: a form's label cell, or a table's header row.
    for (int i = lineIndex - 1; i >= 0 && i >= lineIndex - 3; --i) {
      if (doc.blank(i))
        continue;
      const QString above = foldWords(doc.lineText(i));
      const bool aboveHasDate = std::any_of(doc.dates.begin(), doc.dates.end(), [&](const auto& x) {
        return doc.lineOf(x.start) == i;
      });
      if (!aboveHasDate && isBirthLabel(above))
        birth = true;
      break;
    }
  }
  if (!birth) {
    // A table row under a header that names the date of birth.
    for (int i = lineIndex - 1; i >= 0 && i >= lineIndex - 2; --i) {
      if (doc.blank(i))
        continue;
      const QString above = foldWords(doc.lineText(i));
      const bool header = containsPhrase(above, QStringLiteral("DATE DE NAISSANCE")) ||
                          containsPhrase(above, QStringLiteral("DDN")) ||
                          containsPhrase(above, QStringLiteral("NE E LE"));
      const bool aboveHasDate = std::any_of(doc.dates.begin(), doc.dates.end(), [&](const auto& x) {
        return doc.lineOf(x.start) == i;
      });
      if (header && !aboveHasDate && !hasAny(folded, doctorWords()) &&
          !containsPhrase(folded, QStringLiteral("LE")))
        birth = true;
      break;
    }
  }
  if (!birth)
    return DateKind::Other;
  if (!d.date.isValid() || d.date > doc.reference || d.date.year() < doc.reference.year() - 110)
    return DateKind::Other;
  // A baby's "née le" reads like its mother's: the words of the clause, or a
  // birth within the last year, tell them apart.
  const qsizetype from = clauseStart(doc, d.start, floor == line.start ? line.start : floor);
  const QString clause = foldWords(doc.text.mid(from, d.start - from));
  if (hasAny(clause, babyWords()) || d.date.addYears(1) > doc.reference)
    return DateKind::BabyBirth;
  return DateKind::Birth;
}

// ---------------------------------------------------------------------------
// Names.

struct Mention {
  QList<Token> primary;   // the name as written first
  QList<Token> secondary; // after "née", "épouse": another surname
  bool secondaryIsBirth = true;
  qsizetype start = 0;
  qsizetype end = 0;
};

bool simpleGap(const Document& doc, qsizetype from, qsizetype to) {
  const QString gap = doc.text.mid(from, to - from);
  return gap == QLatin1String(" ");
}

// The run of name words starting at token i of a line, if one starts there.
qsizetype nameRun(const Document& doc, const QList<Token>& tokens, qsizetype i) {
  qsizetype j = i;
  qsizetype lastName = -1;
  while (j < tokens.size() && j - i < 7) {
    const Token& t = tokens[j];
    if (j > i && !simpleGap(doc, tokens[j - 1].end, t.start))
      break;
    if (t.nameLike) {
      lastName = j;
      ++j;
      continue;
    }
    if (t.particle) {
      // A particle belongs to the name when a name word follows it directly:
      // in capitals before capitals ("LE GALL"), or lower case inside a
      // name ("Marie de Villiers").
      qsizetype k = j + 1;
      while (k < tokens.size() && tokens[k].particle &&
             simpleGap(doc, tokens[k - 1].end, tokens[k].start))
        ++k;
      if (k < tokens.size() && tokens[k].nameLike &&
          simpleGap(doc, tokens[k - 1].end, tokens[k].start) &&
          ((t.upper && tokens[k].upper) || (!t.upper && lastName >= 0))) {
        j = k;
        continue;
      }
    }
    break;
  }
  return lastName < 0 ? i : lastName + 1;
}

QList<Mention> findMentions(const Document& doc) {
  QList<Mention> mentions;
  for (const Line& line : doc.lines) {
    const QList<Token>& tokens = line.tokens;
    qsizetype i = 0;
    while (i < tokens.size()) {
      const qsizetype end = nameRun(doc, tokens, i);
      if (end == i) {
        ++i;
        continue;
      }
      Mention m;
      m.primary = tokens.mid(i, end - i);
      m.start = tokens[i].start;
      m.end = tokens[end - 1].end;
      i = end;
      // "DUPONT née MARTIN", "MARTIN épouse DUPONT", "(née MARTIN)".
      if (i < tokens.size()) {
        const QString gap = doc.text.mid(m.end, tokens[i].start - m.end).trimmed();
        const QString link = tokens[i].fold;
        const bool linkGap =
            gap.isEmpty() || gap == QLatin1String(",") || gap == QLatin1String("(");
        const bool birthLink = link == QLatin1String("NEE") || link == QLatin1String("NE");
        const bool marriedLink = link == QLatin1String("EPOUSE") || link == QLatin1String("EP") ||
                                 link == QLatin1String("EPSE") || link == QLatin1String("VEUVE");
        if (linkGap && (birthLink || marriedLink) && i + 1 < tokens.size()) {
          qsizetype next = i + 1;
          const QString linkGap2 = doc.text.mid(tokens[i].end, tokens[next].start - tokens[i].end);
          if (linkGap2.trimmed().isEmpty() || linkGap2.trimmed() == QLatin1String(".")) {
            const qsizetype end2 = nameRun(doc, tokens, next);
            if (end2 > next) {
              m.secondary = tokens.mid(next, end2 - next);
              m.secondaryIsBirth = birthLink;
              m.end = tokens[end2 - 1].end;
              i = end2;
            }
          }
        }
      }
      mentions.append(m);
    }
  }
  return mentions;
}

QString joinTokens(const QList<Token>& tokens) {
  QStringList words;
  for (const Token& t : tokens)
    words << t.text;
  return words.join(QLatin1Char(' '));
}

struct NameSplit {
  QString surname;
  QString firstName;
  bool certain = false;
};

bool knownFirstName(const Token& t, const QSet<QString>& extra) {
  const QString key = NameKey(t.text);
  return CommonFirstNameKeys().contains(key) || extra.contains(key);
}

// Which words of a run are the first name: letter case first ("DUPONT
// Marie"), then known first names at either end, then the usual order of
// the case the run is written in.
NameSplit splitName(const QList<Token>& run, const QSet<QString>& extraFirstNames) {
  NameSplit split;
  qsizetype nameWords = 0;
  for (const Token& t : run)
    if (!t.particle)
      ++nameWords;
  if (run.size() == 1 || nameWords <= 1) {
    // "DUPONT", "LE GALL": a surname alone.
    split.surname = joinTokens(run);
    split.certain = true;
    return split;
  }
  // "Marie de Villiers", "Thi Lan Van Der Berg": a particle after the first
  // words opens the surname.
  for (qsizetype k = 1; k < run.size(); ++k) {
    if (run[k].particle && !run[k].upper && !run[0].upper) {
      split.firstName = joinTokens(run.mid(0, k));
      split.surname = joinTokens(run.mid(k));
      split.certain = true;
      return split;
    }
  }
  // Letter case: one block of capitals and one of capitalised words.
  qsizetype upperCount = 0;
  for (const Token& t : run)
    if (t.upper && !t.particle)
      ++upperCount;
  if (upperCount > 0 && upperCount < nameWords) {
    QList<Token> upper, other;
    // Particles in capitals go with the capitals ("LE GALL Anne").
    for (const Token& t : run)
      (t.upper ? upper : other).append(t);
    // Only a clean split of two blocks counts.
    int changes = 0;
    for (qsizetype k = 1; k < run.size(); ++k)
      if (run[k].upper != run[k - 1].upper)
        ++changes;
    if (changes == 1) {
      split.surname = joinTokens(upper);
      split.firstName = joinTokens(other);
      split.certain = true;
      return split;
    }
  }
  // Known first names at the end or at the start.
  qsizetype suffix = 0;
  while (suffix < run.size() - 1 && !run[run.size() - 1 - suffix].particle &&
         knownFirstName(run[run.size() - 1 - suffix], extraFirstNames))
    ++suffix;
  qsizetype prefix = 0;
  while (prefix < run.size() - 1 && !run[prefix].particle &&
         knownFirstName(run[prefix], extraFirstNames))
    ++prefix;
  const bool allUpper = upperCount == nameWords;
  auto take = [&](bool firstNameLast, qsizetype count) {
    if (firstNameLast) {
      split.surname = joinTokens(run.mid(0, run.size() - count));
      split.firstName = joinTokens(run.mid(run.size() - count));
    } else {
      split.firstName = joinTokens(run.mid(0, count));
      split.surname = joinTokens(run.mid(count));
    }
  };
  if (suffix > 0 && prefix == 0) {
    take(true, suffix);
    split.certain = true;
  } else if (prefix > 0 && suffix == 0) {
    take(false, prefix);
    split.certain = true;
  } else if (allUpper) {
    take(true, suffix > 0 ? suffix : 1);
  } else {
    take(false, prefix > 0 ? prefix : 1);
  }
  return split;
}

// ---------------------------------------------------------------------------

struct Evidence {
  IdentityCandidate identity;
  Role role = Role::Neutral;
  int birthConfidence = 0; // 2 labelled, 1 beside the name, 0 none
};

Role roleOf(const QString& clause) {
  // The nearest distractor word decides; a title such as "Mme" that follows
  // it ("sa mère Mme X", "Madame le Docteur X") does not undo it.
  Role role = Role::Neutral;
  qsizetype best = -1;
  auto consider = [&](const QStringList& words, Role r) {
    for (const QString& w : words) {
      const qsizetype at = lastPhrase(clause, w);
      if (at > best) {
        best = at;
        role = r;
      }
    }
  };
  consider(doctorWords(), Role::Doctor);
  consider(partnerWords(), Role::Partner);
  consider(babyWords(), Role::Baby);
  consider(motherWords(), Role::Mother);
  if (role != Role::Neutral)
    return role;
  return hasAny(clause, patientWords()) ? Role::Patient : Role::Neutral;
}

// The words before a mention that say who it is: its clause, and the line
// above when the mention opens its line under a label ("Docteur", "Patiente :").
QString clauseBefore(const Document& doc, const Mention& m, qsizetype floor) {
  const int lineIndex = doc.lineOf(m.start);
  const qsizetype from = clauseStart(doc, m.start, floor);
  QString clause = foldWords(doc.text.mid(from, m.start - from));
  const bool opensLine = from == doc.lines[lineIndex].start &&
                         (clause.isEmpty() || patientWords().contains(clause) ||
                          clause == QLatin1String("M") || clause == QLatin1String("MR"));
  if (opensLine) {
    for (int i = lineIndex - 1; i >= 0 && i >= lineIndex - 2; --i) {
      if (doc.blank(i))
        continue;
      const QString above = doc.lineText(i).trimmed();
      const QString foldedAbove = foldWords(above);
      // A short line of label words only, or a line ending with ':'.
      if (above.endsWith(QLatin1Char(':')) ||
          (foldedAbove.count(QLatin1Char(' ')) < 3 && roleOf(foldedAbove) != Role::Neutral))
        clause = foldedAbove + QLatin1Char(' ') + clause;
      break;
    }
  }
  return clause.trimmed();
}

bool signatureBelow(const Document& doc, const Mention& m) {
  const int lineIndex = doc.lineOf(m.start);
  const Line& line = doc.lines[lineIndex];
  const QString rest = foldWords(doc.text.mid(m.end, line.end - m.end));
  auto startsWithProfession = [](const QString& folded) {
    for (const QString& w : professionWords())
      if (folded == w || folded.startsWith(w + QLatin1Char(' ')))
        return true;
    return false;
  };
  if (startsWithProfession(rest))
    return true;
  if (!rest.isEmpty())
    return false;
  for (int i = lineIndex + 1; i < doc.lines.size() && i <= lineIndex + 2; ++i) {
    if (doc.blank(i))
      continue;
    return startsWithProfession(foldWords(doc.lineText(i)));
  }
  return false;
}

std::optional<int> ageIn(const QString& text) {
  static const QRegularExpression age(QStringLiteral("(?<!\\d)(\\d{1,3})\\s*ans\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
  const auto m = age.match(text);
  if (!m.hasMatch())
    return std::nullopt;
  const int years = m.captured(1).toInt();
  if (years < 1 || years > 110)
    return std::nullopt;
  return years;
}

std::optional<int> ageAfter(const Document& doc, qsizetype from, qsizetype to) {
  return ageIn(doc.text.mid(from, to - from));
}

// Names that came in a distractor's place: never the patient, wherever else
// they appear.
QString fullKey(const IdentityCandidate& c) {
  return NameKey(c.surname) + QLatin1Char('|') + NameKey(c.firstName);
}

QList<Evidence> mentionEvidence(const Document& doc, const QList<DateKind>& dateKinds,
                                const ReadingOptions& options) {
  QList<Evidence> out;
  const QList<Mention> mentions = findMentions(doc);
  for (qsizetype k = 0; k < mentions.size(); ++k) {
    const Mention& m = mentions[k];
    const int lineIndex = doc.lineOf(m.start);
    const qsizetype floor = k > 0 ? mentions[k - 1].end : 0;
    const QString clause = clauseBefore(doc, m, floor);
    Evidence e;
    e.role = doc.lines[lineIndex].fax ? Role::Doctor : roleOf(clause);
    if (e.role == Role::Patient || e.role == Role::Neutral) {
      if (signatureBelow(doc, m))
        e.role = Role::Doctor;
    }
    // Which words of the clause are labels for a lone surname or first name.
    const bool firstNameLabel = endsWithPhrase(clause, QStringLiteral("PRENOM")) ||
                                endsWithPhrase(clause, QStringLiteral("PRENOMS")) ||
                                endsWithPhrase(clause, QStringLiteral("PRENOM S"));
    NameSplit split = splitName(m.primary, options.firstNameKeys);
    if (firstNameLabel && m.secondary.isEmpty()) {
      split.firstName = joinTokens(m.primary);
      split.surname.clear();
      split.certain = true;
    }
    IdentityCandidate& id = e.identity;
    id.surname = split.surname;
    id.firstName = split.firstName;
    id.orderCertain = split.certain;
    for (const Token& t : m.primary)
      id.writtenWords << t.text;
    if (!m.secondary.isEmpty()) {
      // "DUPONT née MARTIN Marie", "Marie DUPONT née MARTIN", "MARTIN épouse DUPONT Marie".
      NameSplit second = splitName(m.secondary, options.firstNameKeys);
      QString otherSurname = second.surname;
      if (id.firstName.isEmpty() && !second.firstName.isEmpty()) {
        id.firstName = second.firstName;
        id.orderCertain = second.certain;
      } else if (!second.firstName.isEmpty()) {
        otherSurname = joinTokens(m.secondary);
      }
      if (id.firstName.isEmpty() && m.primary.size() == 1 && split.surname.isEmpty())
        otherSurname = joinTokens(m.secondary);
      if (m.secondaryIsBirth) {
        id.birthSurname = otherSurname;
      } else {
        id.birthSurname = id.surname;
        id.surname = otherSurname;
      }
    }

    // The date of birth after the name: labelled ("née le", "DDN"), or
    // written right beside it; within its line and the next two, before
    // another name.
    const qsizetype nextMention = k + 1 < mentions.size() ? mentions[k + 1].start : doc.text.size();
    const int lastLine = std::min<int>(int(doc.lines.size()) - 1, lineIndex + 2);
    const qsizetype horizon = std::min(nextMention, doc.lines[lastLine].end);
    for (qsizetype d = 0; d < doc.dates.size(); ++d) {
      const DateMention& date = doc.dates[d];
      if (date.start < m.end)
        continue;
      if (date.start >= horizon)
        break;
      if (dateKinds[d] == DateKind::Birth) {
        id.birthDate = date.date;
        e.birthConfidence = 2;
        break;
      }
      if (dateKinds[d] == DateKind::BabyBirth)
        break;
      const QString between = doc.text.mid(m.end, date.start - m.end);
      const QString gap = between.trimmed();
      const bool beside = doc.lineOf(date.start) == lineIndex &&
                          (gap.isEmpty() || gap == QLatin1String(",") ||
                           gap == QLatin1String("(") || gap == QLatin1String("-"));
      const int years = doc.reference.year() - date.date.year();
      if (beside && years >= 10 && years <= 105 && date.date < doc.reference) {
        id.birthDate = date.date;
        e.birthConfidence = 1;
      }
      break;
    }
    if (auto years = ageAfter(doc, m.end, horizon))
      id.age = *years;

    double score = 1.0;
    if (e.role == Role::Patient)
      score += 2.0;
    score += e.birthConfidence == 2 ? 3.0 : e.birthConfidence == 1 ? 1.5 : 0.0;
    if (id.age >= 0)
      score += 0.5;
    if (id.firstName.isEmpty() || id.surname.isEmpty())
      score *= 0.6;
    id.score = score;
    out.append(e);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Forms and tables: "Nom : DUPONT", a label cell above its value, a header
// row above a row of values.

enum class Field { None, Surname, BirthSurname, FirstName, BirthDate, FullName, Age };

Field fieldOfLabel(const QString& folded) {
  static const struct {
    const char* label;
    Field field;
  } kLabels[] = {
      {"NOM", Field::Surname},
      {"NOM D USAGE", Field::Surname},
      {"NOM USUEL", Field::Surname},
      {"NOM MARITAL", Field::Surname},
      {"NOM EPOUSE", Field::Surname},
      {"NOM DE LA PATIENTE", Field::Surname},
      {"NOM DU PATIENT", Field::Surname},
      {"NOM PATIENT", Field::Surname},
      {"NOM DE NAISSANCE", Field::BirthSurname},
      {"NOM DE JEUNE FILLE", Field::BirthSurname},
      {"NOM PATRONYMIQUE", Field::BirthSurname},
      {"PRENOM", Field::FirstName},
      {"PRENOMS", Field::FirstName},
      {"PRENOM S", Field::FirstName},
      {"PRENOM USUEL", Field::FirstName},
      {"PREMIER PRENOM", Field::FirstName},
      {"DATE DE NAISSANCE", Field::BirthDate},
      {"DATE NAISSANCE", Field::BirthDate},
      {"DATE DE NAISS", Field::BirthDate},
      {"DDN", Field::BirthDate},
      {"NE E LE", Field::BirthDate},
      {"NEE LE", Field::BirthDate},
      {"AGE", Field::Age},
      {"NOM PRENOM", Field::FullName},
      {"NOM ET PRENOM", Field::FullName},
      {"NOMS ET PRENOMS", Field::FullName},
      {"NOM PRENOMS", Field::FullName},
      {"PATIENTE", Field::FullName},
      {"PATIENT", Field::FullName},
      {"PATIENT E", Field::FullName},
      {"IDENTITE", Field::FullName},
  };
  for (const auto& l : kLabels)
    if (folded == QLatin1String(l.label))
      return l.field;
  return Field::None;
}

// Splits a line into its cells: tabs, or two blanks and more.
QStringList cellsOf(const QString& line) {
  static const QRegularExpression gap(QStringLiteral("\\t+|\\s{2,}"));
  QStringList cells;
  for (const QString& c : line.split(gap))
    if (!c.trimmed().isEmpty())
      cells << c.trimmed();
  return cells;
}

// A cell that is only a label ("Nom :", "Date de naissance"), or None.
Field labelCell(const QString& cell) {
  QString c = cell.trimmed();
  if (c.endsWith(QLatin1Char(':')))
    c.chop(1);
  return fieldOfLabel(foldWords(c));
}

struct FieldValue {
  Field field;
  QString value;
  int line;
  QString heading; // the label words around: "NOM DE L ENFANT", "MERE"
};

QList<FieldValue> findFields(const Document& doc) {
  QList<FieldValue> values;
  QList<QPair<Field, int>> pending; // labels waiting for their values
  bool lastWasLabel = false;        // consecutive label lines queue up together
  static const QRegularExpression inlineLabel(
      QStringLiteral("(?:^|\\t|\\s{2,}|[,;]\\s*)([\\p{L}' ().-]{2,30}?)\\s*:\\s*"));
  for (int i = 0; i < doc.lines.size(); ++i) {
    const QString text = doc.lineText(i);
    if (text.trimmed().isEmpty())
      continue;
    const QStringList cells = cellsOf(text);
    QList<Field> labels;
    bool allLabels = !cells.isEmpty();
    for (const QString& c : cells) {
      const Field f = labelCell(c);
      if (f == Field::None)
        allLabels = false;
      labels << f;
    }
    if (allLabels) {
      // A label cell or a header row: its values come below.
      if (!lastWasLabel)
        pending.clear();
      for (Field f : labels)
        pending.append({f, i});
      lastWasLabel = true;
      continue;
    }
    lastWasLabel = false;
    // "Label : value" pairs inside the line.
    bool inlineFound = false;
    QList<QRegularExpressionMatch> matches;
    for (auto it = inlineLabel.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      if (labelCell(m.captured(1)) != Field::None)
        matches << m;
    }
    for (qsizetype k = 0; k < matches.size(); ++k) {
      const auto& m = matches[k];
      const qsizetype valueEnd =
          k + 1 < matches.size() ? matches[k + 1].capturedStart() : text.size();
      QString value = text.mid(m.capturedEnd(), valueEnd - m.capturedEnd());
      const QStringList valueCells = cellsOf(value);
      value = valueCells.isEmpty() ? QString() : valueCells.first();
      if (value.isEmpty())
        continue;
      values.append({labelCell(m.captured(1)), value, i, foldWords(m.captured(1))});
      inlineFound = true;
    }
    if (inlineFound) {
      pending.clear();
      continue;
    }
    if (pending.isEmpty())
      continue;
    if (i - pending.last().second > 8) {
      pending.clear();
      continue;
    }
    if (pending.size() > 1 && cells.size() >= pending.size() &&
        pending.last().second == pending.first().second) {
      for (qsizetype k = 0; k < pending.size(); ++k)
        values.append({pending[k].first, cells[k], i, QString()});
      pending.clear();
    } else {
      values.append({pending.first().first, text.trimmed(), i, QString()});
      pending.removeFirst();
    }
  }
  return values;
}

QList<Evidence> fieldEvidence(const Document& doc, const ReadingOptions& options) {
  QList<Evidence> out;
  const QList<FieldValue> values = findFields(doc);
  qsizetype k = 0;
  while (k < values.size()) {
    // One block: fields a few lines apart, each field at most once.
    Evidence e;
    IdentityCandidate& id = e.identity;
    QSet<int> seen;
    const int firstLine = values[k].line;
    bool any = false;
    while (k < values.size() && values[k].line - firstLine <= 8 &&
           !seen.contains(int(values[k].field))) {
      const FieldValue& v = values[k];
      seen.insert(int(v.field));
      any = true;
      switch (v.field) {
      case Field::Surname:
        id.surname = v.value;
        break;
      case Field::BirthSurname:
        id.birthSurname = v.value;
        break;
      case Field::FirstName:
        id.firstName = v.value;
        break;
      case Field::BirthDate:
      case Field::Age: {
        // A form may give an age where the date of birth would stand.
        const auto dates = FindFrenchDates(v.value, doc.reference);
        if (!dates.isEmpty() && dates.first().date < doc.reference && v.field == Field::BirthDate)
          id.birthDate = dates.first().date;
        else if (dates.isEmpty())
          if (const auto years = ageIn(v.value))
            id.age = *years;
        break;
      }
      case Field::FullName: {
        Document cell = analyse(v.value, doc.reference);
        const QList<Mention> ms = findMentions(cell);
        if (!ms.isEmpty()) {
          const NameSplit split = splitName(ms.first().primary, options.firstNameKeys);
          id.surname = split.surname;
          id.firstName = split.firstName;
          id.orderCertain = split.certain;
        }
        break;
      }
      case Field::None:
        break;
      }
      ++k;
    }
    if (!any) {
      ++k;
      continue;
    }
    // Only values that look like names: no digits, a few words.
    auto nameLike = [](const QString& s) {
      return !s.isEmpty() && !s.contains(QRegularExpression(QStringLiteral("\\d"))) &&
             s.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 5;
    };
    if (!nameLike(id.surname))
      id.surname.clear();
    if (!nameLike(id.firstName))
      id.firstName.clear();
    if (!nameLike(id.birthSurname))
      id.birthSurname.clear();
    if (id.surname.isEmpty() && !id.birthSurname.isEmpty())
      std::swap(id.surname, id.birthSurname);
    if (id.surname.isEmpty())
      continue;
    if (!id.firstName.isEmpty())
      id.orderCertain = true;
    // The block's heading says whose form it is.
    QString heading;
    for (int i = firstLine - 1; i >= 0 && i >= firstLine - 2; --i) {
      if (!doc.blank(i)) {
        heading = foldWords(doc.lineText(i));
        break;
      }
    }
    QString labels;
    for (const FieldValue& v : values)
      if (v.line >= firstLine && v.line <= firstLine + 8)
        labels += v.heading + QLatin1Char(' ');
    const QString words = heading + QLatin1Char(' ') + labels;
    if (hasAny(words, babyWords()))
      e.role = Role::Baby;
    else if (hasAny(words, motherWords()))
      e.role = Role::Mother;
    else if (hasAny(words, phrases({"PERE", "CONJOINT", "EPOUX", "MARI"})))
      e.role = Role::Partner;
    else if (hasAny(words, phrases({"MEDECIN", "PRESCRIPTEUR", "DR", "DOCTEUR", "CORRESPONDANT"})))
      e.role = Role::Doctor;
    else
      e.role = Role::Patient;
    if (id.birthDate.isValid() && id.birthDate.addYears(1) > doc.reference)
      e.role = Role::Baby;
    e.birthConfidence = id.birthDate.isValid() ? 2 : 0;
    id.score = 4.0 + (id.birthDate.isValid() ? 3.0 : 0.0);
    if (id.firstName.isEmpty())
      id.score *= 0.6;
    out.append(e);
  }
  return out;
}

// ---------------------------------------------------------------------------
// HPRIM lab files: a numbered header of lines, the patient's surname and first
// name on the second and third, the date of birth a few lines below.

bool looksLikeHprim(const QStringList& lines) {
  for (const QString& l : lines)
    if (l.startsWith(QLatin1String("****LAB****")) || l.startsWith(QLatin1String("****FIN****")))
      return true;
  return false;
}

QList<Evidence> hprimEvidence(const Document& doc) {
  QList<Evidence> out;
  const QStringList lines = doc.text.split(QLatin1Char('\n'));
  if (lines.size() < 8 || !looksLikeHprim(lines))
    return out;
  static const QRegularExpression nameLine(QStringLiteral("^[\\p{L}][\\p{L} '\\-]*$"));
  const QString surname = lines[1].trimmed();
  const QString firstName = lines[2].trimmed();
  if (!nameLine.match(surname).hasMatch() || !nameLine.match(firstName).hasMatch())
    return out;
  Evidence e;
  e.role = Role::Patient;
  e.identity.surname = surname;
  e.identity.firstName = firstName;
  e.identity.orderCertain = true;
  for (int i = 3; i < std::min<int>(int(lines.size()), 11); ++i) {
    const auto dates = FindFrenchDates(lines[i], doc.reference);
    if (!dates.isEmpty()) {
      if (dates.first().date < doc.reference)
        e.identity.birthDate = dates.first().date;
      break;
    }
  }
  e.birthConfidence = e.identity.birthDate.isValid() ? 2 : 0;
  e.identity.score = 8.0;
  out.append(e);
  return out;
}

// ---------------------------------------------------------------------------

bool sameName(const IdentityCandidate& a, const IdentityCandidate& b) {
  const QString as = NameKey(a.surname), af = NameKey(a.firstName);
  const QString bs = NameKey(b.surname), bf = NameKey(b.firstName);
  if (as == bs && af == bf)
    return true;
  if ((!a.orderCertain || !b.orderCertain) && as == bf && af == bs)
    return true;
  return false;
}

} // namespace

QDate LetterReferenceDate(const QString& text, const QDate& today) {
  // Dates of birth say nothing of when the letter was written.
  QDate latest;
  for (const DateMention& d : FindFrenchDates(text, today)) {
    const qsizetype from = std::max<qsizetype>(0, d.start - 30);
    QString before = text.mid(from, d.start - from);
    before = before.mid(before.lastIndexOf(QLatin1Char('\n')) + 1);
    if (isBirthLabel(foldWords(before)))
      continue;
    if (d.date <= today && (!latest.isValid() || d.date > latest))
      latest = d.date;
  }
  return latest.isValid() ? latest : today;
}

QList<IdentityCandidate> ExtractIdentities(const QString& text, const ReadingOptions& options) {
  const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
  Document doc = analyse(text, today);
  // The letter's date is its latest date that is nobody's date of birth: the
  // labels of a form or a table tell those, read once against today.
  doc.reference = today;
  QList<DateKind> kinds;
  for (int d = 0; d < doc.dates.size(); ++d)
    kinds << classifyDate(doc, d);
  QDate reference;
  for (int d = 0; d < doc.dates.size(); ++d)
    if (kinds[d] == DateKind::Other && doc.dates[d].date <= today &&
        (!reference.isValid() || doc.dates[d].date > reference))
      reference = doc.dates[d].date;
  doc.reference = reference.isValid() ? reference : today;
  for (int d = 0; d < doc.dates.size(); ++d)
    kinds[d] = classifyDate(doc, d);

  QList<Evidence> evidence = hprimEvidence(doc);
  evidence += fieldEvidence(doc, options);
  evidence += mentionEvidence(doc, kinds, options);

  // Names seen in a distractor's place never become the patient.
  QSet<QString> excluded;
  for (const Evidence& e : evidence)
    if (e.role != Role::Patient && e.role != Role::Neutral && !e.identity.firstName.isEmpty()) {
      excluded.insert(fullKey(e.identity));
      IdentityCandidate swapped = e.identity;
      std::swap(swapped.surname, swapped.firstName);
      excluded.insert(fullKey(swapped));
    }

  // Mentions of one person become one candidate: the best mention's score,
  // a little more for each other one, and the surest date of birth.
  struct Merged {
    IdentityCandidate id;
    int birthConfidence = 0;
    double extra = 0;
  };
  QList<Merged> merged;
  for (const Evidence& e : evidence) {
    if (e.role != Role::Patient && e.role != Role::Neutral)
      continue;
    const IdentityCandidate& c = e.identity;
    if (c.surname.isEmpty() && c.firstName.isEmpty())
      continue;
    if (excluded.contains(fullKey(c)))
      continue;
    auto it = std::find_if(merged.begin(), merged.end(),
                           [&](const Merged& m) { return sameName(m.id, c); });
    if (it == merged.end()) {
      merged.append({c, e.birthConfidence, 0.0});
      continue;
    }
    Merged& m = *it;
    const double low = std::min(m.id.score, c.score);
    if (c.score > m.id.score) {
      const IdentityCandidate old = m.id;
      m.id.score = c.score;
      if (c.orderCertain && !old.orderCertain) {
        m.id.surname = c.surname;
        m.id.firstName = c.firstName;
        m.id.orderCertain = true;
      }
    }
    m.extra += low * 0.3;
    if (m.id.birthSurname.isEmpty())
      m.id.birthSurname = c.birthSurname;
    if (e.birthConfidence > m.birthConfidence) {
      m.id.birthDate = c.birthDate;
      m.birthConfidence = e.birthConfidence;
    }
    if (m.id.age < 0)
      m.id.age = c.age;
    if (m.id.writtenWords.isEmpty())
      m.id.writtenWords = c.writtenWords;
  }

  // A date of birth the text labels but gives to nobody (a scanned table
  // whose columns the OCR read one after the other) belongs to the patient
  // when it is the only one.
  QSet<QDate> attached;
  for (const Evidence& e : evidence)
    if (e.identity.birthDate.isValid())
      attached.insert(e.identity.birthDate);
  QSet<QDate> orphans;
  for (int d = 0; d < doc.dates.size(); ++d)
    if (kinds[d] == DateKind::Birth && !attached.contains(doc.dates[d].date))
      orphans.insert(doc.dates[d].date);
  if (orphans.size() == 1) {
    auto best =
        std::max_element(merged.begin(), merged.end(),
                         [](const Merged& a, const Merged& b) { return a.id.score < b.id.score; });
    if (best != merged.end() && !best->id.birthDate.isValid() && !best->id.firstName.isEmpty()) {
      best->id.birthDate = *orphans.begin();
      best->birthConfidence = 1;
      best->id.score += 1.5;
    }
  }

  // A lone surname ("Mme DUPONT") joins the full name it belongs to.
  QList<IdentityCandidate> result;
  for (Merged& m : merged) {
    if (m.id.firstName.isEmpty()) {
      auto full = std::find_if(merged.begin(), merged.end(), [&](const Merged& o) {
        return !o.id.firstName.isEmpty() && (NameKey(o.id.surname) == NameKey(m.id.surname) ||
                                             NameKey(o.id.birthSurname) == NameKey(m.id.surname));
      });
      if (full != merged.end()) {
        full->extra += m.id.score * 0.3;
        if (!full->id.birthDate.isValid() && m.birthConfidence > 0 &&
            (full->birthConfidence == 0)) {
          full->id.birthDate = m.id.birthDate;
          full->birthConfidence = m.birthConfidence;
        }
        m.id.score = 0;
      }
    }
  }
  for (const Merged& m : merged) {
    if (m.id.score <= 0)
      continue;
    IdentityCandidate c = m.id;
    c.letterDate = doc.reference;
    c.score = m.id.score + std::min(m.extra, 4.0);
    if (c.birthSurname.isEmpty() == false && NameKey(c.birthSurname) == NameKey(c.surname))
      c.birthSurname.clear();
    result.append(c);
  }
  std::stable_sort(
      result.begin(), result.end(),
      [](const IdentityCandidate& a, const IdentityCandidate& b) { return a.score > b.score; });
  return result;
}
