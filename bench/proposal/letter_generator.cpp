/*
 * Builds a seeded synthetic practice: a population of patients with unique folder names, plus
 * French medical letters of several kinds, each labelled with the folder it belongs in or marked
 * as coming from a new patient. All randomness goes through one Dice whose draws are taken in a
 * fixed order, so the same seed and counts give the same set, and moving any draw changes
 * everything after it. GenerateEvaluationSet builds the population and calls makeLetter, which
 * fills header and body lines through letterhead, identityLines, proseIntro and signature. The
 * Write* functions render one letter as text, RTF, HTML, mail, a fixed-field lab file or a PDF.
 * ScanLetter turns a letter into a tilted, blurred, noisy greyscale page for WriteScannedPdf.
 */
#include "letter_generator.h"

#include <QFile>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTextStream>
#include <QTransform>

namespace {

// Surnames are in upper case and include accents, ligatures, particles, apostrophes, hyphens and
// spaces, which exercises stripAccents, capitalised and folder naming.
const char* const kSurnames[] = {
    "DUPONT",        "MARTIN",    "BERNARD",        "DUBOIS",    "THOMAS",    "ROBERT",
    "RICHARD",       "PETIT",     "DURAND",         "LEROY",     "MOREAU",    "SIMON",
    "LAURENT",       "LEFÈVRE",   "MICHEL",         "GARCIA",    "DAVID",     "BERTRAND",
    "ROUX",          "VINCENT",   "FOURNIER",       "MOREL",     "GIRARD",    "ANDRÉ",
    "MERCIER",       "DUPUIS",    "LAMBERT",        "BONNET",    "FRANÇOIS",  "MARTINEZ",
    "LE GALL",       "N'DIAYE",   "VAN DER BERG",   "DUMARTIN",  "MARCHAND",  "DUPRÉ",
    "FAURE",         "ROUSSEAU",  "BLANC",          "GUÉRIN",    "MULLER",    "HENRY",
    "ROUSSEL",       "NICOLAS",   "PERRIN",         "MORIN",     "MATHIEU",   "CLÉMENT",
    "GAUTHIER",      "DUMONT",    "LOPEZ",          "FONTAINE",  "CHEVALIER", "ROBIN",
    "MASSON",        "SANCHEZ",   "GÉRARD",         "NGUYEN",    "BOYER",     "DENIS",
    "LEMAIRE",       "DUVAL",     "JOLY",           "GAUTIER",   "ROGER",     "ROCHE",
    "ROY",           "NOEL",      "MEYER",          "LUCAS",     "MEUNIER",   "JEAN",
    "PEREZ",         "MARCHAL",   "DE LA FONTAINE", "BRUN",      "HUBERT",    "LE BIHAN",
    "MARTIN-DUPONT", "COLIN",     "VIDAL",          "CARON",     "PICARD",    "ROGER-VASSELIN",
    "BARBIER",       "ARNAUD",    "BRUNET",         "RENAUD",    "GIRAUD",    "LECLERC",
    "SCHMITT",       "AUBERT",    "BENOIT",         "D'ALMEIDA", "BOURGEOIS", "LE ROUX",
    "KOUASSI",       "BENALI",    "HADDAD",         "TRAORÉ",    "DIALLO",    "ØSTERGAARD",
    "ŒUVRARD",       "CHÂTELAIN", "BÉRANGER",       "DESCHAMPS", "LACROIX",   "PRÉVOST"};

// Common and rarer first names: some are in no list the program knows.
const char* const kFirstNames[] = {
    "Marie",     "Anne",      "Sophie",       "Julie",     "Camille",   "Léa",        "Manon",
    "Chloé",     "Emma",      "Sarah",        "Laura",     "Céline",    "Aurélie",    "Élodie",
    "Nathalie",  "Isabelle",  "Sandrine",     "Valérie",   "Stéphanie", "Caroline",   "Hélène",
    "Martine",   "Margaux",   "Anne-Sophie",  "Pauline",   "Claire",    "Lucie",      "Amandine",
    "Marine",    "Alice",     "Inès",         "Zoé",       "Maëlys",    "Ysaline",    "Bérangère",
    "Gwenaëlle", "Soizic",    "Nolwenn",      "Oriane",    "Domitille", "Philippine", "Faustine",
    "Albertine", "Clothilde", "Ninon",        "Garance",   "Aglaé",     "Hermine",    "Azilis",
    "Enora",     "Lilou",     "Marie-Claire", "Fatoumata", "Aïcha",     "Khadija",    "Thi Lan",
    "Mélissa",   "Océane",    "Jade",         "Louise",    "Capucine",  "Constance",  "Victoire",
    "Apolline",  "Perrine",   "Servane",      "Adélaïde",  "Anouk",     "Maud",       "Nadège"};

// Male first names are used for doctors and for husbands, never for patients.
const char* const kMaleNames[] = {"Pierre", "Jean",     "Paul",    "Nicolas", "Julien",   "Thomas",
                                  "Marc",   "François", "Olivier", "Laurent", "Philippe", "Éric",
                                  "Hugo",   "Antoine",  "Mehdi",   "Yann",    "Gaël",     "Loïc"};

// First names for newborns in discharge letters; some also appear in kFirstNames.
const char* const kBabyNames[] = {"Léa",     "Jade",  "Louise",  "Lina",  "Mila", "Rose", "Anna",
                                  "Gabriel", "Louis", "Raphaël", "Jules", "Adam", "Lucas"};

// Cities used for letterhead institutions, addresses and the place in the dated line; each use is
// a separate draw, so they can differ within one letter.
const char* const kCities[] = {"Lyon",     "Villeurbanne",    "Grenoble", "Annecy",
                               "Valence",  "Bourg-en-Bresse", "Mâcon",    "Vienne",
                               "Chambéry", "Saint-Étienne"};

// Indexed by QDate::month() - 1, so January maps to index 0.
const char* const kMonths[] = {"janvier",   "février", "mars",     "avril",
                               "mai",       "juin",    "juillet",  "août",
                               "septembre", "octobre", "novembre", "décembre"};

// Every name table holds UTF-8 literals, so picks must go through this to keep accents intact.
QString u(const char* s) {
  return QString::fromUtf8(s);
}

// NFKD splits a letter such as È into E plus a combining grave, and dropping non-spacing marks
// leaves the base letter, so "LEFÈVRE" becomes "LEFEVRE".
QString stripAccents(const QString& text) {
  QString out;
  for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
    if (c.category() == QChar::Mark_NonSpacing)
      continue;
    // Œ/œ and Ø/ø do not decompose under NFKD, so they are mapped by hand: "ŒUVRARD" gives
    // "OEUVRARD" and "ØSTERGAARD" gives "OSTERGAARD". Lower-case œ also yields upper-case "OE",
    // which is harmless because callers upper-case the result.
    if (c == QChar(0x0152) || c == QChar(0x0153))
      out += QStringLiteral("OE");
    else if (c == QChar(0x00D8) || c == QChar(0x00F8))
      out += QLatin1Char('O');
    else
      out += c;
  }
  return out;
}

