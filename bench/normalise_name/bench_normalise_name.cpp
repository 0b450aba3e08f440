// NormaliseName walks the first-name list once per call, so its cost grows
// with the list. The anchor is the least any such walk can cost: one
// QString::indexOf per entry of the same list, already upper-cased, on the
// same text. The ratio says how far the real walk is from that floor.
#include "core/text/text_rules.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

namespace {

// About 2,000 first names as a practice's PRENOMS.TXT grows: the common
// French names and their compound forms, kept in case-insensitive order as
// the first-name field keeps them. Single letters typed by mistake are left
// out: one of them ends nearly every walk at once, and the full walk is what
// is measured here.
QStringList frenchFirstNames() {
  const QStringList base = {
      "Marie",     "Anne",      "Sophie",    "Claire",     "Camille",    "Julie",     "Laura",
      "Sarah",     "Emma",      "Léa",       "Chloé",      "Manon",      "Inès",      "Jade",
      "Louise",    "Alice",     "Lina",      "Zoé",        "Juliette",   "Lucie",     "Pauline",
      "Mathilde",  "Charlotte", "Élodie",    "Émilie",     "Aurélie",    "Céline",    "Sandrine",
      "Nathalie",  "Isabelle",  "Valérie",   "Christine",  "Catherine",  "Sylvie",    "Martine",
      "Françoise", "Monique",   "Nicole",    "Hélène",     "Brigitte",   "Véronique", "Patricia",
      "Laurence",  "Stéphanie", "Virginie",  "Caroline",   "Audrey",     "Mélanie",   "Marion",
      "Amandine",  "Elise",     "Margaux",   "Océane",     "Agathe",     "Clémence",  "Anaïs",
      "Noémie",    "Justine",   "Morgane",   "Laetitia",   "Delphine",   "Karine",    "Corinne",
      "Séverine",  "Agnès",     "Béatrice",  "Bernadette", "Colette",    "Danielle",  "Denise",
      "Dominique", "Evelyne",   "Florence",  "Gisèle",     "Jacqueline", "Jeanne",    "Josiane",
      "Lucienne",  "Madeleine", "Michèle",   "Odile",      "Paulette",   "Renée",     "Simone",
      "Suzanne",   "Thérèse",   "Yvette",    "Aïcha",      "Fatima",     "Khadija",   "Nadia",
      "Samira",    "Yasmina",   "Leïla",     "Naïma",      "Awa",        "Fatou",     "Aminata",
      "Mariama",   "Nguyen",    "Linh",      "Mai",        "Eva",        "Rose",      "Romane",
      "Ambre",     "Lola",      "Capucine",  "Victoire",   "Apolline",   "Héloïse",   "Gabrielle",
      "Adèle",     "Valentine", "Constance", "Eléonore",   "Garance",    "Salomé",    "Maëlle",
      "Nolwenn",   "Gwenaëlle", "Solène",    "Ophélie",    "Estelle",    "Coralie",   "Jennifer",
      "Jessica",   "Vanessa",   "Cindy",     "Sabrina",    "Mélissa",    "Marine",    "Elodie",
      "Alexandra", "Barbara",   "Cécile",    "Fabienne",   "Ghislaine",  "Hortense",  "Irène",
      "Josette",   "Liliane",   "Marcelle",  "Nadine",     "Pascale",    "Régine",    "Solange",
      "Viviane",   "Yolande"};
  const QStringList seconds = {"Marie",  "Anne",      "Claire", "Sophie",    "Laure",
                               "Hélène", "Charlotte", "Lise",   "Françoise", "Christine",
                               "Élise",  "Catherine", "Cécile"};
  QStringList names = base;
  for (const QString& first : base)
    for (const QString& second : seconds)
      if (names.size() < 1990 && first != second)
        names << first + "-" + second;
  names << "A"
        << "B"
        << "M"
        << "J"
        << "X";
  while (names.size() < 2000)
    names << QStringLiteral("Prénom%1").arg(names.size());
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  names.removeDuplicates();
  return names;
}

const QStringList& list() {
  static const QStringList names = frenchFirstNames();
  return names;
}

// A surname with no known first name in it: the walk goes through the whole
// list, the common case when the surname field is left.
const QString kSurname = QStringLiteral("DUPONT-LEFÈVRE");

void BM_NormaliseName_NoHit(benchmark::State& state) {
  if (!NormaliseName(kSurname, list()).firstName.isEmpty())
    state.SkipWithError("the surname holds a first name of the list");
  for (auto _ : state)
    benchmark::DoNotOptimize(NormaliseName(kSurname, list()));
  state.counters["entries"] = double(list().size());
}
BENCHMARK(BM_NormaliseName_NoHit);

// A pasted "Mme SURNAME Firstname" whose first name sits late in the list.
void BM_NormaliseName_LateHit(benchmark::State& state) {
  const QString text = QStringLiteral("Mme DUPONT Yvette");
  const QString found = NormaliseName(text, list()).firstName;
  if (found != QStringLiteral("Yvette") || list().indexOf(found) < list().size() * 9 / 10)
    state.SkipWithError("the first name is not found near the end of the list");
  for (auto _ : state)
    benchmark::DoNotOptimize(NormaliseName(text, list()));
}
BENCHMARK(BM_NormaliseName_LateHit);

void BM_Anchor_IndexOfScan(benchmark::State& state) {
  QStringList upper;
  for (const QString& n : list())
    upper << UpperAZ(n);
  for (auto _ : state) {
    qsizetype hits = 0;
    for (const QString& entry : upper)
      hits += kSurname.indexOf(entry) >= 3;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_Anchor_IndexOfScan);

// Keeps each benchmark's CPU time per iteration so the ratio can be printed in
// the same run as the figures it is made of. CPU time, since the machines are
// shared and wall time follows their load.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> nsPerIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        nsPerIteration[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.nsPerIteration;
  const auto anchor = t.find("BM_Anchor_IndexOfScan");
  if (anchor != t.end() && anchor->second > 0) {
    std::printf("\nfirst-name list: %lld entries\n", static_cast<long long>(list().size()));
    for (const char* name : {"BM_NormaliseName_NoHit", "BM_NormaliseName_LateHit"})
      if (const auto it = t.find(name); it != t.end())
        std::printf("ratio %s / anchor (bare indexOf scan): %.2fx\n", name,
                    it->second / anchor->second);
  }
  benchmark::Shutdown();
  return 0;
}
