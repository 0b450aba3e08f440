#include "core/reading/patient_proposal.h"

#include "core/patients/patient_folder.h"
#include "core/reading/french_dates.h"
#include "core/text/name_key.h"

#include <algorithm>
#include <cmath>

namespace {

int editDistance(const QString& a, const QString& b, int limit) {
  if (std::abs(a.size() - b.size()) > limit)
    return limit + 1;
  QList<int> previous(b.size() + 1), current(b.size() + 1);
  for (qsizetype j = 0; j <= b.size(); ++j)
    previous[j] = int(j);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    current[0] = int(i);
    int rowBest = current[0];
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      rowBest = std::min(rowBest, current[j]);
    }
    if (rowBest > limit)
      return limit + 1;
    std::swap(previous, current);
  }
  return previous[b.size()];
}

// Spelling slips a scan leaves in a name: one letter in a short name, two in
// a long one.
int allowedSlips(const QString& key) {
  if (key.size() >= 14)
    return 2;
  if (key.size() >= 7)
    return 1;
  return 0;
}

// A folder name part: its words without accents, upper case, hyphens and
// apostrophes kept.
QString folderNamePart(const QString& text) {
  QStringList words;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QString out;
    QString piece;
    for (const QChar c : word) {
      if (c == QLatin1Char('-') || c == QLatin1Char('\'') || c == QChar(0x2019)) {
        out += FoldName(piece).remove(QLatin1Char(' '));
        out += c == QChar(0x2019) ? QLatin1Char('\'') : c;
        piece.clear();
      } else {
        piece += c;
      }
    }
    out += FoldName(piece).remove(QLatin1Char(' '));
    if (!out.isEmpty())
      words << out;
  }
  return words.join(QLatin1Char(' '));
}

double toPercent(double raw) {
  return std::clamp(std::round(100.0 * (1.0 - std::exp(-raw / 10.0))), 1.0, 100.0);
}

} // namespace

PatientDirectory::PatientDirectory(const QStringList& folderNames) {
  m_entries.reserve(folderNames.size());
  for (const QString& name : folderNames) {
    Entry e;
    e.folderName = name;
    QString namePart;
    e.birthDate = FolderNameDate(name, &namePart);
    e.words = FoldName(namePart).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    e.nameKey = e.words.join(QString());
    if (e.nameKey.isEmpty())
      continue;
    const int index = int(m_entries.size());
    m_entries.append(e);
    m_byKey.insert(e.nameKey, index);
    if (e.birthDate.isValid())
      m_byDate.insert(e.birthDate, index);
    QString prefix;
    for (qsizetype w = 0; w + 1 < e.words.size(); ++w) {
      prefix += e.words[w];
      m_bySurnameKey.insert(prefix, index);
    }
    if (e.words.size() >= 2)
      m_firstNameKeys.insert(e.words.last());
  }
}

QString NewPatientFolderName(const QString& surname, const QString& firstName, const QDate& birth) {
  QString name = (folderNamePart(surname) + QLatin1Char(' ') + folderNamePart(firstName)).trimmed();
  if (birth.isValid())
    name += QLatin1Char(' ') + FolderDateText(birth);
  return name;
}

