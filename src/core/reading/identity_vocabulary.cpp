/*
 * Supplies the word lists and whole-word phrase tests that the letter reading uses to tell whose
 * name it is looking at. Text is folded once by foldWords, and each phrase in the lists is already
 * written in that folded form, so the two compare directly with no further folding.
 * containsPhrase, endsWithPhrase and lastPhrase pad with blanks so that a phrase matches only on
 * word boundaries. Each list is built on its first call in a function-local static and then
 * returned by reference, so every caller shares one copy.
 */
#include "core/reading/identity_vocabulary.h"

#include "core/text/name_key.h"

namespace reading_detail {

QString foldWords(const QString& text) {
  QString cleaned = text;
  // Each character is replaced in place, so the text keeps its length until FoldName handles case
  // and accents.
  for (QChar& c : cleaned)
    if (!c.isLetterOrNumber())
      c = QLatin1Char(' ');
  return FoldName(cleaned);
}

bool containsPhrase(const QString& foldedWords, const QString& phrase) {
  // Padding both sides makes the match stop at word edges: phrase "MM" is not found in "MME
  // DUPONT", because " MM " does not occur in " MME DUPONT ".
  return (QLatin1Char(' ') + foldedWords + QLatin1Char(' '))
      .contains(QLatin1Char(' ') + phrase + QLatin1Char(' '));
}

bool endsWithPhrase(const QString& foldedWords, const QString& phrase) {
  // "MME DUPONT NEE LE" ends with phrase "NEE LE", but "ANNEE" does not end with phrase "NEE",
  // because a blank must stand before the phrase.
  return foldedWords == phrase || foldedWords.endsWith(QLatin1Char(' ') + phrase);
}

qsizetype lastPhrase(const QString& foldedWords, const QString& phrase) {
  // The match starts at the blank before the phrase, and that blank's index in the padded string
  // equals the phrase's own start in foldedWords. For example, "MARTIN" in "DR MARTIN" gives 3
  // either way.
  const QString padded = QLatin1Char(' ') + foldedWords + QLatin1Char(' ');
  return padded.lastIndexOf(QLatin1Char(' ') + phrase + QLatin1Char(' '));
}

// Only converts the Latin-1 literals, in order. The entries are expected to be written already
// folded.
QStringList phrases(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* p : list)
    out << QString::fromLatin1(p);
  return out;
}

// Phrases before a name that mark a doctor, a sender or addressee, or an institution. Multi-word
// entries such as "PRESCRIT PAR" only match as the whole phrase.
const QStringList& doctorWords() {
  static const QStringList w = phrases({"DR",
                                        "DRS",
                                        "DOCTEUR",
                                        "DOCTEURS",
                                        "DRE",
                                        "PR",
                                        "PROFESSEUR",
                                        "MEDECIN",
                                        "PRESCRIPTEUR",
                                        "PRESCRIT PAR",
                                        "ADRESSE PAR",
                                        "ADRESSEE PAR",
                                        "CORRESPONDANT",
                                        "CONFRERE",
                                        "CONSOEUR",
                                        "SAGE FEMME",
                                        "SF",
                                        "INTERNE",
                                        "BIOLOGISTE",
                                        "VALIDE PAR",
                                        "SIGNE PAR",
                                        "OPERATEUR",
                                        "ECHOGRAPHISTE",
                                        "ANESTHESISTE",
                                        "CHEF DE CLINIQUE",
                                        "CHIRURGIEN",
                                        "CABINET",
                                        "LABORATOIRE",
                                        "LABO",
                                        "CENTRE",
                                        "SERVICE",
                                        "HOPITAL",
                                        "CLINIQUE",
                                        "EXPEDITEUR",
                                        "DESTINATAIRE",
                                        "ATTENTION",
                                        "DE LA PART DE",
                                        "AUTEUR",
                                        "REDIGE PAR",
                                        "DICTE PAR",
                                        "COPIE A",
                                        "CC"});
  return w;
}

// Male civilities are included, so a name after "M", "MR" or "MONSIEUR" counts as a man's. The
// single letter "M" matches only as a word of its own.
const QStringList& partnerWords() {
  static const QStringList w = phrases({"CONJOINT", "EPOUX", "MARI", "COMPAGNON", "PARTENAIRE",
                                        "PERE", "MONSIEUR", "M", "MR", "MESSIEURS"});
  return w;
}