// Lower-cases the whole name, then upper-cases each letter that follows a non-letter or starts the
// string. "LE GALL" gives "Le Gall", "N'DIAYE" gives "N'Diaye" and "MARTIN-DUPONT" gives
// "Martin-Dupont".
QString capitalised(const QString& name) {
  QString out = name.toLower();
  bool start = true;
  for (QChar& c : out) {
    if (start && c.isLetter())
      c = c.toUpper();
    start = !c.isLetter();
  }
  return out;
}

// Wraps a seeded Mersenne Twister so a whole set can be reproduced from one seed. Every method
// consumes engine output, so the order of calls fixes every later result.
class Dice {
public:
  explicit Dice(quint32 seed) : m_rng(seed) {}
  // Returns 0 to n-1 by taking the raw 32-bit draw modulo n.
  int below(int n) { return int(m_rng() % quint32(n)); }
  // A uniform value in [0, 1) compared with p, so chance(0.15) succeeds about 15% of the time.
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
  // N is taken from the array type, so pick works on any of the name tables without passing a
  // size.
  template <typename T, size_t N> QString pick(const T (&list)[N]) {
    return u(list[below(int(N))]);
  }
  QString pickOf(const QStringList& list) { return list[below(int(list.size()))]; }
  // Both ends are inclusive: for 1 and 3 January, daysTo is 2, below(3) returns 0 to 2, and the
  // result is 1, 2 or 3 January.
  QDate dateBetween(const QDate& from, const QDate& to) {
    return from.addDays(below(int(from.daysTo(to)) + 1));
  }
  std::mt19937& rng() { return m_rng; }

private:
  std::mt19937 m_rng;
};

