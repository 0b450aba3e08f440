// The INI reader meets files edited by hand and files from other programs.
// Whatever the bytes, reading and writing back must not lose a character,
// and a key written must read back.
#include "core/settings/ini_text.h"
#include "core/text/windows1252.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      DecodeTextFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  IniText ini(text);
  if (ini.text() != text)
    std::abort();
  (void)ini.value(QStringLiteral("DOSSIERS"), QStringLiteral("ROOT"));
  (void)ini.sectionEntries(QStringLiteral("DOSSIERS"));
  ini.setValue(QStringLiteral("DOSSIERS"), QStringLiteral("ROOT"), QStringLiteral("v\r\n1"));
  if (ini.value(QStringLiteral("dossiers"), QStringLiteral("root")) != QStringLiteral("v  1"))
    std::abort();
  const QString written = ini.text();
  if (IniText(written).text() != written)
    std::abort();
  ini.removeKey(QStringLiteral("DOSSIERS"), QStringLiteral("ROOT"));
  return 0;
}