// "NAISSANCE D" covers the words before an elided name after "naissance d'…", once the apostrophe
// has been folded to a blank.
const QStringList& babyWords() {
  static const QStringList w =
      phrases({"ENFANT", "BEBE", "NOUVEAU NE", "NOUVEAU NEE", "NOURRISSON", "FILLE", "FILS",
               "GARCON", "JUMEAU", "JUMELLE", "JUMEAUX", "JUMELLES", "NAISSANCE DE", "NAISSANCE D",
               "PRENOMMEE", "PRENOMME", "NOUVEAU NES", "NN"});
  return w;
}

const QStringList& motherWords() {
  static const QStringList w = phrases({"MERE", "MAMAN", "GRAND MERE", "TUTRICE", "SOEUR"});
  return w;
}

// Female civilities and the labels of a patient's identity block ("NOM D USAGE", "NOM DE
// NAISSANCE"), in folded form.
const QStringList& patientWords() {
  static const QStringList w =
      phrases({"MME", "MADAME", "MLLE", "MELLE", "MADEMOISELLE", "PATIENTE", "PATIENT", "CONCERNE",
               "OBJET", "NOM", "IDENTITE", "ASSUREE", "NOM PRENOM", "NOM D USAGE", "NOM USUEL",
               "NOM MARITAL", "NOM DE NAISSANCE", "BENEFICIAIRE"});
  return w;
}

// This list overlaps with doctorWords ("MEDECIN", "SAGE FEMME", "CHIRURGIEN"), because the same
// word can mark a doctor both before a name and on the signature line below it.
const QStringList& professionWords() {
  static const QStringList w =
      phrases({"GYNECOLOGUE", "OBSTETRICIEN",  "OBSTETRICIENNE", "GYNECOLOGUE OBSTETRICIEN",
               "RADIOLOGUE",  "ECHOGRAPHISTE", "SAGE FEMME",     "BIOLOGISTE",
               "MEDECIN",     "ANCIEN",        "ANCIENNE",       "PEDIATRE",
               "ANATOMO",     "PATHOLOGISTE",  "ANESTHESISTE",   "CHIRURGIEN",
               "PRATICIEN",   "CHEF",          "INTERNE",        "ENDOCRINOLOGUE",
               "GENETICIEN",  "GENETICIENNE",  "MEDECINE",       "DOCTEUR"});
  return w;
}

// Scanned and folded forms of "né(e) le": "né(e) le" folds to "NE E LE" and "N.E. le" folds to "N
// E LE". The short labels "NE" and "NEE" also match any words that simply end with them.
const QStringList& birthLabels() {
  static const QStringList w =
      phrases({"NE LE", "NEE LE", "NE E LE", "NE EE LE", "N E LE", "DATE DE NAISSANCE",
               "DATE NAISSANCE", "DATE NAISS", "DATE DE NAISS", "D NAISS", "DDN", "D D N",
               "NAISSANCE", "NEE", "NE E", "DATE DE NAISSANCE JJ MM AAAA", "NEE A", "NE"});
  return w;
}