// Dates as letters write them.
QString dateWords(const QDate& d) {
  // The first of the month is written "1er", as French letters do, so 1 August 2023 becomes "1er
  // août 2023", while the 2nd becomes "2 août 2023".
  return (d.day() == 1 ? QStringLiteral("1er") : QString::number(d.day())) + QLatin1Char(' ') +
         u(kMonths[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.year());
}

QString birthDateText(const QDate& d, Dice& dice) {
  // Cases 0 to 3 each have a 1 in 6 chance and the default covers 4 and 5, so dd/MM/yyyy comes up
  // twice as often. For 5 March 1987 the forms are "05.03.87", "5 mars 1987", "1987-03-05",
  // "5/3/1987" and "05/03/1987".
  switch (dice.below(6)) {
  case 0:
    return d.toString(QStringLiteral("dd.MM.yy"));
  case 1:
    return dateWords(d);
  case 2:
    return d.toString(QStringLiteral("yyyy-MM-dd"));
  case 3:
    return d.toString(QStringLiteral("d/M/yyyy"));
  default:
    return d.toString(QStringLiteral("dd/MM/yyyy"));
  }
}

QString shortDate(const QDate& d) {
  return d.toString(QStringLiteral("dd/MM/yyyy"));
}

struct Doctor {
  QString first;
  QString surname;
  QString title() const { return QStringLiteral("Dr ") + first + QLatin1Char(' ') + surname; }
};

// With a 15% chance the doctor copies both names of a random patient, so readers of the letters
// must not take every name on a page for the patient's. Otherwise the surname is random and the
// first name comes, with even odds, from the male list or the female list.
Doctor makeDoctor(Dice& dice, const QList<GeneratedPerson>& population) {
  Doctor d;
  // Now and then a doctor carries the name of a patient of the practice.
  if (!population.isEmpty() && dice.chance(0.15)) {
    const GeneratedPerson& p = population[dice.below(int(population.size()))];
    d.surname = p.surname;
    d.first = p.firstName;
  } else {
    d.surname = dice.pick(kSurnames);
    d.first = dice.chance(0.5) ? dice.pick(kMaleNames) : dice.pick(kFirstNames);
  }
  return d;
}

// How the letter writes the patient's name.
QString patientName(const GeneratedPerson& p, Dice& dice, bool* showsBirthName) {
  const QString first = p.firstName;
  const QString upper = p.surname;
  *showsBirthName = false;
  // Only patients with a birth surname can show it, and they do so 60% of the time. For MARTIN,
  // born DUBOIS, named Julie, the forms are "MARTIN née DUBOIS Julie", "DUBOIS épouse MARTIN
  // Julie" and "Julie MARTIN née DUBOIS". The out-flag is cleared first, so it must point to a
  // valid bool.
  if (!p.birthSurname.isEmpty() && dice.chance(0.6)) {
    *showsBirthName = true;
    switch (dice.below(3)) {
    case 0:
      return upper + QStringLiteral(" née ") + p.birthSurname + QLatin1Char(' ') + first;
    case 1:
      return p.birthSurname + QStringLiteral(" épouse ") + upper + QLatin1Char(' ') + first;
    default:
      return first + QLatin1Char(' ') + upper + QStringLiteral(" née ") + p.birthSurname;
    }
  }
  // Cases 0 to 2 each come up 1 time in 5 and the default 2 times in 5. For MARTIN and Julie the
  // forms are "Julie MARTIN", "Julie Martin", "MARTIN JULIE" and "MARTIN Julie".
  switch (dice.below(5)) {
  case 0:
    return first + QLatin1Char(' ') + upper;
  case 1:
    return first + QLatin1Char(' ') + capitalised(upper);
  case 2:
    return upper + QLatin1Char(' ') + first.toUpper();
  default:
    return upper + QLatin1Char(' ') + first;
  }
}

QString civility(Dice& dice, const GeneratedPerson& p, const QDate& letterDate) {
  // 18 * 365 is 6570 days, so roughly anyone under 18 has an even chance of "Mlle". Because of
  // short-circuiting, that coin is drawn only for minors, which changes how many draws the call
  // consumes. Everyone else gets "Mme" 60% of the time and "Madame" otherwise.
  if (p.birth.daysTo(letterDate) < 18 * 365 && dice.chance(0.5))
    return QStringLiteral("Mlle");
  return dice.chance(0.6) ? QStringLiteral("Mme") : QStringLiteral("Madame");
}

// Subtracts birth years, then takes one off if this year's birthday is still ahead of the day.
int ageOn(const QDate& birth, const QDate& day) {
  int years = day.year() - birth.year();
  // Clamping the birth day to 28 keeps the built date valid in every month, including February of
  // any year. For those born on the 29th to 31st, the birthday counts as reached from the 28th.
  if (QDate(day.year(), birth.month(), birth.day() > 28 ? 28 : birth.day()) > day)
    --years;
  return years;
}

// Adds lines in a set order: an optional fax banner, then lines that depend on the letter kind,
// then a street address and a phone line that every kind gets.
void letterhead(GeneratedLetter& l, const Doctor& doc, Dice& dice, bool fax) {
  if (fax) {
    // The fax banner carries the letter date, a time from 08:00 to 17:59 with the minutes padded
    // to two digits, an 8-digit number from 10000000 to 99999998, the author's title in capitals,
    // and a page total of 1 to 3.
    l.header << QStringLiteral("%1 %2 FAX 04%3 CABINET %4 P.001/00%5")
                    .arg(shortDate(l.letterDate))
                    .arg(QStringLiteral("%1:%2")
                             .arg(8 + dice.below(10))
                             .arg(dice.below(60), 2, 10, QLatin1Char('0')))
                    .arg(10000000 + dice.below(89999999))
                    .arg(doc.title().toUpper())
                    .arg(1 + dice.below(3));
  }
  switch (l.kind) {
  case LetterKind::LabResults:
  case LetterKind::Hprim:
    // Lab letters and lab files share a laboratory header naming the author as the responsible
    // biologist.
    l.header << QStringLiteral("LABORATOIRE DE BIOLOGIE MÉDICALE DES ") +
                    dice.pick(kCities).toUpper()
             << QStringLiteral("Biologiste responsable : ") + doc.title();
    break;
  case LetterKind::Discharge:
    l.header << QStringLiteral("CENTRE HOSPITALIER DE ") + dice.pick(kCities).toUpper()
             << QStringLiteral("Maternité - Service de Gynécologie-Obstétrique")
             << QStringLiteral("Chef de service : Pr ") + doc.first + QLatin1Char(' ') +
                    doc.surname;
    break;
  case LetterKind::Pathology:
    l.header << QStringLiteral("Cabinet d'Anatomie et Cytologie Pathologiques")
             << doc.title() + QStringLiteral(" - Pathologiste");
    break;
  default:
    l.header << QStringLiteral("Docteur ") + doc.first + QLatin1Char(' ') + doc.surname
             << (l.kind == LetterKind::Ultrasound ? QStringLiteral("Échographie gynécologique et "
                                                                   "obstétricale")
                                                  : QStringLiteral("Médecine générale"));
    break;
  }
  // The street number runs from 1 to 120, the postcode is "69" followed by 100 to 999 (69100 to
  // 69999), and each of the four phone groups runs from 10 to 98.
  l.header << QStringLiteral("%1 rue des %2, 69%3 %4")
                  .arg(1 + dice.below(120))
                  .arg(dice.chance(0.5) ? QStringLiteral("Lilas") : QStringLiteral("Tanneurs"))
                  .arg(dice.below(900) + 100)
                  .arg(dice.pick(kCities))
           << QStringLiteral("Tél. 04 %1 %2 %3 %4")
                  .arg(10 + dice.below(89))
                  .arg(10 + dice.below(89))
                  .arg(10 + dice.below(89))
                  .arg(10 + dice.below(89));
}

// Starts with an empty line, so the closing sits apart from the preceding text. Half the time the
// signature is the "Dr" title; otherwise it is the bare name followed by a specialty line.
void signature(GeneratedLetter& l, const Doctor& doc, Dice& dice) {
  l.body << QString();
  l.body << (dice.chance(0.5) ? QStringLiteral("Bien confraternellement,")
                              : QStringLiteral("Avec mes salutations confraternelles."));
  l.body << QString();
  if (dice.chance(0.5)) {
    l.body << doc.title();
  } else {
    l.body << doc.first + QLatin1Char(' ') + doc.surname;
    l.body << QStringLiteral("Gynécologue obstétricien");
  }
}

// Writes the patient's identity in one of three layouts: label and value on separate lines, a
// tab-separated header row with a value row, or a single prose line. The birth date text is drawn
// before the layout is chosen, whenever the letter is not age-only.
void identityLines(GeneratedLetter& l, Dice& dice, bool tableCells) {
  const GeneratedPerson& p = l.patient;
  const QString birth = l.ageOnly ? QString() : birthDateText(p.birth, dice);
  // Each label and each value becomes its own body line, as text taken from a PDF form often
  // appears. A birth surname adds separate birth-name and usage-name pairs.
  if (tableCells) {
    // A form whose cells a PDF gives one per line.
    if (!p.birthSurname.isEmpty()) {
      l.body << QStringLiteral("Nom de naissance :") << p.birthSurname
             << QStringLiteral("Nom d'usage :") << p.surname;
    } else {
      l.body << QStringLiteral("Nom :") << p.surname;
    }
    l.body << QStringLiteral("Prénom :") << p.firstName;
    if (l.ageOnly)
      l.body << QStringLiteral("Âge :")
             << QStringLiteral("%1 ans").arg(ageOn(p.birth, l.letterDate));
    else
      l.body << (dice.chance(0.5) ? QStringLiteral("Date de naissance :")
                                  : QStringLiteral("Né(e) le :"))
             << birth;
    return;
  }
  // The double tabs mark column breaks. The HTML and PDF writers skip empty pieces, so each pair
  // acts as one separator. In an age-only letter the third column holds "N ans" under the
  // birth-date heading.
  if (dice.chance(0.35)) {
    // One header row, one row of values.
    l.body << QStringLiteral("Nom\t\tPrénom\t\tDate de naissance");
    l.body << p.surname + QStringLiteral("\t\t") + p.firstName + QStringLiteral("\t\t") +
                  (l.ageOnly ? QStringLiteral("%1 ans").arg(ageOn(p.birth, l.letterDate)) : birth);
    return;
  }
  bool birthName = false;
  const QString name = patientName(p, dice, &birthName);
  // The prose line joins a prefix, the civility and the name from patientName, then either ", N
  // ans" or one of two birth-date phrases, for example "Patiente : Mme MARTIN Julie - DDN :
  // 05/03/1987".
  QString line =
      (dice.chance(0.5) ? QStringLiteral("Patiente : ") : QStringLiteral("Concerne : ")) +
      civility(dice, p, l.letterDate) + QLatin1Char(' ') + name;
  if (l.ageOnly)
    line += QStringLiteral(", %1 ans").arg(ageOn(p.birth, l.letterDate));
  else
    line += dice.chance(0.5) ? QStringLiteral(" - DDN : ") + birth
                             : QStringLiteral(", née le ") + birth;
  l.body << line;
}

// Builds the opening sentence of a referral. The referrer's title is named in two of the three
// forms.
void proseIntro(GeneratedLetter& l, Dice& dice, const Doctor& referrer) {
  const GeneratedPerson& p = l.patient;
  bool birthName = false;
  const QString name = patientName(p, dice, &birthName);
  const QString civ = civility(dice, p, l.letterDate);
  QString who = civ + QLatin1Char(' ') + name;
  // Unlike identityLines, the birth date text is drawn inside each branch, so the age-only path
  // consumes fewer draws.
  if (l.ageOnly)
    who += QStringLiteral(", %1 ans,").arg(ageOn(p.birth, l.letterDate));
  else if (dice.chance(0.5))
    who += QStringLiteral(", née le ") + birthDateText(p.birth, dice) + QLatin1Char(',');
  else
    who += QStringLiteral(" (DDN ") + birthDateText(p.birth, dice) + QStringLiteral(")");
  switch (dice.below(3)) {
  case 0:
    l.body << QStringLiteral("Je vois ce jour en consultation ") + who +
                  QStringLiteral(" qui m'est adressée par le ") + referrer.title() +
                  QStringLiteral(" pour un suivi gynécologique.");
    break;
  case 1:
    l.body << QStringLiteral("Merci de recevoir ") + who +
                  QStringLiteral(" pour avis concernant des ménométrorragies.");
    break;
  default:
    l.body << QStringLiteral("Adressée par le ") + referrer.title() + QStringLiteral(", ") + who +
                  QStringLiteral(" consulte pour des douleurs pelviennes.");
    break;
  }
}

// The husband shares the patient's current surname and is born 0 to 2999 days before her, which
// puts a second name and a second birth date into the letter.
void addHusband(GeneratedLetter& l, Dice& dice) {
  const QString first = dice.pick(kMaleNames);
  const QDate birth = l.patient.birth.addDays(-dice.below(3000));
  l.body << QStringLiteral("Elle est accompagnée de son conjoint, M. ") + l.patient.surname +
                QLatin1Char(' ') + first + QStringLiteral(", né le ") + shortDate(birth) +
                QLatin1Char('.');
}

// Fills a letter for one patient and kind. The steps are fixed: date, author, referrer, fax flag,
// letterhead, place and date line, then the body for the kind. Both doctors may carry a patient's
// name through makeDoctor.
GeneratedLetter makeLetter(const GeneratedPerson& patient, LetterKind kind, bool ageOnly,
                           Dice& dice, const QList<GeneratedPerson>& population) {
  GeneratedLetter l;
  l.kind = kind;
  l.ageOnly = ageOnly;
  l.patient = patient;
  // The letter date is drawn from 1 January 2023 to 30 May 2024, both ends inclusive. Every other
  // date in the body is derived from it.
  l.letterDate = dice.dateBetween(QDate(2023, 1, 1), QDate(2024, 5, 30));
  const Doctor author = makeDoctor(dice, population);
  const Doctor referrer = makeDoctor(dice, population);
  const bool fax = dice.chance(0.15);
  letterhead(l, author, dice, fax);
  const QString place = dice.pick(kCities) + QStringLiteral(", le ");
  const QString dated =
      place + (dice.chance(0.5) ? dateWords(l.letterDate) : shortDate(l.letterDate));

  switch (kind) {
  case LetterKind::Referral:
    l.body << dated << QString() << QStringLiteral("Cher confrère,") << QString();
    proseIntro(l, dice, referrer);
    if (dice.chance(0.3))
      addHusband(l, dice);
    l.body << QStringLiteral("Dernier frottis le %1, normal.")
                  .arg(shortDate(l.letterDate.addDays(-400 - dice.below(300))));
    l.body << QStringLiteral("Examen clinique sans particularité ce jour.");
    signature(l, author, dice);
    break;
  case LetterKind::LabResults:
    l.body << QStringLiteral("Édité le ") + shortDate(l.letterDate);
    // The 40% table coin is drawn before identityLines makes any draw of its own.
    identityLines(l, dice, dice.chance(0.4));
    l.body << QStringLiteral("Prescripteur : ") + referrer.title();
    // The sample is dated the day before the letter, with minutes from 10 to 58.
    l.body << QStringLiteral("Prélevé le %1 à 08h%2")
                  .arg(shortDate(l.letterDate.addDays(-1)))
                  .arg(10 + dice.below(49));
    l.body << QStringLiteral("HÉMATOLOGIE") << QStringLiteral("Hémoglobine\t12,8 g/dl\t(11,5-16)")
           << QStringLiteral("Plaquettes\t254 G/l\t(150-400)")
           << QStringLiteral("β-hCG plasmatiques\t%1 UI/l").arg(dice.below(90000));
    l.body << QStringLiteral("Validé par ") + author.title();
    break;
  case LetterKind::Ultrasound: {
    l.body << QStringLiteral("COMPTE RENDU D'ÉCHOGRAPHIE OBSTÉTRICALE") << dated;
    identityLines(l, dice, false);
    // The last period falls 80 to 179 days before the letter, and the term is whole weeks by
    // integer division, so 100 days gives 14 SA. The range is 11 to 25 SA.
    const QDate ddr = l.letterDate.addDays(-80 - dice.below(100));
    l.body << QStringLiteral("Médecin demandeur : ") + referrer.title();
    l.body << QStringLiteral("DDR : %1 - Terme : %2 SA")
                  .arg(shortDate(ddr))
                  .arg(ddr.daysTo(l.letterDate) / 7);
    l.body << QStringLiteral("Échographie du %1 : grossesse monofœtale évolutive.")
                  .arg(shortDate(l.letterDate));
    if (dice.chance(0.25))
      addHusband(l, dice);
    signature(l, author, dice);
    break;
  }
  case LetterKind::Discharge: {
    l.body << QStringLiteral("COMPTE RENDU D'HOSPITALISATION") << dated;
    // Admission is five days before the letter, discharge is the day before, and the birth is the
    // day after admission.
    const QDate in = l.letterDate.addDays(-5);
    bool birthName = false;
    QString who = civility(dice, l.patient, l.letterDate) + QLatin1Char(' ') +
                  patientName(l.patient, dice, &birthName);
    who += l.ageOnly ? QStringLiteral(", %1 ans,").arg(ageOn(l.patient.birth, l.letterDate))
                     : QStringLiteral(", née le ") + birthDateText(l.patient.birth, dice) +
                           QLatin1Char(',');
    const QString baby = dice.pick(kBabyNames);
    l.body << who + QStringLiteral(" a été hospitalisée du %1 au %2.")
                        .arg(shortDate(in))
                        .arg(shortDate(l.letterDate.addDays(-1)));
    // The three-argument arg() fills every %1 with the birth date and sets %2 and %3 to the baby's
    // first name and surname. %4 stays for the next arg(), which sets the weight from 2600 to 4199
    // g.
    l.body << QStringLiteral("Elle a accouché le %1 par voie basse d'un enfant vivant, %2 %3, "
                             "né(e) le %1, %4 g.")
                  .arg(shortDate(in.addDays(1)), baby, l.patient.surname)
                  .arg(2600 + dice.below(1600));
    if (dice.chance(0.5))
      l.body << QStringLiteral("Nouveau-né : ") + l.patient.surname + QLatin1Char(' ') + baby +
                    QStringLiteral(", né(e) le ") + shortDate(in.addDays(1));
    l.body << QStringLiteral("Médecin traitant : ") + referrer.title();
    signature(l, author, dice);
    break;
  }
  case LetterKind::Pathology:
    l.body << QStringLiteral("COMPTE RENDU ANATOMO-PATHOLOGIQUE") << dated;
    identityLines(l, dice, dice.chance(0.6));
    l.body << QStringLiteral("Médecin préleveur : ") + referrer.title();
    l.body << QStringLiteral("Prélèvement du %1 : biopsie d'endomètre.")
                  .arg(shortDate(l.letterDate.addDays(-7)));
    l.body << QStringLiteral("Conclusion : endomètre sécrétoire sans atypie.");
    l.body << author.title();
    break;
  case LetterKind::ChildVisit: {
    // A child visit always prints "Mlle", the age and a birth date, whatever ageOnly says. The
    // mother's first name comes from the same list as patients' names.
    l.body << dated << QString() << QStringLiteral("Chère consœur,") << QString();
    const QString mother = dice.pick(kFirstNames);
    bool birthName = false;
    l.body << QStringLiteral("Je vois ce jour Mlle ") + patientName(l.patient, dice, &birthName) +
                  QStringLiteral(", %1 ans, née le %2, accompagnée de sa mère Mme %3 %4.")
                      .arg(ageOn(l.patient.birth, l.letterDate))
                      .arg(birthDateText(l.patient.birth, dice), mother, l.patient.surname);
    l.body << QStringLiteral("Motif : dysménorrhée depuis les premières règles.");
    signature(l, author, dice);
    break;
  }
  // A lab-file letter gets only the letterhead. Its content comes from WriteHprimFile, which reads
  // the patient and the letter date.
  case LetterKind::Hprim:
    break;
  }
  return l;
}

QString rtfEscape(const QString& text) {
  QString out;
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
      out += QLatin1Char('\\') + QString(c);
    else if (c == QLatin1Char('\t'))
      out += QStringLiteral("\\tab ");
    else if (c.unicode() < 128)
      out += c;
    else
      out += QStringLiteral("\\u%1?").arg(int(qint16(c.unicode())));
  }
  return out;
}

