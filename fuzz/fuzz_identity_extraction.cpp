// Letters, scans read by OCR and lab files are outside text: whatever they
// hold, reading the identities and proposing folders must neither crash nor
// propose more than asked, nor a folder name that could leave the data folder.
#include "core/reading/patient_proposal.h"
#include "core/text/windows1252.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      DecodeTextFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  static const PatientDirectory directory(
      {QStringLiteral("DUPONT MARIE 01-02-1985"), QStringLiteral("DUPONT MARIE 05-06-1970"),
       QStringLiteral("LE GALL ANNE-SOPHIE 05-11-1990"), QStringLiteral("MARTIN JEAN")});
  const auto proposals = ProposeFromText(text, directory, QDate(2024, 6, 1), 5);
  if (proposals.size() > 5)
    std::abort();
  for (const ProposedFolder& p : proposals) {
    if (p.score < 1 || p.score > 100 || p.folderName.isEmpty())
      std::abort();
    if (p.kind == ProposedFolder::Kind::New &&
        (p.folderName.contains(QLatin1Char('/')) || p.folderName.contains(QChar(0)) ||
         p.folderName == QLatin1String(".") || p.folderName == QLatin1String("..")))
      std::abort();
  }
  return 0;
}