const QSet<QString>& stopWords() {
  // An immediately called lambda fills the set once. Lookups are exact on a single folded word,
  // such as Token::fold, so multi-word phrases have no place here.
  static const QSet<QString> words = [] {
    const char* const list[] = {
        // titles and civilities
        "MME", "MMES", "MADAME", "MLLE", "MELLE", "MADEMOISELLE",
        // the same as a scan reads them
        "MILE", "MLE", "NME", "MMME", "MR", "MONSIEUR", "MESSIEURS", "DR", "DRS", "DRE", "DOCTEUR",
        "DOCTEURS", "PR", "PROFESSEUR", "CHER", "CHERE", "CHERS", "CONFRERE", "CONSOEUR", "AMI",
        "AMIE",
        // labels
        "NOM", "NOMS", "PRENOM", "PRENOMS", "NEE", "NE", "EPOUSE", "EP", "EPSE", "VEUVE", "DITE",
        "DATE", "DATES", "DDN", "NAISSANCE", "NAISS", "AGE", "AGEE", "SEXE", "PATIENT", "PATIENTE",
        "OBJET", "CONCERNE", "IDENTITE", "DOSSIER", "ADRESSE", "TEL", "TELEPHONE", "FAX", "EMAIL",
        "MAIL", "COURRIEL", "PAGE", "REF", "REFERENCE", "NUMERO", "NO", "NUM", "SS", "INS", "IPP",
        "MEDECIN", "TRAITANT", "PRESCRIPTEUR", "SERVICE", "CENTRE", "HOSPITALIER", "HOPITAL",
        "CLINIQUE", "LABORATOIRE", "CABINET", "MATERNITE", "POLE", "UNITE", "DEPARTEMENT", "USAGE",
        "USUEL", "MARITAL", "NAISSANCE", "JEUNE", "FILLE", "PATRONYMIQUE", "DESTINATAIRE",
        "EXPEDITEUR", "DE", "A", "AU", "AUX", "OBJ", "PJ", "CC", "COPIE", "ASSUREE", "ASSURE",
        "BENEFICIAIRE", "ENFANT", "MERE", "PERE", "CONJOINT", "EPOUX", "MARI", "BEBE", "FILS",
        // letter words
        "COMPTE", "RENDU", "CONSULTATION", "ECHOGRAPHIE", "EXAMEN", "EXAMENS", "RESULTAT",
        "RESULTATS", "CONCLUSION", "CONCLUSIONS", "ANTECEDENTS", "MOTIF", "HISTOIRE", "TRAITEMENT",
        "BILAN", "BIOLOGIE", "HEMATOLOGIE", "BIOCHIMIE", "SEROLOGIE", "SEROLOGIES", "URGENCES",
        "LETTRE", "LIAISON", "SORTIE", "HOSPITALISATION", "ANATOMIE", "PATHOLOGIQUE", "CYTOLOGIE",
        "HISTOLOGIE", "PRELEVEMENT", "PRELEVE", "EDITE", "EDITION", "VALIDE", "VALIDATION", "SIGNE",
        "SIGNATURE", "GYNECOLOGIE", "OBSTETRIQUE", "GYNECOLOGIQUE", "OBSTETRICALE", "PELVIENNE",
        "MAMMOGRAPHIE", "FROTTIS", "GROSSESSE", "TRIMESTRE", "TERME", "SA", "BONJOUR", "MERCI",
        "CORDIALEMENT", "CONFRATERNELLEMENT", "BIEN", "VOTRE", "VOTRES", "VOS", "MON", "MA", "MES",
        "SON", "SA", "SES", "LEUR", "JE", "NOUS", "VOUS", "IL", "ELLE", "ON", "CE", "CET", "CETTE",
        "CES", "UN", "UNE", "ET", "OU", "EN", "POUR", "PAR", "SUR", "DANS", "AVEC", "SANS", "SUITE",
        "APRES", "AVANT", "LORS", "CI", "JOINT", "VOICI", "VOIR", "MONTRE", "PAS", "NON", "OUI",
        "LES", "UN", "QUI", "QUE", "DONT",
        // months and days
        "JANVIER", "FEVRIER", "MARS", "AVRIL", "MAI", "JUIN", "JUILLET", "AOUT", "SEPTEMBRE",
        "OCTOBRE", "NOVEMBRE", "DECEMBRE", "LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI",
        "SAMEDI", "DIMANCHE"};
    QSet<QString> set;
    for (const char* w : list)
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  return words;
}

const QSet<QString>& particles() {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    // "D" and "L" stand for elided articles when they come out as words of their own.
    for (const char* w :
         {"LE",  "LA",  "LES", "DE", "DU", "DES",   "DI", "DA",  "VAN", "VON", "DER",
          "DEN", "TER", "BEN", "EL", "AL", "SAINT", "ST", "MAC", "MC",  "D",   "L"})
      set.insert(QString::fromLatin1(w));
    return set;
  }();
  return words;
}

bool isBirthLabel(const QString& foldedBefore) {
  // Only the end of foldedBefore counts, so the label must come right before the date. "MME DUPONT
  // NEE LE" passes, while "NEE LE 3 MARS EXAMEN DU" does not.
  for (const QString& label : birthLabels())
    if (endsWithPhrase(foldedBefore, label))
      return true;
  return false;
}

bool hasAny(const QString& folded, const QStringList& words) {
  // Stops at the first phrase found. An empty list gives false.
  for (const QString& w : words)
    if (containsPhrase(folded, w))
      return true;
  return false;
}

} // namespace reading_detail