// Only "<" and "&" are escaped among ASCII characters. é and è get named entities, and every other
// non-ASCII code unit becomes a decimal reference, so É becomes "&#201;". A tab becomes two
// non-breaking spaces.
QString htmlEscape(const QString& text) {
  QString out;
  for (const QChar c : text) {
    switch (c.unicode()) {
    case '<':
      out += QStringLiteral("&lt;");
      break;
    case '&':
      out += QStringLiteral("&amp;");
      break;
    case 0xE9:
      out += QStringLiteral("&eacute;");
      break;
    case 0xE8:
      out += QStringLiteral("&egrave;");
      break;
    case '\t':
      out += QStringLiteral("&nbsp;&nbsp;");
      break;
    default:
      if (c.unicode() > 127)
        out += QStringLiteral("&#%1;").arg(c.unicode());
      else
        out += c;
    }
  }
  return out;
}

// Succeeds only if the file opens for writing and every byte is written. Opening with WriteOnly
// truncates any existing file.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Strips accents, upper-cases, and collapses runs of whitespace. For LEFÈVRE, Hélène, born 5 March
// 1980, the result is "LEFEVRE HELENE 05-03-1980". An invalid date leaves only the names.
QString GeneratedFolderName(const QString& surname, const QString& firstName, const QDate& birth) {
  QString name = stripAccents(surname + QLatin1Char(' ') + firstName).toUpper().simplified();
  if (birth.isValid())
    name += QLatin1Char(' ') + birth.toString(QStringLiteral("dd-MM-yyyy"));
  return name;
}

