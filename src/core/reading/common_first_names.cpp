/*
 * Returns a fixed set of first-name keys, built on the first call from a constant table of
 * upper-case ASCII spellings without accents, spaces or hyphens. The function-local static is
 * initialised by a lambda, which C++ runs only once even when several threads make the first call
 * together. Every caller then gets a reference to the same set. Nothing here changes the set after
 * it is built.
 */
#include "core/reading/common_first_names.h"

const QSet<QString>& CommonFirstNameKeys() {
  // Compound names appear joined, as JEANPIERRE or MARIECHRISTINE. A hyphenated or spaced spelling
  // has to be reduced to this joined form before lookup for it to match.
  static const QSet<QString> keys = [] {
    // Lookups in the set are exact and case-sensitive, so "Marie" finds nothing and only "MARIE"
    // does. Close spellings are separate entries, as MATHIEU and MATTHIEU, SARA and SARAH, MAUD
    // and MAUDE.
    static const char* const kNames[] = {
        "ADELE",       "ADELINE",      "ADRIANA",     "ADRIEN",     "AGATHE",      "AGNES",
        "AICHA",       "AISSATOU",     "ALAIN",       "ALBANE",     "ALEXANDRA",   "ALEXANDRE",
        "ALEXIA",      "ALICE",        "ALINE",       "ALIX",       "ALIZEE",      "AMANDINE",
        "AMELIE",      "AMINA",        "ANAIS",       "ANDREA",     "ANGELE",      "ANGELIQUE",
        "ANNABELLE",   "ANNE",         "ANNELAURE",   "ANNEMARIE",  "ANNESOPHIE",  "ANNICK",
        "ANNIE",       "ANTOINE",      "ANTOINETTE",  "APOLLINE",   "ARIANE",      "ARMELLE",
        "ARNAUD",      "ARTHUR",       "ASTRID",      "AUDE",       "AUDREY",      "AURELIE",
        "AURORE",      "AXELLE",       "BAPTISTE",    "BARBARA",    "BEATRICE",    "BENEDICTE",
        "BENJAMIN",    "BENOIT",       "BERNADETTE",  "BERNARD",    "BLANDINE",    "BRIGITTE",
        "BRUNO",       "CAMILLE",      "CAPUCINE",    "CARINE",     "CARLA",       "CAROLE",
        "CAROLINE",    "CASSANDRA",    "CATHERINE",   "CECILE",     "CEDRIC",      "CELINE",
        "CHANTAL",     "CHARLENE",     "CHARLES",     "CHARLOTTE",  "CHLOE",       "CHRISTELLE",
        "CHRISTIAN",   "CHRISTIANE",   "CHRISTINE",   "CHRISTOPHE", "CLAIRE",      "CLARA",
        "CLARISSE",    "CLAUDE",       "CLAUDINE",    "CLEMENCE",   "CLEMENT",     "CLEMENTINE",
        "COLETTE",     "COLINE",       "CONSTANCE",   "CORALIE",    "CORINNE",     "CYNTHIA",
        "DAMIEN",      "DANIEL",       "DAVID",       "DELPHINE",   "DENIS",       "DENISE",
        "DIANE",       "DIDIER",       "DOMINIQUE",   "DOROTHEE",   "EDITH",       "ELEONORE",
        "ELIANE",      "ELISA",        "ELISABETH",   "ELISE",      "ELODIE",      "ELOISE",
        "ELSA",        "EMELINE",      "EMILIE",      "EMMA",       "EMMANUELLE",  "ERIC",
        "ESTELLE",     "ETIENNE",      "EUGENIE",     "EVA",        "EVE",         "EVELYNE",
        "FABIEN",      "FABIENNE",     "FABRICE",     "FANNY",      "FATIMA",      "FATOUMATA",
        "FLORENCE",    "FLORIAN",      "FRANCOIS",    "FRANCOISE",  "FREDERIC",    "FREDERIQUE",
        "GABRIEL",     "GABRIELLE",    "GENEVIEVE",   "GEORGETTE",  "GERALDINE",   "GERARD",
        "GHISLAINE",   "GILLES",       "GISELE",      "GREGORY",    "GUILLAUME",   "HELENE",
        "HELOISE",     "HENRI",        "HORTENSE",    "HUGO",       "INES",        "INGRID",
        "IRENE",       "ISABELLE",     "JACQUELINE",  "JACQUES",    "JADE",        "JEAN",
        "JEANCLAUDE",  "JEANFRANCOIS", "JEANLOUIS",   "JEANLUC",    "JEANMARC",    "JEANMICHEL",
        "JEANNE",      "JEANPAUL",     "JEANPIERRE",  "JENNIFER",   "JEROME",      "JESSICA",
        "JOELLE",      "JONATHAN",     "JOSEPH",      "JOSETTE",    "JOSIANE",     "JUDITH",
        "JULIA",       "JULIE",        "JULIEN",      "JULIETTE",   "JUSTINE",     "KARIM",
        "KARIMA",      "KARINE",       "KATIA",       "KEVIN",      "KHADIJA",     "LAETITIA",
        "LAURA",       "LAURE",        "LAURENCE",    "LAURENT",    "LEA",         "LEILA",
        "LENA",        "LEONIE",       "LILIANE",     "LINA",       "LISA",        "LISE",
        "LOU",         "LOUIS",        "LOUISE",      "LUC",        "LUCAS",       "LUCIE",
        "LUCILLE",     "LUDIVINE",     "LYDIE",       "LYSIANE",    "MADELEINE",   "MAELLE",
        "MAEVA",       "MAGALI",       "MANON",       "MARC",       "MARCELLE",    "MARGAUX",
        "MARGOT",      "MARGUERITE",   "MARIA",       "MARIANNE",   "MARIE",       "MARIECHRISTINE",
        "MARIECLAIRE", "MARIEFRANCE",  "MARIEHELENE", "MARIELAURE", "MARIEPIERRE", "MARINA",
        "MARINE",      "MARION",       "MARJORIE",    "MARLENE",    "MARTINE",     "MATHIEU",
        "MATHILDE",    "MATTHIEU",     "MAUD",        "MAUDE",      "MAXIME",      "MELANIE",
        "MELISSA",     "MICHEL",       "MICHELE",     "MICHELINE",  "MIREILLE",    "MOHAMED",
        "MONIQUE",     "MORGANE",      "MURIEL",      "MYRIAM",     "NADEGE",      "NADIA",
        "NADINE",      "NATACHA",      "NATHALIE",    "NELLY",      "NICOLAS",     "NICOLE",
        "NOEMIE",      "OCEANE",       "ODILE",       "OLIVIA",     "OLIVIER",     "OPHELIE",
        "PASCAL",      "PASCALE",      "PATRICIA",    "PATRICK",    "PAUL",        "PAULINE",
        "PERRINE",     "PHILIPPE",     "PIERRE",      "PRISCILLA",  "RACHEL",      "RAPHAEL",
        "RAPHAELLE",   "REBECCA",      "REGINE",      "REMI",       "RICHARD",     "ROBERT",
        "ROMAIN",      "ROMANE",       "ROSE",        "SABINE",     "SABRINA",     "SALOME",
        "SAMIA",       "SAMUEL",       "SANDRA",      "SANDRINE",   "SARA",        "SARAH",
        "SEBASTIEN",   "SERGE",        "SEVERINE",    "SIDONIE",    "SIMON",       "SIMONE",
        "SOLENE",      "SONIA",        "SOPHIE",      "STEPHANE",   "STEPHANIE",   "SUZANNE",
        "SYLVAIN",     "SYLVIE",       "TATIANA",     "THERESE",    "THIERRY",     "THOMAS",
        "VALENTINE",   "VALERIE",      "VANESSA",     "VERONIQUE",  "VICTOIRE",    "VICTORIA",
        "VINCENT",     "VIOLETTE",     "VIRGINIE",    "VIVIANE",    "XAVIER",      "YANN",
        "YANNICK",     "YASMINE",      "YVES",        "YVETTE",     "YVONNE",      "ZOE"};
    // fromLatin1 is enough because every spelling is plain ASCII. A name entered twice in the
    // table would become a single set entry.
    QSet<QString> set;
    for (const char* name : kNames)
      set.insert(QString::fromLatin1(name));
    return set;
  }();
  // The set lives until the program exits, so the returned reference stays valid.
  return keys;
}