QList<ProposedFolder> ProposePatientFolders(const QList<IdentityCandidate>& candidates,
                                            const PatientDirectory& directory, int limit) {
  const auto& entries = directory.entries();
  QHash<int, double> existing; // entry → best score
  QHash<int, const IdentityCandidate*> existingBy;
  QSet<int> homonyms; // same name, another date of birth: never proposed
  QList<ProposedFolder> fresh;

  auto offer = [&](int entry, double score, const IdentityCandidate& c) {
    if (score > existing.value(entry, -1.0)) {
      existing[entry] = score;
      existingBy[entry] = &c;
    }
  };

  for (const IdentityCandidate& c : candidates) {
    const double base = c.score;
    // The spellings of the name an existing folder may carry.
    QStringList surnames;
    surnames << NameKey(c.surname);
    if (!c.birthSurname.isEmpty()) {
      surnames << NameKey(c.birthSurname) << NameKey(c.surname + c.birthSurname)
               << NameKey(c.birthSurname + c.surname);
    }
    surnames.removeAll(QString());
    const QString first = NameKey(c.firstName);
    QStringList fullKeys;
    for (const QString& s : surnames) {
      if (first.isEmpty())
        continue;
      fullKeys << s + first;
      if (!c.orderCertain)
        fullKeys << first + s;
    }
    if (!c.orderCertain && c.writtenWords.size() > 2) {
      // Which words are the first name is unknown: every cut of the name as
      // written, the first name moved behind the surname.
      for (qsizetype k = 1; k < c.writtenWords.size(); ++k)
        fullKeys << NameKey(c.writtenWords.mid(k).join(QLatin1Char(' '))) +
                        NameKey(c.writtenWords.mid(0, k).join(QLatin1Char(' ')));
      fullKeys << NameKey(c.writtenWords.join(QLatin1Char(' ')));
      fullKeys.removeDuplicates();
    }
    // The name in use comes first; the birth name alone ranks just below it.
    const QString usageKey = NameKey(c.surname) + first;
    if (surnames.isEmpty() && !first.isEmpty() && !c.orderCertain)
      surnames << first;

    bool exactSameBirth = false;
    auto judgeDate = [&](int entry, double sameBirth, double noBirth) -> bool {
      const auto& e = entries[entry];
      if (c.birthDate.isValid() && e.birthDate.isValid()) {
        if (c.birthDate != e.birthDate) {
          homonyms.insert(entry);
          return false;
        }
        offer(entry, base + sameBirth, c);
        return true;
      }
      if (!c.birthDate.isValid() && c.age >= 0 && e.birthDate.isValid() && c.letterDate.isValid()) {
        // An age is a year either side of the letter's year less the birth year.
        const int years = c.letterDate.year() - e.birthDate.year();
        if (std::abs(years - c.age) > 1) {
          return false;
        }
        offer(entry, base + noBirth + 1.0, c);
        return false;
      }
      offer(entry, base + noBirth, c);
      return false;
    };

    // The whole name, spelt as the folder spells it.
    for (const QString& key : fullKeys) {
      const double other = key == usageKey ? 0.0 : 0.5;
      for (int entry : directory.withNameKey(key))
        exactSameBirth |=
            judgeDate(entry, 10.0 - other, (c.birthDate.isValid() ? 5.5 : 4.0) - other);
    }

    // The surname and the start of a compound first name, or the reverse
    // ("MARIE" in the letter, "MARIE CLAIRE" on the folder).
    if (!first.isEmpty()) {
      for (const QString& s : surnames) {
        for (int entry : directory.withSurnameKey(s)) {
          const auto& e = entries[entry];
          const QString rest = e.nameKey.mid(s.size());
          if (rest == first || rest.isEmpty())
            continue;
          if (rest.startsWith(first) || first.startsWith(rest)) {
            if (c.birthDate.isValid() && e.birthDate.isValid() && c.birthDate == e.birthDate)
              offer(entry, base + 7.0, c), exactSameBirth = true;
          }
        }
      }
    }

    if (c.birthDate.isValid()) {
      // Slips of a scan in the name, with the very same date of birth.
      for (int entry : directory.bornOn(c.birthDate)) {
        const auto& e = entries[entry];
        for (const QString& key : fullKeys) {
          const int allowed = allowedSlips(key);
          if (allowed > 0 && editDistance(key, e.nameKey, allowed) <= allowed) {
            offer(entry, base + 6.0, c);
            exactSameBirth = true;
          }
        }
        // The same first name and the very same day of birth under another
        // surname: the folder may carry her birth or her former married
        // name. Shown, below a new folder, for the user to judge.
        if (!first.isEmpty() && !c.surname.isEmpty() && e.nameKey.endsWith(first) &&
            e.nameKey.size() > first.size())
          offer(entry, base + 4.5, c);
        // Only the surname given ("Mme DUPONT, née le ..."), or only a first
        // name after "Prénom :".
        if (first.isEmpty() || c.surname.isEmpty()) {
          for (const QString& s : surnames)
            if (!s.isEmpty() && e.nameKey.startsWith(s))
              offer(entry, base + 5.0, c);
        }
      }
    }

    // A new folder when the letter names a patient no folder holds, and only
    // one the filing would make: a name read from a table cell may hold a '/'.
    const bool fullName = !c.surname.isEmpty() && !first.isEmpty();
    const QString surnamePart = folderNamePart(c.surname);
    const QString firstNamePart = folderNamePart(c.firstName);
    if (fullName && !exactSameBirth && (c.birthDate.isValid() || base >= 3.0) &&
        CheckNamePart(surnamePart, {}).ok() && CheckNamePart(firstNamePart, {}).ok()) {
      ProposedFolder p;
      p.kind = ProposedFolder::Kind::New;
      p.folderName = NewPatientFolderName(c.surname, c.firstName, c.birthDate);
      p.score = int(toPercent(base + (c.birthDate.isValid() ? 5.0 : 0.0)));
      p.surname = surnamePart;
      p.firstName = firstNamePart;
      p.birthDate = c.birthDate;
      fresh.append(p);
    }
  }

  QList<ProposedFolder> all;
  for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
    if (homonyms.contains(it.key()))
      continue;
    const auto& e = entries[it.key()];
    const IdentityCandidate& c = *existingBy[it.key()];
    ProposedFolder p;
    p.kind = ProposedFolder::Kind::Existing;
    p.folderName = e.folderName;
    p.score = int(toPercent(it.value()));
    p.surname = folderNamePart(c.surname);
    p.firstName = folderNamePart(c.firstName);
    p.birthDate = e.birthDate.isValid() ? e.birthDate : c.birthDate;
    all.append(p);
  }
  // A new folder whose name is already on disk is that folder.
  for (const ProposedFolder& p : fresh) {
    const bool onDisk = std::any_of(all.begin(), all.end(), [&](const ProposedFolder& q) {
      return q.folderName.compare(p.folderName, Qt::CaseInsensitive) == 0;
    });
    const bool twice = std::any_of(all.begin(), all.end(), [&](const ProposedFolder& q) {
      return q.kind == ProposedFolder::Kind::New && q.folderName == p.folderName;
    });
    if (!onDisk && !twice)
      all.append(p);
  }
  std::stable_sort(all.begin(), all.end(), [](const ProposedFolder& a, const ProposedFolder& b) {
    if (a.score != b.score)
      return a.score > b.score;
    if (a.kind != b.kind)
      return a.kind == ProposedFolder::Kind::Existing;
    return a.folderName < b.folderName;
  });
  if (all.size() > limit)
    all.resize(limit);
  return all;
}

QList<ProposedFolder> ProposeFromText(const QString& text, const PatientDirectory& directory,
                                      const QDate& today, int limit) {
  ReadingOptions options;
  options.today = today;
  options.firstNameKeys = directory.firstNameKeys();
  return ProposePatientFolders(ExtractIdentities(text, options), directory, limit);
}