EvaluationSet GenerateEvaluationSet(int patients, int letters, quint32 seed) {
  Dice dice(seed);
  EvaluationSet set;
  QList<GeneratedPerson> population;
  QSet<QString> folders;
  // A new random person whose birth falls from 1950 to 2006. One time in five she gets a birth
  // surname, which is dropped again if it matches her current surname.
  auto fresh = [&]() {
    GeneratedPerson p;
    p.surname = dice.pick(kSurnames);
    p.firstName = dice.pick(kFirstNames);
    p.birth = dice.dateBetween(QDate(1950, 1, 1), QDate(2006, 12, 31));
    if (dice.chance(0.2)) {
      p.birthSurname = dice.pick(kSurnames);
      if (p.birthSurname == p.surname)
        p.birthSurname.clear();
    }
    return p;
  };
  QHash<QString, QString> folderOf; // person key → folder
  // Identifies a person by surname, first name and birth date only. Two people who differ only in
  // birth surname share a key, and the later one overwrites the earlier one in folderOf.
  auto key = [](const GeneratedPerson& p) {
    return p.surname + QLatin1Char('|') + p.firstName + QLatin1Char('|') + p.birth.toString();
  };
  // Draws until the population reaches the requested size. Any candidate whose folder name already
  // exists is thrown away, so every patient has a distinct folder.
  while (population.size() < patients) {
    GeneratedPerson p;
    if (!population.isEmpty() && dice.chance(0.08)) {
      // A homonym: the same name, born at least three years apart.
      p = population[dice.below(int(population.size()))];
      // The copy moves at least 1095 days and up to 1095 + 7999 days either way. Anyone then born
      // after 1 January 2008 is rejected and the loop draws again.
      p.birth = p.birth.addDays((dice.chance(0.5) ? 1 : -1) * (3 * 365 + dice.below(8000)));
      if (p.birth > QDate(2008, 1, 1))
        continue;
    } else {
      p = fresh();
    }
    // One folder in five of a married patient carries her birth name.
    const bool underBirthName = !p.birthSurname.isEmpty() && dice.chance(0.2);
    const QString folder =
        GeneratedFolderName(underBirthName ? p.birthSurname : p.surname, p.firstName, p.birth);
    if (folders.contains(folder))
      continue;
    folders.insert(folder);
    folderOf.insert(key(p), folder);
    population.append(p);
  }
  // Folder names are sorted here. Folders created later for letters are appended after the sorted
  // block.
  set.folderNames = QStringList(folders.begin(), folders.end());
  set.folderNames.sort();

  const LetterKind kinds[] = {LetterKind::Referral,  LetterKind::LabResults, LetterKind::Ultrasound,
                              LetterKind::Discharge, LetterKind::Pathology,  LetterKind::Hprim,
                              LetterKind::ChildVisit};
  for (int i = 0; i < letters; ++i) {
    // Each of the seven kinds is equally likely.
    const LetterKind kind = kinds[dice.below(int(std::size(kinds)))];
    GeneratedPerson p;
    // 80% of letters go to a patient already in the population. Of the rest, about a third go to a
    // namesake born 400 to 4399 days after a real patient, and the others go to a freshly drawn
    // person.
    bool existing = !dice.chance(0.2);
    if (existing) {
      p = population[dice.below(int(population.size()))];
    } else if (dice.chance(0.33)) {
      // A new patient who has a namesake in the practice.
      p = population[dice.below(int(population.size()))];
      p.birth = p.birth.addDays(400 + dice.below(4000));
    } else {
      p = fresh();
    }
    // Child visits throw away the person drawn above and use a new girl born from 2007 to 2011.
    // Only the RNG draws of the earlier step remain.
    if (kind == LetterKind::ChildVisit) {
      // The patient is a girl: a new one, or one of the practice's girls.
      p = fresh();
      p.birthSurname.clear();
      p.birth = dice.dateBetween(QDate(2007, 1, 1), QDate(2011, 12, 31));
      // Such a girl is unlikely to have a key in folderOf, so when marked existing she usually
      // gets a new folder through the empty-folder branch below.
      existing = dice.chance(0.5);
    }
    // An existing patient's folder is looked up by key, so a folder filed under a birth name is
    // found correctly. A new patient's folder is computed from her current names.
    QString folder =
        existing ? folderOf.value(key(p)) : GeneratedFolderName(p.surname, p.firstName, p.birth);
    // A new patient whose computed folder already exists is skipped, so the set can hold fewer
    // letters than requested.
    if (!existing && folders.contains(folder))
      continue; // the invented one happens to exist
    if (existing && folder.isEmpty()) {
      folder = GeneratedFolderName(p.surname, p.firstName, p.birth);
      set.folderNames.append(folder);
      folders.insert(folder);
    }
    // Some letters give only an age: only an existing folder can be told then.
    const bool ageOnly = existing && kind != LetterKind::Hprim && kind != LetterKind::ChildVisit &&
                         dice.chance(0.05);
    GeneratedLetter letter = makeLetter(p, kind, ageOnly, dice, population);
    letter.existing = existing;
    letter.expectedFolder = folder;
    set.letters.append(letter);
  }
  return set;
}

// Converts newlines to CRLF, then writes one byte per character when every code unit is below 256.
// Any character above that, such as Œ or the β in lab letters, makes the whole file UTF-8 instead.
bool WriteTextFile(const GeneratedLetter& letter, const QString& path) {
  // Windows-1252 text files are what older practice software writes.
  QString text = letter.text();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  QByteArray bytes;
  bool fits = true;
  for (const QChar c : text) {
    if (c.unicode() < 256)
      bytes += char(c.unicode());
    else
      fits = false;
  }
  return writeBytes(path, fits ? bytes : text.toUtf8());
}

bool WriteRtfFile(const GeneratedLetter& letter, const QString& path) {
  // The header lines go in an RTF header group and the body lines follow as paragraphs. Since
  // rtfEscape leaves only ASCII, toLatin1 loses nothing.
  QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n");
  rtf += QStringLiteral("{\\header\\pard ");
  for (const QString& line : letter.header)
    rtf += rtfEscape(line) + QStringLiteral("\\par\n");
  rtf += QStringLiteral("}\n\\pard ");
  for (const QString& line : letter.body)
    rtf += rtfEscape(line) + QStringLiteral("\\par\n");
  rtf += QStringLiteral("}\n");
  return writeBytes(path, rtf.toLatin1());
}

// Header lines are bold paragraphs inside a div, followed by a rule. Each body line containing a
// tab becomes its own one-row table, and every other line, even an empty one, becomes a paragraph.
bool WriteHtmlFile(const GeneratedLetter& letter, const QString& path) {
  QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                "<title>Compte rendu</title><style>p{margin:0}</style></head><body>"
                                "<div class=\"entete\">");
  for (const QString& line : letter.header)
    html += QStringLiteral("<p><b>") + htmlEscape(line) + QStringLiteral("</b></p>");
  html += QStringLiteral("</div><hr>");
  for (const QString& line : letter.body) {
    if (line.contains(QLatin1Char('\t'))) {
      html += QStringLiteral("<table><tr>");
      for (const QString& cell : line.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        html += QStringLiteral("<td>") + htmlEscape(cell) + QStringLiteral("</td>");
      html += QStringLiteral("</tr></table>");
    } else {
      html += QStringLiteral("<p>") + htmlEscape(line) + QStringLiteral("</p>");
    }
  }
  html += QStringLiteral("</body></html>");
  return writeBytes(path, html.toUtf8());
}

bool WriteMailFile(const GeneratedLetter& letter, const QString& path) {
  // Subject names the patient now and then; the body is quoted-printable.
  auto qp = [](const QString& text) {
    QByteArray out;
    int column = 0;
    for (const char ch : text.toUtf8()) {
      const uchar c = uchar(ch);
      QByteArray piece;
      if (c == '\n') {
        out += "\r\n";
        column = 0;
        continue;
      }
      if (c >= 33 && c <= 126 && c != '=')
        piece = QByteArray(1, char(c));
      else if (c == ' ' || c == '\t')
        piece = QByteArray(1, char(c));
      else
        piece = "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
      // A soft break "=\r\n" goes in before any piece that would push the line past 73 characters,
      // so an "=XX" triplet is never split.
      if (column + piece.size() > 73) {
        out += "=\r\n";
        column = 0;
      }
      out += piece;
      column += int(piece.size());
    }
    return out;
  };
  QByteArray mail;
  mail += "From: \"Secretariat\" <secretariat@cabinet.invalid>\r\n";
  mail += "To: cabinet@gyneco.invalid\r\n";
  // The subject is an RFC 2047 encoded word: the UTF-8 text "Résultats - SURNAME" in base64. The
  // Date header is a fixed constant, so output depends only on the letter.
  mail += "Subject: =?UTF-8?B?" +
          QStringLiteral("Résultats - %1").arg(letter.patient.surname).toUtf8().toBase64() +
          "?=\r\n";
  mail += "Date: Tue, 12 Mar 2024 10:15:00 +0100\r\n";
  mail += "MIME-Version: 1.0\r\n";
  mail += "Content-Type: text/plain; charset=UTF-8\r\n";
  mail += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
  mail += qp(letter.text());
  mail += "\r\n";
  return writeBytes(path, mail);
}

bool WriteHprimFile(const GeneratedLetter& letter, const QString& path) {
  const GeneratedPerson& p = letter.patient;
  QStringList lines;
  // The first line is a number from 100000 to 999999 derived from a hash of the surname. The names
  // are stripped of accents and upper-cased, and the birth and letter dates use dd/MM/yyyy. Every
  // other field is a fixed literal, whatever the letter says.
  lines << QStringLiteral("%1").arg(qHash(p.surname) % 900000 + 100000)
        << stripAccents(p.surname).toUpper() << stripAccents(p.firstName).toUpper()
        << QStringLiteral("12 RUE DES LILAS") << QString() << QStringLiteral("69003 LYON")
        << p.birth.toString(QStringLiteral("dd/MM/yyyy")) << QStringLiteral("2850269123456")
        << QStringLiteral("LAB%1").arg(qHash(p.firstName) % 100000)
        << letter.letterDate.toString(QStringLiteral("dd/MM/yyyy"))
        << QStringLiteral("DR MARTIN JEAN") << QStringLiteral("****LAB****")
        << QStringLiteral("TEX|Hemoglobine 12,8 g/dl") << QStringLiteral("****FIN****")
        << QStringLiteral("****FINFICHIER****");
  return writeBytes(path, lines.join(QStringLiteral("\r\n")).toLatin1());
}

namespace {

// Draws the letter on a page: letterhead, then the body; a tab starts a new
// column, as in a table.
void drawLetter(QPainter& painter, const GeneratedLetter& letter, const QRect& page, int dpi) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // The font is 10 points and the line height 15 points, converted to device pixels. At 300 dpi
  // that gives 41 px text, 62 px lines and 600 px columns.
  font.setPixelSize(dpi * 10 / 72);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const int lineHeight = dpi * 15 / 72;
  const int column = dpi * 2;
  // Starts one line down, because drawText at a point places the baseline there.
  int y = page.top() + lineHeight;
  auto draw = [&](const QString& line) {
    int x = page.left();
    const QStringList cells = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < cells.size(); ++i) {
      painter.drawText(QPoint(x, y), cells[i]);
      // The first cell is followed by one and a half columns and every later cell by one, so at
      // 300 dpi cells start at 0, 900, 1500 and so on.
      x += column + (i == 0 ? column / 2 : 0);
    }
    y += lineHeight;
  };
  for (const QString& line : letter.header)
    draw(line);
  // Leaves one blank line between the letterhead and the body.
  y += lineHeight;
  for (const QString& line : letter.body)
    draw(line);
}

} // namespace

bool WriteTextPdf(const GeneratedLetter& letter, const QString& path) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // The resolution set here must match the 300 passed to paintRectPixels and drawLetter, so that
  // pixel sizes map onto the page.
  writer.setResolution(300);
  writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  QPainter painter(&writer);
  // Returns false when the painter cannot start on the writer; end() then reports whether the PDF
  // was finished.
  if (!painter.isActive())
    return false;
  drawLetter(painter, letter, QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(300).size()),
             300);
  return painter.end();
}

QImage ScanLetter(const GeneratedLetter& letter, int dpi, quint32 seed) {
  Dice dice(seed);
  // A4 is 210 by 297 mm, converted with integer arithmetic. At 300 dpi that is 2480 by 3507
  // pixels, and the 0.6-inch margin is 180 pixels.
  const QSize a4(dpi * 210 * 10 / 254, dpi * 297 * 10 / 254);
  QImage page(a4, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = dpi * 6 / 10;
    drawLetter(painter, letter,
               QRect(margin, margin, a4.width() - 2 * margin, a4.height() - 2 * margin), dpi);
  }
  // Slightly turned, as a sheet fed by hand.
  const double angle = (dice.below(300) - 150) / 100.0; // -1.5° to +1.5°
  QImage turned(a4, QImage::Format_RGB32);
  turned.fill(Qt::white);
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotates about the page centre. Corners uncovered by the turned page stay white from the
    // fill.
    painter.translate(a4.width() / 2.0, a4.height() / 2.0);
    painter.rotate(angle);
    painter.translate(-a4.width() / 2.0, -a4.height() / 2.0);
    painter.drawImage(0, 0, page);
  }
  // Blur: down and up again; then grey speckles and a faint background.
  QImage grey = turned.convertToFormat(QImage::Format_Grayscale8);
  // Shrinking to two thirds and scaling back with smooth filtering softens edges the way a scanner
  // would.
  grey = grey.scaled(grey.width() * 2 / 3, grey.height() * 2 / 3, Qt::IgnoreAspectRatio,
                     Qt::SmoothTransformation)
             .scaled(grey.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::normal_distribution<double> noise(0.0, 14.0);
  for (int y = 0; y < grey.height(); ++y) {
    uchar* row = grey.scanLine(y);
    for (int x = 0; x < grey.width(); ++x) {
      // Each pixel is darkened by 12 levels plus Gaussian noise with a deviation of 14, then
      // clamped to 0 to 255, so white paper ends up around 243 with speckles.
      const int v = int(row[x]) - 12 + int(noise(dice.rng()));
      row[x] = uchar(std::clamp(v, 0, 255));
    }
  }
  // Stores the resolution as dots per metre, so 300 dpi becomes 11811.
  grey.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
  grey.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
  return grey;
}

// Draws the scan stretched over the whole margin-free A4 page. Passing the same dpi used in
// ScanLetter makes one image pixel match one device pixel.
bool WriteScannedPdf(const QImage& scan, int dpi, const QString& path) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(dpi);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  if (!painter.isActive())
    return false;
  painter.drawImage(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(dpi).size()), scan);
  return painter.end();
}
